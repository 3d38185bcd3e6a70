#include "import/journalphase.h"

#include "import/messages.h"
#include "import/recognise.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "workbook/layout/cells.h"
#include "workbook/layout/layout.h"

namespace import {

namespace {

void tell(const QString& message) { ui::MsgBox(message, ui::vbOKOnly | ui::vbSystemModal); }

} // namespace

bool readStagedJournal(ImportRun& run, bool widen) {
    if (run.progress) run.progress(text::kCaptionJournal);
    run.columns.balTwoRowHeader = 0;
    sheet::Workbook& wb = *run.importWorkbook;
    const StagingRecognition found = RecogniseJournalColumns(wb, run.columns);
    for (const QString& m : found.messages) tell(m);
    if (found.failed) return false;
    const JournalResult converted = convertJournal({wb.findSheet(text::kStagedJournalSheet), run.columns, widen});
    if (!converted.ok()) {
        tell(converted.stop);
        return false;
    }
    const sheet::Worksheet* vouchers = wb.findSheet(layout::kVoucherSheet);
    if (!vouchers || !layout::isBlank(vouchers->valueAt(layout::kFirstDataRow, layout::vcDate))) {
        tell(text::vouchersInTheWay());
        return false;
    }
    run.journal = converted.lines;
    run.journalTotalRows = converted.totalRows;
    return true;
}

void writeStagedJournal(ImportRun& run, const std::vector<TidyCommand>& tidyUp) {
    sheet::Workbook& wb = *run.importWorkbook;
    sheet::Application* app = wb.Parent();
    app->EnableEvents = false;
    writeJournalLines(*wb.Sheets(layout::kVoucherSheet), run.journal);
    run.journalLinesWritten = int(run.journal.size());
    if (run.progress) run.progress(text::kCaptionTidyingSet);
    const int lastRow = layout::kFirstDataRow + run.journalLinesWritten - 1;
    for (const TidyCommand& command : tidyUp) {
        if (!command.run(wb, lastRow)) {
            run.stepFailed = 1;
            return;
        }
    }
    if (sheet::Worksheet* items = wb.findSheet(layout::kItemSheet); items && items->Visible() == sheet::xlSheetVisible)
        items->setVisible(false);
}

} // namespace import
