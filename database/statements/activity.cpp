#include "database/statements/activity.h"

#include "common/accountingsystem.h"
#include "database/store/settings.h"
#include "platform/db/db.h"

#include <QHash>

namespace dbstatements {

using common::Amount;

namespace {

struct Row {
    const char* caption;
    int line;   // 行次; 0 for a heading
};

// Table rows of the first layout from grid row 2; the second layout starts at row 1.
const Row kRows[] = {
    {"一、收    入", 0},
    {"其中：捐赠收入", 1},
    {"      会费收入", 2},
    {"      提供服务收入", 3},
    {"      商品销售收入", 4},
    {"      政府补助收入", 5},
    {"      投资收益", 6},
    {"      其他收入", 9},
    {"                收入合计", 11},
    {"二、费  用", 0},
    {"（一）业务活动成本", 12},
    {"其中：人员费用", 13},
    {"      日常费用", 14},
    {"      固定资产折旧", 15},
    {"      税费", 16},
    {"（二）管理费用", 21},
    {"（三）筹资费用", 24},
    {"（四）其他费用", 28},
    {"                费用合计", 35},
    {"三、限定性净资产转为非限定性净资产", 40},
    {"四、净资产变动额（若为净资产减少，以“-”号填列）", 45},
};
constexpr int kRowCount = int(std::size(kRows));
// Positions in kRows.
constexpr int kIncomeTotal = 8, kExpenseTotal = 18, kTransfer = 19, kNet = 20;

int firstRow(ActivityLayout layout) { return layout == ActivityLayout::Split ? 2 : 1; }

const QString kRestricted = QStringLiteral("损益类（限定性）");
const QString kUnrestrictedNetAssets = QStringLiteral("非限定性净资产");
const QString kRestrictedNetAssets = QStringLiteral("限定性净资产");

bool isStatementCategory(const QString& c) {
    static const QStringList six = {QStringLiteral("损益类"), kRestricted, QStringLiteral("事业收入类"),
                                    QStringLiteral("事业支出类"), QStringLiteral("经营收入类"), QStringLiteral("经营支出类")};
    return six.contains(c);
}

bool nonZero(const std::optional<Amount>& a) { return a && !a->isZero(); }

// The amount of a restricted-to-unrestricted transfer the line forms with the one before it.
std::optional<Amount> transferOf(const ResultVoucherLine& before, const ResultVoucherLine& l) {
    if (l.lineNo < 2) return std::nullopt;
    if (before.name == kUnrestrictedNetAssets && nonZero(before.credit) && l.name.left(6) == kRestrictedNetAssets && l.debit &&
        *l.debit == *before.credit)
        return *before.credit;
    if (before.name.left(6) == kRestrictedNetAssets && nonZero(before.debit) && l.name == kUnrestrictedNetAssets && l.credit &&
        *l.credit == *before.debit)
        return *l.credit;
    return std::nullopt;
}

} // namespace

QString activityNoDataMessage(ActivityLayout layout) {
    return layout == ActivityLayout::Split ? QStringLiteral("当前选择期间内无损益类凭证数据，报表数据为空。")
                                           : QStringLiteral("当前选择期间内无损益类凭证数据，报表为空。");
}

QString duplicateCodeMessage(const QString& code) {
    return QStringLiteral("提示，计算过程遇到错误，可能以下科目代码 在科目设置表中的第一列 有重复：    ") + code;
}

QString missingColumnMessage(const QString& code, int column) {
    QString what;
    switch (column) {
    case 4: what = QStringLiteral("的科目的第四列【科目类别】列， 需要先填完整，才能继续进行计算。"); break;
    case 5: what = QStringLiteral("的科目的第五列【余额方向】列， 需要先填完整，才能继续进行计算。"); break;
    default: what = QStringLiteral("的科目的第二十四列【归属报表项目2】列， 需要先填完整，才能继续进行计算。"); break;
    }
    return QStringLiteral("提示：发现 科目设置表中 科目代码为：") + code + what +
           QStringLiteral("（在报表计算前需要先把所有一级科目的 科目类别、余额方向、所属报表项目行次 列填完整。）");
}

ActivityLines computeActivityLines(ActivityLayout layout, const std::vector<ResultAccount>& chart,
                                   const std::vector<ResultVoucherLine>& lines, const ResultPeriod& period,
                                   const QMap<int, int>& levelDigits, bool nonProfit) {
    ActivityLines out;
    auto stop = [&](const QString& m) {
        out.stopped = true;
        out.message = m;
        out.lines.clear();
        return out;
    };
    for (const ResultAccount& a : chart) {
        if (a.code.isEmpty()) break;
        if (a.code.size() != 4) continue;
        if (a.category.isEmpty()) return stop(missingColumnMessage(a.code, 4));
        if (a.side.isEmpty()) return stop(missingColumnMessage(a.code, 5));
        if (!a.line) return stop(missingColumnMessage(a.code, 24));
    }
    std::vector<const ResultVoucherLine*> selected;
    for (const ResultVoucherLine& l : lines)
        if (!l.closing && l.year == period.year && l.month <= period.endMonth) selected.push_back(&l);
    if (selected.empty()) {
        out.noData = true;
        return stop(activityNoDataMessage(layout));
    }
    std::vector<const ResultAccount*> members;
    QHash<QString, int> index;
    for (const ResultAccount& a : chart) {
        if (a.code.isEmpty()) break;
        if (!isStatementCategory(a.category)) continue;
        if (index.contains(a.code)) return stop(duplicateCodeMessage(a.code));
        index.insert(a.code, int(members.size()));
        members.push_back(&a);
        if (a.line) out.lines.try_emplace(*a.line);
    }
    struct Movement {
        Amount period, year, restrictedPeriod, restrictedYear;
    };
    std::vector<Movement> moved(members.size());
    QHash<QString, std::vector<int>> paths;
    auto pathOf = [&](const QString& code) -> const std::vector<int>& {
        auto it = paths.find(code);
        if (it != paths.end()) return *it;
        std::vector<int> p;
        for (int j : prefixLengths(int(code.size()), levelDigits))
            if (auto m = index.constFind(code.left(j)); m != index.constEnd()) p.push_back(*m);
        return *paths.insert(code, p);
    };
    const ResultVoucherLine* before = nullptr;
    for (const ResultVoucherLine* l : selected) {
        const bool inPeriod = l->month >= period.startMonth && l->month <= period.endMonth;
        if (before)
            if (const std::optional<Amount> t = transferOf(*before, *l)) {
                out.transferYear += *t;
                if (inPeriod) out.transferPeriod += *t;
            }
        before = l;
        if (!index.contains(l->code.left(4))) continue;
        const auto own = index.constFind(l->code);
        const bool restricted = own != index.constEnd() && members[std::size_t(*own)]->category == kRestricted;
        const Amount m = l->movement();
        for (int k : pathOf(l->code)) {
            Movement& v = moved[std::size_t(k)];
            if (inPeriod) v.period += m;
            v.year += m;
            if (restricted) {
                if (inPeriod) v.restrictedPeriod += m;
                v.restrictedYear += m;
            }
        }
    }
    if (!nonProfit) return out;
    for (std::size_t k = 0; k < members.size(); ++k) {
        const ResultAccount& a = *members[k];
        if (!a.line) continue;
        // an ancestor on the same line already holds these postings
        bool counted = false;
        for (int p : pathOf(a.code))
            if (std::size_t(p) != k && members[std::size_t(p)]->line == a.line) counted = true;
        if (counted) continue;
        const bool debit = a.side == QStringLiteral("借");
        auto signedOf = [debit](Amount x) { return debit ? x : -x; };
        ActivityAmounts& t = out.lines[*a.line];
        t.period += signedOf(moved[k].period);
        t.year += signedOf(moved[k].year);
        t.restrictedPeriod += signedOf(moved[k].restrictedPeriod);
        t.restrictedYear += signedOf(moved[k].restrictedYear);
    }
    return out;
}

CellTable activityLayoutCells(ActivityLayout layout) {
    CellTable t;
    if (layout == ActivityLayout::Split) {
        const QString month = QStringLiteral("本月金额"), year = QStringLiteral("本年累计金额");
        t.push_back({QStringLiteral(" "), QStringLiteral("项  目"), QStringLiteral("行次"), month, month, month, year, year, year});
        const QStringList parts = {QStringLiteral("非限定性"), QStringLiteral("限定性"), QStringLiteral("合计")};
        t.push_back(QStringList{QStringLiteral(" "), QStringLiteral("项  目"), QStringLiteral("行次")} + parts + parts);
    } else {
        t.push_back({QString(), QStringLiteral("项  目"), QStringLiteral("行次"), QStringLiteral("本月金额"), QStringLiteral("本年累计金额"),
                     QString()});
    }
    const int columns = layout == ActivityLayout::Split ? 9 : 6;
    for (int i = 0; i < kRowCount; ++i) {
        QStringList row;
        row << QString::number(i + 1) << QString::fromUtf8(kRows[i].caption)
            << (kRows[i].line ? QString::number(kRows[i].line) : QString());
        while (row.size() < columns) row << QString();
        t.push_back(row);
    }
    return t;
}

std::vector<int> activityBandRows(ActivityLayout layout) {
    const int f = firstRow(layout);
    return {f + kIncomeTotal, f + kExpenseTotal, f + kNet};
}

int activityTransferRow(ActivityLayout layout) { return firstRow(layout) + kTransfer; }

CellTable activityCells(ActivityLayout layout, const ActivityLines& result, int quarter) {
    CellTable t = activityLayoutCells(layout);
    const bool split = layout == ActivityLayout::Split;
    if (quarter > 0)
        for (int c = 3; c <= (split ? 5 : 3); ++c) t[0][c] = QStringLiteral("本季金额");
    auto text = [](Amount a) { return a.standardText(); };
    const int f = firstRow(layout);
    // split: unrestricted, restricted, total for the period then the year; totals: period, year
    std::array<Amount, 6> running{}, income{}, net{};
    for (int i = 1; i < kRowCount; ++i) {
        QStringList& row = t[std::size_t(f + i)];
        const int line = kRows[i].line;
        if (line && !(line >= 13 && line <= 16)) {
            auto it = result.lines.find(line);
            const ActivityAmounts a = it == result.lines.end() ? ActivityAmounts{} : it->second;
            if (split) {
                // a line shows when its total or its restricted part is not 0, both parts summed
                auto put = [&](Amount total, Amount restricted, int column, int sum) {
                    if (total.isZero() && restricted.isZero()) return;
                    if (!restricted.isZero()) {
                        row[column] = text(total - restricted);
                        row[column + 1] = text(restricted);
                    } else {
                        row[column] = text(total);
                    }
                    row[column + 2] = text(total);
                    running[std::size_t(sum)] += total - restricted;
                    running[std::size_t(sum + 1)] += restricted;
                    running[std::size_t(sum + 2)] += total;
                };
                put(a.period, a.restrictedPeriod, 3, 0);
                put(a.year, a.restrictedYear, 6, 3);
            } else {
                row[3] = text(a.period);
                row[4] = text(a.year);
                running[0] += a.period;
                running[1] += a.year;
            }
        }
        const int used = split ? 6 : 2;
        if (i == kIncomeTotal || i == kExpenseTotal) {
            for (int c = 0; c < used; ++c) {
                row[3 + c] = text(running[std::size_t(c)]);
                if (i == kIncomeTotal) income[std::size_t(c)] = running[std::size_t(c)];
                else net[std::size_t(c)] = income[std::size_t(c)] - running[std::size_t(c)];
            }
            running = {};
        } else if (i == kTransfer) {
            const Amount tp = result.transferPeriod, ty = result.transferYear;
            if (split) {
                if (!tp.isZero()) row[3] = text(tp), row[4] = text(-tp);
                if (!ty.isZero()) row[6] = text(ty), row[7] = text(-ty);
                net[0] += tp, net[1] -= tp, net[3] += ty, net[4] -= ty;
            } else {
                if (!tp.isZero()) row[3] = text(tp);
                if (!ty.isZero()) row[4] = text(ty);
            }
            running = {};
        } else if (i == kNet) {
            for (int c = 0; c < used; ++c) row[3 + c] = text(net[std::size_t(c)]);
        }
    }
    return t;
}

ResultRun computeActivity(ActivityLayout layout, const ResultRequest& request) {
    ResultRun run;
    const QString& path = request.mdbPath;
    const ResultPeriod& period = request.period;
    try {
        store::AccountSetSettings settings;
        store::LoadAccountSetSettings(path, settings);
        const std::vector<ResultAccount> chart = readResultChart(path, 2);
        const std::vector<ResultVoucherLine> lines = readActivityVoucherLines(path, period.year, period.endMonth);
        const bool nonProfit = common::systemOfStoreCode(settings.accountingSystem) == common::AccountingSystem::NonProfit;
        const ActivityLines result = computeActivityLines(layout, chart, lines, period, settings.codeTables.levelDigits, nonProfit);
        if (result.stopped) {
            run.stop = result.message;
            run.noData = result.noData;
            return run;
        }
        run.cells = activityCells(layout, result, period.quarter);
    } catch (const db::Error& e) {
        run.stop = QString::fromUtf8(e.what());
    }
    return run;
}

} // namespace dbstatements
