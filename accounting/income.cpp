/*
 * Computes the result statements from chart rows and voucher lines. Chart rows are first picked as
 * participating accounts; each voucher line's code is then cut into prefixes, and its debit −
 * credit is added to the participating accounts among them. Signs are applied only at the end,
 * when the accounts are folded into form lines. Two accumulators, for net asset transfers and for
 * the village distribution, judge whole vouchers: they keep one open, settle it when the key
 * changes or a total is asked for, and so need the lines of a voucher fed together.
 */
#include "accounting/income.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <unordered_map>

namespace accounting {

using common::Amount;

Amount ResultVoucherLine::movement() const { return debit.value_or(Amount()) - credit.value_or(Amount()); }

// The lowered value is also where the next step of two starts. With cumulative lengths 4, 7 and 9,
// a code of nine characters gives 9, then 7, then 5 lowered to 4. A code shorter than four
// characters gives an empty list.
std::vector<int> prefixLengths(int codeLength, const QMap<int, int>& levelDigits) {
    std::vector<int> out;
    for (int j = codeLength; j >= 4; j -= 2) {
        if (!levelDigits.contains(j)) --j;
        out.push_back(j);
    }
    return out;
}

bool itemMatches(const QString& lineItem, const QString& itemCode) {
    if (itemCode.isEmpty()) return true;
    int i = 0;
    while (i < lineItem.size() && lineItem[i] == QLatin1Char(' ')) ++i;
    int end = i;
    while (end < lineItem.size() && lineItem[end] >= QLatin1Char('0') && lineItem[end] <= QLatin1Char('9')) ++end;
    // The whole run of digits is compared, not a prefix of it. An item text without leading digits
    // therefore matches no item code but the empty one, which was accepted above.
    return end > i && QStringView(lineItem).mid(i, end - i) == itemCode;
}

namespace {

const QString kResultCategory = QStringLiteral("损益类");

// Code -> position among the accounts taking part, and for every code met the positions of
// the accounts on its path (its prefixes that take part), cached since codes repeat.
class PathIndex {
public:
    PathIndex(const QHash<QString, int>& members, const QMap<int, int>& levels) : members_(members), levels_(levels) {}
    // The returned reference stays good while later codes are added, because std::unordered_map
    // does not move its elements. A cached path is not recomputed, so the members must be complete
    // before the first lookup, and both maps given to the constructor must outlive this object.
    const std::vector<int>& of(const QString& code) {
        auto it = cache_.find(code);
        if (it != cache_.end()) return it->second;
        std::vector<int> path;
        for (int j : prefixLengths(int(code.size()), levels_)) {
            auto m = members_.constFind(code.left(j));
            if (m != members_.constEnd()) path.push_back(*m);
        }
        return cache_.emplace(code, std::move(path)).first->second;
    }

private:
    const QHash<QString, int>& members_;
    const QMap<int, int>& levels_;
    std::unordered_map<QString, std::vector<int>> cache_;
};

} // namespace

IncomeLines computeIncomeLines(const std::vector<ResultAccount>& chart, const std::vector<ResultVoucherLine>& lines,
                               const ResultPeriod& period, const QMap<int, int>& levelDigits, const QString& itemCode) {
    IncomeLines out;
    std::vector<const ResultAccount*> members;
    QHash<QString, int> index;
    QHash<QString, bool> resultCodes;   // the selection's accounts: category beginning with 损益类
    for (const ResultAccount& a : chart)
        if (a.category.startsWith(kResultCategory)) resultCodes.insert(a.code, true);
    for (const ResultAccount& a : chart) {
        if (a.code.isEmpty()) break;
        if (!a.category.contains(kResultCategory) || !a.line) continue;
        if (index.contains(a.code)) continue;   // a repeated code counts once
        index.insert(a.code, int(members.size()));
        members.push_back(&a);
        // Gives the line a zero entry, so it is in the totals even when nothing is posted to it.
        out.totals.try_emplace(*a.line);
    }
    std::vector<IncomeColumns> net(members.size());
    PathIndex paths(index, levelDigits);
    bool any = false;
    for (const ResultVoucherLine& l : lines) {
        // Lines of the report year count up to the end month; those of the previous year count
        // whatever their month.
        const bool thisYear = l.year == period.year && l.month <= period.endMonth;
        if (l.closing || !(thisYear || l.year == period.year - 1) || !resultCodes.contains(l.code)) continue;
        // Set before the membership and item tests: postings on result accounts that feed no line,
        // or that belong to another item, still give a statement of zeros instead of the no-data
        // result.
        any = true;
        if (!index.contains(l.code.left(4)) || !itemMatches(l.item, itemCode)) continue;
        const Amount m = l.movement();
        for (int k : paths.of(l.code)) {
            if (thisYear) {
                // Columns 0, 1 and 2 are period, year to date and previous year. For a period of
                // months 4 to 6, a line of March adds to column 1 only, and a line of May to
                // columns 0 and 1.
                if (l.month >= period.startMonth) net[std::size_t(k)][0] += m;
                net[std::size_t(k)][1] += m;
            } else {
                net[std::size_t(k)][2] += m;
            }
        }
    }
    if (!any) {
        out.empty = true;
        out.totals.clear();
        return out;
    }
    for (std::size_t k = 0; k < members.size(); ++k) {
        const ResultAccount& a = *members[k];
        // an ancestor on the same line already holds these postings
        const std::vector<int>& path = paths.of(a.code);
        bool counted = false;
        for (int p : path)
            if (std::size_t(p) != k && members[std::size_t(p)]->line == a.line) counted = true;
        if (counted) continue;
        IncomeColumns& t = out.totals[*a.line];
        // On the interest line, two accounts with nets of 100 and −30 give 70, even if the second
        // is credit-natured; by its own side it would add 30.
        const bool debit = a.side == QStringLiteral("借") || *a.line == kInterestExpenseLine;
        for (int c = 0; c < 3; ++c) t[std::size_t(c)] += debit ? net[k][std::size_t(c)] : -net[k][std::size_t(c)];
    }
    return out;
}

namespace {

const QString kRestricted = QStringLiteral("损益类（限定性）");
const QString kUnrestrictedNetAssets = QStringLiteral("非限定性净资产");
const QString kRestrictedNetAssets = QStringLiteral("限定性净资产");

// The category must equal one of these texts as a whole, whereas the income statement accepts a
// category that merely contains 损益类.
bool isStatementCategory(const QString& c) {
    static const QStringList six = {QStringLiteral("损益类"), kRestricted, QStringLiteral("事业收入类"),
                                    QStringLiteral("事业支出类"), QStringLiteral("经营收入类"), QStringLiteral("经营支出类")};
    return six.contains(c);
}

} // namespace

void NetAssetAccounts::consider(const QString& code, const QString& name) {
    if (code.isEmpty()) return;
    if (unrestricted.isEmpty() && name == kUnrestrictedNetAssets) unrestricted = code;
    if (restricted.isEmpty() && name == kRestrictedNetAssets) restricted = code;
}

// The tests for an empty code are needed because any string starts with an empty one: without them
// a chart lacking the account would turn each line into that net asset. The two name tests cannot
// both hold, since 非限定性净资产 contains the other name but does not begin with it.
NetAsset NetAssetAccounts::of(const QString& code, const QString& name) const {
    // a full name begins with its level-1 name: 限定性净资产-某项目
    if ((!unrestricted.isEmpty() && code.startsWith(unrestricted)) || name.startsWith(kUnrestrictedNetAssets)) return NetAsset::Unrestricted;
    if ((!restricted.isEmpty() && code.startsWith(restricted)) || name.startsWith(kRestrictedNetAssets)) return NetAsset::Restricted;
    return NetAsset::None;
}

NetAssetTransfers::NetAssetTransfers(NetAssetAccounts accounts, int startMonth, int endMonth)
    : accounts_(std::move(accounts)), startMonth_(startMonth), endMonth_(endMonth) {}

void NetAssetTransfers::add(const QString& voucher, int month, const QString& code, const QString& name, Amount movement,
                            bool onStatement) {
    // The month is compared too, so vouchers with the same key in adjoining months are settled
    // separately.
    if (open_ && (voucher != voucher_ || month != month_)) close();
    if (!open_) {
        open_ = true;
        voucher_ = voucher;
        month_ = month;
    }
    // Once set, the mark holds until the voucher is settled, so the position of the statement line
    // within the voucher does not matter.
    onStatement_ = onStatement_ || onStatement;
    switch (accounts_.of(code, name)) {
    case NetAsset::Restricted: restricted_ += movement; break;
    case NetAsset::Unrestricted: unrestricted_ += movement; break;
    case NetAsset::None: break;
    }
}

// With 100 debited to restricted and 80 credited to unrestricted, out is 100, in is 80 and 80
// moved. The reverse entry gives −100 and −80, and the greater of them, −80, moved. With opposite
// signs or one side at zero nothing moved.
void NetAssetTransfers::close() {
    if (!open_) return;
    // released: the restricted side debited (> 0), the unrestricted credited (< 0)
    const Amount out = restricted_, in = -unrestricted_;
    Amount moved;
    if (!onStatement_) {
        if (out > Amount() && in > Amount()) moved = std::min(out, in);
        else if (out < Amount() && in < Amount()) moved = std::max(out, in);
    }
    // The year total takes a settled voucher whatever its month; it is the caller that must feed
    // only lines of the report year up to the end month.
    year_ += moved;
    if (month_ >= startMonth_ && month_ <= endMonth_) period_ += moved;
    open_ = onStatement_ = false;
    restricted_ = unrestricted_ = Amount();
}

// The last voucher has no successor to settle it, so it is settled here. Asking again adds
// nothing, as no voucher is open then.
Amount NetAssetTransfers::period() {
    close();
    return period_;
}

Amount NetAssetTransfers::year() {
    close();
    return year_;
}

namespace {

const QString kVillageResult = QStringLiteral("本年收益");
const QString kDistribution = QStringLiteral("收益分配");

} // namespace

// Classifies the chart's codes once, so that voucher lines need only a lookup. Without a
// four-character 本年收益 row that has a line, the map stays empty and the other methods count
// nothing.
VillageDistribution::VillageDistribution(const std::vector<ChartRow>& chart, int startMonth, int endMonth)
    : startMonth_(startMonth), endMonth_(endMonth) {
    std::optional<double> resultLine;
    for (const ChartRow& r : chart)
        if (r.code.size() == 4 && r.name == kVillageResult && r.line) resultLine = r.line;
    if (!resultLine) return;
    // the ancestors of the row in hand: codes and kinds, and whether it is 收益分配
    struct Parent {
        QString code;
        Kind kind;
        bool distribution;
    };
    // Entries are popped until the last one is a proper prefix of the row's code, which leaves the
    // nearest ancestor at the back; after 5001 and 500101, a row 5002 empties the stack. This
    // needs the chart to list an account before its sub-accounts.
    std::vector<Parent> path;
    for (const ChartRow& r : chart) {
        if (r.code.isEmpty()) continue;
        while (!path.empty() && (!r.code.startsWith(path.back().code) || r.code == path.back().code)) path.pop_back();
        Kind kind = Kind::Outside;
        bool distribution = false;
        // A row without an ancestor on the stack is judged like a level-1 row, by its own category
        // and line. The category is tested first, so a 损益类 account is income even on the line of
        // 本年收益.
        if (r.code.size() == 4 || path.empty()) {
            if (r.category.contains(kResultCategory)) kind = Kind::Income;
            else if (r.line == resultLine) {
                kind = Kind::Result;
                distribution = r.name == kDistribution;
            }
        } else if (path.back().distribution && path.back().code.size() == 4) {
            // a sub-account of 收益分配 by what its name says it distributes
            const QString& n = r.name;
            // The first matching word decides: a name holding both 未分配 and 公积 stays Result.
            if (n.contains(QStringLiteral("未分配")) || n.contains(QStringLiteral("损益调整"))) kind = Kind::Result;
            else if (n.contains(QStringLiteral("公积")) || n.contains(QStringLiteral("公益"))) kind = Kind::Reserve;
            else if (n.contains(QStringLiteral("福利"))) kind = Kind::Welfare;
            else if (n.contains(QStringLiteral("投资"))) kind = Kind::Investors;
            else if (n.contains(QStringLiteral("农户"))) kind = Kind::Households;
            else kind = Kind::OtherDistribution;
        } else {
            // Deeper accounts take the kind of their parent whatever their names say, because the
            // distribution mark is not passed on to sub-accounts.
            kind = path.back().kind;
        }
        path.push_back({r.code, kind, distribution});
        // A repeated code keeps the kind of its first row.
        if (!kinds_.contains(r.code)) kinds_.insert(r.code, kind);
    }
}

// A code missing from the chart takes the kind of its nearest listed ancestor: with 3201 and
// 320101 in the chart, 32010105 is treated as 320101.
VillageDistribution::Kind VillageDistribution::kindOf(const QString& code) const {
    // the longest code of the chart the line's code begins with
    for (qsizetype n = code.size(); n > 0; --n) {
        const auto it = kinds_.constFind(code.left(n));
        if (it != kinds_.cend()) return *it;
    }
    return Kind::Outside;
}

// Income accounts count here as well, since results of earlier years that still stand on them are
// part of the undistributed income.
void VillageDistribution::opening(const QString& code, Amount movement) {
    const Kind k = kindOf(code);
    if (k != Kind::Outside) opening_ += movement;
}

void VillageDistribution::add(const QString& voucher, bool earlier, int month, const QString& code, Amount movement) {
    if (kinds_.isEmpty()) return;
    const Kind k = kindOf(code);
    // Lines of earlier years go straight into the opening balance and neither open nor settle a
    // voucher.
    if (earlier) {
        if (k != Kind::Outside) opening_ += movement;
        return;
    }
    if (open_ && voucher != voucher_) close();
    if (!open_) {
        open_ = true;
        voucher_ = voucher;
    }
    // Such a line is not stored; it only marks that the voucher reaches beyond the result and
    // distribution accounts. Without that mark close() drops the voucher's pending lines as a mere
    // shift among them.
    if (k == Kind::Outside || k == Kind::Income) outside_ = true;
    else pending_.push_back({k, month, movement});
}

// Works only while the voucher is the open one: after its first add() and before the first add()
// of the next voucher or a call of lines().
void VillageDistribution::leaveOut(const QString& voucher) {
    if (open_ && voucher == voucher_) leftOut_ = true;
}

void VillageDistribution::close() {
    if (!open_) return;
    if (!leftOut_ && outside_)
        for (const Pending& p : pending_) {
            int line = kOtherTransferLine;
            switch (p.kind) {
            case Kind::Reserve: line = 25; break;
            case Kind::Welfare: line = 26; break;
            case Kind::Investors: line = 27; break;
            case Kind::Households: line = 28; break;
            case Kind::OtherDistribution: line = 29; break;
            // The first two kinds are never put into the pending list; Result keeps the line set
            // above.
            case Kind::Outside:
            case Kind::Income:
            case Kind::Result: break;
            }
            // a distribution is a debit, what comes in a credit
            const Amount a = line == kOtherTransferLine ? -p.movement : p.movement;
            Amounts& l = lines_[line];
            l.year += a;
            if (p.month >= startMonth_ && p.month <= endMonth_) l.period += a;
        }
    open_ = leftOut_ = outside_ = false;
    pending_.clear();
}

std::map<int, VillageDistribution::Amounts> VillageDistribution::lines() {
    close();
    std::map<int, Amounts> out = lines_;
    if (!kinds_.isEmpty()) {
        Amounts& o = out[kOpeningUndistributedLine];
        // The opening is held as debit − credit, so a credit balance of 1000 is −1000 there and is
        // turned to show as 1000.
        o.year = -opening_;
        if (startMonth_ == 1) o.period = o.year;
    }
    return out;
}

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

// The checks run in a fixed order: missing chart columns, then an empty period, then repeated
// codes. An incomplete chart is thus reported even when the period has no vouchers, a repeated
// code only when it has some.
ActivityLines computeActivityLines(ActivityLayout layout, const std::vector<ResultAccount>& chart,
                                   const std::vector<ResultVoucherLine>& lines, const ResultPeriod& period,
                                   const QMap<int, int>& levelDigits, bool nonProfit) {
    ActivityLines out;
    auto stop = [&](const QString& m) {
        out.stopped = true;
        out.message = m;
        // A repeated code is found after some lines already have entries, so they are removed
        // before returning.
        out.lines.clear();
        return out;
    };
    for (const ResultAccount& a : chart) {
        if (a.code.isEmpty()) break;
        // Level-1 rows of any category are checked, not just those of the statement's categories.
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
        // A repeat ends the computation here, while the income statement skips it.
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
    // Insertion into a QHash may move its values, so the returned reference must not be used after
    // another call that could insert. The loops below do not call this again while walking a path.
    auto pathOf = [&](const QString& code) -> const std::vector<int>& {
        auto it = paths.find(code);
        if (it != paths.end()) return *it;
        std::vector<int> p;
        for (int j : prefixLengths(int(code.size()), levelDigits))
            if (auto m = index.constFind(code.left(j)); m != index.constEnd()) p.push_back(*m);
        return *paths.insert(code, p);
    };
    NetAssetAccounts netAssets;
    // Must be finished before the accumulator is built, which takes its own copy of the accounts.
    for (const ResultAccount& a : chart) netAssets.consider(a.code, a.name);
    NetAssetTransfers transfers(netAssets, period.startMonth, period.endMonth);
    for (const ResultVoucherLine* l : selected) {
        const bool inPeriod = l->month >= period.startMonth && l->month <= period.endMonth;
        const bool onStatement = index.contains(l->code.left(4));
        // Done before off-statement lines are skipped, because lines on net asset accounts need
        // not be on the statement and would otherwise be lost to the transfers.
        transfers.add(l->voucher, l->month, l->code, l->name, l->movement(), onStatement);
        if (!onStatement) continue;
        // The category of the exact account posted to decides, and the restricted part then goes
        // to its whole path. If 410101 is restricted and its parent 4101 is not, a posting of 300
        // to 410101 adds 300 to both the total and the restricted amounts of each.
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
    out.transferPeriod = transfers.period();
    out.transferYear = transfers.year();
    if (!nonProfit) return out;
    for (std::size_t k = 0; k < members.size(); ++k) {
        const ResultAccount& a = *members[k];
        // Only accounts below level 1 can lack a line here, since a level-1 row without one has
        // already stopped the computation.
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

} // namespace accounting
