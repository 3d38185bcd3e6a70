#pragma once
// Openings per account and auxiliary item (项目核算科目期初余额表) as the 项目核算期初余额录入
// page and its entry window keep them: the page's rows, the window's account and item lists
// with their checks, the save (duplicate check and INSERT in one transaction) and the delete
// (one DELETE). Amounts keep their sign on the account's balance side. No widgets.

#include "database/chart/accounts.h"
#include "database/chart/listrows.h"
#include "database/store/settings.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace dbchart {

// The page's rows in tree order (account, then item): 科目代码, 科目名称, 余额方向, 项目核算代码,
// 项目核算名称, then the two amounts in the "Standard" form (a text that is no number as stored).
std::vector<ListRow> itemOpeningRows(db::Connection& connection);

// The account list of the entry window: "code<Tab>full name" of every account flagged "是".
QStringList auxAccountEntries(db::Connection& connection);

// Choosing an account: its balance side and the item list of its category (the category
// entry and every item, "code    name", in tree order); or a refusal.
struct AuxAccountChoice {
    QString refusal;
    QString side;
    QStringList items;
};
AuxAccountChoice chooseAuxAccount(db::Connection& connection, const QString& code);
inline const QString kAccountLookupFailed = QStringLiteral("发生异常错误，程序停止");
inline const QString kNoAuxCategory =
    QStringLiteral("异常提示： 当前科目未设置辅助核算类别，请先在会计科目页修改。");

// Choosing entry `index` of the item list: the item's code and name, or a refusal (the
// category entry; an item with sub-items, told by the next entry).
struct ItemChoice {
    QString refusal, code, name;
};
ItemChoice chooseItem(const QStringList& entries, int index);
inline const QString kCategoryChosen = QStringLiteral("请选择明细项目，请勿选择第一项辅助核算类别提示项。");
inline const QString kItemNotLeaf = QStringLiteral("提示： 当前选中的可能不是末级科目，请确认后重新选择。");
inline const QString kChooseAccountFirst = QStringLiteral("请先选定会计科目选项");

// What the window's boxes hold when 保 存 is pressed.
struct ItemOpeningFields {
    QString account, accountName, side, item, itemName;
    QString amount;   // the text of the balance side's box
};

// The typed amount: line breaks, commas and blanks removed, the sign kept; strict digits.
// A refusal text, or the value.
struct TypedItemAmount {
    QString refusal;
    double value = 0;
};
TypedItemAmount typedItemAmount(const QString& text);

// 保 存: the checks in order, then the duplicate check and the INSERT in one transaction.
Outcome addItemOpening(db::Connection& connection, const ItemOpeningFields& fields,
                       const store::CodeStructureTables& tables);
// The 38-character key: account code and item code, each padded with "0" to 19 characters.
QString itemOpeningSortCode(const QString& account, const QString& item);

// The page's delete: one DELETE of the pair.
void deleteItemOpening(db::Connection& connection, const QString& account, const QString& item);

inline const QString kNoAccountCode = QStringLiteral("异常提示： 科目代码未录入。");
inline const QString kNoItemCode = QStringLiteral("异常提示： 项目核算代码未录入。");
inline const QString kNoDebitAmount = QStringLiteral("异常提示：借方余额未填写");
inline const QString kNoAmount = QStringLiteral("异常提示：期初余额未填写");
inline const QString kAmountNotANumber = QStringLiteral("错误提示： 期初余额中录入了非数值字符，请修改。");
inline const QString kDuplicateItemOpening = QStringLiteral(
    "错误提示： 当前要新增的科目代码和项目核算代码，在项目核算期初余额表中已经存在，请检查后重新录入。");
inline const QString kChooseItemOpeningRow = QStringLiteral("请先选中要删除的项目明细行。");

} // namespace dbchart
