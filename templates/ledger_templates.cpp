/*
 * Lays out two blank ledger sheets: headings, number formats, rules, widths and print setup, but
 * no entries. Both public functions run the same sequence: title and row 3 blocks, two head rows,
 * the common look of head and body, then the formats and widths of their own columns. The shared
 * helpers work on fixed positions: the head is rows 4 and 5, the body starts at kFirstRow. General
 * settings come first and column-specific ones later, so a later call may narrow or replace what
 * an earlier one set.
 */
#include "templates/ledger_templates.h"

#include "platform/sheet/model.h"
#include "sheetlayout/ledgerpage.h"
#include "templates/look.h"

namespace tpl {

using namespace sheet;
using look::area;

namespace {

const QString kAmount = QStringLiteral("#,##0.00");
// Up to four decimals, at least two: 1.5 shows 1.50, 1.23456 shows 1.2346.
const QString kQuantity = QStringLiteral("#,##0.00##");
// "@" is the text format: what is typed into such a cell stays as typed instead of turning into a
// number or a date.
const QString kText = QStringLiteral("@");
constexpr std::int64_t kHeadFill = 0xF2E6DD;   // light blue-grey (BGR)
// Ten formatted body rows directly under the two head rows. The freeze at row 5 and the repeated
// print rows $4:$5 in this file rest on the same split, so moving kFirstRow means changing those
// too.
constexpr int kFirstRow = 6, kLastRow = 15;

void text(Worksheet& ws, int r, int c, const QString& s) { ws.Cells(r, c).setValue(CellValue::text(s)); }

// Merges only when the block covers more than one cell, and writes into its top left cell, the one
// that stays visible after a merge. An empty caption leaves the cell untouched, so the block is
// merely prepared.
void head(Worksheet& ws, int r1, int c1, int r2, int c2, const QString& s) {
    const Range r = area(ws, r1, c1, r2, c2);
    if (r1 != r2 || c1 != c2) r.Merge();
    if (!s.isEmpty()) text(ws, r1, c1, s);
}

// Title over columns A to lastCol, the unit in A2, the account line in row 3.
void title(Worksheet& ws, int lastCol) {
    const Range t = area(ws, 1, 1, 1, lastCol);
    t.Merge();
    t.Font().setBold(true);
    t.Font().setSize(18);
    t.setHorizontalAlignment(xlHAlignCenter);
    t.setVerticalAlignment(xlVAlignCenter);
    t.setRowHeight(30);
    text(ws, 2, 1, QStringLiteral("核算单位： "));
}

// The year over the month and day columns; month, day under it.
void dateHead(Worksheet& ws) {
    // A4:B4 gets no caption here; it is merged as one empty cell above 月 and 日.
    head(ws, 4, 1, 4, 2, QString());
    text(ws, 5, 1, QStringLiteral("月"));
    text(ws, 5, 2, QStringLiteral("日"));
    head(ws, 4, 3, 5, 3, QStringLiteral("凭证号"));
    head(ws, 4, 4, 5, 4, QStringLiteral("摘要"));
}

void headLook(const Range& h) {
    h.Font().setBold(true);
    h.setHorizontalAlignment(xlHAlignCenter);
    h.setVerticalAlignment(xlVAlignCenter);
    h.Interior().setColor(kHeadFill);
    look::grid(h);
}

// Sets what both ledgers share. Columns 1, 3 and 4 become text here; callers add the formats of
// column 5 onwards afterwards.
void bodyLook(Worksheet& ws, int lastCol) {
    const Range body = area(ws, kFirstRow, 1, kLastRow, lastCol);
    look::grid(body);
    body.setVerticalAlignment(xlVAlignCenter);
    body.setRowHeight(18);
    for (int c : {1, 3, 4}) area(ws, kFirstRow, c, kLastRow, c).setNumberFormat(kText);
    area(ws, kFirstRow, 1, kLastRow, 1).setHorizontalAlignment(xlHAlignLeft);
    area(ws, kFirstRow, 2, kLastRow, 2).setHorizontalAlignment(xlHAlignCenter);
}

void page(Worksheet& ws, int orientation) { layout::ledgerPageSetup(ws, orientation, QStringLiteral("$4:$5")); }

void dateWidths(Worksheet& ws) {
    ws.Columns(1).setColumnWidth(9);
    ws.Columns(2).setColumnWidth(4);
    ws.Columns(3).setColumnWidth(9);
    ws.Columns(4).setColumnWidth(32);
}

} // namespace

void mingxizhangmuban(Worksheet& ws) {
    title(ws, 8);
    head(ws, 3, 1, 3, 4, QString());
    head(ws, 3, 5, 3, 8, QString());
    // The alignment goes to E3, the top left cell of the block E3:H3 merged just before.
    ws.Cells(3, 5).setHorizontalAlignment(xlHAlignRight);
    dateHead(ws);
    head(ws, 4, 5, 5, 5, QStringLiteral("借方"));
    head(ws, 4, 6, 5, 6, QStringLiteral("贷方"));
    head(ws, 4, 7, 5, 7, QStringLiteral("借或贷"));
    head(ws, 4, 8, 5, 8, QStringLiteral("余额"));
    // The child columns: one caption over them, unmerged, the names go into row 5. The
    // columns after them (the counter-account column of the three-column ledger, which the
    // ledger itself never fills) carry their formats but no rules: nothing shows empty.
    text(ws, 4, 9, QStringLiteral("多栏明细"));
    // Head look and rules end at column 11, while the row height goes on to 14: columns 12 to 14
    // stay without lines.
    headLook(area(ws, 4, 1, 5, 11));
    area(ws, 4, 1, 5, 14).setRowHeight(18);
    bodyLook(ws, 11);
    for (int c : {5, 6, 8, 9, 10, 11}) area(ws, kFirstRow, c, kLastRow, c).setNumberFormat(kAmount);
    area(ws, kFirstRow, 7, kLastRow, 7).setHorizontalAlignment(xlHAlignCenter);
    area(ws, kFirstRow, 12, kLastRow, 12).setNumberFormat(kText);
    area(ws, kFirstRow, 13, kLastRow, 14).setHorizontalAlignment(xlHAlignCenter);
    dateWidths(ws);
    for (int c : {5, 6}) ws.Columns(c).setColumnWidth(13);
    ws.Columns(7).setColumnWidth(6);
    ws.Columns(8).setColumnWidth(14);
    for (int c : {9, 10, 11}) ws.Columns(c).setColumnWidth(12);
    ws.Columns(12).setColumnWidth(20);
    ws.Columns(13).setColumnWidth(8);
    ws.Columns(14).setColumnWidth(10);   // K4's bold 快速直达 once I:K are gone
    ws.Columns(15).setColumnWidth(30);
    ws.freezePanes(5, 0);
    page(ws, xlPortrait);
}

void shuliangjinemingxizhangmuban(Worksheet& ws) {
    title(ws, 14);
    head(ws, 3, 1, 3, 6, QString());
    head(ws, 3, 7, 3, 10, QString());
    ws.Cells(3, 7).setHorizontalAlignment(xlHAlignCenter);
    ws.Cells(3, 14).setHorizontalAlignment(xlHAlignRight);
    dateHead(ws);
    // Each number is the first of three columns: 5 gives the caption over E4:G4 with quantity,
    // price and amount in E5, F5 and G5. Column 11 lies between the second and third group and is
    // headed separately.
    const std::pair<int, QString> groups[] = {{5, QStringLiteral("借　方")}, {8, QStringLiteral("贷　方")}, {12, QStringLiteral("余　额")}};
    for (const auto& [c, caption] : groups) {
        head(ws, 4, c, 4, c + 2, caption);
        text(ws, 5, c, QStringLiteral("数量"));
        text(ws, 5, c + 1, QStringLiteral("单价"));
        text(ws, 5, c + 2, QStringLiteral("金额"));
    }
    head(ws, 4, 11, 5, 11, QStringLiteral("借或贷"));
    headLook(area(ws, 4, 1, 5, 14));
    area(ws, 4, 1, 5, 14).setRowHeight(18);
    bodyLook(ws, 14);
    for (int c : {5, 6, 8, 9, 12, 13}) area(ws, kFirstRow, c, kLastRow, c).setNumberFormat(kQuantity);
    for (int c : {7, 10, 14}) area(ws, kFirstRow, c, kLastRow, c).setNumberFormat(kAmount);
    area(ws, kFirstRow, 11, kLastRow, 11).setHorizontalAlignment(xlHAlignCenter);
    dateWidths(ws);
    // The loop gives columns 5 to 14 one width; the two statements after it widen or narrow single
    // columns and must stay behind it.
    for (int c = 5; c <= 14; ++c) ws.Columns(c).setColumnWidth(11);
    ws.Columns(11).setColumnWidth(6);
    for (int c : {7, 10, 14}) ws.Columns(c).setColumnWidth(13);
    ws.freezePanes(5, 0);
    page(ws, xlLandscape);
}

} // namespace tpl
