#pragma once
// Helpers shared by the account-set tests: a freshly created account set in a scratch folder
// and a few row writers.

#include "database/store/creation.h"
#include "database/store/schema.h"
#include "platform/db/db.h"
#include "support/test_env.h"

#include <QStringList>
#include <ostream>

// Readable QString values in assertion messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace storetest {

using db::Variant;

struct AccountSetFile {
    zt::test::ScratchDir dir;
    QString path;
    explicit AccountSetFile(int system, const QString& name = QStringLiteral("测试账套")) {
        path = store::accountSetFilePath(dir.path(), name);
        store::createAccountSet(path, system);
    }
};

inline qint64 count(const QString& path, const QString& sql, const db::Params& params = {}) {
    db::Connection c(path);
    return static_cast<qint64>(c.scalar(sql, params).number());
}

inline Variant scalar(const QString& path, const QString& sql, const db::Params& params = {}) {
    db::Connection c(path);
    return c.scalar(sql, params);
}

// One voucher line: date text, number, summary, code, name, debit, credit, year, month, line.
inline void addVoucherLine(db::Connection& c, const QString& table, const QString& date, int number, const QString& summary,
                           const QString& code, const QString& name, double debit, double credit, int year, int month,
                           int line) {
    db::Recordset rs = db::Recordset::table(c, table);
    rs.AddNew();
    rs.SetField(0, Variant(date));
    rs.SetField(1, Variant(QStringLiteral("记-%1").arg(number)));
    rs.SetField(2, Variant(summary));
    rs.SetField(3, Variant(code));
    rs.SetField(4, Variant(name));
    if (debit != 0) rs.SetField(5, Variant(debit));
    if (credit != 0) rs.SetField(6, Variant(credit));
    rs.SetField(27, Variant(year));
    rs.SetField(28, Variant(month));
    rs.SetField(29, Variant(QStringLiteral("记-")));
    rs.SetField(30, Variant(number));
    rs.SetField(31, Variant(line));
    rs.Update();
}

inline void setParameter(const QString& path, int number, const Variant& value) {
    db::Connection c(path);
    c.execute(QStringLiteral("UPDATE 账套基础信息表 SET 参数=? WHERE 序号=?"), {value, Variant(number)});
}

} // namespace storetest
