/*
 * Builds a small account set in a scratch directory, fills it row by row and runs the balance
 * engine on the resulting file. Constructing a Book copies a template set, opens a connection,
 * empties four tables and stores the code structure. Its writers then insert through that
 * connection, while request() and run() go by the file's path, so rows must be committed before a
 * run. Voucher numbers come from a counter in the Book, which makes the order of line() calls part
 * of what a test expects. The free functions find rows in a report by key.
 */
#pragma once
// Account sets for the balance engine tests: a new account set emptied of its chart, items and
// vouchers, with rows written straight into the tables, and the engine run on it.

#include "accounting/chart.h"
#include "database/books/engine.h"
#include "database/store/dbstore_test_util.h"
#include "database/store/settings.h"

#include <QDir>
#include <QFile>
#include <map>
#include <memory>

namespace bookstest {

using db::Variant;

// A fresh copy of a new account set of that system, made once per process.
inline QString newSetCopy(const zt::test::ScratchDir& dir, int system) {
    // The template for a system number is created on its first request and kept, with its
    // directory, until the process ends. Later calls find its path through the map and pay only
    // for a file copy.
    static zt::test::ScratchDir made;
    static std::map<int, QString> originals;
    QString& original = originals[system];
    if (original.isEmpty()) {
        original = made.file(QStringLiteral("新账套%1.mdb").arg(system));
        store::createAccountSet(original, system);
    }
    const QString path = dir.file(QStringLiteral("账套.mdb"));
    // QFile::copy does not overwrite, so a file already at the path has to go first.
    QFile::remove(path);
    QFile::copy(original, path);
    return path;
}

// Zero is bound as null, so the unused side of an account or voucher line is stored blank rather
// than as 0.
inline Variant money(double v) { return v == 0 ? Variant() : Variant(v); }

struct Book {
    // Declared before the connection: members are destroyed in reverse order, so the connection
    // closes before its directory goes.
    zt::test::ScratchDir dir;
    QString path;
    std::unique_ptr<db::Connection> c;
    int nextVoucher = 1;

    explicit Book(int system = 1, const QString& structure = QStringLiteral("4222")) {
        path = newSetCopy(dir, system);
        c = std::make_unique<db::Connection>(path, store::accountSetRequirements());
        for (const char* t : {"科目设置表", "项目核算表", "项目核算科目期初余额表", "凭证表"})
            c->execute(QStringLiteral("DELETE FROM ") + db::quoteIdentifier(QString::fromUtf8(t)));
        c->execute(QStringLiteral("UPDATE 账套基础信息表 SET 参数=? WHERE 序号=63"), {Variant(structure)});
    }

    // Level and class are fixed whatever the code, so a test's hierarchy rests on the digits
    // alone. The code is stored with its blanks; the sort code comes from the trimmed one.
    void account(const QString& code, const QString& name, const QString& side = QStringLiteral("借"), double openDr = 0,
                 double openCr = 0, const QString& aux = QString(), const Variant& line1 = Variant()) {
        c->execute(QStringLiteral("INSERT INTO 科目设置表 (科目编码,科目级次,科目名称,科目类别,余额方向,辅助核算类别,"
                                  "年初余额本币借方,年初余额本币贷方,归属报表项目1,排序代码) VALUES (?,1,?,'资产类',?,?,?,?,?,?)"),
                   {Variant(code), Variant(name), Variant(side), aux.isEmpty() ? Variant() : Variant(aux), money(openDr),
                    money(openCr), line1, Variant(accounting::sortCode(code.trimmed()))});
    }
    void item(const QString& code, int level, const QString& name, bool everywhere = false) {
        c->execute(QStringLiteral("INSERT INTO 项目核算表 (项目代码,级次,项目名称,是否既是客户又是供应商,排序代码) VALUES (?,?,?,?,?)"),
                   {Variant(code), Variant(level), Variant(name), everywhere ? Variant(QStringLiteral("是")) : Variant(),
                    Variant(accounting::sortCode(code))});
    }
    // Amounts are bound as text here, not through money(); an empty string becomes null.
    void opening(const QString& account, const QString& item, const QString& debit, const QString& credit = QString()) {
        c->execute(QStringLiteral("INSERT INTO 项目核算科目期初余额表 (科目编码,科目级次,科目名称,科目类别,余额方向,"
                                  "辅助核算项目明细代码,辅助核算项目明细名称,期初余额借,期初余额贷,排序代码) "
                                  "VALUES (?,1,'名称','资产类','借',?,'项目',?,?,?)"),
                   {Variant(account), Variant(item), debit.isEmpty() ? Variant() : Variant(debit),
                    credit.isEmpty() ? Variant() : Variant(credit), Variant(accounting::sortCode(account) + accounting::sortCode(item))});
    }
    // One line of its own voucher.
    void line(int year, int month, const Variant& code, double debit, double credit, const Variant& item = Variant()) {
        const int no = nextVoucher++;
        c->execute(QStringLiteral("INSERT INTO 凭证表 (日期,凭证号,摘要,科目代码,科目名称,本币借方,本币贷方,核算项目,年,月,凭证字,"
                                  "凭证号码,凭证行号) VALUES (?,?,'摘要',?,'名称',?,?,?,?,?,'记-',?,1)"),
                   {Variant(QStringLiteral("%1-%2-05").arg(year).arg(month, 2, 10, QLatin1Char('0'))),
                    Variant(QStringLiteral("记-%1").arg(no)), code, money(debit), money(credit), item, Variant(year),
                    Variant(month), Variant(no)});
    }

    // Reads the settings from the file at the call, so the level tables follow the structure the
    // constructor stored.
    dbbooks::DbBalanceRequest request(int year, int month, bool items = false) const {
        store::AccountSetSettings s;
        store::LoadAccountSetSettings(path, s);
        dbbooks::DbBalanceRequest rq;
        rq.balance.year = year;
        rq.balance.month = month;
        rq.balance.items = items;
        rq.balance.levelDigits = s.codeTables.levelDigits;
        rq.balance.levelNumber = s.codeTables.levelNumber;
        rq.system = common::systemOfStoreCode(s.accountingSystem).value_or(common::AccountingSystem::SmallEnterprise);
        return rq;
    }
    dbbooks::DbBalanceResult run(const dbbooks::DbBalanceRequest& rq) const {
        return dbbooks::computeDbAccountBalances(path, rq);
    }
    dbbooks::DbBalanceResult run(int year, int month, bool items = false) const { return run(request(year, month, items)); }
};

// The pointer points into r, which must outlive it; null means no such row. Account keys start
// with a blank, as in " 1001".
inline const balances::BalanceRow* rowOf(const balances::BalanceReport& r, const QString& key) {
    for (const balances::BalanceRow& row : r.rows)
        if (row.key == key) return &row;
    return nullptr;
}

inline QStringList keysOf(const balances::BalanceReport& r) {
    QStringList out;
    for (const balances::BalanceRow& row : r.rows) out << row.key;
    return out;
}

} // namespace bookstest
