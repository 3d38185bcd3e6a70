/*
 * Builds a small workbook for the voucher tests: a voucher sheet with its table, a chart of
 * accounts, settings and an item list, all filled before the entry procedures and the band macro
 * are registered, so that none of the set-up runs through them. Tests then type into cells, read
 * them back as text, number or date, and look at the refusals and hints that the message handler
 * collects. Helpers that write in bulk switch application events off and put back the earlier
 * state.
 */
#include "fixture.h"

#include "platform/sheet/dates.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/vouchers/bands.h"
#include "workbook/vouchers/entry.h"

namespace vouchertest {

using sheet::CellValue;

VoucherBook::VoucherBook() : app(std::make_unique<sheet::Application>()) {
    wb = app->Add();
    vouchers = wb->Sheets(1);
    vouchers->setName(layout::kVoucherSheet);
    vouchers->Cells(1, 1).setValue(CellValue::text(layout::kVoucherTitle));
    const QStringList headers = layout::voucherHeaders();
    for (int c = 1; c <= headers.size(); ++c) vouchers->Cells(2, c).setValue(CellValue::text(headers[c - 1]));
    vouchers->Columns(1).setNumberFormat(QStringLiteral("yyyy-mm-dd"));
    // Header row 2 and one blank data row; A to U is 21 columns, the last being the one
    // writeVouchers fills for the bands.
    vouchers->addTable(QStringLiteral("表1"), vouchers->RangeA1(QStringLiteral("A2:U3")));
    chart = wb->addSheet(layout::kChartSheet, nullptr, vouchers);
    struct Row { const char* code; int level; const char* name; };
    const Row rows[] = {{"1001", 1, "库存现金"}, {"1002", 1, "银行存款"}, {"100201", 2, "工商银行"},
                        {"2202", 1, "应付账款"}, {"220201", 2, "上海华东机电设备有限公司"}, {"220202", 2, "北京中关村电子"},
                        {"6602", 1, "管理费用"}, {"660201", 2, "差旅费"}, {"660202", 2, "办公费"}};
    int r = 3;
    for (const Row& row : rows) {
        // Codes are stored as numbers, so "100201" becomes 100201 and a reader has to turn it back
        // into text.
        chart->Cells(r, 1).setValue(CellValue::number(QString::fromUtf8(row.code).toDouble()));
        chart->Cells(r, 2).setValue(CellValue::number(row.level));
        chart->Cells(r, 3).setValue(CellValue::text(QString::fromUtf8(row.name)));
        ++r;
    }
    sheet::Worksheet* settings = wb->addSheet(layout::kSettingsSheet, nullptr, chart);
    settings->Cells(1, 1).setValue(CellValue::text(layout::kSettingsSheet));
    layout::settings::setSetting(*wb, 18, QStringLiteral("记-"));
    sheet::Worksheet* items = wb->addSheet(layout::kItemSheet, nullptr, settings);
    const Row itemRows[] = {{"1", 1, "部门"}, {"101", 2, "销售部"}, {"10101", 3, "华东组"}, {"102", 2, "行政部"}};
    r = 3;
    for (const Row& row : itemRows) {
        items->Cells(r, 1).setValue(CellValue::number(QString::fromUtf8(row.code).toDouble()));
        items->Cells(r, 2).setValue(CellValue::number(row.level));
        items->Cells(r, 3).setValue(CellValue::text(QString::fromUtf8(row.name)));
        ++r;
    }
    vouchers->Activate();
    vouchers::EntryShow show;
    // the refusals are the exclamation boxes; the hint is its own information box
    show.talk.show = [this](const QString& text, int flags, const QString&) {
        // The handler captures this, so the book must stay at its address while the application
        // can still call it.
        if (text == vouchers::scanHintText()) ++scanHints;
        else if (flags == ui::vbExclamation) refusals << text;
        // Every box is answered with OK, and a text that is neither the hint nor an exclamation
        // goes unrecorded.
        return int(ui::vbOK);
    };
    // A fixed day keeps results that depend on today the same on every run.
    show.today = [] { return vb::DateSerial(2025, 7, 15); };
    vouchers::registerProcedures(*app, {}, show);
    vouchers::registerBandMacro(*app);
}

VoucherBook::~VoucherBook() = default;

void VoucherBook::type(int row, int col, const QString& text) { vouchers->Cells(row, col).setFormula(text); }

void VoucherBook::setting(int row, const QString& value) {
    // The earlier value is restored, not simply true, so a caller that has already turned events
    // off keeps them off.
    const bool was = app->EnableEvents;
    app->EnableEvents = false;
    layout::settings::setSetting(*wb, row, value);
    app->EnableEvents = was;
}

QString VoucherBook::text(int row, int col) {
    const CellValue v = vouchers->Cells(row, col).Value2();
    return v.isNumber() ? vb::numberToString(v.asNumber()) : v.asText();
}

double VoucherBook::number(int row, int col) { return vouchers->Cells(row, col).Value2().asNumber(); }

QString VoucherBook::date(int row) {
    const CellValue v = vouchers->Cells(row, 1).Value2();
    if (!v.isNumber()) return v.asText();
    return vb::toQDate(sheet::serialToVbDate(v.asNumber(), false)).toString(QStringLiteral("yyyy-MM-dd"));
}

void VoucherBook::writeVouchers(const std::vector<int>& numbers) {
    const bool was = app->EnableEvents;
    app->EnableEvents = false;
    for (int i = 0; i < int(numbers.size()); ++i) {
        const int r = layout::kFirstDataRow + i, n = numbers[std::size_t(i)];
        // The remainder keeps the day within 1 to 28 for numbers from 0 up: 27 gives 28 March, 28
        // gives 1 March.
        vouchers->Cells(r, 1).setDate(vb::DateSerial(2025, 3, 1 + n % 28));
        vouchers->Cells(r, 2).setValue(CellValue::text(QStringLiteral("记-%1").arg(n)));
        vouchers->Cells(r, 4).setValue(1001.0);
        if (r == layout::kFirstDataRow) vouchers->Cells(r, 21).setValue(1.0);
        else vouchers->Cells(r, 21).setFormula(layout::voucherBandFormula(r));
    }
    vouchers::paintBands(*vouchers);
    app->EnableEvents = was;
}

// Repaints and compares the sheet's change counter: an unchanged count means the bands were
// already as paintBands wants them. The check itself paints, so a false result leaves the sheet
// altered.
bool VoucherBook::bandsRight() {
    const std::uint64_t before = vouchers->changeCount;
    vouchers::paintBands(*vouchers);
    return vouchers->changeCount == before;
}

} // namespace vouchertest
