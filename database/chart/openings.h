#pragma once
// The opening balances of 科目设置表 as the 账套期初余额 page keeps them: rows in tree order
// with their six amount texts as the grid shows them, the roll-up that gives every parent the
// net of its children, the stored form of a row, the save and the trial balance. The save
// matches rows by 科目编码 and writes, in one transaction, only the accounts whose stored form
// changed since the rows were read or last saved. No widgets.

#include "common/amount.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace dbchart {

// The grid columns of the page.
enum OpeningColumn {
    ocCode = 1, ocLevel, ocName, ocCategory, ocSide, ocCurrency, ocUnit,
    ocDebit, ocCredit, ocForeignDebit, ocForeignCredit, ocQuantityDebit, ocQuantityCredit, ocColumnCount
};

struct OpeningRow {
    QString code;
    int level = 0;
    QString name, category, side, currency, unit;   // name without indentation
    std::array<QString, 6> amounts;                  // columns 8 … 13 as shown
    QString& amount(int col) { return amounts[size_t(col - ocDebit)]; }
    const QString& amount(int col) const { return amounts[size_t(col - ocDebit)]; }
};

// The six stored fields, Null as nullopt, in the order of the columns: the local-currency
// amounts, then foreign currency and quantities (figures as typed, rounded to two decimals).
struct StoredOpening {
    std::optional<common::Amount> debit, credit;
    std::array<std::optional<double>, 4> others;
    bool operator==(const StoredOpening&) const = default;
};

inline const std::array<QString, 6> kOpeningFields = {
    QStringLiteral("年初余额本币借方"), QStringLiteral("年初余额本币贷方"), QStringLiteral("年初余额外币借方"),
    QStringLiteral("年初余额外币贷方"), QStringLiteral("年初余额数量借方"), QStringLiteral("年初余额数量贷方")};

// An amount text without line breaks and commas (what the editor shows of a cell).
QString cleanOpeningText(const QString& text);
// A local-currency amount as the grid shows it ("1,234.50"): a figure as stored or typed, and
// an amount.
QString standardAmount(double value);
QString standardAmount(common::Amount value);
// What the editor accepts: the strict number of voucher cells (optional sign, digits, an
// optional fraction, commas and line breaks ignored), within the amount type's range for the
// local-currency columns. None for anything else, the empty text included.
std::optional<double> typedOpening(const QString& text, int col);
// The value of an amount cell; an empty or unreadable cell counts as 0.
double openingValue(const QString& text);

// Whether row i is a leaf: the last row is, otherwise when the next row is not deeper.
bool isOpeningLeaf(const std::vector<OpeningRow>& rows, size_t i);

// Whether an activation on column col (8 … 13) opens the editor: not against the balance
// side, not foreign currency without 外币币种, not quantities without 计量单位, not a parent.
bool openingEditable(int col, const QString& side, const QString& currency, const QString& unit, bool parent);

// Every parent of levels 1 … 5 gets the net of its children's local currency, deepest first,
// so one call carries a leaf up to level 1. A net that rounds to 0.00 empties both cells;
// otherwise it goes to the balance side (a credit-side parent shows −net), the other cell
// keeping its text. Foreign currency and quantities are not rolled up.
void rollUp(std::vector<OpeningRow>& rows);

// A row's stored form: each kind on the balance side only, signed, rounded to two decimals
// (halves to even; quantities too). A zero local balance is Null on both sides; a zero foreign
// or quantity balance is 0 on the balance side when the account has a 外币币种 or 计量单位,
// and without one both sides are Null.
StoredOpening storedForm(const OpeningRow& row);

struct TrialBalance {
    common::Amount debit, credit;
    common::Amount difference() const { return debit - credit; }
};
// Totals of the local-currency cells of the leaves.
TrialBalance trialBalance(const std::vector<OpeningRow>& rows);
// The message of 试算.
QString trialBalanceText(const TrialBalance& t);

// The rows of 科目设置表 in tree order, amounts shown as the page shows them.
std::vector<OpeningRow> readOpenings(db::Connection& connection);

// The save: one UPDATE per row whose stored form differs from `saved` (the forms as read or
// last saved, one per row), matched by 科目编码, all in one transaction; a row whose account
// has left the table writes nothing. On success `saved` holds the new forms and the codes
// written come back; a failure rolls everything back, leaves `saved` and throws.
std::vector<QString> saveOpenings(db::Connection& connection, const std::vector<OpeningRow>& rows,
                                  std::vector<StoredOpening>& saved);
std::vector<StoredOpening> storedForms(const std::vector<OpeningRow>& rows);

// The parents whose stored local-currency opening differs from the roll-up of their children:
// code, stored text, rolled-up text.
struct OpeningMismatch {
    QString code, stored, rolledUp;
};
std::vector<OpeningMismatch> parentMismatches(const std::vector<OpeningRow>& rows);
// The warning that names them (the first 20, then how many in all); empty for none.
QString parentMismatchText(const std::vector<OpeningMismatch>& mismatches);
// The question of a save that would overwrite such parents with the roll-up.
QString parentRollUpQuestion(const std::vector<OpeningMismatch>& mismatches);

inline const QString kEntryModeHint = QStringLiteral(
    "操作提示：如果需要录入期初余额，请先点击左侧 【录入】按钮，再选中期初余额列进行编辑，期初余额录入编辑完成后，"
    "请再次点击左侧【录入】按钮保存已经录入的数据。");
inline const QString kOpeningNotANumber = QStringLiteral("只能录入数字，请修改录入的非数值内容。");
inline const QString kOtherColumnsHint =
    QStringLiteral("本页功能只能录入编辑期初余额，要修改科目其他内容请使用 会计科目 表页功能。");
inline const QString kParentRowHint =
    QStringLiteral("提示，期初余额只需要在末级科目中录入，非末级科目会自动汇总不需要录入。");

} // namespace dbchart
