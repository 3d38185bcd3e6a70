/*
 * Lays out four blank table sheets on one frame: a title in row 1, the unit label in row 3, a
 * two-row heading in rows 4-5 and formatted empty body rows from row 6. Each public function fixes
 * its last column, writes its captions, then hands that column to the styling, body and width
 * helpers, which keep no state of their own. Those helpers set a whole block at once, so a line
 * that gives one row or column another size has to come after them.
 */
#include "templates/balance_templates.h"

#include "platform/sheet/model.h"

#include <QStringList>

namespace tpl {

using namespace sheet;

namespace {

const QString kAmount = QStringLiteral("#,##0.00");
const QString kQuantity = QStringLiteral("#,##0.0000");
const QString kWaiting = QStringLiteral("   计算中，请等待，大约用时 1~20秒...");
constexpr std::int64_t kHeadFill = 0xF2E6DD;   // light blue-grey (BGR)
// the tables paste row 8's formats from row 25 on once they reach beyond it
constexpr int kLastPatternRow = 25;

Range area(Worksheet& ws, int r1, int c1, int r2, int c2) { return ws.RangeOf(ws.Cells(r1, c1), ws.Cells(r2, c2)); }

// Draws thin lines round and inside the range. A range one column wide has no inside vertical
// line, and a range one row high no inside horizontal line, so those edges are passed over there.
void grid(const Range& r) {
    for (int edge : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight, xlInsideVertical, xlInsideHorizontal}) {
        if ((edge == xlInsideVertical && r.ColumnsCount() < 2) || (edge == xlInsideHorizontal && r.RowsCount() < 2)) continue;
        r.Borders(edge).setLineStyle(xlContinuous);
        r.Borders(edge).setWeight(xlThin);
    }
}

void text(Worksheet& ws, int r, int c, const QString& s) { ws.Cells(r, c).setValue(CellValue::text(s)); }

// Title over the width, the unit and period line in row 3 (filled by the command).
void heading(Worksheet& ws, const QString& title, int lastCol) {
    const Range t = area(ws, 1, 1, 1, lastCol);
    t.Merge();
    text(ws, 1, 1, title);
    t.Font().setBold(true);
    t.Font().setSize(18);
    t.setHorizontalAlignment(xlHAlignCenter);
    t.setVerticalAlignment(xlVAlignCenter);
    t.setRowHeight(32);
    ws.Rows(2).setRowHeight(6);
    text(ws, 3, 1, QStringLiteral("核算单位： "));
    area(ws, 3, 1, 3, lastCol).setRowHeight(20);
}

// A heading cell over rows 4-5 or over several columns of row 4.
void head(Worksheet& ws, int r1, int c1, int r2, int c2, const QString& s) {
    const Range r = area(ws, r1, c1, r2, c2);
    // A single cell is left unmerged. Otherwise the caption goes into the upper left cell, the one
    // a merged area shows.
    if (r1 != r2 || c1 != c2) r.Merge();
    text(ws, r1, c1, s);
}

void headStyle(Worksheet& ws, int lastCol) {
    const Range h = area(ws, 4, 1, 5, lastCol);
    h.Font().setBold(true);
    h.setHorizontalAlignment(xlHAlignCenter);
    h.setVerticalAlignment(xlVAlignCenter);
    h.setWrapText(true);
    h.Interior().setColor(kHeadFill);
    grid(h);
    area(ws, 4, 1, 5, lastCol).setRowHeight(20);
}

// Rows 6 to `lastRow`: the keys in column A kept as text, names left, amounts right.
void bodyRows(Worksheet& ws, int lastCol, int lastRow, const std::vector<std::pair<int, QString>>& formats) {
    const Range body = area(ws, 6, 1, lastRow, lastCol);
    grid(body);
    body.setVerticalAlignment(xlVAlignCenter);
    area(ws, 6, 1, lastRow, 1).setNumberFormat(QStringLiteral("@"));
    area(ws, 6, 1, lastRow, 1).setHorizontalAlignment(xlHAlignLeft);
    area(ws, 6, 2, lastRow, 2).setHorizontalAlignment(xlHAlignLeft);
    // Each pair is a column number and its number format. A column that is not listed, such as the
    // unit in column 3 of the quantity table, keeps the format it had.
    for (const auto& [col, fmt] : formats) area(ws, 6, col, lastRow, col).setNumberFormat(fmt);
    area(ws, 6, 1, lastRow, lastCol).setRowHeight(18);
    // column A as text below the pattern rows too, so keys typed or pasted later stay text
    ws.Columns(1).setNumberFormat(QStringLiteral("@"));
}

void printAcross(Worksheet& ws, int pagesWide = 1) {
    sheet::PageSetup ps = ws.PageSetup();
    ps.setOrientation(xlLandscape);
    ps.setPaperSize(xlPaperA4);
    ps.setFitToPagesWide(pagesWide);
    // 0 leaves the height open, so a long table runs on to further pages instead of being shrunk
    // onto one; rows 4-5 then repeat at the top of each.
    ps.setFitToPagesTall(0);
    ps.setPrintTitleRows(QStringLiteral("$4:$5"));
    ps.setCenterFooter(QStringLiteral("第 &P 页，共 &N 页"));
}

void widths(Worksheet& ws, int lastCol, double code, double name, double other) {
    ws.Columns(1).setColumnWidth(code);
    ws.Columns(2).setColumnWidth(name);
    for (int c = 3; c <= lastCol; ++c) ws.Columns(c).setColumnWidth(other);
}

void waiting(Worksheet& ws) {
    // The message is an ordinary value in the body cell E9, so it stays there until something
    // overwrites or clears that cell.
    text(ws, 9, 5, kWaiting);
    // In BGR order only the red byte, C0, is set, which gives a dark red.
    ws.Cells(9, 5).Font().setColor(0x0000C0);
    ws.Cells(9, 5).setHorizontalAlignment(xlHAlignLeft);
}

} // namespace

void kemuyuebiaomuban(Worksheet& ws) {
    constexpr int last = 10;
    heading(ws, QStringLiteral("科 目 余 额 表"), last);
    head(ws, 4, 1, 5, 1, QStringLiteral("科目代码"));
    head(ws, 4, 2, 5, 2, QStringLiteral("科目名称"));
    const QStringList groups = {QStringLiteral("期初余额"), QStringLiteral("本期发生"), QStringLiteral("本年累计"),
                                QStringLiteral("期末余额")};
    for (int g = 0; g < 4; ++g) {
        // Each group takes two columns: g = 0 gives columns 3 and 4, g = 3 gives 9 and 10, the
        // value of `last`.
        head(ws, 4, 3 + 2 * g, 4, 4 + 2 * g, groups[g]);
        text(ws, 5, 3 + 2 * g, QStringLiteral("借方"));
        text(ws, 5, 4 + 2 * g, QStringLiteral("贷方"));
    }
    headStyle(ws, last);
    std::vector<std::pair<int, QString>> formats;
    for (int c = 3; c <= last; ++c) formats.push_back({c, kAmount});
    bodyRows(ws, last, kLastPatternRow, formats);
    widths(ws, last, 12, 28, 14.5);
    waiting(ws);
    printAcross(ws);
    ws.setSelection({4, 1, 4, 1}, {4, 1});
}

void kemuyuebiaomuban02(Worksheet& ws) {
    // Two key columns, two opening columns and 12 x 4 month columns make 52.
    constexpr int last = 52;
    // Merged over 14 columns only: centred over all 52, the title would stand far to the right of
    // the first columns.
    heading(ws, QStringLiteral("科 目 逐 月 余 额 表"), 14);
    head(ws, 4, 1, 5, 1, QStringLiteral("科目代码"));
    head(ws, 4, 2, 5, 2, QStringLiteral("科目名称"));
    head(ws, 4, 3, 4, 4, QStringLiteral("年初余额"));
    text(ws, 5, 3, QStringLiteral("借方"));
    text(ws, 5, 4, QStringLiteral("贷方"));
    for (int m = 1; m <= 12; ++m) {
        // January starts at column 5 and December at 5 + 4 * 11 = 49, so the last month ends at
        // 52.
        const int b = 5 + 4 * (m - 1);
        head(ws, 4, b, 4, b + 3, QStringLiteral("%1月").arg(m));
        text(ws, 5, b, QStringLiteral("本月借方"));
        text(ws, 5, b + 1, QStringLiteral("本月贷方"));
        text(ws, 5, b + 2, QStringLiteral("月末借方余额"));
        text(ws, 5, b + 3, QStringLiteral("月末贷方余额"));
    }
    headStyle(ws, last);
    // headStyle has just set rows 4 and 5 to 20, so this must follow it to give the longer,
    // wrapped captions of row 5 more room.
    area(ws, 5, 1, 5, last).setRowHeight(30);
    std::vector<std::pair<int, QString>> formats;
    for (int c = 3; c <= last; ++c) formats.push_back({c, kAmount});
    bodyRows(ws, last, kLastPatternRow, formats);
    widths(ws, last, 12, 26, 13);
    waiting(ws);
    // twelve months do not fit one page width: a quarter of the year per page
    printAcross(ws, 4);
    ws.setSelection({4, 1, 4, 1}, {4, 1});
}

void kemuyuebiaomuban03(Worksheet& ws) {
    // Three leading columns and four groups of six: 3 + 24 = 27.
    constexpr int last = 27;
    // the title over the first screenful, not the whole width
    heading(ws, QStringLiteral("数 量 余 额 表"), 15);
    head(ws, 4, 1, 5, 1, QStringLiteral("科目代码"));
    head(ws, 4, 2, 5, 2, QStringLiteral("科目名称"));
    head(ws, 4, 3, 5, 3, QStringLiteral("计量单位"));
    const QStringList groups = {QStringLiteral("期初余额"), QStringLiteral("本期发生"), QStringLiteral("本年累计"),
                                QStringLiteral("期末余额")};
    std::vector<std::pair<int, QString>> formats;
    for (int g = 0; g < 4; ++g) {
        // b runs 4, 10, 16, 22, so the last group ends at column 27.
        const int b = 4 + 6 * g;
        head(ws, 4, b, 4, b + 5, groups[g]);
        const QStringList sub = {QStringLiteral("借方数量"), QStringLiteral("借方单价"), QStringLiteral("借方金额"),
                                 QStringLiteral("贷方数量"), QStringLiteral("贷方单价"), QStringLiteral("贷方金额")};
        for (int s = 0; s < 6; ++s) {
            text(ws, 5, b + s, sub[s]);
            // Offsets 0 and 3 are the debit and credit quantities, with four decimals. The unit
            // prices at 1 and 4 get two decimals, like the amounts.
            formats.push_back({b + s, s % 3 == 0 ? kQuantity : kAmount});
        }
    }
    headStyle(ws, last);
    bodyRows(ws, last, kLastPatternRow, formats);
    area(ws, 6, 3, kLastPatternRow, 3).setHorizontalAlignment(xlHAlignCenter);
    widths(ws, last, 12, 24, 12);
    // Replaces the 12 that widths gave every column from the third on, so it has to come after
    // that call.
    ws.Columns(3).setColumnWidth(10);
    waiting(ws);
    printAcross(ws);
    ws.setSelection({4, 1, 4, 1}, {4, 1});
}

void kemuhuizongbiaomuban(Worksheet& ws) {
    constexpr int last = 4;
    heading(ws, QStringLiteral("科 目 汇 总 表"), last);
    head(ws, 4, 1, 5, 1, QStringLiteral("科目代码"));
    head(ws, 4, 2, 5, 2, QStringLiteral("科目名称"));
    head(ws, 4, 3, 4, 4, QStringLiteral("本期发生额"));
    text(ws, 5, 3, QStringLiteral("借方"));
    text(ws, 5, 4, QStringLiteral("贷方"));
    headStyle(ws, last);
    // Nine body rows, 6 to 14, where the other tables prepare twenty.
    bodyRows(ws, last, 14, {{3, kAmount}, {4, kAmount}});
    widths(ws, last, 14, 34, 18);
    // These are the settings of printAcross except for the portrait page, so a change to the
    // repeated rows or the footer there has to be made here too.
    sheet::PageSetup ps = ws.PageSetup();
    ps.setOrientation(xlPortrait);
    ps.setPaperSize(xlPaperA4);
    ps.setFitToPagesWide(1);
    ps.setFitToPagesTall(0);
    ps.setPrintTitleRows(QStringLiteral("$4:$5"));
    ps.setCenterFooter(QStringLiteral("第 &P 页，共 &N 页"));
    ws.setSelection({4, 1, 4, 1}, {4, 1});
}

} // namespace tpl
