/*
 * Gives the account chart its look in separate steps: outline, level fills, borders and headings,
 * name indents, and for one system a filled-in report line. formatChartSheet() picks the steps by
 * its flags and runs each through the log, while the helpers do the work on the sheet. The outline
 * follows the length of the codes, whereas fills and indents follow the level column, so both must
 * be in place beforehand. The outline also needs the chart in code order, with each family
 * directly below its parent.
 */
#include "workbook/setup/chartformat.h"

#include "platform/sheet/model.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "workbook/setup/sheetcopy.h"

#include <algorithm>

namespace setup {

using namespace sheet;
using namespace layout;

namespace {

// Rows cleared of an old outline at least (the template's own groups lie above).
constexpr int kOutlineRows = 7000;

Range area(Worksheet& ws, int first, int c1, int last, int c2) { return ws.RangeOf(ws.Cells(first, c1), ws.Cells(last, c2)); }

// Level and code of a chart row for the outline and colour passes.
int levelOf(const CellValue& v) {
    // A level may be stored as a number or as text: " 2 " gives 2, while an empty cell or other
    // text gives 0, which counts as no level.
    if (v.isNumber()) return int(v.asNumber());
    bool ok = false;
    const int l = v.asText().trimmed().toInt(&ok);
    return ok ? l : 0;
}
QString codeOf(const CellValue& v) {
    // Through an integer, so that a code stored as a number has the same digits and length as one
    // stored as text; the outline compares those lengths.
    if (v.isNumber()) return QString::number(qint64(v.asNumber()));
    return v.asText().trimmed();
}

// The outline, nested by code length: every parent's family grouped, over the whole chart.
void groupChart(Worksheet& ws, int last) {
    ws.ClearOutline();
    for (int i = 0; i < 5; ++i) ws.RowsRange(1, std::max(kOutlineRows, last + 1)).Ungroup();
    // The loop uses sheet rows as block rows, which holds only while the block starts at sheet row
    // 1. It reads one row past the last account, so the row after it can be looked at.
    const Block a = area(ws, kTitleRow, ccCode, std::max(last, kFirstDataRow) + 1, ccCode).Values();
    // Past the block the code is empty, with length 0, which ends any open family at the bottom of
    // the chart.
    auto code = [&](int r) { return r <= a.rows() ? codeOf(a(r, 1)) : QString(); };
    // With 1001, 100101, 10010101 and 1002 in rows 3 to 6, row 3 groups rows 4 to 5 and row 4
    // groups row 5, so the groups nest. Rows 5 and 6 have nothing longer below them and open no
    // group.
    for (int r = kFirstDataRow; r <= last; ++r) {
        if (code(r + 1).isEmpty()) break;
        const qsizetype len = code(r).size();
        if (code(r + 1).size() <= len) continue;
        // the family runs while the codes below are longer than the parent's
        int j = r + 1;
        while (code(j + 1).size() > len) ++j;
        ws.RowsRange(r + 1, j).Group();
    }
}

// Level colours.
void colourChart(Worksheet& ws, int last) {
    ws.deleteFormatConditions();
    // Resets the fills before new ones are set, 20 rows beyond the last account as well, so that
    // colours left from a longer chart go too.
    Interior all = area(ws, kFirstDataRow, ccCode, last + 20, ccColumnCount).Interior();
    all.setThemeColor(1);
    all.setTintAndShade(0);
    all.setPatternTintAndShade(0);
    // One row more than the loop visits, because each row is compared with the level of the next.
    const Block b = area(ws, kTitleRow, ccCode, last + 21, ccLevel).Values();
    for (int r = kFirstDataRow; r <= last + 20; ++r) {
        if (codeOf(b(r, ccCode)).isEmpty()) break;
        const int level = levelOf(b(r, ccLevel));
        Interior row = area(ws, r, ccCode, r, ccColumnCount).Interior();
        // A first-level row is filled whether or not it has children; a deeper one only when the
        // next row's level is greater. For levels 1, 2, 3, 2 the first 2 gets the parent fill,
        // while the 3 and the final 2 stay plain.
        if (level == 1) {
            row.setPatternColorIndex(xlColorIndexAutomatic);
            row.setThemeColor(9);
            row.setTintAndShade(0.599993896298105);
        } else if (level < levelOf(b(r + 1, ccLevel))) {
            row.setPatternColorIndex(xlColorIndexAutomatic);
            row.setThemeColor(10);
            row.setTintAndShade(0.799981688894314);
        }
    }
}

// Headers, hidden columns, borders, alignment, number format.
void formatChart(Worksheet& ws, int last, bool nonProfit) {
    const QStringList late = chartLateHeaders();
    for (int i = 0; i < late.size() && i < 3; ++i) ws.Cells(kHeaderRow, ccUsedNote + i).setValue(CellValue::text(late[i]));
    // A width of 0 hides the columns.
    if (nonProfit) {
        ws.ColumnsRange(ccReclass1, ccReclass2).setColumnWidth(0);
        ws.ColumnsRange(ccUsedNote, ccReportLine4).setColumnWidth(0);
    } else {
        ws.Columns(ccUsedNote).setColumnWidth(0);
    }
    Range box = area(ws, kHeaderRow, ccCode, last + 5, ccColumnCount);
    // Clears the diagonals as well as the edges and inner lines. The next loop starts at the left
    // edge, so the diagonals stay off.
    for (int i = xlDiagonalDown; i <= xlInsideHorizontal; ++i) box.Borders(i).setLineStyle(xlLineStyleNone);
    for (int i = xlEdgeLeft; i <= xlInsideHorizontal; ++i) {
        Border b = box.Borders(i);
        b.setLineStyle(xlContinuous);
        b.setColor(0xFF9933);   // red 51, green 153, blue 255
        b.setWeight(xlThin);
    }
    area(ws, kFirstDataRow, ccCode, last + 5, ccCode).setHorizontalAlignment(xlHAlignLeft);
    area(ws, kFirstDataRow, ccLevel, last + 5, ccLevel).setHorizontalAlignment(xlHAlignCenter);
    area(ws, kFirstDataRow, ccOpenDebit, last + 5, ccOpenCredit).setNumberFormatLocal(QStringLiteral("#,##0.00_ "));
    ws.Cells(last + 1, ccCode).Select();
}

// Names indented by level.
void indentChart(Worksheet& ws, int last) {
    if (last < kFirstDataRow) return;
    // Unlike the blocks above, this one starts at the first data row, hence the shift in the row
    // index below.
    const Block b = area(ws, kFirstDataRow, ccLevel, last, ccLevel).Values();
    // Level 1 gets no indent and level 3 gets 2. The clamp keeps a missing level (0 - 1) at 0 and
    // a large one at 15, the most Excel accepts.
    for (int r = kFirstDataRow; r <= last; ++r)
        ws.Cells(r, ccName).setIndentLevel(std::clamp(levelOf(b(r - kFirstDataRow + 1, 1)) - 1, 0, 15));
}

// A non-profit set's 归属报表项目2 takes the line of 归属报表项目1 where it has none.
void copyReportLine(Worksheet& ws, int last) {
    if (last < kFirstDataRow) return;
    Range x = area(ws, kFirstDataRow, ccReportLine2, last, ccReportLine2);
    const Block v = area(ws, kFirstDataRow, ccReportLine1, last, ccReportLine1).Values();
    // Starts from the column's present values, so a line already entered is kept and only blanks
    // are filled; a second run finds nothing to change.
    Block out = x.Values();
    bool changed = false;
    for (int i = 1; i <= v.rows(); ++i) {
        if (!layout::isBlank(v(i, 1)) && layout::isBlank(out(i, 1))) { out(i, 1) = v(i, 1); changed = true; }
    }
    if (changed) x.setValues(out);
}

} // namespace

// The outline flag covers two logged steps, so a failure while grouping still lets the colours
// run. The lambdas capture by reference and use the arguments of this call. An empty `status` is
// allowed: say() then does nothing.
void formatChartSheet(Worksheet& ws, int last, int system, StepLog& log, const std::function<void(const QString&)>& status,
                      const ChartFormatSteps& steps) {
    auto say = [&](const QString& s) { if (status) status(s); };
    const bool nonProfit = system == 10;
    if (steps.outline) {
        log.run(QStringLiteral("科目设置表分级显示"), [&] {
            say(QStringLiteral("正在设置 科目设置表分级显示"));
            groupChart(ws, last);
        });
        log.run(QStringLiteral("科目设置表级次颜色"), [&] {
            say(QStringLiteral("正在设置科目设置表 不同级次颜色"));
            colourChart(ws, last);
        });
    }
    if (steps.look) {
        say(QStringLiteral("正在检查科目设置表中空行和可能的空格 "));
        log.run(QStringLiteral("科目设置表格式"), [&] {
            say(QStringLiteral("正在设置科目设置表边框格式"));
            formatChart(ws, last, nonProfit);
        });
    }
    if (steps.indent) {
        log.run(QStringLiteral("科目名称缩进"), [&] {
            say(QStringLiteral("正在设置科目设置表 非一级科目的自动缩进"));
            indentChart(ws, last);
        });
        if (nonProfit) log.run(QStringLiteral("归属报表项目2"), [&] { copyReportLine(ws, last); });
    }
}

} // namespace setup
