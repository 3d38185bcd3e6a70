#pragma once
// The auxiliary items an account keeps, the one rule both formats hold a voucher line's 核算项目
// to. An account whose 辅助核算类别 begins with a digit keeps the items of 项目核算表 of that
// category (their code begins with the digit) that have no sub-items, and every item marked
// 是否既是客户又是供应商 "是"; the balance engines give each such item a row under the account.
// A line of the account names one of them, or none (its amount goes to 辅助核算未分类): any
// other code would add to the account and to no row under it, so the item rows no longer add
// up to their account, without a word.

#include <QChar>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace accounting {

// A line's 核算项目 as every output of both formats reads it: its digits, blanks around them
// (full-width ones too) aside; empty for none, and for a text that is no item's code, which
// no item takes (the save and the checks name it).
QString lineItemCode(const QString& stored);

// The category digit of an account's 辅助核算类别 ("1客户核算" is 1); none for an account that
// keeps no items.
std::optional<QChar> auxCategory(const QString& auxClass);

// A row of 项目核算表, as read in its tree order.
struct AuxItem {
    QString code;            // 项目代码 (blanks around it are no part of it)
    double level = 0;        // 级次
    bool everywhere = false; // 是否既是客户又是供应商 "是": kept by every account with items
};

// A line's 核算项目 held against the items.
enum class ItemFault {
    None,           // no item, or one the account keeps
    NotACode,       // not digits
    Unknown,        // no item of 项目核算表
    Group,          // an item with sub-items
    OtherCategory,  // an item of another category
    NoItems,        // any item, on an account that keeps none
};

class AuxItems {
public:
    // The rows in 项目核算表's tree order: an item followed by a deeper one has sub-items. The
    // table ends at its first empty code.
    explicit AuxItems(const std::vector<AuxItem>& rows);
    // The fault of `lineItem` (the stored text, blanks around it aside) on a line of an account
    // of category `category`.
    ItemFault judge(QChar category, const QString& lineItem) const;
    // The same on an account that may keep none (`category` none): there any item is a fault,
    // as no item row of the account would hold its amount while the item's ledger counted it.
    ItemFault judge(std::optional<QChar> category, const QString& lineItem) const;

private:
    struct Entry {
        bool leaf = true;
        bool everywhere = false;
    };
    QHash<QString, Entry> items_;
};

// What a message says of a fault, after the place of the line: "核算项目“1009”不在项目核算表中，
// 科目 1122 的核算项目应为项目核算表中以 1 开头的末级项目（或标为既是客户又是供应商的项目）的代码".
// Of NoItems: "核算项目“3001”所在的科目 1001 不核算项目（科目设置表中没有它的辅助核算类别），此行的核算项目应不填，
// 或先把科目 1001 设为辅助核算科目".
QString itemFaultText(ItemFault fault, const QString& lineItem, const QString& accountCode, QChar category);
QString itemFaultText(ItemFault fault, const QString& lineItem, const QString& accountCode, std::optional<QChar> category);

} // namespace accounting
