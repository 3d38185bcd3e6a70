#pragma once
// The ledger and voucher steps of the equity and expense papers: an account's ledger of the
// audit year built into 明细账 through the run (I4 selected so the counter accounts fill),
// then its lines sampled and copied into the family's check table.

#include "audit/paperrun.h"

#include <QStringList>
#include <vector>

namespace audit {

// Builds the ledger of snapshot row `row` for the audit year in `format` (the multi-column
// analysis of debits for 4) and selects I4 of 明细账 with events on. The run's last ledger
// is this request. A stopped build ends the run (its message told).
void BuildAuditYearLedger(PaperRun& run, int row, int format);

// The three-column ledger of `row`, the sampling at `threshold` and the copy into
// `checkTable`. False when the ledger has no lines (the check table keeps the template's).
// A refused sampling ends the run with its message.
bool RunVoucherTest(PaperRun& run, int row, int threshold, sheet::Worksheet& checkTable);

// Alerts, screen updating and events on when a procedure ends, however it ends.
class SwitchesOnAtEnd {
public:
    explicit SwitchesOnAtEnd(PaperRun& run) : run_(run) {}
    ~SwitchesOnAtEnd();
    SwitchesOnAtEnd(const SwitchesOnAtEnd&) = delete;
    SwitchesOnAtEnd& operator=(const SwitchesOnAtEnd&) = delete;
private:
    PaperRun& run_;
};

// Makes the sheets of the papers visible in the order given; returns them in that order.
std::vector<sheet::Worksheet*> ShowPaperSheets(PaperRun& run, const QStringList& names);

} // namespace audit
