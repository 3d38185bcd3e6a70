#include "database/books/export.h"

#include "database/books/balancetable.h"
#include "database/window/printbook.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/balancetable.h"
#include "sheetlayout/fitnumbers.h"

#include <QFileInfo>

namespace dbbooks {

namespace {

constexpr int kOk = ui::vbOKOnly | ui::vbSystemModal;

// Alerts and screen updating off while the sheet is built, back on however the export ends.
class Quiet {
public:
    explicit Quiet(sheet::Application& xl) : xl_(xl) {
        xl_.DisplayAlerts = false;
        xl_.ScreenUpdating = false;
    }
    ~Quiet() {
        xl_.CutCopyMode = 0;
        xl_.ScreenUpdating = true;
        xl_.DisplayAlerts = true;
    }

private:
    sheet::Application& xl_;
};

// The print workbook's template copied into a new workbook as its only sheet. The print
// workbook is opened only for the copy when no earlier operation holds it open.
sheet::Workbook* newBalanceWorkbook(sheet::Application& xl, const ui::Talk& talk) {
    dbwindow::xiazaimuban01(talk);
    if (!dbwindow::printWorkbookPresent()) {
        talk.tell(QStringLiteral("excel模板下载失败，导出终止。"), kOk);
        return nullptr;
    }
    const QString path = dbwindow::printWorkbookFile();
    sheet::Workbook* held = xl.Workbooks(QFileInfo(path).fileName());
    const bool wasOpen = held && QFileInfo(held->FullName()).absoluteFilePath() == QFileInfo(path).absoluteFilePath();
    sheet::Workbook* print = nullptr;
    try {
        print = xl.Open(path);
    } catch (const sheet::SheetError& e) {
        talk.tell(dbwindow::unopenablePrintWorkbookMessage(path, e.message()), kOk);
        return nullptr;
    }
    sheet::Workbook* book = nullptr;
    if (sheet::Worksheet* tpl = print->findSheet(kBalanceExportTemplate)) {
        book = xl.Add();
        sheet::Worksheet* blank = book->Sheets(1);
        sheet::Worksheet* copy = tpl->CopyTo(book);
        copy->setName(kBalanceExportSheet);
        book->deleteSheet(blank);
        book->setActiveSheet(copy);
    }
    if (!wasOpen) print->Close(false);
    if (!book) {
        talk.tell(QStringLiteral("异常提示：打印模板文件“%1”中没有工作表【%2】，导出终止。请删除该文件后重新导出，程序会重新下载打印模板。")
                      .arg(path, kBalanceExportTemplate),
                  kOk);
        return nullptr;
    }
    xl.setActiveWorkbook(book);
    return book;
}

} // namespace

sheet::Workbook* exportBalanceTable(sheet::Application& xl, const BalanceExportRequest& rq,
                                    const std::function<std::optional<balances::BalanceReport>()>& compute) {
    sheet::Workbook* book = newBalanceWorkbook(xl, rq.talk);
    if (!book) return nullptr;
    std::optional<balances::BalanceReport> report;
    try {
        report = compute();
    } catch (...) {
        book->Close(false);
        throw;
    }
    if (!report) {
        book->Close(false);
        return nullptr;
    }
    sheet::Worksheet& ws = *book->Sheets(kBalanceExportSheet);
    // a refused write closes the new workbook unseen rather than showing half a table
    try {
        Quiet quiet(xl);
        layout::writeBalanceTableSheet(ws, balanceSheetBlock(*report), {rq.unitName, rq.year, rq.month}, rq.crossYear);
    } catch (const std::exception& e) {
        book->Close(false);
        rq.talk.tell(ui::failureMessage(e), kOk);
        return nullptr;
    }
    ui::tryStep([&] { book->Calculate(); });
    // an amount wider than its column prints whole, smaller
    ui::tryStep([&] { layout::fitNumbers(ws); });
    ui::tryStep([&] { ws.Cells(4, 1).Select(); });
    return book;
}

} // namespace dbbooks
