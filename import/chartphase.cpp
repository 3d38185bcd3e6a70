/*
 * Reads the staged balance table into memory and hands it to the function that builds and writes
 * the chart. importChartPhase first lets the recogniser settle the run's column map, then
 * readStagedBalance reads the cells by that map, so the two cannot change places.
 * isNumericStagedCode decides which rows count as accounts, both during the read and for the
 * refusal of a table that has none. A refusal is told to the user and sets the run's failed flag.
 */
#include "import/chartphase.h"

#include "import/headerfinder.h"
#include "import/messages.h"
#include "import/recognise.h"
#include "import/run.h"
#include "import/totalrows.h"
#include "platform/sheet/model.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/readers/sheets.h"

#include <algorithm>
#include <set>

namespace import {

StagedBalance readStagedBalance(sheet::Worksheet& ws, const ImportColumnMap& m) {
    StagedBalance out;
    out.columns = m;
    out.firstDataRow = m.stagedFirstDataRow;
    const int headerBottom = out.firstDataRow - 1;
    // The heading rows end just above the first data row: with data from row 5 and balTwoRowHeader
    // 1, rows 3 to 4 are searched.
    out.currencyCol = currencyColumn(ws, headerBottom - m.balTwoRowHeader, headerBottom, ws.UsedRange().area().c2);
    // A set, since two fields of the map may name the same column; 0 stands for no column and is
    // left out.
    std::set<int> wanted;
    for (int c : {m.balCodeCol, m.balAccountNameCol, m.balOpeningDebitCol, m.balOpeningCreditCol, m.balDirectionCol, out.currencyCol})
        if (c > 0) wanted.insert(c);
    const readers::SheetColumns cols(ws, std::vector<int>(wanted.begin(), wanted.end()),
                                     readers::SheetColumns::Reading::InPlace);
    auto at = [&](int r, int c) { return c > 0 ? cols.at(r, c) : sheet::CellValue(); };
    // Stays 0 when every code cell is blank; the loop that fills the rows then takes none.
    int last = 0;
    for (int r = cols.rows(); r >= out.firstDataRow && r >= 1; --r)
        if (!layout::isBlank(at(r, m.balCodeCol))) {
            last = r;
            break;
        }
    out.lastRow = last;
    int lastAccount = 0;
    for (int r = last; r >= out.firstDataRow && !lastAccount; --r)
        if (isNumericStagedCode(at(r, m.balCodeCol))) lastAccount = r;
    bool closed = false;   // past the total row below the last account
    // Runs past the last coded row, because detail and total rows may have a blank code cell.
    for (int r = std::max(out.firstDataRow, 1); r <= cols.rows(); ++r) {
        const sheet::CellValue code = at(r, m.balCodeCol);
        if (isNumericStagedCode(code)) continue;
        const QString codeText = layout::cellText(code).trimmed(), name = layout::cellText(at(r, m.balAccountNameCol)).trimmed();
        if (isTotalCaption(codeText) || isTotalCaption(name)) {
            ++out.totalRows;
            // Only a total below the last account closes the table. With the last account on row
            // 20, a subtotal on row 12 leaves it open, while a total on row 21 keeps a remark on
            // row 22 out of uncodedRows.
            closed = closed || r > lastAccount;
        } else if (isPageLine(codeText) || isPageLine(name) || accountCodeHeading(codeText)) {
            continue;   // a printed table's page lines and its heading repeated on each page
        } else if (!closed && (!codeText.isEmpty() || !name.isEmpty())) {
            out.uncodedRows.emplace_back(r, name.isEmpty() ? codeText : name);
        }
    }
    for (int r = out.firstDataRow; r <= last; ++r)
        out.rows.push_back({r, at(r, m.balCodeCol), at(r, m.balAccountNameCol), at(r, m.balOpeningDebitCol),
                            at(r, m.balOpeningCreditCol), at(r, m.balDirectionCol), at(r, out.currencyCol)});
    return out;
}

// "1002.01" and "1002 01" both pass as 100201; a text of nothing but points and spaces fails, as
// does a cell that is neither number nor text.
bool isNumericStagedCode(const sheet::CellValue& code) {
    if (code.isNumber()) return true;
    if (!code.isText()) return false;
    QString t = code.asText();
    t.remove(QLatin1Char(' '));
    t.remove(QLatin1Char('.'));
    return !t.isEmpty() && vb::parseNumber(t, nullptr);
}

void importChartPhase(ImportRun& run, const ChartPhase& chart, std::function<bool(bool widen, const QString& structure)> beforeWrite) {
    sheet::Workbook& wb = *run.importWorkbook;
    const StagingRecognition found = RecogniseStagedBalanceColumns(wb, run.columns);
    for (const QString& m : found.messages) tell(run, m);
    if (found.failed) {
        run.failed = true;
        return;
    }
    const StagedBalance staged = readStagedBalance(*wb.Sheets(text::kStagedBalanceSheet), run.columns);
    bool anyCode = false;
    for (const StagedBalanceRow& row : staged.rows) anyCode = anyCode || isNumericStagedCode(row.code);
    if (!anyCode) {
        // lastRow is 0 when no code cell is filled, so the range named never ends above its first
        // row.
        tell(run, text::noNumericCode(shownRow(&run.stagedMoves, staged.firstDataRow),
                                      shownRow(&run.stagedMoves, std::max(staged.lastRow, staged.firstDataRow))));
        run.failed = true;
        return;
    }
    run.notes.balanceTotalRows = staged.totalRows;
    for (const auto& [row, what] : staged.uncodedRows) run.notes.uncodedRows << shownRow(&run.stagedMoves, row) + QLatin1Char(' ') + what;
    ChartPhaseRequest request;
    request.workbook = &wb;
    request.staged = &staged;
    request.accountingSystem = run.accountingSystem;
    request.talk = run.talk;
    request.structure = run.normalisedStructure;
    request.stagedMoves = &run.stagedMoves;
    request.beforeWrite = std::move(beforeWrite);
    run.chart = chart(request);
    // Reset only after the builder has run; the staged table carries its own copy of the map with
    // the value used for reading.
    run.columns.balTwoRowHeader = 0;
    if (!run.chart.stop.isEmpty()) {
        tell(run, run.chart.stop);
        run.failed = true;
    }
    // Fails the run without a message, since whoever held the write back has already shown why.
    if (run.chart.held) run.failed = true;
}

} // namespace import
