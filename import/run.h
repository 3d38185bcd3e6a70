#pragma once
// The import run behind 开始导入: a table of named steps run in order on the attached account
// set. A step reports a failure through the run's step flag (after showing its message) or
// ends the run quietly (a refusal, a No); the driver tests the flag after every step, so a
// failure stops the run at once. The run's flag and the spreadsheet's switches are restored
// on every way out, an exception included; a full run ends with its completion message
// ("导入完成" and what the user should look at), which the caller shows.
//
// What other parts of the import add joins as a step function or a phase: the tidying, the
// preparation and the code normalisation of 余额表导入用 as steps between the selection of the
// staged table and the chart; the chart's building and write-out, and the journal after it,
// as the phases of ImportChartAndJournal (chartphase.h).

#include "import/chartphase.h"
#include "import/columnmap.h"
#include "import/exportcheck.h"
#include "import/importnotes.h"
#include "import/journal.h"
#include "import/setcheck.h"
#include "import/preparebalance.h"
#include "import/tidybalance.h"
#include "platform/ui/core/talk.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace sheet {
class Workbook;
}

namespace import {

// What the run works on, read once by the caller, and what it leaves: the handler reads the
// program state into it, and writes back what it says after the run.
struct ImportRun {
    ImportRun(sheet::Workbook* workbook, const ImportColumnMap& columns, ui::Talk talk)
        : workbook(workbook), columns(columns), talk(std::move(talk)) {}

    sheet::Workbook* workbook;            // the attached account set; null when none is attached
    ImportColumnMap columns;              // the recognisers' map: as handed in, then as they left it
    bool failed = false;                  // a step stopped with its message
    // The steps' messages and the confirmation, and the step text for the progress popup.
    ui::Talk talk;
    int accountingSystem = 0;             // the account set's system (g_accountingSystem)
    // Whether the user sees 余额表导入用 as the tidying and the preparation changed it after a
    // stop (the window keeps it so); false where a stop keeps nothing (booktool saves nothing).
    bool stagedChangesKept = true;

    // Each step's own result.
    std::optional<TidyFields> tidied;            // TidyBalanceTable: where the tidied table's columns stand
    std::optional<PrepareFields> prepared;       // PrepareStagedBalanceTable: the staged table as prepared

    // Left by the steps.
    sheet::Workbook* importWorkbook = nullptr;   // the workbook the steps work on
    bool ended = false;                          // a step ended the run without a failure
    bool confirmed = false;                      // the user said Yes to the import
    QString normalisedStructure;                 // the code renumbering's structure, when it ran
    std::vector<std::pair<QString, QString>> renumbered;   // the renumbering's codes: the export's, the new
    // The renumbering's codes of the rows deleted for holding no amounts (the code as its cell writes it -> new).
    std::vector<std::pair<QString, QString>> normalisedHeld;
    // The rows and columns the tidying and the preparation deleted and inserted on
    // 余额表导入用: the later steps name its cells where the user's sheet has them.
    SheetMoves stagedMoves;
    ChartWritten chart;                          // what the chart phase wrote
    JournalLines journal;                        // the staged journal converted, before the chart writes
    std::size_t voucherRoom = kVoucherRoom;      // the lines 凭证表 takes (smaller in tests)
    bool journalRead = false;
    int journalLinesWritten = 0;
    ImportNotes notes;                           // what the completion message lists
    bool notesSheetWritten = false;
    std::optional<ExportCheck> exportCheck;      // the result held against the export's own figures
    std::optional<SetCheck> setCheck;            // the set written judged by the data check's rules
    // The chart phase went on to write the set's own sheets. A run that stops before leaves
    // the set's modified mark as it found it: what it changed were the staging sheets, which
    // the next run tidies again.
    bool setWritten = false;
};

// A step's message or stop: OK only, system-modal.
void tell(const ImportRun& run, const QString& message);

using StepFn = std::function<void(ImportRun&)>;

struct ImportStep {
    QString name;
    StepFn run;
    QString caption;   // shown in the popup before the step runs, when not empty
};

struct RunOutcome {
    bool completed = false;   // every step ran
    QString stoppedAt;        // the step that failed or ended the run
    // After a full run, the completion message for the caller to show: "导入完成" and the
    // run's notes (completionMessage), headed by the accounts that differ from the export's
    // balance table when any does (withExportCheck), and then by what the data check's rules
    // find in the set written (withSetCheck).
    QString message;
    bool differsFromExport = false;
    bool failsDataCheck = false;
};

// Runs the steps in order: `failed` cleared first, tested after every step. The steps' own
// messages are shown as they come; the completion message is the caller's.
RunOutcome runImportSteps(const std::vector<ImportStep>& steps, ImportRun& run);

// What a command of the tidy-up works on: the account set being imported and what the run
// knows of it. A command that reads the code structure back leaves it here for the next.
struct TidyRequest {
    sheet::Workbook* workbook = nullptr;
    int lastVoucherRow = 0;                      // the last line written into 凭证表
    int accountingSystem = 0;                    // as the chart phase wrote it
    accounting::CodeStructure codeStructure;     // as written, then as the commands read it back
    ui::Talk talk;                               // the run's: faults and notices
};

// A command of the account set the import runs after writing 凭证表 (the format repairs, the
// category refresh, the report lines, the name refresh); true when it reported no fault.
struct TidyCommand {
    QString name;
    std::function<bool(TidyRequest&)> run;
};

// The parts of the run built elsewhere. An empty step is left out of the table; the chart
// phase is required.
struct ImportParts {
    StepFn tidyBalanceTable;            // TidyBalanceTable
    StepFn prepareStagedBalanceTable;   // PrepareStagedBalanceTable
    StepFn normaliseStagedCodes;        // NormaliseStagedCodes
    ChartPhase chart;                   // ImportChartAndJournal's chart
    // ImportChartAndJournal's journal: read, converted and checked before the chart writes
    // (false: the run stops, its message shown), then written and tidied after the chart.
    std::function<bool(ImportRun&, bool widen, const QString& structure)> readJournal;
    StepFn journalPhase;
    // After the import: the result held against the figures the export's balance table states,
    // then the set written judged by the data check's rules.
    StepFn checkAgainstExport;
    StepFn checkImportedSet;
};

// The step table of 开始导入: PickImportWorkbook, CheckImportable (the refusal over vouchers,
// a missing 余额表导入用, a journal longer than 凭证表 takes, the confirmation: all before any
// sheet changes), SelectStagedBalance,
// the given tidying, preparation and normalisation steps, ImportChartAndJournal, and the checks
// when given (CheckAgainstExport, CheckImportedSet).
std::vector<ImportStep> importSteps(const ImportParts& parts);

// The steps themselves, for tables of other shapes.
void PickImportWorkbook(ImportRun& run);
void CheckImportable(ImportRun& run);
void SelectStagedBalance(ImportRun& run);
void ImportChartAndJournal(ImportRun& run, const ImportParts& parts);

} // namespace import
