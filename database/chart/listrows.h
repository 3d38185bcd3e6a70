#pragma once
// The rows of the list pages of the working window (会计科目, 项目核算 and the opening-balance
// pages): what one query returns turned into grid texts, each with its level class, and the
// find that the pages' 查找 buttons share. No widgets: the pages fill their grids from these.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/db/db.h"

namespace dbchart {

// A row's class, from the fetched order alone: a level-1 row, a deeper row whose next row is
// deeper (it has children), or a leaf. Pages without levels leave every row Plain.
enum class RowClass { Plain, Level1, Parent, Leaf };
QString rowClassName(RowClass c);   // "level-1", "parent", "leaf", ""

struct ListRow {
    QStringList cells;   // grid columns 1 … n − 1
    int level = 0;
    RowClass rowClass = RowClass::Plain;
};

// How a page makes its rows from the fetched fields (one field per grid column from 1 on).
struct ListRowSpec {
    int levelField = -1;    // the field holding the level, -1 for none
    int indentField = -1;   // the field indented by two blanks per level below 1, -1 for none
};

// Fetched values as texts (null and empty give ""), the leaf rule and the indentation.
std::vector<ListRow> listRows(const std::vector<QStringList>& fields, const ListRowSpec& spec);

// Runs one query and returns each row's fields as texts (numbers as their plain text).
std::vector<QStringList> fetchTexts(db::Connection& connection, const QString& sql, const db::Params& params = {});

// The chart page's rows and the item page's rows, in the tables' orders.
std::vector<ListRow> chartRows(db::Connection& connection);
std::vector<ListRow> itemRows(db::Connection& connection);

// The find of the list pages: rows first..last hold the list; the search starts after the
// current row (from row 1 when the current row lies beyond the list) and wraps round once.
// A cell matches when it contains the text (case-sensitive). 0 when nothing matches or the
// text is empty.
int findRow(const std::function<QString(int row, int col)>& cell, int current, int last, int firstCol, int lastCol,
            const QString& text);
// The first visible row after a find hits row r.
inline int findTopRow(int r) { return r <= 25 ? 1 : r - 10; }

inline const QString kNotFound = QStringLiteral("未找到内容");

} // namespace dbchart
