#pragma once
// Rules of the chart of accounts that hold in either format: the sort code that orders
// accounts and items, the full names built from the names of a code's ancestors, and the
// category and balance side of an account that comes without them.

#include <QHash>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace accounting {

// The code without surrounding blanks, right-padded with "0" to 19 characters (a code of 19
// or more characters is kept as it is).
QString sortCode(const QString& code);

// Full names of rows in sort order, given each row's level and name: levels 1-5 remember
// their name, level 6 uses the remembered names without remembering, any other level gets no
// full name. Names are joined with "-".
std::vector<std::optional<QString>> fullNames(const std::vector<std::pair<int, QString>>& levelAndName);
// Code, a Tab and the full name.
QString codeWithFullName(const QString& code, const QString& fullName);

// Whether a code is one or more of the digits 0-9 and nothing else.
bool allDigits(const QString& code);

// Where an account stands in a list for typed text (without blanks around it): 0 when its
// code is the text, 1 when the code begins with it, 2 otherwise (a name that holds it, or a
// code with it inside).
int typedCodeRank(const QString& code, const QString& typed);
// Every account list of either format orders the accounts found for typed text this way: the
// account whose code was typed first, then those whose code begins with it, then the rest,
// each group in its earlier order. So 2202 picks 2202, not 112202 listed before it; a parent
// stays right before its sub-accounts, on which the lists' leaf test relies.
template <class List, class CodeOf>
void putTypedCodeFirst(List& list, const QString& typed, CodeOf codeOf) {
    const QString t = typed.trimmed();
    if (t.isEmpty()) return;
    List out;
    out.reserve(list.size());
    for (int rank = 0; rank <= 2; ++rank)
        for (const auto& e : list)
            if (typedCodeRank(codeOf(e), t) == rank) out.push_back(e);
    list = std::move(out);
}

// A voucher line's 科目代码 as every report of both formats reads it, the one rule: digits
// 0-9, blanks around them aside, are the code of an account; an empty cell is no code; anything
// else (a letter, a blank inside, full-width digits) is no account's code, and a report stops on
// the line rather than leave its amount out of one statement while another refuses it.
struct LineCode {
    enum class Kind { Code, Empty, Invalid };
    Kind kind = Kind::Empty;
    QString code;   // the digits, without the blanks around them (Code only)
    // Whether a report refuses the line: an invalid code, or none on a line with an amount.
    bool refused(bool hasAmount) const { return kind == Kind::Invalid || (kind == Kind::Empty && hasAmount); }
};
LineCode lineCode(const QString& stored);

// The indentation of a name in the balance tables: `n` full-width spaces (U+3000), none for 0
// or less.
QString fullWidthSpaces(int n);

// An account's category (科目类别) and balance side (余额方向, 借 or 贷).
struct AccountKind {
    QString category, direction;
    bool operator==(const AccountKind&) const = default;
};

// The preset chart of a system, by code: each account's name and kind.
struct PresetAccount {
    QString name;
    AccountKind kind;
};
using PresetChart = QHash<QString, PresetAccount>;

// The preset's account of `code` when it bears the same name (blanks and the width of
// brackets aside); null otherwise. A code alone says little: other charts number their
// accounts otherwise (4001 is 实收资本 in one, 生产成本 in another).
const PresetAccount* presetAccount(const PresetChart& preset, const QString& code, const QString& name);

// The kind of an account by the first digit of its code, whatever its level: 1 资产类 (贷
// when the name holds 准备, 摊销 or 折旧, else 借), 2 负债类 贷, 3 权益类 贷; none for another digit.
std::optional<AccountKind> kindByDigit(const QString& code, const QString& name);

// The kind of a first-level account: the preset's when the system's preset chart holds the
// code under the same name; else by its first digit; else by the words of its name (权益类,
// 成本类, else 损益类, 贷 when the name holds 收入, 收益 or 损益). `words` is the text the name
// rules read, the name itself when empty.
AccountKind firstLevelKind(const QString& code, const QString& name, const PresetChart& preset, const QString& words = QString());

// The kind of a lower-level account: its first level's category and side, but 贷 where the name
// makes it an allowance under an asset (an asset code whose name holds 准备, 摊销 or 折旧, as
// kindByDigit sides it) or interest income (利息收入) under an expense.
AccountKind lowerLevelKind(const AccountKind& firstLevel, const QString& code, const QString& name);

// Whether one name says income (收入, 收益) and the other expense (费用, 支出, 成本, 损失): two
// accounts of one code in two charts that are not the same account.
bool incomeAgainstExpense(const QString& a, const QString& b);

} // namespace accounting
