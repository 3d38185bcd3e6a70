#include "audit/papers_intangible_assets.h"

#include "audit/frame.h"
#include "audit/papersteps.h"
#include "platform/sheet/model.h"

namespace audit {

using namespace layout;

namespace {

// ZU2: a block's account row, its six sub-account rows below, the hidden depth column.
constexpr int kCostRow = 10, kAmortisationRow = 17, kBlockRows = 6, kDepthColumn = 7;

// One block of ZU2: the account's own figures when it has no sub-accounts or more than the
// block holds, else its sub-accounts with their depth.
void writeBlock(PaperRun& run, sheet::Worksheet& ws, int accountRow, int firstRow, std::initializer_list<std::pair<int, int>> columns) {
    const std::vector<ScheduleRow> subs = scheduleRows(run.snapshot.values, accountRow, run.snapshot.rowCount);
    if (subs.empty() || int(subs.size()) > kBlockRows) {
        steps::copyRow(run, ws, firstRow, accountRow, columns);
        return;
    }
    std::vector<ScheduleColumn> cols = {{1, btName}};
    for (const auto& [column, snapshotColumn] : columns) cols.push_back({column, snapshotColumn});
    WriteSchedule(ws, run.snapshot.values, subs, firstRow + 1, cols, kDepthColumn);
}

} // namespace

int amortisationRow(const BalanceSnapshot& s, int assetRow) {
    for (int r = assetRow + 1; r <= s.rowCount; ++r) {
        const QString code = s.code(r);
        if (!code.isEmpty() && code[0].isDigit() && code[0] > QLatin1Char('1')) break;
        if (s.levelOne(r) && s.name(r).contains(QStringLiteral("摊销"))) return r;
    }
    return 0;
}

void fillPapersIntangibleAssets(PaperRun& run) {
    const int ri = run.accountRow.value(QStringLiteral("无形资产"));
    run.say(QStringLiteral("正在生成无形资产底稿"));
    steps::show(run, {QStringLiteral("ZU"), QStringLiteral("ZU1"), QStringLiteral("ZU2"), QStringLiteral("ZU3"), QStringLiteral("ZU4"),
                      QStringLiteral("ZU5")});
    sheet::Worksheet& zu2 = steps::paper(run, QStringLiteral("ZU2"));
    writeBlock(run, zu2, ri, kCostRow, {{2, btOpeningDebit}, {3, btYearDebit}, {4, btYearCredit}, {5, btClosingDebit}});
    if (const int ra = amortisationRow(run.snapshot, ri); ra > 0) {
        run.accountRow.Add(QStringLiteral("无形资产摊销"), ra);
        // credits increase the amortisation, debits decrease it
        writeBlock(run, zu2, ra, kAmortisationRow, {{2, btOpeningCredit}, {3, btYearCredit}, {4, btYearDebit}, {5, btClosingCredit}});
    }
    // only the intangible-asset ledger is sampled
    steps::requestYearLedger(run, ri);
    if (steps::ledgerHasLines(run)) steps::sampleInto(run, 200, steps::paper(run, QStringLiteral("ZU5")), true, steps::Skip{});
    steps::finish(run);
}

} // namespace audit
