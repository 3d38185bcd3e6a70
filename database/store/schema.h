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

// Positions of 凭证表's 32 fields, by which its readers and writers address them (凭证模板表
// shares them, with 模板序号 at vfReserved1 and 模板名称 at vfReserved12).
enum VoucherField : int {
    vfDate = 0, vfVoucherNo, vfSummary, vfCode, vfName, vfDebit, vfCredit, vfForeignDebit, vfForeignCredit,
    vfQuantityDebit, vfQuantityCredit, vfUnitPrice, vfItem, vfItem2, vfItem3, vfAttachments, vfCashFlow,
    vfPictures, vfClosingMark, vfReserved1, vfFormatFlag, vfProfitClosing, vfReserved12, vfReserved13,
    vfSupervisor, vfBookkeeper, vfReviewer, vfYear, vfMonth, vfWord, vfNumber, vfLine,
    vfFieldCount
};

// The seven tables in creation order.
const std::vector<db::TableDef>& accountSetTables();
const db::TableDef& accountSetTable(const QString& name);
// The name of a field of 凭证表.
const QString& voucherFieldName(VoucherField field);

// The seven tables of a new account set with the indexes of 凭证表: one on the voucher key in
// canonical order (年, 月, 凭证字, 凭证号码, 凭证行号), one on 科目代码.
void createAccountSetTables(db::Connection& connection);
// Adds those indexes where a file lacks them (files made before them); a failure leaves the
// file as it was and is only logged, since the indexes only make reading faster.
void addVoucherIndexes(db::Connection& connection);

// What a file must hold to be opened as an account set: the seven tables as plain tables
// defined as createAccountSetTables() writes them (the same columns in the same order, each of
// its type, NOT NULL where required and no other rule: no default, collation, key, UNIQUE,
// CHECK, conflict clause or foreign key), and numbers as the 序号 of 账套基础信息表; beside
// them nothing but the two indexes of 凭证表 as it writes them (no trigger, view or other table
// or index). Checked read-only before anything is written to the file. Once a file passed, the
// writing connection adds the indexes of 凭证表 where they are missing (addVoucherIndexes); a
// read-only file goes on without them.
const db::Requirements& accountSetRequirements();

// The canonical order of voucher lines and of accounts / items. The key columns are numbers
// (Long) already, so the order names them plainly and the key index serves it.
inline const QString kVoucherOrder =
    QStringLiteral(" ORDER BY [年] ASC,[月] ASC,[凭证字] ASC,[凭证号码] ASC,[凭证行号] ASC");
inline const QString kSortCodeOrder = QStringLiteral(" ORDER BY [排序代码] ASC");
// 排序代码 pads to 19 characters, so a code and its child ending in zeros tie (1001 and
// 100100); these orders break the tie by the code's length, then the code, so that parents,
// leaves and full names never depend on the order the file happens to return. Every reader of
// these tables that walks them as a tree uses them.
inline const QString kAccountOrder =
    QStringLiteral(" ORDER BY [排序代码] ASC,length([科目编码]) ASC,[科目编码] ASC");
inline const QString kItemOrder =
    QStringLiteral(" ORDER BY [排序代码] ASC,length([项目代码]) ASC,[项目代码] ASC");
inline const QString kItemOpeningOrder = QStringLiteral(
    " ORDER BY [排序代码] ASC,length([科目编码]) ASC,[科目编码] ASC,"
    "length([辅助核算项目明细代码]) ASC,[辅助核算项目明细代码] ASC");

} // namespace store
