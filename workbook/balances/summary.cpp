// The summary engine: the report month's lines of 凭证表 rolled up to every level of their
// code, for the accounts of the chart that moved.

#include "common/amount.h"
#include "workbook/balances/engine.h"
#include "workbook/balances/sources.h"
#include "sheetlayout/layout.h"

#include <QHash>

namespace balances {

using namespace detail;
namespace L = ::layout;

// The sums sit in a vector parallel to the accounts and index maps a key to its position there, so
// the output keeps the chart's order without a sort.
SummaryReport computeAccountSummary(const sheet::Workbook& wb, const BalanceRequest& rq) {
    const SheetColumns chart(requireSheet(wb, L::kChartSheet), readers::chartColumns(readers::ChartOpenings::None));
    const SheetColumns vouchers = readers::voucherColumns(requireSheet(wb, L::kVoucherSheet), {L::vcCode, L::vcDebit, L::vcCredit});
    SummaryReport out;

    // Accounts, then the report month's lines rolled up to every level.
    struct Sum {
        common::Amount dr, cr;
    };
    std::vector<std::pair<QString, QString>> accounts;   // key, name
    QHash<QString, int> index;
    const readers::ChartResult read = readers::forEachChartAccount(chart, readers::ChartOpenings::None, [&](const readers::ChartAccount& a) {
        // insert overwrites: were a key handed over twice, its lines would go to the later
        // position and the earlier one would stay at zero and drop out below.
        index.insert(a.key, int(accounts.size()));
        accounts.push_back({a.key, a.name});
        return true;
    });
    noteRepeatedCode(chart, read, out);
    std::vector<Sum> sums(accounts.size());
    readers::Rollup rollup(rq.levelDigits);
    // The report month alone counts, not the months before it.
    auto inMonth = [&](int y, int m) { return y == rq.year && m == rq.month; };
    int unknownRow = 0;
    const readers::BadCell bad = readers::forEachVoucherLine(vouchers, rollup, readers::LineAmounts::Money, inMonth, [&](const readers::VoucherLine& line) {
        if (!readers::lineAccountKnown(line, [&](const QString& own) { return index.contains(own); })) {
            unknownRow = line.row;
            return int(L::vcCode);
        }
        // prefixes that are no chart code never show
        for (const QString& key : line.code->levels) {
            const int at = index.value(key, -1);
            if (at < 0) continue;
            // A line of 100 whose code has three levels in the chart adds 100 to three rows.
            Sum& s = sums[std::size_t(at)];
            s.dr += line.debit;
            s.cr += line.credit;
        }
        return 0;
    });
    auto stop = [&](const QString& text) {
        stopWith(out, text);
        // stopWith has to come first, because failure is dereferenced here.
        out.failure->endsCommand = true;
        return out;
    };
    // An unknown account is tested before a bad cell, so its message wins when both are set.
    if (unknownRow) return stop(readers::unknownAccountMessage(vouchers, unknownRow));
    if (bad) return stop(readers::badCellMessage(vouchers, bad));

    for (std::size_t a = 0; a < accounts.size(); ++a) {
        const auto& [key, name] = accounts[a];
        const Sum& s = sums[a];
        // The sides are tested apart: debit 100 against credit 100 stays, while 50 and -50 on the
        // same side cancel out.
        if (s.dr.isZero() && s.cr.isZero()) continue;
        if (int(out.rows.size()) + 1 > kSummaryRows - 2) {
            out.rows.clear();
            return stop(QStringLiteral("提示：科目汇总表最多能容纳 %1 个科目，本月发生额涉及的科目超过此数，计算已停止。").arg(kSummaryRows - 2));
        }
        out.rows.push_back({key, name, s.dr, s.cr});
        // Adding up all rows would count a line once per level, so just the rows with a
        // five-character key enter the totals.
        if (key.size() == 5) {
            out.totalDebit += s.dr;
            out.totalCredit += s.cr;
        }
    }
    return out;
}

} // namespace balances
