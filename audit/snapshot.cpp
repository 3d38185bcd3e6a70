#include "audit/snapshot.h"

#include "sheetlayout/cells.h"

#include <cmath>

namespace audit {

namespace {

// The snapshot's rows keep their first code cell as read until the count is settled.
bool emptyText(const sheet::CellValue& v) { return v.isEmpty() || (v.isText() && v.asText().isEmpty()); }

// Pixels a text of `points` takes, by its characters: CJK and full-width forms a square,
// others a little over half of one (bold).
double textPixels(const QString& t, double points) {
    const double square = points * 4 / 3;
    double px = 0;
    for (const QChar ch : t) {
        if (ch.isLowSurrogate()) continue;
        const ushort u = ch.unicode();
        const bool wide = u >= 0x2E80 || ch.isHighSurrogate();
        px += wide ? square : square * 0.6;
    }
    return px;
}

// A firm name wider than the merged line it is centred in wraps onto as many lines as it
// needs: centred and unwrapped, it would be cut on both sides.
void fitFirmLine(sheet::Worksheet& ws, const QString& firm) {
    const sheet::Range a1 = ws.Cells(1, 1);
    const sheet::Range line = a1.MergeArea();
    if (line.ColumnsCount() < 2) return;   // a cell of its own spills into its empty neighbours
    double width = 0;   // columns are 7 pixels a character and 5 of padding
    for (int c = line.Column(); c < line.Column() + line.ColumnsCount(); ++c) width += ws.Columns(c).ColumnWidth() * 7 + 5;
    const double points = a1.Font().Size() > 0 ? a1.Font().Size() : 11;
    const int lines = int(std::ceil(textPixels(firm, points) / std::max(1.0, width - 8)));
    if (lines <= 1) return;
    line.setWrapText(true);
    line.setRowHeight(std::max(a1.RowHeight(), lines * points * 1.4));
}

} // namespace

BalanceSnapshot readBalanceSnapshot(const sheet::Worksheet& sheet) {
    BalanceSnapshot s;
    s.values = sheet.UsedRange().Values();
    const int rows = s.values.rows();
    s.rowCount = rows;
    if (s.values.cols() < layout::btName) return s;
    for (int r = rows; r >= 10; --r)
        if (!emptyText(s.values(r, layout::btKey))) {
            s.rowCount = r;
            break;
        }
    for (int r = layout::kBalanceTableFirstRow; r <= s.rowCount; ++r) {
        sheet::CellValue& code = s.values(r, layout::btKey);
        const QString trimmed = vb::Trim(layout::cellText(code, s.values.isDate(r, layout::btKey)));
        code = sheet::CellValue::text(trimmed);
        if (s.values.isDate(r, layout::btKey)) s.values.setDate(r, layout::btKey, false);
        if (trimmed.size() == 4) s.paperAccounts += layout::cellText(s.values(r, layout::btName));
    }
    return s;
}

void StampPapersHeader(sheet::Workbook& papers, const AuditInfo& info, const QString& unitName) {
    const QString firm = info.text(afFirmName);
    for (int i = 1; i <= papers.SheetCount(); ++i) {
        sheet::Worksheet* ws = papers.Sheets(i);
        if (!ws->Cells(1, 1).Text().contains(QStringLiteral("会计师事务所"))) continue;
        ws->Cells(1, 1).setValue(sheet::CellValue::text(firm));
        fitFirmLine(*ws, firm);
    }
    sheet::Worksheet& bi = *papers.Sheets(QStringLiteral("BI"));
    auto put = [&](const char* cell, const vb::Variant& v) {
        const sheet::Range r = bi.RangeA1(QString::fromLatin1(cell));
        if (v.type() == vb::VarType::Date) r.setDate(v.number());
        else r.setValue(sheet::CellValue::text(vb::CStr(v)));
    };
    put("B5", info[afEngagementKind]);
    put("B6", vb::Variant(unitName));
    put("B7", info[afCutOffDate]);
    put("D6", info[afPreparer]);
    put("D7", info[afPreparedOn]);
    put("F6", info[afReviewer]);
    put("F7", info[afReviewedOn]);
    put("B10", info[afFieldWorkFrom]);
    put("D10", info[afFieldWorkTo]);
}

} // namespace audit
