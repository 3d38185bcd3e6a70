#pragma once
// The print workbook pingzhengdayin.xlsm of the database format: the voucher print builds
// 凭证打印 inside it, the statement exports copy their template sheets out of it. It lies in
// the program folder's dayinmuban/, is fetched when missing and is opened into the program's
// one spreadsheet application, or reused while an earlier operation holds it open, so that no
// operation ever opens a second copy. The program never saves it, and the file is marked as a
// template (platform/sheet/templatefiles.h): a user's 保存 asks for a place of its own.

#include "platform/ui/core/talk.h"

#include <QString>

namespace sheet {
class Application;
class Workbook;
}

namespace dbwindow {

// <program folder>/dayinmuban and the workbook in it.
QString printWorkbookFolder();
QString printWorkbookFile();
// Whether the workbook itself is there: another file named pingzhengdayin.xl* (a .xlsx left
// by the user) cannot be opened as the print workbook, so it does not count.
bool printWorkbookPresent();

// Makes sure the workbook is there: fetched when it is not; a failed fetch shows
// "异常提示1854：网络存在问题，无法下载打印模板，操作结束。" when a download server was asked and
// failed, else the cause on this computer (net::failureText). A present workbook is used however
// old it is. Callers test the presence again themselves. The message goes to `talk`.
void xiazaimuban01(const ui::Talk& talk);

// The fetch, then the workbook opened (or the open one reused), PrecisionAsDisplayed off; the
// caller shows it in its sheet window. nullptr when it cannot be had: after the fetch's message,
// or after a message naming a file that will not open, with nothing opened (both told to `talk`).
sheet::Workbook* openPrintWorkbook(sheet::Application& xl, const ui::Talk& talk);

// The message of a print workbook that will not open.
QString unopenablePrintWorkbookMessage(const QString& path, const QString& cause);

} // namespace dbwindow
