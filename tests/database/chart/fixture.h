#pragma once
// Account sets for the chart tests: a new small-enterprise set (structure 422222) or one with
// another structure, rows written straight into the tables as converted books or other
// writers leave them, and a few readers.

#include "accounting/chart.h"
#include "database/store/dbstore_test_util.h"
#include "database/store/settings.h"

#include <optional>

#include <sqlite3.h>

namespace charttest {

using db::Variant;

struct ChartSet : storetest::AccountSetFile {
    explicit ChartSet(int system = 1, const QString& structure = QString()) : storetest::AccountSetFile(system) {
        if (!structure.isEmpty()) {
            db::Connection c(path, store::accountSetRequirements());
            c.execute(QStringLiteral("UPDATE 账套基础信息表 SET 参数=? WHERE 序号=63"), {Variant(structure)});
        }
    }
    db::Connection connect() const { return db::Connection(path, store::accountSetRequirements()); }
    store::CodeStructureTables tables() const {
        store::AccountSetSettings s;
        store::LoadAccountSetSettings(path, s);
        return s.codeTables;
    }
};

// An account row as another writer leaves it (level, name, category and side given).
inline void addAccountRow(db::Connection& c, const QString& code, int level, const QString& name) {
    c.execute(QStringLiteral("INSERT INTO 科目设置表 (科目编码, 科目级次, 科目名称, 科目类别, 余额方向, 排序代码) "
                             "VALUES (?,?,?,'资产类','借',?)"),
              {Variant(code), Variant(level), Variant(name), Variant(accounting::sortCode(code))});
}

inline void addItemRow(db::Connection& c, const QString& code, int level, const QString& name) {
    c.execute(QStringLiteral("INSERT INTO 项目核算表 (项目代码, 级次, 项目名称, 排序代码) VALUES (?,?,?,?)"),
              {Variant(code), Variant(level), Variant(name), Variant(accounting::sortCode(code))});
}

inline void addItemOpening(db::Connection& c, const QString& account, const QString& item, const Variant& debit,
                           const Variant& credit) {
    c.execute(QStringLiteral("INSERT INTO 项目核算科目期初余额表 (科目编码, 科目级次, 科目名称, 科目类别, 余额方向, "
                             "辅助核算项目明细代码, 辅助核算项目明细名称, 期初余额借, 期初余额贷, 排序代码) "
                             "VALUES (?,1,'名称','资产类','借',?,'项目',?,?,?)"),
              {Variant(account), Variant(item), debit, credit, Variant(accounting::sortCode(account) + accounting::sortCode(item))});
}

// A voucher line naming an account and, in one of the three item columns, an item.
inline void addVoucherLine(db::Connection& c, int year, const QString& code, const QString& itemColumn = QString(),
                           const QString& item = QString()) {
    const QString columns = itemColumn.isEmpty() ? QString() : QStringLiteral(", ") + itemColumn;
    const QString marks = itemColumn.isEmpty() ? QString() : QStringLiteral(",?");
    db::Params p{Variant(QStringLiteral("%1-01-05").arg(year)), Variant(QStringLiteral("记-1")), Variant(QStringLiteral("摘要")), Variant(code), Variant(QStringLiteral("名称")),
                 Variant(year), Variant(1), Variant(QStringLiteral("记")), Variant(1), Variant(1)};
    if (!itemColumn.isEmpty()) p.push_back(Variant(item));
    c.execute(QStringLiteral("INSERT INTO 凭证表 (日期, 凭证号, 摘要, 科目代码, 科目名称, 年, 月, 凭证字, 凭证号码, 凭证行号") + columns +
                  QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?,?") + marks + QStringLiteral(")"),
              p);
}

// One field of the account or item with that code; nullopt for Null.
inline std::optional<QString> field(db::Connection& c, const QString& table, const QString& keyColumn,
                                    const QString& key, const QString& column) {
    const Variant v = c.scalar(QStringLiteral("SELECT ") + db::quoteIdentifier(column) + QStringLiteral(" FROM ") +
                                   db::quoteIdentifier(table) + QStringLiteral(" WHERE ") + db::quoteIdentifier(keyColumn) +
                                   QStringLiteral("=?"),
                               {Variant(key)});
    if (v.isNull()) return std::nullopt;
    return vb::CStr(v);
}
inline std::optional<QString> account(db::Connection& c, const QString& code, const QString& column) {
    return field(c, QStringLiteral("科目设置表"), QStringLiteral("科目编码"), code, column);
}
inline std::optional<QString> item(db::Connection& c, const QString& code, const QString& column) {
    return field(c, QStringLiteral("项目核算表"), QStringLiteral("项目代码"), code, column);
}
inline qint64 rows(db::Connection& c, const QString& table, const QString& where = QString(), const db::Params& p = {}) {
    return qint64(c.scalar(QStringLiteral("SELECT count(*) FROM ") + db::quoteIdentifier(table) +
                               (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                           p)
                      .number());
}

// A failure injected into this connection alone: a temporary trigger, which the file never
// holds (the program refuses files that carry triggers and switches them off on its
// connections), raising an error for the statement it names.
inline void injectFailure(db::Connection& c, const QString& trigger) {
    sqlite3_db_config(c.handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr);
    c.execute(QStringLiteral("CREATE TEMP TRIGGER injected ") + trigger + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'injected'); END"));
}

} // namespace charttest
