#pragma once
// The steps of a paper procedure that act on the run itself: a paper sheet by name, sheets
// shown in order, the detail ledger of a snapshot row over the audit year, its sampling with
// the skip flags set for that one sample, and the copy of the cells of snapshot rows.

#include "audit/paperrun.h"
#include "audit/sampling.h"

#include <QStringList>

namespace audit::steps {

// The paper `name` of the run's papers; a sheet missing from the template ends the run with
// its name.
sheet::Worksheet& paper(PaperRun& run, const QString& name);
// Unhides the papers in this order.
void show(PaperRun& run, const QStringList& names);

// The three-column detail ledger of the snapshot row over the audit year into 明细账 (no
// audit-year test), I4 selected so that its counter-account column is filled.
void requestYearLedger(PaperRun& run, int row);
// Whether 明细账 holds ledger lines.
bool ledgerHasLines(const PaperRun& run);
// Samples 明细账 with `threshold`; a skip flag governs this one sample and is 0 again after
// it. A refused sample ends the run with its message.
SampleResult sample(PaperRun& run, int threshold, bool skipCredit = false, bool skipDebit = false);
// Samples the ledger and copies the lines into the check table `table` with the row format.
void sampleIntoCheckTable(PaperRun& run, int threshold, const QString& table);

// A snapshot cell that is neither empty nor 0.
bool moved(const PaperRun& run, int row, layout::BalanceTableColumn c);
// Writes the snapshot cells of `row` (unchanged) into the sheet's row `at`: pairs of sheet
// column and snapshot column.
void copyRow(PaperRun& run, sheet::Worksheet& ws, int at, int row, std::initializer_list<std::pair<int, int>> columns);

// The end of every procedure: alerts, screen updating and events on.
void finish(PaperRun& run);

} // namespace audit::steps
