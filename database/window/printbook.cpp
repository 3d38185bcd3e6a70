#include "database/window/printbook.h"

#include "platform/net/net.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/sheet/templatefiles.h"
#include "platform/sys/paths.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/voucherprint.h"

#include <QDir>
#include <QFileInfo>

namespace dbwindow {

QString printWorkbookFolder() { return QDir(sys::programFolder()).filePath(QStringLiteral("dayinmuban")); }

QString printWorkbookFile() { return QDir(printWorkbookFolder()).filePath(layout::kPrintWorkbook); }

bool printWorkbookPresent() { return QFileInfo(printWorkbookFile()).isFile(); }

void xiazaimuban01(const ui::Talk& talk) {
    const QString folder = printWorkbookFolder();
    QDir().mkpath(folder);
    if (printWorkbookPresent()) return;
    const net::FetchResult r = net::fetch(layout::kPrintWorkbook, folder);
    if (!r.ok)
        talk.tell(QStringLiteral("异常提示1854：") +
                      net::failureText(r, QStringLiteral("网络存在问题，无法下载打印模板，操作结束。"), QStringLiteral("操作结束。")),
                  ui::vbOKOnly | ui::vbSystemModal);
}

QString unopenablePrintWorkbookMessage(const QString& path, const QString& cause) {
    return QStringLiteral("异常提示：打印模板文件“%1”无法打开：%2。请关闭同名的工作簿；文件损坏时请删除该文件后重新操作，程序会重新下载打印模板。")
        .arg(QDir::toNativeSeparators(path), cause);
}

sheet::Workbook* openPrintWorkbook(sheet::Application& xl, const ui::Talk& talk) {
    xiazaimuban01(talk);
    if (!printWorkbookPresent()) return nullptr;
    const QString path = printWorkbookFile();
    // the program's copy of the template: what a print or a user writes goes elsewhere or nowhere
    sheet::markTemplateFile(path);
    sheet::Workbook* book = nullptr;
    // an open copy of this file is the one returned; a failed load adds no workbook
    try {
        book = xl.Open(path);
    } catch (const sheet::SheetError& e) {
        talk.tell(unopenablePrintWorkbookMessage(path, e.message()), ui::vbOKOnly | ui::vbSystemModal);
        return nullptr;
    }
    // set only when on: setting it marks the workbook changed
    if (book->PrecisionAsDisplayed()) book->setPrecisionAsDisplayed(false);
    return book;
}

} // namespace dbwindow
