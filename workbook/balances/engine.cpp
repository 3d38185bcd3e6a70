#include "workbook/balances/engine.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/cells.h"
#include "app/core/codestructure.h"
#include "workbook/layout/layout.h"
#include "app/core/settingsrows.h"
#include "common/accountingsystem.h"
#include "common/amount.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "workbook/balances/keys.h"
#include "workbook/balances/sources.h"
#include "workbook/balances/state.h"
#include "workbook/readers/chart.h"
#include "workbook/readers/vouchers.h"

namespace balances {

namespace {

using common::AccountingSystem;
using common::Amount;
using sheet::CellValue;
using namespace detail;
using namespace readers;
namespace L = ::layout;

// One key of the run: an account, an auxiliary item, an unclassified row, or a code (prefix)
// met only in 凭证表.
struct Acc {
    QString key;
    QString name;
    CellValue category, line1, direction, line2, line3;
    bool debitSide = false;
    double openDr = 0, openCr = 0;           // as loaded
    Amount earlyDr, earlyCr;                 // lines of the years before the report year
    Amount periodDr, periodCr;               // lines of the report month
    Amount yearDr, yearCr;                   // lines of the report year up to the month
};

class Accounts {
public:
    int find(const QString& key) const { return index_.value(key, -1); }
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
    QHash<QString, bool> auxAccounts;        // account key -> treated as auxiliary
private:
    QHash<QString, int> index_;
};

// What a run reads from the settings, once.
struct Run {
    int reportYear, reportMonth;
    bool showAux, crossYear, keepEmpty;
    AccountingSystem system;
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

// This engine stops on a bad opening with its own wording (年初余额 ... 金额) through the
// error trap; the month-by-month and quantity engines show readers::badOpeningMessage.
[[noreturn]] void badOpening(const SheetColumns& chart, int row, int column) {
    throw ui::CommandStop(QStringLiteral("科目设置表第 %1 行 %2 列的年初余额“%3”不是有效的金额，请改正后重新计算。")
                              .arg(row)
                              .arg(sheet::columnName(column))
                              .arg(codeText(chart.at(row, column))));
}

QString resultMessage(AccountingSystem system) {
    switch (system) {
    case AccountingSystem::NonProfit:
        return QStringLiteral("异常提示，在科目设置表中未找到 【非限定性净资产】 科目，建议先增加此科目再运行其他计算过程，否则可能造成结果不准确。");
    case AccountingSystem::Government:
        return QStringLiteral("异常提示，在科目设置表中未找到 【本期盈余】 科目，建议先增加此科目再运行其他计算过程，否则可能造成报表计算结果不准确。");
    case AccountingSystem::VillageCollective:
        return QStringLiteral("异常提示，在科目设置表中未找到 【本年收益】 科目，建议先增加此科目再运行其他计算过程，否则可能造成报表计算结果不准确。");
    case AccountingSystem::SmallEnterprise: break;
    }
    return QStringLiteral("异常提示，在科目设置表中未找到 【本年利润】 科目，建议先增加此科目再运行其他计算过程，否则可能造成报表计算结果不准确。");
}

AccountingSystem accountingSystem(sheet::Workbook& wb) {
    int code = 0;
    ui::tryStep([&] {
        const vb::Variant v = app::settings::settingVariant(wb, app::settings::ChartSystem);
        if (v.isEmpty() || (v.isString() && v.string().trimmed().isEmpty())) return;
        code = vb::CInt(v);
    });
    return common::workbookSystemOrSmallEnterprise(code);
}

// The result account of the accounting system, when row `a` is it: its report lines and code.
void noteResultAccount(const SheetColumns& chart, const ChartAccount& a, AccountingSystem system) {
    const int i = a.row;
    if (a.key.size() != 5 || !chart.at(i, L::ccName).isText()) return;
    BalanceState& st = state();
    const QString name = chart.at(i, L::ccName).asText();
    const QString trimmed = vb::Trim(codeText(chart.at(i, L::ccCode)));
    auto setLines = [&] {
        st.g_unrestrictedNetAssetLines[0] = lineNumber(chart.at(i, L::ccReportLine1));
        st.g_unrestrictedNetAssetLines[1] = lineNumber(chart.at(i, L::ccReportLine2));
        st.g_unrestrictedNetAssetLines[2] = lineNumber(chart.at(i, L::ccReportLine3));
        st.g_profitAccountCode = trimmed;
    };
    switch (system) {
    case AccountingSystem::NonProfit:
        if (name == QStringLiteral("非限定性净资产")) {
            setLines();
        } else if (name == QStringLiteral("限定性净资产")) {
            st.g_restrictedNetAssetLine = lineNumber(chart.at(i, L::ccReportLine1));
            st.g_restrictedNetAssetCode = trimmed;
            QString nextKey;
            if (i + 1 <= chart.rows() && !app::isBlank(chart.at(i + 1, L::ccCode)) &&
                keyText(chart.at(i + 1, L::ccCode), &nextKey) && nextKey.size() > a.key.size())
                st.g_profitAccountHasChildren = -1;
        }
        break;
    case AccountingSystem::Government:
        if (name == QStringLiteral("本期盈余")) {
            st.g_unrestrictedNetAssetLines[3] = lineNumber(chart.at(i, L::ccReportLine1));
            st.g_surplusAccountCode = trimmed;
        }
        break;
    case AccountingSystem::VillageCollective:
        if (name == QStringLiteral("本年收益")) setLines();
        break;
    case AccountingSystem::SmallEnterprise:
        if (name == QStringLiteral("本年利润")) setLines();
        break;
    }
}

// Chart pass: the accounts of 科目设置表 with their auxiliary items and the result account.
// False on a repeated item (shown and pointed at); a bad opening stops through the trap.
bool readChartPass(sheet::Workbook& wb, const SheetColumns& chart, const Run& run, Accounts& accs) {
    BalanceState& st = state();
    const SheetColumns items = optionalColumns(wb, L::kItemSheet, itemColumns());
    const SheetColumns itemOpenings = optionalColumns(wb, L::kItemOpeningSheet, itemOpeningColumns());
    bool duplicateItem = false;
    const ChartResult result = forEachChartAccount(chart, ChartOpenings::Amounts, [&](const ChartAccount& row) {
        const int i = row.row;
        const int idx = accs.add(row.key);
        accs.named.push_back(idx);
        Acc& account = accs.list[std::size_t(idx)];
        account.name = row.name;
        account.openDr = row.openDebit;
        account.openCr = row.openCredit;
        account.category = chart.at(i, L::ccCategory);
        account.direction = chart.at(i, L::ccDirection);
        account.debitSide = row.debitSide;
        account.line1 = chart.at(i, L::ccReportLine1);
        account.line2 = chart.at(i, L::ccReportLine2);
        account.line3 = chart.at(i, L::ccReportLine3);

        const QString auxClass = app::cellText(chart.at(i, L::ccAuxClass));
        if (run.showAux && !auxClass.isEmpty() && auxClass.at(0).isDigit()) {
            accs.auxAccounts.insert(row.key, true);
            const Acc parent = account;
            auto inherit = [&](Acc& a) {
                a.category = parent.category;
                a.line1 = parent.line1;
                a.direction = parent.direction;
                a.debitSide = parent.debitSide;
                a.line2 = parent.line2;
                a.line3 = parent.line3;
            };
            const ItemExpansion expansion = expandItems(items, itemOpenings, row.key, chart.at(i, L::ccCode), auxClass.at(0),
                                                        BadItemCode::DropUnclassified);
            if (expansion.duplicateRow) {
                ui::MsgBox(duplicateItemMessage(expansion.duplicateRow), ui::vbOKOnly, QStringLiteral("录入的数据 的错误提示："));
                pointAtItemRow(wb, expansion.duplicateRow);
                duplicateItem = true;
                return false;
            }
            for (const AccountItem& it : expansion.items) {
                const int k = accs.add(it.key);
                accs.named.push_back(k);
                Acc& item = accs.list[std::size_t(k)];
                item.name = it.name;
                item.openDr = it.openDebit;
                item.openCr = it.openCredit;
                inherit(item);
            }
            if (expansion.unclassified) {
                const int u = accs.add(row.key + QStringLiteral(" xxxx"));
                accs.named.push_back(u);
                accs.list[std::size_t(u)].name = unclassifiedName();
                inherit(accs.list[std::size_t(u)]);
            }
        }
        noteResultAccount(chart, row, run.system);
        return true;
    });
    if (duplicateItem) {
        st.g_balanceEngineFailed = -1;
        return false;
    }
    if (result.end == ChartEnd::BadOpening) badOpening(chart, result.row, result.column);
    showRepeatedCode(chart, result);
    if (result.end != ChartEnd::RepeatedCode &&
        st.g_unrestrictedNetAssetLines[run.system == AccountingSystem::Government ? 3 : 0] == 0)
        ui::MsgBox(resultMessage(run.system), ui::vbOKOnly | ui::vbSystemModal);
    return true;
}

// Voucher pass: every line up to the end of the report period, wherever it stands, added to
// every level of its code and to its item. The item column is fetched only when an account
// has items.
bool readVoucherPass(sheet::Worksheet& voucherSheet, const Run& run, Accounts& accs) {
    const SheetColumns vouchers = voucherColumns(voucherSheet, accs.auxAccounts.isEmpty()
                                                                   ? std::vector<int>{L::vcCode, L::vcDebit, L::vcCredit}
                                                                   : std::vector<int>{L::vcCode, L::vcDebit, L::vcCredit, L::vcItem});
    Rollup rollup(app::state().params.g_dicLevelDigits);
    // Keys added from here on are codes met in 凭证表 only.
    const int chartKeys = int(accs.list.size());
    int unknownRow = 0;
    const BadCell bad = forEachVoucherLine(
        vouchers, rollup, {L::vcDebit, L::vcCredit}, UpToMonth{run.reportYear, run.reportMonth}, [&](const VoucherLine& line) {
            if (!lineAccountKnown(line, 2, [&](const QString& own) { const int k = accs.find(own); return k >= 0 && k < chartKeys; })) {
                unknownRow = line.row;
                return int(L::vcCode);
            }
            const Amount f = Amount::of(line.amounts[0]);
            const Amount g = Amount::of(line.amounts[1]);
            const bool early = line.year < run.reportYear;
            const bool period = !early && line.month == run.reportMonth;
            auto addTo = [&](Acc& a) {
                if (early) {
                    a.earlyDr += f;
                    a.earlyCr += g;
                    return;
                }
                a.yearDr += f;
                a.yearCr += g;
                if (period) {
                    a.periodDr += f;
                    a.periodCr += g;
                }
            };
            Rollup::Entry& e = *line.code;
            for (int k : e.indices([&](const QString& key) { return accs.obtain(key); })) addTo(accs.list[std::size_t(k)]);
            if (run.showAux && accs.auxAccounts.contains(e.own)) {
                QString itemKey;
                if (!voucherItemKey(vouchers.at(line.row, L::vcItem), QStringLiteral(" xxxx"), &itemKey)) return int(L::vcItem);
                addTo(accs.list[std::size_t(accs.obtain(e.own + itemKey))]);
            }
            return 0;
        });
    if (unknownRow) return stopWith(unknownAccountMessage(vouchers, unknownRow));
    if (bad) return stopWith(badCellMessage(vouchers, bad));
    return true;
}

// The figures of one named key: the opening carried to 1 January of the report year (the
// opening as loaded, with the earlier years' lines), and the month's and the year's sums.
struct Values {
    Amount pDr, pCr, yDr, yCr;
    double carriedDr = 0, carriedCr = 0;
    bool row = false;
};

Values valuesOf(const Acc& a, const Run& run) {
    Values v;
    v.carriedDr = a.openDr;
    v.carriedCr = a.openCr;
    if (a.debitSide)
        v.carriedDr = a.openDr + (a.earlyDr - a.earlyCr).toDouble();
    else
        v.carriedCr = a.openCr - (a.earlyDr - a.earlyCr).toDouble();
    v.pDr = a.periodDr;
    v.pCr = a.periodCr;
    v.yDr = a.yearDr + (run.crossYear ? a.earlyDr : Amount());
    v.yCr = a.yearCr + (run.crossYear ? a.earlyCr : Amount());
    // An opening that rounds to 0.00 counts as none and is kept as 0.
    if (Amount::isZero(v.carriedDr)) v.carriedDr = 0;
    if (Amount::isZero(v.carriedCr)) v.carriedCr = 0;
    const bool empty = v.carriedDr == 0 && v.carriedCr == 0 && v.pDr.isZero() && v.pCr.isZero() && v.yDr.isZero() &&
                       v.yCr.isZero();
    v.row = run.keepEmpty || !empty;
    return v;
}

// Rows pass: the balance rows of the named keys that have a row, and the total row.
void writeRows(const Accounts& accs, const std::vector<Values>& values, const Run& run) {
    BalanceState& st = state();
    const QMap<int, int>& levelNumber = app::state().params.g_dicLevelNumber;
    sheet::Block& rows = st.g_balanceRows;
    st.g_balanceRowCount = 1;
    Amount totals[8];
    const QString tenBlanks(10, QLatin1Char(' '));
    for (int idx : accs.named) {
        const Acc& a = accs.list[std::size_t(idx)];
        const Values& v = values[std::size_t(idx)];
        if (!v.row) continue;
        const int n = st.g_balanceRowCount;
        rows(n, 1) = CellValue::text(a.key);
        rows(n, 2) = CellValue::text(fullWidthSpaces(levelIndent(a.key, levelNumber)) + a.name);
        rows(n, 11) = CellValue::text(a.key + tenBlanks + a.name);
        const Amount oDr = Amount::of(v.carriedDr), oCr = Amount::of(v.carriedCr);
        const Amount opening3 = a.debitSide ? oDr - oCr : Amount();
        const Amount opening4 = a.debitSide ? Amount() : oCr - oDr;
        const Amount cols[6] = {opening3, opening4, v.pDr, v.pCr, v.yDr, v.yCr};
        for (int c = 0; c < 6; ++c) rows(n, 3 + c) = CellValue::number(cols[c].toDouble());
        // The closing from the openings as loaded (across years) or as carried, rounded once.
        const double d = run.crossYear ? a.openDr : v.carriedDr;
        const double cr = run.crossYear ? a.openCr : v.carriedCr;
        const double movement = (v.yDr - v.yCr).toDouble();
        const int closingColumn = a.debitSide ? 9 : 10;
        const Amount closing = Amount::of(a.debitSide ? d - cr + movement : cr - d - movement);
        rows(n, closingColumn) = CellValue::number(closing.toDouble());
        if (a.key.size() == 5) {
            for (int c = 0; c < 6; ++c) totals[c] += cols[c];
            totals[closingColumn - 3] += closing;
        }
        rows(n, 12) = a.category;
        rows(n, 13) = a.line1;
        rows(n, 14) = a.direction;
        rows(n, 15) = a.line2;
        rows(n, 16) = a.line3;
        st.g_balanceRowCount = std::int16_t(n + 1);
    }
    const int total = st.g_balanceRowCount + 1;
    rows(total, 2) = CellValue::text(totalLabel());
    for (int c = 0; c < 8; ++c) rows(total, 3 + c) = CellValue::number(totals[c].toDouble());
}

// Lookups pass: the names in row order, the amounts of every key met.
void fillLookups(const Accounts& accs, const std::vector<Values>& values, const Run& run) {
    BalanceState& st = state();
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
        st.g_dicPeriodDebit.Add(a.key, v.row ? vb::Variant(v.pDr.toDouble()) : none);
        st.g_dicPeriodCredit.Add(a.key, v.row ? vb::Variant(v.pCr.toDouble()) : none);
        st.g_dicYearDebit.Add(a.key, v.row ? vb::Variant(v.yDr.toDouble()) : none);
        st.g_dicYearCredit.Add(a.key, v.row ? vb::Variant(v.yCr.toDouble()) : none);
    }
    for (const Acc& a : accs.list) {
        if (st.g_dicPeriodDebit.Exists(a.key)) continue;
        st.g_dicPeriodDebit.Add(a.key, vb::Variant(a.periodDr.toDouble()));
        st.g_dicPeriodCredit.Add(a.key, vb::Variant(a.periodCr.toDouble()));
        st.g_dicYearDebit.Add(a.key, vb::Variant((a.yearDr + (run.crossYear ? a.earlyDr : Amount())).toDouble()));
        st.g_dicYearCredit.Add(a.key, vb::Variant((a.yearCr + (run.crossYear ? a.earlyCr : Amount())).toDouble()));
    }
}

} // namespace

bool ComputeAccountBalances() {
    BalanceState& st = state();
    app::AppState& as = app::state();
    st.g_profitAccountHasChildren = 0;
    st.g_balanceEngineFailed = 0;

    sheet::Workbook& wb = attachWithCodeStructure();
    const SheetColumns chart(requireSheet(wb, L::kChartSheet),
                             chartColumns(ChartOpenings::Amounts, {L::ccCategory, L::ccAuxClass, L::ccReportLine1,
                                                                   L::ccReportLine2, L::ccReportLine3}));
    sheet::Worksheet& voucherSheet = requireSheet(wb, L::kVoucherSheet);

    for (Lookup* t : {&st.g_dicAccountName, &st.g_dicOpeningDebit, &st.g_dicOpeningCredit, &st.g_dicOpeningDebitCopy,
                      &st.g_dicPeriodDebit, &st.g_dicPeriodCredit, &st.g_dicYearDebit, &st.g_dicYearCredit,
                      &st.g_dicCategory, &st.g_dicReportLine1, &st.g_dicDirection, &st.g_dicReportLine2,
                      &st.g_dicSpare1, &st.g_dicSpare2})
        *t = Lookup();
    const Run run{as.period.g_reportYear, as.period.g_reportEndMonth, as.flags.g_showAuxDetail != 0,
                  as.flags.g_crossYearTotals == -1, as.flags.g_keepEmptyRows != 0, accountingSystem(wb)};
    st.g_unrestrictedNetAssetLines = {0, 0, 0, 0};
    // set again only when this run finds 限定性净资产 (system 10): a line left from an earlier
    // account set would otherwise receive a transfer
    st.g_restrictedNetAssetLine = 0;
    st.g_restrictedNetAssetCode.clear();

    Accounts accs;
    if (!readChartPass(wb, chart, run, accs)) return false;
    if (!readVoucherPass(voucherSheet, run, accs)) return false;

    app::LoadCodeStructure(wb);
    std::vector<Values> values(accs.list.size());
    int rowCount = 0;
    for (int idx : accs.named) {
        values[std::size_t(idx)] = valuesOf(accs.list[std::size_t(idx)], run);
        if (values[std::size_t(idx)].row) ++rowCount;
    }
    if (rowCount > kMaxAccountRows) {
        ui::MsgBox(QStringLiteral("提示：科目余额表最多能容纳 %1 行，本次计算共有 %2 行（科目及辅助核算项目），计算已停止。"
                                  "请在科目余额表设置中选择不显示辅助核算项目明细，或精简科目设置表后重新计算。")
                       .arg(kMaxAccountRows)
                       .arg(rowCount),
                   ui::vbOKOnly | ui::vbSystemModal);
        return false;
    }
    writeRows(accs, values, run);
    fillLookups(accs, values, run);
    return true;
}

} // namespace balances
