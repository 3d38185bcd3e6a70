/*
 * Builds account-set workbooks with generated data, in one of two ways chosen by options.system. A
 * value of zero or more takes the preset chart of that accounting system through SystemBook, which
 * reads the chart, adds sub-accounts, sorts the accounts by role, sets balanced openings and then
 * posts monthly vouchers with closings. A negative value builds a regular synthetic chart and
 * two-line vouchers straight into sheet blocks. The SystemBook steps must run in the order
 * buildSystemBook calls them, since the role lists and voucher rows hold positions in chart_.
 * Random draws start from fixed seeds, so the same arguments give the same draws from the same
 * standard library.
 */
#include "tools/booktool/bigbook.h"

#include "platform/sheet/model.h"
#include "platform/vb/vb.h"
#include "templates/charts.h"
#include "templates/generator.h"
#include "workbook/layout/layout.h"

#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <stdexcept>

namespace booktool {

using sheet::Block;
using sheet::CellValue;

namespace {

// A summary as bookkeepers write them: what happened, with whom, when and which document,
// so that nearly every voucher's text is one of its own.
QString distinctSummary(int voucher, std::mt19937& rng) {
    // The six patterns and eight names give the 48 pairs that the draw below ranges over; a change
    // to either array needs the range, the remainder and the divisor changed with it.
    static const QString what[] = {QStringLiteral("收到%1货款"), QStringLiteral("支付%1材料款"), QStringLiteral("报销%1差旅费"),
                                   QStringLiteral("预付%1服务费"), QStringLiteral("收回%1欠款"), QStringLiteral("结算%1运费")};
    static const QString who[] = {QStringLiteral("华东贸易"), QStringLiteral("恒远机电"), QStringLiteral("新星商行"),
                                  QStringLiteral("张三"), QStringLiteral("城建物业"), QStringLiteral("顺达物流"),
                                  QStringLiteral("明华科技"), QStringLiteral("李四")};
    // One draw selects both parts: k = 13 gives what[1] and who[2], so "支付新星商行材料款".
    std::uniform_int_distribution<int> pick(0, 47);
    const int k = pick(rng);
    // The document number is what makes the text unique, since the 48 pairs repeat: voucher 25
    // ends in " 2月 票号100025". The month comes from the voucher's number, not from its date.
    return what[k % 6].arg(who[k / 6]) + QStringLiteral(" %1月 票号%2").arg(1 + voucher % 12).arg(100000 + voucher);
}


// ---- a book of an accounting system ----------------------------------------------------

struct ChartLine {
    // Kept whole so that columns this code does not interpret go back to the sheet as they were
    // read.
    std::vector<CellValue> cells;   // columns A-AC
    // top is copied down to every sub-account, so the name tests in plainAsset and plainLiability
    // treat a whole branch alike.
    QString code, name, category, top;   // top: the level-1 account's name
    int level = 0;
    bool debit = true;
    // Set by classify(); until then it is false for every line, and leavesUnder() would find
    // nothing.
    bool leaf = false;
    qint64 openDebit = 0, openCredit = 0;   // cents
};

// A code may be stored as a number or as text; both become the same string, so 1001 and " 1001 "
// compare equal. A cell of another kind gives an empty string, which readChart() takes as a row
// without an account.
QString codeOf(const CellValue& v) {
    if (v.isNumber()) return QString::number(qint64(v.asNumber()));
    return v.isText() ? v.asText().trimmed() : QString();
}

// Income and expense categories, closed into the result account every month.
bool closes(int system, const QString& category) {
    return system == 20 ? category == QStringLiteral("收入类") || category == QStringLiteral("费用类")
                        : category == QStringLiteral("损益类");
}

QString resultAccount(int system) {
    switch (system) {
    case 10: return QStringLiteral("3101");   // 非限定性净资产
    case 20: return QStringLiteral("3301");   // 本期盈余
    case 30: return QStringLiteral("3021");   // 本年收益
    default: return QStringLiteral("3103");   // 本年利润
    }
}

// Contra and suspense accounts take no business: their balances would only muddle the sums.
bool plainAsset(const ChartLine& l) {
    // Matched anywhere in the level-1 name, so a sub-account is left out with its parent whatever
    // its own name says.
    static const QString skip[] = {QStringLiteral("累计"), QStringLiteral("准备"), QStringLiteral("减值"),
                                   QStringLiteral("差价"), QStringLiteral("差异"), QStringLiteral("受托代理"),
                                   QStringLiteral("待处理")};
    if (l.category != QStringLiteral("资产类") || !l.debit) return false;
    return std::none_of(std::begin(skip), std::end(skip), [&](const QString& s) { return l.top.contains(s); });
}

bool plainLiability(const ChartLine& l) {
    return l.category == QStringLiteral("负债类") && !l.top.contains(QStringLiteral("受托代理"));
}

// Holds the chart and the vouchers in memory, with amounts as whole cents so that sums balance
// exactly; they are divided by 100 only when written to the sheets. The hierarchy is implied by
// row order and level: an account's descendants are the rows after it with a deeper level, up to
// the first that is not deeper.
class SystemBook {
public:
    SystemBook(int system, int year, bool distinct)
        : system_(system), year_(year), distinct_(distinct), rng_(20250101u + unsigned(system)) {}

    // Rows start at sheet row 3. Their order is kept, because levels mean nothing without it; rows
    // without a code are dropped.
    void readChart(sheet::Worksheet* chart, int presetRows) {
        const Block b = chart->Cells(3, 1).Resize(presetRows, 29).Values();
        QString top;
        for (int r = 1; r <= b.rows(); ++r) {
            ChartLine l;
            for (int c = 1; c <= 29; ++c) l.cells.push_back(b(r, c));
            l.code = codeOf(b(r, 1));
            if (l.code.isEmpty()) continue;
            l.level = int(b(r, 2).asNumber());
            l.name = b(r, 3).asText();
            l.category = b(r, 4).asText();
            // A cell with anything but "贷", an empty one included, counts as a debit account.
            l.debit = b(r, 5).asText() != QStringLiteral("贷");
            if (l.level == 1) top = l.name;
            l.top = top;
            chart_.push_back(std::move(l));
        }
    }

    // Sub-accounts under level-1 accounts that have none: a third under income and
    // expenses, the rest under assets and liabilities, at most 99 under one account.
    void addSubAccounts(int accounts) {
        // The wanted count is a goal, not a limit: a preset chart that already has as many
        // accounts is left as it is, never cut down.
        const int extra = accounts - int(chart_.size());
        if (extra <= 0) return;
        std::vector<std::size_t> incomeParents, otherParents;
        for (std::size_t i = 0; i < chart_.size(); ++i) {
            const ChartLine& l = chart_[i];
            // Only the next row needs a look, since children directly follow their parent.
            const bool childless = i + 1 == chart_.size() || chart_[i + 1].level <= 1;
            if (l.level != 1 || !childless) continue;
            if (closes(system_, l.category)) incomeParents.push_back(i);
            else if (plainAsset(l) || plainLiability(l)) otherParents.push_back(i);
        }
        // Number of new children by the parent's position in chart_. The insertion waits until the
        // counting is over, so these positions stay valid.
        std::map<std::size_t, int> children;
        // Deals the children out in turn, one to each parent per round. The cap of 99 keeps the
        // code suffix at two digits. misses counts full parents met in a row; once it reaches the
        // number of parents there is no room left and the rest of count is dropped. With no
        // parents the whole share is dropped.
        auto spread = [&](const std::vector<std::size_t>& parents, int count) {
            if (parents.empty()) return;
            for (int k = 0, misses = 0; k < count && misses < int(parents.size()); ++k) {
                const std::size_t p = parents[std::size_t(k) % parents.size()];
                if (children[p] >= 99) { ++misses; continue; }
                ++children[p];
                misses = 0;
            }
        };
        // With extra = 100, 33 go under income and expenses and 67 under the others.
        spread(incomeParents, extra / 3);
        spread(otherParents, extra - extra / 3);
        std::vector<ChartLine> out;
        out.reserve(chart_.size() + std::size_t(extra));
        for (std::size_t i = 0; i < chart_.size(); ++i) {
            out.push_back(chart_[i]);
            const auto it = children.find(i);
            if (it == children.end()) continue;
            const ChartLine parent = chart_[i];
            for (int n = 1; n <= it->second; ++n) {
                ChartLine l;
                l.cells.assign(29, CellValue());
                // Zero-padded to two digits: the third child of 1001 is 100103.
                l.code = parent.code + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
                l.level = 2;
                l.name = QStringLiteral("%1明细%2").arg(parent.name).arg(n);
                l.category = parent.category;
                l.debit = parent.debit;
                l.top = parent.top;
                // The sheet cells must repeat the fields above, because writeChart() writes cells
                // and not the fields; the other columns of a new account stay empty.
                l.cells[0] = CellValue::number(l.code.toDouble());
                l.cells[1] = CellValue::number(2);
                l.cells[2] = CellValue::text(l.name);
                l.cells[3] = CellValue::text(l.category);
                l.cells[4] = CellValue::text(l.debit ? QStringLiteral("借") : QStringLiteral("贷"));
                out.push_back(std::move(l));
            }
        }
        chart_ = std::move(out);
    }

    // Marks the leaves and gathers them by role. Must follow addSubAccounts(), which moves
    // positions and can turn a leaf into a parent. Throws when the chart lacks a role that the
    // later steps draw from without checking.
    void classify() {
        for (std::size_t i = 0; i < chart_.size(); ++i) {
            ChartLine& l = chart_[i];
            // A row is a leaf when the next one is not deeper, or when it is the last.
            l.leaf = i + 1 == chart_.size() || chart_[i + 1].level <= l.level;
            if (!l.leaf) continue;
            // The balance side separates the two: debit accounts here are expenses, credit
            // accounts incomes.
            if (closes(system_, l.category)) (l.debit ? expenses_ : incomes_).push_back(i);
            else if (plainAsset(l)) assets_.push_back(i);
            else if (plainLiability(l)) liabilities_.push_back(i);
        }
        auto need = [](const std::vector<std::size_t>& v, const char* what) {
            if (v.empty()) throw std::runtime_error(std::string("preset chart without ") + what);
        };
        cash_ = leavesUnder(QStringLiteral("1001"));
        bank_ = leavesUnder(QStringLiteral("1002"));
        fixedAsset_ = leavesNamed(QStringLiteral("固定资产"));
        // Takes the first short level-1 asset name with this ending that yields leaves, as the
        // full name differs between charts; once depreciation_ is filled the condition fails for
        // the remaining rows.
        for (const ChartLine& l : chart_)
            if (l.level == 1 && l.category == QStringLiteral("资产类") && l.name.endsWith(QStringLiteral("累计折旧")) &&
                l.name.size() <= 8 && depreciation_.empty())
                depreciation_ = leavesUnder(l.code);
        payroll_ = leavesNamed(QStringLiteral("应付职工薪酬"));
        if (payroll_.empty()) payroll_ = leavesNamed(QStringLiteral("应付工资"));
        outputVat_ = leavesNamed(QStringLiteral("销项税额"));
        inputVat_ = leavesNamed(QStringLiteral("进项税额"));
        // Falls back to broader tax accounts when the chart has no account for output tax. Both
        // VAT lists may still end up empty; businessVoucher() then posts without a tax line.
        if (outputVat_.empty()) outputVat_ = leavesNamed(QStringLiteral("应交税金"));
        if (outputVat_.empty()) outputVat_ = leavesNamed(QStringLiteral("应交增值税"));
        result_ = leavesUnder(resultAccount(system_));
        // For system 10 the capital and the result account are the same, 3101.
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
        // Salaries are then owed to any ordinary liability, so that pick() never gets an empty
        // list.
        if (payroll_.empty()) payroll_ = liabilities_;
    }

    // Assets in debit, liabilities in credit, 累计折旧 a part of the fixed assets, and the
    // capital account takes the difference.
    void open() {
        // In cents: 1,000.00 to 50,000.00.
        std::uniform_int_distribution<qint64> amount(100000, 5000000);
        qint64 debit = 0, credit = 0;
        for (std::size_t i : assets_) debit += (chart_[i].openDebit = amount(rng_));
        // Added rather than assigned, as these leaves may already have an amount from the loop
        // over assets_; debit grows by the new part only.
        for (std::size_t i : fixedAsset_) {
            const qint64 more = 20 * amount(rng_);
            chart_[i].openDebit += more;
            debit += more;
        }
        for (std::size_t i : depreciation_) credit += (chart_[i].openCredit = 3 * amount(rng_));
        for (std::size_t i : liabilities_) credit += (chart_[i].openCredit = amount(rng_) / 3);
        // Keeps the capital balance a positive credit. With debit 8000000 and credit 9000000, cash
        // gains 11000000, debit becomes 19000000 and capital takes the difference of 10000000.
        if (credit >= debit) {
            chart_[cash_.front()].openDebit += credit - debit + 10000000;
            debit = credit + 10000000;
        }
        chart_[capital_.front()].openCredit += debit - credit;
        // every parent row carries the sums of its leaves, as a kept book does
        std::vector<std::size_t> path;
        // path holds the ancestors of the current row: entries at the same or a deeper level are
        // popped first, so levels 1, 2, 3, 3, 2 leave just the level-1 row in it when the last is
        // reached. Only leaves add their amounts; adding parents too would count the same money
        // twice.
        for (std::size_t i = 0; i < chart_.size(); ++i) {
            while (!path.empty() && chart_[path.back()].level >= chart_[i].level) path.pop_back();
            if (chart_[i].leaf)
                for (std::size_t p : path) {
                    chart_[p].openDebit += chart_[i].openDebit;
                    chart_[p].openCredit += chart_[i].openCredit;
                }
            path.push_back(i);
        }
    }

    void writeChart(sheet::Worksheet* chart) const {
        // Cleared first, since rows without a code were dropped and the new list may be shorter
        // than the preset one.
        chart->RangeOf(chart->Cells(3, 1), chart->Cells(5000, 29)).ClearContents();
        Block b(int(chart_.size()), 29);
        for (std::size_t i = 0; i < chart_.size(); ++i) {
            const ChartLine& l = chart_[i];
            for (int c = 1; c <= 29; ++c) b(int(i) + 1, c) = l.cells[std::size_t(c - 1)];
            // A zero opening leaves the cell as it was read, instead of writing a 0.
            if (l.openDebit) b(int(i) + 1, 16) = CellValue::number(double(l.openDebit) / 100);
            if (l.openCredit) b(int(i) + 1, 17) = CellValue::number(double(l.openCredit) / 100);
        }
        chart->Cells(3, 1).Resize(b.rows(), 29).setValues(b);
    }

    // Business vouchers month by month over `years` years ending with the book's year, each
    // month ending with its closing voucher.
    void vouchers(int lines, int years) {
        const int months = 12 * years;
        for (int k = 1; k <= months; ++k) {
            const int year = year_ - years + 1 + (k - 1) / 12, month = (k - 1) % 12 + 1;
            // The line count to be reached by the end of month k, counted from the start of the
            // book, so that rounding does not add up: 1000 lines over 12 months give 83, 166, 250.
            // The product is taken in 64 bits because it can exceed an int.
            const int target = int(qint64(lines) * k / months);
            // Income and expense balances and voucher numbers both start afresh each month.
            monthNet_.clear();
            number_ = 0;
            const int days = vb::DaysInMonth(year, month);
            int business = 0;
            // Vouchers expected this month at about three lines each, used only to spread the
            // dates. At least 1, as it is a divisor below.
            const int estimate = std::max(1, (target - int(rows_.size())) / 3);
            // Room is kept for the largest next voucher and the closing: three lines plus one more
            // account to close make the 4, then one line for each account already in monthNet_ and
            // one for the result account. With 280 rows, 10 such accounts and a target of 300, 295
            // < 300 allows another. The first voucher is posted regardless, so a very small line
            // count is exceeded.
            while (int(rows_.size()) + 4 + int(monthNet_.size()) + 1 < target || business == 0) {
                // Dates never go backwards and stop one day before the month's end, which is left
                // to the closing. In a 30-day month with estimate 10, voucher 5 falls on day 1 + 5
                // * 29 / 10 = 15.
                const int day = 1 + std::min(days - 2, business * (days - 1) / estimate);
                businessVoucher(vb::DateSerial(year, month, std::max(1, day)), month, business++);
            }
            closing(month, vb::LastDayOfMonth(year, month));
        }
    }

    void writeVouchers(sheet::Worksheet* sheet) const {
        if (rows_.empty()) return;
        Block v(int(rows_.size()), 7);
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const Row& r = rows_[i];
            const int row = int(i) + 1;
            v(row, 1) = CellValue::number(r.date);
            v(row, 2) = CellValue::text(QStringLiteral("记-%1").arg(r.voucher));
            v(row, 3) = CellValue::text(r.summary);
            v(row, 4) = CellValue::number(chart_[r.account].code.toDouble());
            v(row, 5) = CellValue::text(chart_[r.account].name);
            // Only the side that has an amount is written; the other cell stays empty.
            if (r.debit) v(row, 6) = CellValue::number(double(r.debit) / 100);
            if (r.credit) v(row, 7) = CellValue::number(double(r.credit) / 100);
        }
        sheet->Cells(3, 1).Resize(v.rows(), 7).setValues(v);
        // column U as typing keeps it: 1 on the first line, the band formula on every other
        const int last = v.rows() + 2;
        // Rows 3 and 4 both exist here, since every voucher has at least two lines. For 10 lines
        // last is 12, and the fill covers the 9 rows from 4 to 12.
        sheet->Cells(3, 21).setValue(1.0);
        sheet->Cells(4, 21).setFormula(layout::voucherBandFormula(4));
        if (last > 4) sheet->Cells(4, 21).AutoFill(sheet->Cells(4, 21).Resize(last - 3, 1));
    }

    int lineCount() const { return int(rows_.size()); }

private:
    // account is a position in chart_, from which code and name are taken when the sheet is
    // written; the chart must not be reordered once vouchers exist.
    struct Row {
        double date;
        int voucher;
        QString summary;
        std::size_t account;
        qint64 debit, credit;
    };
    struct Entry {
        std::size_t account;
        qint64 debit, credit;
    };

    // The leaves of the branch that starts at the account with exactly this code. An account
    // without children yields itself; an unknown code yields an empty list.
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

    // Looks at accounts of every level and uses the first with this exact name.
    std::vector<std::size_t> leavesNamed(const QString& name) const {
        for (const ChartLine& l : chart_)
            if (l.name == name) return leavesUnder(l.code);
        return {};
    }

    // The list must not be empty: size() - 1 would wrap around to a huge upper bound.
    std::size_t pick(const std::vector<std::size_t>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng_)];
    }

    // Adds one voucher as given; the caller must pass entries whose debits equal their credits, as
    // nothing here checks it.
    void post(double date, const QString& summary, const std::vector<Entry>& entries) {
        ++number_;
        ++vouchers_;
        // distinctSummary() draws from the same generator as the amounts, so switching distinct
        // summaries on changes the later accounts and amounts too.
        const QString text = distinct_ ? distinctSummary(vouchers_, rng_) : summary;
        for (const Entry& e : entries) {
            rows_.push_back({date, number_, text, e.account, e.debit, e.credit});
            // Debit less credit: a positive balance is a net expense, a negative one a net income.
            if (closes(system_, chart_[e.account].category)) monthNet_[e.account] += e.debit - e.credit;
        }
    }

    // Posts one balanced voucher of two or three lines. Each pattern touches at most one income or
    // expense account, and the room that vouchers() reserves depends on both limits.
    void businessVoucher(double date, int month, int n) {
        std::uniform_int_distribution<qint64> cents(10000, 2000000);
        const qint64 amount = cents(rng_);
        // Cut down to whole cents: 12345 gives 1604. The voucher still balances, as the same vat
        // stands on both sides.
        const qint64 vat = amount * 13 / 100;
        // Cash in about one case of four, otherwise the bank.
        const std::size_t money = rng_() % 4 == 0 ? pick(cash_) : pick(bank_);
        // depreciation once a month, then the patterns in turn
        if (n == 0) {
            post(date, QStringLiteral("计提%1月折旧").arg(month),
                 {{pick(expenses_), amount, 0}, {pick(depreciation_), 0, amount}});
            return;
        }
        // The pattern is drawn at random; a draw of 6 falls to the default.
        switch (rng_() % 7) {
        case 0:   // sales with VAT, received or owed
            if (outputVat_.empty())
                post(date, QStringLiteral("销售商品"), {{rng_() % 2 ? money : pick(assets_), amount, 0}, {pick(incomes_), 0, amount}});
            else
                post(date, QStringLiteral("销售商品"),
                     {{rng_() % 2 ? money : pick(assets_), amount + vat, 0}, {pick(incomes_), 0, amount}, {pick(outputVat_), 0, vat}});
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
        default: post(date, QStringLiteral("取得收入"), {{money, amount, 0}, {pick(incomes_), 0, amount}}); break;
        }
    }

    // Every income and expense account with a balance this month is emptied into the
    // result account.
    void closing(int month, double date) {
        std::vector<Entry> entries;
        qint64 net = 0;
        // Each balance is posted on the opposite side. Income of -500 and an expense of 300 give a
        // debit of 500 and a credit of 300; net is -200, so the result account is credited with
        // 200, a profit.
        for (const auto& [account, balance] : monthNet_) {
            if (!balance) continue;
            entries.push_back({account, balance < 0 ? -balance : 0, balance > 0 ? balance : 0});
            net += balance;
        }
        // With nothing to close no voucher is made, so the result account never gets a zero line.
        if (entries.empty()) return;
        entries.push_back({result_.front(), net > 0 ? net : 0, net < 0 ? -net : 0});
        const bool distinct = distinct_;
        // Turned off for this one voucher, so that the closing keeps its fixed text even in a book
        // with distinct summaries.
        distinct_ = false;
        post(date, QStringLiteral("结转%1月损益").arg(month), entries);
        distinct_ = distinct;
    }

    int system_, year_;
    bool distinct_;
    std::mt19937 rng_;
    std::vector<ChartLine> chart_;
    std::vector<std::size_t> assets_, liabilities_, incomes_, expenses_;
    std::vector<std::size_t> cash_, bank_, fixedAsset_, depreciation_, payroll_, outputVat_, inputVat_, result_, capital_;
    std::vector<Row> rows_;
    std::map<std::size_t, qint64> monthNet_;
    // Printed in the voucher number; vouchers() sets it back to 0 each month.
    int number_ = 0;     // within the month
    // Runs on through all months, so document numbers in distinct summaries do not repeat.
    int vouchers_ = 0;   // in the book
};

// The order of the calls is binding: the roles need the finished chart, the openings need the
// roles, and the vouchers draw on both. A years value outside 1 to 2 is brought to the nearer
// bound.
sheet::Workbook* buildSystemBook(sheet::Application& app, int accounts, int lines, int year, const BigBookOptions& options) {
    sheet::Workbook* wb = tpl::buildAccountSet(app, options.system);
    sheet::Worksheet* chart = wb->Sheets(QStringLiteral("科目设置表"));
    SystemBook book(options.system, year, options.distinctSummaries);
    book.readChart(chart, int(tpl::presetChart(options.system).size()));
    book.addSubAccounts(accounts);
    book.classify();
    book.open();
    book.writeChart(chart);
    book.vouchers(lines, std::clamp(options.years, 1, 2));
    book.writeVouchers(wb->Sheets(QStringLiteral("凭证表")));
    return wb;
}

} // namespace

sheet::Workbook* buildBigBook(sheet::Application& app, int accounts, int lines, int year, const BigBookOptions& options) {
    // The plain option has no effect on this path, which needs the template's chart.
    if (options.system >= 0) return buildSystemBook(app, accounts, lines, year, options);
    sheet::Workbook* wb = options.plain ? app.Add() : tpl::buildAccountSet(app, 0);
    sheet::Worksheet* chart = nullptr;
    sheet::Worksheet* vouchers = nullptr;
    if (options.plain) {
        vouchers = wb->Sheets(1);
        vouchers->setName(QStringLiteral("凭证表"));
        chart = wb->addSheet(QStringLiteral("科目设置表"));
    } else {
        chart = wb->Sheets(QStringLiteral("科目设置表"));
        vouchers = wb->Sheets(QStringLiteral("凭证表"));
        // The preset accounts must go, or those below the generated rows would stay in the chart.
        chart->RangeOf(chart->Cells(3, 1), chart->Cells(5000, 29)).ClearContents();
    }

    // 21 accounts under each first-level code: 4 second-level, 16 third-level.
    const int groups = std::max(1, accounts / 21);
    Block c(groups * 21 + 1, 26);
    std::vector<double> leaves;
    std::vector<bool> leafDebit;
    int r = 0;
    auto put = [&](double code, int level, const QString& name, bool debit) {
        ++r;
        c(r, 1) = CellValue::number(code);
        c(r, 2) = CellValue::number(level);
        c(r, 3) = CellValue::text(name);
        c(r, 4) = CellValue::text(debit ? QStringLiteral("资产") : QStringLiteral("负债"));
        c(r, 5) = CellValue::text(debit ? QStringLiteral("借") : QStringLiteral("贷"));
        c(r, 22) = CellValue::number(1 + r % 30);
    };
    for (int g = 0; g < groups; ++g) {
        const double top = 1001 + g;
        const bool debit = g % 2 == 0;
        put(top, 1, QStringLiteral("科目%1").arg(qint64(top)), debit);
        for (int a = 1; a <= 4; ++a) {
            // Two digits are added per level: 1001, then 100101, then 10010101.
            const double second = top * 100 + a;
            put(second, 2, QStringLiteral("明细%1").arg(qint64(second)), debit);
            for (int b = 1; b <= 4; ++b) {
                const double third = second * 100 + b;
                put(third, 3, QStringLiteral("子目%1").arg(qint64(third)), debit);
                leaves.push_back(third);
                leafDebit.push_back(debit);
            }
        }
    }
    // the result account of the small-enterprise system
    put(3103, 1, QStringLiteral("本年利润"), false);
    chart->Cells(3, 1).Resize(r, 26).setValues(c);

    std::mt19937 rng(20240601);
    std::uniform_int_distribution<int> leaf(0, int(leaves.size()) - 1);
    std::uniform_int_distribution<int> cents(100, 5000000);
    Block v(lines, 7);
    const int days = 730;
    // i is the first line of a voucher and moves on by two. With an odd line count the last
    // voucher has just its debit line.
    for (int i = 0; i + 1 < lines + 1; i += 2) {
        const int day = i * days / std::max(1, lines);
        const double date = vb::DateSerial(year - 1, 1, 1) + day;
        const double amount = cents(rng) / 100.0;
        const int voucher = i / 2 + 1;
        const QString summary = options.distinctSummaries ? distinctSummary(voucher, rng) : QStringLiteral("业务摘要");
        for (int s = 0; s < 2 && i + s < lines; ++s) {
            const int row = i + s + 1;
            v(row, 1) = CellValue::number(date);
            v(row, 2) = CellValue::text(QStringLiteral("记-%1").arg(voucher));
            v(row, 3) = CellValue::text(summary);
            v(row, 4) = CellValue::number(leaves[std::size_t(leaf(rng))]);
            // The first line is the debit and the second the credit, both with the same amount;
            // their accounts are drawn independently.
            v(row, s == 0 ? 6 : 7) = CellValue::number(amount);
        }
    }
    vouchers->Cells(3, 1).Resize(lines, 7).setValues(v);
    return wb;
}

} // namespace booktool
