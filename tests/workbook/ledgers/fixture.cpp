/*
 * Builds a workbook with the ledger templates and voucher lines, then runs the ledger code on its
 * sheets. Lines are added first; each query then makes its own column readers from the sheets,
 * finds the account in the chart and hands everything to the line builder. The last helpers turn
 * result fields into text for comparison.
 */
#include "fixture.h"

#include "app/core/appstate.h"
#include "platform/sheet/model.h"
#include "platform/vb/vb.h"
#include "templates/ledger_templates.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/chart.h"

namespace ledgertest {

using sheet::CellValue;

LedgerBook::LedgerBook(const QString& structure) : Book(structure) {
    const std::pair<QString, void (*)(sheet::Worksheet&)> sheets[] = {
        {ledgers::kDetailTemplate, tpl::mingxizhangmuban}, {ledgers::kQuantityTemplate, tpl::shuliangjinemingxizhangmuban}};
    for (const auto& [name, build] : sheets) {
        // Each template is appended after the current last sheet, so the positions of the sheets
        // already there do not move.
        sheet::Worksheet* ws = wb->addSheet(name, nullptr, wb->Sheets(wb->SheetCount()));
        build(*ws);
        ws->setVisible(sheet::xlSheetHidden);
    }
    wb->Sheets(layout::kVoucherSheet)->Activate();
}

LedgerBook& LedgerBook::line(const Line& l) {
    sheet::Worksheet& v = sheet(layout::kVoucherSheet);
    // The row comes from the book's own counter, which starts at 3 and moves on with each call, so
    // chained calls fill consecutive rows.
    const int r = row_++;
    v.Cells(r, 1).setDate(vb::DateSerial(l.y, l.m, l.d));
    if (!l.number.isEmpty()) v.Cells(r, 2).setValue(CellValue::text(l.number));
    if (!l.summary.isEmpty()) v.Cells(r, 3).setValue(CellValue::text(l.summary));
    double code = 0;
    // A code that reads as a number is stored as one; any other stays text, so tests can also
    // write malformed codes.
    v.Cells(r, 4).setValue(vb::parseNumber(l.code, &code) ? CellValue::number(code) : CellValue::text(l.code));
    // An empty optional leaves the cell untouched, while a given 0 is written as 0.
    auto put = [&](int c, const std::optional<double>& d) {
        if (d) v.Cells(r, c).setValue(*d);
    };
    put(6, l.dr);
    put(7, l.cr);
    put(8, l.fxDr);
    put(9, l.fxCr);
    put(10, l.qDr);
    put(11, l.qCr);
    put(12, l.price);
    // The item goes in as a number: leading zeros are lost ("001" becomes 1) and text that is not
    // numeric becomes 0.
    if (!l.item.isEmpty()) v.Cells(r, 13).setValue(CellValue::number(l.item.toDouble()));
    return *this;
}

ledgers::LedgerAccount LedgerBook::account(const QString& code, int format) {
    const readers::SheetColumns chart(sheet(layout::kChartSheet), ledgers::chartColumns());
    return ledgers::findAccount(chart, code, 4, format);
}

std::vector<ledgers::LedgerLine> LedgerBook::lines(const QString& code, int format, const QString& item, int startYear,
                                                   std::pair<int, int> chosen) {
    const readers::SheetColumns chart(sheet(layout::kChartSheet), ledgers::chartColumns());
    const readers::SheetColumns vouchers(sheet(layout::kVoucherSheet), ledgers::voucherColumns());
    const readers::SheetColumns openings(sheet(layout::kItemOpeningSheet), ledgers::itemOpeningColumns());
    const readers::SheetColumns items(sheet(layout::kItemSheet), {readers::icCode});
    ledgers::LineInput in;
    in.account = ledgers::findAccount(chart, code, 4, format);
    in.startYear = startYear;
    std::tie(in.chosenFrom, in.chosenTo) = chosen;
    // Without an item the input keeps its defaults and the ledger is that of the whole account;
    // with one, the item's own opening is asked for too.
    if (!item.isEmpty()) {
        in.item.code = item;
        in.item.leaf = ledgers::itemIsLeaf(items, item);
        in.itemOpening = true;
    }
    return ledgers::buildLines(chart, vouchers, openings, in);
}

QString cell(const CellValue& v) {
    if (v.isEmpty()) return QString();
    if (v.isNumber()) return vb::numberToString(v.asNumber());
    return v.asText();
}

QString f(const ledgers::LedgerLine& l, int field) { return cell(l.field(field)); }

} // namespace ledgertest
