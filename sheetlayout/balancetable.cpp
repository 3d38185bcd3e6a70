#include "sheetlayout/balancetable.h"
#include "sheetlayout/fitnumbers.h"

#include "sheetlayout/layout.h"

namespace layout {

using sheet::CellValue;
using sheet::Worksheet;

namespace {
constexpr double kTint = 0.799981688894314;
} // namespace

QString waitingText() { return QStringLiteral("   计算中，请等待，大约用时 1~20秒..."); }

QString periodText(int year, int month) {
    return QStringLiteral("期间： %1年1月 — %1年%2月").arg(year).arg(month);
}

QString crossYearHeading() { return QStringLiteral("累计发生（跨年度）"); }

sheet::Block balanceTableBlock(const std::vector<BalanceTableLine>& rows, const std::array<common::Amount, 8>& total,
                               const QString& totalText) {
    const int k = int(rows.size());
    sheet::Block b(k + 2, btColumnCount);
    for (int i = 0; i < k; ++i) {
        const BalanceTableLine& row = rows[std::size_t(i)];
        b(i + 1, btKey) = CellValue::text(row.key);
        b(i + 1, btName) = CellValue::text(row.name);
        // an account row's amount of 0 stays empty
        for (int c = 0; c < 8; ++c)
            if (!row.amounts[std::size_t(c)].isZero())
                b(i + 1, btOpeningDebit + c) = CellValue::number(row.amounts[std::size_t(c)].toDouble());
    }
    b(k + 2, btName) = CellValue::text(totalText);
    for (int c = 0; c < 8; ++c) b(k + 2, btOpeningDebit + c) = CellValue::number(total[std::size_t(c)].toDouble());
    return b;
}

QString codeAt(const sheet::Block& rows, int sheetRow, int count) {
    const int i = sheetRow - kBalanceTableFirstRow + 1;
    // every balance table keeps its key in column A
    if (i < 1 || i > count || !rows(i, btKey).isText()) return QString();
    return rows(i, btKey).asText();
}

void pasteRowFormats(Worksheet& ws, int lastColumn, int firstRow, int lastRow, int patternRow) {
    if (lastRow < firstRow) return;
    ws.RangeOf(ws.Cells(patternRow, 1), ws.Cells(patternRow, lastColumn)).Copy();
    ws.RangeOf(ws.Cells(firstRow, 1), ws.Cells(lastRow, lastColumn))
        .PasteSpecial(sheet::xlPasteFormats, sheet::xlPasteSpecialOperationNone, false, false);
}

void fillRows(Worksheet& ws, const sheet::Block& rows, int count, int lastSheetRow, const TableLayout& l) {
    for (int r = 6; r <= lastSheetRow; ++r) {
        const int len = int(codeAt(rows, r, count).size());
        int theme = 0;
        if (len == 5)
            theme = 9;
        else if (l.fillParents && len < int(codeAt(rows, r + 1, count).size()) && r < lastSheetRow)
            theme = 10;
        if (!theme) continue;
        sheet::Interior in = ws.RangeOf(ws.Cells(r, 1), ws.Cells(r, l.lastColumn)).Interior();
        in.setThemeColor(theme);
        in.setTintAndShade(kTint);
    }
}

// The empty row before the total ends every subtree.
void outlineRows(Worksheet& ws, const sheet::Block& rows, int count, int bound) {
    ws.setOutlineSummaryRowBelow(false);
    auto len = [&](int r) { return int(codeAt(rows, r, count).size()); };
    for (int r = 6; r <= bound; ++r) {
        if (len(r + 1) == 0) break;
        if (len(r + 1) <= len(r)) continue;
        int s = r + 1;
        while (s <= bound && len(s + 1) > len(r)) ++s;
        ws.RowsRange(r + 1, s).Group();
    }
}

void writeHeader(Worksheet& ws, const QString& unitName, const QString& periodCell, const QString& period) {
    ws.RangeA1(QStringLiteral("A3")).setValue(CellValue::text(QStringLiteral("核算单位： ") + unitName));
    const sheet::Range p = ws.RangeA1(periodCell);
    p.setValue(CellValue::text(period));
    // a long unit is drawn smaller before the period, never under it
    fitCaption(ws, 3, 1, p.Column() - 1);
}

void clearWaitingText(Worksheet& ws, int count) {
    const sheet::Range e9 = ws.RangeA1(QStringLiteral("E9"));
    if (count < 2 && e9.Value().isText() && e9.Value().asText() == waitingText()) e9.setValue(CellValue());
    // The template gives E9 the waiting text's look (red, to the left); a number written there
    // takes the look of the line above it, as every other amount of the table.
    if (count >= 4) {
        ws.Cells(8, 5).Copy();
        ws.Cells(9, 5).PasteSpecial(sheet::xlPasteFormats, sheet::xlPasteSpecialOperationNone, false, false);
    }
}

void rowHeights(Worksheet& ws, int lastRow, int lastColumn) {
    ws.RowsRange(4, lastRow).setRowHeight(18);
    // a name or code wider than its column wraps in a taller row, smaller only past six lines:
    // a full name of 60 characters stays readable
    if (lastRow >= kBalanceTableFirstRow) fitTexts(ws, {kBalanceTableFirstRow, 1, lastRow, lastColumn}, 6);
}

void printAcross(Worksheet& ws, int pagesWide, int titleColumns) {
    sheet::PageSetup ps = ws.PageSetup();
    ps.setOrientation(sheet::xlLandscape);
    ps.setPaperSize(sheet::xlPaperA4);
    ps.setZoom(0);
    ps.setFitToPagesWide(pagesWide);
    ps.setFitToPagesTall(0);
    ps.setPrintTitleRows(QStringLiteral("$4:$5"));
    ps.setPrintTitleColumns(QStringLiteral("$A:$") + QChar(QLatin1Char('A').unicode() + titleColumns - 1));
    ps.setCenterFooter(QStringLiteral("第 &P 页，共 &N 页"));
    // the title and the unit line within the columns every page repeats: each page carries
    // them whole, where a caption merged across a page's edge printed again, squeezed, in the
    // piece the next page holds
    for (int r : {1, 3}) ws.Cells(r, 1).MergeArea().UnMerge();
    ws.RangeOf(ws.Cells(1, 1), ws.Cells(1, titleColumns)).Merge();
    fitCaption(ws, 3, 1, titleColumns, 3);
}

void writeTableRows(Worksheet& ws, const sheet::Block& rows, const TableHeading& heading, const QString& periodCell,
                    int outlineBound) {
    const int k = rows.rows() - 2, lastColumn = rows.cols();
    ws.Cells(kBalanceTableFirstRow, 1).Resize(k + 2, lastColumn).setValues(rows);
    writeHeader(ws, heading.unitName, periodCell, periodText(heading.year, heading.month));
    clearWaitingText(ws, k);
    if (k > 18) pasteRowFormats(ws, lastColumn, 25, k + 7, 8);
    fillRows(ws, rows, k, k + 7, {lastColumn, outlineBound, true});
    outlineRows(ws, rows, k, outlineBound);
}

void writeBalanceTableSheet(Worksheet& ws, const sheet::Block& rows, const TableHeading& heading, bool crossYear) {
    const int k = rows.rows() - 2;
    if (crossYear) ws.RangeA1(QStringLiteral("G4")).setValue(CellValue::text(crossYearHeading()));
    writeTableRows(ws, rows, heading, QStringLiteral("E3"), 5000);
    ws.PageSetup().setPrintArea(QStringLiteral("$A$1:$J$%1").arg(k + 7));
    rowHeights(ws, k + 7, rows.cols());
}

} // namespace layout
