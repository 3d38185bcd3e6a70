/*
 * Offers the single steps from which a procedure assembles its papers: finding and showing sheets,
 * testing the year, building a ledger, sampling it. The ledger steps share 明细账 of the account
 * workbook, so requestRowLedger has to run before ledgerHasLines and the sampling. Failures that
 * must end the run are thrown as PaperFailure, while a refused audit year is told as a message and
 * returned as false.
 */
#include "audit/paperstep.h"

#include "audit/frame.h"
#include "audit/sampling.h"
#include "workbook/ledgers/output.h"

namespace audit {

sheet::Worksheet& paperSheet(PaperRun& run, const QString& name) {
    // A run without a papers workbook is treated like a missing sheet and fails with the same
    // message.
    sheet::Worksheet* ws = run.papers ? run.papers->findSheet(name) : nullptr;
    if (!ws) throw PaperFailure(QStringLiteral("底稿模板中缺少工作表“%1”。").arg(name));
    return *ws;
}

void showSheets(PaperRun& run, const QStringList& names) {
    for (const QString& n : names) paperSheet(run, n).setVisible(true);
}

bool auditYearPasses(PaperRun& run) {
    // CheckAuditYear returns the refusal's text; an empty result means the year passes.
    const std::optional<QString> stop = CheckAuditYear(run.auditYear(), run.ledger.lastVoucherYear);
    if (stop) run.message(*stop);
    return !stop;
}

void requestRowLedger(PaperRun& run, int row) {
    // Works on a copy of the last request; account, years, format, auxiliary mode and item are all
    // reset, and the remaining settings are inherited.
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
    // An application already named by the request is kept; the run's own only fills the gap.
    if (!r.application) r.application = run.application;
    run.requestLedger(r);
    if (run.application) run.application->EnableEvents = true;
    if (sheet::Worksheet* ws = run.accountWorkbook->findSheet(ledgers::kDetailSheet)) ws->RangeA1(QStringLiteral("I4")).Select();
}

bool ledgerHasLines(const PaperRun& run) {
    const sheet::Worksheet* ws = run.accountWorkbook->findSheet(ledgers::kDetailSheet);
    return ws && LedgerHasLines(*ws);
}

sheet::Worksheet* sampleLedger(PaperRun& run, int threshold) {
    Sampling& s = run.sampling;
    s.g_sampleThreshold = threshold;
    SampleRequest request;
    request.threshold = threshold;
    request.skipCredit = s.g_sampleSkipFlags[0] == 1;
    request.skipDebit = s.g_sampleSkipFlags[1] == 1;
    const SampleResult result = SampleVouchers(*run.accountWorkbook, request, run.random);
    // Cleared before the refusal is thrown, so the flags never reach a second sampling.
    s.g_sampleSkipFlags = {0, 0};
    if (result.sheet) s.g_sampleSheet = result.sheet;
    if (result.end == SampleEnd::Stopped) throw PaperFailure(result.stop);
    return result.end == SampleEnd::NoLines ? nullptr : result.sheet;
}

int sampleInto(PaperRun& run, int threshold, sheet::Worksheet& table, bool rowFormat) {
    sheet::Worksheet* sample = sampleLedger(run, threshold);
    // Without a sample the table is left untouched and 0 is returned.
    return sample ? CopySampledLines(*sample, table, rowFormat) : 0;
}

sheet::Worksheet& copyPaperSheet(sheet::Worksheet& source, const QString& name) {
    // The null first argument leaves "before" unset, so the copy lands directly behind its source.
    sheet::Worksheet& copy = *source.Copy(nullptr, &source);
    copy.setName(name);
    // the frame's index cell sits in row 3 of the right half
    const sheet::Block row3 = copy.RangeOf(copy.Cells(3, 1), copy.Cells(3, 30)).Values();
    const QString caption = QStringLiteral("索引号：");
    // Only cells starting with the caption are rewritten, whole: a copy named ZD3-1 shows
    // 索引号：ZD3-1, and whatever followed the caption is dropped.
    for (int c = 1; c <= row3.cols(); ++c)
        if (row3(1, c).isText() && row3(1, c).asText().startsWith(caption)) copy.Cells(3, c).setValue(sheet::CellValue::text(caption + name));
    return copy;
}

void setSwitches(PaperRun& run, bool on) {
    // A run without an application has no switches to set.
    if (!run.application) return;
    run.application->DisplayAlerts = on;
    run.application->ScreenUpdating = on;
    run.application->EnableEvents = on;
}

} // namespace audit
