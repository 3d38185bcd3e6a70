/*
 * Builds further income-statement sheets from tables of lines that carry their own row, number and
 * signed terms. Three of the forms take one path: the table is written with at(), numbered() gives
 * it its rows, and lineForm() writes captions, numbers, total formulas and layout. The non-profit
 * form has two header rows and split amount columns, so it is laid out separately with fixed row
 * constants. A caller asks for the sheet names of a system and hands them to the dispatcher, whose
 * result tells whether the name was one of these.
 */
#include "templates/income_templates_more.h"

#include "common/accountingsystem.h"
#include "platform/sheet/address.h"
#include "platform/sheet/model.h"
#include "templates/look.h"

#include <QHash>
#include <QStringList>

namespace tpl {

using namespace sheet;

namespace {

using look::area;
using look::grid;

using look::kAmount;
using look::kHeadFill;
using look::kLineNumber;

// One printed line: its sheet row, its number (0: a heading without one) and, for a total,
// the lines it adds (negative: subtracted).
struct FormLine {
    // 0 means not placed yet. lineForm() writes straight to this row, so numbered() has to fill it
    // in first.
    int row = 0;
    QString caption;
    int line = 0;
    std::vector<int> terms;
};

// A caption with its indent: each pair of leading blanks becomes one full-width blank, so that
// the indented texts line up under the CJK text above them whatever font shows them.
QString indented(const char* caption) {
    QString text = QString::fromUtf8(caption);
    qsizetype blanks = 0;
    while (blanks < text.size() && text[blanks] == QLatin1Char(' ')) ++blanks;
    // Six blanks become three full-width ones. With an odd count the spare blank is kept: of
    // seven, mid(6) leaves one ordinary blank before the text.
    return QString(blanks / 2, QChar(0x3000)) + text.mid(blanks - blanks % 2);
}

// Pass row 0 to have the row derived from the line number, or a real row to fix it.
FormLine at(int row, const char* caption, int line, std::vector<int> terms = {}) {
    return {row, indented(caption), line, std::move(terms)};
}

// Adds rows 2 and 3 to what look::title() writes. The form code and the currency unit go into the
// last column, so they move with the form's width: D for two amount columns, E for three, H in
// form 11.
void title(Worksheet& ws, const QString& text, int lastColumn, const QString& code) {
    look::title(ws, text, lastColumn);
    ws.Cells(2, lastColumn).setValue(CellValue::text(code));
    ws.Cells(2, lastColumn).setHorizontalAlignment(xlHAlignRight);
    ws.Cells(3, 1).setValue(CellValue::text(QStringLiteral("编制单位：")));
    ws.Cells(3, lastColumn).setValue(CellValue::text(QStringLiteral("单位：元")));
    ws.Cells(3, lastColumn).setHorizontalAlignment(xlHAlignRight);
}

void headRange(const Range& head) {
    head.Font().setBold(true);
    head.setHorizontalAlignment(xlHAlignCenter);
    head.setVerticalAlignment(xlVAlignCenter);
    head.Interior().setColor(kHeadFill);
}

// A form of one header row: 项目, 行次 and the amount columns from C.
void lineForm(Worksheet& ws, const QString& titleText, const QString& code, const QStringList& amountHeads,
              const std::vector<FormLine>& lines, double captionWidth) {
    // A and B are fixed, so two amount heads end in D and three in E.
    const int lastColumn = 2 + int(amountHeads.size());
    int last = 4;
    // The largest row counts, not the number of lines, because rows may be skipped: form 04 has 22
    // lines but ends on row 27.
    for (const FormLine& l : lines) last = std::max(last, l.row);
    title(ws, titleText, lastColumn, code);
    QStringList heads = {QStringLiteral("项    目"), QStringLiteral("行次")};
    heads += amountHeads;
    // heads has exactly lastColumn entries, the two fixed ones plus the amount heads, so the index
    // stays in range.
    for (int c = 1; c <= lastColumn; ++c) ws.Cells(4, c).setValue(CellValue::text(heads[c - 1]));
    headRange(area(ws, 4, 1, 4, lastColumn));

    // Terms name line numbers while formulas need rows, so the map must be complete before the
    // first total is written.
    QHash<int, int> rowOfLine;
    for (const FormLine& l : lines)
        if (l.line) rowOfLine.insert(l.line, l.row);
    for (const FormLine& l : lines) {
        ws.Cells(l.row, 1).setValue(CellValue::text(l.caption));
        if (l.line) ws.Cells(l.row, 2).setValue(double(l.line));
        if (!l.terms.empty()) {
            for (int c = 3; c <= lastColumn; ++c) ws.Cells(l.row, c).setFormula(look::totalFormula(rowOfLine, l.terms, columnName(c)));
            ws.Cells(l.row, 1).Font().setBold(true);
        }
    }
    area(ws, 5, 1, last, lastColumn).setVerticalAlignment(xlVAlignCenter);
    area(ws, 5, 2, last, 2).setNumberFormat(kLineNumber);
    area(ws, 5, 2, last, 2).setHorizontalAlignment(xlHAlignCenter);
    area(ws, 5, 3, last, lastColumn).setNumberFormat(kAmount);
    // Grid and row height cover every row up to last, including one that no line uses, such as row
    // 26 of form 04.
    grid(area(ws, 4, 1, last, lastColumn));
    area(ws, 4, 1, last, lastColumn).setRowHeight(20);
    ws.Columns(1).setColumnWidth(captionWidth);
    ws.Columns(2).setColumnWidth(8);
    for (int c = 3; c <= lastColumn; ++c) ws.Columns(c).setColumnWidth(18);
    // For form 03, with 32 lines and three amount columns, this gives $A$1:$E$36.
    look::onePageA4(ws, xlPortrait, QStringLiteral("$A$1:$%1$%2").arg(columnName(lastColumn)).arg(last));
    ws.setSelection({5, 1, 5, 1}, {5, 1});
}

std::vector<FormLine> numbered(std::vector<FormLine> lines) {
    for (FormLine& l : lines)
        if (!l.row) l.row = l.line + 4;
    return lines;
}

} // namespace

void lirunbiaomuban02(Worksheet& ws) {
    const std::vector<FormLine> lines = numbered({
        at(0, "一、主营业务收入", 1), at(0, "  减：主营业务成本", 2), at(0, "      主营业务税金及附加", 3),
        at(0, "二、主营业务利润", 4, {1, -2, -3}), at(0, "  加：其他业务利润", 5), at(0, "  减：营业费用", 6),
        at(0, "      管理费用", 7), at(0, "      财务费用", 8), at(0, "三、营业利润", 9, {4, 5, -6, -7, -8}),
        at(0, "  加：投资收益", 10), at(0, "      补贴收入", 11), at(0, "      营业外收入", 12),
        at(0, "  减：营业外支出", 13), at(0, "四、利润总额", 14, {9, 10, 11, 12, -13}), at(0, "  减：所得税", 15),
        at(0, "五、净利润", 16, {14, -15})});
    lineForm(ws, QStringLiteral("利 润 表"), QStringLiteral("会企02表"), {QStringLiteral("本月数"), QStringLiteral("本年累计数")},
             lines, 40);
}

void lirunbiaomuban03(Worksheet& ws) {
    // indents: 减/加 lines 2 blanks, the lines under them 6, 其中 lines 8, the lines under 其中 14
    const std::vector<FormLine> lines = numbered({
        at(0, "一、营业收入", 1), at(0, "  减：营业成本", 2), at(0, "      税金及附加", 3), at(0, "        其中：消费税", 4),
        at(0, "              城市维护建设税", 5), at(0, "              资源税", 6), at(0, "              土地增值税", 7),
        at(0, "              城镇土地使用税", 8), at(0, "              房产税 车船税 印花税", 9),
        at(0, "              教育费附加 矿产资源补偿费 排污费", 10), at(0, "      销售费用", 11),
        at(0, "        其中：商品维修费", 12), at(0, "              广告费和业务宣传费", 13), at(0, "      管理费用", 14),
        at(0, "        其中：开办费", 15), at(0, "              业务招待费", 16), at(0, "              研究费用", 17),
        at(0, "      财务费用", 18), at(0, "        其中：利息费用（收入以“-”号填列）", 19),
        at(0, "  加：投资收益（损失以“-”号填列）", 20),
        at(0, "二、营业利润（亏损以“-”号填列）", 21, {1, -2, -3, -11, -14, -18, 20}), at(0, "  加：营业外收入", 22),
        at(0, "        其中：政府补助", 23), at(0, "  减：营业外支出", 24), at(0, "        其中：坏账损失", 25),
        at(0, "              无法收回的长期债券投资损失", 26), at(0, "              无法收回的长期股权投资损失", 27),
        at(0, "              自然灾害等不可抗力因素造成的损失", 28), at(0, "              税收滞纳金", 29),
        at(0, "三、利润总额（亏损总额以“-”号填列）", 30, {21, 22, -24}), at(0, "  减：所得税费用", 31),
        at(0, "四、净利润（净亏损以“-”号填列）", 32, {30, -31})});
    // The year-to-date column comes first here: C is the year, D the month and E the same period
    // of last year. Forms 02 and 04 begin with the month, so code that fills in amounts cannot
    // assume one column order.
    lineForm(ws, QStringLiteral("利 润 表"), QStringLiteral("会小企02表"),
             {QStringLiteral("本年累计金额"), QStringLiteral("本月金额"), QStringLiteral("上年同期累计金额")}, lines, 52);
}

int rowOfLine04(int line) {
    if (line >= 1 && line <= 21) return line + 4;
    return line == 50 ? 27 : 0;
}

void lirunbiaomuban04(Worksheet& ws) {
    std::vector<FormLine> lines = numbered({
        at(0, "一、营业收入", 1), at(0, "  减：营业成本", 2), at(0, "      税金及附加", 3), at(0, "      销售费用", 4),
        at(0, "      管理费用", 5), at(0, "      研发费用", 6), at(0, "      财务费用", 7),
        at(0, "        其中：利息费用", 8), at(0, "              利息收入", 9), at(0, "  加：其他收益", 10),
        at(0, "      投资收益（损失以“-”号填列）", 11), at(0, "        其中：对联营企业和合营企业的投资收益", 12),
        at(0, "      公允价值变动收益（损失以“-”号填列）", 13), at(0, "  减：资产减值损失", 14),
        at(0, "  加：资产处置收益（损失以“-”号填列）", 15),
        at(0, "二、营业利润（亏损以“-”号填列）", 16, {1, -2, -3, -4, -5, -6, -7, 10, 11, 13, -14, 15}),
        at(0, "  加：营业外收入", 17), at(0, "  减：营业外支出", 18), at(0, "三、利润总额（亏损总额以“-”号填列）", 19, {16, 17, -18}),
        at(0, "  减：所得税费用", 20), at(0, "四、净利润（净亏损以“-”号填列）", 21, {19, -20})});
    lines.push_back(at(rowOfLine04(50), "附：以前年度损益调整", 50));
    lineForm(ws, QStringLiteral("利 润 表"), QStringLiteral("会企02表"),
             {QStringLiteral("本月金额"), QStringLiteral("本年累计金额"), QStringLiteral("上年同期累计金额")}, lines, 52);
}

// Each half has unrestricted, restricted and total columns: C to E for the month, F to H for the
// year. Sums run across as well as down, which the terms of lineForm() cannot express, so the
// formulas are written cell by cell.
void lirunbiaomuban11(Worksheet& ws) {
    constexpr int kLast = 8;   // H
    title(ws, QStringLiteral("业 务 活 动 表"), kLast, QStringLiteral("会民非02表"));
    // two header rows: 本月数 over C:E and 本年累计数 over F:H, then the three parts
    ws.Cells(4, 1).setValue(CellValue::text(QStringLiteral("项    目")));
    ws.Cells(4, 2).setValue(CellValue::text(QStringLiteral("行次")));
    area(ws, 4, 1, 5, 1).Merge();
    area(ws, 4, 2, 5, 2).Merge();
    ws.Cells(4, 3).setValue(CellValue::text(QStringLiteral("本月数")));
    area(ws, 4, 3, 4, 5).Merge();
    ws.Cells(4, 6).setValue(CellValue::text(QStringLiteral("本年累计数")));
    area(ws, 4, 6, 4, 8).Merge();
    const QStringList parts = {QStringLiteral("非限定性"), QStringLiteral("限定性"), QStringLiteral("合计")};
    // One pass heads both halves: i = 0 fills C and F, i = 2 fills E and H.
    for (int i = 0; i < 3; ++i) {
        ws.Cells(5, 3 + i).setValue(CellValue::text(parts[i]));
        ws.Cells(5, 6 + i).setValue(CellValue::text(parts[i]));
    }
    headRange(area(ws, 4, 1, 5, kLast));

    struct Row { const char* caption; int line; };
    // The order fixes the rows: the first entry goes to row 6 and the others follow without gaps.
    // Inserting or removing an entry shifts the constants below and the row numbers written into
    // the formulas.
    const Row rows[] = {{"一、收    入", 0},         {"其中：捐赠收入", 1},       {"      会费收入", 2},
                        {"      提供服务收入", 3}, {"      商品销售收入", 4},   {"      政府补助收入", 5},
                        {"      投资收益", 6},     {"      其他收入", 9},       {"                收入合计", 11},
                        {"二、费  用", 0},           {"（一）业务活动成本", 12}, {"其中：人员费用", 13},
                        {"      日常费用", 14},     {"      固定资产折旧", 15}, {"      税费", 16},
                        {"（二）管理费用", 21},     {"（三）筹资费用", 24},     {"（四）其他费用", 28},
                        {"                费用合计", 35},
                        {"三、限定性净资产转为非限定性净资产", 40},
                        {"四、净资产变动额（若为净资产减少，以“-”号填列）", 45}};
    constexpr int kFirst = 6, kIncomeTotal = 14, kExpenseTotal = 24, kTransfer = 25, kNet = 26;
    int r = kFirst;
    for (const Row& row : rows) {
        ws.Cells(r, 1).setValue(CellValue::text(indented(row.caption)));
        if (row.line) ws.Cells(r, 2).setValue(double(row.line));
        if (!row.line || row.line == 11 || row.line == 35 || row.line == 45) ws.Cells(r, 1).Font().setBold(true);
        ++r;
    }
    auto cell = [](int c, int row) { return columnName(c) + QString::number(row); };
    for (int row = kFirst; row <= kNet; ++row) {
        // The two part headings carry no amounts; without this skip they would get a formula
        // adding empty cells.
        const bool heading = row == 6 || row == 15;
        if (heading) continue;
        for (int half : {3, 6}) {
            // The total column sums downwards too, instead of adding across. Income is a plain
            // range, C7:C13. Expenses name rows 16, 21, 22 and 23 one by one, because rows 17 to
            // 20 break down row 16.
            if (row == kIncomeTotal || row == kExpenseTotal) {
                for (int c = half; c < half + 3; ++c) {
                    const QString f = row == kIncomeTotal ? QStringLiteral("=SUM(%1:%2)").arg(cell(c, 7), cell(c, 13))
                                                          : QStringLiteral("=%1+%2+%3+%4").arg(cell(c, 16), cell(c, 21), cell(c, 22), cell(c, 23));
                    ws.Cells(row, c).setFormula(f);
                }
                continue;
            }
            // With a transfer of 100, row 25 holds 100 in C and -100 in D, so E25 is 0: the
            // transfer raises one part, lowers the other and leaves the total unchanged.
            if (row == kNet) {
                // the transfer row holds T and -T, so every column adds it
                for (int c = half; c < half + 3; ++c)
                    ws.Cells(row, c).setFormula(QStringLiteral("=%1-%2+%3").arg(cell(c, kIncomeTotal), cell(c, kExpenseTotal), cell(c, kTransfer)));
                continue;
            }
            // The remaining rows add across: E7 is C7+D7 and H7 is F7+G7. The transfer row gets
            // the same formula.
            ws.Cells(row, half + 2).setFormula(QStringLiteral("=%1+%2").arg(cell(half, row), cell(half + 1, row)));
        }
    }
    // a note beside the form, which the run clears once vouchers are being kept
    const char* note[] = {"说明：", "限定性收入和费用请在科目设置表中", "将科目类别设为 损益类（限定性），", "业务活动表会把这些科目的发生额",
                          "列入 限定性 栏，其余列入", "非限定性 栏。", "限定性净资产转为非限定性净资产：",
                          "借 限定性净资产，贷 非限定性净资产", "（可用明细科目，行数不限）。"};
    // The nine lines fill J8 to J16. Column J lies outside the print area, so the note does not
    // print.
    int nr = 8;
    for (const char* n : note) ws.Cells(nr++, 10).setValue(CellValue::text(QString::fromUtf8(n)));
    area(ws, 8, 10, 20, 10).Font().setColor(0x808080);

    area(ws, kFirst, 1, kNet, kLast).setVerticalAlignment(xlVAlignCenter);
    area(ws, kFirst, 2, kNet, 2).setNumberFormat(kLineNumber);
    area(ws, kFirst, 2, kNet, 2).setHorizontalAlignment(xlHAlignCenter);
    area(ws, kFirst, 3, kNet, kLast).setNumberFormat(kAmount);
    grid(area(ws, 4, 1, kNet, kLast));
    area(ws, 4, 1, kNet, kLast).setRowHeight(20);
    ws.Columns(1).setColumnWidth(54);   // 四、净资产变动额（若为净资产减少，以“-”号填列） whole
    ws.Columns(2).setColumnWidth(6);
    for (int c = 3; c <= kLast; ++c) ws.Columns(c).setColumnWidth(14);
    ws.Columns(10).setColumnWidth(30);
    look::onePageA4(ws, xlLandscape, QStringLiteral("$A$1:$H$%1").arg(kNet));
    ws.setSelection({6, 1, 6, 1}, {6, 1});
}

// Small enterprises and village collectives get 02, 03 and 04, non-profits 11, 03 and 04, and
// government sets none. A name added here needs a branch in moreIncomeTemplate().
std::vector<QString> moreIncomeTemplateSheets(int system) {
    const common::AccountingSystem s = common::workbookSystemOrSmallEnterprise(system);
    std::vector<QString> out;
    if (s == common::AccountingSystem::SmallEnterprise || s == common::AccountingSystem::VillageCollective)
        out.push_back(QStringLiteral("利润表模板02"));
    if (s == common::AccountingSystem::NonProfit) out.push_back(QStringLiteral("利润表模板11"));
    if (s != common::AccountingSystem::Government) {
        out.push_back(QStringLiteral("利润表模板03"));
        out.push_back(QStringLiteral("利润表模板04"));
    }
    return out;
}

// False means the sheet was left untouched, so the caller can try another builder;
// incomeTemplate() throws in that case instead.
bool moreIncomeTemplate(Worksheet& ws, const QString& sheetName) {
    if (sheetName == QStringLiteral("利润表模板02")) lirunbiaomuban02(ws);
    else if (sheetName == QStringLiteral("利润表模板11")) lirunbiaomuban11(ws);
    else if (sheetName == QStringLiteral("利润表模板03")) lirunbiaomuban03(ws);
    else if (sheetName == QStringLiteral("利润表模板04")) lirunbiaomuban04(ws);
    else return false;
    return true;
}

} // namespace tpl
