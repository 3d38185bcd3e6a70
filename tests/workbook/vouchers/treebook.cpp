/*
 * Builds a small account-set workbook for tests. The constructor creates the voucher, chart and
 * settings sheets with their headings, after which account() and line() fill rows the caller
 * numbers. Their values go through set(), which chooses between text, number and leaving the cell
 * alone; only dates take another way.
 */
#include "treebook.h"

#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"

#include <QDate>

namespace treetest {

using sheet::CellValue;

TreeBook::TreeBook(sheet::Application* host) {
    // `own` is filled only when no host is given, and the destructor tells the two cases apart by
    // it.
    if (!host) own = std::make_unique<sheet::Application>();
    app = host ? host : own.get();
    wb = app->Add();
    vouchers = wb->Sheets(1);
    vouchers->setName(layout::kVoucherSheet);
    vouchers->Cells(1, 1).setValue(CellValue::text(layout::kVoucherTitle));
    const QStringList headers = layout::voucherHeaders();
    for (int c = 1; c <= headers.size(); ++c) vouchers->Cells(2, c).setValue(CellValue::text(headers[c - 1]));
    chart = wb->addSheet(layout::kChartSheet, nullptr, vouchers);
    chart->Cells(2, 1).setValue(CellValue::text(QStringLiteral("科目编码")));
    settings = wb->addSheet(layout::kSettingsSheet, nullptr, chart);
    settings->Cells(1, 1).setValue(CellValue::text(layout::kSettingsSheet));
    vouchers->Activate();
}

TreeBook::~TreeBook() {
    // A host outlives this object, so the workbook must be taken out of it. An application of its
    // own goes away with `own`.
    if (!own && wb) wb->Close(false);
}

void TreeBook::set(sheet::Worksheet* ws, int row, int col, const QVariant& v) {
    // An omitted amount arrives as an invalid QVariant and leaves its cell untouched.
    if (!v.isValid()) return;
    if (v.typeId() == QMetaType::QString) ws->Cells(row, col).setValue(CellValue::text(v.toString()));
    else ws->Cells(row, col).setValue(CellValue::number(v.toDouble()));
}

void TreeBook::account(int row, const QVariant& code, int level, const QString& name, const QString& direction,
                       const QVariant& openDebit, const QVariant& openCredit) {
    set(chart, row, layout::ccCode, code);
    set(chart, row, layout::ccLevel, level);
    set(chart, row, layout::ccName, name);
    set(chart, row, layout::ccDirection, direction);
    set(chart, row, layout::ccOpenDebit, openDebit);
    set(chart, row, layout::ccOpenCredit, openCredit);
}

void TreeBook::line(int row, const QString& date, const QString& number, const QVariant& code, const QVariant& debit,
                    const QVariant& credit, const QString& summary) {
    const QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    // "2025-02-30" has the right shape but is no date, so it is written as text.
    if (d.isValid()) vouchers->Cells(row, layout::vcDate).setDate(vb::fromQDate(d));
    else if (!date.isEmpty()) vouchers->Cells(row, layout::vcDate).setValue(CellValue::text(date));
    // An empty QString makes a valid QVariant, so without this check set() would write empty text
    // instead of leaving the cell empty.
    if (!number.isEmpty()) set(vouchers, row, layout::vcNumber, number);
    set(vouchers, row, layout::vcSummary, summary);
    set(vouchers, row, layout::vcCode, code);
    set(vouchers, row, layout::vcDebit, debit);
    set(vouchers, row, layout::vcCredit, credit);
}

readers::SheetColumns TreeBook::chartColumns(const std::vector<int>& cols) const { return readers::SheetColumns(*chart, cols); }
readers::SheetColumns TreeBook::voucherColumns(const std::vector<int>& cols) const {
    return readers::SheetColumns(*vouchers, cols);
}

QMap<int, int> levelDigits(const QString& structure) {
    QMap<int, int> m;
    int length = 0;
    for (QChar c : structure) {
        // The key is the code length up to and including this level, so "42" gives 4 -> 4 and 6 ->
        // 2.
        length += c.digitValue();
        m.insert(length, c.digitValue());
    }
    return m;
}

} // namespace treetest
