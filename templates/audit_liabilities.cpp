/*
 * Builds the liability working papers, one function per sheet, and hands them out through
 * liabilityPapers as a list of index, name and function. Papers of the same shape share a builder,
 * such as creditorDetail for the creditors' detail tables, which lays out the table first and then
 * puts numbers and formulas over its item rows. A lead sheet reads the unaudited balance from a
 * fixed cell of its detail sheet, for example FA2!$K$29. These addresses are literals, so a
 * changed heading row, item count or column in a detail sheet must be carried into its lead.
 */
#include "templates/audit_liabilities.h"

#include "templates/audit_frame.h"
#include "templates/look.h"

namespace tpl {

using sheet::CellValue;
using namespace auditframe;

namespace {


// Item numbers 1, 2, … in column A of the item rows.
void numbers(sheet::Worksheet& ws, int firstRow, int items) {
    // The numbers are stored as numeric values, not text. The last one goes to firstRow + items -
    // 1, which leaves the 合计 row without a number.
    for (int k = 1; k <= items; ++k) ws.Cells(firstRow + k - 1, 1).setValue(CellValue::number(k));
    look::area(ws, firstRow, 1, firstRow + items - 1, 1).setHorizontalAlignment(sheet::xlHAlignCenter);
}

// A formula in every item row: `pattern` with %1 for the row ("=E%1-F%1+G%1").
void rowFormula(sheet::Worksheet& ws, int column, int firstRow, int items, const QString& pattern) {
    // The call to arg replaces each %1 in the pattern, so one row number serves the whole formula:
    // in row 12 the example becomes =E12-F12+G12. The loop ends before the 合计 row, where table has
    // put its sums, so those are not overwritten.
    for (int r = firstRow; r < firstRow + items; ++r) ws.Cells(r, column).setFormula(pattern.arg(r));
}

// A paper sheet with its headings at `headRow`, `items` rows under them and the 合计; the
// boxes and the print set-up after it. Returns the 合计 row.
int paperTable(sheet::Worksheet& ws, const Paper& p, int headRow, const QStringList& heads, const QList<double>& w, int items,
               const QList<int>& amounts, int depthColumn = 0) {
    // The caller's paper is copied and its width replaced by the number of headings. The 6 that
    // paperOf fills in therefore has no effect here, and the frame, table, boxes and print area
    // all end at the same column.
    Paper q = p;
    q.lastColumn = int(heads.size());
    frame(ws, q);
    headings(ws, headRow, heads);
    // The 合计 row is headRow + 1 + items: headings in row 10 with 18 items give item rows 11-28 and
    // the 合计 in row 29. The lead sheets' addresses rest on this sum. Callers that pass a depth
    // column use the one just right of their last heading, so it stays outside the frame and the
    // print area.
    const int total = table(ws, headRow + 1, items, q.lastColumn, amounts, depthColumn);
    widths(ws, w);
    // Starting two rows below the 合计 leaves one empty row between the table and the boxes; remarks
    // returns the row after them, so the print area ends at end - 1.
    const int end = remarks(ws, total + 2, q.lastColumn);
    print(ws, q.lastColumn, end - 1, headRow, headRow);
    return total;
}

// The texts are decoded as UTF-8, so the source has to be saved and compiled in that encoding. The
// 6 is a starting width, which paperTable and creditorSummary replace with their own.
Paper paperOf(const char* index, const char* title, const char* account) {
    return {QString::fromUtf8(index), QString::fromUtf8(title), QString::fromUtf8(account), 6};
}

// ---- short-term loans

void FA(sheet::Worksheet& ws) { leadSheet(ws, paperOf("FA", "短期借款审定表", "短期借款"), QStringLiteral("FA2!$K$29"), QStringLiteral("FA2")); }

// Only 借款金额 and 期末余额 are amounts; the yearly rate between them must not be summed.
void FA1(sheet::Worksheet& ws) {
    blankSheet(ws, paperOf("FA1", "短期借款明细表", "短期借款"),
               {QStringLiteral("贷款单位"), QStringLiteral("借款金额"), QStringLiteral("借款期限"), QStringLiteral("年利率"),
                QStringLiteral("借款条件"), QStringLiteral("期末余额"), QStringLiteral("备注")},
               {22, 14, 16, 9, 14, 14, 12}, {2, 6});
}

// Items take rows 11-28 and the 合计 row 29, the row FA reads in column K. L holds the depth, so a
// loan's detail lines can stand under it without being counted twice.
void FA2(sheet::Worksheet& ws) {
    const int total = paperTable(ws, paperOf("FA2", "短期借款及利息明细表", "短期借款"), 10,
                                 {QStringLiteral("借款单位（摘要）"), QStringLiteral("日期"), QStringLiteral("利息"),
                                  QStringLiteral("利率"), QStringLiteral("期初余额"), QStringLiteral("借入日期"),
                                  QStringLiteral("借款条件"), QStringLiteral("本期借入"), QStringLiteral("归还日期"),
                                  QStringLiteral("本期归还"), QStringLiteral("期末余额")},
                                 {22, 11, 12, 7, 14, 11, 11, 14, 11, 14, 14}, 18, {3, 5, 8, 10}, 12);
    // K is not among the amount columns passed above, so its total and its format are set here.
    // The closing total comes from the column totals: 100 opening, 50 borrowed and 30 repaid give
    // 120. Depth is already respected, because E, H and J leave the deeper rows out.
    ws.Cells(total, 11).setFormula(QStringLiteral("=E%1+H%1-J%1").arg(total));
    ws.Cells(total, 11).setNumberFormat(kAmountFormat);
}

void FA3(sheet::Worksheet& ws) {
    blankSheet(ws, paperOf("FA3", "短期借款检查表", "短期借款"),
               {QStringLiteral("贷款单位"), QStringLiteral("借款合同号"), QStringLiteral("借款金额"), QStringLiteral("借款日期"),
                QStringLiteral("到期日"), QStringLiteral("检查情况"), QStringLiteral("备注")},
               {22, 14, 14, 11, 11, 20, 12}, {3});
}

void FA4(sheet::Worksheet& ws) { checkSheet(ws, paperOf("FA4", "短期借款检查情况表", "短期借款")); }

// ---- notes payable

void FC(sheet::Worksheet& ws) { leadSheet(ws, paperOf("FC", "应付票据审定表", "应付票据"), QStringLiteral("FC1!$B$21"), QStringLiteral("FC1")); }

// The 合计 is row 21, and FC takes B21 from it: the balance before adjustment, as the lead has
// adjustment columns of its own.
void FC1(sheet::Worksheet& ws) {
    paperTable(ws, paperOf("FC1", "应付票据明细表", "应付票据"), 10,
               {QStringLiteral("名称"), QStringLiteral("期末余额"), QStringLiteral("票据种类"), QStringLiteral("到期日"),
                QStringLiteral("账项调整"), QStringLiteral("期末审定数")},
               {24, 15, 12, 12, 14, 15}, 10, {2, 5, 6}, 7);
    // Ten rows from 11, the same count as passed to paperTable; a change in one needs the other. A
    // balance of 200 with an adjustment of -15 gives 185.
    rowFormula(ws, 6, 11, 10, QStringLiteral("=B%1+E%1"));
}

void FC2(sheet::Worksheet& ws) {
    blankSheet(ws, paperOf("FC2", "应付票据检查表", "应付票据"),
               {QStringLiteral("出票日"), QStringLiteral("票据号"), QStringLiteral("收款人"), QStringLiteral("金额"),
                QStringLiteral("到期日"), QStringLiteral("检查情况")},
               {11, 14, 22, 14, 11, 20}, {4});
}

void FC3(sheet::Worksheet& ws) { checkSheet(ws, paperOf("FC3", "应付票据检查情况表", "应付票据")); }

// ---- creditors: the detail table (rows 12-29) and the confirmation summary (rows 17-34)

const QStringList kDetailHeads = {QStringLiteral("序号"), QStringLiteral("单位名称"), QStringLiteral("款项性质"), QStringLiteral("账龄"),
                                  QStringLiteral("期初余额"), QStringLiteral("本期借方"), QStringLiteral("本期贷方"),
                                  QStringLiteral("期末余额"), QStringLiteral("账项调整"), QStringLiteral("重分类调整"),
                                  QStringLiteral("询证函编号"), QStringLiteral("回函确认金额"), QStringLiteral("调整合计"),
                                  QStringLiteral("期末审定数"), QStringLiteral("未经函证确认金额")};

// Shared by FD2, FE2 and FJ2, whose leads all read H30: headings in row 11, items in 12-29, 合计 in
// row 30. The formulas below name columns by letter, so the order of kDetailHeads, the widths and
// the amount column numbers must change together. The letter number in K is no amount and gets no
// sum; P holds the depth. When closingFormula is false, H stays empty in the item rows for a
// figure written in from outside.
void creditorDetail(sheet::Worksheet& ws, const Paper& p, bool closingFormula) {
    paperTable(ws, p, 11, kDetailHeads, {6, 24, 10, 8, 13, 13, 13, 13, 11, 11, 10, 13, 11, 13, 13}, 18,
               {5, 6, 7, 8, 9, 10, 12, 13, 14, 15}, 16);
    numbers(ws, 12, 18);
    // the closing from the movements where the books' figure is not written
    if (closingFormula) rowFormula(ws, 8, 12, 18, QStringLiteral("=E%1-F%1+G%1"));
    rowFormula(ws, 13, 12, 18, QStringLiteral("=I%1+J%1"));
    rowFormula(ws, 14, 12, 18, QStringLiteral("=H%1+M%1"));
    rowFormula(ws, 15, 12, 18, QStringLiteral("=N%1-L%1"));
}

void creditorSummary(sheet::Worksheet& ws, const Paper& p) {
    // The sheet has two parts tied together by fixed row numbers: a small overview in rows 8-14
    // and the list of creditors with headings in row 16, items in 17-34 and the 合计 in row 35. The
    // overview only reads from the list, so its formulas can be written before the list exists.
    // Moving or lengthening the list means changing 17, 34 and 35 in the overview's formulas as
    // well.
    Paper q = p;
    q.lastColumn = 8;
    frame(ws, q);
    // the confirmations at a glance, over the table below
    headings(ws, 8, {QStringLiteral("函证情况"), QStringLiteral("笔数"), QStringLiteral("金额"), QStringLiteral("覆盖比例")});
    // Gives the item rows of one column as a range: "B" becomes B17:B34. The 合计 row is left out,
    // otherwise it would be counted as one more creditor.
    auto col = [](const char* c) {
        const QString letter = QLatin1String(c);
        return letter + QStringLiteral("17:") + letter + QStringLiteral("34");
    };
    // One overview line; the coverage ratio is not kept here, as its formula differs only by row
    // and is made in the loop.
    struct Line {
        const char* caption;
        QString count, amount;
    };
    // The order is fixed, since later entries refer to earlier ones by row: the first lands in row
    // 9, the last in row 14. COUNTA counts filled cells, for names and letter numbers, while COUNT
    // counts only numbers, for the confirmed amounts. The "<>" in SUMIF matches cells that are not
    // empty, so the amount for 发函 is the closing balance of the creditors that have a letter
    // number.
    const Line lines[] = {
        {"期末余额", QStringLiteral("=COUNTA(%1)").arg(col("B")), QStringLiteral("=C35")},
        {"发函", QStringLiteral("=COUNTA(%1)").arg(col("D")), QStringLiteral("=SUMIF(%1,\"<>\",%2)").arg(col("D"), col("C"))},
        {"回函确认", QStringLiteral("=COUNT(%1)").arg(col("E")), QStringLiteral("=SUM(%1)").arg(col("E"))},
        {"替代程序确认", QStringLiteral("=COUNT(%1)").arg(col("F")), QStringLiteral("=SUM(%1)").arg(col("F"))},
        {"确认合计", QStringLiteral("=B11+B12"), QStringLiteral("=C11+C12")},
        {"未确认", QStringLiteral("=B9-B13"), QStringLiteral("=H35")},
    };
    int r = 9;
    for (const Line& l : lines) {
        text(ws, r, 1, QString::fromUtf8(l.caption));
        ws.Cells(r, 2).setFormula(l.count);
        ws.Cells(r, 3).setFormula(l.amount);
        ws.Cells(r, 3).setNumberFormat(kAmountFormat);
        // The row in C$9 is fixed, so each line is measured against the total closing balance. The
        // test for zero keeps an empty sheet from showing a division error. With a total of 200
        // and 150 confirmed, row 13 shows 75.00% and row 14, holding the remaining 50, shows
        // 25.00%.
        ws.Cells(r, 4).setFormula(QStringLiteral("=IF(C$9=0,0,C%1/C$9)").arg(r));
        ws.Cells(r, 4).setNumberFormat(QStringLiteral("0.00%"));
        ++r;
    }
    look::grid(look::area(ws, 8, 1, 14, 4));
    look::area(ws, 15, 1, 15, 8).Merge();
    text(ws, 15, 1, QStringLiteral("说明：金额按下表期末余额计；覆盖比例为占期末余额合计的比例。"));
    headings(ws, 16, {QStringLiteral("序号"), QStringLiteral("单位名称"), QStringLiteral("期末余额"), QStringLiteral("询证函编号"),
                      QStringLiteral("回函金额"), QStringLiteral("替代程序确认金额"), QStringLiteral("差异说明"),
                      QStringLiteral("未确认金额")});
    const int total = table(ws, 17, 18, 8, {3, 5, 6, 8}, 9);
    numbers(ws, 17, 18);
    rowFormula(ws, 8, 17, 18, QStringLiteral("=C%1-E%1-F%1"));
    // A is wider than in the other numbered lists because it also carries the captions of the
    // overview above.
    widths(ws, {12, 24, 14, 12, 14, 17, 16, 14});
    const int end = remarks(ws, total + 2, 8);
    print(ws, 8, end - 1, 16, 16);
}

// The heads and widths of the control table go together by position, and controlSheet counts on
// 函证金额 and 回函金额 being the sixth and seventh.
const QStringList kControlHeads = {QStringLiteral("序号"), QStringLiteral("单位名称"), QStringLiteral("询证函编号"),
                                   QStringLiteral("发函日期"), QStringLiteral("回函日期"), QStringLiteral("函证金额"),
                                   QStringLiteral("回函金额"), QStringLiteral("备注")};
const QList<double> kControlWidths = {6, 24, 12, 11, 11, 14, 14, 12};

// Serves FD3-2, FE3-2 and FJ3-2, which differ only in the paper's header; a change here reaches
// all three.
void controlSheet(sheet::Worksheet& ws, const Paper& p) { blankSheet(ws, p, kControlHeads, kControlWidths, {6, 7}); }

// Used by FD3-1, FE3-1 and FJ3-1, which each pass 4 as the amount column; 账面金额 therefore has to
// stay fourth.
const QStringList kLetterHeads = {QStringLiteral("序号"), QStringLiteral("单位名称"), QStringLiteral("截止日期"),
                                  QStringLiteral("账面金额"), QStringLiteral("回函情况"), QStringLiteral("备注")};
const QList<double> kLetterWidths = {6, 26, 14, 14, 16, 14};

// H30 is the 合计 of 期末余额 in the detail sheet, taken before the adjustment columns so that
// adjustments are not counted in both sheets.
void FD(sheet::Worksheet& ws) { leadSheet(ws, paperOf("FD", "应付账款审定表", "应付账款"), QStringLiteral("FD2!$H$30"), QStringLiteral("FD2")); }
void FD1(sheet::Worksheet& ws) { creditorSummary(ws, paperOf("FD1", "应付账款函证结果汇总表", "应付账款")); }
void FD2(sheet::Worksheet& ws) { creditorDetail(ws, paperOf("FD2", "应付账款明细表", "应付账款"), true); }

// The positive letter: the run writes A6 (the opening), A8-A10 and A15 (the cut-off date).
void FD3(sheet::Worksheet& ws) {
    const sheet::Range all = look::area(ws, 1, 1, 40, 6);
    // The base font goes over the block first; the title's 16 pt is set afterwards and would be
    // lost the other way round.
    all.Font().setName(QStringLiteral("宋体"));
    all.Font().setSize(10.5);
    // Joins A to F of one row and writes into A, the cell whose content a merged area shows.
    auto merged = [&](int r, const QString& t) {
        look::area(ws, r, 1, r, 6).Merge();
        text(ws, r, 1, t);
    };
    // the firm line every paper carries, the title under it
    merged(1, kFirmPlaceholder);
    look::area(ws, 1, 1, 1, 6).setHorizontalAlignment(sheet::xlHAlignCenter);
    merged(2, QStringLiteral("企业询证函"));
    ws.Cells(2, 1).Font().setSize(16);
    ws.Cells(2, 1).Font().setBold(true);
    look::area(ws, 2, 1, 2, 6).setHorizontalAlignment(sheet::xlHAlignCenter);
    text(ws, 3, 5, QStringLiteral("编号："));
    merged(4, QStringLiteral("（被询证单位）："));
    const sheet::Range opening = look::area(ws, 6, 1, 6, 6);
    opening.Merge();
    opening.setWrapText(true);
    opening.setVerticalAlignment(sheet::xlVAlignTop);
    // The height is fixed because spreadsheet programs do not fit a row to wrapped text in merged
    // cells. At 10.5 pt, 96 points leave room for several lines.
    opening.setRowHeight(96);
    for (int r : {8, 9, 10}) look::area(ws, r, 1, r, 6).Merge();
    merged(12, QStringLiteral("1．本公司与贵公司的往来账项列示如下："));
    text(ws, 13, 6, QStringLiteral("单位：元"));
    const QStringList heads = {QStringLiteral("截止日期"), QStringLiteral("贵公司欠本公司"), QStringLiteral("本公司欠贵公司"),
                               QStringLiteral("备注")};
    // Four headings spread over six columns: the third covers C and D, so the fourth is written to
    // E, not D, and covers E and F. Row 15 is merged the same way below, so the values line up
    // with their headings.
    for (int c = 1; c <= 4; ++c) text(ws, 14, c == 4 ? 5 : c, heads[c - 1]);
    look::area(ws, 14, 3, 14, 4).Merge();
    look::area(ws, 14, 5, 14, 6).Merge();
    look::area(ws, 15, 3, 15, 4).Merge();
    look::area(ws, 15, 5, 15, 6).Merge();
    const sheet::Range head = look::area(ws, 14, 1, 14, 6);
    head.Font().setBold(true);
    head.setHorizontalAlignment(sheet::xlHAlignCenter);
    look::grid(look::area(ws, 14, 1, 15, 6));
    // B to D covers both amounts, as the second one fills the merged pair C and D.
    look::area(ws, 15, 2, 15, 4).setNumberFormat(kAmountFormat);
    merged(16, QStringLiteral("    注：“贵公司欠本公司”与“本公司欠贵公司”按截止日贵公司账面数填列。"));
    merged(18, QStringLiteral("2．其他事项。"));
    look::area(ws, 19, 1, 20, 6).Merge();
    look::grid(look::area(ws, 19, 1, 20, 6));
    merged(21, QStringLiteral("    本函仅为复核账目之用，并非催款结算。若款项在上述日期之后已经付清，仍请及时函复为盼。"));
    ws.Cells(21, 1).setWrapText(true);
    look::area(ws, 21, 1, 21, 6).setRowHeight(28);
    text(ws, 23, 5, QStringLiteral("（公司盖章）"));
    text(ws, 24, 5, QStringLiteral("年    月    日"));
    // the conclusion blocks the creditor signs
    const sheet::Range agree = look::area(ws, 26, 1, 30, 3);
    agree.Merge();
    text(ws, 26, 1, QStringLiteral("结论：1．信息证明无误。\n\n\n（公司盖章）\n年    月    日\n经办人："));
    const sheet::Range differ = look::area(ws, 26, 4, 30, 6);
    differ.Merge();
    text(ws, 26, 4, QStringLiteral("2．信息不符，请列明不符的详细情况：\n\n\n（公司盖章）\n年    月    日\n经办人："));
    look::area(ws, 26, 1, 30, 6).setRowHeight(20);
    // The texts hold line breaks, which show as separate lines only with wrapping on.
    for (const sheet::Range& b : {agree, differ}) {
        b.setWrapText(true);
        b.setVerticalAlignment(sheet::xlVAlignTop);
        look::grid(b);
    }
    widths(ws, {16, 16, 12, 12, 12, 14});
    // Row 30 is the end of the answer boxes and so of the print area. The letter has to stay on
    // one sheet of paper, so fixedPage is used in place of print, which would also repeat heading
    // rows.
    fixedPage(ws, 6, 30, 1);
}

void FD3_1(sheet::Worksheet& ws) { blankSheet(ws, paperOf("FD3-1", "询证函（消极式）", "应付账款"), kLetterHeads, kLetterWidths, {4}); }
void FD3_2(sheet::Worksheet& ws) { controlSheet(ws, paperOf("FD3-2", "函证控制表", "应付账款")); }
void FD6(sheet::Worksheet& ws) { checkSheet(ws, paperOf("FD6", "应付账款检查情况表", "应付账款")); }

void FE(sheet::Worksheet& ws) { leadSheet(ws, paperOf("FE", "预收款项审定表", "预收款项"), QStringLiteral("FE2!$H$30"), QStringLiteral("FE2")); }
void FE1(sheet::Worksheet& ws) { creditorSummary(ws, paperOf("FE1", "预收款项函证结果汇总表", "预收款项")); }
// With false, the item rows of H get no formula, unlike in FD2 and FJ2; FE still reads their total
// from H30.
void FE2(sheet::Worksheet& ws) { creditorDetail(ws, paperOf("FE2", "预收款项明细表", "预收款项"), false); }
void FE3_1(sheet::Worksheet& ws) { blankSheet(ws, paperOf("FE3-1", "预收款项询证函", "预收款项"), kLetterHeads, kLetterWidths, {4}); }
void FE3_2(sheet::Worksheet& ws) { controlSheet(ws, paperOf("FE3-2", "函证控制表", "预收款项")); }
void FE4(sheet::Worksheet& ws) { checkSheet(ws, paperOf("FE4", "预收款项检查情况表", "预收款项")); }

// ---- payroll

void FF(sheet::Worksheet& ws) { leadSheet(ws, paperOf("FF", "应付职工薪酬审定表", "应付职工薪酬"), QStringLiteral("FF2!$E$12"), QStringLiteral("FF2")); }

// The rate in C is kept out of the amount columns, as a sum of rates has no meaning.
void FF1(sheet::Worksheet& ws) {
    blankSheet(ws, paperOf("FF1", "薪酬计提与分配测算表", "应付职工薪酬"),
               {QStringLiteral("项目"), QStringLiteral("计提基数"), QStringLiteral("计提比例"), QStringLiteral("测算数"),
                QStringLiteral("账面数"), QStringLiteral("差异")},
               {24, 14, 10, 14, 14, 14}, {2, 4, 5, 6});
}

// Row 12 the books' totals; rows 13-20 the kinds for the auditor.
void FF2(sheet::Worksheet& ws) {
    Paper p = paperOf("FF2", "应付职工薪酬明细表", "应付职工薪酬");
    p.lastColumn = 6;
    frame(ws, p);
    // The table is not built by paperTable because its 合计 comes first, directly under the
    // headings. Row 12 holds no sum formula either: its figures are the books' own and need not
    // equal the rows below until these are filled in.
    headings(ws, 11, {QStringLiteral("项目"), QStringLiteral("期初余额"), QStringLiteral("本期增加"), QStringLiteral("本期减少"),
                      QStringLiteral("期末余额"), QStringLiteral("备注")});
    // The first entry falls in row 12, whose E cell FF reads, so 合计 must stay at the head of the
    // list. Nine entries end in row 20, the last row of the format and the grid below.
    const QStringList kinds = {QStringLiteral("合计"), QStringLiteral("工资、奖金、津贴和补贴"), QStringLiteral("职工福利费"),
                               QStringLiteral("社会保险费"), QStringLiteral("住房公积金"), QStringLiteral("工会经费和职工教育经费"),
                               QStringLiteral("非货币性福利"), QStringLiteral("辞退福利"), QStringLiteral("其他")};
    for (int i = 0; i < kinds.size(); ++i) text(ws, 12 + i, 1, kinds[i]);
    ws.Cells(12, 1).setHorizontalAlignment(sheet::xlHAlignCenter);
    look::area(ws, 12, 1, 12, 6).Font().setBold(true);
    look::area(ws, 12, 2, 20, 5).setNumberFormat(kAmountFormat);
    look::grid(look::area(ws, 12, 1, 20, 6));
    text(ws, 21, 1, QStringLiteral("注：合计行为账面数，明细项目由审计人员填列。"));
    widths(ws, {26, 15, 15, 15, 15, 14});
    const int end = remarks(ws, 23, 6);
    print(ws, 6, end - 1, 11, 11);
}

// Twelve rows, one for each month; the same holds for FF4 and FG3-5.
void FF3(sheet::Worksheet& ws) {
    blankSheet(ws, paperOf("FF3", "工资发放检查表", "应付职工薪酬"),
               {QStringLiteral("月份"), QStringLiteral("凭证号"), QStringLiteral("应发工资"), QStringLiteral("代扣款项"),
                QStringLiteral("实发工资"), QStringLiteral("检查情况")},
               {9, 10, 14, 14, 14, 20}, {3, 4, 5}, 12);
}

void FF4(sheet::Worksheet& ws) {
    blankSheet(ws, paperOf("FF4", "社会保险及公积金检查表", "应付职工薪酬"),
               {QStringLiteral("月份"), QStringLiteral("缴费基数"), QStringLiteral("单位缴纳"), QStringLiteral("个人缴纳"),
                QStringLiteral("合计"), QStringLiteral("检查情况")},
               {9, 14, 14, 14, 14, 20}, {2, 3, 4, 5}, 12);
}

void FF5(sheet::Worksheet& ws) { checkSheet(ws, paperOf("FF5", "应付职工薪酬检查情况表", "应付职工薪酬")); }

// ---- taxes

void FG(sheet::Worksheet& ws) { leadSheet(ws, paperOf("FG", "应交税费审定表", "应交税费"), QStringLiteral("FG2!$E$26"), QStringLiteral("FG2")); }

// Shared by the FG3 test sheets from FG3 to FG3-4. They pass 2, 4, 5 and 6 as amount columns,
// which skips the tax rate in third place.
const QStringList kTaxHeads = {QStringLiteral("税种"), QStringLiteral("计税依据"), QStringLiteral("税率"), QStringLiteral("测算数"),
                               QStringLiteral("账面数"), QStringLiteral("差异")};
const QList<double> kTaxWidths = {22, 15, 9, 14, 14, 14};

void FG1(sheet::Worksheet& ws) {
    blankSheet(ws, paperOf("FG1", "纳税情况核对表", "应交税费"),
               {QStringLiteral("税种"), QStringLiteral("申报数"), QStringLiteral("缴纳数"), QStringLiteral("账面数"),
                QStringLiteral("差异"), QStringLiteral("备注")},
               {22, 14, 14, 14, 14, 14}, {2, 3, 4, 5}, 14);
}

// Row 11 the account without sub-accounts, rows 12-24 the kinds, 25 the other taxes (plain
// cells the run adds to), 26 the total.
void FG2(sheet::Worksheet& ws) {
    // Headings in row 10 and 15 items put the 合计 in row 26, which FG reads in column E. No depth
    // column is passed, so each of the rows 11-25 counts in the total; a sum of several taxes must
    // not be placed among them.
    const int total = paperTable(ws, paperOf("FG2", "应交税费明细表", "应交税费"), 10,
                                 {QStringLiteral("税种"), QStringLiteral("期初余额"), QStringLiteral("本期已交"),
                                  QStringLiteral("本期应交"), QStringLiteral("期末余额"), QStringLiteral("账项调整"),
                                  QStringLiteral("期末审定数")},
                                 {24, 15, 15, 15, 15, 13, 15}, 15, {2, 3, 4, 5, 6, 7});
    // Fifteen names for the fifteen item rows. A new tax needs a higher count in both places, and
    // then FG's address E26 and the formula range below move too.
    const QStringList kinds = {QStringLiteral("应交税费"),       QStringLiteral("企业所得税"), QStringLiteral("增值税"),
                               QStringLiteral("消费税"),         QStringLiteral("资源税"),     QStringLiteral("土地增值税"),
                               QStringLiteral("城镇土地使用税"), QStringLiteral("房产税"),     QStringLiteral("车船使用税"),
                               QStringLiteral("城市维护建设税"), QStringLiteral("印花税"),     QStringLiteral("教育费附加"),
                               QStringLiteral("地方教育费附加"), QStringLiteral("待认证进项税额"), QStringLiteral("其他")};
    for (int i = 0; i < kinds.size(); ++i) text(ws, 11 + i, 1, kinds[i]);
    // A closing balance of 300 with an adjustment of 25 gives 325; the 合计 in row 26 keeps its sum.
    rowFormula(ws, 7, 11, 15, QStringLiteral("=E%1+F%1"));
    (void)total;
    // a fixed table: one page
    ws.PageSetup().setFitToPagesTall(1);
}

void FG3(sheet::Worksheet& ws) { blankSheet(ws, paperOf("FG3", "增值税测算表", "应交税费"), kTaxHeads, kTaxWidths, {2, 4, 5, 6}, 12); }
void FG3_1(sheet::Worksheet& ws) { blankSheet(ws, paperOf("FG3-1", "企业所得税测算表", "应交税费"), kTaxHeads, kTaxWidths, {2, 4, 5, 6}); }
void FG3_2(sheet::Worksheet& ws) {
    blankSheet(ws, paperOf("FG3-2", "城建税及教育费附加测算表", "应交税费"), kTaxHeads, kTaxWidths, {2, 4, 5, 6});
}
void FG3_3(sheet::Worksheet& ws) { blankSheet(ws, paperOf("FG3-3", "印花税测算表", "应交税费"), kTaxHeads, kTaxWidths, {2, 4, 5, 6}); }
void FG3_4(sheet::Worksheet& ws) {
    blankSheet(ws, paperOf("FG3-4", "房产税及土地使用税测算表", "应交税费"), kTaxHeads, kTaxWidths, {2, 4, 5, 6});
}
void FG3_5(sheet::Worksheet& ws) {
    blankSheet(ws, paperOf("FG3-5", "个人所得税检查表", "应交税费"),
               {QStringLiteral("月份"), QStringLiteral("应发工资"), QStringLiteral("代扣税额"), QStringLiteral("申报税额"),
                QStringLiteral("差异"), QStringLiteral("检查情况")},
               {9, 14, 14, 14, 14, 20}, {2, 3, 4, 5}, 12);
}
// Only 缴纳金额 in E is summed; the twelve rows are for single payments, not months.
void FG4(sheet::Worksheet& ws) {
    blankSheet(ws, paperOf("FG4", "税费缴纳检查表", "应交税费"),
               {QStringLiteral("日期"), QStringLiteral("凭证号"), QStringLiteral("税种"), QStringLiteral("所属期"),
                QStringLiteral("缴纳金额"), QStringLiteral("检查情况")},
               {11, 10, 18, 10, 14, 20}, {5}, 12);
}
void FG5_2(sheet::Worksheet& ws) { checkSheet(ws, paperOf("FG5-2", "应交税费检查情况表", "应交税费")); }

// ---- interest and profit payable: the movement (rows 10-27) and the list (rows 11-28)

void movementSheet(sheet::Worksheet& ws, const Paper& p) {
    // Serves FH2 and FI2. Headings in row 9 and 18 items give rows 10-27, with the 合计 in row 28
    // and the depth in G.
    paperTable(ws, p, 9,
               {QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("期初余额"), QStringLiteral("本期计提"),
                QStringLiteral("本期支付"), QStringLiteral("期末余额")},
               {6, 26, 15, 15, 15, 15}, 18, {3, 4, 5, 6}, 7);
    numbers(ws, 10, 18);
    // What is accrued raises the liability and what is paid lowers it: 100 + 40 - 30 gives 110.
    rowFormula(ws, 6, 10, 18, QStringLiteral("=C%1+D%1-E%1"));
}

// Serves FH1 and FI1, which differ in the captions of C and D. The 合计 is row 29, and both leads
// read its B cell. C is treated as an amount and D is not, so a rate or share belongs in the
// fourth column. H holds the depth.
void listSheet(sheet::Worksheet& ws, const Paper& p, const QString& third, const QString& fourth) {
    paperTable(ws, p, 10,
               {QStringLiteral("名称"), QStringLiteral("期末余额"), third, fourth, QStringLiteral("账项调整"),
                QStringLiteral("重分类调整"), QStringLiteral("期末审定数")},
               {26, 15, 15, 10, 13, 13, 15}, 18, {2, 3, 5, 6, 7}, 8);
    // Both adjustments are added with their sign: 500 with -40 in E and 10 in F gives 470.
    rowFormula(ws, 7, 11, 18, QStringLiteral("=B%1+E%1+F%1"));
}

void FH(sheet::Worksheet& ws) { leadSheet(ws, paperOf("FH", "应付利息审定表", "应付利息"), QStringLiteral("FH1!$B$29"), QStringLiteral("FH1")); }
void FH1(sheet::Worksheet& ws) { listSheet(ws, paperOf("FH1", "应付利息明细表", "应付利息"), QStringLiteral("借款本金"), QStringLiteral("利率")); }
void FH2(sheet::Worksheet& ws) { movementSheet(ws, paperOf("FH2", "应付利息变动表", "应付利息")); }

// Three fixed items in rows 10-12 and the 合计 in row 13. No depth column is needed, as none of the
// three contains another.
void FH3(sheet::Worksheet& ws) {
    const int total = paperTable(ws, paperOf("FH3", "利息测算表", "应付利息"), 9,
                                 {QStringLiteral("借款种类"), QStringLiteral("本期计提"), QStringLiteral("测算数"), QStringLiteral("差异"),
                                  QStringLiteral("备注")},
                                 {22, 15, 15, 15, 16}, 3, {2, 3, 4});
    text(ws, 10, 1, QStringLiteral("短期借款"));
    text(ws, 11, 1, QStringLiteral("长期借款"));
    text(ws, 12, 1, QStringLiteral("应付债券"));
    // The difference is the booked accrual less the tested figure, so a positive amount means more
    // was booked than the test supports.
    rowFormula(ws, 4, 10, 3, QStringLiteral("=B%1-C%1"));
    (void)total;
}

void FH4(sheet::Worksheet& ws) { checkSheet(ws, paperOf("FH4", "应付利息检查情况表", "应付利息")); }

void FI(sheet::Worksheet& ws) { leadSheet(ws, paperOf("FI", "应付利润审定表", "应付利润"), QStringLiteral("FI1!$B$29"), QStringLiteral("FI1")); }
void FI1(sheet::Worksheet& ws) { listSheet(ws, paperOf("FI1", "应付利润明细表", "应付利润"), QStringLiteral("投资者"), QStringLiteral("分配比例")); }
void FI2(sheet::Worksheet& ws) { movementSheet(ws, paperOf("FI2", "应付利润变动表", "应付利润")); }
void FI3(sheet::Worksheet& ws) { checkSheet(ws, paperOf("FI3", "应付利润检查情况表", "应付利润")); }

// ---- other payables

void FJ(sheet::Worksheet& ws) { leadSheet(ws, paperOf("FJ", "其他应付款审定表", "其他应付款"), QStringLiteral("FJ2!$H$30"), QStringLiteral("FJ2")); }
void FJ1(sheet::Worksheet& ws) { creditorSummary(ws, paperOf("FJ1", "其他应付款函证结果汇总表", "其他应付款")); }
void FJ2(sheet::Worksheet& ws) { creditorDetail(ws, paperOf("FJ2", "其他应付款明细表", "其他应付款"), true); }
void FJ3_1(sheet::Worksheet& ws) { blankSheet(ws, paperOf("FJ3-1", "其他应付款询证函", "其他应付款"), kLetterHeads, kLetterWidths, {4}); }
void FJ3_2(sheet::Worksheet& ws) { controlSheet(ws, paperOf("FJ3-2", "函证控制表", "其他应付款")); }
// The alternative test for creditors without a reply. 期末余额, 期后付款 and 确认金额 are summed, which lets
// the confirmed total be set against the balance.
void FJ3_2_1(sheet::Worksheet& ws) {
    blankSheet(ws, paperOf("FJ3-2.1", "替代测试表", "其他应付款"),
               {QStringLiteral("单位名称"), QStringLiteral("期末余额"), QStringLiteral("期后付款"), QStringLiteral("凭证号"),
                QStringLiteral("原始凭证"), QStringLiteral("确认金额"), QStringLiteral("备注")},
               {24, 14, 14, 10, 16, 14, 12}, {2, 3, 6});
}
void FJ4(sheet::Worksheet& ws) { checkSheet(ws, paperOf("FJ4", "其他应付款检查情况表", "其他应付款")); }

} // namespace

// The list gives the workbook order: each lead stands before its supporting sheets. Index and name
// are repeated from the sheet functions and have to be kept equal by hand. The leads' formulas
// also address sheets by index, such as FD2, so a renamed index has to be followed there. The
// functions are only stored here, not run.
QList<PaperSheet> liabilityPapers() {
    auto s = [](const char* index, const char* name, void (*make)(sheet::Worksheet&)) {
        return PaperSheet{QString::fromUtf8(index), QString::fromUtf8(name), make};
    };
    return {s("FA", "短期借款审定表", FA),
            s("FA1", "短期借款明细表", FA1),
            s("FA2", "短期借款及利息明细表", FA2),
            s("FA3", "短期借款检查表", FA3),
            s("FA4", "短期借款检查情况表", FA4),
            s("FC", "应付票据审定表", FC),
            s("FC1", "应付票据明细表", FC1),
            s("FC2", "应付票据检查表", FC2),
            s("FC3", "应付票据检查情况表", FC3),
            s("FD", "应付账款审定表", FD),
            s("FD1", "应付账款函证结果汇总表", FD1),
            s("FD2", "应付账款明细表", FD2),
            s("FD3", "企业询证函", FD3),
            s("FD3-1", "询证函（消极式）", FD3_1),
            s("FD3-2", "函证控制表", FD3_2),
            s("FD6", "应付账款检查情况表", FD6),
            s("FE", "预收款项审定表", FE),
            s("FE1", "预收款项函证结果汇总表", FE1),
            s("FE2", "预收款项明细表", FE2),
            s("FE3-1", "预收款项询证函", FE3_1),
            s("FE3-2", "函证控制表", FE3_2),
            s("FE4", "预收款项检查情况表", FE4),
            s("FF", "应付职工薪酬审定表", FF),
            s("FF1", "薪酬计提与分配测算表", FF1),
            s("FF2", "应付职工薪酬明细表", FF2),
            s("FF3", "工资发放检查表", FF3),
            s("FF4", "社会保险及公积金检查表", FF4),
            s("FF5", "应付职工薪酬检查情况表", FF5),
            s("FG", "应交税费审定表", FG),
            s("FG1", "纳税情况核对表", FG1),
            s("FG2", "应交税费明细表", FG2),
            s("FG3", "增值税测算表", FG3),
            s("FG3-1", "企业所得税测算表", FG3_1),
            s("FG3-2", "城建税及教育费附加测算表", FG3_2),
            s("FG3-3", "印花税测算表", FG3_3),
            s("FG3-4", "房产税及土地使用税测算表", FG3_4),
            s("FG3-5", "个人所得税检查表", FG3_5),
            s("FG4", "税费缴纳检查表", FG4),
            s("FG5-2", "应交税费检查情况表", FG5_2),
            s("FH", "应付利息审定表", FH),
            s("FH1", "应付利息明细表", FH1),
            s("FH2", "应付利息变动表", FH2),
            s("FH3", "利息测算表", FH3),
            s("FH4", "应付利息检查情况表", FH4),
            s("FI", "应付利润审定表", FI),
            s("FI1", "应付利润明细表", FI1),
            s("FI2", "应付利润变动表", FI2),
            s("FI3", "应付利润检查情况表", FI3),
            s("FJ", "其他应付款审定表", FJ),
            s("FJ1", "其他应付款函证结果汇总表", FJ1),
            s("FJ2", "其他应付款明细表", FJ2),
            s("FJ3-1", "其他应付款询证函", FJ3_1),
            s("FJ3-2", "函证控制表", FJ3_2),
            s("FJ3-2.1", "替代测试表", FJ3_2_1),
            s("FJ4", "其他应付款检查情况表", FJ4)};
}

} // namespace tpl
