/*
 * Carries the closing debit into row 11 of ZQ1, then requests the account's ledger, which must
 * precede the line check and the sampling; an empty ledger skips the sampling, but the run is
 * still finished.
 */
#include "audit/papers_construction_materials.h"

#include "audit/papersteps.h"

namespace audit {

void fillPapersConstructionMaterials(PaperRun& run) {
    const int q = run.accountRow.value(QStringLiteral("工程物资"));
    run.say(QStringLiteral("正在生成工程物资底稿"));
    steps::show(run, {QStringLiteral("ZQ"), QStringLiteral("ZQ1"), QStringLiteral("ZQ2"), QStringLiteral("ZQ3")});
    steps::copyRow(run, steps::paper(run, QStringLiteral("ZQ1")), 11, q, {{2, layout::btClosingDebit}});
    steps::requestYearLedger(run, q);
    if (steps::ledgerHasLines(run)) steps::sampleInto(run, 3000, steps::paper(run, QStringLiteral("ZQ3")), true, steps::Skip{});
    steps::finish(run);
}

} // namespace audit
