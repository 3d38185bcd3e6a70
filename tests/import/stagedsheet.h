#pragma once
// Small staging sheets for the import's tests: rows of cell texts, with merges.

#include "platform/sheet/model.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace importtest {

// Cells of one row, from column A: "" leaves a cell empty, "#N/A" is that error value, text
// that reads as a number ("1001", "12.5") becomes a number cell unless it starts with "'".
using Row = QStringList;

inline void fillRows(sheet::Worksheet& ws, const std::vector<Row>& rows, int firstRow = 1) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < rows[i].size(); ++c) {
            const QString& t = rows[i][c];
            if (t.isEmpty()) continue;
            auto cell = ws.Cells(firstRow + int(i), c + 1);
            bool ok = false;
            const double n = t.toDouble(&ok);
            if (t == QStringLiteral("#N/A")) cell.setValue(sheet::CellValue::error(sheet::ErrorCode::NA));
            else if (t.startsWith(QLatin1Char('\''))) cell.setValue(sheet::CellValue::text(t.mid(1)));
            else if (ok) cell.setValue(sheet::CellValue::number(n));
            else cell.setValue(sheet::CellValue::text(t));
        }
}

// A sheet named `name` in a new workbook of `app`, filled with `rows`; `merges` are A1 areas.
inline sheet::Worksheet& stagedSheet(sheet::Application& app, const QString& name, const std::vector<Row>& rows,
                                     const QStringList& merges = {}) {
    sheet::Workbook* wb = app.Add();
    sheet::Worksheet* ws = wb->addSheet(name);
    fillRows(*ws, rows);
    for (const QString& m : merges) ws->RangeA1(m).Merge();
    return *ws;
}

} // namespace importtest
