#include "import/journalphase.h"

#include "import/messages.h"
#include "import/recognise.h"
#include "platform/sheet/address.h"
#include "platform/sheet/model.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"

#include <QSet>

namespace import {

namespace {

// The accounts of 科目设置表, code and name, in its order.
std::vector<AddedAccount> chartAccounts(sheet::Workbook& wb) {
    std::vector<AddedAccount> out;
    sheet::Worksheet* chart = wb.findSheet(layout::kChartSheet);
    if (!chart) return out;
    const sheet::Area used = chart->UsedRange().area();
    for (int r = layout::kFirstDataRow; r <= used.r2; ++r) {
        const QString code = readers::codeText(chart->valueAt(r, layout::ccCode)).trimmed();
        if (!code.isEmpty()) out.push_back({code, layout::cellText(chart->valueAt(r, layout::ccName)).trimmed()});
    }
    return out;
}

} // namespace

bool readStagedJournal(ImportRun& run, bool widen, const QString& structure) {
    run.talk.step(text::kCaptionJournal);
    run.columns.balTwoRowHeader = 0;
    sheet::Workbook& wb = *run.importWorkbook;
    const StagingRecognition found = RecogniseJournalColumns(wb, run.columns);
    for (const QString& m : found.messages) tell(run, m);
    if (found.failed) return false;
    // the lines are kept compact for the write after the chart; the notes are gathered on the way
    JournalLines& lines = run.journal;
    lines.clear();
    UnbalancedVouchers unbalanced;
    constexpr std::size_t room = std::size_t(sheet::kMaxRows - layout::kFirstDataRow + 1);
    int firstRowLeft = 0;   // the row of the first line beyond the room
    const JournalScan scan = scanJournal({wb.findSheet(text::kStagedJournalSheet), run.columns, widen, structure}, [&](const JournalLine& l) {
        if (lines.size() == room) firstRowLeft = l.row;
        lines.add(l);
        unbalanced.add(l);
    });
    auto refuse = [&](const QString& message) {
        lines.clear();
        tell(run, message);
        return false;
    };
    if (!scan.ok()) return refuse(scan.stop);
    const sheet::Worksheet* vouchers = wb.findSheet(layout::kVoucherSheet);
    if (!vouchers || !layout::isBlank(vouchers->valueAt(layout::kFirstDataRow, layout::vcDate))) return refuse(text::vouchersInTheWay());
    if (lines.size() > room) return refuse(text::journalTooLong(lines.size(), room, firstRowLeft));
    run.notes.splitRows = scan.splitRows;
    run.notes.unbalanced = unbalanced.take();
    run.notes.journalTotalRows = scan.totalRows;
    return true;
}

void writeStagedJournal(ImportRun& run, const std::vector<TidyCommand>& tidyUp) {
    sheet::Workbook& wb = *run.importWorkbook;
    sheet::Application* app = wb.Parent();
    app->EnableEvents = false;
    run.journalLinesWritten = int(run.journal.size());
    run.journal.write(*wb.Sheets(layout::kVoucherSheet));
    run.talk.step(text::kCaptionTidyingSet);
    const int lastRow = layout::kFirstDataRow + run.journalLinesWritten - 1;
    // the category refresh adds the accounts the vouchers use and the chart lacks
    QSet<QString> before;
    for (const AddedAccount& a : chartAccounts(wb)) before.insert(a.code);
    TidyRequest request;
    request.workbook = &wb;
    request.lastVoucherRow = lastRow;
    request.accountingSystem = run.chart.accountingSystem;
    request.codeStructure = run.chart.codeStructure;
    request.talk = run.talk;
    for (const TidyCommand& command : tidyUp) {
        if (!command.run(request)) {
            run.failed = true;
            return;
        }
    }
    if (sheet::Worksheet* items = wb.findSheet(layout::kItemSheet); items && items->Visible() == sheet::xlSheetVisible)
        items->setVisible(false);
    for (AddedAccount& a : chartAccounts(wb))
        if (!before.contains(a.code)) run.notes.added.push_back(std::move(a));
    if (needsNotesSheet(run.notes)) {
        writeNotesSheet(wb, run.notes);
        run.notesSheetWritten = true;
    }
}

} // namespace import
