/*
 * Takes a snapshot row to a filled check table: the account's audit-year ledger is built into 明细账,
 * its lines are sampled, and the sample is copied over. RunVoucherTest drives the path and calls
 * BuildAuditYearLedger first, because the sampling reads the sheet which that call leaves in the
 * account workbook. The threshold, skip flags and last sampled sheet are kept in the run's
 * sampling state.
 */
#include "audit/papers_vouchers.h"

#include "audit/frame.h"
#include "audit/sampling.h"
#include "workbook/ledgers/output.h"

namespace audit {

namespace {
void switchesOn(sheet::Application& xl) {
    xl.DisplayAlerts = true;
    xl.ScreenUpdating = true;
    xl.EnableEvents = true;
}
} // namespace

SwitchesOnAtEnd::~SwitchesOnAtEnd() {
    if (run_.application) switchesOn(*run_.application);
}

std::vector<sheet::Worksheet*> ShowPaperSheets(PaperRun& run, const QStringList& names) {
    std::vector<sheet::Worksheet*> shown;
    for (const QString& name : names) {
        sheet::Worksheet* ws = run.papers->Sheets(name);
        ws->setVisible(true);
        shown.push_back(ws);
    }
    return shown;
}

void BuildAuditYearLedger(PaperRun& run, int row, int format) {
    AuditLedgerRequest asked;
    asked.code = run.snapshot.code(row);
    asked.name = run.snapshot.name(row).trimmed();
    asked.auditYear = run.auditYear();
    asked.format = format;
    asked.multiColumnMode = 1;
    const AuditLedgerFields f = auditLedgerFields(asked);
    // Starts as a copy of the run's last request, so settings not overwritten below carry over
    // from it.
    ledgers::LedgerBuildRequest q = run.ledger;
    q.account = f.account;
    q.requested = true;
    q.format = f.format;
    q.generalLedger = false;   // the detail ledger, whatever the ledger tab shows
    q.startYear = f.startYear;
    q.endYear = f.endYear;
    q.auxMode = f.auxMode;
    q.auxCategory = f.auxCategory;
    // Cleared so that an item chosen for an earlier ledger does not narrow this one.
    q.item = ledgers::ItemCode();
    q.itemName = f.auxItemName;
    q.multiColumnMode = f.multiColumnMode;
    run.requestLedger(q);
    // Has to come before the selection of I4: with events off, selecting the cell would not set
    // off the filling of the counter accounts.
    switchesOn(ledgers::applicationOf(run.application, *run.accountWorkbook));
    if (sheet::Worksheet* ws = run.accountWorkbook->findSheet(ledgers::kDetailSheet)) ws->RangeA1(QStringLiteral("I4")).Select();
}

bool RunVoucherTest(PaperRun& run, int row, int threshold, sheet::Worksheet& checkTable) {
    BuildAuditYearLedger(run, row, ledgers::ThreeColumn);
    const sheet::Worksheet* ledger = run.accountWorkbook->findSheet(ledgers::kDetailSheet);
    if (!ledger || !LedgerHasLines(*ledger)) return false;
    Sampling& s = run.sampling;
    s.g_sampleThreshold = threshold;
    SampleRequest q;
    q.threshold = threshold;
    // Slot 0 governs credits and slot 1 debits; {1, 0} skips credits only.
    q.skipCredit = s.g_sampleSkipFlags[0] == 1;
    q.skipDebit = s.g_sampleSkipFlags[1] == 1;
    const SampleResult result = SampleVouchers(*run.accountWorkbook, q, run.random);
    s.g_sampleSkipFlags = {0, 0};   // the flags govern one sampling
    if (result.sheet) s.g_sampleSheet = result.sheet;
    // Thrown after the flags are cleared, so a refused sampling cannot leave them set for the next
    // account.
    if (result.end == SampleEnd::Stopped) throw PaperFailure(result.stop);
    if (result.end == SampleEnd::NoLines || !result.sheet) return false;
    CopySampledLines(*result.sheet, checkTable, true);
    return true;
}

} // namespace audit
