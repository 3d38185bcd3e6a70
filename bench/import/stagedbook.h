#pragma once
// The exports the import benchmarks stage: a generated account set's January balance table in
// layout B1 and its year's journal in layout J1, as blocks to paste into staging sheets.

#include "platform/sheet/model.h"
#include "tools/bookgen/bigbook.h"
#include "tools/bookgen/exportlayout.h"
#include "workbook/balances/engine.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/codestructure.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"

#include <utility>
#include <vector>

namespace benchimport {

inline bookgen::BigBookOptions bookOptions(bool distinctSummaries) {
    bookgen::BigBookOptions o;
    o.system = 0;
    o.distinctSummaries = distinctSummaries;
    return o;
}

// The January table of the book in layout B1.
inline sheet::Block januaryTable(sheet::Application& app, sheet::Workbook& book) {
    accounting::CodeStructure cs;
    layout::readCodeStructure(book, cs);
    balances::BalanceRequest rq;
    rq.year = 2025;
    rq.month = 1;
    rq.keepEmpty = true;
    rq.levelDigits = cs.levelDigits;
    rq.levelNumber = cs.levelNumber;
    const balances::BalanceReport report = balances::computeAccountBalances(book, rq);
    sheet::Workbook* out = app.Add();
    bookgen::writeExportLayout(*out->Sheets(1), report, bookgen::ExportLayout::B1);
    sheet::Block b = out->Sheets(1)->UsedRange().Values();
    out->Close(false);
    return b;
}

inline sheet::Block januaryTable(sheet::Application& app, int accounts, int lines) {
    sheet::Workbook* book = bookgen::buildBigBook(app, accounts, lines, 2025, bookOptions(false));
    sheet::Block b = januaryTable(app, *book);
    book->Close(false);
    return b;
}

// The book's voucher lines in layout J1.
inline sheet::Block journalTable(sheet::Application& app, sheet::Workbook& book) {
    const readers::SheetColumns cols(*book.Sheets(layout::kVoucherSheet), {1, 2, 3, 4, 5, 6, 7});
    std::vector<bookgen::ExportedLine> exported;
    for (int r = layout::kFirstDataRow; r <= cols.rows(); ++r) {
        bool isDate = false;
        const sheet::CellValue d = cols.at(r, layout::vcDate, &isDate);
        if (layout::isBlank(d)) continue;
        double debit = 0, credit = 0;
        readers::cellNumber(cols.at(r, layout::vcDebit), &debit);
        readers::cellNumber(cols.at(r, layout::vcCredit), &credit);
        exported.push_back({layout::cellDate(d, isDate, QString()), layout::cellText(cols.at(r, layout::vcNumber)),
                            layout::cellText(cols.at(r, layout::vcSummary)), readers::codeText(cols.at(r, layout::vcCode)),
                            layout::cellText(cols.at(r, layout::vcName)), common::Amount::of(debit), common::Amount::of(credit)});
    }
    sheet::Workbook* out = app.Add();
    bookgen::writeJournalLayout(*out->Sheets(1), exported, bookgen::ExportLayout::J1);
    sheet::Block b = out->Sheets(1)->UsedRange().Values();
    out->Close(false);
    return b;
}

// The book's January table (B1) and its year's voucher lines (J1).
inline std::pair<sheet::Block, sheet::Block> stagedTables(sheet::Application& app, int accounts, int lines,
                                                          bool distinctSummaries = false) {
    sheet::Workbook* book = bookgen::buildBigBook(app, accounts, lines, 2025, bookOptions(distinctSummaries));
    std::pair<sheet::Block, sheet::Block> out{januaryTable(app, *book), journalTable(app, *book)};
    book->Close(false);
    return out;
}

// Pastes the block from A1 into the sheet of that name, added at the end when the set lacks it.
inline void stage(sheet::Workbook& wb, const QString& name, const sheet::Block& block) {
    sheet::Worksheet* ws = wb.findSheet(name);
    if (!ws) ws = wb.addSheet(name, nullptr, wb.Sheets(wb.SheetCount()));
    ws->RangeOf(ws->Cells(1, 1), ws->Cells(block.rows(), block.cols())).setValues(block);
}

} // namespace benchimport
