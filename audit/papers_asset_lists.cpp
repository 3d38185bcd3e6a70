/*
 * Fills the papers of accounts that need just a list of sub-accounts and one sampled check table.
 * Three constant parameter sets feed fillAccountListPapers, which shows the sheets, writes the
 * list from the balance snapshot, then requests the account's ledger and samples it. The account's
 * row has to be in the run's accountRow under the set's key beforehand.
 */
#include "audit/papers_asset_lists.h"

#include "audit/frame.h"
#include "audit/papersteps.h"
#include "platform/sheet/model.h"

namespace audit {

using namespace layout;

namespace {

// Ten list rows; the surplus is inserted at row 15 under the formula of row 14.
constexpr int kListRows = 10, kInsertRow = 15;

} // namespace

// Built on the first call and shared afterwards, so the returned reference stays valid. The list
// starts in row 11, which puts its ten ready rows at 11 to 20 and the insertion row 15 inside
// them.
const AccountListPapers& assetDisposalPapers() {
    static const AccountListPapers p{QStringLiteral("固定资产清理"),
                                     QStringLiteral("正在生成固定资产清理底稿"),
                                     {QStringLiteral("ZR"), QStringLiteral("ZR1"), QStringLiteral("ZR2"), QStringLiteral("ZR3")},
                                     QStringLiteral("ZR1"),
                                     11,
                                     {{1, btName}, {2, btClosingDebit}},
                                     7,
                                     9,
                                     200,
                                     QStringLiteral("ZR3")};
    return p;
}

const AccountListPapers& developmentCostPapers() {
    static const AccountListPapers p{QStringLiteral("开发支出"),
                                     QStringLiteral("正在生成开发支出底稿"),
                                     {QStringLiteral("ZV"), QStringLiteral("ZV1"), QStringLiteral("ZV2"), QStringLiteral("ZV3")},
                                     QStringLiteral("ZV1"),
                                     11,
                                     {{1, btName}, {2, btClosingDebit}},
                                     7,
                                     9,
                                     200,
                                     QStringLiteral("ZV3")};
    return p;
}

// This list starts one row higher, so its ready rows are 10 to 19; row 15 still falls inside them.
const AccountListPapers& longTermPrepaidPapers() {
    static const AccountListPapers p{
        QStringLiteral("长期待摊费用"),
        QStringLiteral("正在生成长期待摊费用底稿"),
        {QStringLiteral("ZX"), QStringLiteral("ZX1"), QStringLiteral("ZX2"), QStringLiteral("ZX3"), QStringLiteral("ZX4")},
        QStringLiteral("ZX2"),
        10,
        {{1, btName}, {5, btOpeningDebit}, {6, btYearDebit}, {7, btYearCredit}, {8, btClosingDebit}},
        8,
        12,
        200,
        QStringLiteral("ZX4")};
    return p;
}

void fillAccountListPapers(PaperRun& run, const AccountListPapers& p) {
    const int ra = run.accountRow.value(p.key);
    run.say(p.progress);
    steps::show(run, p.sheets);
    sheet::Worksheet& list = steps::paper(run, p.list);
    const std::vector<ScheduleRow> subs = scheduleRows(run.snapshot.values, ra, run.snapshot.rowCount);
    // An account without sub-accounts supplies the single list line from its own snapshot row.
    if (subs.empty()) {
        for (const auto& [column, snapshotColumn] : p.columns)
            list.Cells(p.firstRow, column).setValue(run.snapshot.values(ra, snapshotColumn));
    } else {
        // The table grows before anything is written, as a later insertion would push written
        // lines apart. Thirteen sub-accounts exceed the ten ready rows by three: rows 15 to 17 are
        // inserted, the formula of row 14 is filled down to row 17, and the lines then run on from
        // p.firstRow without a gap.
        TableGrowth growth;
        growth.templateRows = kListRows;
        growth.insertRow = kInsertRow;
        growth.formulaColumns = {p.filledColumn};
        GrowTable(list, growth, int(subs.size()));
        std::vector<ScheduleColumn> cols;
        for (const auto& [column, snapshotColumn] : p.columns) cols.push_back({column, snapshotColumn});
        WriteSchedule(list, run.snapshot.values, subs, p.firstRow, cols, p.depthColumn);
    }
    // The request comes first because the line test and the sampling both work on the run's
    // current ledger. An account without lines skips the sampling, but the closing step still
    // runs.
    steps::requestYearLedger(run, ra);
    if (steps::ledgerHasLines(run)) steps::sampleInto(run, p.threshold, steps::paper(run, p.checkTable), true, steps::Skip{});
    steps::finish(run);
}

void fillPapersAssetDisposal(PaperRun& run) { fillAccountListPapers(run, assetDisposalPapers()); }
void fillPapersDevelopmentCosts(PaperRun& run) { fillAccountListPapers(run, developmentCostPapers()); }
void fillPapersLongTermPrepaid(PaperRun& run) { fillAccountListPapers(run, longTermPrepaidPapers()); }

} // namespace audit
