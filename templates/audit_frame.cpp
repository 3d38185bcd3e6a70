/*
 * Provides the building blocks shared by the audit papers: the page head, headings, a table with
 * totals, remark boxes, column widths and print setup. leadSheet(), checkSheet() and blankSheet()
 * put them together into whole sheets. The blocks share no state but the worksheet; headings(),
 * table() and remarks() return a row number from which the caller works out where the next block
 * goes. Widths must be set before print(), which reads them to choose the orientation.
 */
#include "templates/audit_frame.h"

#include "platform/sheet/address.h"

#include "templates/look.h"

namespace tpl::auditframe {

using sheet::CellValue;

namespace {

const QString kFont = QStringLiteral("宋体");

sheet::Range row(sheet::Worksheet& ws, int r, int lastColumn) { return look::area(ws, r, 1, r, lastColumn); }



} // namespace

// Writes a text value even when the content is a digit, so the check numbers 1 to 5 in
// checkSheet() are texts, not numbers.
void text(sheet::Worksheet& ws, int r, int c, const QString& t) { ws.Cells(r, c).setValue(CellValue::text(t)); }

void frame(sheet::Worksheet& ws, const Paper& p) {
    // At least four columns, so that each half of the head has two or more. The base font is set
    // over the whole block first, as the larger sizes of the firm and title rows would otherwise
    // be overwritten.
    const int last = std::max(p.lastColumn, 4);
    const sheet::Range all = look::area(ws, 1, 1, 40, last);
    all.Font().setName(kFont);
    all.Font().setSize(10);
    const sheet::Range firm = row(ws, 1, last);
    firm.Merge();
    text(ws, 1, 1, kFirmPlaceholder);
    firm.Font().setSize(12);
    firm.Font().setBold(true);
    firm.setHorizontalAlignment(sheet::xlHAlignCenter);
    const sheet::Range title = row(ws, 2, last);
    title.Merge();
    text(ws, 2, 1, p.title);
    title.Font().setSize(16);
    title.Font().setBold(true);
    title.setHorizontalAlignment(sheet::xlHAlignCenter);
    title.setRowHeight(28);
    // the left half names the unit, the item and the people; the right column the index and dates
    const int half = last / 2;
    auto left = [&](int r, const QString& formulaOrText, bool formula) {
        look::area(ws, r, 1, r, half).Merge();
        if (formula) ws.Cells(r, 1).setFormula(formulaOrText);
        else text(ws, r, 1, formulaOrText);
    };
    auto right = [&](int r, const QString& formulaOrText, bool formula) {
        look::area(ws, r, half + 1, r, last).Merge();
        if (formula) ws.Cells(r, half + 1).setFormula(formulaOrText);
        else text(ws, r, half + 1, formulaOrText);
        ws.Cells(r, half + 1).setHorizontalAlignment(sheet::xlHAlignRight);
    };
    // The unit, dates and people are formulas on the cover sheet, so a change there shows on each
    // framed paper. The sheet name goes in without quotes and must therefore be one that Excel
    // accepts unquoted.
    const QString bi = kCover + QLatin1Char('!');
    left(3, QStringLiteral("=\"被审计单位：\"&%1$B$6").arg(bi), true);
    right(3, QStringLiteral("索引号：") + p.index, false);
    left(4, QStringLiteral("项目：") + p.account, false);
    right(4, QStringLiteral("=\"截止日：\"&%1$B$7").arg(bi), true);
    left(5, QStringLiteral("=\"编制：\"&%1$D$6&\"  日期：\"&%1$D$7").arg(bi), true);
    left(6, QStringLiteral("=\"复核：\"&%1$F$6&\"  日期：\"&%1$F$7").arg(bi), true);
    right(7, QStringLiteral("金额单位：元"), false);
}

int headings(sheet::Worksheet& ws, int r, const QStringList& heads) {
    // The list counts from 0 and the columns from 1, hence c - 1. The result, r + 1, is the first
    // row below a heading of one row.
    for (int c = 1; c <= heads.size(); ++c) text(ws, r, c, heads[c - 1]);
    const sheet::Range h = row(ws, r, int(heads.size()));
    h.Font().setBold(true);
    h.setHorizontalAlignment(sheet::xlHAlignCenter);
    h.setVerticalAlignment(sheet::xlVAlignCenter);
    h.setWrapText(true);
    h.Interior().setColor(look::kHeadFill);
    look::grid(h);
    return r + 1;
}

int table(sheet::Worksheet& ws, int firstRow, int items, int lastColumn, const QList<int>& amountColumns, int depthColumn) {
    // items counts the rows between the headings and the total: firstRow 11 with 18 items gives
    // lastItem 28 and total 29. The total row is returned, not the row after it.
    const int lastItem = firstRow + items - 1, total = lastItem + 1;
    look::grid(look::area(ws, firstRow, 1, total, lastColumn));
    text(ws, total, 1, QStringLiteral("合计"));
    ws.Cells(total, 1).setHorizontalAlignment(sheet::xlHAlignCenter);
    row(ws, total, lastColumn).Font().setBold(true);
    for (int c : amountColumns) {
        look::area(ws, firstRow, c, total, c).setNumberFormat(kAmountFormat);
        const QString col = sheet::columnName(c);
        // These relative ranges cover the item rows only, leaving out the total row that holds the
        // formula.
        const QString items = QStringLiteral("%1%2:%1%3").arg(col).arg(firstRow).arg(lastItem);
        if (depthColumn > 0) {
            // Accounts listed below their parent would be counted twice, so rows with a depth of 2
            // or more are taken off again. A parent of 100 at depth 1 with children of 60 and 40
            // at depth 2 sums to 200, less 100, leaving 100. Rows with a blank depth count in
            // full.
            const QString depth = QStringLiteral("$%1$%2:$%1$%3").arg(sheet::columnName(depthColumn)).arg(firstRow).arg(lastItem);
            ws.Cells(total, c).setFormula(QStringLiteral("=SUM(%1)-SUMIF(%2,\">=2\",%1)").arg(items, depth));
        } else {
            ws.Cells(total, c).setFormula(QStringLiteral("=SUM(%1)").arg(items));
        }
    }
    // The column is hidden whole, so it must not be one of the paper's own columns.
    if (depthColumn > 0) ws.Columns(depthColumn).setHidden(true);
    return total;
}

int remarks(sheet::Worksheet& ws, int r, int lastColumn) {
    // Two boxes of three rows each, without a gap: starting at r they fill r to r + 5, and r + 6
    // is returned. Callers print up to the returned row less one.
    for (const QString& caption : {QStringLiteral("审计说明："), QStringLiteral("审计结论：")}) {
        const sheet::Range box = look::area(ws, r, 1, r + 2, lastColumn);
        box.Merge();
        text(ws, r, 1, caption);
        box.setVerticalAlignment(sheet::xlVAlignTop);
        box.setWrapText(true);
        look::grid(box);
        r += 3;
    }
    return r;
}

void widths(sheet::Worksheet& ws, const QList<double>& w) {
    for (int c = 1; c <= w.size(); ++c) ws.Columns(c).setColumnWidth(w[c - 1]);
}

void print(sheet::Worksheet& ws, int lastColumn, int lastRow, int firstHeadingRow, int lastHeadingRow) {
    // Sums the current widths, so widths() has to come first. The cut-off test with 16 + 16 + 30 +
    // 15 + 16 = 93 stays portrait, while the equity detail with 105 turns to landscape.
    double width = 0;
    for (int c = 1; c <= lastColumn; ++c) width += ws.Columns(c).ColumnWidth();
    sheet::PageSetup ps = ws.PageSetup();
    // about 95 characters fit across a portrait A4 page
    ps.setOrientation(width > 95 ? sheet::xlLandscape : sheet::xlPortrait);
    ps.setPaperSize(sheet::xlPaperA4);
    ps.setZoom(0);
    ps.setFitToPagesWide(1);
    ps.setFitToPagesTall(0);
    ps.setPrintTitleRows(QStringLiteral("$%1:$%2").arg(firstHeadingRow).arg(lastHeadingRow));
    ps.setCenterFooter(QStringLiteral("第 &P 页 共 &N 页"));
    ps.setPrintArea(QStringLiteral("$A$1:$%1$%2").arg(sheet::columnName(lastColumn)).arg(lastRow));
}

// Unlike print(), always portrait, with a given number of pages in height and no repeated heading
// rows.
void fixedPage(sheet::Worksheet& ws, int lastColumn, int lastRow, int pagesTall) {
    sheet::PageSetup ps = ws.PageSetup();
    ps.setOrientation(sheet::xlPortrait);
    ps.setPaperSize(sheet::xlPaperA4);
    ps.setZoom(0);
    ps.setFitToPagesWide(1);
    ps.setFitToPagesTall(pagesTall);
    ps.setPrintArea(QStringLiteral("$A$1:$%1$%2").arg(sheet::columnName(lastColumn)).arg(lastRow));
}

void leadSheet(sheet::Worksheet& ws, const Paper& p, const QString& detailTotal, const QString& detailIndex) {
    // Works on a copy, so the lead layout is nine columns wide whatever the caller's paper says.
    Paper lead = p;
    lead.lastColumn = 9;
    frame(ws, lead);
    const int r = kHeadingRow;
    for (const auto& [c, caption] : std::initializer_list<std::pair<int, QString>>{
             {1, QStringLiteral("项目")}, {2, QStringLiteral("期末未审数")}, {3, QStringLiteral("账项调整")},
             {5, QStringLiteral("重分类调整")}, {7, QStringLiteral("期末审定数")}, {8, QStringLiteral("上期末审定数")},
             {9, QStringLiteral("索引号")}})
        text(ws, r, c, caption);
    // Single captions span both heading rows, while the two adjustment captions span a debit and a
    // credit column in the upper row only.
    for (int c : {1, 2, 7, 8, 9}) look::area(ws, r, c, r + 1, c).Merge();
    look::area(ws, r, 3, r, 4).Merge();
    look::area(ws, r, 5, r, 6).Merge();
    for (int c : {3, 5}) {
        text(ws, r + 1, c, QStringLiteral("借方"));
        text(ws, r + 1, c + 1, QStringLiteral("贷方"));
    }
    const sheet::Range h = look::area(ws, r, 1, r + 1, 9);
    h.Font().setBold(true);
    h.setHorizontalAlignment(sheet::xlHAlignCenter);
    h.setVerticalAlignment(sheet::xlVAlignCenter);
    h.Interior().setColor(look::kHeadFill);
    look::grid(h);
    const int item = r + 2;
    text(ws, item, 1, p.account);
    ws.Cells(item, 2).setFormula(QStringLiteral("=") + detailTotal);
    // Debit adjustments are added and credit ones subtracted: 1000 unaudited with 50 debit in C
    // and 20 credit in D gives 1030.
    ws.Cells(item, 7).setFormula(QStringLiteral("=B%1+C%1-D%1+E%1-F%1").arg(item));
    text(ws, item, 9, detailIndex);
    // The table has a single item row, so the total directly below it repeats that row until more
    // rows are inserted.
    const int total = table(ws, item, 1, 9, {2, 3, 4, 5, 6, 7, 8});
    widths(ws, {22, 15, 13, 13, 13, 13, 15, 15, 9});
    const int end = remarks(ws, total + 2, 9);
    print(ws, 9, end - 1, r, r + 1);
}

void checkSheet(sheet::Worksheet& ws, const Paper& p) {
    Paper check = p;
    check.lastColumn = 12;
    frame(ws, check);
    text(ws, 9, 1, QStringLiteral("检查情况：从明细账中抽取的凭证"));
    const QStringList heads = {QStringLiteral("日期"), QStringLiteral("凭证号"), QStringLiteral("摘要"), QStringLiteral("借/贷"),
                               QStringLiteral("对方科目"), QStringLiteral("金额")};
    for (int c = 1; c <= 6; ++c) {
        text(ws, 10, c, heads[c - 1]);
        look::area(ws, 10, c, 11, c).Merge();
    }
    text(ws, 10, 7, QStringLiteral("核对内容"));
    look::area(ws, 10, 7, 10, 11).Merge();
    for (int k = 1; k <= 5; ++k) text(ws, 11, 6 + k, QString::number(k));
    text(ws, 10, 12, QStringLiteral("备注"));
    look::area(ws, 10, 12, 11, 12).Merge();
    const sheet::Range h = look::area(ws, 10, 1, 11, 12);
    h.Font().setBold(true);
    h.setHorizontalAlignment(sheet::xlHAlignCenter);
    h.setVerticalAlignment(sheet::xlVAlignCenter);
    h.Interior().setColor(look::kHeadFill);
    look::grid(h);
    // the lines carry both sides' amounts in F: one total per side, told apart by D
    const int debitTotal = table(ws, 12, 14, 12, {6}), creditTotal = debitTotal + 1;
    const sheet::Range totals = look::area(ws, debitTotal, 1, creditTotal, 12);
    look::grid(totals);
    totals.Font().setBold(true);
    look::area(ws, creditTotal, 6, creditTotal, 6).setNumberFormat(kAmountFormat);
    // Replaces the caption and the plain sum that table() put into the first total row, which
    // would mix both sides. Each SUMIF picks the lines whose D holds exactly this side's
    // character, so a line with D blank is in neither total.
    for (const auto& [r, side] : {std::pair{debitTotal, QStringLiteral("借")}, std::pair{creditTotal, QStringLiteral("贷")}}) {
        text(ws, r, 1, side + QStringLiteral("方合计"));
        ws.Cells(r, 1).setHorizontalAlignment(sheet::xlHAlignCenter);
        ws.Cells(r, 6).setFormula(QStringLiteral("=SUMIF(D12:D%1,\"%2\",F12:F%1)").arg(debitTotal - 1).arg(side));
    }
    const int total = creditTotal;
    const QStringList legend = {QStringLiteral("核对内容说明："),
                                QStringLiteral("1、原始凭证是否齐全；"),
                                QStringLiteral("2、记账凭证与原始凭证是否相符；"),
                                QStringLiteral("3、账务处理是否正确；"),
                                QStringLiteral("4、是否记录于恰当期间；"),
                                QStringLiteral("5、授权审批手续是否完备。")};
    // The six legend lines take rows 28-33 and r ends at 34, leaving that row blank above the
    // remarks.
    int r = total + 1;
    for (const QString& line : legend) text(ws, r++, 1, line);
    widths(ws, {11, 9, 26, 6, 16, 14, 6, 6, 6, 6, 6, 12});
    const int end = remarks(ws, r + 1, 12);
    print(ws, 12, end - 1, 10, 11);
}

int blankSheet(sheet::Worksheet& ws, const Paper& p, const QStringList& heads, const QList<double>& columnWidths,
               const QList<int>& amountColumns, int items) {
    Paper blank = p;
    // The number of captions sets the paper's width; columnWidths and amountColumns have to fit
    // the same columns.
    blank.lastColumn = int(heads.size());
    frame(ws, blank);
    headings(ws, kHeadingRow, heads);
    const int total = table(ws, kHeadingRow + 1, items, blank.lastColumn, amountColumns);
    widths(ws, columnWidths);
    const int end = remarks(ws, total + 2, blank.lastColumn);
    print(ws, blank.lastColumn, end - 1, kHeadingRow, kHeadingRow);
    // Hands back the total row, so the caller can still add formulas to the item rows above it.
    return total;
}

} // namespace tpl::auditframe
