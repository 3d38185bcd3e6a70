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
#include "platform/vb/vb.h"
#include "workbook/balances/keys.h"
#include "workbook/balances/sources.h"
#include "workbook/balances/state.h"

#include <array>

namespace balances {

namespace {

using sheet::CellValue;
using namespace detail;
namespace L = ::layout;

struct MonthAcc {
    QString key;
    QString name;
    bool debitSide = false;
    double openDr = 0, openCr = 0;
    vb::AmountSum earlyDr, earlyCr;
    std::array<vb::AmountSum, 12> dr, cr;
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
    const SheetColumns chart(requireSheet(wb, L::kChartSheet), {1, 3, 5, 16, 17});
    const SheetColumns vouchers(requireSheet(wb, L::kVoucherSheet), {1, 4, 6, 7});
    emptySharedTables();

    const int reportYear = as.period.g_reportYear;
    const int reportMonth = as.period.g_reportEndMonth;

    std::vector<MonthAcc> accs;
    QHash<QString, int> index;
    const int chartAccounts = [&] {
        for (int i = L::kFirstDataRow; i <= chart.rows(); ++i) {
            QString key;
            if (!chartKey(chart, i, index, &key)) break;
            MonthAcc a;
            a.key = key;
            a.name = app::cellText(chart.at(i, 3));
            a.debitSide = chart.at(i, 5).isText() && chart.at(i, 5).asText() == QStringLiteral("借");
            if (!cellNumber(chart.at(i, 16), &a.openDr)) return -i * 100 - 16;
            if (!cellNumber(chart.at(i, 17), &a.openCr)) return -i * 100 - 17;
            index.insert(key, int(accs.size()));
            accs.push_back(std::move(a));
        }
        return int(accs.size());
    }();
    if (chartAccounts < 0) {
        const int row = -chartAccounts / 100, column = -chartAccounts % 100;
        return stopWith(badOpeningMessage(row, column, chart.at(row, column)));
    }
    if (chartAccounts > kMaxAccountRows) return stopWith(tooManyRowsMessage(chartAccounts));

    // Voucher pass; prefixes that are no chart code are summed nowhere, as they never show.
    Rollup rollup(as.params.g_dicLevelDigits);
    int unknownRow = 0;
    const BadCell bad = forEachVoucherLine(vouchers, rollup, {6, 7}, UpToMonth{reportYear, reportMonth}, [&](const VoucherLine& line) {
        if (!lineAccountKnown(line, 2, [&](const QString& own) { return index.contains(own); })) {
            unknownRow = line.row;
            return 4;
        }
        const double f = vb::RoundAmount(line.amounts[0]);
        const double g = vb::RoundAmount(line.amounts[1]);
        for (int k : line.code->indices([&](const QString& key) { return index.value(key, -1); })) {
            if (k < 0) continue;
            MonthAcc& a = accs[std::size_t(k)];
            if (line.year < reportYear) {
                a.earlyDr.add(f);
                a.earlyCr.add(g);
            } else {
                a.dr[std::size_t(line.month - 1)].add(f);
                a.cr[std::size_t(line.month - 1)].add(g);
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
    std::array<vb::AmountSum, kMonthlyColumns + 1> totals;
    for (const MonthAcc& a : accs) {
        const int n = st.g_balanceRowCount;
        double openDr = a.openDr, openCr = a.openCr;
        const qint64 early = a.earlyDr.cents() - a.earlyCr.cents();
        if (a.debitSide)
            openDr += fromCents(early);
        else
            openCr -= fromCents(early);
        rows(n, 1) = CellValue::text(a.key);
        rows(n, 2) = CellValue::text(fullWidthSpaces(lengthIndent(a.key)) + a.name);
        std::array<qint64, kMonthlyColumns + 1> c{};
        auto put = [&](int column, qint64 cents) {
            c[std::size_t(column)] = cents;
            rows(n, column) = CellValue::number(fromCents(cents));
            if (a.key.size() == 5) totals[std::size_t(column)].add(fromCents(cents));
        };
        put(3, toCents(openDr));
        put(4, toCents(openCr));
        for (int month = 1; month <= 12 && (month == 1 || month <= reportMonth); ++month) {
            const int b = 5 + 4 * (month - 1);
            put(b, a.dr[std::size_t(month - 1)].cents());
            put(b + 1, a.cr[std::size_t(month - 1)].cents());
            if (a.debitSide) {
                const qint64 before = month == 1 ? c[3] - c[4] : c[std::size_t(b - 2)];
                put(b + 2, before + c[std::size_t(b)] - c[std::size_t(b + 1)]);
            } else {
                const qint64 before = month == 1 ? c[4] - c[3] : c[std::size_t(b - 1)];
                put(b + 3, before + c[std::size_t(b + 1)] - c[std::size_t(b)]);
            }
        }
        st.g_balanceRowCount = std::int16_t(n + 1);
    }
    const int total = st.g_balanceRowCount + 1;
    rows(total, 2) = CellValue::text(totalLabel());
    for (int column = 3; column <= kMonthlyColumns; ++column)
        rows(total, column) = CellValue::number(totals[std::size_t(column)].value());
    emptySharedTables();
    return true;
}

} // namespace balances
