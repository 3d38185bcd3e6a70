/*
 * Builds the worksheets of the non-current asset papers: fixed assets, construction in progress,
 * construction materials, disposals, intangibles, development costs and long-term prepaid
 * expenses. The function at the end returns a list that pairs each sheet's index and title with
 * its builder, and a builder fills the worksheet it is handed. Leads take their figures from a
 * detail or movement sheet by cell address, for example ZP reads ZP2!$O$32. Those addresses, the
 * item counts and the row ranges of the formulas are separate literals, so they must be changed
 * together. The local helpers supply the shared layouts, and the sheet-specific formulas are added
 * after them.
 */
#include "templates/audit_noncurrent.h"

#include "templates/audit_frame.h"
#include "templates/look.h"

namespace tpl {

using sheet::CellValue;
using namespace auditframe;

namespace {

// The text must bring its own leading "=". References such as "ZO2!$E$10" and the result of
// blockTotal come without one, so they can be joined into a longer formula first.
void formula(sheet::Worksheet& ws, int r, int c, const QString& f) { ws.Cells(r, c).setFormula(f); }

// Turns a 1-based column number into its letters by dividing in base 26 without a zero digit,
// hence the c - 1 in both places: 1 gives A, 26 gives Z, and 27 gives A, then c = 1 and another A
// in front, so AA. Zero or less gives an empty string.
QString col(int c) {
    QString s;
    for (; c > 0; c = (c - 1) / 26) s.prepend(QChar(u'A' + (c - 1) % 26));
    return s;
}

void amounts(sheet::Worksheet& ws, int r1, int c1, int r2, int c2) { look::area(ws, r1, c1, r2, c2).setNumberFormat(kAmountFormat); }

// A formula per row over rows r1-r2 in column c: "%1" stands for the row.
void rowFormula(sheet::Worksheet& ws, int r1, int r2, int c, const QString& f) {
    // QString::arg replaces every occurrence of the lowest-numbered marker, so one argument fills
    // all the row references: "=E%1+F%1+G%1" in row 12 becomes "=E12+F12+G12". Both ends of the
    // range are included.
    for (int r = r1; r <= r2; ++r) formula(ws, r, c, f.arg(r));
}

// A lead whose items are rows of its movement table (cost, accumulated amounts, book value).
void itemsLead(sheet::Worksheet& ws, const Paper& p, const QList<std::pair<QString, QString>>& items, const QString& detailIndex) {
    // The item list must not be empty, since its first reference serves as the total that the lead
    // frame asks for. That cell is written again in the loop below, together with the other items.
    leadSheet(ws, p, items.first().second, detailIndex);
    // the one item row of the frame becomes the first of these; the 合计 row goes
    const int first = kHeadingRow + 2;
    // The items are not addends: cost and accumulated amounts lead to the book value, so a sum of
    // the three rows would mean nothing. With cost 100, depreciation 40 and book value 60 it would
    // show 200.
    ws.deleteRows(first + 1, 1);
    // Inserting directly under the first item lets the new rows copy its format. Three items need
    // two more rows, which then take the place of the deleted total; a single item needs none, so
    // the insert is skipped.
    if (items.size() > 1) ws.insertRows(first + 1, int(items.size()) - 1, sheet::xlFormatFromLeftOrAbove);
    for (int i = 0; i < items.size(); ++i) {
        const int r = first + i;
        text(ws, r, 1, items[i].first);
        formula(ws, r, 2, QStringLiteral("=") + items[i].second);
        // C and E add, D and F subtract: B = 1000, C = 50, D = 20, E = 0 and F = 10 give 1020.
        // Each row is worked out on its own, so an adjustment entered for cost does not reach the
        // book value row; it has to be entered there as well.
        formula(ws, r, 7, QStringLiteral("=B%1+C%1-D%1+E%1-F%1").arg(r));
        text(ws, r, 9, detailIndex);
    }
}

// For a lead with a single source figure. `total` is a sheet and cell reference without "=", and
// `detail` is the index of the sheet it points into. The leads below point at the 期末余额 column,
// before adjustments, and not at 期末审定数.
void lead(sheet::Worksheet& ws, const QString& index, const QString& title, const QString& account, const QString& total,
          const QString& detail) {
    leadSheet(ws, {index, title, account, 9}, total, detail);
}

void check(sheet::Worksheet& ws, const QString& index, const QString& title, const QString& account) {
    checkSheet(ws, {index, title, account, 12});
}

// A paper's frame with its headings in `headRow`, the item rows and their 合计 below.
int listPaper(sheet::Worksheet& ws, const Paper& p, int headRow, const QStringList& heads, const QList<double>& w, int firstRow,
              int items, const QList<int>& amountColumns, int depthColumn) {
    Paper q = p;
    // The width of the paper follows from the number of headings, so the 0 that callers pass as
    // last column is only a placeholder. `w` has to list one width per heading, in the same order.
    q.lastColumn = int(heads.size());
    frame(ws, q);
    headings(ws, headRow, heads);
    ws.Rows(headRow).setRowHeight(30);
    // The 合计 row follows the last item, at firstRow + items: 11 + 21 gives row 32 for ZP2. Callers
    // here drop the returned row and repeat it as a literal in the lead's reference, so a changed
    // item count must be carried over there and into the rowFormula ranges. A depthColumn of 0 is
    // passed by the lists that keep no sub-account depth; the others put it two columns past the
    // last heading, outside the printed width.
    const int total = table(ws, firstRow, items, q.lastColumn, amountColumns, depthColumn);
    widths(ws, w);
    // One empty row separates the total from the remarks. What remarks returns also fixes the end
    // of the print area, so it has to run before print.
    const int end = remarks(ws, total + 2, q.lastColumn);
    print(ws, q.lastColumn, end - 1, headRow, headRow);
    return total;
}

// ---- fixed assets

const QStringList kAssetKinds = {QStringLiteral("房屋及建筑物"), QStringLiteral("机器设备"), QStringLiteral("运输工具"),
                                 QStringLiteral("电子设备"), QStringLiteral("其他")};

// All three references go to column E of ZO2, the closing balance before adjustments, in the total
// row of each block. Moving a block in ZO2 means changing the matching row here.
void ZO(sheet::Worksheet& ws) {
    itemsLead(ws, {QStringLiteral("ZO"), QStringLiteral("固定资产审定表"), QStringLiteral("固定资产"), 9},
              {{QStringLiteral("原值"), QStringLiteral("ZO2!$E$10")},
               {QStringLiteral("累计折旧"), QStringLiteral("ZO2!$E$16")},
               {QStringLiteral("账面价值"), QStringLiteral("ZO2!$E$22")}},
              QStringLiteral("ZO2"));
}

void ZO1(sheet::Worksheet& ws) {
    // The column list names the money columns by 1-based position: 4, 5 and 6 are 原值, 累计折旧 and
    // 账面价值. Reordering the headings means renumbering it and reordering the widths.
    blankSheet(ws, {QStringLiteral("ZO1"), QStringLiteral("固定资产明细表"), QStringLiteral("固定资产"), 0},
               {QStringLiteral("资产名称"), QStringLiteral("类别"), QStringLiteral("取得日期"), QStringLiteral("原值"),
                QStringLiteral("累计折旧"), QStringLiteral("账面价值"), QStringLiteral("存放地点"), QStringLiteral("备注")},
               {22, 12, 12, 15, 15, 15, 14, 12}, {4, 5, 6}, 15);
}

// 固定资产及累计折旧变动表: cost in rows 10-15, accumulated depreciation in rows 16-21, book value 22.
void ZO2(sheet::Worksheet& ws) {
    frame(ws, {QStringLiteral("ZO2"), QStringLiteral("固定资产及累计折旧变动表"), QStringLiteral("固定资产"), 8});
    headings(ws, 9, {QStringLiteral("项目"), QStringLiteral("期初余额"), QStringLiteral("本期增加"), QStringLiteral("本期减少"),
                     QStringLiteral("期末余额"), QStringLiteral("账项调整"), QStringLiteral("重分类调整"), QStringLiteral("期末审定数")});
    text(ws, 10, 1, QStringLiteral("一、原价合计"));
    text(ws, 16, 1, QStringLiteral("二、累计折旧合计"));
    text(ws, 22, 1, QStringLiteral("三、账面价值"));
    // The layout holds exactly five kinds: 11 + 4 = 15 and 17 + 4 = 21 are the last rows before
    // the next block. A sixth entry in kAssetKinds would overwrite the headings in rows 16 and 22.
    // Both blocks use the same order, so a kind's depreciation sits six rows below its cost.
    for (int i = 0; i < kAssetKinds.size(); ++i) {
        text(ws, 11 + i, 1, QStringLiteral("    ") + kAssetKinds[i]);
        text(ws, 17 + i, 1, QStringLiteral("    ") + kAssetKinds[i]);
    }
    for (int r : {10, 16, 22}) look::area(ws, r, 1, r, 8).Font().setBold(true);
    // Covers the two total rows as well as the kinds. Nothing here sums the kinds into rows 10 and
    // 16; those rows take their own figures in B to G, and H follows from them. Row 22 is left out
    // because it gets its own formula next.
    rowFormula(ws, 10, 21, 8, QStringLiteral("=E%1+F%1+G%1"));
    // The first arg fills both %1 markers with the column letter, then the row numbers fill %2 and
    // %3, so column B gets "=B10-B16". Column H is included, which makes the audited book value
    // the difference of the two audited totals.
    for (int c = 2; c <= 8; ++c) formula(ws, 22, c, QStringLiteral("=%1%2-%1%3").arg(col(c)).arg(10).arg(16));
    amounts(ws, 10, 2, 22, 8);
    look::grid(look::area(ws, 10, 1, 22, 8));
    widths(ws, {22, 15, 15, 15, 15, 13, 13, 15});
    const int end = remarks(ws, 24, 8);
    print(ws, 8, end - 1, 9, 9);
}

void ZO3(sheet::Worksheet& ws) {
    // The amount list is empty because 账面数量, 实盘数量 and 差异 are counts, which should not take the
    // money format.
    blankSheet(ws, {QStringLiteral("ZO3"), QStringLiteral("固定资产监盘表"), QStringLiteral("固定资产"), 0},
               {QStringLiteral("资产名称"), QStringLiteral("规格型号"), QStringLiteral("存放地点"), QStringLiteral("账面数量"),
                QStringLiteral("实盘数量"), QStringLiteral("差异"), QStringLiteral("使用状况"), QStringLiteral("备注")},
               {22, 12, 14, 10, 10, 10, 12, 12}, {}, 15);
}

void ZO4(sheet::Worksheet& ws) {
    // Items fill rows 11-21. Only column 6, 金额, is treated as an amount; 数量 beside it is a count.
    // With the headings in row 10, row 9 stays free for the caption written afterwards.
    listPaper(ws, {QStringLiteral("ZO4"), QStringLiteral("固定资产增加检查表"), QStringLiteral("固定资产"), 0}, 10,
              {QStringLiteral("资产名称（摘要）"), QStringLiteral("入账月份"), QStringLiteral("取得方式"), QStringLiteral("存放地点"),
               QStringLiteral("数量"), QStringLiteral("金额"), QStringLiteral("凭证号"), QStringLiteral("发票"), QStringLiteral("合同"),
               QStringLiteral("验收单"), QStringLiteral("入账价值核对")},
              {24, 10, 9, 12, 6, 14, 9, 7, 7, 7, 10}, 11, 11, {6}, 0);
    text(ws, 9, 1, QStringLiteral("检查情况：本期增加的固定资产"));
}

void ZO5(sheet::Worksheet& ws) {
    // Twelve items in rows 11-22, with two amount columns: 金额 and 处置收入.
    listPaper(ws, {QStringLiteral("ZO5"), QStringLiteral("固定资产减少检查表"), QStringLiteral("固定资产"), 0}, 10,
              {QStringLiteral("摘要"), QStringLiteral("资产名称"), QStringLiteral("减少方式"), QStringLiteral("日期/凭证号"),
               QStringLiteral("金额"), QStringLiteral("审批"), QStringLiteral("处置收入"), QStringLiteral("账务处理核对")},
              {24, 16, 10, 16, 14, 8, 12, 12}, 11, 12, {5, 7}, 0);
    text(ws, 9, 1, QStringLiteral("检查情况：本期减少的固定资产"));
}

void ZO6(sheet::Worksheet& ws) {
    blankSheet(ws, {QStringLiteral("ZO6"), QStringLiteral("固定资产减值测试表"), QStringLiteral("固定资产"), 0},
               {QStringLiteral("资产名称"), QStringLiteral("账面价值"), QStringLiteral("可收回金额"), QStringLiteral("减值迹象"),
                QStringLiteral("应计提减值"), QStringLiteral("已计提减值"), QStringLiteral("差异")},
               {22, 15, 15, 16, 15, 15, 13}, {2, 3, 5, 6, 7}, 10);
}

void ZO7(sheet::Worksheet& ws) {
    // Columns 3 and 4 are left out of the amounts, since they hold a useful life and a residual
    // rate and not money.
    blankSheet(ws, {QStringLiteral("ZO7"), QStringLiteral("折旧计算复核表"), QStringLiteral("累计折旧"), 0},
               {QStringLiteral("类别"), QStringLiteral("原值"), QStringLiteral("预计使用年限"), QStringLiteral("残值率"),
                QStringLiteral("本期应提折旧"), QStringLiteral("本期已提折旧"), QStringLiteral("差异")},
               {20, 15, 12, 10, 15, 15, 13}, {2, 5, 6, 7}, 10);
}

void ZO8(sheet::Worksheet& ws) {
    blankSheet(ws, {QStringLiteral("ZO8"), QStringLiteral("固定资产抵押担保检查表"), QStringLiteral("固定资产"), 0},
               {QStringLiteral("资产名称"), QStringLiteral("账面价值"), QStringLiteral("抵押（担保）权人"), QStringLiteral("担保金额"),
                QStringLiteral("期限"), QStringLiteral("备注")},
               {22, 15, 22, 15, 14, 14}, {2, 4}, 8);
}

void ZO9(sheet::Worksheet& ws) { check(ws, QStringLiteral("ZO9"), QStringLiteral("累计折旧检查情况表"), QStringLiteral("累计折旧")); }

// ---- construction in progress

void ZP(sheet::Worksheet& ws) {
    // O is 期末余额 on ZP2 and 32 its 合计 row. The audited figure in R already includes the adjustments
    // of P and Q, so it is not the one to bring forward.
    lead(ws, QStringLiteral("ZP"), QStringLiteral("在建工程审定表"), QStringLiteral("在建工程"), QStringLiteral("ZP2!$O$32"), QStringLiteral("ZP2"));
}

void ZP1(sheet::Worksheet& ws) {
    blankSheet(ws, {QStringLiteral("ZP1"), QStringLiteral("在建工程减值测试表"), QStringLiteral("在建工程"), 0},
               {QStringLiteral("工程项目名称"), QStringLiteral("账面余额"), QStringLiteral("停建或长期停工"), QStringLiteral("可收回金额"),
                QStringLiteral("应计提减值"), QStringLiteral("备注")},
               {24, 15, 16, 15, 15, 14}, {2, 4, 5}, 10);
}

// 在建工程明细表: projects in rows 11-31 (surplus inserted at 25), 合计 32.
void ZP2(sheet::Worksheet& ws) {
    // The depth goes into column 20 (T), clear of the 18 headed columns. 资本化率 in column 13 is a
    // rate and is left out of the amount list.
    listPaper(ws, {QStringLiteral("ZP2"), QStringLiteral("在建工程明细表"), QStringLiteral("在建工程"), 0}, 10,
              {QStringLiteral("工程项目名称"), QStringLiteral("预算数"), QStringLiteral("资金来源"), QStringLiteral("工程进度"),
               QStringLiteral("开工日期"), QStringLiteral("预计完工日期"), QStringLiteral("期初余额"), QStringLiteral("其中：资本化利息"),
               QStringLiteral("本期增加"), QStringLiteral("其中：资本化利息"), QStringLiteral("本期转入固定资产"), QStringLiteral("其他减少"),
               QStringLiteral("资本化率"), QStringLiteral("备注"), QStringLiteral("期末余额"), QStringLiteral("账项调整"),
               QStringLiteral("重分类调整"), QStringLiteral("期末审定数")},
              {22, 12, 9, 8, 10, 10, 13, 10, 13, 10, 13, 11, 8, 9, 13, 11, 11, 13}, 11, 21,
              {2, 7, 8, 9, 10, 11, 12, 15, 16, 17, 18}, 20);
    // the closing follows the movements until the books' figure is written over it
    rowFormula(ws, 11, 31, 15, QStringLiteral("=G%1+I%1-K%1-L%1"));
    rowFormula(ws, 11, 31, 18, QStringLiteral("=O%1+P%1+Q%1"));
}

void ZP3(sheet::Worksheet& ws) {
    listPaper(ws, {QStringLiteral("ZP3"), QStringLiteral("在建工程增加检查表"), QStringLiteral("在建工程"), 0}, 10,
              {QStringLiteral("项目"), QStringLiteral("期初余额"), QStringLiteral("本期增加"), QStringLiteral("合同"),
               QStringLiteral("发票"), QStringLiteral("付款"), QStringLiteral("资本化条件")},
              {24, 15, 15, 9, 9, 9, 12}, 11, 19, {2, 3}, 9);
}

void ZP4(sheet::Worksheet& ws) {
    listPaper(ws, {QStringLiteral("ZP4"), QStringLiteral("在建工程转固检查表"), QStringLiteral("在建工程"), 0}, 10,
              {QStringLiteral("项目"), QStringLiteral("期初余额"), QStringLiteral("本期转出"), QStringLiteral("转固日期"),
               QStringLiteral("竣工验收"), QStringLiteral("入账价值核对")},
              {24, 15, 15, 12, 10, 12}, 11, 9, {2, 3}, 8);
}

// ---- construction materials

void ZQ(sheet::Worksheet& ws) {
    // Five items starting in row 11 put the total in row 16.
    lead(ws, QStringLiteral("ZQ"), QStringLiteral("工程物资审定表"), QStringLiteral("工程物资"), QStringLiteral("ZQ1!$B$16"), QStringLiteral("ZQ1"));
}

void ZQ1(sheet::Worksheet& ws) {
    listPaper(ws, {QStringLiteral("ZQ1"), QStringLiteral("工程物资明细表"), QStringLiteral("工程物资"), 0}, 10,
              {QStringLiteral("项目"), QStringLiteral("期末余额"), QStringLiteral("账项调整"), QStringLiteral("重分类调整"),
               QStringLiteral("期末审定数")},
              {24, 15, 13, 13, 15}, 11, 5, {2, 3, 4, 5}, 0);
    text(ws, 11, 1, QStringLiteral("工程物资"));
    // Stops at row 15 so that the 合计 row keeps what the table helper gave it.
    rowFormula(ws, 11, 15, 5, QStringLiteral("=B%1+C%1+D%1"));
}

void ZQ2(sheet::Worksheet& ws) {
    blankSheet(ws, {QStringLiteral("ZQ2"), QStringLiteral("工程物资盘点表"), QStringLiteral("工程物资"), 0},
               {QStringLiteral("物资名称"), QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("账面数量"),
                QStringLiteral("盘点数量"), QStringLiteral("差异"), QStringLiteral("备注")},
               {22, 12, 8, 12, 12, 10, 14}, {}, 12);
}

void ZQ3(sheet::Worksheet& ws) { check(ws, QStringLiteral("ZQ3"), QStringLiteral("工程物资检查情况表"), QStringLiteral("工程物资")); }

// ---- lists of sub-accounts: disposals and development costs (rows 11-20), prepaid (10-19)

void accountList(sheet::Worksheet& ws, const QString& index, const QString& title, const QString& account) {
    // Ten items in rows 11-20 put the total in row 21, which both ZR and ZV read as $B$21. A
    // change here therefore affects two leads. Column 9 holds the depth, beyond the seven headed
    // columns.
    listPaper(ws, {index, title, account, 0}, 10,
              {QStringLiteral("项目"), QStringLiteral("期末余额"), QStringLiteral("形成原因"), QStringLiteral("形成日期"),
               QStringLiteral("账项调整"), QStringLiteral("重分类调整"), QStringLiteral("期末审定数")},
              {24, 15, 18, 12, 13, 13, 15}, 11, 10, {2, 5, 6, 7}, 9);
    // The adjustments sit in E and F because the cause and date of the balance take C and D: B =
    // 800, E = -50 and F = 0 give 750.
    rowFormula(ws, 11, 20, 7, QStringLiteral("=B%1+E%1+F%1"));
}

void ZR(sheet::Worksheet& ws) {
    lead(ws, QStringLiteral("ZR"), QStringLiteral("固定资产清理审定表"), QStringLiteral("固定资产清理"), QStringLiteral("ZR1!$B$21"),
         QStringLiteral("ZR1"));
}
void ZR1(sheet::Worksheet& ws) { accountList(ws, QStringLiteral("ZR1"), QStringLiteral("固定资产清理明细表"), QStringLiteral("固定资产清理")); }
void ZR2(sheet::Worksheet& ws) {
    blankSheet(ws, {QStringLiteral("ZR2"), QStringLiteral("固定资产清理检查表"), QStringLiteral("固定资产清理"), 0},
               {QStringLiteral("资产名称"), QStringLiteral("原值"), QStringLiteral("累计折旧"), QStringLiteral("清理费用"),
                QStringLiteral("清理收入"), QStringLiteral("净损益"), QStringLiteral("审批")},
               {22, 14, 14, 13, 13, 13, 10}, {2, 3, 4, 5, 6}, 10);
}
void ZR3(sheet::Worksheet& ws) { check(ws, QStringLiteral("ZR3"), QStringLiteral("固定资产清理检查情况表"), QStringLiteral("固定资产清理")); }

void ZV(sheet::Worksheet& ws) {
    lead(ws, QStringLiteral("ZV"), QStringLiteral("开发支出审定表"), QStringLiteral("开发支出"), QStringLiteral("ZV1!$B$21"), QStringLiteral("ZV1"));
}
void ZV1(sheet::Worksheet& ws) { accountList(ws, QStringLiteral("ZV1"), QStringLiteral("开发支出明细表"), QStringLiteral("开发支出")); }
void ZV2(sheet::Worksheet& ws) {
    blankSheet(ws, {QStringLiteral("ZV2"), QStringLiteral("研发项目检查表"), QStringLiteral("开发支出"), 0},
               {QStringLiteral("研发项目"), QStringLiteral("立项日期"), QStringLiteral("研究阶段支出"), QStringLiteral("开发阶段支出"),
                QStringLiteral("资本化条件"), QStringLiteral("备注")},
               {24, 12, 15, 15, 14, 14}, {3, 4}, 10);
}
void ZV3(sheet::Worksheet& ws) { check(ws, QStringLiteral("ZV3"), QStringLiteral("开发支出检查情况表"), QStringLiteral("开发支出")); }

void ZX(sheet::Worksheet& ws) {
    lead(ws, QStringLiteral("ZX"), QStringLiteral("长期待摊费用审定表"), QStringLiteral("长期待摊费用"), QStringLiteral("ZX2!$H$20"),
         QStringLiteral("ZX2"));
}
void ZX1(sheet::Worksheet& ws) {
    blankSheet(ws, {QStringLiteral("ZX1"), QStringLiteral("长期待摊费用摊销测算表"), QStringLiteral("长期待摊费用"), 0},
               {QStringLiteral("项目"), QStringLiteral("原始发生额"), QStringLiteral("摊销期限（月）"), QStringLiteral("本期应摊销"),
                QStringLiteral("本期已摊销"), QStringLiteral("差异")},
               {24, 15, 12, 15, 15, 13}, {2, 4, 5, 6}, 10);
}
// 长期待摊费用明细表: rows 10-19 (surplus inserted at 15), 合计 20.
void ZX2(sheet::Worksheet& ws) {
    // Headings stand in row 9 here, one row higher than in the other lists, so items start in row
    // 10 and the total falls in row 20, the row ZX reads in column H. The month counts in columns
    // 3, 4 and 9 are not amounts. The depth is kept in column 12.
    listPaper(ws, {QStringLiteral("ZX2"), QStringLiteral("长期待摊费用明细表"), QStringLiteral("长期待摊费用"), 0}, 9,
              {QStringLiteral("项目"), QStringLiteral("原始发生额"), QStringLiteral("摊销期限（月）"), QStringLiteral("已摊销月数"),
               QStringLiteral("期初余额"), QStringLiteral("本期增加"), QStringLiteral("本期摊销"), QStringLiteral("期末余额"),
               QStringLiteral("剩余摊销月数"), QStringLiteral("备注")},
              {22, 13, 10, 10, 13, 13, 13, 13, 10, 12}, 10, 10, {2, 5, 6, 7, 8}, 12);
    // Opening plus additions less the period's amortisation: 900 + 300 - 200 = 1000. The sheet has
    // no adjustment columns, so this closing balance is what the lead picks up.
    rowFormula(ws, 10, 19, 8, QStringLiteral("=E%1+F%1-G%1"));
}
void ZX3(sheet::Worksheet& ws) {
    blankSheet(ws, {QStringLiteral("ZX3"), QStringLiteral("长期待摊费用检查表"), QStringLiteral("长期待摊费用"), 0},
               {QStringLiteral("项目"), QStringLiteral("发生日期"), QStringLiteral("金额"), QStringLiteral("受益期"),
                QStringLiteral("合同"), QStringLiteral("发票"), QStringLiteral("备注")},
               {24, 12, 14, 10, 9, 9, 12}, {3}, 10);
}
void ZX4(sheet::Worksheet& ws) { check(ws, QStringLiteral("ZX4"), QStringLiteral("长期待摊费用检查情况表"), QStringLiteral("长期待摊费用")); }

// ---- intangible assets

// The cost block (10-16) and the amortisation block (17-23) of ZU2 as a total: the account's
// row plus its first-level sub-accounts (the hidden G holds their depth).
QString blockTotal(const QString& c, int accountRow, const QString& sheet = QString()) {
    // With a sheet name the references can be used from another sheet, as ZU does; without one
    // they stay on the sheet holding the formula, as in ZU2.
    const QString s = sheet.isEmpty() ? QString() : sheet + QLatin1Char('!');
    // For column E and row 10 without a sheet this yields "E10+SUMIF($G$11:$G$16,1,E11:E16)". Only
    // depth 1 is added, because a deeper row is part of its parent: a first-level 60 split into 40
    // and 20 counts as 60, not 120. The account's own row lies outside the range and is added
    // directly. The + 6 fits blocks of one account row and six sub-rows. There is no leading "=",
    // and a caller that subtracts the result must put it in parentheses.
    return QStringLiteral("%1%2%3+SUMIF(%1$G$%4:$G$%5,1,%1%2%4:%2%5)").arg(s, c).arg(accountRow).arg(accountRow + 1).arg(accountRow + 6);
}

void ZU(sheet::Worksheet& ws) {
    // Cost and amortisation are rebuilt from their blocks, as ZU2 has no single cell with either
    // total; the book value does have one, E24. The starting rows 10 and 17 must match those used
    // in ZU2.
    itemsLead(ws, {QStringLiteral("ZU"), QStringLiteral("无形资产审定表"), QStringLiteral("无形资产"), 9},
              {{QStringLiteral("原价"), blockTotal(QStringLiteral("E"), 10, QStringLiteral("ZU2"))},
               {QStringLiteral("累计摊销"), blockTotal(QStringLiteral("E"), 17, QStringLiteral("ZU2"))},
               {QStringLiteral("账面价值"), QStringLiteral("ZU2!$E$24")}},
              QStringLiteral("ZU2"));
}
void ZU1(sheet::Worksheet& ws) {
    blankSheet(ws, {QStringLiteral("ZU1"), QStringLiteral("无形资产权属检查表"), QStringLiteral("无形资产"), 0},
               {QStringLiteral("无形资产名称"), QStringLiteral("权属证书"), QStringLiteral("证书编号"), QStringLiteral("取得日期"),
                QStringLiteral("账面原价"), QStringLiteral("备注")},
               {24, 14, 16, 12, 15, 14}, {5}, 10);
}
void ZU2(sheet::Worksheet& ws) {
    frame(ws, {QStringLiteral("ZU2"), QStringLiteral("无形资产及累计摊销变动表"), QStringLiteral("无形资产"), 5});
    headings(ws, 9, {QStringLiteral("项目"), QStringLiteral("期初余额"), QStringLiteral("本期增加"), QStringLiteral("本期减少"),
                     QStringLiteral("期末余额")});
    text(ws, 10, 1, QStringLiteral("一、原价"));
    text(ws, 17, 1, QStringLiteral("二、累计摊销"));
    text(ws, 24, 1, QStringLiteral("三、账面价值"));
    for (int r : {10, 17, 24}) look::area(ws, r, 1, r, 5).Font().setBold(true);
    // The parentheses make the whole amortisation block negative. With cost 100 + 20 and
    // amortisation 30 + 5 the result is 120 - 35 = 85; without them the 5 would be added and give
    // 95.
    for (int c = 2; c <= 5; ++c)
        formula(ws, 24, c, QStringLiteral("=%1-(%2)").arg(blockTotal(col(c), 10), blockTotal(col(c), 17)));
    amounts(ws, 10, 2, 24, 5);
    look::grid(look::area(ws, 10, 1, 24, 5));
    // Column 7 is the G that blockTotal tests, so it is hidden and not removed. Without depths
    // there the SUMIF finds nothing and each block total is just its account row.
    ws.Columns(7).setHidden(true);
    widths(ws, {26, 16, 16, 16, 16});
    const int end = remarks(ws, 26, 5);
    print(ws, 5, end - 1, 9, 9);
}
void ZU3(sheet::Worksheet& ws) {
    blankSheet(ws, {QStringLiteral("ZU3"), QStringLiteral("无形资产减值测试表"), QStringLiteral("无形资产"), 0},
               {QStringLiteral("无形资产名称"), QStringLiteral("账面价值"), QStringLiteral("可收回金额"), QStringLiteral("应计提减值"),
                QStringLiteral("已计提减值"), QStringLiteral("差异")},
               {24, 15, 15, 15, 15, 13}, {2, 3, 4, 5, 6}, 10);
}
void ZU4(sheet::Worksheet& ws) {
    // 摊销年限 in column 3 is a number of years and so is not among the amounts.
    blankSheet(ws, {QStringLiteral("ZU4"), QStringLiteral("摊销计算复核表"), QStringLiteral("累计摊销"), 0},
               {QStringLiteral("无形资产名称"), QStringLiteral("原价"), QStringLiteral("摊销年限"), QStringLiteral("本期应摊销"),
                QStringLiteral("本期已摊销"), QStringLiteral("差异")},
               {24, 15, 10, 15, 15, 13}, {2, 4, 5, 6}, 10);
}
void ZU5(sheet::Worksheet& ws) { check(ws, QStringLiteral("ZU5"), QStringLiteral("无形资产检查情况表"), QStringLiteral("无形资产")); }

} // namespace

// The builders are stored as functions and none runs here. Each index and title is written both in
// this list and in its builder, and the index is also the sheet name used in the leads' formulas,
// so a rename has to reach all of these. The order is that of the indexes, not of the definitions:
// ZU stands before ZV and ZX although it is defined after them.
QList<PaperSheet> nonCurrentAssetSheets() {
    return {
        {QStringLiteral("ZO"), QStringLiteral("固定资产审定表"), ZO},
        {QStringLiteral("ZO1"), QStringLiteral("固定资产明细表"), ZO1},
        {QStringLiteral("ZO2"), QStringLiteral("固定资产及累计折旧变动表"), ZO2},
        {QStringLiteral("ZO3"), QStringLiteral("固定资产监盘表"), ZO3},
        {QStringLiteral("ZO4"), QStringLiteral("固定资产增加检查表"), ZO4},
        {QStringLiteral("ZO5"), QStringLiteral("固定资产减少检查表"), ZO5},
        {QStringLiteral("ZO6"), QStringLiteral("固定资产减值测试表"), ZO6},
        {QStringLiteral("ZO7"), QStringLiteral("折旧计算复核表"), ZO7},
        {QStringLiteral("ZO8"), QStringLiteral("固定资产抵押担保检查表"), ZO8},
        {QStringLiteral("ZO9"), QStringLiteral("累计折旧检查情况表"), ZO9},
        {QStringLiteral("ZP"), QStringLiteral("在建工程审定表"), ZP},
        {QStringLiteral("ZP1"), QStringLiteral("在建工程减值测试表"), ZP1},
        {QStringLiteral("ZP2"), QStringLiteral("在建工程明细表"), ZP2},
        {QStringLiteral("ZP3"), QStringLiteral("在建工程增加检查表"), ZP3},
        {QStringLiteral("ZP4"), QStringLiteral("在建工程转固检查表"), ZP4},
        {QStringLiteral("ZQ"), QStringLiteral("工程物资审定表"), ZQ},
        {QStringLiteral("ZQ1"), QStringLiteral("工程物资明细表"), ZQ1},
        {QStringLiteral("ZQ2"), QStringLiteral("工程物资盘点表"), ZQ2},
        {QStringLiteral("ZQ3"), QStringLiteral("工程物资检查情况表"), ZQ3},
        {QStringLiteral("ZR"), QStringLiteral("固定资产清理审定表"), ZR},
        {QStringLiteral("ZR1"), QStringLiteral("固定资产清理明细表"), ZR1},
        {QStringLiteral("ZR2"), QStringLiteral("固定资产清理检查表"), ZR2},
        {QStringLiteral("ZR3"), QStringLiteral("固定资产清理检查情况表"), ZR3},
        {QStringLiteral("ZU"), QStringLiteral("无形资产审定表"), ZU},
        {QStringLiteral("ZU1"), QStringLiteral("无形资产权属检查表"), ZU1},
        {QStringLiteral("ZU2"), QStringLiteral("无形资产及累计摊销变动表"), ZU2},
        {QStringLiteral("ZU3"), QStringLiteral("无形资产减值测试表"), ZU3},
        {QStringLiteral("ZU4"), QStringLiteral("摊销计算复核表"), ZU4},
        {QStringLiteral("ZU5"), QStringLiteral("无形资产检查情况表"), ZU5},
        {QStringLiteral("ZV"), QStringLiteral("开发支出审定表"), ZV},
        {QStringLiteral("ZV1"), QStringLiteral("开发支出明细表"), ZV1},
        {QStringLiteral("ZV2"), QStringLiteral("研发项目检查表"), ZV2},
        {QStringLiteral("ZV3"), QStringLiteral("开发支出检查情况表"), ZV3},
        {QStringLiteral("ZX"), QStringLiteral("长期待摊费用审定表"), ZX},
        {QStringLiteral("ZX1"), QStringLiteral("长期待摊费用摊销测算表"), ZX1},
        {QStringLiteral("ZX2"), QStringLiteral("长期待摊费用明细表"), ZX2},
        {QStringLiteral("ZX3"), QStringLiteral("长期待摊费用检查表"), ZX3},
        {QStringLiteral("ZX4"), QStringLiteral("长期待摊费用检查情况表"), ZX4},
    };
}

} // namespace tpl
