/*
 * Builds the cell table of the non-profit activity statement for one request: settings, chart and
 * voucher lines are read, summed by the shared computation and written into a freshly laid-out
 * grid. One ordered row table serves both layouts, which differ in their header rows and amount
 * columns. The amounts are written in a single pass down that table with running sums, so the
 * order income, expenses, transfer, net matters: each closing row uses what the rows above it left
 * behind. A refusal, a stop of the computation or a database error comes back as text in the
 * result, with the cells left unfilled.
 */
#include "database/statements/activity.h"

#include "common/accountingsystem.h"
#include "database/statements/systemforms.h"
#include "database/store/settings.h"
#include "platform/db/db.h"

#include <QHash>

namespace dbstatements {

using common::Amount;

namespace {

struct Row {
    const char* caption;
    int line;   // 行次; 0 for a heading
};

// Table rows of the first layout from grid row 2; the second layout starts at row 1.
const Row kRows[] = {
    {"一、收    入", 0},
    {"其中：捐赠收入", 1},
    {"      会费收入", 2},
    {"      提供服务收入", 3},
    {"      商品销售收入", 4},
    {"      政府补助收入", 5},
    {"      投资收益", 6},
    {"      其他收入", 9},
    {"                收入合计", 11},
    {"二、费  用", 0},
    {"（一）业务活动成本", 12},
    {"其中：人员费用", 13},
    {"      日常费用", 14},
    {"      固定资产折旧", 15},
    {"      税费", 16},
    {"（二）管理费用", 21},
    {"（三）筹资费用", 24},
    {"（四）其他费用", 28},
    {"                费用合计", 35},
    {"三、限定性净资产转为非限定性净资产", 40},
    {"四、净资产变动额（若为净资产减少，以“-”号填列）", 45},
};
// The loops follow the table's length by themselves, but the positions declared below do not: a
// row inserted above 收入合计 would move it from 8 to 9, and the other three would shift as well.
constexpr int kRowCount = int(std::size(kRows));
// Positions in kRows.
constexpr int kIncomeTotal = 8, kExpenseTotal = 18, kTransfer = 19, kNet = 20;

int firstRow(ActivityLayout layout) { return layout == ActivityLayout::Split ? 2 : 1; }

} // namespace

CellTable activityLayoutCells(ActivityLayout layout) {
    CellTable t;
    if (layout == ActivityLayout::Split) {
        const QString month = QStringLiteral("本月金额"), year = QStringLiteral("本年累计金额");
        t.push_back({QStringLiteral(" "), QStringLiteral("项  目"), QStringLiteral("行次"), month, month, month, year, year, year});
        const QStringList parts = {QStringLiteral("非限定性"), QStringLiteral("限定性"), QStringLiteral("合计")};
        t.push_back(QStringList{QStringLiteral(" "), QStringLiteral("项  目"), QStringLiteral("行次")} + parts + parts);
    } else {
        t.push_back({QString(), QStringLiteral("项  目"), QStringLiteral("行次"), QStringLiteral("本月金额"), QStringLiteral("本年累计金额"),
                     QString()});
    }
    // Rows are padded to this width because activityCells writes amounts by column index without
    // checking the length; the split layout reaches column 8.
    const int columns = layout == ActivityLayout::Split ? 9 : 6;
    for (int i = 0; i < kRowCount; ++i) {
        QStringList row;
        row << QString::number(i + 1) << QString::fromUtf8(kRows[i].caption)
            << (kRows[i].line ? QString::number(kRows[i].line) : QString());
        while (row.size() < columns) row << QString();
        t.push_back(row);
    }
    return t;
}

// With two header rows the bands are 2 + 8 = 10, 2 + 18 = 20 and 2 + 20 = 22; with one they are 9,
// 19 and 21.
std::vector<int> activityBandRows(ActivityLayout layout) {
    const int f = firstRow(layout);
    return {f + kIncomeTotal, f + kExpenseTotal, f + kNet};
}

int activityTransferRow(ActivityLayout layout) { return firstRow(layout) + kTransfer; }

CellTable activityCells(ActivityLayout layout, const ActivityLines& result, int quarter) {
    CellTable t = activityLayoutCells(layout);
    const bool split = layout == ActivityLayout::Split;
    // In quarter mode only the period headings of the top row change, three cells in the split
    // layout and one in the other; the year headings stay.
    if (quarter > 0)
        for (int c = 3; c <= (split ? 5 : 3); ++c) t[0][c] = QStringLiteral("本季金额");
    auto text = [](Amount a) { return a.standardText(); };
    const int f = firstRow(layout);
    // split: unrestricted, restricted, total for the period then the year; totals: period, year
    std::array<Amount, 6> running{}, income{}, net{};
    for (int i = 1; i < kRowCount; ++i) {
        QStringList& row = t[std::size_t(f + i)];
        const int line = kRows[i].line;
        if (line && !(line >= 13 && line <= 16)) {
            auto it = result.lines.find(line);
            const ActivityAmounts a = it == result.lines.end() ? ActivityAmounts{} : it->second;
            if (split) {
                // a line shows when its total or its restricted part is not 0, both parts summed
                auto put = [&](Amount total, Amount restricted, int column, int sum) {
                    if (total.isZero() && restricted.isZero()) return;
                    // The unrestricted part is the difference: a total of 100.00 with 30.00
                    // restricted shows 70.00, 30.00 and 100.00. Without a restricted part its cell
                    // stays empty instead of showing a zero.
                    if (!restricted.isZero()) {
                        row[column] = text(total - restricted);
                        row[column + 1] = text(restricted);
                    } else {
                        row[column] = text(total);
                    }
                    row[column + 2] = text(total);
                    running[std::size_t(sum)] += total - restricted;
                    running[std::size_t(sum + 1)] += restricted;
                    running[std::size_t(sum + 2)] += total;
                };
                put(a.period, a.restrictedPeriod, 3, 0);
                put(a.year, a.restrictedYear, 6, 3);
            } else {
                // A line the result does not hold is written as a formatted zero here, whereas the
                // split layout leaves it empty.
                row[3] = text(a.period);
                row[4] = text(a.year);
                running[0] += a.period;
                running[1] += a.year;
            }
        }
        const int used = split ? 6 : 2;
        // Income is set aside for the net and the sums restart, so the second total holds expenses
        // alone: income 500 and expenses 320 leave a net of 180.
        if (i == kIncomeTotal || i == kExpenseTotal) {
            for (int c = 0; c < used; ++c) {
                row[3 + c] = text(running[std::size_t(c)]);
                if (i == kIncomeTotal) income[std::size_t(c)] = running[std::size_t(c)];
                else net[std::size_t(c)] = income[std::size_t(c)] - running[std::size_t(c)];
            }
            running = {};
        } else if (i == kTransfer) {
            const Amount tp = result.transferPeriod, ty = result.transferYear;
            if (split) {
                if (!tp.isZero()) row[3] = text(tp), row[4] = text(-tp);
                if (!ty.isZero()) row[6] = text(ty), row[7] = text(-ty);
                // The transfer shifts net assets between the two parts and leaves the total
                // columns alone: 100 and 50 with a transfer of 30 become 130 and 20, still 150
                // together.
                net[0] += tp, net[1] -= tp, net[3] += ty, net[4] -= ty;
            } else {
                if (!tp.isZero()) row[3] = text(tp);
                if (!ty.isZero()) row[4] = text(ty);
            }
            running = {};
        } else if (i == kNet) {
            for (int c = 0; c < used; ++c) row[3 + c] = text(net[std::size_t(c)]);
        }
    }
    return t;
}

ResultRun computeActivity(ActivityLayout layout, const ResultRequest& request) {
    ResultRun run;
    const QString& path = request.mdbPath;
    const ResultPeriod& period = request.period;
    try {
        store::AccountSetSettings settings;
        store::LoadAccountSetSettings(path, settings);
        if (const std::optional<QString> refusal = systemRefusal(layout == ActivityLayout::Split ? StatementPrint::ActivityFirstLayout : StatementPrint::ActivitySecondLayout, settings.accountingSystem)) {
            run.stop = *refusal;
            return run;
        }
        const std::vector<ResultAccount> chart = readResultChart(path, 2);
        const std::vector<ResultVoucherLine> lines = readActivityVoucherLines(path, period.year, period.endMonth);
        // A stored code that maps to no system gives an empty optional, which compares unequal, so
        // the flag is false then.
        const bool nonProfit = common::systemOfStoreCode(settings.accountingSystem) == common::AccountingSystem::NonProfit;
        const ActivityLines result = computeActivityLines(layout, chart, lines, period, settings.codeTables.levelDigits, nonProfit);
        if (result.stopped) {
            run.stop = result.message;
            run.noData = result.noData;
            return run;
        }
        run.cells = activityCells(layout, result, period.quarter);
    } catch (const db::Error& e) {
        run.stop = QString::fromUtf8(e.what());
    }
    return run;
}

} // namespace dbstatements
