/*
 * Sets up a voucher workbook for print tests and takes it down again. The constructor resets the
 * application state, writes the sheets, copies in hidden print templates from a shared template
 * book and attaches the workbook last, when it is complete; the destructor closes it and resets
 * the state again. In between, a test adds rows with line() or vouchersFrom(), which goes through
 * line(), then selects rows and reads the result with text(). Writing rows leaves the band column
 * alone, so bands() is a separate call.
 */
#include "printbook.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/vb/vb.h"
#include "templates/voucher_print_templates.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/voucherprint.h"

#include <QDate>

namespace printtest {

using sheet::CellValue;
namespace L = layout;

namespace {

// The six templates are built once and copied into every book.
sheet::Workbook& templateBook() {
    // Declared before wb, whose initializer adds the workbook to it; both last until the program
    // ends, so the returned reference stays good from book to book.
    static sheet::Application app;
    static sheet::Workbook* wb = [] {
        sheet::Workbook* b = app.Add();
        for (const L::PrintTemplate& t : L::printTemplates()) {
            sheet::Worksheet* ws = b->addSheet(t.name, nullptr, b->Sheets(b->SheetCount()));
            tpl::pingzhengdayinmuban(*ws, t.name);
        }
        return b;
    }();
    return *wb;
}

// An invalid value returns before any write, so a cell filled earlier keeps its content. The
// string "1001" stays text, while the int 1001 becomes a number.
void put(sheet::Worksheet* ws, int row, int col, const QVariant& v) {
    if (!v.isValid()) return;
    if (v.typeId() == QMetaType::QString) ws->Cells(row, col).setValue(CellValue::text(v.toString()));
    else ws->Cells(row, col).setValue(CellValue::number(v.toDouble()));
}

} // namespace

PrintBook::PrintBook() {
    app::resetState();
    sheet::Application& xl = app::spreadsheetApplication();
    wb = xl.Add();
    vouchers = wb->Sheets(1);
    vouchers->setName(L::kVoucherSheet);
    vouchers->Cells(1, 1).setValue(CellValue::text(L::kVoucherTitle));
    const QStringList headers = L::voucherHeaders();
    for (int c = 1; c <= headers.size(); ++c) vouchers->Cells(2, c).setValue(CellValue::text(headers[c - 1]));
    sheet::Worksheet* chart = wb->addSheet(L::kChartSheet, nullptr, vouchers);
    chart->Cells(2, 1).setValue(CellValue::text(QStringLiteral("科目编码")));
    const struct { int code; const char* name; const char* unit; } accounts[] = {
        {1001, "库存现金", ""}, {1002, "银行存款", ""}, {1405, "库存商品", ""}, {140501, "库存商品-办公用纸", "件"},
        {140502, "库存商品-墨盒", ""}, {5001, "主营业务收入", ""}};
    int r = 3;
    // Rows follow the list from row 3, so 140501, the one account with a unit, lands in row 6.
    for (const auto& a : accounts) {
        chart->Cells(r, L::ccCode).setValue(CellValue::number(a.code));
        chart->Cells(r, L::ccName).setValue(CellValue::text(QString::fromUtf8(a.name)));
        if (*a.unit) chart->Cells(r, L::ccUnit).setValue(CellValue::text(QString::fromUtf8(a.unit)));
        ++r;
    }
    sheet::Worksheet* settings = wb->addSheet(L::kSettingsSheet, nullptr, chart);
    settings->Cells(1, 1).setValue(CellValue::text(L::kSettingsSheet));
    setting(layout::settings::UnitName, QStringLiteral("江城测试有限公司"));
    setting(layout::settings::SignSupervisor, QStringLiteral("陈主管"));
    setting(layout::settings::SignBookkeeper, QStringLiteral("刘记账"));
    setting(layout::settings::SignReviewer, QStringLiteral("王复核"));
    setting(layout::settings::SignCashier, QStringLiteral("赵出纳"));
    setting(layout::settings::SignMaker, QStringLiteral("孙制单"));
    sheet::Worksheet* last = settings;
    for (const L::PrintTemplate& t : L::printTemplates()) {
        last = templateBook().Sheets(t.name)->CopyTo(wb);
        last->setVisible(sheet::xlSheetHidden);
    }
    // Activated after the sheets are added and copied, so that 凭证表 is the active sheet when the
    // workbook is attached.
    vouchers->Activate();
    app::attachWorkbook(wb);
}

PrintBook::~PrintBook() {
    sheet::Application& xl = app::spreadsheetApplication();
    // The application is shared between books, so a provider set by one test must not stay for the
    // next.
    xl.printProvider = nullptr;
    xl.closeWorkbook(wb);
    app::resetState();
}

void PrintBook::line(int row, const Line& l) {
    // A date that does not exist, such as 2025-02-30, fails to parse and is written as text.
    const QDate d = QDate::fromString(l.date, QStringLiteral("yyyy-MM-dd"));
    if (d.isValid()) vouchers->Cells(row, L::vcDate).setDate(vb::fromQDate(d));
    else if (!l.date.isEmpty()) vouchers->Cells(row, L::vcDate).setValue(CellValue::text(l.date));
    if (!l.number.isEmpty()) vouchers->Cells(row, L::vcNumber).setValue(CellValue::text(l.number));
    put(vouchers, row, L::vcSummary, l.summary);
    put(vouchers, row, L::vcCode, l.code);
    put(vouchers, row, L::vcName, l.name);
    put(vouchers, row, L::vcDebit, l.debit);
    put(vouchers, row, L::vcCredit, l.credit);
    put(vouchers, row, L::vcForeignDebit, l.foreignDebit);
    put(vouchers, row, L::vcForeignCredit, l.foreignCredit);
    put(vouchers, row, L::vcQuantityDebit, l.quantityDebit);
    put(vouchers, row, L::vcQuantityCredit, l.quantityCredit);
    put(vouchers, row, L::vcUnitPrice, l.price);
    put(vouchers, row, L::vcAttachments, l.attachments);
}

int PrintBook::vouchersFrom(int row, int count, int lines, int firstNumber) {
    for (int v = 0; v < count; ++v) {
        const QString number = QStringLiteral("记-%1").arg(firstNumber + v);
        for (int j = 1; j <= lines; ++j) {
            Line l;
            // The remainder keeps the day within 1 to 28: voucher 1 is dated the 2nd, 27 the 28th,
            // and 28 the 1st again.
            l.date = QStringLiteral("2025-03-%1").arg(1 + (firstNumber + v) % 28, 2, 10, QLatin1Char('0'));
            l.number = number;
            l.summary = QStringLiteral("摘要%1-%2").arg(firstNumber + v).arg(j);
            if (j == 1) {
                // The debit balances the credits below it: with three lines it is 200 against two
                // credits of 100. The account stays the default 1001 of Line.
                l.debit = 100.0 * (lines - 1);
                l.attachments = 2;
            } else {
                l.credit = 100.0;
                l.code = 5001;
                l.name = QStringLiteral("主营业务收入");
            }
            // With a single line the formula above gives 0, so the debit is set to 100 and has no
            // credit against it.
            if (lines == 1) l.debit = 100.0;
            line(row++, l);
        }
    }
    return row;
}

// Row 3 holds the constant 1 because each formula below takes its sign from the row above it.
void PrintBook::bands(int last) {
    vouchers->Cells(3, L::vcFormatFlag).setValue(CellValue::number(1));
    for (int r = 4; r <= last; ++r) vouchers->Cells(r, L::vcFormatFlag).setFormula(L::voucherBandFormula(r));
}

// Unlike put(), an invalid value is written as an empty cell value, so a test can blank a setting
// the constructor filled.
void PrintBook::setting(int n, const QVariant& v) {
    if (!v.isValid()) {
        layout::settings::setSetting(*wb, n, CellValue());
        return;
    }
    layout::settings::setSetting(*wb, n, v.typeId() == QMetaType::QString ? CellValue::text(v.toString()) : CellValue::number(v.toDouble()));
}

void PrintBook::select(int first, int last) {
    vouchers->Activate();
    vouchers->setSelection({first, 1, last, 1}, {first, 1});
}

sheet::Worksheet* PrintBook::printSheet() const { return wb->findSheet(L::kPrintSheet); }

// Without a print sheet this returns an empty string; a test that must know whether the sheet
// exists asks printSheet().
QString PrintBook::text(int row, int col) const {
    sheet::Worksheet* ws = printSheet();
    return ws ? ws->Cells(row, col).Text() : QString();
}

} // namespace printtest
