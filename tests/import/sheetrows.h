#pragma once
// Small staged sheets for the import tests: rows given as texts, "#12.5" a number cell,
// "" an empty cell.

#include "import/tablesteps.h"
#include "platform/sheet/model.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace zt::test {

struct Book {
    std::unique_ptr<sheet::Application> app = std::make_unique<sheet::Application>();
    sheet::Workbook* wb = app->Add();
    sheet::Worksheet* ws = wb->Sheets(1);
};

inline void putRow(sheet::Worksheet& ws, int row, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c) {
        const QString& t = cells[c];
        if (t.isEmpty()) continue;
        if (t.startsWith(QLatin1Char('#'))) ws.Cells(row, c + 1).setValue(sheet::CellValue::number(t.mid(1).toDouble()));
        else ws.Cells(row, c + 1).setValue(sheet::CellValue::text(t));
    }
}

inline void putRows(sheet::Worksheet& ws, int first, const std::vector<QStringList>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) putRow(ws, first + int(i), rows[i]);
}

// A column of the sheet from row `from` to `to`, as texts.
inline QStringList column(const sheet::Worksheet& ws, int col, int from, int to) {
    QStringList out;
    for (int r = from; r <= to; ++r) out << import::cellText(ws, r, col);
    return out;
}

inline QStringList rowOf(const sheet::Worksheet& ws, int row, int from, int to) {
    QStringList out;
    for (int c = from; c <= to; ++c) out << import::cellText(ws, row, c);
    return out;
}

} // namespace zt::test
