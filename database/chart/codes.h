#pragma once
// Account and item codes as the add windows take them: the cleaning of a typed code and the
// checks against the code structure, the duplicates and the parent, with the windows' own
// messages. Account codes follow the set's structure (422222 …), item codes 1-3-3-3-3-3 with
// a seventh level of 19 digits.

#include "database/store/settings.h"

#include <QString>
#include <optional>

namespace db {
class Connection;
}

namespace dbchart {

inline const QString kNotDigits = QStringLiteral("错误提示： 科目代码中录入了非数值字符，请修改。");
inline const QString kWrongAccountLength =
    QStringLiteral("错误提示： 科目代码位数输入不正确，请按本页第一行提示的代码结构输入。");
inline const QString kWrongItemLength = QStringLiteral(
    "错误提示： 科目代码位数输入不正确，请按本页第一行提示的代码结构输入(第一级一位，以后每级三位，最多六级）。");
inline const QString kCodeExists =
    QStringLiteral("错误提示： 当前要新增的科目代码，在科目设置表中已经存在，请检查后重新录入。");
inline const QString kNoParent = QStringLiteral("错误提示： 当前新增科目的上级科目不存在，请检查后重新输入。");

// Removes CR LF, CR, LF, ",", "-" and blanks: 1002-01, 1002 01 and 1002,01 become 100201.
QString cleanCode(const QString& typed);
// ASCII digits only, at least one. A code that merely reads as a number (10.1, 1E30, +100,
// &H10) would break prefixes and sort codes.
bool isDigitCode(const QString& code);
// The general numeric test of the rate box: the text converts to a number.
bool isNumber(const QString& text);

// What the account lookup (yangzheng) finds of a code.
struct AccountFound {
    QString category;   // 科目类别
    QString side;       // 余额方向
    QString fullName;   // 科目全名称
};
std::optional<AccountFound> lookupAccount(db::Connection& connection, const QString& code);

// The parent of an account code: the code without the digits of its own level; empty for a
// level-1 code or a length the structure does not know.
QString accountParent(const QString& code, const store::CodeStructureTables& tables);

// The outcome of checking a typed code: the cleaned code always, then either the refusal or
// the level and, below level 1, the parent with what the lookup found of it.
struct AccountCodeCheck {
    QString code;
    QString refusal;
    int level = 0;
    QString parentCode;
    AccountFound parent;
    bool ok() const { return refusal.isEmpty(); }
};
// Digits, length, not there yet (a duplicate is reported before a missing parent), parent.
AccountCodeCheck checkAccountCode(db::Connection& connection, const QString& typed,
                                  const store::CodeStructureTables& tables);

// Item codes.
inline constexpr int kItemCodeMax = 19;
bool isItemCodeLength(int length);           // 1, 4, 7 … 19
int itemLevel(const QString& code);          // (length − 1) / 3 + 1
QString itemParent(const QString& code);     // without its last three digits; empty for a category

struct ItemFound {
    QString name;       // 项目名称
    QString fullName;   // 项目全名称, empty when it has none
    int level = 0;
};
std::optional<ItemFound> lookupItem(db::Connection& connection, const QString& code);
// What the parent-name box shows for an item's parent: a category's own name, else its full
// name, or, when it has none stored, the full name the rebuild would give it.
QString itemParentName(db::Connection& connection, const QString& parentCode);

struct ItemCodeCheck {
    QString code;
    QString refusal;
    int level = 0;
    QString parentCode;
    QString parentName;
    bool ok() const { return refusal.isEmpty(); }
};
ItemCodeCheck checkItemCode(db::Connection& connection, const QString& typed);

} // namespace dbchart
