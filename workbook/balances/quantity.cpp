// The quantity balance engine: opening, month, year and closing balances of every account
// (and auxiliary item) as quantity, unit price and amount.

#include "workbook/balances/engine.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/cells.h"
#include "app/core/codestructure.h"
#include "workbook/layout/layout.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "workbook/balances/keys.h"
#include "workbook/balances/sources.h"
#include "workbook/balances/state.h"

namespace balances {

namespace {

using sheet::CellValue;
using namespace detail;
namespace L = ::layout;

// Sums of one side: amount in cents, quantity in ten-thousandths.
struct Side {
    qint64 amount = 0, quantity = 0;
    void add(qint64 a, qint64 q) { amount += a; quantity += q; }
};

struct QtyAcc {
    QString key;
    QString name;
    CellValue unit;
    bool debitSide = false;
    double openQtyDr = 0, openQtyCr = 0, openAmtDr = 0, openAmtCr = 0;   // as read
    Side earlyDr, earlyCr, periodDr, periodCr, yearDr, yearCr;
};

} // namespace

bool ComputeQuantityBalances() {
    BalanceState& st = state();
    app::AppState& as = app::state();
    st.g_balanceEngineFailed = 0;
    sheet::Workbook& wb = attachWithCodeStructure();
    const SheetColumns chart(requireSheet(wb, L::kChartSheet), {1, 3, 5, 7, 12, 16, 17, 20, 21});
    const SheetColumns vouchers(requireSheet(wb, L::kVoucherSheet), {1, 4, 6, 7, 10, 11, 13});
    const SheetColumns items = optionalColumns(wb, L::kItemSheet, {1, 2, 3, 4});
    const SheetColumns itemOpenings = optionalColumns(wb, L::kItemOpeningSheet, {1, 6, 8, 9});
    for (Lookup* t : {&st.g_dicAccountName, &st.g_dicCategory, &st.g_dicDirection, &st.g_dicReportLine2,
                      &st.g_dicOpeningDebitCopy})
        *t = Lookup();

    const int reportYear = as.period.g_reportYear;
    const int reportMonth = as.period.g_reportEndMonth;
    const bool showAux = as.flags.g_showAuxDetail != 0;
    const bool crossYear = as.flags.g_crossYearTotals == -1;

    std::vector<QtyAcc> accs;
    std::vector<int> order;   // registered keys, in output order
    QHash<QString, int> index;
    QHash<QString, bool> auxAccounts;
    auto add = [&](const QString& key, bool registered) {
        const int i = int(accs.size());
        accs.push_back(QtyAcc());
        accs.back().key = key;
        index.insert(key, i);
        if (registered) order.push_back(i);
        return i;
    };

    // Chart pass.
    for (int i = L::kFirstDataRow; i <= chart.rows(); ++i) {
        QString key;
        if (!chartKey(chart, i, index, &key)) break;
        const CellValue& code = chart.at(i, 1);
        QtyAcc a;
        a.key = key;
        a.name = app::cellText(chart.at(i, 3));
        a.unit = chart.at(i, 12);
        a.debitSide = chart.at(i, 5).isText() && chart.at(i, 5).asText() == QStringLiteral("借");
        for (auto [column, field] : {std::pair{16, &a.openAmtDr}, {17, &a.openAmtCr}, {20, &a.openQtyDr}, {21, &a.openQtyCr}}) {
            if (!cellNumber(chart.at(i, column), field)) return stopWith(badOpeningMessage(i, column, chart.at(i, column)));
        }
        const int idx = add(key, true);
        accs[std::size_t(idx)] = a;

        const QString auxClass = app::cellText(chart.at(i, 7));
        if (!showAux || auxClass.isEmpty() || !auxClass.at(0).isDigit()) continue;
        auxAccounts.insert(key, true);
        const QChar c = auxClass.at(0);
        const bool debitSide = a.debitSide;
        bool auxFailed = false;
        for (int j = L::kFirstDataRow; j <= items.rows() && !auxFailed; ++j) {
            const CellValue& itemCode = items.at(j, 1);
            if (app::isBlank(itemCode)) break;
            if (!itemTaken(items, j, c)) continue;
            QString itemKey;
            if (!keyText(itemCode, &itemKey)) break;
            const QString ki = key + itemKey;
            if (index.contains(ki)) {
                ui::MsgBox(duplicateItemMessage(j), ui::vbOKOnly | ui::vbSystemModal, QStringLiteral("录入的数据 的错误提示："));
                pointAtItemRow(wb, j);
                st.g_balanceEngineFailed = -1;
                return false;
            }
            const int k = add(ki, true);
            QtyAcc& item = accs[std::size_t(k)];
            item.name = app::cellText(items.at(j, 3));
            if (itemOpening(itemOpenings, code, itemCode, &item.openAmtDr, &item.openAmtCr))
                item.debitSide = debitSide;
            else
                auxFailed = true;   // the item keeps what it has, without its balance side
        }
        if (!auxFailed) {
            const int u = add(key + QStringLiteral(" 0"), true);
            accs[std::size_t(u)].name = QStringLiteral("未分类");
            accs[std::size_t(u)].debitSide = debitSide;
        }
    }
    // Voucher pass.
    Rollup rollup(as.params.g_dicLevelDigits);
    const BadCell bad = forEachVoucherLine(vouchers, rollup, {6, 7, 10, 11}, UpToMonth{reportYear, reportMonth}, [&](const VoucherLine& line) {
        const double* v = line.amounts;
        const qint64 f = toCents(v[0]), g = toCents(v[1]), j = toUnits(v[2]), k = toUnits(v[3]);
        const bool early = line.year < reportYear;
        const bool period = !early && line.month == reportMonth;
        auto addTo = [&](QtyAcc& a) {
            if (early) {
                a.earlyDr.add(f, j);
                a.earlyCr.add(g, k);
                return;
            }
            a.yearDr.add(f, j);
            a.yearCr.add(g, k);
            if (period) {
                a.periodDr.add(f, j);
                a.periodCr.add(g, k);
            }
        };
        auto obtain = [&](const QString& key) {
            const int at = index.value(key, -1);
            return at >= 0 ? at : add(key, false);
        };
        Rollup::Entry& e = *line.code;
        for (int at : e.indices(obtain)) addTo(accs[std::size_t(at)]);
        if (showAux && auxAccounts.contains(e.own)) {
            QString itemKey;
            if (!voucherItemKey(vouchers.at(line.row, 13), QStringLiteral(" 0"), &itemKey)) return 13;
            addTo(accs[std::size_t(obtain(e.own + itemKey))]);
        }
        return 0;
    });
    if (bad) return stopWith(badCellMessage(vouchers, bad));

    // Output pass.
    struct Fields { qint64 v[12]; };   // open q/a dr, open q/a cr, period q/a dr/cr, year q/a dr/cr
    std::vector<std::pair<int, Fields>> out;
    for (int idx : order) {
        const QtyAcc& a = accs[std::size_t(idx)];
        double openQtyDr = a.openQtyDr, openQtyCr = a.openQtyCr, openAmtDr = a.openAmtDr, openAmtCr = a.openAmtCr;
        if (a.debitSide) {
            openAmtDr += fromCents(a.earlyDr.amount - a.earlyCr.amount);
            openQtyDr += fromUnits(a.earlyDr.quantity - a.earlyCr.quantity);
        } else {
            openAmtCr += fromCents(a.earlyCr.amount - a.earlyDr.amount);
            openQtyCr += fromUnits(a.earlyCr.quantity - a.earlyDr.quantity);
        }
        const Side yDr = crossYear ? Side{a.yearDr.amount + a.earlyDr.amount, a.yearDr.quantity + a.earlyDr.quantity} : a.yearDr;
        const Side yCr = crossYear ? Side{a.yearCr.amount + a.earlyCr.amount, a.yearCr.quantity + a.earlyCr.quantity} : a.yearCr;
        Fields fl{{toUnits(openQtyDr), toCents(openAmtDr), toUnits(openQtyCr), toCents(openAmtCr), a.periodDr.quantity,
                   a.periodDr.amount, a.periodCr.quantity, a.periodCr.amount, yDr.quantity, yDr.amount, yCr.quantity,
                   yCr.amount}};
        bool any = openQtyDr != 0 || openQtyCr != 0 || openAmtDr != 0 || openAmtCr != 0;
        for (int c = 4; c < 12; ++c) any = any || fl.v[c] != 0;
        if (any) out.push_back({idx, fl});
    }
    if (int(out.size()) > kMaxAccountRows)
        return stopWith(QStringLiteral("提示：数量余额表最多能容纳 %1 行，本次计算共有 %2 行，计算已停止。"
                                       "请在科目余额表设置中选择不显示辅助核算项目明细，或精简科目设置表后重新计算。")
                            .arg(kMaxAccountRows)
                            .arg(out.size()));

    ensureRows(st.g_quantityBalanceRows, kQuantityColumns);
    sheet::Block& rows = st.g_quantityBalanceRows;
    st.g_balanceRowCount = 1;
    vb::AmountSum totals[kQuantityColumns + 1];
    for (const auto& [idx, fl] : out) {
        const QtyAcc& a = accs[std::size_t(idx)];
        const int n = st.g_balanceRowCount;
        const bool level1 = a.key.size() == 5;
        rows(n, 1) = CellValue::text(a.key);
        rows(n, 2) = CellValue::text(fullWidthSpaces(quantityIndent(a.key)) + a.name);
        rows(n, 3) = a.unit;
        auto group = [&](int column, qint64 units, qint64 cents) {
            rows(n, column) = CellValue::number(fromUnits(units));
            if (units != 0 && cents != 0)
                rows(n, column + 1) = CellValue::number(vb::RoundAmount(fromCents(cents) / fromUnits(units)));
            rows(n, column + 2) = CellValue::number(fromCents(cents));
            if (level1) totals[column + 2].add(fromCents(cents));
        };
        for (int g = 0; g < 6; ++g) group(4 + 3 * g, fl.v[2 * g], fl.v[2 * g + 1]);
        // Closing: the opening at the start of the report year with the report year's lines
        // (the same figure as the openings as read with every line since the first).
        const qint64 amount = fl.v[1] - fl.v[3] + a.yearDr.amount - a.yearCr.amount;
        const qint64 quantity = fl.v[0] - fl.v[2] + a.yearDr.quantity - a.yearCr.quantity;
        if (a.debitSide)
            group(22, quantity, amount);
        else
            group(25, -quantity, -amount);
        st.g_balanceRowCount = std::int16_t(n + 1);
    }
    const int total = st.g_balanceRowCount + 1;
    rows(total, 2) = CellValue::text(totalLabel());
    for (int column : {6, 9, 12, 15, 18, 21, 24, 27}) rows(total, column) = CellValue::number(totals[column].value());
    for (Lookup* t : {&st.g_dicAccountName, &st.g_dicCategory, &st.g_dicDirection, &st.g_dicReportLine2,
                      &st.g_dicOpeningDebitCopy})
        *t = Lookup();
    return true;
}

} // namespace balances
