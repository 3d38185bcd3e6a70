#pragma once
// The steps a paper procedure takes on its run: a paper sheet by name, sheets shown in order,
// the audit-year test, the detail ledger of a snapshot row over the audit year, its sampling
// into a check table, the copy of snapshot cells and of a paper sheet, and the switches a
// procedure leaves on however it ends. Where procedures differ (a message, a switch) the step
// takes it as a parameter, so that each keeps what it did.

#include "audit/frame.h"
#include "audit/paperrun.h"
#include "audit/sampling.h"
#include "workbook/ledgers/builder.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace audit::steps {

// The paper `name` of the run's papers. With `missing` empty a sheet missing from the
// template ends the run with the workbook's own error; otherwise with PaperFailure of
// `missing` (its %1 the name).
sheet::Worksheet& paper(PaperRun& run, const QString& name, const QString& missing = QString());
// Unhides the papers one at a time in this order; returns them in that order.
std::vector<sheet::Worksheet*> show(PaperRun& run, const QStringList& names, const QString& missing = QString());
// The message the cash, notes and schedule papers name a missing paper with.
QString missingTemplateSheet();   // 底稿模板中缺少工作表“%1”。

// The audit year against the run's ledger end year; false after telling the message.
bool auditYearPasses(PaperRun& run);

// How a procedure asks for the audit-year ledger.
struct YearLedger {
    enum class Switches {
        AllOn,              // alerts, screen updating and events of the run's application on
        AllOnOfWorkbook,    // the same on the account set's application when the run has none
        EventsOn,           // events only
    };
    int format = ledgers::ThreeColumn;
    std::optional<int> multiColumnMode;   // none: the run's ledger request's
    bool runApplication = false;          // the run's application when the request names none
    Switches after = Switches::AllOn;
};
// The detail ledger of the snapshot row over the audit year into 明细账 (no audit-year test),
// then the switches on and I4 selected so that its counter-account column is filled. The
// run's last ledger is this request; a stopped build ends the run (its message told).
void requestYearLedger(PaperRun& run, int row, const YearLedger& how = {});
// Whether the ledger holds lines (C6:C8).
bool ledgerHasLines(const PaperRun& run);

// The skip flags of one sampling: credit, then debit.
struct Skip {
    bool credit = false, debit = false;
};
// Samples the run's ledger with `threshold`. With `skip` the run's flags are set to it first; the flags
// govern this one sample and are 0 again after it. A refused sample ends the run with its
// message.
SampleResult sample(PaperRun& run, int threshold, std::optional<Skip> skip = std::nullopt);
// The sample's lines copied into `table` (CopySampledLines). False when the ledger had none.
bool sampleInto(PaperRun& run, int threshold, sheet::Worksheet& table, bool rowFormat = true,
                             std::optional<Skip> skip = std::nullopt);

// The ledger the cash, notes and schedule papers ask for: the run's application in the
// request, only events switched on after it.
inline constexpr YearLedger kRowLedger{
    .format = ledgers::ThreeColumn, .multiColumnMode = std::nullopt, .runApplication = true, .after = YearLedger::Switches::EventsOn};
// The ledger the equity and expense papers ask for: the multi-column mode of debits, the
// switches on the account set's application.
inline constexpr YearLedger kVoucherTestLedger{
    .format = ledgers::ThreeColumn, .multiColumnMode = 1, .runApplication = false, .after = YearLedger::Switches::AllOnOfWorkbook};
// The ledger of `row` asked `how`, then its lines sampled at `threshold` into `table` with
// the row format. False when the ledger has no lines or nothing was sampled (the table keeps
// the template's).
bool voucherTest(PaperRun& run, int row, int threshold, sheet::Worksheet& table, const YearLedger& how);

// A snapshot cell that is neither empty nor 0.
bool moved(const PaperRun& run, int row, layout::BalanceTableColumn c);
// Writes the snapshot cells of `row` (unchanged) into the sheet's row `at`: pairs of sheet
// column and snapshot column.
void copyRow(PaperRun& run, sheet::Worksheet& ws, int at, int row, std::initializer_list<std::pair<int, int>> columns);
// A sheet copied right after `source` under `name`, the index cell of row 3 (columns 1 to
// `lastColumn`) showing the new name.
sheet::Worksheet& copyPaperSheet(sheet::Worksheet& source, const QString& name, int lastColumn = 30);

// The project record's lines of a confirmation letter.
LetterRecord letterRecord(const PaperRun& run);
// The request paragraphs of the letter on the accounts with a customer or creditor.
QString accountsLetterRequest();

// Alerts, screen updating and events of the run's application on or off.
void setSwitches(PaperRun& run, bool on);
// The end of a procedure: the switches on.
inline void finish(PaperRun& run) { setSwitches(run, true); }
// Held for a procedure's whole body: the switches end on, whichever way it ends.
class SwitchesOnAtEnd {
public:
    explicit SwitchesOnAtEnd(PaperRun& run) : run_(run) {}
    ~SwitchesOnAtEnd() { finish(run_); }
    SwitchesOnAtEnd(const SwitchesOnAtEnd&) = delete;
    SwitchesOnAtEnd& operator=(const SwitchesOnAtEnd&) = delete;
private:
    PaperRun& run_;
};

} // namespace audit::steps
