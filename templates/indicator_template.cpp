/*
 * Lays out the sheet of financial ratios: title, header, section headings and one row per ratio
 * with its name, an empty value cell and the formula in words. Two constant tables hold the
 * absolute sheet rows, and a single function draws them, then merges the unused rows into blank
 * bands. No ratio is computed here; column D receives just its number format and alignment.
 */
#include "templates/indicator_template.h"

#include "platform/sheet/model.h"
#include "templates/look.h"

namespace tpl {

using namespace sheet;

namespace {

using look::area;
using look::grid;

constexpr std::int64_t kHeadFill = 0xF2E6DD;      // as the statement templates
constexpr std::int64_t kSectionFill = 0xE6F0F8;

struct Line {
    // Absolute sheet row. Moving a line also means checking the headings, the blank bands and the
    // fixed last row 44 in the builder.
    int row;
    const char* name;
    bool percent;          // four decimals shown as a percentage
    const char* formula;
};

// The formula texts are prose for the reader, not sheet formulas. Rows missing here are either
// headings (12, 18, 27, 38) or blank bands (11, 17, 25 to 26, 33 to 37); together they fill rows 6
// to 44 without overlap.
const Line kLines[] = {
    {8, "流动比率", false, "流动资产合计 ÷ 流动负债合计"},
    {9, "速动比率", false, "（流动资产合计 － 预付账款 － 存货）÷ 流动负债合计"},
    {10, "现金流量比率", false, "经营活动产生的现金流量净额 ÷ 流动负债合计"},
    {13, "资产负债率", true, "负债合计 ÷ 资产总计"},
    {14, "产权比率", true, "负债合计 ÷ 所有者权益合计"},
    {15, "有形净值债务率", true, "负债合计 ÷（所有者权益合计 － 无形资产）"},
    {16, "利息保障倍数", false, "（利润总额 ＋ 利息费用）÷ 利息费用"},
    {19, "应收账款周转率", false, "营业收入 ÷ 应收账款平均余额"},
    {20, "应收账款周转天数", false, "360 ÷ 应收账款周转率"},
    {21, "存货周转率", false, "营业收入 ÷ 存货平均余额"},
    {22, "存货周转天数", false, "360 ÷ 存货周转率"},
    {23, "总资产周转率", false, "营业收入 ÷ 资产总计平均余额"},
    {24, "固定资产周转率", false, "营业收入 ÷ 固定资产账面价值平均余额"},
    {28, "销售毛利率", true, "（营业收入 － 营业成本）÷ 营业收入"},
    {29, "扣除税金及附加的毛利率", true, "（营业收入 － 营业成本 － 税金及附加）÷ 营业收入"},
    {30, "总资产净利率", true, "净利润 ÷ 资产总计平均余额"},
    {31, "净资产收益率", true, "净利润 ÷ 所有者权益平均余额"},
    {32, "资本保值增值率", false, "期末所有者权益合计 ÷ 年初所有者权益合计"},
    {39, "营业收入增长率", true, "本年营业收入 ÷ 上年营业收入 － 1"},
    {40, "资本积累率", true, "期末所有者权益合计 ÷ 年初所有者权益合计 － 1"},
    {41, "总资产增长率", true, "期末资产总计 ÷ 年初资产总计 － 1"},
    {42, "固定资产成新率", true, "固定资产账面价值平均余额 ÷ 固定资产原价平均余额"},
    {43, "三年利润平均增长率", true, "（本年利润总额 ÷ 三年前利润总额）开三次方 － 1"},
    {44, "三年资本平均增长率", true, "（期末所有者权益合计 ÷ 三年前年末所有者权益合计）开三次方 － 1"},
};

struct Heading {
    int row;
    const char* text;
    // True adds the section fill; the two groups in brackets carry false and are only bold.
    bool section;          // a section (一、…) or a group inside one
};

const Heading kHeadings[] = {
    {6, "一、偿债能力", true},   {7, "（一）短期偿债能力", false}, {12, "（二）长期偿债能力", false},
    {18, "二、营运能力", true},  {27, "三、盈利能力", true},       {38, "四、发展能力", true},
};

} // namespace

void caiwuzhibiaofenximuban(Worksheet& ws) {
    const Range title = area(ws, 1, 1, 1, 9);
    title.Merge();
    ws.Cells(1, 1).setValue(CellValue::text(QStringLiteral("财务指标分析表")));
    title.Font().setBold(true);
    title.Font().setSize(18);
    title.setHorizontalAlignment(xlHAlignCenter);
    title.setVerticalAlignment(xlVAlignCenter);
    title.setRowHeight(32);
    ws.Cells(4, 1).setValue(CellValue::text(QStringLiteral("核算单位：")));
    ws.Cells(4, 9).setValue(CellValue::text(QStringLiteral("      报表期间：")));
    ws.Cells(4, 9).setHorizontalAlignment(xlHAlignRight);

    const QStringList heads = {QStringLiteral("指标名称"), QStringLiteral("指标值"), QStringLiteral("计算公式")};
    area(ws, 5, 1, 5, 3).Merge();
    area(ws, 5, 5, 5, 9).Merge();
    ws.Cells(5, 1).setValue(CellValue::text(heads[0]));
    ws.Cells(5, 4).setValue(CellValue::text(heads[1]));
    ws.Cells(5, 5).setValue(CellValue::text(heads[2]));
    const Range head = area(ws, 5, 1, 5, 9);
    head.Font().setBold(true);
    head.setHorizontalAlignment(xlHAlignCenter);
    head.setVerticalAlignment(xlVAlignCenter);
    head.Interior().setColor(kHeadFill);
    head.setRowHeight(22);

    // A heading spans A to I, so its row has no separate value or formula cell.
    for (const Heading& h : kHeadings) {
        const Range r = area(ws, h.row, 1, h.row, 9);
        r.Merge();
        ws.Cells(h.row, 1).setValue(CellValue::text(QString::fromUtf8(h.text)));
        r.Font().setBold(true);
        if (h.section) r.Interior().setColor(kSectionFill);
    }
    for (const Line& l : kLines) {
        // The name spans A to C and the formula E to I, matching the header merges, which leaves D
        // as the value cell.
        area(ws, l.row, 1, l.row, 3).Merge();
        area(ws, l.row, 5, l.row, 9).Merge();
        ws.Cells(l.row, 1).setValue(CellValue::text(QStringLiteral("    ") + QString::fromUtf8(l.name)));
        ws.Cells(l.row, 5).setValue(CellValue::text(QString::fromUtf8(l.formula)));
        // A percentage must be stored as a plain ratio: 0.4567 shows as 45.67%, while a value of
        // 45.67 would show as 4567.00%.
        ws.Cells(l.row, 4).setNumberFormat(l.percent ? QStringLiteral("0.00%") : QStringLiteral("0.00"));
        ws.Cells(l.row, 4).setHorizontalAlignment(xlHAlignRight);
    }
    grid(area(ws, 5, 1, 44, 9));
    // the rows between the groups are one blank band each, not a row of empty cells
    for (int r : {11, 17}) area(ws, r, 1, r, 9).Merge();
    // Rows 25 and 26 become one band, and so do 33 to 37, so these rows cannot take a line without
    // changing the merge.
    area(ws, 25, 1, 26, 9).Merge();
    area(ws, 33, 1, 37, 9).Merge();
    area(ws, 6, 1, 44, 9).setVerticalAlignment(xlVAlignCenter);
    area(ws, 6, 1, 44, 9).setRowHeight(18);
    area(ws, 5, 1, 44, 9).Font().setSize(10);
    // The width belongs to the whole column, so setting it through a cell of row 1 is enough.
    for (int c = 1; c <= 3; ++c) ws.Cells(1, c).setColumnWidth(8);
    ws.Cells(1, 4).setColumnWidth(13);
    for (int c = 5; c <= 9; ++c) ws.Cells(1, c).setColumnWidth(11);   // the longest formula text whole
    look::onePageA4(ws, xlPortrait, QStringLiteral("$A$1:$I$44"));
}

} // namespace tpl
