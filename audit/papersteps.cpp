#include "audit/papersteps.h"

#include "audit/frame.h"
#include "platform/sheet/model.h"
#include "workbook/ledgers/output.h"

namespace audit::steps {

sheet::Worksheet& paper(PaperRun& run, const QString& name) { return *run.papers->Sheets(name); }

void show(PaperRun& run, const QStringList& names) {
    for (const QString& n : names) paper(run, n).setVisible(true);
}

void requestYearLedger(PaperRun& run, int row) {
    ledgers::LedgerBuildRequest r = run.ledger;
    r.account = run.ledgerAccount(row);
    r.requested = true;
    r.format = ledgers::ThreeColumn;
    r.generalLedger = false;
    r.startYear = r.endYear = run.auditYear();
    r.auxMode = 1;
    r.auxCategory = 0;
    r.item = {};
    r.itemName.clear();
    run.requestLedger(r);
    finish(run);
    if (sheet::Worksheet* ws = run.accountWorkbook->findSheet(ledgers::kDetailSheet)) ws->RangeA1(QStringLiteral("I4")).Select();
}

bool ledgerHasLines(const PaperRun& run) {
    const sheet::Worksheet* ws = run.accountWorkbook->findSheet(ledgers::kDetailSheet);
    return ws && LedgerHasLines(*ws);
}

SampleResult sample(PaperRun& run, int threshold, bool skipCredit, bool skipDebit) {
    run.sampling.g_sampleThreshold = threshold;
    run.sampling.g_sampleSkipFlags = {skipCredit ? 1 : 0, skipDebit ? 1 : 0};
    SampleRequest q;
    q.threshold = threshold;
    q.skipCredit = skipCredit;
    q.skipDebit = skipDebit;
    const SampleResult r = SampleVouchers(*run.accountWorkbook, q, run.random);
    run.sampling.g_sampleSkipFlags = {0, 0};
    if (r.sheet) run.sampling.g_sampleSheet = r.sheet;
    if (r.end == SampleEnd::Stopped) throw PaperFailure(r.stop);
    return r;
}

void sampleIntoCheckTable(PaperRun& run, int threshold, const QString& table) {
    const SampleResult r = sample(run, threshold);
    if (r.end == SampleEnd::Sampled && r.sheet) CopySampledLines(*r.sheet, paper(run, table), true);
}

bool moved(const PaperRun& run, int row, layout::BalanceTableColumn c) { return run.snapshot.amount(row, c) != 0; }

void copyRow(PaperRun& run, sheet::Worksheet& ws, int at, int row, std::initializer_list<std::pair<int, int>> columns) {
    const sheet::Block& s = run.snapshot.values;
    for (const auto& [column, snapshotColumn] : columns)
        ws.Cells(at, column).setValue(row <= s.rows() && snapshotColumn <= s.cols() ? s(row, snapshotColumn) : sheet::CellValue());
}

void finish(PaperRun& run) {
    if (!run.application) return;
    run.application->DisplayAlerts = true;
    run.application->ScreenUpdating = true;
    run.application->EnableEvents = true;
}

} // namespace audit::steps
