/*
 * Builds a lookup of item codes from the table rows and judges a voucher line's item text against
 * it. The constructor fills the hash once and the judge methods only read it. The fault they
 * return goes to itemFaultText, which turns it into the message for the user.
 */
#include "accounting/auxitems.h"

#include "accounting/chart.h"

namespace accounting {

namespace {

// An item as a message quotes it: a long one cut.
QString shownItem(const QString& item) { return item.size() > 20 ? item.left(20) + QStringLiteral("…") : item; }

} // namespace

QString lineItemCode(const QString& stored) {
    const QString item = stored.trimmed();
    return allDigits(item) ? item : QString();
}

std::optional<QChar> auxCategory(const QString& auxClass) {
    // The range test takes ASCII digits only, where QChar::isDigit would also take full-width
    // ones. The empty test must come first, as at(0) needs a character.
    if (auxClass.isEmpty() || auxClass.at(0) < QLatin1Char('0') || auxClass.at(0) > QLatin1Char('9')) return std::nullopt;
    return auxClass.at(0);
}

AuxItems::AuxItems(const std::vector<AuxItem>& rows) {
    std::size_t n = 0;
    while (n < rows.size() && !rows[n].code.trimmed().isEmpty()) ++n;
    for (std::size_t j = 0; j < n; ++j) {
        const QString code = rows[j].code.trimmed();
        if (items_.contains(code)) continue;   // the first row of a code is the one
        Entry e;
        // Only rows before the first empty code count, so the last of them is a leaf. With levels
        // 1, 2, 2 the first row is a group (1 < 2) and the other two are leaves.
        e.leaf = j + 1 >= n || rows[j].level >= rows[j + 1].level;
        e.everywhere = rows[j].everywhere;
        items_.insert(code, e);
    }
}

ItemFault AuxItems::judge(QChar category, const QString& lineItem) const {
    const QString item = lineItem.trimmed();
    if (item.isEmpty()) return ItemFault::None;
    if (!allDigits(item)) return ItemFault::NotACode;
    const auto it = items_.constFind(item);
    if (it == items_.cend()) return ItemFault::Unknown;
    // Tested before category and leaf, so a marked item passes whatever digit it begins with, even
    // when it has sub-items.
    if (it->everywhere) return ItemFault::None;
    if (item.at(0) != category) return ItemFault::OtherCategory;
    return it->leaf ? ItemFault::None : ItemFault::Group;
}

ItemFault AuxItems::judge(std::optional<QChar> category, const QString& lineItem) const {
    if (category) return judge(*category, lineItem);
    return lineItem.trimmed().isEmpty() ? ItemFault::None : ItemFault::NoItems;
}

QString itemFaultText(ItemFault fault, const QString& lineItem, const QString& accountCode, std::optional<QChar> category) {
    return itemFaultText(fault, lineItem, accountCode, category.value_or(QChar()));
}

QString itemFaultText(ItemFault fault, const QString& lineItem, const QString& accountCode, QChar category) {
    const QString item = lineItem.trimmed();
    if (fault == ItemFault::NoItems)
        return QStringLiteral("核算项目“%1”所在的科目 %2 不核算项目（科目设置表中没有它的辅助核算类别），此行的核算项目应不填，"
                              "或先把科目 %2 设为辅助核算科目")
            .arg(shownItem(item), accountCode);
    QString what;
    switch (fault) {
    case ItemFault::None:
    case ItemFault::NoItems: return QString();
    case ItemFault::NotACode: what = QStringLiteral("不是项目代码"); break;
    case ItemFault::Unknown: what = QStringLiteral("不在项目核算表中"); break;
    case ItemFault::Group: what = QStringLiteral("有下级项目，不是末级项目"); break;
    case ItemFault::OtherCategory: what = QStringLiteral("是第 %1 类的项目").arg(item.at(0)); break;
    }
    // One arg call with all four texts fills the places in a single pass, so a "%2" typed in the
    // item is not taken for a place.
    return QStringLiteral("核算项目“%1”%2，科目 %3 的核算项目应为项目核算表中以 %4 开头的末级项目（或标为既是客户又是供应商的项目）的代码，"
                          "或不填")
        .arg(shownItem(item), what, accountCode, QString(category));
}

} // namespace accounting
