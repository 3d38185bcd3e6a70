#include "audit/papers_notes.h"

#include "audit/paperstep.h"

namespace audit {

void fillPapersNotesReceivable(PaperRun& run) {
    const SwitchesOnAtEnd end(run);
    run.say(QStringLiteral("正在生成应收票据底稿"));
    showSheets(run, {"ZC", "ZC1", "ZC2", "ZC3", "ZC4"});
    const int row = run.accountRow.value(QStringLiteral("应收票据"));
    sheet::Worksheet& zc1 = paperSheet(run, QStringLiteral("ZC1"));
    zc1.RangeA1(QStringLiteral("B17")).setValue(sheet::CellValue::text(QStringLiteral("应收票据")));
    zc1.RangeA1(QStringLiteral("C17")).setValue(run.snapshot.amount(row, layout::btClosingDebit));
    if (!auditYearPasses(run)) return;
    requestRowLedger(run, row);
    if (ledgerHasLines(run)) sampleInto(run, 5000, paperSheet(run, QStringLiteral("ZC4")), true);
}

} // namespace audit
