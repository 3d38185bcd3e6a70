#pragma once
// Auxiliary (project) items of 项目核算表 as the item page and its two windows change them:
// the add with its checks, the rename with the full-name rebuild (xmqmcgengxin) in one
// transaction, and the deletion with its checks and the item's zero openings in one
// transaction. Full names start below the category: a level-2 item's is its own name.

#include "database/chart/accounts.h"

#include <QString>

namespace db {
class Connection;
}

namespace dbchart {

// The five boxes of the item windows (Text14 … Text18).
struct ItemFields {
    QString code, name, level, parentCode, parentName;
};

// Form8032's save: code and name present, the code checks, then one INSERT.
Outcome addItem(db::Connection& connection, ItemFields fields);
// The full name an add or a rename writes: none for a category, the own name at level 2, else
// parent name, "-", own name.
QString itemFullName(const ItemFields& fields);

// Form8034's loading (gengxin): the stored level and name, the parent's code and the name the
// parent box shows. False when no row has that code.
bool loadItem(db::Connection& connection, const QString& code, ItemFields* fields);
// Form8034's save: an empty name refused; a code that selects not exactly one row refused
// with kModifyFailed; else the row and every full name rewritten in one transaction.
Outcome renameItem(db::Connection& connection, const ItemFields& fields);
// xmqmcgengxin: 项目全名称 and 项目代码及全名称 of every item of levels 2 to 7 from the own
// names in the table's order. Refuses more than 18,000 items before writing.
void RebuildItemFullNames(db::Connection& connection);
inline constexpr int kMaxItems = 18000;

// Command67's checks after the confirmation, in order: children, use in any of the three item
// columns of 凭证表, non-zero openings. Empty when the item may go.
QString itemDeletionRefusal(db::Connection& connection, const QString& code);
Outcome deleteItem(db::Connection& connection, const QString& code);

inline const QString kItemUsed = QStringLiteral(
    "提示： 当前项目代码在凭证表中已经使用过，不可以删除。需要删除请先修改凭证表中对应项目代码为其他代码。");

} // namespace dbchart
