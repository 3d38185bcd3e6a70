// The month-by-month balance engine: every account of the chart with its opening at the
// start of the report year and, month by month up to the report month, its movements and
// its closing balance.

#include "workbook/balances/engine.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/cells.h"
#include "app/core/codestructure.h"
#include "workbook/layout/layout.h"
#include "platform/ui/core/dialogs.h"
#include "common/amount.h"
#include "platform/vb/vb.h"
#include "workbook/balances/keys.h"
#include "workbook/balances/sources.h"
#include "workbook/balances/state.h"

#include <array>

namespace balances {

namespace {

using common::Amount;
using sheet::CellValue;
using namespace detail;
using namespace readers;
namespace L = ::layout;

struct MonthAcc {
    QString key;
    QString name;
    bool debitSide = false;
    double openDr = 0, openCr = 0;
    Amount earlyDr, earlyCr;
    std::array<Amount, 12> dr, cr;
};

void emptySharedTables() {
    BalanceState& st = state();
    for (Lookup* t : {&st.g_dicAccountName, &st.g_dicOpeningDebit, &st.g_dicOpeningCredit, &st.g_dicOpeningDebitCopy,
                      &st.g_dicPeriodDebit, &st.g_dicPeriodCredit, &st.g_dicYearDebit, &st.g_dicYearCredit,
                      &st.g_dicCategory, &st.g_dicReportLine1, &st.g_dicDirection, &st.g_dicReportLine2})
        *t = Lookup();
}

QString tooManyRowsMessage(int rows) {
    return QStringLiteral("提示：余额表最多能容纳 %1 行，本次计算共有 %2 行，计算已停止。请精简科目设置表后重新计算。")
        .arg(kMaxAccountRows)
        .arg(rows);
}

} // namespace

bool ComputeMonthlyBalances() {
    BalanceState& st = state();
    app::AppState& as = app::state();
    st.g_balanceEngineFailed = 0;
    sheet::Workbook& wb = attachWithCodeStructure();
    const SheetColumns chart(requireSheet(wb, L::kChartSheet), chartColumns(ChartOpenings::Amounts));
    const SheetColumns vouchers = voucherColumns(requireSheet(wb, L::kVoucherSheet), {L::vcCode, L::vcDebit, L::vcCredit});
    emptySharedTables();

    const int reportYear = as.period.g_reportYear;
    const int reportMonth = as.period.g_reportEndMonth;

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
    if (read.end == ChartEnd::BadOpening)
        return stopWith(badOpeningMessage(read.row, read.column, chart.at(read.row, read.column)));
    showRepeatedCode(chart, read);
    if (int(accs.size()) > kMaxAccountRows) return stopWith(tooManyRowsMessage(int(accs.size())));

    // Voucher pass; prefixes that are no chart code are summed nowhere, as they never show.
    Rollup rollup(as.params.g_dicLevelDigits);
    int unknownRow = 0;
    const BadCell bad = forEachVoucherLine(vouchers, rollup, {L::vcDebit, L::vcCredit}, UpToMonth{reportYear, reportMonth}, [&](const VoucherLine& line) {
        if (!lineAccountKnown(line, 2, [&](const QString& own) { return index.contains(own); })) {
            unknownRow = line.row;
            return int(L::vcCode);
        }
        const Amount f = Amount::of(line.amounts[0]);
        const Amount g = Amount::of(line.amounts[1]);
        for (int k : line.code->indices([&](const QString& key) { return index.value(key, -1); })) {
            if (k < 0) continue;
            MonthAcc& a = accs[std::size_t(k)];
            if (line.year < reportYear) {
                a.earlyDr += f;
                a.earlyCr += g;
            } else {
                a.dr[std::size_t(line.month - 1)] += f;
                a.cr[std::size_t(line.month - 1)] += g;
            }
        }
        return 0;
    });
    if (unknownRow) return stopWith(unknownAccountMessage(vouchers, unknownRow));
    if (bad) return stopWith(badCellMessage(vouchers, bad));

    // Output pass.
    ensureRows(st.g_monthlyBalanceRows, kMonthlyColumns);
    sheet::Block& rows = st.g_monthlyBalanceRows;
    st.g_balanceRowCount = 1;
    std::array<Amount, kMonthlyColumns + 1> totals;
    for (const MonthAcc& a : accs) {
        const int n = st.g_balanceRowCount;
        // the opening as read with the earlier years' lines, rounded once to cents
        double openDr = a.openDr, openCr = a.openCr;
        const double early = (a.earlyDr - a.earlyCr).toDouble();
        if (a.debitSide)
            openDr += early;
        else
            openCr -= early;
        rows(n, 1) = CellValue::text(a.key);
        rows(n, 2) = CellValue::text(fullWidthSpaces(lengthIndent(a.key)) + a.name);
        std::array<Amount, kMonthlyColumns + 1> c{};
        auto put = [&](int column, Amount amount) {
            c[std::size_t(column)] = amount;
            rows(n, column) = CellValue::number(amount.toDouble());
            if (a.key.size() == 5) totals[std::size_t(column)] += amount;
        };
        put(3, Amount::of(openDr));
        put(4, Amount::of(openCr));
        for (int month = 1; month <= 12 && (month == 1 || month <= reportMonth); ++month) {
            const int b = 5 + 4 * (month - 1);
            put(b, a.dr[std::size_t(month - 1)]);
            put(b + 1, a.cr[std::size_t(month - 1)]);
            if (a.debitSide) {
                const Amount before = month == 1 ? c[3] - c[4] : c[std::size_t(b - 2)];
                put(b + 2, before + c[std::size_t(b)] - c[std::size_t(b + 1)]);
            } else {
                const Amount before = month == 1 ? c[4] - c[3] : c[std::size_t(b - 1)];
                put(b + 3, before + c[std::size_t(b + 1)] - c[std::size_t(b)]);
            }
        }
        st.g_balanceRowCount = std::int16_t(n + 1);
    }
    const int total = st.g_balanceRowCount + 1;
    rows(total, 2) = CellValue::text(totalLabel());
    for (int column = 3; column <= kMonthlyColumns; ++column)
        rows(total, column) = CellValue::number(totals[std::size_t(column)].toDouble());
    emptySharedTables();
    return true;
}

} // namespace balances
