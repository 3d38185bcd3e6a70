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
#include "common/amount.h"
#include "platform/vb/vb.h"
#include "workbook/balances/keys.h"
#include "workbook/balances/sources.h"
#include "workbook/balances/state.h"

namespace balances {

namespace {

using common::Amount;
using sheet::CellValue;
using namespace detail;
using namespace readers;
namespace L = ::layout;

// Sums of one side: the amount, the quantity in ten-thousandths.
struct Side {
    Amount amount;
    qint64 quantity = 0;
    void add(Amount a, qint64 q) { amount += a; quantity += q; }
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
    const SheetColumns chart(requireSheet(wb, L::kChartSheet),
                             chartColumns(ChartOpenings::AmountsAndQuantities, {L::ccAuxClass, L::ccUnit}));
    const SheetColumns vouchers = voucherColumns(requireSheet(wb, L::kVoucherSheet), {L::vcCode, L::vcDebit, L::vcCredit,
                                                                                       L::vcQuantityDebit, L::vcQuantityCredit, L::vcItem});
    const SheetColumns items = optionalColumns(wb, L::kItemSheet, itemColumns());
    const SheetColumns itemOpenings = optionalColumns(wb, L::kItemOpeningSheet, itemOpeningColumns());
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
    bool duplicateItem = false;
    const ChartResult read = forEachChartAccount(chart, ChartOpenings::AmountsAndQuantities, [&](const ChartAccount& row) {
        const int i = row.row;
        QtyAcc a;
        a.key = row.key;
        a.name = row.name;
        a.unit = chart.at(i, L::ccUnit);
        a.debitSide = row.debitSide;
        a.openAmtDr = row.openDebit;
        a.openAmtCr = row.openCredit;
        a.openQtyDr = row.openQuantityDebit;
        a.openQtyCr = row.openQuantityCredit;
        const int idx = add(row.key, true);
        accs[std::size_t(idx)] = a;

        const QString auxClass = app::cellText(chart.at(i, L::ccAuxClass));
        if (!showAux || auxClass.isEmpty() || !auxClass.at(0).isDigit()) return true;
        auxAccounts.insert(row.key, true);
        const bool debitSide = a.debitSide;
        // An item code that is no number ends this engine's items with the unclassified row
        // still added, unlike the account balance engine; each keeps its own table.
        const ItemExpansion expansion = expandItems(items, itemOpenings, row.key, chart.at(i, L::ccCode), auxClass.at(0),
                                                    BadItemCode::KeepUnclassified);
        if (expansion.duplicateRow) {
            ui::MsgBox(duplicateItemMessage(expansion.duplicateRow), ui::vbOKOnly | ui::vbSystemModal,
                       QStringLiteral("录入的数据 的错误提示："));
            pointAtItemRow(wb, expansion.duplicateRow);
            duplicateItem = true;
            return false;
        }
        for (const AccountItem& it : expansion.items) {
            QtyAcc& item = accs[std::size_t(add(it.key, true))];
            item.name = it.name;
            item.openAmtDr = it.openDebit;
            item.openAmtCr = it.openCredit;
            // an item whose opening does not read keeps what it has, without its balance side
            if (it.openingRead) item.debitSide = debitSide;
        }
        if (expansion.unclassified) {
            const int u = add(row.key + QStringLiteral(" 0"), true);
            accs[std::size_t(u)].name = QStringLiteral("未分类");
            accs[std::size_t(u)].debitSide = debitSide;
        }
        return true;
    });
    if (duplicateItem) {
        st.g_balanceEngineFailed = -1;
        return false;
    }
    if (read.end == ChartEnd::BadOpening)
        return stopWith(badOpeningMessage(read.row, read.column, chart.at(read.row, read.column)));
    showRepeatedCode(chart, read);
    // Voucher pass.
    Rollup rollup(as.params.g_dicLevelDigits);
    const BadCell bad = forEachVoucherLine(vouchers, rollup, {L::vcDebit, L::vcCredit, L::vcQuantityDebit, L::vcQuantityCredit}, UpToMonth{reportYear, reportMonth}, [&](const VoucherLine& line) {
        const double* v = line.amounts;
        const Amount f = Amount::of(v[0]), g = Amount::of(v[1]);
        const qint64 j = toUnits(v[2]), k = toUnits(v[3]);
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
            if (!voucherItemKey(vouchers.at(line.row, L::vcItem), QStringLiteral(" 0"), &itemKey)) return int(L::vcItem);
            addTo(accs[std::size_t(obtain(e.own + itemKey))]);
        }
        return 0;
    });
    if (bad) return stopWith(badCellMessage(vouchers, bad));

    // Output pass.
    // open q/a dr, open q/a cr, period q/a dr/cr, year q/a dr/cr: quantities in
    // ten-thousandths, amounts in cents
    struct Fields { qint64 v[12]; };
    std::vector<std::pair<int, Fields>> out;
    for (int idx : order) {
        const QtyAcc& a = accs[std::size_t(idx)];
        double openQtyDr = a.openQtyDr, openQtyCr = a.openQtyCr, openAmtDr = a.openAmtDr, openAmtCr = a.openAmtCr;
        if (a.debitSide) {
            openAmtDr += (a.earlyDr.amount - a.earlyCr.amount).toDouble();
            openQtyDr += fromUnits(a.earlyDr.quantity - a.earlyCr.quantity);
        } else {
            openAmtCr += (a.earlyCr.amount - a.earlyDr.amount).toDouble();
            openQtyCr += fromUnits(a.earlyCr.quantity - a.earlyDr.quantity);
        }
        const Side yDr = crossYear ? Side{a.yearDr.amount + a.earlyDr.amount, a.yearDr.quantity + a.earlyDr.quantity} : a.yearDr;
        const Side yCr = crossYear ? Side{a.yearCr.amount + a.earlyCr.amount, a.yearCr.quantity + a.earlyCr.quantity} : a.yearCr;
        Fields fl{{toUnits(openQtyDr), Amount::of(openAmtDr).cents(), toUnits(openQtyCr), Amount::of(openAmtCr).cents(),
                   a.periodDr.quantity, a.periodDr.amount.cents(), a.periodCr.quantity, a.periodCr.amount.cents(),
                   yDr.quantity, yDr.amount.cents(), yCr.quantity, yCr.amount.cents()}};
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
    Amount totals[kQuantityColumns + 1];
    for (const auto& [idx, fl] : out) {
        const QtyAcc& a = accs[std::size_t(idx)];
        const int n = st.g_balanceRowCount;
        const bool level1 = a.key.size() == 5;
        rows(n, 1) = CellValue::text(a.key);
        rows(n, 2) = CellValue::text(fullWidthSpaces(quantityIndent(a.key)) + a.name);
        rows(n, 3) = a.unit;
        auto group = [&](int column, qint64 units, qint64 cents) {
            const Amount amount = Amount::fromCents(cents);
            rows(n, column) = CellValue::number(fromUnits(units));
            if (units != 0 && !amount.isZero())
                rows(n, column + 1) = CellValue::number(vb::RoundAmount(amount.toDouble() / fromUnits(units)));
            rows(n, column + 2) = CellValue::number(amount.toDouble());
            if (level1) totals[column + 2] += amount;
        };
        for (int g = 0; g < 6; ++g) group(4 + 3 * g, fl.v[2 * g], fl.v[2 * g + 1]);
        // Closing: the opening at the start of the report year with the report year's lines
        // (the same figure as the openings as read with every line since the first).
        const qint64 amount = fl.v[1] - fl.v[3] + (a.yearDr.amount - a.yearCr.amount).cents();
        const qint64 quantity = fl.v[0] - fl.v[2] + a.yearDr.quantity - a.yearCr.quantity;
        if (a.debitSide)
            group(22, quantity, amount);
        else
            group(25, -quantity, -amount);
        st.g_balanceRowCount = std::int16_t(n + 1);
    }
    const int total = st.g_balanceRowCount + 1;
    rows(total, 2) = CellValue::text(totalLabel());
    for (int column : {6, 9, 12, 15, 18, 21, 24, 27}) rows(total, column) = CellValue::number(totals[column].toDouble());
    for (Lookup* t : {&st.g_dicAccountName, &st.g_dicCategory, &st.g_dicDirection, &st.g_dicReportLine2,
                      &st.g_dicOpeningDebitCopy})
        *t = Lookup();
    return true;
}

} // namespace balances
