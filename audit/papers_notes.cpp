/*
 * Puts the closing debit balance of 应收票据 from the snapshot on ZC1, then, if the audit year passes,
 * builds that account's ledger and samples it at 5000 into ZC4.
 */
#include "audit/papers_notes.h"

#include "audit/papersteps.h"

namespace audit {

void fillPapersNotesReceivable(PaperRun& run) {
    const steps::SwitchesOnAtEnd end(run);
    run.say(QStringLiteral("正在生成应收票据底稿"));
    steps::show(run, {"ZC", "ZC1", "ZC2", "ZC3", "ZC4"}, steps::missingTemplateSheet());
    const int row = run.accountRow.value(QStringLiteral("应收票据"));
    sheet::Worksheet& zc1 = steps::paper(run, QStringLiteral("ZC1"), steps::missingTemplateSheet());
    zc1.RangeA1(QStringLiteral("B17")).setValue(sheet::CellValue::text(QStringLiteral("应收票据")));
    zc1.RangeA1(QStringLiteral("C17")).setValue(run.snapshot.cellNumber(row, layout::btClosingDebit));
    // A refused year leaves ZC1 filled and only the ledger and ZC4 undone.
    if (!steps::auditYearPasses(run)) return;
    steps::requestYearLedger(run, row, steps::kRowLedger);
    if (steps::ledgerHasLines(run)) steps::sampleInto(run, 5000, steps::paper(run, QStringLiteral("ZC4"), steps::missingTemplateSheet()), true);
}

} // namespace audit
