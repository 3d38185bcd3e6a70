/*
 * Builds a complete synthetic accounting book in memory for one accounting system. Generator works
 * on chart_, a list in tree order: the rows below an account follow it directly, with higher
 * levels. From classify on, accounts are known by their index in that list, so no row may be added
 * or moved later. The steps depend on each other: load the preset, add sub-accounts, classify the
 * leaves, write openings, post vouchers, hand over the result. Posted lines feed monthNet_, from
 * which each month's closing voucher is made. The free functions check command-line input and make
 * summaries and item names.
 */
#include "tools/bookgen/systembook.h"

#include "accounting/chart.h"
#include "platform/vb/vb.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace bookgen {

// Accounts are checked before lines and the first failure returns, so problem describes one count
// even when both are bad; an empty problem means both can be used. "20" accounts parses but is
// below 21 and is reported as 太小, while "2x" is reported as 不是整数 and leaves 0 in the field.
BookCounts bookCounts(const QString& accounts, const QString& lines) {
    BookCounts c;
    const struct {
        const QString& text;
        int* value;
        int least;
        const char* what;
    } counts[] = {{accounts, &c.accounts, kLeastAccounts, "科目数"}, {lines, &c.lines, kLeastLines, "凭证行数"}};
    for (const auto& n : counts) {
        bool ok = false;
        *n.value = n.text.toInt(&ok);
        if (ok && *n.value >= n.least) continue;
        c.problem = QStringLiteral("%1“%2”%3：至少为 %4。")
                        .arg(QString::fromUtf8(n.what), n.text, ok ? QStringLiteral("太小") : QStringLiteral("不是整数"))
                        .arg(n.least);
        return c;
    }
    return c;
}

// Text that is no integer and years outside the range both come back as nullopt: "1980" and "2100"
// pass, "1979" does not.
std::optional<int> bookYear(const QString& text) {
    bool ok = false;
    const int y = text.toInt(&ok);
    return ok && y >= 1980 && y <= 2100 ? std::optional<int>(y) : std::nullopt;
}

// The range is written out in the message, so it has to change together with the limits in
// bookYear.
QString badYearText(const QString& text) { return QStringLiteral("年度“%1”无效：应为 1980 至 2100 之间的年份。").arg(text); }

// The voucher number goes into the text as 100000 + voucher, so different numbers give different
// texts even when the same phrase and partner are drawn. The month shown comes from the voucher
// number, not from the voucher's date.
QString distinctSummary(int voucher, std::mt19937& rng) {
    static const QString what[] = {QStringLiteral("收到%1货款"), QStringLiteral("支付%1材料款"), QStringLiteral("报销%1差旅费"),
                                   QStringLiteral("预付%1服务费"), QStringLiteral("收回%1欠款"), QStringLiteral("结算%1运费")};
    static const QString who[] = {QStringLiteral("华东贸易"), QStringLiteral("恒远机电"), QStringLiteral("新星商行"),
                                  QStringLiteral("张三"), QStringLiteral("城建物业"), QStringLiteral("顺达物流"),
                                  QStringLiteral("明华科技"), QStringLiteral("李四")};
    // One draw covers the 6 x 8 pairs of phrase and partner. With k = 13 the phrase is 13 % 6 = 1
    // and the partner 13 / 6 = 2, so voucher 1 reads 支付新星商行材料款 2月 票号100001. Adding a phrase or a
    // partner means changing 47, 6 and the divisor too.
    std::uniform_int_distribution<int> pick(0, 47);
    const int k = pick(rng);
    return what[k % 6].arg(who[k / 6]) + QStringLiteral(" %1月 票号%2").arg(1 + voucher % 12).arg(100000 + voucher);
}

namespace {

// Serves as a marker as well as a category: classify keeps these accounts out of the income
// leaves, and closing sends them to a separate voucher.
const QString kRestricted = QStringLiteral("损益类（限定性）");

// Income and expense categories, closed every month: into the result account, restricted
// income of system 10 into 限定性净资产.
bool closes(int system, const QString& category) {
    // Outside system 20 income and expenses share one category, so callers that must tell them
    // apart also look at the account's debit flag.
    return system == 20 ? category == QStringLiteral("收入类") || category == QStringLiteral("费用类")
                        : category == QStringLiteral("损益类") || category == kRestricted;
}

// These strings are stored as an account's auxClass, and describe and open compare against them to
// choose customers or departments.
const QString kCustomers = QStringLiteral("1  客户核算");
const QString kDepartments = QStringLiteral("3  部门核算");

// Two categories: customers, one of them a group with two companies below, and departments.
std::vector<BookItem> presetItems() {
    static const char* const customers[] = {"江城百货", "云岭商贸", "南湖超市", "星河文具", "恒远机电", "新星商行", "明华科技",
                                            "顺达物流", "城建物业", "东方电器", "金桥建材", "长风印务", "海润食品", "西山农庄",
                                            "北辰酒店", "天成药业", "宏图广告", "瑞丰粮油", "安康医疗", "博雅书店"};
    static const char* const departments[] = {"办公室", "财务部", "销售部", "采购部", "仓储部", "生产部", "人事部", "技术部"};
    std::vector<BookItem> items;
    items.push_back({QStringLiteral("1"), 1, QStringLiteral("客户核算")});
    int n = 0;
    for (const char* name : customers) items.push_back({QStringLiteral("1%1").arg(++n, 3, 10, QLatin1Char('0')), 2, QString::fromUtf8(name)});
    const QString group = QStringLiteral("1%1").arg(++n, 3, 10, QLatin1Char('0'));
    items.push_back({group, 2, QStringLiteral("华东集团")});
    items.push_back({group + QStringLiteral("001"), 3, QStringLiteral("上海公司")});
    items.push_back({group + QStringLiteral("002"), 3, QStringLiteral("南京公司")});
    items.push_back({QStringLiteral("3"), 1, QStringLiteral("部门核算")});
    n = 0;
    for (const char* name : departments) items.push_back({QStringLiteral("3%1").arg(++n, 3, 10, QLatin1Char('0')), 2, QString::fromUtf8(name)});
    return items;
}

// The items a line or an opening of that class takes: those without items below.
std::vector<QString> leafItems(const std::vector<BookItem>& items, QChar cls) {
    std::vector<QString> out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // In tree order an item has something below it exactly when the next row is deeper. Group
        // 1021 is therefore left out and its two companies are kept, which makes 22 customers; the
        // level test drops a category even if it had no items.
        const bool leaf = i + 1 == items.size() || items[i + 1].level <= items[i].level;
        if (leaf && items[i].level > 1 && items[i].code.at(0) == cls) out.push_back(items[i].code);
    }
    return out;
}

// A quantity at the book's unit price, to four decimals (in ten-thousandths), half up.
qint64 quantityOf(qint64 cents) { return (cents * 20000 / kUnitPrice + 1) / 2; }

// classify turns this code into leaf accounts and throws when the preset has none under it.
QString resultAccount(int system) {
    switch (system) {
    case 10: return QStringLiteral("3101");   // 非限定性净资产
    case 20: return QStringLiteral("3301");   // 本期盈余
    case 30: return QStringLiteral("3021");   // 本年收益
    default: return QStringLiteral("3103");   // 本年利润
    }
}

// Contra and suspense accounts take no business: their balances would only muddle the sums.
bool plainAsset(const BookAccount& l) {
    static const QString skip[] = {QStringLiteral("累计"), QStringLiteral("准备"), QStringLiteral("减值"),
                                   QStringLiteral("差价"), QStringLiteral("差异"), QStringLiteral("受托代理"),
                                   QStringLiteral("待处理")};
    if (l.category != QStringLiteral("资产类") || !l.debit) return false;
    // The test reads the level-1 name, so a sub-account is left out together with its top account
    // whatever its own name says.
    return std::none_of(std::begin(skip), std::end(skip), [&](const QString& s) { return l.top.contains(s); });
}

bool plainLiability(const BookAccount& l) {
    return l.category == QStringLiteral("负债类") && !l.top.contains(QStringLiteral("受托代理"));
}

class Generator {
public:
    // The seed depends on the system alone, so the order of random draws is part of the result: a
    // draw added, removed or moved changes everything drawn after it.
    Generator(int system, int year, bool distinct, bool cashItems)
        : system_(system), year_(year), distinct_(distinct), rng_(20250101u + unsigned(system)), cashItems_(cashItems) {}

    void readPreset(const std::vector<tpl::ChartRow>& preset) {
        QString top;
        for (std::size_t i = 0; i < preset.size(); ++i) {
            const tpl::ChartRow& r = preset[i];
            BookAccount l;
            l.code = r.value(0).trimmed();
            // Rows without a code are dropped, so an index in chart_ can differ from the preset
            // row; presetRow keeps the original one.
            if (l.code.isEmpty()) continue;
            l.level = int(vb::Val(r.value(1)));
            l.name = r.value(2);
            l.category = r.value(3);
            // Only an exact 贷 makes a credit account; a blank or other text counts as debit.
            l.debit = r.value(4) != QStringLiteral("贷");
            if (l.level == 1) top = l.name;
            l.top = top;
            l.presetRow = int(i);
            chart_.push_back(std::move(l));
        }
    }

    // Sub-accounts under level-1 accounts that have none: a third under income and
    // expenses, the rest under assets and liabilities, at most 99 under one account.
    // In system 10 each level-1 income account also gets a restricted sub-account (code ending
    // in 99, after its other sub-accounts) and, when it had none, one ordinary beside it.
    void addSubAccounts(int accounts) {
        std::vector<std::size_t> incomeParents, otherParents;
        std::set<std::size_t> restrictedParents;
        std::map<std::size_t, int> children;
        // The number of rows still missing. Restricted sub-accounts, and the ordinary ones placed
        // beside them, are taken off first because they are added in any case.
        int extra = accounts - int(chart_.size());
        for (std::size_t i = 0; i < chart_.size(); ++i) {
            const BookAccount& l = chart_[i];
            if (system_ == 10 && l.level == 1 && closes(system_, l.category) && !l.debit) {
                restrictedParents.insert(i);
                --extra;
                if (i + 1 == chart_.size() || chart_[i + 1].level <= 1) {
                    children[i] = 1;
                    --extra;
                }
            }
            const bool childless = i + 1 == chart_.size() || chart_[i + 1].level <= 1;
            if (l.level != 1 || !childless) continue;
            if (closes(system_, l.category)) incomeParents.push_back(i);
            else if (plainAsset(l) || plainLiability(l)) otherParents.push_back(i);
        }
        // A preset already larger than the requested count gets no spread accounts, but system 10
        // still receives its restricted ones.
        extra = std::max(0, extra);
        auto spread = [&](const std::vector<std::size_t>& parents, int count) {
            if (parents.empty()) return;
            // Deals accounts out in turn: 16 over 10 parents gives the first six 2 each and the
            // others 1. misses counts full parents in a row, so the loop ends once a whole round
            // finds no room.
            for (int k = 0, misses = 0; k < count && misses < int(parents.size()); ++k) {
                const std::size_t p = parents[std::size_t(k) % parents.size()];
                // Sub-account codes have two digits, so 99 is the most; a parent with a restricted
                // sub-account stops at 98 because 99 is taken by that one.
                if (children[p] >= (restrictedParents.count(p) ? 98 : 99)) { ++misses; continue; }
                ++children[p];
                misses = 0;
            }
        };
        spread(incomeParents, extra / 3);
        spread(otherParents, extra - extra / 3);
        if (children.empty() && restrictedParents.empty()) return;
        std::vector<BookAccount> out;
        out.reserve(chart_.size() + std::size_t(extra) + restrictedParents.size());
        std::size_t top = 0;
        for (std::size_t i = 0; i < chart_.size(); ++i) {
            out.push_back(chart_[i]);
            if (chart_[i].level <= 1) top = i;
            const bool blockEnd = i + 1 == chart_.size() || chart_[i + 1].level <= 1;
            // The restricted row must be the last of its block, since markItemsAndQuantities links
            // the rows between the level-1 account and it. For an account that already had
            // sub-accounts children[top] is 0, and only the restricted row is added.
            if (blockEnd && restrictedParents.count(top)) {
                // after the block's last row: its added sub-accounts, then the restricted one
                addChildren(out, chart_[top], children[top]);
                BookAccount l = subAccount(chart_[top], 99);
                l.name = QStringLiteral("限定性收入");
                l.category = kRestricted;
                out.push_back(std::move(l));
                continue;
            }
            // Counts were given only to accounts without sub-accounts, so putting the new rows
            // right behind the parent keeps the tree order.
            const auto it = children.find(i);
            if (it != children.end()) addChildren(out, chart_[i], it->second);
        }
        chart_ = std::move(out);
    }

    // presetRow stays -1, which marks the row as added. Parent code 1001 with n = 3 gives 100103.
    static BookAccount subAccount(const BookAccount& parent, int n) {
        BookAccount l;
        l.code = parent.code + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        l.level = 2;
        l.name = QStringLiteral("%1明细%2").arg(parent.name).arg(n);
        l.category = parent.category;
        l.debit = parent.debit;
        l.top = parent.top;
        return l;
    }

    static void addChildren(std::vector<BookAccount>& out, const BookAccount& parent, int count) {
        for (int n = 1; n <= count; ++n) out.push_back(subAccount(parent, n));
    }

    // Must run after addSubAccounts: an account that has just received sub-accounts is no longer a
    // leaf, and the lists filled here hold indexes into the finished chart. The leaf flags are set
    // first because leavesUnder reads them.
    void classify() {
        for (std::size_t i = 0; i < chart_.size(); ++i) {
            BookAccount& l = chart_[i];
            l.leaf = i + 1 == chart_.size() || chart_[i + 1].level <= l.level;
            if (!l.leaf) continue;
            if (l.category == kRestricted) continue;   // income reaches it through its siblings
            if (closes(system_, l.category)) (l.debit ? expenses_ : incomes_).push_back(i);
            else if (plainAsset(l)) assets_.push_back(i);
            else if (plainLiability(l)) liabilities_.push_back(i);
        }
        // pick cannot draw from an empty list, so a chart lacking an account group that the
        // vouchers depend on is refused here.
        auto need = [](const std::vector<std::size_t>& v, const char* what) {
            if (v.empty()) throw std::runtime_error(std::string("preset chart without ") + what);
        };
        cash_ = leavesUnder(QStringLiteral("1001"));
        bank_ = leavesUnder(QStringLiteral("1002"));
        fixedAsset_ = leavesNamed(QStringLiteral("固定资产"));
        // The name differs between charts, so it is matched by its ending. The length limit admits
        // 固定资产累计折旧, which has exactly 8 characters, and refuses longer names; the first account
        // that yields leaves wins.
        for (const BookAccount& l : chart_)
            if (l.level == 1 && l.category == QStringLiteral("资产类") && l.name.endsWith(QStringLiteral("累计折旧")) &&
                l.name.size() <= 8 && depreciation_.empty())
                depreciation_ = leavesUnder(l.code);
        payroll_ = leavesNamed(QStringLiteral("应付职工薪酬"));
        if (payroll_.empty()) payroll_ = leavesNamed(QStringLiteral("应付工资"));
        outputVat_ = leavesNamed(QStringLiteral("销项税额"));
        inputVat_ = leavesNamed(QStringLiteral("进项税额"));
        // Charts without a separate output tax account fall back to the general tax account. If
        // that is missing too the list stays empty, and sales are posted without a tax line.
        if (outputVat_.empty()) outputVat_ = leavesNamed(QStringLiteral("应交税金"));
        if (outputVat_.empty()) outputVat_ = leavesNamed(QStringLiteral("应交增值税"));
        result_ = leavesUnder(resultAccount(system_));
        // In system 10 this is the same code as the result account, so the opening difference and
        // the monthly results meet in 3101.
        capital_ = leavesUnder(system_ == 10 ? QStringLiteral("3101") : QStringLiteral("3001"));
        need(cash_, "cash");
        need(bank_, "bank");
        need(fixedAsset_, "fixed assets");
        need(depreciation_, "depreciation");
        need(result_, "result account");
        need(capital_, "capital");
        need(incomes_, "income");
        need(expenses_, "expenses");
        need(assets_, "assets");
        need(liabilities_, "liabilities");
        // Comes after the check on liabilities_, so payroll_ is not empty from here on.
        if (payroll_.empty()) payroll_ = liabilities_;
        if (system_ == 10) {
            restrictedNet_ = leavesUnder(QStringLiteral("3102"));
            need(restrictedNet_, "restricted net assets");
        }
        markItemsAndQuantities();
    }

    // Which accounts keep items, which quantities and which are cash.
    void markItemsAndQuantities() {
        items_ = presetItems();
        customers_ = leafItems(items_, QLatin1Char('1'));
        departments_ = leafItems(items_, QLatin1Char('3'));
        for (const char* name : {"应收账款", "应收款"})
            for (std::size_t i : leavesNamed(QString::fromUtf8(name))) chart_[i].auxClass = kCustomers;
        for (const BookAccount& l : chart_)
            if (l.level == 1 && l.debit && closes(system_, l.category) && l.name.contains(QStringLiteral("管理费用"))) {
                for (std::size_t i : leavesUnder(l.code)) chart_[i].auxClass = kDepartments;
                // Only the first matching level-1 expense account keeps departments.
                break;
            }
        for (const char* name : {"原材料", "库存商品", "存货", "库存物品"})
            for (std::size_t i : leavesNamed(QString::fromUtf8(name))) chart_[i].unit = QStringLiteral("千克");
        // the restricted sub-account of each income leaf's level-1 account
        restrictedFor_.assign(chart_.size(), chart_.size());
        std::size_t top = 0;
        for (std::size_t i = 0; i < chart_.size(); ++i) {
            if (chart_[i].level <= 1) top = i;
            if (chart_[i].category == kRestricted)
                for (std::size_t j = top; j < i; ++j) restrictedFor_[j] = i;
        }
        cashLeaf_.assign(chart_.size(), false);
        for (std::size_t i : cash_) cashLeaf_[i] = true;
        for (std::size_t i : bank_) cashLeaf_[i] = true;
    }

    // Assets in debit, liabilities in credit, 累计折旧 a part of the fixed assets, and the
    // capital account takes the difference.
    void open() {
        // Amounts are cents, so this is 1000.00 to 50000.00.
        std::uniform_int_distribution<qint64> amount(100000, 5000000);
        qint64 debit = 0, credit = 0;
        for (std::size_t i : assets_) debit += (chart_[i].openDebit = amount(rng_));
        for (std::size_t i : fixedAsset_) {
            const qint64 more = 20 * amount(rng_);
            // Added with += because a fixed-asset leaf may already have an opening from the loop
            // over assets_.
            chart_[i].openDebit += more;
            debit += more;
        }
        for (std::size_t i : depreciation_) credit += (chart_[i].openCredit = 3 * amount(rng_));
        for (std::size_t i : liabilities_) credit += (chart_[i].openCredit = amount(rng_) / 3);
        // Keeps the capital opening a positive credit. With debit 500 and credit 700, cash gains
        // 200 + 10000000 and capital then takes 10000000.
        if (credit >= debit) {
            chart_[cash_.front()].openDebit += credit - debit + 10000000;
            debit = credit + 10000000;
        }
        chart_[capital_.front()].openCredit += debit - credit;
        // Done before the sums below, so that parent rows also receive the quantities of their
        // leaves.
        for (BookAccount& l : chart_)
            if (!l.unit.isEmpty()) l.openQuantity = quantityOf(l.openDebit);
        // every parent row carries the sums of its leaves, as a kept book does
        std::vector<std::size_t> path;
        // path holds the rows above the current one. For levels 1, 2, 3, 2 the last row first
        // removes the 3 and the earlier 2, leaving only the level-1 row. Only leaves are added
        // upward, so no amount is counted twice.
        for (std::size_t i = 0; i < chart_.size(); ++i) {
            while (!path.empty() && chart_[path.back()].level >= chart_[i].level) path.pop_back();
            if (chart_[i].leaf)
                for (std::size_t p : path) {
                    chart_[p].openDebit += chart_[i].openDebit;
                    chart_[p].openCredit += chart_[i].openCredit;
                    chart_[p].openQuantity += chart_[i].openQuantity;
                }
            path.push_back(i);
        }
        // each receivable's opening spread over three customers in turn: a half, a third, the rest
        std::size_t next = 0;
        for (std::size_t i = 0; i < chart_.size(); ++i) {
            const BookAccount& l = chart_[i];
            if (l.auxClass != kCustomers || !l.leaf || !l.openDebit) continue;
            // The last part takes what rounding leaves, so the three add up to the opening
            // exactly: 101 is split into 50, 33 and 18. next runs on across accounts, so the
            // following account starts with the fourth customer.
            const qint64 parts[3] = {l.openDebit / 2, l.openDebit / 3, l.openDebit - l.openDebit / 2 - l.openDebit / 3};
            for (qint64 part : parts) itemOpenings_.push_back({i, customers_[next++ % customers_.size()], part, 0});
        }
    }

    // Business vouchers month by month over `years` years ending with the book's year, each
    // month ending with its closing voucher.
    void vouchers(int lines, int years) {
        const int months = 12 * years;
        for (int k = 1; k <= months; ++k) {
            // With year_ 2025 and years 2, k = 1 is January 2024 and k = 13 is January 2025.
            const int year = year_ - years + 1 + (k - 1) / 12, month = (k - 1) % 12 + 1;
            // A running total for the whole book, not a monthly share, so what one month has too
            // many or too few is evened out by the next. 1000 lines over 12 months give 83, 166
            // and finally 1000; the product is taken in 64 bits to avoid overflow.
            const int target = int(qint64(lines) * k / months);
            monthNet_.clear();
            number_ = 0;
            const int days = vb::DaysInMonth(year, month);
            int business = 0;
            // Expected vouchers this month at about three lines each; it serves only to spread the
            // dates.
            const int estimate = std::max(1, (target - int(rows_.size())) / 3);
            // Leaves room for another voucher, one closing line per balance in monthNet_ and the
            // result line. At least one voucher is posted whatever the target, so asking for 2
            // lines in one year still gives 4 a month, 48 in all.
            while (int(rows_.size()) + 4 + int(monthNet_.size()) + 1 < target || business == 0) {
                // The cap keeps business off the last day, which belongs to the closing. With 31
                // days and an estimate of 27, voucher 9 falls on day 1 + 9 * 30 / 27 = 11, and the
                // latest possible day is 30.
                const int day = 1 + std::min(days - 2, business * (days - 1) / estimate);
                businessVoucher(vb::DateSerial(year, month, std::max(1, day)), month, business++);
            }
            closing(month, vb::LastDayOfMonth(year, month));
        }
    }

    // Moves the data out, so the generator is used up afterwards. Line and opening accounts remain
    // indexes into the chart handed over here.
    SystemBook take(const std::vector<tpl::ChartRow>& preset) {
        SystemBook book;
        book.system = system_;
        book.preset = preset;
        std::vector<std::pair<int, QString>> levels;
        levels.reserve(chart_.size());
        for (const BookAccount& a : chart_) levels.emplace_back(a.level, a.name);
        const auto names = accounting::fullNames(levels);
        for (std::size_t i = 0; i < chart_.size(); ++i) chart_[i].fullName = names[i].value_or(chart_[i].name);
        book.chart = std::move(chart_);
        book.lines = std::move(rows_);
        book.items = std::move(items_);
        book.itemOpenings = std::move(itemOpenings_);
        return book;
    }

private:
    struct Entry {
        std::size_t account;
        qint64 debit, credit;
    };

    // An account without sub-accounts yields itself, and an unknown code yields an empty list.
    std::vector<std::size_t> leavesUnder(const QString& code) const {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < chart_.size(); ++i)
            if (chart_[i].code == code) {
                for (std::size_t j = i; j < chart_.size() && (j == i || chart_[j].level > chart_[i].level); ++j)
                    if (chart_[j].leaf) out.push_back(j);
                break;
            }
        return out;
    }

    // The first account of that name in chart order decides; later ones of the same name are
    // ignored.
    std::vector<std::size_t> leavesNamed(const QString& name) const {
        for (const BookAccount& l : chart_)
            if (l.name == name) return leavesUnder(l.code);
        return {};
    }

    // from must not be empty: size() - 1 would wrap around.
    std::size_t pick(const std::vector<std::size_t>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng_)];
    }

    // An income leaf; in system 10 every fourth income goes to the restricted sub-account of
    // the same income account instead.
    std::size_t pickIncome() {
        const std::size_t i = pick(incomes_);
        // The counter moves only for income accounts that have a restricted sub-account, so the
        // 4th, 8th and 12th of those are redirected.
        if (restrictedFor_[i] == chart_.size() || ++incomeLines_ % 4 != 0) return i;
        return restrictedFor_[i];
    }

    void post(double date, const QString& summary, const std::vector<Entry>& entries, bool closing = false) {
        ++number_;
        ++vouchers_;
        // A distinct summary uses up a random draw, so turning the option on also changes the
        // amounts and accounts of later vouchers.
        const QString text = distinct_ ? distinctSummary(vouchers_, rng_) : summary;
        int lineNo = 0;
        for (const Entry& e : entries) {
            BookLine line;
            line.date = date;
            line.voucher = number_;
            line.lineNo = ++lineNo;
            line.summary = text;
            line.account = e.account;
            line.debit = e.debit;
            line.credit = e.credit;
            line.closing = closing;
            rows_.push_back(std::move(line));
            // describe must come before the monthNet_ update, which uses the item it sets as part
            // of the key.
            describe(rows_.back());
            if (closes(system_, chart_[e.account].category)) monthNet_[{e.account, rows_.back().item}] += e.debit - e.credit;
        }
    }

    // The item, quantity and cash-flow item of a line just posted. Every business line of an
    // account that keeps items names one, as the data check asks; a closing line takes the
    // item whose balance it empties.
    void describe(BookLine& r) {
        const BookAccount& a = chart_[r.account];
        if (!a.auxClass.isEmpty() && !r.closing) {
            ++itemLines_;
            const std::vector<QString>& from = a.auxClass == kCustomers ? customers_ : departments_;
            // 7 shares no factor with 22 customers or 8 departments, so steps of 7 reach the whole
            // list. Successive customer lines take indexes 7, 14, 21, then 28 % 22 = 6.
            r.item = from[std::size_t(itemLines_ * 7) % from.size()];
        }
        if (!a.unit.isEmpty()) {
            (r.debit ? r.quantityDebit : r.quantityCredit) = quantityOf(r.debit ? r.debit : r.credit);
            // Each third quantity line shows its price; the others keep 0, though their quantity
            // is figured at the same price.
            if (++quantityLines_ % 3 == 0) r.unitPrice = kUnitPrice;
        }
        // cashLines_ counts only while cashItems_ is on, and each tenth cash line gets an item: 1
        // or 2 for receipts, 3 to 6 for payments. The 10th line gets 2 or 4, the 20th 1 or 5.
        if (cashItems_ && cashLeaf_[r.account] && ++cashLines_ % 10 == 0) {
            // receipts from sales or other, payments for goods, wages, taxes or other
            r.cashFlow = r.debit ? 1 + cashLines_ / 10 % 2 : 3 + cashLines_ / 10 % 4;
        }
    }

    void businessVoucher(double date, int month, int n) {
        std::uniform_int_distribution<qint64> cents(10000, 2000000);
        const qint64 amount = cents(rng_);
        // Rounded down to whole cents; the tax vouchers post amount + vat on the other side, so
        // they balance whatever was cut off.
        const qint64 vat = amount * 13 / 100;
        const std::size_t money = rng_() % 4 == 0 ? pick(cash_) : pick(bank_);
        // depreciation once a month, then the patterns in turn
        if (n == 0) {
            post(date, QStringLiteral("计提%1月折旧").arg(month),
                 {{pick(expenses_), amount, 0}, {pick(depreciation_), 0, amount}});
            return;
        }
        // The entries stand in braces, which C++ evaluates from left to right, so the random picks
        // inside them happen in a fixed order.
        switch (rng_() % 7) {
        case 0:   // sales with VAT, received or owed
            if (outputVat_.empty())
                post(date, QStringLiteral("销售商品"), {{rng_() % 2 ? money : pick(assets_), amount, 0}, {pickIncome(), 0, amount}});
            else
                post(date, QStringLiteral("销售商品"),
                     {{rng_() % 2 ? money : pick(assets_), amount + vat, 0}, {pickIncome(), 0, amount}, {pick(outputVat_), 0, vat}});
            break;
        case 1:   // purchases on account
            if (inputVat_.empty())
                post(date, QStringLiteral("采购材料"), {{pick(assets_), amount, 0}, {pick(liabilities_), 0, amount}});
            else
                post(date, QStringLiteral("采购材料"),
                     {{pick(assets_), amount, 0}, {pick(inputVat_), vat, 0}, {pick(liabilities_), 0, amount + vat}});
            break;
        case 2: post(date, QStringLiteral("收回欠款"), {{money, amount, 0}, {pick(assets_), 0, amount}}); break;
        case 3: post(date, QStringLiteral("支付货款"), {{pick(liabilities_), amount, 0}, {money, 0, amount}}); break;
        case 4: post(date, QStringLiteral("计提工资"), {{pick(expenses_), amount, 0}, {pick(payroll_), 0, amount}}); break;
        case 5: post(date, QStringLiteral("报销费用"), {{pick(expenses_), amount, 0}, {money, 0, amount}}); break;
        default: post(date, QStringLiteral("取得收入"), {{money, amount, 0}, {pickIncome(), 0, amount}}); break;
        }
    }

    // Every income and expense account with a balance this month is emptied into the
    // result account, item by item for an account that keeps items, as the program's own
    // closing does.
    // Restricted income goes into 限定性净资产 by a voucher of its own, and at each quarter's end
    // half of what the quarter restricted is released into 非限定性净资产.
    void closing(int month, double date) {
        std::vector<Entry> entries, restricted;
        std::vector<QString> items;   // of each entry
        qint64 net = 0, restrictedNet = 0;
        // Entries are gathered before anything is posted, because post writes to monthNet_ too. A
        // balance is debit minus credit: income of -5000 is debited 5000, an expense of 3000 is
        // credited 3000, and the net of -2000 becomes a credit of 2000 on the result account.
        for (const auto& [key, balance] : monthNet_) {
            const std::size_t account = key.first;
            if (!balance) continue;
            const Entry e{account, balance < 0 ? -balance : 0, balance > 0 ? balance : 0};
            if (chart_[account].category == kRestricted) {
                restricted.push_back(e);
                restrictedNet += balance;
            } else {
                entries.push_back(e);
                items.push_back(key.second);
                net += balance;
            }
        }
        const bool distinct = distinct_;
        // Turned off so that these vouchers keep the fixed texts below, and restored at the end.
        distinct_ = false;
        if (!entries.empty()) {
            entries.push_back({result_.front(), net > 0 ? net : 0, net < 0 ? -net : 0});
            items.emplace_back();
            const std::size_t first = rows_.size();
            post(date, QStringLiteral("结转%1月损益").arg(month), entries, true);
            // describe leaves the item of closing lines empty, so it is filled in here; items runs
            // parallel to entries, with a blank for the result line.
            for (std::size_t i = 0; i < items.size(); ++i) rows_[first + i].item = items[i];
        }
        if (!restricted.empty()) {
            restricted.push_back({restrictedNet_.front(), restrictedNet > 0 ? restrictedNet : 0, restrictedNet < 0 ? -restrictedNet : 0});
            post(date, QStringLiteral("结转%1月损益（限定性）").arg(month), restricted, true);
            // Income balances are negative, so subtracting makes the quarter's total grow.
            quarterRestricted_ -= restrictedNet;
        }
        // Runs after this month's restricted closing, so the third month counts as well. 30000
        // restricted in the quarter releases 15000; the other half stays in 限定性净资产, and the total
        // starts again from 0.
        if (system_ == 10 && month % 3 == 0) {
            const qint64 release = quarterRestricted_ / 2;
            if (release > 0)
                post(date, QStringLiteral("限定性净资产解除限制"),
                     {{restrictedNet_.front(), release, 0}, {result_.front(), 0, release}});
            quarterRestricted_ = 0;
        }
        distinct_ = distinct;
    }

    int system_, year_;
    bool distinct_;
    std::mt19937 rng_;
    std::vector<BookAccount> chart_;
    std::vector<std::size_t> assets_, liabilities_, incomes_, expenses_;
    std::vector<std::size_t> cash_, bank_, fixedAsset_, depreciation_, payroll_, outputVat_, inputVat_, result_, capital_;
    std::vector<std::size_t> restrictedNet_;
    std::vector<BookLine> rows_;
    // Debit minus credit of the current month, cleared when the next begins. The map is ordered,
    // so closing lines come out in chart order and then by item.
    std::map<std::pair<std::size_t, QString>, qint64> monthNet_;   // by account and item
    std::vector<BookItem> items_;
    std::vector<BookItemOpening> itemOpenings_;
    std::vector<QString> customers_, departments_;
    std::vector<bool> cashLeaf_;
    std::vector<std::size_t> restrictedFor_;   // chart size when none
    bool cashItems_ = false;
    qint64 quarterRestricted_ = 0;   // restricted income closed this quarter
    // These run through the whole book and are not reset by month, so the every-third and
    // every-tenth patterns carry on across month ends.
    qint64 itemLines_ = 0, quantityLines_ = 0, cashLines_ = 0, incomeLines_ = 0;
    int number_ = 0;     // within the month
    int vouchers_ = 0;   // in the book
};

} // namespace

// Levels are passed one lower, which puts the category at 0 and its direct items at 1, the top
// level of an account chart.
std::vector<std::optional<QString>> itemFullNames(const std::vector<BookItem>& items) {
    std::vector<std::pair<int, QString>> levels;
    levels.reserve(items.size());
    for (const BookItem& it : items) levels.emplace_back(it.level - 1, it.name);   // the category is not part of it
    return accounting::fullNames(levels);
}

SystemBook generateSystemBook(int system, int accounts, int lines, int year, int years, bool distinctSummaries, bool cashItems) {
    const std::vector<tpl::ChartRow> preset = tpl::presetChart(system);
    Generator g(system, year, distinctSummaries, cashItems);
    g.readPreset(preset);
    g.addSubAccounts(accounts);
    g.classify();
    g.open();
    // lines is the total for all years together. Years outside 1 to 2 are pulled to the nearer
    // limit, so 0 becomes 1 and 5 becomes 2.
    g.vouchers(lines, std::clamp(years, 1, 2));
    return g.take(preset);
}

} // namespace bookgen
