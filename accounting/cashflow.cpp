#include "accounting/cashflow.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>

namespace accounting {

namespace {

constexpr int kWindow = kCashFlowWindow;
constexpr double kSmallLine = 0.2;        // lines below this share of the cash amount are passed over

// A group of account-name patterns, each matching a name that contains it; the first group
// of a table that matches gives the item.
struct Group {
    QStringList names;
    int item;
    double debitAbove = -1;   // interest groups: only when the counter-entry's debit is above this
};

QStringList words(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* s : list) out << QString::fromUtf8(s);
    return out;
}

int classify(const std::vector<Group>& table, const QString& name, double debit, int fallback) {
    for (const Group& g : table) {
        if (g.debitAbove >= 0 && !(debit > g.debitAbove)) continue;
        for (const QString& p : g.names)
            if (name.contains(p)) return g.item;
    }
    return fallback;
}

const QStringList& payroll(bool nonProfit) {
    static const QStringList small = words({"社会保障费", "住房补贴", "津贴", "社保", "奖金", "生育保险", "劳动保护费", "医保",
                                            "医疗保险金", "公积金", "待业保险", "职工保险", "养老保险", "社会保险", "福利费",
                                            "薪酬", "工资"});
    // The non-profit list names 住房公积金 where the small-enterprise one takes any 公积金.
    static const QStringList np = [] {
        QStringList l = small;
        l[l.indexOf(QStringLiteral("公积金"))] = QStringLiteral("住房公积金");
        return l;
    }();
    return nonProfit ? np : small;
}

QStringList purchases() {
    return words({"存货", "劳务费", "产成品", "开发成本", "工程施工", "进项税", "主营业务成本", "制造费用", "生产成本", "应付票据",
                  "应付帐款", "应付账款", "库存商品", "在产品", "低值易", "周转材", "原材料", "预付"});
}

const std::vector<Group>& outflowTable() {
    static const std::vector<Group> t = {
        {payroll(false), 4},
        {words({"防洪费", "残保金", "残疾人保障金", "矿产资源补偿费", "契税", "消费税", "河道基金", "教育费附加", "城建税", "资源税",
                "土地使用税", "车船使用税", "房产税", "土地增值税", "印花税", "所得税", "其他应交款", "应缴税费", "税费", "税金"}),
         5},
        {words({"利息"}), 17, 200},
        {words({"借款费用"}), 17, 200},
        {words({"实收资本"}), 15},
        {purchases(), 3},
        {words({"费用", "支出", "内部往来", "其他应付", "其他应收"}), 6},
        {words({"投资"}), 11},
        {words({"固定资产清理"}), 10},
        {words({"无形资产", "在建工程", "工程物资", "固定资产"}), 12},
        {words({"长期应付款", "长期借款", "短期借款"}), 16},
        {words({"应付股利", "应付利润", "利润分配"}), 18},
    };
    return t;
}

const std::vector<Group>& inflowTable() {
    static const std::vector<Group> t = {
        {words({"销项税", "其他业务收入", "主营业务收入", "预收帐款", "预收账款", "坏帐准备", "坏账准备", "应收帐款", "应收账款",
                "应收票据", "产成品", "开发成本", "工程施工", "制造费用", "生产成本", "库存商品"}),
         1},
        {words({"长期股权投资", "长期债权投资", "长期债券投资", "短期投资"}), 8},
        {words({"应收股利", "应收利息", "投资收益"}), 9},
        {words({"累计折旧", "无形资产", "在建工程", "工程物资", "固定资产", "固定资产清理"}), 10},
        {words({"长期应付款", "长期借款", "短期借款", "应付票据"}), 14},
        {words({"资本公积", "股本", "实收资本"}), 15},
        {words({"营业外收入", "周转材料", "费用", "内部往来", "其他应付", "其他应收", "低值易", "原材料", "预付"}), 2},
        {words({"其他货币资金", "银行存款", "现金"}), 6},
    };
    return t;
}

const std::vector<Group>& outflowTableNonProfit() {
    static const std::vector<Group> t = {
        {words({"捐赠支出"}), 14},
        {payroll(true), 15},
        {words({"利息"}), 52, 500},
        {words({"借款费用"}), 52, 500},
        {QStringList(purchases()) << QStringLiteral("业务活动成本"), 16},
        {words({"费用", "支出", "内部往来", "其他应付", "其他应收"}), 19},
        {words({"投资"}), 36},
        {words({"固定资产清理"}), 27},
        {words({"无形资产", "在建工程", "工程物资", "固定资产"}), 35},
        {words({"受托代理资产", "文物文化资产"}), 39},
        {words({"长期应付款", "长期借款", "短期借款"}), 51},
        {words({"募款活动费"}), 55},
    };
    return t;
}

// The non-profit inflow table also reads the counter-entry's 摘要; two groups decide by it
// or by the income behind a receivable.
constexpr int kBySummary = -1;   // 2 for a fee, 3 for a service, 4 otherwise
constexpr int kLookBack = -2;    // 2 for a fee, else the income that raised the receivable

struct SummaryGroup {
    QStringList names, summaries;
    int item;
};

const QStringList& receivables() {
    static const QStringList r = words({"坏帐准备", "坏账准备", "应收款项", "应收帐款", "应收账款", "应收票据"});
    return r;
}

const std::vector<SummaryGroup>& inflowTableNonProfit() {
    static const std::vector<SummaryGroup> t = {
        {words({"捐赠"}), words({"捐助", "捐款", "捐赠"}), 1},
        {words({"会费"}), words({"会员费", "会费"}), 2},
        {words({"服务"}), {}, 3},
        {words({"政府补助收入"}), {}, 5},
        {words({"其他收入"}), {}, 8},
        {words({"应收股利", "应收利息", "投资收益"}), {}, 26},
        {words({"投资"}), {}, 25},
        {words({"累计折旧", "无形资产", "在建工程", "工程物资", "固定资产", "固定资产清理"}), {}, 27},
        {words({"长期应付款", "长期借款", "短期借款", "应付票据"}), {}, 45},
        {words({"资本公积", "股本", "实收资本"}), {}, 30},
        {words({"营业外收入", "周转材料", "费用", "内部往来", "其他应付", "其他应收", "低值易", "原材料", "预付"}), {}, 8},
        {words({"其他货币资金", "银行存款", "现金"}), {}, 19},
        {words({"销售"}), {}, 4},
        {words({"预收款项", "预收帐款", "预收账款", "存货", "产成品", "库存商品"}), {}, kBySummary},
        {receivables(), {}, kLookBack},
    };
    return t;
}

bool containsAny(const QString& text, const QStringList& patterns) {
    for (const QString& p : patterns)
        if (text.contains(p)) return true;
    return false;
}

// The item an income credit names, 0 when none.
int incomeItem(const QString& name) {
    if (name.contains(QStringLiteral("政府补助收入"))) return 5;
    if (name.contains(QStringLiteral("捐赠"))) return 1;
    if (name.contains(QStringLiteral("会费"))) return 2;
    if (name.contains(QStringLiteral("服务"))) return 3;
    if (name.contains(QStringLiteral("主营业务收入")) || name.contains(QStringLiteral("销售"))) return 4;
    return 0;
}

// A receivable collected in cash, in both formats: a membership fee by its 摘要, else the
// income that raised it (0 when none).
int collectedReceivable(const QString& summary, const std::function<int()>& raised) {
    if (summary.contains(QStringLiteral("会员费")) || summary.contains(QStringLiteral("会费"))) return 2;
    return raised();
}

int inflowItemNonProfitAt(std::span<const CashFlowRow> lines, const CashFlowTexts& texts, int j,
                          const ReceivableIncome*& index, std::optional<ReceivableIncome>& store) {
    const QString name = texts.name(j), summary = texts.summary(j);
    for (const SummaryGroup& g : inflowTableNonProfit()) {
        if (!containsAny(name, g.names) && !containsAny(summary, g.summaries)) continue;
        if (g.item == kBySummary) {
            if (summary.contains(QStringLiteral("会费"))) return 2;
            if (summary.contains(QStringLiteral("服务"))) return 3;
            return 4;
        }
        if (g.item == kLookBack)
            return collectedReceivable(summary, [&] {
                if (!index) {
                    ReceivableIncome& built = store.emplace();
                    for (int r = 0; r < int(lines.size()); ++r) {
                        const CashFlowRow& l = lines[std::size_t(r)];
                        // a line with both sides or none is neither a debit nor a credit
                        built.add(l.hasDebit == l.hasCredit ? QString() : texts.name(r), l.hasDebit, l.hasCredit);
                    }
                    index = &built;
                }
                return index->itemFor(j, name);
            });
        return g.item;
    }
    return 8;
}

} // namespace

const ReceivableIncome::Kind& ReceivableIncome::kindOf(const QString& name) {
    if (const auto it = kinds_.constFind(name); it != kinds_.cend()) return *it;
    if (kinds_.size() >= (1 << 16)) kinds_.clear();   // a file of ever new names costs no more than unkept
    Kind k;
    k.receivable = containsAny(name, receivables());
    if (name.contains(QStringLiteral("收入"))) k.income = incomeItem(name);
    return *kinds_.insert(name, k);
}

void ReceivableIncome::add(const QString& name, bool hasDebit, bool hasCredit) {
    const qint64 line = size_++;
    if (hasDebit == hasCredit) return;
    const Kind& k = kindOf(name);
    if (hasDebit) {
        if (k.receivable) debits_[name].push_back(line);
    } else if (k.income) {
        income_.push_back({line, k.income});
    }
}

// Indexed as the lines come, so a collection costs two searches instead of a walk back to the
// first line: the last income credit before the collection bounds the debits that can reach one.
int ReceivableIncome::itemFor(qint64 collection, const QString& name) const {
    auto last = std::lower_bound(income_.begin(), income_.end(), collection,
                                 [](const Income& x, qint64 line) { return x.line < line; });
    if (last == income_.begin()) return 0;
    const qint64 lastIncome = std::prev(last)->line;
    const auto d = debits_.constFind(name);
    if (d == debits_.cend()) return 0;
    auto k = std::lower_bound(d->begin(), d->end(), lastIncome);
    if (k == d->begin()) return 0;
    const qint64 debit = *std::prev(k);
    auto first = std::upper_bound(income_.begin(), income_.end(), debit,
                                  [](qint64 line, const Income& x) { return line < x.line; });
    return first->item;
}

const QStringList& receivableIncomeNameParts() {
    static const QStringList parts = QStringList{QStringLiteral("收入")} + receivables();
    return parts;
}

namespace {

// What the passes read of a line (an empty side reads as zero). The comparisons run on the
// amounts as the cells hold them: a cent amount's double is the double of its two-decimal cell.
bool hasDebit(const CashFlowRow& l) { return l.hasDebit; }
bool hasCredit(const CashFlowRow& l) { return l.hasCredit; }
common::Amount debitOf(const CashFlowRow& l) { return l.debit; }
common::Amount creditOf(const CashFlowRow& l) { return l.credit; }
bool hasVoucher(const CashFlowRow& l) { return l.hasVoucher; }
bool sameVoucher(const CashFlowRow& a, const CashFlowRow& b) { return a.voucher == b.voucher; }

// The two passes, shared by both statements; the counter-entry test, the classification and
// the item at the end of the data differ.
struct Rules {
    std::function<bool(const CashFlowRow&, double a)> outflowCounter, inflowCounter;
    std::function<int(int row)> outflowItem, inflowItem;
    int endOfDataItem;
    bool zeroAmounts = false;   // cash lines of amount 0 are classified too
};

CashFlowItems run(std::span<const CashFlowRow> lines, const Rules& rules) {
    const int n = int(lines.size());
    CashFlowItems out(static_cast<std::size_t>(n));
    auto at = [&](int r) -> const CashFlowRow& { return lines[std::size_t(r)]; };
    auto filled = [&](int r) { return at(r).hasItem || out[std::size_t(r)].has_value(); };
    // Rows of one voucher share the month and the number; the year is not compared, and a
    // row without a date belongs to no voucher.
    auto same = [&](int a, int b) {
        if (a < 0 || b < 0 || a >= n || b >= n) return false;
        return at(a).month != 0 && at(a).month == at(b).month && sameVoucher(at(a), at(b));
    };
    auto balanceStep = [&](int i, common::Amount& balance) {
        const common::Amount d = debitOf(at(i)) - creditOf(at(i));
        balance = i == 0 || !same(i - 1, i) ? d : balance + d;
    };
    // Runs the window of row i; `skipOf` gives the amount the small-line skip compares.
    enum class Scan { None, Found, EndOfData };
    auto scan = [&](int i, bool forward, double a, bool inflow, int* item) {
        const int last = forward ? std::min(i + kWindow, n - 1) : std::max(i - kWindow, 0);
        const int step = forward ? 1 : -1;
        for (int j = i + step; forward ? j <= last : j >= last; j += step) {
            const CashFlowRow& l = at(j);
            if (inflow && l.month == 0 && !hasVoucher(l) && !l.hasCode) {
                *item = rules.endOfDataItem;
                return Scan::EndOfData;
            }
            const double small = inflow ? creditOf(l).toDouble() : debitOf(l).toDouble();
            if (a > 0 && small > 0 && small / a < kSmallLine && same(j, j + step)) continue;
            if (inflow ? rules.inflowCounter(l, a) : rules.outflowCounter(l, a)) {
                *item = inflow ? rules.inflowItem(j) : rules.outflowItem(j);
                return Scan::Found;
            }
        }
        return Scan::None;
    };

    common::Amount balance;
    for (int i = 0; i < n && at(i).month != 0; ++i) {
        balanceStep(i, balance);
        const CashFlowRow& l = at(i);
        if (!l.cash || hasDebit(l) || !hasCredit(l) || (!rules.zeroAmounts && creditOf(l).isZero()) || filled(i)) continue;
        bool forward;
        if (i == n - 1 || !same(i, i + 1)) forward = false;
        else if (i == 0 || !same(i - 1, i)) forward = true;
        else forward = balance.cents() < 0;
        int item = 0;
        if (scan(i, forward, creditOf(l).toDouble(), false, &item) == Scan::Found) out[std::size_t(i)] = item;
    }
    for (int i = 0; i < n && at(i).month != 0; ++i) {
        balanceStep(i, balance);
        const CashFlowRow& l = at(i);
        if (!l.cash || !hasDebit(l) || (!rules.zeroAmounts && debitOf(l).isZero()) || hasCredit(l) || filled(i)) continue;
        bool forward;
        if (i == 0 || !same(i - 1, i)) forward = true;
        else if (i == n - 1 || !same(i, i + 1)) forward = false;
        else forward = balance.cents() >= 0;
        int item = 0;
        const Scan s = scan(i, forward, debitOf(l).toDouble(), true, &item);
        if (s != Scan::None) out[std::size_t(i)] = item;
        if (s == Scan::EndOfData) break;
    }
    return out;
}

} // namespace

namespace {

// A table's item by name, each name matched once: the tables hold about a hundred patterns,
// while a year's counter-lines name a few thousand accounts over and over. The debit matters
// only through the groups' thresholds, so names are kept per band of them.
class NameItems {
public:
    NameItems(const std::vector<Group>& table, int fallback) : table_(table), fallback_(fallback) {
        for (const Group& g : table)
            if (g.debitAbove >= 0) limits_.push_back(g.debitAbove);
        std::sort(limits_.begin(), limits_.end());
        limits_.erase(std::unique(limits_.begin(), limits_.end()), limits_.end());
        byBand_.resize(limits_.size() + 1);
    }
    int operator()(const QString& name, double debit) {
        // the band fixes every group's `debit > debitAbove` test
        const std::size_t band = std::size_t(std::lower_bound(limits_.begin(), limits_.end(), debit) - limits_.begin());
        QHash<QString, int>& known = byBand_[band];
        if (const auto it = known.constFind(name); it != known.cend()) return *it;
        if (known.size() >= kMaxNames) known.clear();   // a file of ever new names costs no more than unkept
        const int item = classify(table_, name, debit, fallback_);
        known.insert(name, item);
        return item;
    }

private:
    static constexpr qsizetype kMaxNames = 1 << 16;
    const std::vector<Group>& table_;
    int fallback_;
    std::vector<double> limits_;
    std::vector<QHash<QString, int>> byBand_;
};

} // namespace

int outflowItem(const QString& name, common::Amount debit) {
    thread_local NameItems items(outflowTable(), 6);
    return items(name, debit.toDouble());
}
int inflowItem(const QString& name) {
    thread_local NameItems items(inflowTable(), 2);
    return items(name, 0);
}
int outflowItemNonProfit(const QString& name, common::Amount debit) {
    thread_local NameItems items(outflowTableNonProfit(), 19);
    return items(name, debit.toDouble());
}

namespace {

// The counter tests and the end-of-data item; the caller names the items.
Rules enterpriseCounters() {
    Rules r;
    r.outflowCounter = [](const CashFlowRow& l, double a) {
        const double g = creditOf(l).toDouble();
        return (hasDebit(l) && !hasCredit(l)) || (g < 0 && a > 0) || (g > 0 && a < 0);
    };
    r.inflowCounter = [](const CashFlowRow& l, double a) {
        const double d = debitOf(l).toDouble();
        return (!hasDebit(l) && hasCredit(l)) || (d < 0 && a > 0) || (d > 0 && a < 0);
    };
    r.endOfDataItem = 2;
    return r;
}

// The counter-entry on the cash line's own side: only a red-ink line of exactly its size.
Rules nonProfitCounters(Rules r) {
    r.outflowCounter = [](const CashFlowRow& l, double a) { return (hasDebit(l) && !hasCredit(l)) || -creditOf(l).toDouble() == a; };
    r.inflowCounter = [](const CashFlowRow& l, double a) { return (!hasDebit(l) && hasCredit(l)) || -debitOf(l).toDouble() == a; };
    r.endOfDataItem = 8;
    return r;
}

// The compact form of lines given in full, with their texts asked for from them.
std::vector<CashFlowRow> rowsOf(const std::vector<CashFlowLine>& lines) {
    std::vector<CashFlowRow> rows(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const CashFlowLine& l = lines[i];
        CashFlowRow& r = rows[i];
        r.debit = l.debit.value_or(common::Amount());
        r.credit = l.credit.value_or(common::Amount());
        r.hasDebit = l.debit.has_value();
        r.hasCredit = l.credit.has_value();
        r.voucher = i > 0 && l.voucher == lines[i - 1].voucher ? rows[i - 1].voucher : int(i);
        r.hasVoucher = !l.voucher.isEmpty();
        r.month = l.month;
        r.hasCode = l.hasCode;
        r.cash = l.cash;
        r.hasItem = l.hasItem;
    }
    return rows;
}

CashFlowTexts textsOf(const std::vector<CashFlowLine>& lines) {
    return {[&lines](int j) { return lines[std::size_t(j)].name; }, [&lines](int j) { return lines[std::size_t(j)].summary; }};
}

// The database account sets' non-profit inflow table: account names only, the revenue group
// refined by the counter-entry's 摘要; a collected receivable goes by the income that raised it
// first (`raised`), as in the workbook's table.
int inflowItemNonProfitDb(const CashFlowLine& l, const std::function<int()>& raised) {
    static const std::vector<Group> before = {
        {words({"捐赠"}), 1}, {words({"会费"}), 2}, {words({"服务"}), 3}, {words({"销售"}), 4}};
    static const QStringList revenue =
        words({"销项税", "其他业务收入", "主营业务收入", "预收帐款", "预收账款", "坏帐准备", "坏账准备", "应收帐款", "应收账款",
               "应收票据", "存货", "产成品", "开发成本", "工程施工", "制造费用", "生产成本", "库存商品"});
    static const std::vector<Group> after = {
        {words({"政府补助收入"}), 5},
        {words({"其他收入"}), 8},
        {words({"应收股利", "应收利息", "投资收益"}), 26},
        {words({"投资"}), 25},
        {words({"累计折旧", "无形资产", "在建工程", "工程物资", "固定资产", "固定资产清理"}), 27},
        {words({"长期应付款", "长期借款", "短期借款", "应付票据"}), 45},
        {words({"资本公积", "股本", "实收资本"}), 30},
        {words({"营业外收入", "周转材料", "费用", "内部往来", "其他应付", "其他应收", "低值易", "原材料", "预付"}), 8},
        {words({"其他货币资金", "银行存款", "现金"}), 19},
    };
    if (const int item = classify(before, l.name, 0, 0)) return item;
    if (containsAny(l.name, receivables()))
        if (const int item = collectedReceivable(l.summary, raised)) return item;
    if (containsAny(l.name, revenue)) {
        if (l.summary.contains(QStringLiteral("会费"))) return 2;
        if (l.summary.contains(QStringLiteral("服务"))) return 3;
        return 4;
    }
    return classify(after, l.name, 0, 8);
}

// The lines with one empty line after them: an inflow scan that runs off the data meets it.
std::vector<CashFlowLine> withEnd(std::vector<CashFlowLine> lines) {
    lines.emplace_back();
    return lines;
}

} // namespace

CashFlowItems markCashFlowItems(const std::vector<CashFlowLine>& lines) { return markCashFlowItems(rowsOf(lines), textsOf(lines)); }

CashFlowItems markCashFlowItems(std::span<const CashFlowRow> lines, const CashFlowTexts& texts) {
    Rules r = enterpriseCounters();
    r.outflowItem = [&](int j) { return outflowItem(texts.name(j), lines[std::size_t(j)].debit); };
    r.inflowItem = [&](int j) { return inflowItem(texts.name(j)); };
    return run(lines, r);
}

CashFlowItems classifyCashFlowEnterprise(std::vector<CashFlowLine> lines) {
    const std::vector<CashFlowLine> all = withEnd(std::move(lines));
    const std::vector<CashFlowRow> rows = rowsOf(all);
    Rules r = enterpriseCounters();
    r.zeroAmounts = true;
    r.outflowItem = [&](int j) { return outflowItem(all[std::size_t(j)].name, rows[std::size_t(j)].debit); };
    r.inflowItem = [&](int j) { return inflowItem(all[std::size_t(j)].name); };
    CashFlowItems out = run(rows, r);
    out.pop_back();
    return out;
}

CashFlowItems classifyCashFlowNonProfit(std::vector<CashFlowLine> lines, const ReceivableIncome& raised, qint64 firstLine) {
    const std::vector<CashFlowLine> all = withEnd(std::move(lines));
    const std::vector<CashFlowRow> rows = rowsOf(all);
    Rules r = nonProfitCounters(Rules{});
    r.zeroAmounts = true;
    r.outflowItem = [&](int j) { return outflowItemNonProfit(all[std::size_t(j)].name, rows[std::size_t(j)].debit); };
    r.inflowItem = [&](int j) {
        const CashFlowLine& l = all[std::size_t(j)];
        return inflowItemNonProfitDb(l, [&] { return raised.itemFor(firstLine + j, l.name); });
    };
    CashFlowItems out = run(rows, r);
    out.pop_back();
    return out;
}

CashFlowItems markCashFlowItemsNonProfit(const std::vector<CashFlowLine>& lines) {
    return markCashFlowItemsNonProfit(rowsOf(lines), textsOf(lines));
}

CashFlowItems markCashFlowItemsNonProfit(std::span<const CashFlowRow> lines, const CashFlowTexts& texts) {
    const ReceivableIncome* index = nullptr;
    std::optional<ReceivableIncome> store;
    Rules r = nonProfitCounters(Rules{});
    r.outflowItem = [&](int j) { return outflowItemNonProfit(texts.name(j), lines[std::size_t(j)].debit); };
    r.inflowItem = [&](int j) { return inflowItemNonProfitAt(lines, texts, j, index, store); };
    return run(lines, r);
}

bool isCashPrefix(common::AccountingSystem system, double prefix) {
    using common::AccountingSystem;
    switch (system) {
    case AccountingSystem::VillageCollective: return prefix <= 1002;
    case AccountingSystem::Government: return prefix <= 1011 || prefix == 1021;
    case AccountingSystem::SmallEnterprise:
    case AccountingSystem::NonProfit: break;
    }
    return prefix <= 1012;
}

bool isCashFlowItem(CashFlowKind kind, double item) {
    if (item != std::floor(item)) return false;
    return kind == CashFlowKind::NonProfit ? item >= 1 && item <= 55 : (item >= 1 && item <= 18) || item == kNoEffectItem;
}

CashBalances cashBalances(const balances::BalanceReport& report) {
    CashBalances out;
    auto isOne = [](const balances::ReportLine& line) { return line.given && line.number && *line.number == 1; };
    for (const balances::BalanceRow& row : report.rows) {
        const QString& k = row.key;
        // level-1 rows only: a sub-account or an item row already counts in its parent
        if (k.size() != 5 || k.at(1) != QLatin1Char('1')) continue;
        if (!isOne(row.lines[1]) && !isOne(row.lines[2])) continue;
        const balances::BalanceFigures& f = row.figures;
        out.yearOpening += f.openingDebit;
        out.periodOpening += f.closingDebit - f.periodDebit + f.periodCredit;
        out.closing += f.closingDebit;
    }
    return out;
}

} // namespace accounting
