// The month-by-month balance engine: every account of the chart with its opening at the
// start of the report year and, month by month up to the report month, its movements and
// its closing balance.

#include "workbook/balances/engine.h"

#include "common/amount.h"
#include "workbook/balances/keys.h"
#include "workbook/balances/sources.h"
#include "sheetlayout/layout.h"

#include <array>

namespace balances {

namespace {

using common::Amount;
using sheet::CellValue;
using namespace detail;
using namespace readers;
namespace L = ::layout;

// Sums of one chart account. dr and cr hold the months of the report year, January at index 0;
// earlier years stay apart in earlyDr and earlyCr until the output pass nets them into the
// opening.
struct MonthAcc {
    QString key;
    QString name;
    bool debitSide = false;
    Amount openDr, openCr;
    Amount earlyDr, earlyCr;
    std::array<Amount, 12> dr, cr;
};

QString tooManyRowsMessage(int rows) {
    return QStringLiteral("提示：余额表最多能容纳 %1 行，本次计算共有 %2 行，计算已停止。请精简科目设置表后重新计算。")
        .arg(kMaxAccountRows)
        .arg(rows);
}

} // namespace

// Three passes share accs and index: the chart pass gives each account a position, the voucher
// pass adds amounts at those positions, and the output pass carries each closing into the next
// month. Every early return comes before the first row is added, so a failed run has none.
MonthlyReport computeMonthlyBalances(const sheet::Workbook& wb, const BalanceRequest& rq) {
    const SheetColumns chart(requireSheet(wb, L::kChartSheet), chartColumns(ChartOpenings::Amounts));
    const SheetColumns vouchers = voucherColumns(requireSheet(wb, L::kVoucherSheet), {L::vcCode, L::vcDebit, L::vcCredit});
    const int reportYear = rq.year;
    const int reportMonth = rq.month;

    MonthlyReport out;
    std::vector<MonthAcc> accs;
    QHash<QString, int> index;
    const ChartResult read = forEachChartAccount(chart, ChartOpenings::Amounts, [&](const ChartAccount& row) {
        MonthAcc a;
        a.key = row.key;
        a.name = row.name;
        a.debitSide = row.debitSide;
        a.openDr = row.openDebit;
        a.openCr = row.openCredit;
        index.insert(a.key, int(accs.size()));
        accs.push_back(std::move(a));
        return true;
    });
    if (read.end == ChartEnd::BadOpening) {
        stopWith(out, badOpeningMessage(chart, read.row, read.column));
        return out;
    }
    noteRepeatedCode(chart, read, out);
    // Accounts without any amount count towards the limit too, since every account read gets a row
    // here.
    if (int(accs.size()) > kMaxAccountRows) {
        stopWith(out, tooManyRowsMessage(int(accs.size())));
        return out;
    }

    // Voucher pass; prefixes that are no chart code are summed nowhere, as they never show.
    Rollup rollup(rq.levelDigits);
    int unknownRow = 0;
    const BadCell bad = forEachVoucherLine(vouchers, rollup, LineAmounts::Money, UpToMonth{reportYear, reportMonth}, [&](const VoucherLine& line) {
        // Returning the code column ends the pass at this line; the 0 at the end lets it go on.
        if (!lineAccountKnown(line, [&](const QString& own) { return index.contains(own); })) {
            unknownRow = line.row;
            return int(L::vcCode);
        }
        const Amount f = line.debit;
        const Amount g = line.credit;
        // A line is added to its own account and to the shorter codes above it, so parent accounts
        // need no later summing.
        for (int k : line.code->indices([&](const QString& key) { return index.value(key, -1); })) {
            if (k < 0) continue;
            MonthAcc& a = accs[std::size_t(k)];
            if (line.year < reportYear) {
                a.earlyDr += f;
                a.earlyCr += g;
            } else {
                // Month 1 goes to index 0, so the reader has to deliver months 1 to 12.
                a.dr[std::size_t(line.month - 1)] += f;
                a.cr[std::size_t(line.month - 1)] += g;
            }
        }
        return 0;
    });
    // Tested before bad: the callback also returned a column for this line, and the general cell
    // message would otherwise hide the unknown account.
    if (unknownRow) {
        stopWith(out, unknownAccountMessage(vouchers, unknownRow));
        return out;
    }
    if (bad) {
        stopWith(out, badCellMessage(vouchers, bad));
        return out;
    }

    // Output pass: January always, then up to the report month.
    out.months = std::max(1, std::min(12, reportMonth));
    MonthlyRow& totals = out.total;
    out.rows.reserve(accs.size());
    for (const MonthAcc& a : accs) {
        MonthlyRow row;
        row.key = a.key;
        row.name = a.name;
        row.debitSide = a.debitSide;
        // the opening as read with the earlier years' lines
        Amount openDr = a.openDr, openCr = a.openCr;
        // Earlier years are netted on the account's own side: a debit account read with 100, with
        // earlier debits of 40 and credits of 10, opens at 130.
        const Amount early = a.earlyDr - a.earlyCr;
        if (a.debitSide)
            openDr += early;
        else
            openCr -= early;
        row.openingDebit = openDr;
        row.openingCredit = openCr;
        // out.months is held to 1 to 12, which keeps the index inside the twelve-month arrays.
        for (int month = 1; month <= out.months; ++month) {
            const std::size_t m = std::size_t(month - 1);
            MonthFigures& f = row.months[m];
            f.debit = a.dr[m];
            f.credit = a.cr[m];
            if (a.debitSide) {
                // January starts from the net opening, later months from the closing just stored,
                // so the months must run in order. With an opening of 100, January movements of 30
                // debit and 50 credit close at 80, and February starts from 80. The credit side
                // mirrors this.
                const Amount before = month == 1 ? row.openingDebit - row.openingCredit : row.months[m - 1].closingDebit;
                f.closingDebit = before + f.debit - f.credit;
            } else {
                const Amount before = month == 1 ? row.openingCredit - row.openingDebit : row.months[m - 1].closingCredit;
                f.closingCredit = before + f.credit - f.debit;
            }
        }
        // Only keys of 5 characters enter the total. Longer keys hold amounts already summed into
        // the accounts above them and would be counted twice.
        if (a.key.size() == 5) {
            totals.openingDebit += row.openingDebit;
            totals.openingCredit += row.openingCredit;
            for (std::size_t m = 0; m < 12; ++m) {
                totals.months[m].debit += row.months[m].debit;
                totals.months[m].credit += row.months[m].credit;
                totals.months[m].closingDebit += row.months[m].closingDebit;
                totals.months[m].closingCredit += row.months[m].closingCredit;
            }
        }
        out.rows.push_back(std::move(row));
    }
    return out;
}

} // namespace balances
