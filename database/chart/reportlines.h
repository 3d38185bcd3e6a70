#pragma once
// The statement lines of the 报表公式 page: the seven line lists (three balance sheets, four
// income statements) as the page offers them, which list a cell of an account offers, the line
// number of a chosen entry, and the write of an account's four 归属报表项目 fields. No widgets.

#include "database/chart/accounts.h"
#include "database/chart/listrows.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace db {
class Connection;
}

namespace dbchart {

// The page's rows in tree order: code, level, indented name, category, side, the four lines.
std::vector<ListRow> reportLineRows(db::Connection& connection);

enum class LineList { B1, B2, B3, P1, P2, P3, P4 };

// The entries of a list, in order (headings included; blanks are part of the entries).
QStringList lineEntries(LineList list);
bool isBalanceSheetList(LineList list);
// The prompt line List2 shows above the entries.
QString linePrompt(LineList list);
inline const QString kClearEntry = QStringLiteral("-----------清空不填------------");

// Balance-sheet accounts: 资产类, 负债类, 权益类, 成本类.
bool isBalanceSheetCategory(const QString& category);
// The list a click on grid column 6 … 9 (报表公式1 … 4) offers for an account: balance-sheet
// accounts only on level 1 and in the first three formats; none otherwise.
std::optional<LineList> offeredList(const QString& category, int level, int column);

// The line number an entry stands for: 0 for the clear entry (no leading number); none for a
// heading of a balance-sheet list, which cannot be chosen.
std::optional<int> entryLine(const QString& entry, bool balanceSheet);
inline const QString kHeadingRefused = QStringLiteral("请选择具体报表项目，不可以选择大类。");

// The four 归属报表项目 fields of the account with that code, "" for Null, in one UPDATE when
// exactly one row has the code; otherwise kAssignFailed and nothing written.
Outcome assignReportLines(db::Connection& connection, const QString& code, const std::array<QString, 4>& lines);
inline const QString kAssignFailed = QStringLiteral("异常错误，修改失败。");

// dbtool's form of an assignment: format 1 … 4, line 0 clears; the page's rules (the offered
// list, a line of it that is no heading), then the write with the other three fields kept.
Outcome setReportLine(db::Connection& connection, const QString& code, int format, int line);

} // namespace dbchart
