#include "workbook/balances/engine.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/cells.h"
#include "app/core/codestructure.h"
#include "workbook/layout/layout.h"
#include "app/core/settingsrows.h"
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

// One key of the run: an account, an auxiliary item, an unclassified row, or a code (prefix)
// met only in 凭证表.
struct Acc {
    QString key;
    QString name;
    CellValue category, line1, direction, line2, line3;
    bool debitSide = false;
    double openDr = 0, openCr = 0;           // as loaded
    vb::AmountSum earlyDr, earlyCr;          // lines of the years before the report year
    vb::AmountSum periodDr, periodCr;        // lines of the report month
    vb::AmountSum yearDr, yearCr;            // lines of the report year up to the month
};

class Accounts {
public:
    int find(const QString& key) const { return index_.value(key, -1); }
    const QHash<QString, int>& index() const { return index_; }
    int add(const QString& key) {
        const int i = int(list.size());
        list.push_back(Acc());
        list.back().key = key;
        index_.insert(key, i);
        return i;
    }
    int obtain(const QString& key) {
        const int i = find(key);
        return i >= 0 ? i : add(key);
    }
    std::vector<Acc> list;
    std::vector<int> named;                  // keys of g_dicAccountName, in order
private:
    QHash<QString, int> index_;
};

vb::Variant variantOf(const CellValue& v) { return app::toVariant(v); }

std::int32_t lineNumber(const CellValue& v) {
    double d = 0;
    if (!cellNumber(v, &d)) return 0;
    try {
        return vb::CLng(vb::Variant(d));
    } catch (const vb::VbError&) {
        return 0;
    }
}

// An opening amount of 科目设置表: a number, or a failure naming the cell.
double openingAmount(const CellValue& v, int row, int column) {
    double d = 0;
    if (!cellNumber(v, &d))
        throw ui::CommandStop(QStringLiteral("科目设置表第 %1 行 %2 列的年初余额“%3”不是有效的金额，请改正后重新计算。")
                                  .arg(row)
                                  .arg(sheet::columnName(column))
                                  .arg(codeText(v)));
    return d;
}

QString resultMessage(int system) {
    switch (system) {
    case 10:
        return QStringLiteral("异常提示，在科目设置表中未找到 【非限定性净资产】 科目，建议先增加此科目再运行其他计算过程，否则可能造成结果不准确。");
    case 20:
        return QStringLiteral("异常提示，在科目设置表中未找到 【本期盈余】 科目，建议先增加此科目再运行其他计算过程，否则可能造成报表计算结果不准确。");
    case 30:
        return QStringLiteral("异常提示，在科目设置表中未找到 【本年收益】 科目，建议先增加此科目再运行其他计算过程，否则可能造成报表计算结果不准确。");
    default:
        return QStringLiteral("异常提示，在科目设置表中未找到 【本年利润】 科目，建议先增加此科目再运行其他计算过程，否则可能造成报表计算结果不准确。");
    }
}

int systemCode(sheet::Workbook& wb) {
    int code = 0;
    ui::tryStep([&] {
        const vb::Variant v = app::settings::settingVariant(wb, app::settings::ChartSystem);
        if (v.isEmpty() || (v.isString() && v.string().trimmed().isEmpty())) return;
        code = vb::CInt(v);
    });
    return code;
}

bool zeroAtTwo(double v) { return std::fabs(v) < 0.005; }

} // namespace

bool ComputeAccountBalances() {
    BalanceState& st = state();
    app::AppState& as = app::state();
    st.g_profitAccountHasChildren = 0;
    st.g_balanceEngineFailed = 0;

    sheet::Workbook& wb = attachWithCodeStructure();
    const SheetColumns chart(requireSheet(wb, L::kChartSheet), {1, 3, 4, 5, 7, 16, 17, 22, 24, 26});
    sheet::Worksheet& voucherSheet = requireSheet(wb, L::kVoucherSheet);
    const SheetColumns items = optionalColumns(wb, L::kItemSheet, {1, 2, 3, 4});
    const SheetColumns itemOpenings = optionalColumns(wb, L::kItemOpeningSheet, {1, 6, 8, 9});

    for (Lookup* t : {&st.g_dicAccountName, &st.g_dicOpeningDebit, &st.g_dicOpeningCredit, &st.g_dicOpeningDebitCopy,
                      &st.g_dicPeriodDebit, &st.g_dicPeriodCredit, &st.g_dicYearDebit, &st.g_dicYearCredit,
                      &st.g_dicCategory, &st.g_dicReportLine1, &st.g_dicDirection, &st.g_dicReportLine2,
                      &st.g_dicSpare1, &st.g_dicSpare2})
        *t = Lookup();
    const int system = systemCode(wb);
    st.g_unrestrictedNetAssetLines = {0, 0, 0, 0};

    const int reportYear = as.period.g_reportYear;
    const int reportMonth = as.period.g_reportEndMonth;
    const bool showAux = as.flags.g_showAuxDetail != 0;
    const bool crossYear = as.flags.g_crossYearTotals == -1;
    const bool keepEmpty = as.flags.g_keepEmptyRows != 0;

    Accounts accs;
    QHash<QString, bool> auxAccounts;   // account key -> treated as auxiliary

    // Chart pass.
    bool chartFailed = false;
    for (int i = L::kFirstDataRow; i <= chart.rows(); ++i) {
        QString key;
        if (!chartKey(chart, i, accs.index(), &key, &chartFailed)) break;
        const CellValue& code = chart.at(i, 1);
        const int idx = accs.add(key);
        accs.named.push_back(idx);
        {
            Acc& a = accs.list[std::size_t(idx)];
            a.name = app::cellText(chart.at(i, 3));
            a.openDr = openingAmount(chart.at(i, 16), i, 16);
            a.openCr = openingAmount(chart.at(i, 17), i, 17);
            a.category = chart.at(i, 4);
            a.direction = chart.at(i, 5);
            a.debitSide = chart.at(i, 5).isText() && chart.at(i, 5).asText() == QStringLiteral("借");
            a.line1 = chart.at(i, 22);
            a.line2 = chart.at(i, 24);
            a.line3 = chart.at(i, 26);
        }

        // Auxiliary items of the account.
        const QString auxClass = app::cellText(chart.at(i, 7));
        if (showAux && !auxClass.isEmpty() && auxClass.at(0).isDigit()) {
            auxAccounts.insert(key, true);
            const QChar c = auxClass.at(0);
            const Acc parent = accs.list[std::size_t(idx)];
            auto inherit = [&](Acc& a) {
                a.category = parent.category;
                a.line1 = parent.line1;
                a.direction = parent.direction;
                a.debitSide = parent.debitSide;
                a.line2 = parent.line2;
                a.line3 = parent.line3;
            };
            bool auxFailed = false;
            for (int j = L::kFirstDataRow; j <= items.rows() && !auxFailed; ++j) {
                const CellValue& itemCode = items.at(j, 1);
                if (app::isBlank(itemCode)) break;
                if (!itemTaken(items, j, c)) continue;
                QString itemKey;
                if (!keyText(itemCode, &itemKey)) { auxFailed = true; break; }
                const QString ki = key + itemKey;
                if (accs.find(ki) >= 0) {
                    ui::MsgBox(duplicateItemMessage(j), ui::vbOKOnly, QStringLiteral("录入的数据 的错误提示："));
                    pointAtItemRow(wb, j);
                    st.g_balanceEngineFailed = -1;
                    return false;
                }
                const int k = accs.add(ki);
                accs.named.push_back(k);
                Acc& item = accs.list[std::size_t(k)];
                item.name = app::cellText(items.at(j, 3));
                if (!itemOpening(itemOpenings, code, itemCode, &item.openDr, &item.openCr)) auxFailed = true;
                inherit(item);
            }
            if (!auxFailed) {
                const int u = accs.add(key + QStringLiteral(" xxxx"));
                accs.named.push_back(u);
                accs.list[std::size_t(u)].name = unclassifiedName();
                inherit(accs.list[std::size_t(u)]);
            }
        }

        // Result account of the accounting system.
        if (key.size() == 5 && chart.at(i, 3).isText()) {
            const QString name = chart.at(i, 3).asText();
            const QString trimmed = vb::Trim(codeText(code));
            auto setLines = [&] {
                st.g_unrestrictedNetAssetLines[0] = lineNumber(chart.at(i, 22));
                st.g_unrestrictedNetAssetLines[1] = lineNumber(chart.at(i, 24));
                st.g_unrestrictedNetAssetLines[2] = lineNumber(chart.at(i, 26));
                st.g_profitAccountCode = trimmed;
            };
            if (system == 10 && name == QStringLiteral("非限定性净资产")) {
                setLines();
            } else if (system == 10 && name == QStringLiteral("限定性净资产")) {
                st.g_restrictedNetAssetLine = lineNumber(chart.at(i, 22));
                st.g_restrictedNetAssetCode = trimmed;
                QString nextKey;
                if (i + 1 <= chart.rows() && !app::isBlank(chart.at(i + 1, 1)) && keyText(chart.at(i + 1, 1), &nextKey) &&
                    nextKey.size() > key.size())
                    st.g_profitAccountHasChildren = -1;
            } else if (system == 20 && name == QStringLiteral("本期盈余")) {
                st.g_unrestrictedNetAssetLines[3] = lineNumber(chart.at(i, 22));
                st.g_surplusAccountCode = trimmed;
            } else if (system == 30 && name == QStringLiteral("本年收益")) {
                setLines();
            } else if (system != 10 && system != 20 && system != 30 && name == QStringLiteral("本年利润")) {
                setLines();
            }
        }
    }
    if (!chartFailed && st.g_unrestrictedNetAssetLines[system == 20 ? 3 : 0] == 0)
        ui::MsgBox(resultMessage(system), ui::vbOKOnly | ui::vbSystemModal);

    // Voucher pass: every line up to the end of the report period, wherever it stands. The
    // item column is fetched only when an account has items.
    const SheetColumns vouchers(voucherSheet, auxAccounts.isEmpty() ? std::vector<int>{1, 4, 6, 7}
                                                                     : std::vector<int>{1, 4, 6, 7, 13});
    Rollup rollup(as.params.g_dicLevelDigits);
    // Keys added from here on are codes met in 凭证表 only.
    const int chartKeys = int(accs.list.size());
    int unknownRow = 0;
    const BadCell bad = forEachVoucherLine(vouchers, rollup, {6, 7}, UpToMonth{reportYear, reportMonth}, [&](const VoucherLine& line) {
        if (!lineAccountKnown(line, 2, [&](const QString& own) { const int k = accs.find(own); return k >= 0 && k < chartKeys; })) {
            unknownRow = line.row;
            return 4;
        }
        const double f = vb::RoundAmount(line.amounts[0]);
        const double g = vb::RoundAmount(line.amounts[1]);
        const bool early = line.year < reportYear;
        const bool period = !early && line.month == reportMonth;
        auto addTo = [&](Acc& a) {
            if (early) {
                a.earlyDr.add(f);
                a.earlyCr.add(g);
                return;
            }
            a.yearDr.add(f);
            a.yearCr.add(g);
            if (period) {
                a.periodDr.add(f);
                a.periodCr.add(g);
            }
        };
        Rollup::Entry& e = *line.code;
        for (int k : e.indices([&](const QString& key) { return accs.obtain(key); })) addTo(accs.list[std::size_t(k)]);
        if (showAux && auxAccounts.contains(e.own)) {
            QString itemKey;
            if (!voucherItemKey(vouchers.at(line.row, 13), QStringLiteral(" xxxx"), &itemKey)) return 13;
            addTo(accs.list[std::size_t(accs.obtain(e.own + itemKey))]);
        }
        return 0;
    });
    if (unknownRow) return stopWith(unknownAccountMessage(vouchers, unknownRow));
    if (bad) return stopWith(badCellMessage(vouchers, bad));

    // Rows.
    app::LoadCodeStructure(wb);
    const QMap<int, int>& levelNumber = as.params.g_dicLevelNumber;
    struct Values { qint64 openDr, openCr, pDr, pCr, yDr, yCr; double carriedDr, carriedCr; bool row; };
    std::vector<Values> values(accs.list.size());
    int rowCount = 0;
    for (int idx : accs.named) {
        const Acc& a = accs.list[std::size_t(idx)];
        Values& v = values[std::size_t(idx)];
        // the opening balance at 1 January of the report year
        v.carriedDr = a.openDr;
        v.carriedCr = a.openCr;
        if (a.debitSide)
            v.carriedDr = a.openDr + fromCents(a.earlyDr.cents() - a.earlyCr.cents());
        else
            v.carriedCr = a.openCr - fromCents(a.earlyDr.cents() - a.earlyCr.cents());
        v.pDr = a.periodDr.cents();
        v.pCr = a.periodCr.cents();
        v.yDr = a.yearDr.cents() + (crossYear ? a.earlyDr.cents() : 0);
        v.yCr = a.yearCr.cents() + (crossYear ? a.earlyCr.cents() : 0);
        const bool empty = zeroAtTwo(v.carriedDr) && zeroAtTwo(v.carriedCr) && v.pDr == 0 && v.pCr == 0 && v.yDr == 0 &&
                           v.yCr == 0;
        if (zeroAtTwo(v.carriedDr)) v.carriedDr = 0;
        if (zeroAtTwo(v.carriedCr)) v.carriedCr = 0;
        v.row = keepEmpty || !empty;
        if (v.row) ++rowCount;
    }
    if (rowCount > kMaxAccountRows) {
        ui::MsgBox(QStringLiteral("提示：科目余额表最多能容纳 %1 行，本次计算共有 %2 行（科目及辅助核算项目），计算已停止。"
                                  "请在科目余额表设置中选择不显示辅助核算项目明细，或精简科目设置表后重新计算。")
                       .arg(kMaxAccountRows)
                       .arg(rowCount),
                   ui::vbOKOnly | ui::vbSystemModal);
        return false;
    }

    sheet::Block& rows = st.g_balanceRows;
    st.g_balanceRowCount = 1;
    vb::AmountSum totals[8];
    const QString tenBlanks(10, QLatin1Char(' '));
    for (int idx : accs.named) {
        const Acc& a = accs.list[std::size_t(idx)];
        const Values& v = values[std::size_t(idx)];
        if (!v.row) continue;
        const int n = st.g_balanceRowCount;
        rows(n, 1) = CellValue::text(a.key);
        rows(n, 2) = CellValue::text(fullWidthSpaces(levelIndent(a.key, levelNumber)) + a.name);
        rows(n, 11) = CellValue::text(a.key + tenBlanks + a.name);
        const qint64 oDr = toCents(v.carriedDr), oCr = toCents(v.carriedCr);
        const qint64 opening3 = a.debitSide ? oDr - oCr : 0;
        const qint64 opening4 = a.debitSide ? 0 : oCr - oDr;
        const qint64 cols[6] = {opening3, opening4, v.pDr, v.pCr, v.yDr, v.yCr};
        for (int c = 0; c < 6; ++c) rows(n, 3 + c) = CellValue::number(fromCents(cols[c]));
        const double d = crossYear ? a.openDr : v.carriedDr;
        const double cr = crossYear ? a.openCr : v.carriedCr;
        const double movement = fromCents(v.yDr - v.yCr);
        const int closingColumn = a.debitSide ? 9 : 10;
        const double closing = a.debitSide ? vb::RoundAmount(d - cr + movement) : vb::RoundAmount(cr - d - movement);
        rows(n, closingColumn) = CellValue::number(closing);
        if (a.key.size() == 5) {
            for (int c = 0; c < 6; ++c) totals[c].add(fromCents(cols[c]));
            totals[closingColumn - 3].add(closing);
        }
        rows(n, 12) = (a.category);
        rows(n, 13) = (a.line1);
        rows(n, 14) = (a.direction);
        rows(n, 15) = (a.line2);
        rows(n, 16) = (a.line3);
        st.g_balanceRowCount = std::int16_t(n + 1);
    }
    const int total = st.g_balanceRowCount + 1;
    rows(total, 2) = CellValue::text(totalLabel());
    for (int c = 0; c < 8; ++c) rows(total, 3 + c) = CellValue::number(totals[c].value());

    // Lookup tables: the names in row order, the amounts of every key met.
    for (int idx : accs.named) {
        const Acc& a = accs.list[std::size_t(idx)];
        const Values& v = values[std::size_t(idx)];
        st.g_dicAccountName.Add(a.key, vb::Variant(a.name));
        st.g_dicOpeningDebitCopy.Add(a.key, vb::Variant(a.openDr));
        st.g_dicCategory.Add(a.key, variantOf(a.category));
        st.g_dicReportLine1.Add(a.key, variantOf(a.line1));
        st.g_dicDirection.Add(a.key, variantOf(a.direction));
        st.g_dicReportLine2.Add(a.key, variantOf(a.line2));
        const vb::Variant none{QString()};
        st.g_dicOpeningDebit.Add(a.key, v.row ? vb::Variant(v.carriedDr) : none);
        st.g_dicOpeningCredit.Add(a.key, v.row ? vb::Variant(v.carriedCr) : none);
        st.g_dicPeriodDebit.Add(a.key, v.row ? vb::Variant(fromCents(v.pDr)) : none);
        st.g_dicPeriodCredit.Add(a.key, v.row ? vb::Variant(fromCents(v.pCr)) : none);
        st.g_dicYearDebit.Add(a.key, v.row ? vb::Variant(fromCents(v.yDr)) : none);
        st.g_dicYearCredit.Add(a.key, v.row ? vb::Variant(fromCents(v.yCr)) : none);
    }
    for (const Acc& a : accs.list) {
        if (st.g_dicPeriodDebit.Exists(a.key)) continue;
        st.g_dicPeriodDebit.Add(a.key, vb::Variant(a.periodDr.value()));
        st.g_dicPeriodCredit.Add(a.key, vb::Variant(a.periodCr.value()));
        st.g_dicYearDebit.Add(a.key, vb::Variant(fromCents(a.yearDr.cents() + (crossYear ? a.earlyDr.cents() : 0))));
        st.g_dicYearCredit.Add(a.key, vb::Variant(fromCents(a.yearCr.cents() + (crossYear ? a.earlyCr.cents() : 0))));
    }
    return true;
}

} // namespace balances
