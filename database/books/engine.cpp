#include "database/books/engine.h"

#include "accounting/balance.h"
#include "accounting/chart.h"
#include "accounting/reportline.h"
#include "database/books/query.h"
#include "database/store/schema.h"
#include "database/vouchers/entry.h"
#include "database/vouchers/rowcheck.h"
#include "platform/db/db.h"
#include "platform/vb/vb.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cmath>
#include <optional>
#include <vector>

namespace dbbooks {

namespace {

using balances::BalanceFigures;
using balances::BalanceReport;
using balances::BalanceRow;
using balances::ReportLine;
using balances::RowKind;
using common::AccountingSystem;
using common::Amount;

const QString kUnclassifiedName = QStringLiteral("辅助核算未分类");
const QString kUnclassifiedTail = QStringLiteral(" xxxx");

using accounting::allDigits;

// The number form of a digit text, the key of its row: exact at any length, which for codes
// of up to 15 digits is the workbook's form.
using accounting::numberKey;
using Acc = accounting::ChartRow;

// The chart as read, with its keys and the auxiliary accounts.
struct Accounts {
    accounting::Chart chart;
    QSet<QString> keys;
    QSet<QString> auxAccounts;               // account keys with an unclassified row
    qsizetype longestKey = 0;                // of an account
    void add(Acc a) {
        keys.insert(a.row.key);
        chart.rows.push_back(std::move(a));
    }
};

// A stop on bad data; the one message with a title of its own (a repeated item) is not
// system-modal.
DbBalanceResult stopped(const QString& message, const QString& title = QString()) {
    DbBalanceResult r;
    balances::BalanceFailure f;
    f.message = message;
    f.title = title;
    f.systemModal = title.isEmpty();
    r.report.failure = f;
    r.stop = DbBalanceStop::DataError;
    return r;
}

ReportLine reportLine(const Field& v) {
    const bool given = !v.isNull() && !v.text().isEmpty();
    return accounting::reportLine(given, v.text(), v.isNumber() ? std::optional<double>(v.number())
                                                   : given ? dbvouchers::cellNumber(v.text()) : std::nullopt);
}

const QString kResultWarningHead = QStringLiteral("异常提示，在科目设置表中未找到");

// An opening field of a table: a number, nothing (0), or a text that must read as a number;
// within the limit of a voucher amount, as the lines it stands for are, and rounded to cents
// here. Empty when it reads, else what is wrong with it, for the message naming the account.
QString amountOf(const Field& f, Amount* out) {
    *out = Amount();
    if (f.isNull()) return QString();
    std::optional<double> d;
    if (f.isNumber()) {
        d = f.number();
    } else {
        const QString t = f.text().trimmed();
        if (t.isEmpty()) return QString();
        d = dbvouchers::cellNumber(t);
        if (!d) return QStringLiteral("不是有效的金额");
    }
    if (const std::optional<Amount> a = common::voucherAmount(*d)) {
        *out = *a;
        return QString();
    }
    dbvouchers::StoredValue shown;
    shown.kind = dbvouchers::StoredValue::Kind::Real;
    shown.real = *d;
    return QStringLiteral("“%1”%2").arg(shown.shown(), common::voucherAmountRangeText());
}

// The indentation of a row in this format's table: (L − 4) / 2 full-width spaces for an
// account of L digits, one more for its item rows, half to even; none outside 1 to 6.
int indentOf(const BalanceRow& a) {
    const int length = int(a.code.size());
    double d = double(length - 4) / 2.0 + (a.kind == RowKind::Account ? 0.0 : 1.0);
    d = std::nearbyint(d);   // the default rounding mode: half to even
    const int n = int(d);
    return n >= 1 && n <= 6 ? n : 0;
}

class Engine {
public:
    Engine(db::Connection& c, const DbBalanceRequest& rq, const PostedLines* posted)
        : conn_(c), rq_(rq), brq_(rq.balance), posted_lines_(posted) {
        accs_.chart.system = rq.system;
    }

    DbBalanceResult run() {
        if (countLines() < 2) {
            DbBalanceResult r;
            balances::BalanceFailure f;
            f.message = kNoVouchersMessage;
            r.report.failure = f;
            r.stop = DbBalanceStop::NoVouchers;
            return r;
        }
        if (brq_.items) {
            readItems();
            readItemOpenings();
        }
        if (auto stop = chartPass()) return *stop;
        if (auto stop = voucherPass()) return *stop;
        return fill();
    }

    // What the run had to say before it stopped.
    const QStringList& notices() const { return report_.notices; }

private:
    struct Item {
        QString code;        // trimmed
        QString name;
        bool leaf = true;
        bool everywhere = false;   // a customer that is also a supplier
    };
    struct Opening {
        Field debit, credit;
        int count = 0;
    };

    qint64 countLines() {
        Query q(conn_, QStringLiteral("SELECT count(*) FROM 凭证表"));
        return q.next() ? q.field(0).integer() : 0;
    }

    void readItems() {
        Query q(conn_, QStringLiteral("SELECT 项目代码,级次,项目名称,是否既是客户又是供应商 FROM 项目核算表") + store::kItemOrder);
        std::vector<qint64> levels;
        while (q.next()) {
            const QString code = q.field(0).text().trimmed();
            if (code.isEmpty()) break;
            Item it;
            it.code = code;
            it.name = q.field(2).text();
            it.everywhere = q.field(3).text().trimmed() == QStringLiteral("是");
            items_.push_back(it);
            levels.push_back(q.field(1).integer());
        }
        // An item followed by a deeper one is a group.
        for (std::size_t j = 0; j + 1 < items_.size(); ++j) items_[j].leaf = levels[j] >= levels[j + 1];
    }

    static QString openingKey(const QString& account, const QString& item) { return account + QChar(0x1f) + item; }

    void readItemOpenings() {
        Query q(conn_, QStringLiteral("SELECT 科目编码,辅助核算项目明细代码,期初余额借,期初余额贷 FROM 项目核算科目期初余额表") +
                           store::kItemOpeningOrder);
        while (q.next()) {
            const QString account = q.field(0).text().trimmed();
            if (account.isEmpty()) break;
            Opening& o = openings_[openingKey(account, q.field(1).text().trimmed())];
            if (o.count++ == 0) {
                o.debit = q.field(2);
                o.credit = q.field(3);
            }
        }
    }

    // The account step of an auxiliary account: its items, then its unclassified row.
    std::optional<DbBalanceResult> addItems(const BalanceRow& account, QChar category) {
        for (std::size_t j = 0; j < items_.size(); ++j) {
            const Item& it = items_[j];
            if (!it.everywhere && !(it.code.at(0) == category && it.leaf)) continue;
            if (!allDigits(it.code))
                return stopped(QStringLiteral("提示：项目核算表中的项目代码 %1 含有非数字字符，请修改后重新运行本计算过程。").arg(it.code));
            Acc a = inherit(account.key + numberKey(it.code), RowKind::Item, account);
            if (accs_.keys.contains(a.row.key))
                return stopped(QStringLiteral("    提示：  发现【项目核算表】中已录入的辅助核算项目代码 第 %1 行，与之前行的代码有重复，请检查修改后重新运行本计算过程！ ")
                                   .arg(j + 1),
                               QStringLiteral("录入的数据 的错误提示："));
            a.row.item = it.code;
            a.row.name = it.name;
            const auto o = openings_.constFind(openingKey(account.code, it.code));
            if (o != openings_.cend()) {
                if (o->count > 1)
                    return stopped(QStringLiteral("提示：项目核算科目期初余额表中 科目 %1 的项目 %2 有两行期初余额，请删除多余的一行后重新运行本计算过程。")
                                       .arg(account.code, it.code));
                QString wrong = amountOf(o->debit, &a.openDebit);
                if (wrong.isEmpty()) wrong = amountOf(o->credit, &a.openCredit);
                if (!wrong.isEmpty())
                    return stopped(QStringLiteral("提示：项目核算科目期初余额表中 科目 %1 的项目 %2 的期初余额%3，请修改后重新运行本计算过程。")
                                       .arg(account.code, it.code, wrong));
            }
            accs_.add(std::move(a));
        }
        Acc u = inherit(account.key + kUnclassifiedTail, RowKind::Unclassified, account);
        u.row.name = kUnclassifiedName;
        accs_.add(std::move(u));
        accs_.auxAccounts.insert(account.key);
        return std::nullopt;
    }

    // An item or unclassified row of the account, with the account's texts and side.
    static Acc inherit(const QString& key, RowKind kind, const BalanceRow& account) {
        Acc a;
        a.row.key = key;
        a.row.code = account.code;
        a.row.kind = kind;
        a.row.level = indentOf(a.row);
        a.row.category = account.category;
        a.row.direction = account.direction;
        a.row.debitSide = account.debitSide;
        a.row.lines = account.lines;
        return a;
    }

    // Chart pass: every account in tree order with its items; a repeated or non-digit code
    // stops the run.
    std::optional<DbBalanceResult> chartPass() {
        Query q(conn_, QStringLiteral("SELECT 科目编码,科目名称,科目类别,余额方向,辅助核算类别,年初余额本币借方,年初余额本币贷方,"
                                      "归属报表项目1,归属报表项目2,归属报表项目3 FROM 科目设置表") +
                           store::kAccountOrder);
        std::vector<Acc> chart;
        std::vector<QString> auxClasses, storedCodes;
        while (q.next()) {
            const QString stored = q.field(0).text();
            const QString code = stored.trimmed();
            if (code.isEmpty()) break;
            if (!allDigits(code))
                return stopped(QStringLiteral("提示：科目设置表中的科目代码 %1 含有非数字字符，请修改后重新运行本计算过程。").arg(code));
            Acc a;
            BalanceRow& row = a.row;
            row.key = numberKey(code);
            row.code = code;
            row.level = indentOf(row);
            row.name = q.field(1).text();
            row.category = q.field(2).text();
            row.direction = q.field(3).text();
            row.debitSide = row.direction == QStringLiteral("借");
            a.shownCode = code;
            QString wrong = amountOf(q.field(5), &a.openDebit);
            if (wrong.isEmpty()) wrong = amountOf(q.field(6), &a.openCredit);
            if (!wrong.isEmpty())
                return stopped(QStringLiteral("提示：科目设置表中科目 %1 的年初余额%2，请修改后重新运行本计算过程。").arg(code, wrong));
            for (int k = 0; k < 3; ++k) row.lines[std::size_t(k)] = reportLine(q.field(7 + k));
            chart.push_back(std::move(a));
            auxClasses.push_back(q.field(4).text());
            storedCodes.push_back(stored);
        }
        QSet<QString> seen;
        for (std::size_t i = 0; i < chart.size(); ++i) {
            const QString& key = chart[i].row.key;
            if (seen.contains(key))
                return stopped(QStringLiteral("提示，计算过程遇到错误，可能以下科目代码 在科目设置表中的第一列 有重复：    ") + storedCodes[i]);
            seen.insert(key);
        }
        for (std::size_t i = 0; i < chart.size(); ++i) {
            Acc& account = chart[i];
            account.nextLonger = i + 1 < chart.size() && chart[i + 1].row.key.size() > account.row.key.size();
            accs_.longestKey = std::max(accs_.longestKey, account.row.key.size());
            accs_.add(std::move(account));
            const QString& auxClass = auxClasses[i];
            if (brq_.items && !auxClass.isEmpty() && auxClass.at(0).isDigit()) {
                const BalanceRow row = accs_.chart.rows.back().row;   // the items go after it
                if (auto stop = addItems(row, auxClass.at(0))) return stop;
            }
        }
        report_.result = accounting::resultAccount(accs_.chart);
        if (!accounting::hasResultAccount(rq_.system, report_.result))
            report_.notices << accounting::resultAccountWarning(rq_.system);
        return std::nullopt;
    }

    // The first line of the period in canonical order with this code (and item), as the
    // message names it.
    QString lineText(const Field& code, const std::optional<Field>& item) {
        QString sql = QStringLiteral("SELECT 日期,凭证号,凭证行号 FROM 凭证表 WHERE (年<?1 OR (年=?1 AND 月<=?2)) AND 科目代码 IS ?3");
        if (item) sql += QStringLiteral(" AND 核算项目 IS ?4");
        Query q(conn_, sql + store::kVoucherOrder + QStringLiteral(" LIMIT 1"));
        q.bind(1, brq_.year);
        q.bind(2, brq_.month);
        q.bind(3, code);
        if (item) q.bind(4, *item);
        if (!q.next()) return QString();
        return QStringLiteral("日期 %1 凭证号 %2 第 %3 行").arg(q.field(0).text().left(10), q.field(1).text(), q.field(2).text());
    }

    // The place of a refused line, looked up only then so that the scan reads no more columns.
    dbvouchers::RowPlace placeOf(qint64 rowid) {
        Query q(conn_, QStringLiteral("SELECT 年,月,凭证号,凭证行号 FROM 凭证表 WHERE _rowid_=?1"));
        q.bind(1, rowid);
        if (!q.next()) return {};
        return dbvouchers::RowPlace::of(q.value(0), q.value(1), q.value(2), q.value(3));
    }

    // Sums of lines in whole cents, each line rounded on its own first: the years before the
    // report year, the report year up to the month, and the month.
    struct Sums {
        qint64 earlyDr = 0, earlyCr = 0, yearDr = 0, yearCr = 0, periodDr = 0, periodCr = 0;
        bool overflow = false;               // a sum went past what a whole number of cents holds
        void add(int cls, qint64 dr, qint64 cr) {
            const auto plus = [this](qint64& sum, qint64 v) { overflow |= __builtin_add_overflow(sum, v, &sum); };
            if (cls == 0) {
                plus(earlyDr, dr);
                plus(earlyCr, cr);
                return;
            }
            plus(yearDr, dr);
            plus(yearCr, cr);
            if (cls == 2) {
                plus(periodDr, dr);
                plus(periodCr, cr);
            }
        }
        // Throws common::AmountOverflow for a sum beyond the amounts the system computes with.
        accounting::LineSums amounts() const {
            const auto amount = [this](qint64 cents) {
                if (overflow || cents > Amount::kMaxCents || cents < -Amount::kMaxCents) throw common::AmountOverflow();
                return Amount::fromCents(cents);
            };
            accounting::LineSums a;
            a.earlyDebit = amount(earlyDr);
            a.earlyCredit = amount(earlyCr);
            a.yearDebit = amount(yearDr);
            a.yearCredit = amount(yearCr);
            a.periodDebit = amount(periodDr);
            a.periodCredit = amount(periodCr);
            return a;
        }
    };
    // One 科目代码 as stored: whether it is digits, where its lines go, and its items' sums.
    struct CodeSums {
        Field stored;
        QString code;                        // the digits (none for a code of no account)
        accounting::LineCode line;           // the code by the one rule of a line's code
        bool digits = false;                 // a code of an account
        bool auxiliary = false;              // its lines count under their items too
        Sums sums;
        QHash<QByteArray, int> items;        // 核算项目 as stored -> index into itemSums
    };
    struct ItemSums {
        Field stored;
        int code = 0;                        // index into codes
        Sums sums;
    };

    // Voucher pass: the lines up to the report month summed by code and item (their order does
    // not change sums in whole cents), then added to the keys; from the lines another reader
    // summed where they serve, else one plain scan.
    std::optional<DbBalanceResult> voucherPass() {
        // a line whose year or month cannot be read falls out of every period: it stops the run
        if (const QString stop = dbvouchers::voucherKeyStop(conn_); !stop.isEmpty()) return stopped(stop);
        const bool items = brq_.items && !accs_.auxAccounts.isEmpty();
        std::vector<CodeSums> codes;
        std::vector<ItemSums> itemSums;
        if (!fromPosted(items, codes, itemSums)) {
            codes.clear();
            itemSums.clear();
            if (auto stop = scanLines(items, codes, itemSums)) return stop;
        }
        // a code the chart lacks (an account deleted after its lines were saved) would roll up
        // into its parent unseen, which its children then no longer add up to
        for (const CodeSums& c : codes)
            if (c.digits && !accs_.keys.contains(numberKey(c.code)))
                return stopped(QStringLiteral("提示：凭证表中 %1的科目代码“%2”在科目设置表中不存在，计算已停止。"
                                              "请先在科目设置表中增加该科目，或改正此行的科目代码后重新计算。")
                                   .arg(lineText(c.stored, std::nullopt), c.code));
        // Keys longer than every account's name no row: a code of any length rolls up in time
        // proportional to its length.
        for (const CodeSums& c : codes)
            if (c.digits) posted_.codes.push_back({accounting::numberLevelKeys(c.code, brq_.levelDigits, accs_.longestKey), c.sums.amounts()});
        for (const ItemSums& s : itemSums) {
            const CodeSums& c = codes[std::size_t(s.code)];
            const QString item = s.stored.text().trimmed();
            if (!item.isEmpty() && !allDigits(item))
                return stopped(QStringLiteral("提示：凭证表中 %1的核算项目“%2”不是有效的项目代码，请修改后重新运行本计算过程。")
                                   .arg(lineText(c.stored, s.stored), s.stored.text()));
            // an item not attached to the account has no row and adds nowhere
            posted_.rows.push_back({numberKey(c.code) + (item.isEmpty() ? kUnclassifiedTail : numberKey(item)), s.sums.amounts()});
        }
        return std::nullopt;
    }

    // The longest code the structure allows (0: any).
    qsizetype longestCode() const { return brq_.levelDigits.isEmpty() ? 0 : brq_.levelDigits.lastKey(); }

    // The sums of the lines another reader summed: false when they cannot stand for the scan
    // (not clean, another year, no items where they are needed, or a line whose stop names
    // the first line in the table's order: a code longer than the structure, an item that is
    // not a code).
    bool fromPosted(bool items, std::vector<CodeSums>& codes, std::vector<ItemSums>& itemSums) {
        const PostedLines* p = posted_lines_;
        if (!p || !p->clean() || p->year() != brq_.year || (items && !p->items())) return false;
        const qsizetype longest = longestCode();
        const auto sumsOf = [this](const PostedLines::Cents& cents) {
            Sums s;
            s.add(0, cents.earlyDebit, cents.earlyCredit);
            for (int m = 1; m <= brq_.month && m <= 12; ++m)
                s.add(m == brq_.month ? 2 : 1, cents.debit[std::size_t(m - 1)], cents.credit[std::size_t(m - 1)]);
            return s;
        };
        for (const PostedLines::Code& pc : p->codes()) {
            CodeSums c;
            c.stored = pc.stored;
            c.code = pc.code;
            c.digits = true;   // a clean gathering holds codes of digits only
            if (longest > 0 && c.code.size() > longest) return false;
            c.auxiliary = items && accs_.auxAccounts.contains(numberKey(c.code));
            c.sums = sumsOf(pc.cents);
            codes.push_back(std::move(c));
        }
        for (const PostedLines::Item& pi : p->itemSums()) {
            if (!codes[std::size_t(pi.code)].auxiliary) continue;
            const QString item = pi.stored.text().trimmed();
            if (!item.isEmpty() && !allDigits(item)) return false;
            itemSums.push_back({pi.stored, pi.code, sumsOf(pi.cents)});
        }
        return true;
    }

    // One plain scan of the lines up to the report month, summed by code and item.
    std::optional<DbBalanceResult> scanLines(bool items, std::vector<CodeSums>& codes, std::vector<ItemSums>& itemSums) {
        Query q(conn_, QStringLiteral("SELECT 科目代码,年,月,本币借方,本币贷方,_rowid_,日期") +
                           (items ? QStringLiteral(",核算项目") : QString()) +
                           QStringLiteral(" FROM 凭证表 NOT INDEXED WHERE 年<?1 OR (年=?1 AND 月<=?2)"));
        q.bind(1, brq_.year);
        q.bind(2, brq_.month);
        QHash<QByteArray, int> codeIndex;
        dbvouchers::RowCheck check(conn_.path());
        while (q.next()) {
            const QByteArray raw = q.raw(0);
            auto it = codeIndex.constFind(raw);
            if (it == codeIndex.cend()) {
                CodeSums c;
                c.stored = q.field(0);
                c.line = accounting::lineCode(dbvouchers::storedText(q.value(0)));
                c.digits = c.line.kind == accounting::LineCode::Kind::Code;
                c.code = c.line.code;
                c.auxiliary = c.digits && items && accs_.auxAccounts.contains(numberKey(c.code));
                // a code longer than the structure allows names no account: its row stops the run
                if (const qsizetype longest = longestCode(); c.digits && longest > 0 && c.code.size() > longest)
                    return stopped(check.codeStop(placeOf(q.int64(5)), c.code, longest));
                codes.push_back(std::move(c));
                it = codeIndex.insert(QByteArray(raw.constData(), raw.size()), int(codes.size()) - 1);
            }
            const int ci = *it;
            check.nextRow();
            const int year = check.year(q.value(1)), month = check.month(q.value(2));
            const qint64 dr = check.cents(store::vfDebit, q.value(3)), cr = check.cents(store::vfCredit, q.value(4));
            check.checkDate(q.value(6));
            if (check.refused()) return stopped(check.stopMessage(placeOf(q.int64(5))));
            const int cls = year < brq_.year ? 0 : month == brq_.month ? 2 : 1;
            CodeSums& c = codes[std::size_t(ci)];
            if (!c.digits) {
                // the one rule of a line's code: a line without one and without amounts adds nowhere
                if (!c.line.refused(dr != 0 || cr != 0)) continue;
                check.code(q.value(0), dr != 0 || cr != 0);
                return stopped(check.stopMessage(placeOf(q.int64(5))));
            }
            c.sums.add(cls, dr, cr);
            if (!c.auxiliary) continue;
            const QByteArray rawItem = q.raw(7);
            auto ii = c.items.constFind(rawItem);
            if (ii == c.items.cend()) {
                itemSums.push_back({q.field(7), ci, {}});
                ii = c.items.insert(QByteArray(rawItem.constData(), rawItem.size()), int(itemSums.size()) - 1);
            }
            itemSums[std::size_t(*ii)].sums.add(cls, dr, cr);
        }
        return std::nullopt;
    }

    // Rows, the total row and the balance checks.
    DbBalanceResult fill() {
        BalanceReport report = accounting::balanceReport(brq_, accs_.chart, posted_);
        if (int(report.rows.size()) > balances::kMaxAccountRows)
            return stopped(QStringLiteral("提示：科目余额表最多能容纳 %1 行，本次计算共有 %2 行（科目及辅助核算项目），计算已停止。"
                                          "请精简科目设置表或辅助核算项目后重新计算。")
                               .arg(balances::kMaxAccountRows)
                               .arg(int(report.rows.size())));
        report.notices = std::move(report_.notices);
        if (rq_.checks) {
            const BalanceFigures& totals = report.total;
            const auto check = [&](Amount dr, Amount cr, const QString& what) {
                if (dr != cr) report.notices << QStringLiteral("异常提示：  发现科目余额表 %1 借贷不平，请检查原因。").arg(what);
            };
            check(totals.openingDebit, totals.openingCredit, QStringLiteral("期初余额"));
            check(totals.periodDebit, totals.periodCredit, QStringLiteral("本期发生额"));
            check(totals.yearDebit, totals.yearCredit, QStringLiteral("累计发生额"));
            check(totals.closingDebit, totals.closingCredit, QStringLiteral("期末余额"));
        }
        DbBalanceResult r;
        r.report = std::move(report);
        return r;
    }

    db::Connection& conn_;
    const DbBalanceRequest& rq_;
    const balances::BalanceRequest& brq_;
    const PostedLines* posted_lines_;
    BalanceReport report_;
    Accounts accs_;
    accounting::PostedSums posted_;
    std::vector<Item> items_;
    QHash<QString, Opening> openings_;
};

} // namespace

DbBalanceResult computeDbAccountBalances(db::Connection& connection, const DbBalanceRequest& rq, const PostedLines* posted) {
    Engine engine(connection, rq, posted);
    DbBalanceResult r;
    try {
        r = engine.run();
    } catch (const common::AmountOverflow&) {
        r = stopped(QStringLiteral("提示：账套文件“%1”中科目的金额合计超出了可计算的范围（绝对值须小于 9 千万亿），计算已停止，"
                                   "没有写出任何内容。请检查凭证表中金额特别大的凭证行。")
                        .arg(QFileInfo(connection.path()).fileName()));
    }
    // A stop after the chart pass keeps its result-account warning, shown before the failure.
    if (r.stop == DbBalanceStop::DataError) r.report.notices = engine.notices();
    return r;
}

DbBalanceResult computeDbAccountBalances(const QString& mdbPath, const DbBalanceRequest& rq, const PostedLines* posted) {
    db::Connection connection(mdbPath, store::accountSetRequirements());
    return computeDbAccountBalances(connection, rq, posted);
}

bool PostedLines::addTo(Cents& c, int year, int month, qint64 debit, qint64 credit) {
    qint64* dr = &c.earlyDebit;
    qint64* cr = &c.earlyCredit;
    if (year == year_) {
        dr = &c.debit[std::size_t(month - 1)];
        cr = &c.credit[std::size_t(month - 1)];
    }
    return !__builtin_add_overflow(*dr, debit, dr) && !__builtin_add_overflow(*cr, credit, cr);
}

void PostedLines::add(const Query& q, int codeColumn, int itemColumn, int year, int month, qint64 debit, qint64 credit) {
    if (!clean_) return;
    if (year > year_ || month < 1 || month > 12) {
        clean_ = false;
        return;
    }
    const QByteArray raw = q.raw(codeColumn);
    auto it = codeIndex_.constFind(raw);
    if (it == codeIndex_.cend()) {
        Code c;
        c.stored = q.field(codeColumn);
        const accounting::LineCode line = accounting::lineCode(dbvouchers::storedText(q.value(codeColumn)));
        if (line.kind != accounting::LineCode::Kind::Code) {
            // a line without a code and without amounts is passed over by a run; any other stops it
            if (!line.refused(debit != 0 || credit != 0)) return;
            clean_ = false;
            return;
        }
        c.code = line.code;
        codes_.push_back(std::move(c));
        it = codeIndex_.insert(QByteArray(raw.constData(), raw.size()), int(codes_.size()) - 1);
    }
    const int ci = *it;
    Code& c = codes_[std::size_t(ci)];
    if (!addTo(c.cents, year, month, debit, credit)) {
        clean_ = false;
        return;
    }
    if (!items_) return;
    const QByteArray rawItem = q.raw(itemColumn);
    auto ii = c.items.constFind(rawItem);
    if (ii == c.items.cend()) {
        itemSums_.push_back({q.field(itemColumn), ci, {}});
        ii = c.items.insert(QByteArray(rawItem.constData(), rawItem.size()), int(itemSums_.size()) - 1);
    }
    if (!addTo(itemSums_[std::size_t(*ii)].cents, year, month, debit, credit)) clean_ = false;
}

bool isResultAccountWarning(const QString& notice) { return notice.startsWith(kResultWarningHead); }

DbRun runDbBalances(const DbRunRequest& rq) {
    DbRun run;
    try {
        store::AccountSetSettings settings;
        store::LoadAccountSetSettings(rq.mdbPath, settings);
        run.settings = settings;
        DbBalanceRequest engine;
        engine.balance.year = rq.year;
        engine.balance.month = rq.month;
        engine.balance.items = rq.items;
        engine.balance.crossYear = rq.crossYear;
        engine.balance.keepEmpty = rq.keepEmpty;
        engine.balance.levelDigits = settings.codeTables.levelDigits;
        engine.balance.levelNumber = settings.codeTables.levelNumber;
        // Any code but 10, 20 and 30 is kept as small enterprise, as the result account always was.
        engine.system = common::systemOfStoreCode(settings.accountingSystem).value_or(AccountingSystem::SmallEnterprise);
        engine.checks = rq.checks;
        run.result = computeDbAccountBalances(rq.mdbPath, engine);
    } catch (const db::Error& e) {
        run.result = {};
        balances::BalanceFailure f;
        f.message = e.message();
        run.result.report.failure = f;
        run.result.stop = DbBalanceStop::DataError;
    }
    return run;
}

void showDbRunMessages(const balances::RunMessages& run, const ui::Talk& talk) {
    for (const QString& notice : run.notices)
        talk.tell(notice, ui::vbOKOnly | (isResultAccountWarning(notice) ? 0 : ui::vbSystemModal));
    if (const auto& f = run.failure) talk.tell(f->message, ui::vbOKOnly | (f->systemModal ? ui::vbSystemModal : 0), f->title);
}

} // namespace dbbooks
