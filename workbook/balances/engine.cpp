#include "workbook/balances/engine.h"

#include "accounting/balance.h"
#include "accounting/reportline.h"
#include "common/accountingsystem.h"
#include "common/amount.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "workbook/balances/hooks.h"
#include "workbook/balances/keys.h"
#include "workbook/balances/sources.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/readers/chart.h"
#include "sheetlayout/readers/vouchers.h"

#include <QSet>

namespace balances {

namespace {

using common::AccountingSystem;
using common::Amount;
using sheet::CellValue;
using namespace detail;
using namespace readers;
namespace L = ::layout;

// What the chart pass took in: the chart rows, the keys of the chart and the accounts whose
// lines also count under their items.
struct ChartRead {
    accounting::Chart chart;
    QSet<QString> keys;
    QSet<QString> auxAccounts;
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
    return accounting::reportLine(!layout::isBlank(v), v.isText() ? v.asText() : layout::cellText(v),
                                  number ? std::optional<double>(d) : std::nullopt);
}

// This engine stops the command on a bad opening with its own wording (年初余额 ... 金额);
// the month-by-month and quantity engines show readers::badOpeningMessage.
BalanceFailure badOpening(const SheetColumns& chart, int row, int column) {
    BalanceFailure f;
    double d = 0;
    const QString what = cellNumber(chart.at(row, column), &d) ? common::voucherAmountRangeText() : QStringLiteral("不是有效的金额");
    f.message = QStringLiteral("科目设置表第 %1 行%2 %3 列的年初余额“%4”%5，请改正后重新计算。")
                    .arg(row)
                    .arg(readers::openingAccountText(chart, row), sheet::columnName(column), codeText(chart.at(row, column)), what);
    f.endsCommand = true;
    return f;
}

AccountingSystem accountingSystem(const sheet::Workbook& wb) {
    int code = 0;
    ui::tryStep([&] {
        const vb::Variant v = layout::settings::settingVariant(wb, layout::settings::ChartSystem);
        if (v.isEmpty() || (v.isString() && v.string().trimmed().isEmpty())) return;
        code = vb::CInt(v);
    });
    return common::workbookSystemOrSmallEnterprise(code);
}

// Whether the chart's next row holds a code whose key is longer than `key` (sub-accounts follow).
bool nextLonger(const SheetColumns& chart, int row, const QString& key) {
    QString nextKey;
    return row + 1 <= chart.rows() && !layout::isBlank(chart.at(row + 1, L::ccCode)) &&
           keyText(chart.at(row + 1, L::ccCode), &nextKey) && nextKey.size() > key.size();
}

// The balance row of a chart key but for its figures: the account's code before an inner
// blank, the item after it.
accounting::ChartRow chartRow(const QString& key, bool unclassified, const Run& run) {
    accounting::ChartRow c;
    BalanceRow& row = c.row;
    row.key = key;
    row.code = keyAccountCode(key);
    if (isAuxKey(key)) {
        row.kind = unclassified ? RowKind::Unclassified : RowKind::Item;
        if (!unclassified) row.item = key.trimmed().mid(row.code.size()).trimmed();
    }
    row.level = levelIndent(key, run.rq.levelNumber);
    return c;
}

// Chart pass: the accounts of 科目设置表 with their auxiliary items, and the result account.
// False on a repeated item or a bad opening, with the failure in the report.
bool readChartPass(const sheet::Workbook& wb, const SheetColumns& chart, const Run& run, ChartRead& read, BalanceReport& out) {
    const SheetColumns items = optionalColumns(wb, L::kItemSheet, itemColumns());
    const SheetColumns itemOpenings = optionalColumns(wb, L::kItemOpeningSheet, itemOpeningColumns());
    std::vector<accounting::ChartRow>& rows = read.chart.rows;
    std::optional<std::size_t> duplicateAt;
    const ChartResult result = forEachChartAccount(chart, ChartOpenings::Amounts, [&](const ChartAccount& a) {
        const int i = a.row;
        accounting::ChartRow account = chartRow(a.key, false, run);
        account.row.name = a.name;
        account.row.category = layout::cellText(chart.at(i, L::ccCategory));
        account.row.direction = layout::cellText(chart.at(i, L::ccDirection));
        account.row.debitSide = a.debitSide;
        account.row.lines = {reportLine(chart.at(i, L::ccReportLine1)), reportLine(chart.at(i, L::ccReportLine2)),
                             reportLine(chart.at(i, L::ccReportLine3))};
        account.openDebit = a.openDebit;
        account.openCredit = a.openCredit;
        account.shownCode = vb::Trim(codeText(chart.at(i, L::ccCode)));
        // only a level-1 account can be the result account: the others skip the reading
        account.nextLonger = a.key.size() == 5 && nextLonger(chart, i, a.key);
        const std::size_t at = rows.size();
        rows.push_back(account);
        read.keys.insert(a.key);

        const QString auxClass = layout::cellText(chart.at(i, L::ccAuxClass));
        if (run.rq.items && !auxClass.isEmpty() && auxClass.at(0).isDigit()) {
            read.auxAccounts.insert(a.key);
            auto inherit = [&](const QString& key, bool unclassified) {
                accounting::ChartRow c = chartRow(key, unclassified, run);
                c.row.category = account.row.category;
                c.row.direction = account.row.direction;
                c.row.debitSide = account.row.debitSide;
                c.row.lines = account.row.lines;
                return c;
            };
            const ItemExpansion expansion = expandItems(items, itemOpenings, a.key, chart.at(i, L::ccCode), auxClass.at(0),
                                                        BadItemCode::DropUnclassified);
            if (expansion.duplicateRow) {
                out.failure = duplicateItemFailure(expansion.duplicateRow, false);
                duplicateAt = at;
                return false;
            }
            for (const AccountItem& it : expansion.items) {
                accounting::ChartRow item = inherit(it.key, false);
                item.row.name = it.name;
                item.openDebit = it.openDebit;
                item.openCredit = it.openCredit;
                rows.push_back(std::move(item));
                read.keys.insert(it.key);
            }
            if (expansion.unclassified) {
                accounting::ChartRow u = inherit(a.key + QStringLiteral(" xxxx"), true);
                u.row.name = unclassifiedName();
                read.keys.insert(u.row.key);
                rows.push_back(std::move(u));
            }
        }
        return true;
    });
    // The account whose items repeat is not taken in.
    if (duplicateAt) rows.resize(*duplicateAt);
    out.result = accounting::resultAccount(read.chart);
    if (duplicateAt) return false;
    if (result.end == ChartEnd::BadOpening) {
        out.failure = badOpening(chart, result.row, result.column);
        return false;
    }
    noteRepeatedCode(chart, result, out);
    if (result.end != ChartEnd::RepeatedCode && !accounting::hasResultAccount(run.system, out.result))
        out.notices << accounting::resultAccountWarning(run.system);
    return true;
}

// Voucher pass: every line up to the end of the report period, wherever it stands, summed by
// its code (with the keys of every level it rolls up to) and by its item. The item column is
// fetched only when an account has items. A long table is read in parts side by side, each with
// a reader and a roll-up of its own; the parts' sums are added (a code in several parts adds in
// each), and the upper part's stop is the one told.
bool readVoucherPass(sheet::Worksheet& voucherSheet, const Run& run, const ChartRead& read, accounting::PostedSums& posted,
                     BalanceReport& out) {
    const SheetColumns vouchers = voucherColumns(voucherSheet, read.auxAccounts.isEmpty()
                                                                   ? std::vector<int>{L::vcCode, L::vcDebit, L::vcCredit}
                                                                   : std::vector<int>{L::vcCode, L::vcDebit, L::vcCredit, L::vcItem});
    struct Part {
        accounting::PostedSums posted;
        BadCell bad;
        int unknownRow = 0;
    };
    std::vector<Part> done = readLinesInParts<Part>(vouchers, [&](const SheetColumns& reader, int from, int to) {
        Part p;
        Rollup rollup(run.rq.levelDigits);
        QHash<QString, std::size_t> itemSums;
        p.bad = forEachVoucherLine(
            reader, rollup, LineAmounts::Money, from, to, UpToMonth{run.rq.year, run.rq.month}, [&](const VoucherLine& line) {
                // a code already taken in is known; an empty one is decided line by line
                const bool taken = line.code->slot >= 0 && !line.code->own.isEmpty();
                if (!taken && !lineAccountKnown(line, [&](const QString& own) { return read.keys.contains(own); })) {
                    p.unknownRow = line.row;
                    return int(L::vcCode);
                }
                const Amount f = line.debit;
                const Amount g = line.credit;
                const accounting::LinePeriod when = line.year < run.rq.year    ? accounting::LinePeriod::EarlierYear
                                                    : line.month == run.rq.month ? accounting::LinePeriod::Month
                                                                                 : accounting::LinePeriod::Year;
                Rollup::Entry& e = *line.code;
                if (e.slot < 0) {
                    e.slot = int(p.posted.codes.size());
                    p.posted.codes.push_back({e.levels, {}});
                }
                p.posted.codes[std::size_t(e.slot)].sums.add(when, f, g);
                if (run.rq.items && read.auxAccounts.contains(e.own)) {
                    QString itemKey;
                    if (!voucherItemKey(reader.at(line.row, L::vcItem), QStringLiteral(" xxxx"), &itemKey)) return int(L::vcItem);
                    const QString key = e.own + itemKey;
                    auto it = itemSums.constFind(key);
                    if (it == itemSums.cend()) {
                        it = itemSums.insert(key, p.posted.rows.size());
                        p.posted.rows.push_back({key, {}});
                    }
                    p.posted.rows[*it].sums.add(when, f, g);
                }
                return 0;
            });
        return p;
    });
    for (const Part& p : done) {
        if (p.unknownRow) return stopWith(out, unknownAccountMessage(vouchers, p.unknownRow));
        if (p.bad) return stopWith(out, badCellMessage(vouchers, p.bad));
    }
    for (Part& p : done) {
        std::move(p.posted.codes.begin(), p.posted.codes.end(), std::back_inserter(posted.codes));
        std::move(p.posted.rows.begin(), p.posted.rows.end(), std::back_inserter(posted.rows));
    }
    return true;
}

} // namespace

BalanceReport computeAccountBalances(const sheet::Workbook& wb, const BalanceRequest& rq) {
    const SheetColumns chart(requireSheet(wb, L::kChartSheet),
                             chartColumns(ChartOpenings::Amounts, {L::ccCategory, L::ccAuxClass, L::ccReportLine1,
                                                                   L::ccReportLine2, L::ccReportLine3}));
    sheet::Worksheet& voucherSheet = requireSheet(wb, L::kVoucherSheet);
    const Run run{rq, accountingSystem(wb)};

    BalanceReport out;
    ChartRead read;
    read.chart.system = run.system;
    if (!readChartPass(wb, chart, run, read, out)) return out;
    accounting::PostedSums posted;
    if (!readVoucherPass(voucherSheet, run, read, posted, out)) return out;

    BalanceReport report = accounting::balanceReport(rq, read.chart, posted);
    if (int(report.rows.size()) > kMaxAccountRows) {
        stopWith(out, QStringLiteral("提示：科目余额表最多能容纳 %1 行，本次计算共有 %2 行（科目及辅助核算项目），计算已停止。"
                                     "请在科目余额表设置中选择不显示辅助核算项目明细，或精简科目设置表后重新计算。")
                          .arg(kMaxAccountRows)
                          .arg(int(report.rows.size())));
        return out;
    }
    report.notices = std::move(out.notices);
    return report;
}

} // namespace balances
