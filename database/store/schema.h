#pragma once
// The tables of a database account set: names, columns, column order and types. Every
// creator of an account-set file (the new-account-set wizard, the conversions, the test
// bench) creates them from this one definition; readers and writers that address columns by
// position rely on the order given here.

#include "platform/db/db.h"

#include <vector>

namespace store {

inline const QString kVoucherTable = QStringLiteral("凭证表");
inline const QString kAccountTable = QStringLiteral("科目设置表");
inline const QString kItemTable = QStringLiteral("项目核算表");
inline const QString kItemOpeningTable = QStringLiteral("项目核算科目期初余额表");
inline const QString kSettingsTable = QStringLiteral("账套基础信息表");
inline const QString kTemplateTable = QStringLiteral("凭证模板表");
inline const QString kSummaryTable = QStringLiteral("常用摘要表");

// The seven tables in creation order.
const std::vector<db::TableDef>& accountSetTables();
const db::TableDef& accountSetTable(const QString& name);

// What a file must hold to be opened as an account set: the seven tables as plain tables with
// their columns and types, and numbers as the 序号 of 账套基础信息表. Checked read-only before
// anything is written to the file.
const db::Requirements& accountSetRequirements();

// The canonical order of voucher lines and of accounts / items.
inline const QString kVoucherOrder =
    QStringLiteral(" ORDER BY Val([年]) ASC,Val([月]) ASC,[凭证字] ASC,Val([凭证号码]) ASC,Val([凭证行号]) ASC");
inline const QString kSortCodeOrder = QStringLiteral(" ORDER BY [排序代码] ASC");

} // namespace store
