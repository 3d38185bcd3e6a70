// The quantity balance engine: opening, month, year and closing balances of every account
// (and auxiliary item) as quantity, unit price and amount.

#include "workbook/balances/engine.h"

#include "common/amount.h"
#include "platform/vb/vb.h"
#include "workbook/balances/keys.h"
#include "workbook/balances/sources.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"

namespace balances {

namespace {

using common::Amount;
using sheet::CellValue;
using namespace detail;
using namespace readers;
namespace L = ::layout;

// Sums of one side: the amount, the quantity in ten-thousandths.
struct Side {
    // Whole cents and whole ten-thousandths keep long sums exact, where adding doubles would
    // gather rounding errors.
    Amount amount;
    qint64 quantity = 0;
    void add(Amount a, qint64 q) { amount += a; quantity += q; }
};

// Sums of one account, item or unclassified row. The year sides include the report month, which
// the period sides hold again on their own; earlier years are only in the early sides.
struct QtyAcc {
    QString key;
    QString name;
    CellValue unit;
    bool debitSide = false;
    double openQtyDr = 0, openQtyCr = 0;   // as read
    Amount openAmtDr, openAmtCr;
    Side earlyDr, earlyCr, periodDr, periodCr, yearDr, yearCr;
};

// A chart cell as the table shows it.
ChartCell chartCell(const CellValue& v) {
    // An empty cell sets neither number nor text, so the row can tell it from a zero.
    ChartCell c;
    if (v.isNumber()) c.number = v.asNumber();
    else if (!v.isEmpty()) c.text = layout::cellText(v);
    return c;
}

// One group: the quantity, the unit price when both are non-zero, the amount.
QuantityFigures figures(qint64 units, qint64 cents) {
    QuantityFigures f;
    f.quantity = Quantity::fromUnits(units);
    f.amount = Amount::fromCents(cents);
    // The test keeps a zero quantity out of the division. For example 25000 units (2.5) and 1000
    // cents (10.00) give a price of 4.00, passed on as 400.
    if (units != 0 && !f.amount.isZero())
        f.price = UnitPrice::fromUnits(std::llround(vb::RoundAmount(f.amount.toDouble() / fromUnits(units)) * 100.0));
    return f;
}

} // namespace

// The chart pass registers accounts and their items in output order, the voucher pass sums each
// line into them, and the output pass drops the empty ones and works out closings. All three meet
// in accs, reached by key through index and by position through order. Rows are added only after
// the last check that can stop the run.
QuantityReport computeQuantityBalances(const sheet::Workbook& wb, const BalanceRequest& rq) {
    const SheetColumns chart(requireSheet(wb, L::kChartSheet),
                             chartColumns(ChartOpenings::AmountsAndQuantities, {L::ccAuxClass, L::ccUnit}));
    const SheetColumns vouchers = voucherColumns(requireSheet(wb, L::kVoucherSheet), {L::vcCode, L::vcDebit, L::vcCredit,
                                                                                       L::vcQuantityDebit, L::vcQuantityCredit, L::vcItem});
    // The two item sheets may be missing without stopping the run, unlike the chart and the
    // vouchers, where requireSheet throws.
    const SheetColumns items = optionalColumns(wb, L::kItemSheet, itemColumns());
    const SheetColumns itemOpenings = optionalColumns(wb, L::kItemOpeningSheet, itemOpeningColumns());

    const int reportYear = rq.year;
    const int reportMonth = rq.month;
    const bool showAux = rq.items;
    const bool crossYear = rq.crossYear;

    QuantityReport report;
    std::vector<QtyAcc> accs;
    std::vector<int> order;   // registered keys, in output order
    QHash<QString, int> index;
    QHash<QString, bool> auxAccounts;
    // Appends an empty entry and returns its position. A key added with registered false collects
    // sums but never becomes a row, because the output pass walks order alone. Adding may move the
    // elements of accs, so callers keep positions, and take a reference only after the call.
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
        // The account is registered before its items, which places its item rows directly below
        // it.
        const int idx = add(row.key, true);
        accs[std::size_t(idx)] = a;

        const QString auxClass = layout::cellText(chart.at(i, L::ccAuxClass));
        // Items are expanded only when asked for and when the class text starts with a digit;
        // otherwise the account stands alone and its lines need no item.
        if (!showAux || auxClass.isEmpty() || !auxClass.at(0).isDigit()) return true;
        auxAccounts.insert(row.key, true);
        const bool debitSide = a.debitSide;
        // An item code that is no number ends this engine's items with the unclassified row
        // still added, unlike the account balance engine; each keeps its own table.
        const ItemExpansion expansion = expandItems(items, itemOpenings, row.key, chart.at(i, L::ccCode), auxClass.at(0),
                                                    BadItemCode::KeepUnclassified);
        // The failure is stored here and false ends the chart pass; duplicateItem tells the code
        // after the pass why it ended.
        if (expansion.duplicateRow) {
            report.failure = duplicateItemFailure(expansion.duplicateRow, true);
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
            // The suffix must match the one handed to voucherItemKey in the voucher pass, or lines
            // without an item would be summed under another key.
            const int u = add(row.key + QStringLiteral(" 0"), true);
            accs[std::size_t(u)].name = QStringLiteral("未分类");
            accs[std::size_t(u)].debitSide = debitSide;
        }
        return true;
    });
    // The report already carries its failure, so the run ends before read.end is looked at.
    if (duplicateItem) return report;
    if (read.end == ChartEnd::BadOpening) {
        stopWith(report, badOpeningMessage(chart, read.row, read.column));
        return report;
    }
    noteRepeatedCode(chart, read, report);
    // Voucher pass.
    Rollup rollup(rq.levelDigits);
    const BadCell bad = forEachVoucherLine(vouchers, rollup, LineAmounts::MoneyAndQuantity, UpToMonth{reportYear, reportMonth}, [&](const VoucherLine& line) {
        const Amount f = line.debit, g = line.credit;
        // Each line's quantity is rounded to 4 decimals before it is summed, so the totals equal
        // the sum of the rounded lines.
        const qint64 j = toUnits(line.quantityDebit), k = toUnits(line.quantityCredit);
        const bool early = line.year < reportYear;
        // Lines after the report month are left out by UpToMonth, so a line that is not early
        // belongs to the report year.
        const bool period = !early && line.month == reportMonth;
        auto addTo = [&](QtyAcc& a) {
            // Early lines return here and stay out of the year sums; they reach the opening, and
            // the year columns only when cross-year totals are asked for.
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
        // A code that is not in the chart gets an unregistered entry, so its line is summed but
        // gives no row of its own. The month-by-month engine instead stops when a line's account
        // is unknown.
        auto obtain = [&](const QString& key) {
            const int at = index.value(key, -1);
            return at >= 0 ? at : add(key, false);
        };
        Rollup::Entry& e = *line.code;
        for (int at : e.indices(obtain)) addTo(accs[std::size_t(at)]);
        // The account and the codes above it have the line already; this adds it once more to the
        // item's own row. An item cell that does not read ends the pass with its column.
        if (showAux && auxAccounts.contains(e.own)) {
            QString itemKey;
            if (!voucherItemKey(vouchers.at(line.row, L::vcItem), QStringLiteral(" 0"), &itemKey)) return int(L::vcItem);
            addTo(accs[std::size_t(obtain(e.own + itemKey))]);
        }
        return 0;
    });
    if (bad) {
        stopWith(report, badCellMessage(vouchers, bad));
        return report;
    }

    // Output pass.
    // open q/a dr, open q/a cr, period q/a dr/cr, year q/a dr/cr: quantities in
    // ten-thousandths, amounts in cents
    struct Fields { qint64 v[12]; };
    std::vector<std::pair<int, Fields>> out;
    for (int idx : order) {
        const QtyAcc& a = accs[std::size_t(idx)];
        double openQtyDr = a.openQtyDr, openQtyCr = a.openQtyCr;
        Amount openAmtDr = a.openAmtDr, openAmtCr = a.openAmtCr;
        // Earlier years move the opening on the account's own side only. The other opening side
        // stays as read, and the closing nets the two.
        if (a.debitSide) {
            openAmtDr += a.earlyDr.amount - a.earlyCr.amount;
            openQtyDr += fromUnits(a.earlyDr.quantity - a.earlyCr.quantity);
        } else {
            openAmtCr += a.earlyCr.amount - a.earlyDr.amount;
            openQtyCr += fromUnits(a.earlyCr.quantity - a.earlyDr.quantity);
        }
        const Side yDr = crossYear ? Side{a.yearDr.amount + a.earlyDr.amount, a.yearDr.quantity + a.earlyDr.quantity} : a.yearDr;
        const Side yCr = crossYear ? Side{a.yearCr.amount + a.earlyCr.amount, a.yearCr.quantity + a.earlyCr.quantity} : a.yearCr;
        // Quantities take the even places and amounts the odd ones, in the same order as groups
        // below; change both together.
        Fields fl{{toUnits(openQtyDr), openAmtDr.cents(), toUnits(openQtyCr), openAmtCr.cents(),
                   a.periodDr.quantity, a.periodDr.amount.cents(), a.periodCr.quantity, a.periodCr.amount.cents(),
                   yDr.quantity, yDr.amount.cents(), yCr.quantity, yCr.amount.cents()}};
        // An opening of 100 cancelled by earlier credits of 100 leaves nothing to show, and
        // without other movements the row is dropped. With cross-year totals the 100 stands in the
        // year credit and keeps it.
        bool any = openQtyDr != 0 || openQtyCr != 0 || !openAmtDr.isZero() || !openAmtCr.isZero();
        for (int c = 4; c < 12; ++c) any = any || fl.v[c] != 0;
        if (any) out.push_back({idx, fl});
    }
    // The limit applies to the rows left after empty ones are dropped, so a chart longer than the
    // limit can still pass.
    if (int(out.size()) > kMaxAccountRows) {
        stopWith(report, QStringLiteral("提示：数量余额表最多能容纳 %1 行，本次计算共有 %2 行，计算已停止。"
                                        "请在科目余额表设置中选择不显示辅助核算项目明细，或精简科目设置表后重新计算。")
                             .arg(kMaxAccountRows)
                             .arg(out.size()));
        return report;
    }

    report.rows.reserve(out.size());
    for (const auto& [idx, fl] : out) {
        const QtyAcc& a = accs[std::size_t(idx)];
        QuantityRow row;
        row.key = a.key;
        row.name = a.name;
        row.unit = chartCell(a.unit);
        row.debitSide = a.debitSide;
        QuantityFigures* groups[] = {&row.openingDebit, &row.openingCredit, &row.periodDebit, &row.periodCredit,
                                     &row.yearDebit, &row.yearCredit};
        // Group 2, the period debit, reads v[4] as its quantity and v[5] as its amount.
        for (int g = 0; g < 6; ++g) *groups[g] = figures(fl.v[2 * g], fl.v[2 * g + 1]);
        // Closing: the opening at the start of the report year with the report year's lines
        // (the same figure as the openings as read with every line since the first).
        const qint64 amount = fl.v[1] - fl.v[3] + (a.yearDr.amount - a.yearCr.amount).cents();
        // This takes a.yearDr and not yDr, because the opening already holds the earlier years. An
        // opening of 120, of which 20 came from them, and a year movement of 30 close at 150; the
        // cross-year figure would add the 20 again.
        const qint64 quantity = fl.v[0] - fl.v[2] + a.yearDr.quantity - a.yearCr.quantity;
        if (a.debitSide)
            row.closingDebit = figures(quantity, amount);
        else
            row.closingCredit = figures(-quantity, -amount);
        // As in the monthly table, only 5-character keys are totalled, since longer ones are
        // already inside them. Amounts alone are added, as quantities may be in different units;
        // totals follows the order of all.
        if (a.key.size() == 5) {
            const QuantityFigures* all[] = {&row.openingDebit, &row.openingCredit, &row.periodDebit, &row.periodCredit,
                                            &row.yearDebit, &row.yearCredit, &row.closingDebit, &row.closingCredit};
            for (std::size_t t = 0; t < 8; ++t) report.totals[t] += all[t]->amount;
        }
        report.rows.push_back(std::move(row));
    }
    return report;
}

} // namespace balances
