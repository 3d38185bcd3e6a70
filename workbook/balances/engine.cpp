#include "workbook/balances/engine.h"

#include "accounting/reportline.h"
#include "app/core/cells.h"
#include "app/core/settingsrows.h"
#include "workbook/layout/layout.h"
#include "common/accountingsystem.h"
#include "common/amount.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "workbook/balances/hooks.h"
#include "workbook/balances/keys.h"
#include "workbook/balances/sources.h"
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
    bool unclassified = false;               // the row of an account's lines without an item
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
    std::vector<int> named;                  // keys of the chart and its items, in order
    QHash<QString, bool> auxAccounts;        // account key -> treated as auxiliary
private:
    QHash<QString, int> index_;
};

// The request with the accounting system the chart is read for.
struct Run {
    const BalanceRequest& rq;
    AccountingSystem system;
};

// A report-line cell as the statements read it: nothing, a number, or a text naming its fault.
ReportLine reportLine(const CellValue& v) {
    double d = 0;
    const bool number = cellNumber(v, &d);
    return accounting::reportLine(!app::isBlank(v), v.isText() ? v.asText() : app::cellText(v),
                                  number ? std::optional<double>(d) : std::nullopt);
}

std::int32_t lineNumber(const CellValue& v) { return accounting::lineNumber(reportLine(v)); }

// This engine stops the command on a bad opening with its own wording (年初余额 ... 金额);
// the month-by-month and quantity engines show readers::badOpeningMessage.
BalanceFailure badOpening(const SheetColumns& chart, int row, int column) {
    BalanceFailure f;
    f.message = QStringLiteral("科目设置表第 %1 行 %2 列的年初余额“%3”不是有效的金额，请改正后重新计算。")
                    .arg(row)
                    .arg(sheet::columnName(column))
                    .arg(codeText(chart.at(row, column)));
    f.endsCommand = true;
    return f;
}

AccountingSystem accountingSystem(const sheet::Workbook& wb) {
    int code = 0;
    ui::tryStep([&] {
        const vb::Variant v = app::settings::settingVariant(wb, app::settings::ChartSystem);
        if (v.isEmpty() || (v.isString() && v.string().trimmed().isEmpty())) return;
        code = vb::CInt(v);
    });
    return common::workbookSystemOrSmallEnterprise(code);
}

// The result account of the accounting system, when row `a` is it: its report lines and code.
void noteResultAccount(const SheetColumns& chart, const ChartAccount& a, AccountingSystem system, ResultAccount& st) {
    const int i = a.row;
    if (a.key.size() != 5 || !chart.at(i, L::ccName).isText()) return;
    const QString name = chart.at(i, L::ccName).asText();
    const QString trimmed = vb::Trim(codeText(chart.at(i, L::ccCode)));
    auto setLines = [&] {
        st.unrestrictedLines[0] = lineNumber(chart.at(i, L::ccReportLine1));
        st.unrestrictedLines[1] = lineNumber(chart.at(i, L::ccReportLine2));
        st.unrestrictedLines[2] = lineNumber(chart.at(i, L::ccReportLine3));
        st.profitCode = trimmed;
    };
    switch (system) {
    case AccountingSystem::NonProfit:
        if (name == QStringLiteral("非限定性净资产")) {
            setLines();
        } else if (name == QStringLiteral("限定性净资产")) {
            st.restrictedLine = lineNumber(chart.at(i, L::ccReportLine1));
            st.restrictedCode = trimmed;
            QString nextKey;
            if (i + 1 <= chart.rows() && !app::isBlank(chart.at(i + 1, L::ccCode)) &&
                keyText(chart.at(i + 1, L::ccCode), &nextKey) && nextKey.size() > a.key.size())
                st.restrictedHasChildren = true;
        }
        break;
    case AccountingSystem::Government:
        if (name == QStringLiteral("本期盈余")) {
            st.unrestrictedLines[3] = lineNumber(chart.at(i, L::ccReportLine1));
            st.surplusCode = trimmed;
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
// False on a repeated item or a bad opening, with the failure in the report.
bool readChartPass(const sheet::Workbook& wb, const SheetColumns& chart, const Run& run, Accounts& accs, BalanceReport& out) {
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
        if (run.rq.items && !auxClass.isEmpty() && auxClass.at(0).isDigit()) {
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
                out.failure = duplicateItemFailure(expansion.duplicateRow, false);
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
                accs.list[std::size_t(u)].unclassified = true;
                inherit(accs.list[std::size_t(u)]);
            }
        }
        noteResultAccount(chart, row, run.system, out.result);
        return true;
    });
    if (duplicateItem) return false;
    if (result.end == ChartEnd::BadOpening) {
        out.failure = badOpening(chart, result.row, result.column);
        return false;
    }
    noteRepeatedCode(chart, result, out);
    if (result.end != ChartEnd::RepeatedCode && out.result.unrestrictedLines[run.system == AccountingSystem::Government ? 3 : 0] == 0)
        out.notices << resultAccountWarning(run.system);
    return true;
}

// Voucher pass: every line up to the end of the report period, wherever it stands, added to
// every level of its code and to its item. The item column is fetched only when an account
// has items.
bool readVoucherPass(sheet::Worksheet& voucherSheet, const Run& run, Accounts& accs, BalanceReport& out) {
    const SheetColumns vouchers = voucherColumns(voucherSheet, accs.auxAccounts.isEmpty()
                                                                   ? std::vector<int>{L::vcCode, L::vcDebit, L::vcCredit}
                                                                   : std::vector<int>{L::vcCode, L::vcDebit, L::vcCredit, L::vcItem});
    Rollup rollup(run.rq.levelDigits);
    // Keys added from here on are codes met in 凭证表 only.
    const int chartKeys = int(accs.list.size());
    int unknownRow = 0;
    const BadCell bad = forEachVoucherLine(
        vouchers, rollup, {L::vcDebit, L::vcCredit}, UpToMonth{run.rq.year, run.rq.month}, [&](const VoucherLine& line) {
            if (!lineAccountKnown(line, 2, [&](const QString& own) { const int k = accs.find(own); return k >= 0 && k < chartKeys; })) {
                unknownRow = line.row;
                return int(L::vcCode);
            }
            const Amount f = Amount::of(line.amounts[0]);
            const Amount g = Amount::of(line.amounts[1]);
            const bool early = line.year < run.rq.year;
            const bool period = !early && line.month == run.rq.month;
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
            if (run.rq.items && accs.auxAccounts.contains(e.own)) {
                QString itemKey;
                if (!voucherItemKey(vouchers.at(line.row, L::vcItem), QStringLiteral(" xxxx"), &itemKey)) return int(L::vcItem);
                addTo(accs.list[std::size_t(accs.obtain(e.own + itemKey))]);
            }
            return 0;
        });
    if (unknownRow) return stopWith(out, unknownAccountMessage(vouchers, unknownRow));
    if (bad) return stopWith(out, badCellMessage(vouchers, bad));
    return true;
}

// Rows pass: the balance rows of the named keys that have a row, and the total row.
void makeRows(const Accounts& accs, const std::vector<std::optional<BalanceFigures>>& figures, const Run& run,
              BalanceReport& out) {
    for (int idx : accs.named) {
        const Acc& a = accs.list[std::size_t(idx)];
        const std::optional<BalanceFigures>& f = figures[std::size_t(idx)];
        if (!f) continue;
        BalanceRow row;
        row.key = a.key;
        row.code = keyAccountCode(a.key);
        if (isAuxKey(a.key)) {
            const QString item = a.key.trimmed().mid(row.code.size()).trimmed();
            row.kind = a.unclassified ? RowKind::Unclassified : RowKind::Item;
            if (!a.unclassified) row.item = item;
        }
        row.level = levelIndent(a.key, run.rq.levelNumber);
        row.name = a.name;
        row.category = app::cellText(a.category);
        row.direction = app::cellText(a.direction);
        row.debitSide = a.debitSide;
        row.lines = {reportLine(a.line1), reportLine(a.line2), reportLine(a.line3)};
        row.figures = *f;
        if (a.key.size() == 5) addToTotal(out.total, row.figures);
        out.rows.push_back(std::move(row));
    }
}

} // namespace

BalanceReport computeAccountBalances(const sheet::Workbook& wb, const BalanceRequest& rq) {
    const SheetColumns chart(requireSheet(wb, L::kChartSheet),
                             chartColumns(ChartOpenings::Amounts, {L::ccCategory, L::ccAuxClass, L::ccReportLine1,
                                                                   L::ccReportLine2, L::ccReportLine3}));
    sheet::Worksheet& voucherSheet = requireSheet(wb, L::kVoucherSheet);
    const Run run{rq, accountingSystem(wb)};

    BalanceReport out;
    Accounts accs;
    if (!readChartPass(wb, chart, run, accs, out)) return out;
    if (!readVoucherPass(voucherSheet, run, accs, out)) return out;

    std::vector<std::optional<BalanceFigures>> figures(accs.list.size());
    int rowCount = 0;
    for (int idx : accs.named) {
        const Acc& a = accs.list[std::size_t(idx)];
        figures[std::size_t(idx)] = rowFigures({a.debitSide, a.openDr, a.openCr, a.earlyDr, a.earlyCr, a.yearDr, a.yearCr,
                                                a.periodDr, a.periodCr},
                                               rq.crossYear, rq.keepEmpty);
        if (figures[std::size_t(idx)]) ++rowCount;
    }
    if (rowCount > kMaxAccountRows) {
        stopWith(out, QStringLiteral("提示：科目余额表最多能容纳 %1 行，本次计算共有 %2 行（科目及辅助核算项目），计算已停止。"
                                     "请在科目余额表设置中选择不显示辅助核算项目明细，或精简科目设置表后重新计算。")
                          .arg(kMaxAccountRows)
                          .arg(rowCount));
        return out;
    }
    makeRows(accs, figures, run, out);
    return out;
}

std::optional<BalanceFigures> rowFigures(const KeySums& s, bool crossYear, bool keepEmpty) {
    const Amount early = s.earlyDr - s.earlyCr;
    double carriedDr = s.debitSide ? s.openDr + early.toDouble() : s.openDr;
    double carriedCr = s.debitSide ? s.openCr : s.openCr - early.toDouble();
    const Amount yDr = s.yearDr + (crossYear ? s.earlyDr : Amount());
    const Amount yCr = s.yearCr + (crossYear ? s.earlyCr : Amount());
    // An opening that rounds to 0.00 counts as none and is kept as 0.
    if (Amount::isZero(carriedDr)) carriedDr = 0;
    if (Amount::isZero(carriedCr)) carriedCr = 0;
    if (!keepEmpty && carriedDr == 0 && carriedCr == 0 && s.periodDr.isZero() && s.periodCr.isZero() && yDr.isZero() &&
        yCr.isZero())
        return std::nullopt;
    BalanceFigures f;
    const Amount oDr = Amount::of(carriedDr), oCr = Amount::of(carriedCr);
    f.openingDebit = s.debitSide ? oDr - oCr : Amount();
    f.openingCredit = s.debitSide ? Amount() : oCr - oDr;
    f.periodDebit = s.periodDr;
    f.periodCredit = s.periodCr;
    f.yearDebit = yDr;
    f.yearCredit = yCr;
    const double d = crossYear ? s.openDr : carriedDr;
    const double c = crossYear ? s.openCr : carriedCr;
    const double movement = (yDr - yCr).toDouble();
    const Amount closing = Amount::of(s.debitSide ? d - c + movement : c - d - movement);
    (s.debitSide ? f.closingDebit : f.closingCredit) = closing;
    return f;
}

void addToTotal(BalanceFigures& total, const BalanceFigures& row) {
    total.openingDebit += row.openingDebit;
    total.openingCredit += row.openingCredit;
    total.periodDebit += row.periodDebit;
    total.periodCredit += row.periodCredit;
    total.yearDebit += row.yearDebit;
    total.yearCredit += row.yearCredit;
    total.closingDebit += row.closingDebit;
    total.closingCredit += row.closingCredit;
}

QString resultAccountWarning(AccountingSystem system) {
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

} // namespace balances
