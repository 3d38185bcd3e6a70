#pragma once
// The frame's steps as a procedure takes them on its run: the papers' sheets by name, the
// unhiding, the audit-year test told through the run, the ledger of a snapshot row, the
// sampling into a check table and the switches a procedure leaves on however it ends.

#include "audit/paperrun.h"

#include <QStringList>

namespace audit {

// The sheet `name` of the papers; a template without it ends the run with a message naming it.
sheet::Worksheet& paperSheet(PaperRun& run, const QString& name);
// Makes the sheets visible, one at a time, in this order.
void showSheets(PaperRun& run, const QStringList& names);

// The audit year against the account set's last voucher year; false after telling the message.
bool auditYearPasses(PaperRun& run);
// The detail ledger of the snapshot row's account over the audit year into 明细账, then I4
// selected with events on so that the counter-account column is filled.
void requestRowLedger(PaperRun& run, int row);
// Whether 明细账 holds ledger lines (C6:C8).
bool ledgerHasLines(const PaperRun& run);
// Samples 明细账 with `threshold`; the skip flags serve one run. Returns the sampled sheet,
// null when the ledger had no lines; a refusal ends the run with its message.
sheet::Worksheet* sampleLedger(PaperRun& run, int threshold);
// The same, the lines then copied into `table`. Returns the lines copied.
int sampleInto(PaperRun& run, int threshold, sheet::Worksheet& table, bool rowFormat);

// A sheet copied right after `source` under `name`, its index cell showing the new name.
sheet::Worksheet& copyPaperSheet(sheet::Worksheet& source, const QString& name);

// Alerts, screen updating and events of the run's application on or off.
void setSwitches(PaperRun& run, bool on);
// Held for a procedure's whole body: the switches end on, whichever way it ends.
class SwitchesOnAtEnd {
public:
    explicit SwitchesOnAtEnd(PaperRun& run) : run_(run) {}
    ~SwitchesOnAtEnd() { setSwitches(run_, true); }
    SwitchesOnAtEnd(const SwitchesOnAtEnd&) = delete;
    SwitchesOnAtEnd& operator=(const SwitchesOnAtEnd&) = delete;
private:
    PaperRun& run_;
};

} // namespace audit
