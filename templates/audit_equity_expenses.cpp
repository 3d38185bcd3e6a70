/*
 * Lays out the audit paper sheets for the equity and expense accounts: captions, formulas, formats
 * and print setup, with the account figures left blank. A small function per sheet passes index,
 * title and account to a shared layout (lead, detail, movement, check, monthly analysis or cut-off
 * test). The layouts draw the frame first, then headings and table, and end with widths, remarks
 * and print setup, handing row numbers from one step to the next. Lead sheets read a fixed total
 * cell of their detail sheet, so item counts and those addresses must change together. The two
 * public functions only return the list of sheets with their builders.
 */
#include "templates/audit_equity_expenses.h"

#include "templates/audit_frame.h"
#include "templates/look.h"

namespace tpl::auditequity {

using sheet::CellValue;
using namespace auditframe;

namespace {


// Headings two rows tall: each column's caption merged over `row` and the row below.
void tallHeadings(sheet::Worksheet& ws, int row, const QStringList& heads) {
    // headings() writes and styles the upper row only, so fill and grid are applied again over
    // both rows. The captions already sit in the top left cell of each area when it is merged,
    // which is the cell a merged area shows.
    headings(ws, row, heads);
    const sheet::Range all = look::area(ws, row, 1, row + 1, int(heads.size()));
    all.Interior().setColor(look::kHeadFill);
    look::grid(all);
    for (int c = 1; c <= heads.size(); ++c) look::area(ws, row, c, row + 1, c).Merge();
}

// Lines of text, each merged over the paper's width.
int lines(sheet::Worksheet& ws, int row, int lastColumn, const QStringList& texts) {
    // Returns the row after the last text, so the caller can go on from there: eight texts from
    // row 8 fill rows 8-15 and give 16. An empty list gives back the row it was passed.
    for (const QString& t : texts) {
        look::area(ws, row, 1, row, lastColumn).Merge();
        text(ws, row, 1, t);
        ws.Cells(row, 1).setWrapText(true);
        ++row;
    }
    return row;
}

// Adds nothing up itself: it writes one formula per row into a single column. Each %1 in the
// pattern becomes the row number, so "=B%1+E%1+F%1" turns into "=B11+E11+F11" in row 11.
void sumOfColumns(sheet::Worksheet& ws, int firstRow, int lastRow, int column, const QString& formula) {
    for (int r = firstRow; r <= lastRow; ++r) ws.Cells(r, column).setFormula(formula.arg(r));
}

// ---- equity -------------------------------------------------------------------------------

constexpr int kEquityDepthColumn = 8;   // hidden: the depth of each listed account

// X1: one row per account from row 11, G the audited figure carried down over inserted rows.
void equityDetail(sheet::Worksheet& ws, const Paper& p, int items) {
    // The width is fixed at 7 columns here, whatever width p carries; the depth column comes right
    // after them.
    frame(ws, {p.index, p.title, p.account, 7});
    // Must stay a single text: the headings start in the fixed row 9, and a second line would land
    // in them.
    lines(ws, 8, 7, {QStringLiteral("核对章程、协议及出资证明，列示期末各投资者（明细项目）的余额。")});
    tallHeadings(ws, 9, {QStringLiteral("投资者名称"), QStringLiteral("期末余额"), QStringLiteral("认缴出资额"), QStringLiteral("出资方式"),
                         QStringLiteral("账项调整"), QStringLiteral("重分类调整"), QStringLiteral("期末审定数")});
    // The items fill the rows from 11 on and the total follows: 18 items take rows 11-28 with the
    // total in 29, 10 items put it in 21. Column D, the form of contribution, is no amount and is
    // left out of the formats and sums.
    const int total = table(ws, 11, items, 7, {2, 3, 5, 6, 7}, kEquityDepthColumn);
    // Ends at total - 1, so the sum that table() wrote into G of the total row is kept. C, the
    // subscribed capital, does not enter the audited figure.
    sumOfColumns(ws, 11, total - 1, 7, QStringLiteral("=B%1+E%1+F%1"));
    widths(ws, {24, 15, 15, 10, 13, 13, 15});
    const int end = remarks(ws, total + 2, 7);
    // remarks() returns the row below its last box, so end - 1 is the last row to print. Rows 9
    // and 10 are the two heading rows, repeated on each page.
    print(ws, 7, end - 1, 9, 10);
}

// A list built at program start, so the sheet functions must not run from another file's static
// initialisation. Variants take a copy and change that; Qt's lists detach on writing, so this one
// stays as it is.
const QStringList kMovementHeads = {QStringLiteral("序号"), QStringLiteral("投资者"), QStringLiteral("期初余额"),
                                    QStringLiteral("本期增加"), QStringLiteral("本期减少"), QStringLiteral("期末余额"),
                                    QStringLiteral("变动原因")};

// X2: opening, increase, decrease and closing per account from `firstRow`; numbered in A.
void movementSchedule(sheet::Worksheet& ws, const Paper& p, int firstRow, int items, bool numbered, const QStringList& heads,
                      const QStringList& objectives) {
    frame(ws, {p.index, p.title, p.account, 7});
    // With objectives the headings move down below them; without, they stay in the standard
    // heading row.
    int headRow = kHeadingRow;
    if (!objectives.isEmpty()) headRow = lines(ws, kHeadingRow, 7, objectives);
    // The height of the headings follows from the room left above firstRow. QA2 has its headings
    // in row 8 and items from 10, so they are two rows tall; QB2 has eight objective lines,
    // headings in 16 and items from 17, so one row is left. firstRow must lie at least one row
    // below the headings.
    if (firstRow - headRow >= 2) tallHeadings(ws, headRow, heads);
    else headings(ws, headRow, heads);
    const int total = table(ws, firstRow, items, 7, {3, 4, 5, 6}, kEquityDepthColumn);
    if (numbered)
        for (int k = 1; k <= items; ++k) {
            // The numbers go into the item rows only; the total row keeps its caption in A.
            ws.Cells(firstRow + k - 1, 1).setValue(CellValue::number(k));
            ws.Cells(firstRow + k - 1, 1).setHorizontalAlignment(sheet::xlHAlignCenter);
        }
    widths(ws, {6, 24, 15, 15, 15, 15, 18});
    const int end = remarks(ws, total + 2, 7);
    // firstRow - 1 is the last heading row in both forms: rows 8-9 repeat for QA2, row 16 alone
    // for QB2.
    print(ws, 7, end - 1, headRow, firstRow - 1);
}

void QA(sheet::Worksheet& ws) {
    // B29 is the total row of QA1: first item row 11 plus the 18 items passed there. Another item
    // count there needs another address here.
    leadSheet(ws, {QStringLiteral("QA"), QStringLiteral("实收资本审定表"), QStringLiteral("实收资本"), 9}, QStringLiteral("QA1!$B$29"),
              QStringLiteral("QA1"));
}
void QA1(sheet::Worksheet& ws) { equityDetail(ws, {QStringLiteral("QA1"), QStringLiteral("实收资本明细表"), QStringLiteral("实收资本"), 7}, 18); }
void QA2(sheet::Worksheet& ws) {
    movementSchedule(ws, {QStringLiteral("QA2"), QStringLiteral("实收资本变动表"), QStringLiteral("实收资本"), 7}, 10, 18, true, kMovementHeads, {});
}
void QA3(sheet::Worksheet& ws) { checkSheet(ws, {QStringLiteral("QA3"), QStringLiteral("实收资本检查情况表"), QStringLiteral("实收资本"), 12}); }

void QB(sheet::Worksheet& ws) {
    // Row 21 is 11 plus the 10 items of QB1; QC1 has the same count and so the same address.
    leadSheet(ws, {QStringLiteral("QB"), QStringLiteral("资本公积审定表"), QStringLiteral("资本公积"), 9}, QStringLiteral("QB1!$B$21"),
              QStringLiteral("QB1"));
}
void QB1(sheet::Worksheet& ws) { equityDetail(ws, {QStringLiteral("QB1"), QStringLiteral("资本公积明细表"), QStringLiteral("资本公积"), 7}, 10); }
void QB2(sheet::Worksheet& ws) {
    QStringList heads = kMovementHeads;
    // The sheet is not numbered, so column A gets no caption.
    heads[0] = QString();
    heads[1] = QStringLiteral("项目");
    // The eight texts below fill rows 8-15 and push the headings to row 16, right above the first
    // item row 17. One text more would put the headings onto the first item.
    movementSchedule(ws, {QStringLiteral("QB2"), QStringLiteral("资本公积变动表"), QStringLiteral("资本公积"), 7}, 17, 4, false, heads,
                     {QStringLiteral("审计目标："),
                      QStringLiteral("1、确定资本公积的增减变动是否符合法律、法规和合同、章程的规定；"),
                      QStringLiteral("2、确定资本公积的余额是否正确，列报是否恰当。"),
                      QStringLiteral("审计程序："),
                      QStringLiteral("1、获取资本公积明细表，与明细账、总账和报表核对相符；"),
                      QStringLiteral("2、逐项检查资本公积增减变动的原因和依据，追查至相关的会议纪要、合同及原始凭证；"),
                      QStringLiteral("3、检查资本溢价（股本溢价）的形成是否经过批准，计算是否正确；"),
                      QStringLiteral("4、检查资本公积转增资本是否经过批准，手续是否完备。")});
}
void QB3(sheet::Worksheet& ws) { checkSheet(ws, {QStringLiteral("QB3"), QStringLiteral("资本公积检查情况表"), QStringLiteral("资本公积"), 12}); }

void QC(sheet::Worksheet& ws) {
    leadSheet(ws, {QStringLiteral("QC"), QStringLiteral("盈余公积审定表"), QStringLiteral("盈余公积"), 9}, QStringLiteral("QC1!$B$21"),
              QStringLiteral("QC1"));
}
void QC1(sheet::Worksheet& ws) { equityDetail(ws, {QStringLiteral("QC1"), QStringLiteral("盈余公积明细表"), QStringLiteral("盈余公积"), 7}, 10); }
void QC2(sheet::Worksheet& ws) {
    QStringList heads = kMovementHeads;
    heads[1] = QStringLiteral("项目");
    movementSchedule(ws, {QStringLiteral("QC2"), QStringLiteral("盈余公积变动表"), QStringLiteral("盈余公积"), 7}, 10, 11, true, heads, {});
}
void QC3(sheet::Worksheet& ws) { checkSheet(ws, {QStringLiteral("QC3"), QStringLiteral("盈余公积检查情况表"), QStringLiteral("盈余公积"), 12}); }

void QD(sheet::Worksheet& ws) {
    // Unlike the other equity leads this one reads row 22, because the list in QD1 starts in row
    // 12 and holds 10 items.
    leadSheet(ws, {QStringLiteral("QD"), QStringLiteral("未分配利润审定表"), QStringLiteral("未分配利润"), 9}, QStringLiteral("QD1!$B$22"),
              QStringLiteral("QD1"));
}
// QD1: the opening in row 10, the account's list in rows 12-21.
void QD1(sheet::Worksheet& ws) {
    frame(ws, {QStringLiteral("QD1"), QStringLiteral("未分配利润明细表"), QStringLiteral("未分配利润"), 5});
    tallHeadings(ws, kHeadingRow, {QStringLiteral("项目"), QStringLiteral("未审数"), QStringLiteral("账项调整"), QStringLiteral("重分类调整"),
                                   QStringLiteral("审定数")});
    text(ws, 10, 1, QStringLiteral("年初未分配利润"));
    // The opening row is formatted and summed by hand, since it lies above the range that table()
    // handles. It therefore stays out of the total in row 22, which covers the year-end list
    // alone.
    look::area(ws, 10, 2, 10, 5).setNumberFormat(kAmountFormat);
    ws.Cells(10, 5).setFormula(QStringLiteral("=B10+C10+D10"));
    look::grid(look::area(ws, 10, 1, 10, 5));
    look::area(ws, 11, 1, 11, 5).Merge();
    text(ws, 11, 1, QStringLiteral("期末未分配利润明细："));
    ws.Cells(11, 1).Font().setBold(true);
    look::grid(look::area(ws, 11, 1, 11, 5));
    // Column 6 holds the depths here, as the paper is only five columns wide; it must stay outside
    // the printed columns because table() hides it.
    const int total = table(ws, 12, 10, 5, {2, 3, 4, 5}, 6);
    sumOfColumns(ws, 12, total - 1, 5, QStringLiteral("=B%1+C%1+D%1"));
    widths(ws, {26, 16, 14, 14, 16});
    const int end = remarks(ws, total + 2, 5);
    print(ws, 5, end - 1, kHeadingRow, kHeadingRow + 1);
}
void QD2(sheet::Worksheet& ws) {
    frame(ws, {QStringLiteral("QD2"), QStringLiteral("未分配利润变动表"), QStringLiteral("未分配利润"), 4});
    headings(ws, kHeadingRow, {QStringLiteral("项目"), QStringLiteral("本年数"), QStringLiteral("上年数"), QStringLiteral("备注")});
    const QStringList items = {QStringLiteral("年初未分配利润"), QStringLiteral("加：本年净利润"), QStringLiteral("减：提取盈余公积"),
                               QStringLiteral("应付利润"), QStringLiteral("年末未分配利润")};
    // r runs along with the captions: the five items take rows 9-13 and r ends at 14, so grid and
    // formats go to r - 1 and the remarks start after one blank row. There is no table() call,
    // hence no total row and no formulas.
    int r = kHeadingRow + 1;
    for (const QString& item : items) text(ws, r++, 1, item);
    look::grid(look::area(ws, kHeadingRow + 1, 1, r - 1, 4));
    look::area(ws, kHeadingRow + 1, 2, r - 1, 3).setNumberFormat(kAmountFormat);
    widths(ws, {26, 16, 16, 20});
    const int end = remarks(ws, r + 1, 4);
    print(ws, 4, end - 1, kHeadingRow, kHeadingRow);
}
void QD3(sheet::Worksheet& ws) { checkSheet(ws, {QStringLiteral("QD3"), QStringLiteral("未分配利润检查情况表"), QStringLiteral("未分配利润"), 12}); }

// ---- expenses -----------------------------------------------------------------------------

// X1: the summary of the analysis, rows 11-32; E the audited figure carried down.
void expenseSummary(sheet::Worksheet& ws, const Paper& p) {
    frame(ws, {p.index, p.title, p.account, 5});
    // As in equityDetail, one text only, because the headings are fixed in row 9.
    lines(ws, 8, 5, {QStringLiteral("按明细项目列示本期发生额，本期未审数取自月度分析表的本年合计。")});
    tallHeadings(ws, 9, {QStringLiteral("项目"), QStringLiteral("本期未审数"), QStringLiteral("上期审定数"), QStringLiteral("账项调整"),
                         QStringLiteral("本期审定数")});
    // 22 items from row 11 put the total in row 33, the cell that the lead sheets SD and SE read.
    const int total = table(ws, 11, 22, 5, {2, 3, 4, 5});
    // C, last year's audited figure, is for comparison and is left out of the sum.
    sumOfColumns(ws, 11, total - 1, 5, QStringLiteral("=B%1+D%1"));
    widths(ws, {26, 16, 16, 14, 16});
    const int end = remarks(ws, total + 2, 5);
    print(ws, 5, end - 1, 9, 10);
}

// X2: the months in B-M, the year's total, last year's figure and the change in N-Q.
void monthlyAnalysis(sheet::Worksheet& ws, const Paper& p) {
    constexpr int kLast = 17, kFirst = 10, kItems = 18;
    frame(ws, {p.index, p.title, p.account, kLast});
    // The month caption stands in B and the captions for C-M are empty, so that merging B-M below
    // leaves one caption over all twelve months. The empty entries also keep the four closing
    // captions in columns 14-17.
    QStringList heads = {QStringLiteral("明细项目"), QStringLiteral("月份")};
    for (int c = 3; c <= 13; ++c) heads << QString();
    heads << QStringLiteral("本年合计") << QStringLiteral("上年数") << QStringLiteral("变动额") << QStringLiteral("变动率");
    headings(ws, kHeadingRow, heads);
    // Covers both heading rows, since headings() styled only the first and the month numbers stand
    // in the second.
    const sheet::Range head = look::area(ws, kHeadingRow, 1, kHeadingRow + 1, kLast);
    head.Interior().setColor(look::kHeadFill);
    head.Font().setBold(true);
    head.setHorizontalAlignment(sheet::xlHAlignCenter);
    look::grid(head);
    look::area(ws, kHeadingRow, 2, kHeadingRow, 13).Merge();
    for (int c : {1, 14, 15, 16, 17}) look::area(ws, kHeadingRow, c, kHeadingRow + 1, c).Merge();
    // Month m goes into column m + 1: 1 into B, 12 into M. They are real numbers, and the number
    // format adds the month sign.
    for (int m = 1; m <= 12; ++m) ws.Cells(kHeadingRow + 1, m + 1).setValue(CellValue::number(m));
    look::area(ws, kHeadingRow + 1, 2, kHeadingRow + 1, 13).setNumberFormat(kMonthFormat);
    // Columns 2-16 are summed and formatted as amounts; 17 is left out because rates cannot be
    // added up.
    QList<int> amounts;
    for (int c = 2; c <= 16; ++c) amounts << c;
    const int total = table(ws, kFirst, kItems, kLast, amounts);
    // Columns 14 and 16 stop above the total row, where table() has already put the sums down the
    // column.
    sumOfColumns(ws, kFirst, total - 1, 14, QStringLiteral("=SUM(B%1:M%1)"));
    sumOfColumns(ws, kFirst, total - 1, 16, QStringLiteral("=N%1-O%1"));
    // Runs through the total row too, so the overall rate comes from the summed amounts. With 250
    // this year and 200 last year, P is 50 and Q shows 25.00%; a zero or blank last year gives an
    // empty text and no division error.
    sumOfColumns(ws, kFirst, total, 17, QStringLiteral("=IF(O%1=0,\"\",P%1/O%1)"));
    look::area(ws, kFirst, 17, total, 17).setNumberFormat(QStringLiteral("0.00%"));
    widths(ws, {20, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 12, 12, 12, 9});
    const int end = remarks(ws, total + 2, kLast);
    print(ws, kLast, end - 1, kHeadingRow, kHeadingRow + 1);
}

// X4: the test's aim and procedure from row 8, the cut-off text in `cutOffRow` with the lines
// before it, the sampling text 13 rows lower with the lines after it.
void cutOffTest(sheet::Worksheet& ws, const Paper& p, const QStringList& procedure) {
    constexpr int kLast = 5;
    frame(ws, {p.index, p.title, p.account, kLast});
    // The procedure's length decides all rows below it: 8 lines from row 8 put the cut-off text in
    // 16, 12 lines put it in 20.
    const int cutOffRow = lines(ws, kHeadingRow, kLast, procedure);
    const QStringList heads = {QStringLiteral("日期"), QStringLiteral("凭证号"), QStringLiteral("摘要"), QStringLiteral("金额"),
                               QStringLiteral("所属期间是否正确")};
    // Draws one block of caption, headings and ten empty lines, and returns the row after it. From
    // row 16 the headings are in 17, the lines in 18-27, and 28 comes back.
    auto part = [&](int captionRow, const QString& caption) {
        look::area(ws, captionRow, 1, captionRow, kLast).Merge();
        // A fixed height, because Excel does not fit the row height to wrapped text in merged
        // cells.
        if (caption.size() > 40) ws.Cells(captionRow, 1).setRowHeight(28);   // the sampling text takes two lines
        text(ws, captionRow, 1, caption);
        ws.Cells(captionRow, 1).setWrapText(true);
        ws.Cells(captionRow, 1).Font().setBold(true);
        const int first = headings(ws, captionRow + 1, heads);
        look::grid(look::area(ws, first, 1, first + 9, kLast));
        look::area(ws, first, 4, first + 9, 4).setNumberFormat(kAmountFormat);
        return first + 10;
    };
    // The + 1 leaves a row between the two blocks for the caption written next: for SD4 that is
    // row 28, with the sampling text in 29.
    const int afterRow = part(cutOffRow, QStringLiteral("截止日期：")) + 1;
    look::area(ws, afterRow - 1, 1, afterRow - 1, kLast).Merge();
    text(ws, afterRow - 1, 1, QStringLiteral("资产负债表日后："));
    const int end = part(afterRow, QStringLiteral("§1、样本选取方法：抽取资产负债表日前后____天、金额在____万元以上的____张凭证，实施截止测试。"));
    widths(ws, {16, 16, 30, 15, 16});
    // The second block of SD4 ends in row 40 and returns 41; the remarks start in 42 after a blank
    // row.
    const int last = remarks(ws, end + 1, kLast);
    print(ws, kLast, last - 1, kHeadingRow, kHeadingRow);
}

// The number of entries matters as much as their text: adding or removing one shifts the rows of
// both cut-off sheets.
const QStringList kCutOffAim = {QStringLiteral("测试目标：确定费用是否记录于恰当的会计期间。"),
                                QStringLiteral("测试程序："),
                                QStringLiteral("1、从资产负债表日前后若干天的明细账中选取凭证，与发票、合同等原始凭证核对；"),
                                QStringLiteral("2、检查费用的所属期间是否正确，有无跨期费用；"),
                                QStringLiteral("3、检查资产负债表日后是否有大额冲回或调整的费用；"),
                                QStringLiteral("4、对跨期金额较大的，提请被审计单位调整；"),
                                QStringLiteral("5、记录测试结果；"),
                                QStringLiteral("6、检查结论见审计说明。")};

void SD(sheet::Worksheet& ws) {
    // Row 33 is the total row that expenseSummary gives SD1, 11 plus 22 items.
    leadSheet(ws, {QStringLiteral("SD"), QStringLiteral("销售费用审定表"), QStringLiteral("销售费用"), 9}, QStringLiteral("SD1!$B$33"),
              QStringLiteral("SD1"));
}
void SD1(sheet::Worksheet& ws) { expenseSummary(ws, {QStringLiteral("SD1"), QStringLiteral("销售费用明细表"), QStringLiteral("销售费用"), 5}); }
void SD2(sheet::Worksheet& ws) { monthlyAnalysis(ws, {QStringLiteral("SD2"), QStringLiteral("销售费用月度分析表"), QStringLiteral("销售费用"), 17}); }
void SD3(sheet::Worksheet& ws) { checkSheet(ws, {QStringLiteral("SD3"), QStringLiteral("销售费用检查情况表"), QStringLiteral("销售费用"), 12}); }
// the cut-off text in A16, the sampling text in A29
void SD4(sheet::Worksheet& ws) { cutOffTest(ws, {QStringLiteral("SD4"), QStringLiteral("销售费用截止测试表"), QStringLiteral("销售费用"), 5}, kCutOffAim); }

void SE(sheet::Worksheet& ws) {
    leadSheet(ws, {QStringLiteral("SE"), QStringLiteral("管理费用审定表"), QStringLiteral("管理费用"), 9}, QStringLiteral("SE1!$B$33"),
              QStringLiteral("SE1"));
}
void SE1(sheet::Worksheet& ws) { expenseSummary(ws, {QStringLiteral("SE1"), QStringLiteral("管理费用明细表"), QStringLiteral("管理费用"), 5}); }
void SE2(sheet::Worksheet& ws) { monthlyAnalysis(ws, {QStringLiteral("SE2"), QStringLiteral("管理费用月度分析表"), QStringLiteral("管理费用"), 17}); }
void SE3(sheet::Worksheet& ws) { checkSheet(ws, {QStringLiteral("SE3"), QStringLiteral("管理费用检查情况表"), QStringLiteral("管理费用"), 12}); }
// four procedure lines more: the cut-off text in A20, the sampling text in A33
void SE4(sheet::Worksheet& ws) {
    // Extends a copy, so SD4 keeps its eight lines while this sheet has twelve.
    QStringList procedure = kCutOffAim;
    procedure << QStringLiteral("7、关注资产负债表日前后的管理人员薪酬、中介机构服务费、租赁费等；")
              << QStringLiteral("8、关注年终奖金、审计费等预提或计提是否完整；")
              << QStringLiteral("9、检查资产负债表日后付款对应的费用是否计入恰当期间；")
              << QStringLiteral("10、关注跨期摊销的费用是否按受益期分摊。");
    cutOffTest(ws, {QStringLiteral("SE4"), QStringLiteral("管理费用截止测试表"), QStringLiteral("管理费用"), 5}, procedure);
}

} // namespace

// Each entry holds the sheet name, the title and the function that lays the sheet out. The name
// must match the one used in the lead sheet's formula; QA, for example, refers to QA1, which comes
// after it in the list.
QList<PaperSheet> equityPapers() {
    return {{QStringLiteral("QA"), QStringLiteral("实收资本审定表"), QA},       {QStringLiteral("QA1"), QStringLiteral("实收资本明细表"), QA1},
            {QStringLiteral("QA2"), QStringLiteral("实收资本变动表"), QA2},     {QStringLiteral("QA3"), QStringLiteral("实收资本检查情况表"), QA3},
            {QStringLiteral("QB"), QStringLiteral("资本公积审定表"), QB},       {QStringLiteral("QB1"), QStringLiteral("资本公积明细表"), QB1},
            {QStringLiteral("QB2"), QStringLiteral("资本公积变动表"), QB2},     {QStringLiteral("QB3"), QStringLiteral("资本公积检查情况表"), QB3},
            {QStringLiteral("QC"), QStringLiteral("盈余公积审定表"), QC},       {QStringLiteral("QC1"), QStringLiteral("盈余公积明细表"), QC1},
            {QStringLiteral("QC2"), QStringLiteral("盈余公积变动表"), QC2},     {QStringLiteral("QC3"), QStringLiteral("盈余公积检查情况表"), QC3},
            {QStringLiteral("QD"), QStringLiteral("未分配利润审定表"), QD},     {QStringLiteral("QD1"), QStringLiteral("未分配利润明细表"), QD1},
            {QStringLiteral("QD2"), QStringLiteral("未分配利润变动表"), QD2},   {QStringLiteral("QD3"), QStringLiteral("未分配利润检查情况表"), QD3}};
}

// The same form for the expense sheets. The title here and the one inside each function are
// separate literals and have to be changed together.
QList<PaperSheet> expensePapers() {
    return {{QStringLiteral("SD"), QStringLiteral("销售费用审定表"), SD},       {QStringLiteral("SD1"), QStringLiteral("销售费用明细表"), SD1},
            {QStringLiteral("SD2"), QStringLiteral("销售费用月度分析表"), SD2}, {QStringLiteral("SD3"), QStringLiteral("销售费用检查情况表"), SD3},
            {QStringLiteral("SD4"), QStringLiteral("销售费用截止测试表"), SD4}, {QStringLiteral("SE"), QStringLiteral("管理费用审定表"), SE},
            {QStringLiteral("SE1"), QStringLiteral("管理费用明细表"), SE1},     {QStringLiteral("SE2"), QStringLiteral("管理费用月度分析表"), SE2},
            {QStringLiteral("SE3"), QStringLiteral("管理费用检查情况表"), SE3}, {QStringLiteral("SE4"), QStringLiteral("管理费用截止测试表"), SE4}};
}

} // namespace tpl::auditequity
