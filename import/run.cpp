/*
 * Drives an import as a list of steps sharing one ImportRun: each step reads what earlier ones
 * left there and stops the run by setting `failed` or `ended`. importSteps builds the list and
 * runImportSteps walks it, clearing the results of an earlier run first and composing the
 * completion message only when no step stopped. A guard object around the loop puts the workbook's
 * state back on every exit. The order matters: the workbook is picked before anything uses it, and
 * the refusals and the question come before the steps that change sheets.
 */
#include "import/run.h"

#include "import/journalphase.h"
#include "import/messages.h"
#include "import/normalisecodes.h"
#include "platform/sheet/model.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"

namespace import {

namespace {

// The common ending of a run, on every way out: once the user confirmed, the spreadsheet's switches on again and 凭证表 active.
class RunEnding {
public:
    // Reads the saved mark from `workbook`, as `importWorkbook` is filled only by the first step,
    // and does so before a step can change anything.
    explicit RunEnding(ImportRun& run) : run_(run), wasSaved_(run.workbook && run.workbook->Saved()) {}
    void completed() { completed_ = true; }
    ~RunEnding() {
        sheet::Workbook* wb = run_.importWorkbook;
        // The mark goes back only for a run that stopped short of the set's own sheets; a
        // completed run, or one with `setWritten`, keeps the workbook modified.
        if (wb && wasSaved_ && !completed_ && !run_.setWritten) wb->setSaved(true);
        if (!run_.confirmed || !wb) return;
        sheet::Application* app = wb->Parent();
        app->DisplayAlerts = true;
        app->ScreenUpdating = true;
        app->EnableEvents = true;
        if (sheet::Worksheet* vouchers = wb->findSheet(layout::kVoucherSheet)) wb->setActiveSheet(vouchers);
    }
    // A copy would run the ending a second time when it is destroyed.
    RunEnding(const RunEnding&) = delete;
    RunEnding& operator=(const RunEnding&) = delete;

private:
    ImportRun& run_;
    bool wasSaved_;
    bool completed_ = false;
};

} // namespace

void tell(const ImportRun& run, const QString& message) { run.talk.tell(message, ui::vbOKOnly | ui::vbSystemModal); }

RunOutcome runImportSteps(const std::vector<ImportStep>& steps, ImportRun& run) {
    RunOutcome out;
    run.failed = false;
    run.ended = false;
    run.notes = {};
    run.notesSheetWritten = false;
    run.exportCheck.reset();
    run.setCheck.reset();
    run.renumbered.clear();
    run.setWritten = false;
    run.stagedMoves = {};
    // Must follow the reset above, which replaces the whole object.
    run.stagedMoves.setKeptAfterStop(run.stagedChangesKept);
    {
        // The inner block ends the guard's life before the completion message is composed; an
        // early return or an exception destroys it too.
        RunEnding ending(run);
        for (const ImportStep& step : steps) {
            if (!step.caption.isEmpty()) run.talk.step(step.caption);
            step.run(run);
            if (run.failed || run.ended) {
                out.stoppedAt = step.name;
                return out;
            }
        }
        // Reached only after the last step, so an exception counts as a stop.
        ending.completed();
    }
    out.completed = true;
    out.message = completionMessage(run.notes, run.notesSheetWritten);
    // the differences from the export first, then what the data check refuses, then the notes
    if (run.setCheck) {
        // The parts are added in reverse of their reading order: the export's differences go on
        // last and so stand first.
        out.message = withSetCheck(out.message, *run.setCheck);
        out.failsDataCheck = run.setCheck->found();
    }
    if (run.exportCheck) {
        out.message = withExportCheck(out.message, *run.exportCheck);
        out.differsFromExport = run.exportCheck->differs();
    }
    return out;
}

void PickImportWorkbook(ImportRun& run) {
    // Every step works on the attached account set, whichever workbook is active.
    if (!run.workbook) {
        tell(run, text::noWorkbook());
        run.failed = true;
        return;
    }
    run.importWorkbook = run.workbook;
    if (run.importWorkbook->PrecisionAsDisplayed()) run.importWorkbook->setPrecisionAsDisplayed(false);
}

void CheckImportable(ImportRun& run) {
    sheet::Workbook& wb = *run.importWorkbook;
    sheet::Worksheet& vouchers = *wb.Sheets(layout::kVoucherSheet);
    // Either cell filled, A3 or C3, is enough to refuse; this is `ended`, not `failed`.
    if (!layout::isBlank(vouchers.valueAt(3, 1)) || !layout::isBlank(vouchers.valueAt(3, 3))) {
        tell(run, text::vouchersPresent());
        run.ended = true;
        return;
    }
    if (!wb.findSheet(text::kStagedBalanceSheet)) {
        tell(run, text::noStagedBalanceSheet());
        run.failed = true;
        return;
    }
    if (!journalFits(run)) {
        run.failed = true;
        return;
    }
    if (!run.talk.ask(text::confirmOverwrite(), ui::vbYesNo, text::kConfirmTitle)) {
        run.ended = true;
        return;
    }
    // Set before events go off, because RunEnding switches them back only for a confirmed run.
    run.confirmed = true;
    // the writes of the steps raise no sheet events; the run's ending switches them on again
    wb.Parent()->EnableEvents = false;
    tell(run, text::importStarted());
}

// Relies on CheckImportable having found the sheet; a table without that step must ensure it
// exists.
void SelectStagedBalance(ImportRun& run) {
    sheet::Workbook& wb = *run.importWorkbook;
    wb.setActiveSheet(wb.Sheets(text::kStagedBalanceSheet));
}

void ImportChartAndJournal(ImportRun& run, const ImportParts& parts) {
    run.journal.clear();
    run.journalRead = false;
    std::function<bool(bool, const QString&)> beforeWrite;
    if (parts.readJournal)
        beforeWrite = [&](bool widen, const QString& structure) {
            run.journalRead = true;
            // When the journal is refused this stays false, so the stopped run can still get its
            // saved mark back.
            run.setWritten = parts.readJournal(run, widen, structure);
            return run.setWritten;
        };
    importChartPhase(run, parts.chart, beforeWrite);
    // a chart that did not ask before writing counts as written once it wrote accounts (or,
    // without a journal to ask for, whatever it did)
    if (!run.journalRead && (run.chart.accounts > 0 || !parts.readJournal)) run.setWritten = true;
    if (run.failed) return;
    // a chart builder that wrote without asking: the journal is read after it
    if (parts.readJournal && !run.journalRead && !parts.readJournal(run, run.chart.widened, run.chart.codeStructure.text)) {
        run.failed = true;
        return;
    }
    if (parts.journalPhase) parts.journalPhase(run);
}

std::vector<ImportStep> importSteps(const ImportParts& parts) {
    std::vector<ImportStep> steps{
        {QStringLiteral("PickImportWorkbook"), PickImportWorkbook, text::kCaptionTidying},
        {QStringLiteral("CheckImportable"), CheckImportable, QString()},
        {QStringLiteral("SelectStagedBalance"), SelectStagedBalance, QString()},
    };
    if (parts.tidyBalanceTable) steps.push_back({QStringLiteral("TidyBalanceTable"), parts.tidyBalanceTable, QString()});
    if (parts.prepareStagedBalanceTable)
        steps.push_back({QStringLiteral("PrepareStagedBalanceTable"), parts.prepareStagedBalanceTable, QString()});
    if (parts.normaliseStagedCodes)
        steps.push_back({QStringLiteral("NormaliseStagedCodes"), parts.normaliseStagedCodes, kNormaliseCaption});
    // Captures `parts` by value, since the step outlives the caller's argument.
    steps.push_back({QStringLiteral("ImportChartAndJournal"), [parts](ImportRun& run) { ImportChartAndJournal(run, parts); },
                     text::kCaptionPreparing});
    if (parts.checkAgainstExport) steps.push_back({QStringLiteral("CheckAgainstExport"), parts.checkAgainstExport, kCheckCaption});
    if (parts.checkImportedSet) steps.push_back({QStringLiteral("CheckImportedSet"), parts.checkImportedSet, kSetCheckCaption});
    return steps;
}

} // namespace import
