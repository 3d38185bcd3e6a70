/*
 * Decides from the account names and categories of a voucher's lines whether its save treats it as
 * ordinary, as a closing or as refused. closingRule asks profitTable first, and any answer but
 * Ordinary is final; only then does it try the result accounts of the accounting system.
 * closingRuleMessage puts the two refusals into words. No state is kept between calls.
 */
#include "database/vouchers/closingrule.h"

#include <QStringList>

namespace dbvouchers {

namespace {

// The whole category has to match, so "损益类（限定性）" is not taken for "损益类". A line without a category
// matches nothing.
bool isOneOf(const std::optional<QString>& category, std::initializer_list<const char*> names) {
    if (!category) return false;
    for (const char* n : names)
        if (*category == QString::fromUtf8(n)) return true;
    return false;
}

// The names of the account a system closes its results into; none for system 1, whose
// 本年利润 the table covers.
QStringList resultAccountNames(common::AccountingSystem system) {
    switch (system) {
    case common::AccountingSystem::NonProfit: return {QStringLiteral("非限定性净资产"), QStringLiteral("限定性净资产")};
    case common::AccountingSystem::Government: return {QStringLiteral("本期盈余")};
    case common::AccountingSystem::VillageCollective: return {QStringLiteral("本年收益")};
    case common::AccountingSystem::SmallEnterprise: break;
    }
    return {};
}

bool containsAny(const QString& text, const QStringList& parts) {
    for (const QString& p : parts)
        if (text.contains(p)) return true;
    return false;
}

// The flags are gathered over all lines before anything is decided, so the order of the lines does
// not matter. A profit line never counts as its own counterpart: its category cannot set
// otherBalance or otherEquity. Lines of 本年利润, 损益类 and 资产类 together give ProfitMixed; without the
// 损益类 line they give ProfitAgainstBalance.
ClosingRule profitTable(const std::vector<RuleLine>& lines) {
    const QString profit = QStringLiteral("本年利润");
    bool hasProfit = false, hasLoss = false, otherBalance = false, otherEquity = false;
    for (const RuleLine& l : lines) {
        const bool isProfit = l.name.contains(profit);
        hasProfit = hasProfit || isProfit;
        if (isOneOf(l.category, {"损益类"})) hasLoss = true;
        if (!isProfit) {
            if (isOneOf(l.category, {"资产类", "负债类", "成本类"})) otherBalance = true;
            if (isOneOf(l.category, {"权益类"})) otherEquity = true;
        }
    }
    if (!hasProfit) return ClosingRule::Ordinary;
    // Beside 损益类 lines even 权益类 makes the voucher mixed, while without them 权益类 leaves it
    // ordinary.
    if (hasLoss) return otherBalance || otherEquity ? ClosingRule::ProfitMixed : ClosingRule::Closing;
    return otherBalance ? ClosingRule::ProfitAgainstBalance : ClosingRule::Ordinary;
}

} // namespace

ClosingRule closingRule(const std::vector<RuleLine>& lines, common::AccountingSystem system) {
    const ClosingRule table = profitTable(lines);
    if (table != ClosingRule::Ordinary) return table;
    const QStringList result = resultAccountNames(system);
    if (result.isEmpty()) return table;
    int resultLines = 0, lossLines = 0;
    for (const RuleLine& l : lines) {
        // The name is tested before the category, so a result account counts as one whatever its
        // category. The first line that is neither kind, an unknown code for instance, settles the
        // voucher as ordinary.
        if (containsAny(l.name, result)) ++resultLines;
        else if (isOneOf(l.category, {"损益类", "损益类（限定性）", "收入类", "费用类"})) ++lossLines;
        else return table;
    }
    // Both kinds are needed: a voucher that only moves sums between result accounts stays
    // ordinary.
    return resultLines > 0 && lossLines > 0 ? ClosingRule::Closing : table;
}

QString closingRuleMessage(ClosingRule rule) {
    const QString tail = QStringLiteral("只使用在损益结转凭证中，或将本年利润余额转入到利润分配时使用，其他情况请勿使用本年利润科目。");
    switch (rule) {
    case ClosingRule::ProfitAgainstBalance:
        return QStringLiteral("异常提示：发现当前凭证分录使用了本年利润科目，但对方科目不是损益科目，是资产、负债、或成本类科目。"
                              "根据本软件录入规则：本年利润科目") +
               tail + QStringLiteral(" 保存暂停，请修改凭证后重新保存。");
    case ClosingRule::ProfitMixed:
        return QStringLiteral("异常提示：发现当前凭证分录使用了本年利润科目和损益类科目，可能是损益结转凭证，但对方科目同时包含："
                              "资产、负债、或成本类科目。根据本软件录入规则：本年利润科目") +
               tail + QStringLiteral("如果是损益结转凭证，请勿将不是损益结转的其他业务做到同一张凭证中。") +
               QStringLiteral("保存暂停，请修改凭证后重新保存。");
    case ClosingRule::Ordinary:
    case ClosingRule::Closing: break;
    }
    return QString();
}

} // namespace dbvouchers
