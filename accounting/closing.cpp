/*
 * Turns balance rows into the draft lines that close profit-and-loss accounts for a month, and
 * supplies the checks, messages and write order that go with them. A caller builds a PassRules
 * with one of the two rule functions and hands it to runPass, which walks the rows in tree order.
 * Each first-level row opens a group line, the leaves below it add lines that reverse their
 * balances, and the group line finally takes the opposite total. Groups holds that running state
 * for the length of one pass.
 */
#include "accounting/closing.h"

namespace vouchers::closing {

using balances::BalanceRow;
using common::AccountingSystem;
using common::Amount;

namespace {

QString requiredMessage(const QString& account) {
    return QStringLiteral("错误提示： 发现科目设置表中没有损益结转必需的科目： %1 科目，请在科目设置表中添加此科目后再运行本过程。").arg(account);
}

// The group state of one pass.
class Groups {
public:
    // The vector stays the caller's and may already hold lines: a pass appends to it and erases
    // only a group line it opened itself.
    explicit Groups(std::vector<GroupedLine>& lines) : lines_(lines) {}

    void open(GroupedLine line) {
        // The previous group must be settled first, because settling may erase its line and the
        // new index is taken from the size afterwards.
        close();
        line.group = true;
        lines_.push_back(std::move(line));
        // An index rather than a pointer, since later push_back calls may move the elements.
        group_ = int(lines_.size()) - 1;
    }
    void add(GroupedLine line, Amount toGroup) {
        lines_.push_back(std::move(line));
        // Signed from the group line's view: positive asks for a credit there, negative for a
        // debit. The amount counts towards the group opened last, so a first-level row has to
        // precede its sub-accounts.
        total_ += toGroup;
        details_ = true;
    }
    // A group without lines loses its line; otherwise the group line balances the group.
    void close() {
        // With no group open there is nothing to settle, which covers the first open of a pass and
        // a pass that read no first-level row.
        if (group_ < 0) return;
        if (!details_) {
            lines_.erase(lines_.begin() + group_);
        } else {
            DraftLine& g = lines_[std::size_t(group_)].line;
            // Lines debiting 500 and crediting 300 give a total of 200, so the group line is
            // credited 200; a lone credit of 300 gives -300 and a group debit of 300.
            if (total_ >= Amount()) g.credit = total_;
            else g.debit = -total_;
        }
        group_ = -1;
        details_ = false;
        total_ = Amount();
    }

private:
    std::vector<GroupedLine>& lines_;
    int group_ = -1;
    bool details_ = false;
    Amount total_;
};

} // namespace

PassRules firstPassRules(int month, bool items, const balances::ResultAccount& result) {
    // Static, so the lambdas below can use the strings without capturing them and still be called
    // after this function returns.
    static const QString income = QStringLiteral("收入类"), expense = QStringLiteral("费用类"),
                         profitLoss = QStringLiteral("损益类");
    PassRules r;
    r.month = month;
    r.items = items;
    r.reads = [](const BalanceRow& row) {
        const QString c = row.category.trimmed();
        return c == income || c == expense || c == profitLoss;
    };
    // The result account is captured by value, so the rules do not depend on the caller's object
    // staying alive.
    r.group = [result](const BalanceRow& row) {
        GroupedLine g;
        g.result = row.category.trimmed() == profitLoss ? ResultKind::Profit : ResultKind::Surplus;
        g.line.summary = row.name.trimmed();
        g.line.code = g.result == ResultKind::Profit ? result.profitCode : result.surplusCode;
        return g;
    };
    r.detail = [](const BalanceRow& row, QString* summary) {
        const QString c = row.category.trimmed();
        *summary = c == income ? QStringLiteral("收入结转") : c == expense ? QStringLiteral("费用结转") : QStringLiteral("损益结转");
        return true;
    };
    return r;
}

PassRules restrictedPassRules(int month, bool items, const balances::ResultAccount& result,
                              std::function<bool(const BalanceRow&)> reads) {
    static const QString restricted = QStringLiteral("损益类（限定性）");
    PassRules r;
    r.month = month;
    r.items = items;
    r.reads = std::move(reads);
    r.group = [code = result.restrictedCode](const BalanceRow& row) {
        GroupedLine g;
        g.result = ResultKind::Restricted;
        g.line.summary = row.name.trimmed() + QStringLiteral("（限定性）");
        g.line.code = code;
        return g;
    };
    r.detail = [](const BalanceRow& row, QString* summary) {
        *summary = QStringLiteral("损益结转（限定性）");
        // Judged per row and apart from the reads rule: a first-level account of another category
        // can open the group while only its restricted rows add lines.
        return row.category.trimmed() == restricted;
    };
    return r;
}

bool runPass(const std::vector<BalanceRow>& rows, const PassRules& rules, std::vector<GroupedLine>& lines) {
    Groups groups(lines);
    bool any = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const BalanceRow& row = rows[i];
        if (!rules.reads(row)) continue;
        // A first-level account without rows below it passes here and is also a leaf, so it yields
        // both a group line and a detail line.
        if (row.key.size() == 5) {
            GroupedLine g = rules.group(row);
            g.line.summary = QStringLiteral("结转%1月份").arg(rules.month) + g.line.summary;
            groups.open(std::move(g));
        }
        const bool itemRow = rules.items && row.kind != balances::RowKind::Account;
        // A row is a leaf when the next key is no longer than its own: with key lengths 5, 8, 8, 5
        // the two middle rows are leaves, and so is the last. The neighbour is taken from all
        // rows, including those the reads rule refuses, so the list must be in tree order.
        const bool leaf = i + 1 >= rows.size() || rows[i + 1].key.size() <= row.key.size() || itemRow;
        const Amount debit = row.figures.closingDebit, credit = row.figures.closingCredit;
        const bool balance = !debit.isZero() || !credit.isZero();
        QString summary;
        if (!leaf || !balance || !rules.detail(row, &summary)) continue;
        GroupedLine d;
        d.line.summary = QStringLiteral("%1月份").arg(rules.month) + summary;
        d.line.code = row.code;
        if (itemRow) d.line.item = row.item;
        // The balance is reversed on the opposite side: a 借 account with 300 is credited 300 and
        // passes -300 to the group. Any direction other than 借 is handled as 贷.
        if (row.direction.trimmed() == QStringLiteral("借")) {
            d.line.credit = debit;
            groups.add(std::move(d), -debit);
        } else {
            d.line.debit = credit;
            groups.add(std::move(d), credit);
        }
        any = true;
    }
    // No further row opens a group, so the last one is settled here.
    groups.close();
    return any;
}

QString missingResultMessage(ResultKind which, AccountingSystem system) {
    switch (which) {
    case ResultKind::Surplus: return requiredMessage(QStringLiteral("本期盈余"));
    case ResultKind::Restricted:
        return QStringLiteral("错误提示： 发现科目设置表中没有损益结转可能用到的科目： 限定性净资产 科目，建议保留或增加此科目。");
    // Only the profit account goes by a different name from system to system, so it alone goes on
    // to the second switch.
    case ResultKind::Profit: break;
    }
    switch (system) {
    case AccountingSystem::NonProfit:
        return QStringLiteral("错误提示： 发现科目设置表中没有损益结转必需的科目： 非限定性净资产 科目，请在科目设置表中添加此科目后再重新运行本过程。");
    case AccountingSystem::VillageCollective: return requiredMessage(QStringLiteral("本年收益"));
    case AccountingSystem::SmallEnterprise:
    case AccountingSystem::Government: break;
    }
    return requiredMessage(QStringLiteral("本年利润"));
}

QString nothingToCloseMessage() {
    return QStringLiteral("提示： 未找到需要结转的损益科目余额，可能已经结转过或损益科目在结转前无余额。");
}

bool isProfitAndLossCategory(const QString& category) {
    const QString c = category.trimmed();
    return c == QStringLiteral("损益类") || c == QStringLiteral("损益类（限定性）") || c == QStringLiteral("收入类") ||
           c == QStringLiteral("费用类");
}

QString laterClosingRefusal(int year, int month, const std::vector<StoredClosing>& closings) {
    const StoredClosing* first = nullptr;
    for (const StoredClosing& c : closings) {
        if (c.year < year || (c.year == year && c.month <= month)) continue;
        // Keeps the earliest later closing: for month 3, with closings stored for months 5 and 4,
        // the message names month 4. Within one month the first listed stays.
        if (!first || c.year < first->year || (c.year == first->year && c.month < first->month)) first = &c;
    }
    if (!first) return QString();
    // QString::arg replaces every occurrence of the lowest marker, so five calls also fill the
    // repeated %4 and %5.
    return QStringLiteral("提示：%1 年 %2 月已有损益结转凭证 %3。结转的是累计的余额，以后月份的结转凭证存在时结转 %4 年 %5 月会重复结转。"
                          "请先删除 %4 年 %5 月以后各月的损益结转凭证，再按月份顺序重新结转。没有生成结转凭证。")
        .arg(first->year)
        .arg(first->month)
        .arg(first->number.trimmed())
        .arg(year)
        .arg(month);
}

// Yields a permutation of the indexes in which a negative net met at a zero running sum waits
// until the sum is zero again. Nets -5, 2, 3 come out as 1, 2, 0. Each round of the loop adds
// exactly one index, so it ends.
std::vector<std::size_t> writeOrder(const std::vector<Amount>& nets) {
    std::vector<std::size_t> out;
    out.reserve(nets.size());
    Amount sum;
    constexpr std::size_t kNone = std::size_t(-1);
    std::size_t held = kNone;
    std::size_t next = 0;
    while (out.size() < nets.size()) {
        if (held != kNone && sum.isZero()) {
            out.push_back(held);
            held = kNone;
            continue;
        }
        if (held == kNone && sum.isZero() && next < nets.size() && nets[next] < Amount()) {
            held = next;
            // The held net is counted at once, so a zero sum later means the nets written since,
            // together with the held one, balance.
            sum += nets[next];
            ++next;
        }
        // Only one index waits at a time; a further negative net met meanwhile is written in its
        // turn.
        if (next < nets.size()) {
            out.push_back(next);
            sum += nets[next];
            ++next;
        } else if (held != kNone) {
            // The nets ran out before the sum returned to zero, so the held index goes last: -5, 2
            // gives 1, 0.
            out.push_back(held);
            held = kNone;
        }
    }
    return out;
}

} // namespace vouchers::closing
