/*
 * Builds a searchable list of accounts from a workbook and ranks it against typed text. Reading
 * prefers the chart sheet, whose code prefixes yield full names and leaf flags, and turns to the
 * lookup sheet only when the chart gives no rows; auxiliary items go into a separate map that
 * lineName joins to an account's name. matchScore grades one account, and matchAccounts filters,
 * sorts and cuts the graded list. The code index stores positions in the account vector, so
 * accounts must not be reordered once they are indexed.
 */
#include "workbook/vouchers/accounts.h"

#include "accounting/chart.h"
#include "sheetlayout/layout.h"
#include "platform/sheet/model.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"

#include <algorithm>

namespace vouchers {


AccountList AccountList::fromChart(const std::vector<std::pair<QString, QString>>& codesAndNames) {
    AccountList list;
    std::vector<std::pair<QString, QString>> rows = codesAndNames;
    // ancestors come before their children when the codes are in text order
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Holds the chain above the current code. After 1002 and 100201, the code 1003 starts with
    // neither, so both are dropped and 1003 begins a new chain.
    std::vector<int> path;   // indices of the current ancestors
    for (const auto& [code, name] : rows) {
        // The sort is stable, so among equal codes the row that came first in the input wins.
        if (code.isEmpty() || list.byCode_.contains(code)) continue;
        while (!path.empty() && !code.startsWith(list.accounts_[std::size_t(path.back())].code)) path.pop_back();
        Account a;
        a.code = code;
        // The parent's full name already contains its own ancestors: 1002 "Bank" and 100201 "Main"
        // give "Bank-Main".
        a.fullName = path.empty() ? name : list.accounts_[std::size_t(path.back())].fullName + QLatin1Char('-') + name;
        if (!path.empty()) list.accounts_[std::size_t(path.back())].leaf = false;
        // Taken before the push, when the size equals the position the account is about to get.
        list.byCode_.insert(code, int(list.accounts_.size()));
        path.push_back(int(list.accounts_.size()));
        list.accounts_.push_back(a);
    }
    return list;
}

AccountList AccountList::read(sheet::Workbook& wb) {
    std::vector<std::pair<QString, QString>> rows;
    if (sheet::Worksheet* chart = wb.findSheet(layout::kChartSheet)) {
        const readers::SheetColumns cols(*chart, {layout::ccCode, layout::ccName});
        for (int r = layout::kFirstDataRow; r <= cols.rows(); ++r) {
            const QString code = readers::codeText(cols.at(r, layout::ccCode)).trimmed();
            if (code.isEmpty()) break;
            rows.emplace_back(code, cols.at(r, layout::ccName).asText().trimmed());
        }
    }
    AccountList list;
    if (!rows.empty()) {
        list = fromChart(rows);
    } else if (sheet::Worksheet* lookup = wb.findSheet(layout::kLookupSheet)) {
        // A: code, B: name, C: full name
        const readers::SheetColumns cols(*lookup, {1, 3});
        for (int r = 2; r <= cols.rows(); ++r) {
            const QString code = readers::codeText(cols.at(r, 1)).trimmed();
            if (code.isEmpty()) break;
            if (list.byCode_.contains(code)) continue;
            list.byCode_.insert(code, int(list.accounts_.size()));
            list.accounts_.push_back({code, cols.at(r, 3).asText().trimmed(), true});
        }
        // Lookup rows stay in sheet order, so a child may stand anywhere and every pair is
        // compared: 1002 stops being a leaf if 100201 occurs above or below it.
        for (Account& a : list.accounts_)
            for (const Account& b : list.accounts_)
                if (b.code.size() > a.code.size() && b.code.startsWith(a.code)) { a.leaf = false; break; }
    }
    if (sheet::Worksheet* items = wb.findSheet(layout::kItemSheet)) {
        // A: code, B: level, C: name; level 1 rows are the classes, the names below them
        // join their parents' names
        const readers::SheetColumns cols(*items, {1, 2, 3});
        QHash<QString, QString> names;
        QStringList path;
        for (int r = layout::kFirstDataRow; r <= cols.rows(); ++r) {
            const QString code = readers::codeText(cols.at(r, 1)).trimmed();
            if (code.isEmpty()) break;
            double level = 0;
            readers::cellNumber(cols.at(r, 2), &level);
            // A class row only starts a new path and gets no name itself. For level n the path is
            // then cut or padded to n - 2 names before its own is added: a level 4 row "C"
            // straight after a level 2 row "A" becomes "A--C", the gap marking the absent level.
            if (level < 2) { path.clear(); continue; }
            while (path.size() >= int(level) - 1) path.removeLast();
            while (path.size() < int(level) - 2) path << QString();
            path << cols.at(r, 3).asText().trimmed();
            if (!names.contains(code)) names.insert(code, path.join(QLatin1Char('-')));
        }
        list.items_ = std::move(names);
    }
    return list;
}

QString AccountList::fullName(const QString& code) const {
    auto it = byCode_.constFind(code.trimmed());
    return it == byCode_.constEnd() ? QString() : accounts_[std::size_t(*it)].fullName;
}

QString AccountList::itemName(const QString& code) const { return items_.value(code.trimmed()); }

// An unknown account gives an empty string even when an item is present. An unknown item is shown
// by its code, as in "Sales【301】".
QString AccountList::lineName(const QString& code, const QString& item) const {
    QString name = fullName(code);
    if (name.isEmpty()) return name;
    const QString itemText = item.trimmed();
    if (itemText.isEmpty()) return name;
    const QString itemFull = itemName(itemText);
    return name + QStringLiteral("【") + (itemFull.isEmpty() ? itemText : itemFull) + QStringLiteral("】");
}

// Grades in tiers: 100 when the code starts with the text, 90 when the code contains it, from 50
// up for a run of characters in the name, 1 to 49 for scattered characters, and 0 for no match or
// empty input.
int matchScore(const QString& typedIn, const Account& account) {
    const QString typed = typedIn.trimmed();
    if (typed.isEmpty()) return 0;
    if (account.code.startsWith(typed)) return 100;
    if (account.code.contains(typed)) return 90;
    const QString& name = account.fullName;
    const int at = name.indexOf(typed, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        // the name part that holds the match: a match filling that part scores highest
        int from = name.lastIndexOf(QLatin1Char('-'), at) + 1;
        int to = name.indexOf(QLatin1Char('-'), at);
        if (to < 0) to = name.size();
        // A match that runs across a hyphen is measured against everything from its part's start
        // to the end of the name. "k-M" in "Bank-Main" has part = 9 and scores 50 + 117 / 9 = 63.
        const int part = to < at + typed.size() ? name.size() - from : to - from;
        // In "Bank-Main", "Main" fills its part and scores 50 + 39 = 89, while "Ma" gets 50 + 78 /
        // 4 = 69 in whole numbers.
        return 50 + (39 * int(typed.size())) / std::max(1, part);
    }
    // the characters in order, anywhere in the name: the tighter, the better
    int pos = -1, first = -1;
    for (const QChar ch : typed) {
        // Each search begins after the previous hit, so order counts and a repeated character
        // needs a second occurrence. "bm" in "Bank-Main" hits positions 0 and 5, a span of 6, and
        // scores 98 / 6 = 16.
        pos = name.indexOf(ch, pos + 1, Qt::CaseInsensitive);
        if (pos < 0) return 0;
        if (first < 0) first = pos;
    }
    const int span = pos - first + 1;
    return std::max(1, (49 * int(typed.size())) / std::max(1, span));
}

std::vector<AccountMatch> matchAccounts(const AccountList& list, const QString& typed, int threshold, int limit) {
    std::vector<AccountMatch> out;
    const auto& accounts = list.accounts();
    for (int i = 0; i < int(accounts.size()); ++i) {
        const int s = matchScore(typed, accounts[std::size_t(i)]);
        // The test for s > 0 keeps non-matches out even with a threshold of 0.
        if (s > 0 && s >= threshold) out.push_back({i, s});
    }
    std::stable_sort(out.begin(), out.end(), [&](const AccountMatch& a, const AccountMatch& b) {
        if (a.score != b.score) return a.score > b.score;
        const Account& x = accounts[std::size_t(a.index)];
        const Account& y = accounts[std::size_t(b.index)];
        // On equal scores leaf accounts go ahead of accounts with children, then codes in text
        // order.
        if (x.leaf != y.leaf) return x.leaf;
        return x.code < y.code;
    });
    // Runs after the sort, which would undo it, and before the cut, so that an entry moved to the
    // front is not lost to the limit.
    accounting::putTypedCodeFirst(out, typed, [&](const AccountMatch& m) { return accounts[std::size_t(m.index)].code; });
    if (int(out.size()) > limit) out.resize(std::size_t(limit));
    return out;
}

} // namespace vouchers
