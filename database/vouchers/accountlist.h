#pragma once
// The entry page's view of the chart and of the auxiliary items: the account dictionary
// loaded when the page opens (the kinds of every account), the entries of the account list
// and of the item picker for a typed text, and the leaf test both apply before a choice.
// Reads only; every typed text goes in as a bound parameter.

#include <QHash>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace dbvouchers {

// One account's fields the entry page reads, as stored (a Null or empty field is empty).
struct AccountKinds {
    QString auxiliary;         // 是否辅助核算科目
    QString auxCategory;       // 辅助核算类别
    QString currency;          // 外币币种
    QString rate;              // 外币汇率, as decimal text
    QString quantity;          // 是否数量核算科目
    QString openingDebit;      // 年初余额本币借方
    QString openingQuantity;   // 年初余额数量借方
};

// The account dictionary, keyed by the stored 科目编码 compared exactly. A code it does not
// hold reads as empty in every field, so its line counts as a plain one. No fixed limit; a
// repeated code keeps its first row in 排序代码 order.
class AccountDictionary {
public:
    void add(const QString& code, const AccountKinds& kinds);
    const AccountKinds& of(const QString& code) const;
    int size() const { return int(map_.size()); }

    // The fields by the names the entry rules use.
    const QString& dic81(const QString& code) const { return of(code).auxiliary; }
    const QString& dic82(const QString& code) const { return of(code).auxCategory; }
    const QString& dic83(const QString& code) const { return of(code).currency; }
    const QString& dic84(const QString& code) const { return of(code).rate; }
    const QString& dic85(const QString& code) const { return of(code).quantity; }
    const QString& dic810(const QString& code) const { return of(code).openingDebit; }
    const QString& dic811(const QString& code) const { return of(code).openingQuantity; }

    bool isAuxiliary(const QString& code) const;
    bool isForeign(const QString& code) const;
    bool isQuantity(const QString& code) const;
    // Neither a quantity nor a foreign-currency account.
    bool isPlain(const QString& code) const { return !isQuantity(code) && !isForeign(code); }
    // The category digit handed to the item picker: the number of the first character of
    // 辅助核算类别 ("3 部门核算" is 3), 0 when there is none.
    int auxCategoryDigit(const QString& code) const;

private:
    QHash<QString, AccountKinds> map_;
};

// kemuzidian: the dictionary of the whole chart.
AccountDictionary loadAccountDictionary(db::Connection& connection);
AccountDictionary loadAccountDictionary(const QString& mdbPath);

// liebiaogengxin: the 科目编码及全名称 of the accounts whose code or full name contains the
// typed text (line breaks ignored; %, _, [ and quotes match themselves), in 排序代码 order
// with the typed code first (accounting::putTypedCodeFirst); an empty text lists the whole chart.
QStringList accountListEntries(db::Connection& connection, const QString& typed);
QStringList accountListEntries(const QString& mdbPath, const QString& typed);

// xiangmuliebiao: the 项目代码及全名称 of the items of one category (1-9) whose code or full
// name contains the typed text, in 排序代码 order. Category 0, or any other, lists nothing.
QStringList itemListEntries(db::Connection& connection, int category, const QString& typed);
QStringList itemListEntries(const QString& mdbPath, int category, const QString& typed);

// A list entry is the code, a Tab and the full name.
QString entryCode(const QString& entry);
QString entryFullName(const QString& entry);
// The leaf test of a choice: the entry at `index` is followed directly by one whose code
// begins with its own, longer (a parent account or item). The last entry always passes.
bool followedBySubEntry(const QStringList& entries, int index);
inline const QString kNotLeafMessage = QStringLiteral("提示： 当前选中的可能不是末级科目，请确认后重新选择。");

// The LIKE pattern "%text%" for `LIKE ? ESCAPE '\'`, with %, _ and \ escaped.
QString containsPattern(const QString& text);

} // namespace dbvouchers
