#pragma once
// The accounts a voucher line can name: code and full name (the names of the account and
// its ancestors joined by "-"), read from 科目设置表 (or the lookup list kemushaixuan when
// the chart is empty), the item names of 项目核算表, and the match of typed text against
// them for the live account hint.

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace sheet {
class Workbook;
}

namespace vouchers {

struct Account {
    QString code;       // as the code cell holds it
    QString fullName;   // 管理费用-差旅费
    bool leaf = true;   // no other account starts with its code
};

class AccountList {
public:
    AccountList() = default;
    // Reads the accounts and items of the workbook.
    static AccountList read(sheet::Workbook& wb);
    // From given rows (code, name, level); full names follow the codes: an account's
    // ancestors are the accounts whose codes begin its code.
    static AccountList fromChart(const std::vector<std::pair<QString, QString>>& codesAndNames);

    const std::vector<Account>& accounts() const { return accounts_; }
    // The full name of the code, or an empty string when the chart has no such code.
    QString fullName(const QString& code) const;
    // The full name of an item code of 项目核算表 ("客户-华东-甲公司"), empty when unknown.
    QString itemName(const QString& code) const;
    void setItems(QHash<QString, QString> items) { items_ = std::move(items); }
    // 科目名称 of a voucher line: the account's full name, with 【item】 when the line has an
    // item; empty for an unknown code (never a wrong name).
    QString lineName(const QString& code, const QString& item) const;

private:
    std::vector<Account> accounts_;
    QHash<QString, int> byCode_;
    QHash<QString, QString> items_;
};

// One entry of the hint list.
struct AccountMatch {
    int index = 0;    // into AccountList::accounts()
    int score = 0;    // 0-100
};

// How well typed text matches an account, 0-100: 100 for a code that begins with it, 90 for
// a code that holds it, 50-89 for a full name that holds it (the closer to a whole name part,
// the higher), 1-49 for a name that holds its characters in order, 0 for none.
int matchScore(const QString& typed, const Account& account);
// The accounts scoring at least `threshold` (30-100), best first, then leaves before their
// parents, then by code, the typed code itself ahead of all (accounting::putTypedCodeFirst);
// at most `limit`.
std::vector<AccountMatch> matchAccounts(const AccountList& list, const QString& typed, int threshold, int limit = 60);

} // namespace vouchers
