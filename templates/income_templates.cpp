/*
 * Lays out empty income-statement sheets from tables of lines: a table gives caption, line number
 * and signed terms, and a builder turns them into cells, formulas and formatting. Four forms
 * differ in their table and a small form record, so one shared frame routine builds them; the
 * income and expense detail sheet has its own builder because it sets two tables side by side.
 * Callers take the sheet names for an accounting system from one function and pass them to
 * another, which picks the builder by name. The tables are function-local statics, built on first
 * use and read-only afterwards.
 */
#include "templates/income_templates.h"

#include "common/accountingsystem.h"
#include "platform/sheet/address.h"
#include "platform/sheet/model.h"
#include "templates/look.h"

#include <QHash>
#include <algorithm>
#include <stdexcept>

namespace tpl {

using namespace sheet;

namespace {

using look::area;
using look::grid;

using look::kAmount;
using look::kHeadFill;
using look::kLineNumber;

// Without terms the line is a plain one; with terms isTotal() turns true and the frame writes
// formulas into its amount cells. The caption goes through fromUtf8 because it arrives as UTF-8
// bytes.
IncomeTemplateLine L(const char* caption, int line, std::vector<int> terms = {}) {
    return {QString::fromUtf8(caption), line, std::move(terms)};
}

} // namespace

const std::vector<IncomeTemplateLine>& incomeLines01() {
    static const std::vector<IncomeTemplateLine> lines = {
        L("一、营业收入", 1), L("  减：营业成本", 2), L("      税金及附加", 3), L("      销售费用", 4),
        L("      管理费用", 5), L("      财务费用", 6), L("      资产减值损失", 7), L("  加：公允价值变动收益", 8),
        L("      投资收益", 9), L("      其中：对联营企业和合营企业的投资收益", 10),
        L("二、营业利润", 11, {1, -2, -3, -4, -5, -6, -7, 8, 9}), L("  加：营业外收入", 12), L("  减：营业外支出", 13),
        L("      其中：非流动资产处置损失", 14), L("三、利润总额", 15, {11, 12, -13}), L("  减：所得税费用", 16),
        L("四、净利润", 17, {15, -16})};
    return lines;
}

const std::vector<IncomeTemplateLine>& incomeLines10() {
    static const std::vector<IncomeTemplateLine> lines = {
        L("一、收    入", 0), L("其中：捐赠收入", 1), L("      会费收入", 2), L("      提供服务收入", 3),
        L("      商品销售收入", 4), L("      政府补助收入", 5), L("      投资收益", 6), L("      其他收入", 9),
        L("                收入合计", 11, {1, 2, 3, 4, 5, 6, 9}), L("二、费  用", 0), L("（一）业务活动成本", 12),
        L("其中：人员费用", 13), L("      日常费用", 14), L("      固定资产折旧", 15), L("      税费", 16),
        L("（二）管理费用", 21), L("（三）筹资费用", 24), L("（四）其他费用", 28),
        L("                费用合计", 35, {12, 21, 24, 28}), L("三、限定性净资产转为非限定性净资产", 40),
        L("四、净资产变动额（若为净资产减少，以“-”号填列）", 45, {11, -35})};
    return lines;
}

const std::vector<IncomeTemplateLine>& incomeLines20() {
    static const std::vector<IncomeTemplateLine> lines = {
        L("一、本期收入", 1, {2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), L("  （一）财政拨款收入", 2),
        L("        其中：政府性基金收入", 3), L("  （二）事业收入", 4), L("  （三）上级补助收入", 5),
        L("  （四）附属单位上缴收入", 6), L("  （五）经营收入", 7), L("  （六）非同级财政拨款收入", 8),
        L("  （七）投资收益", 9), L("  （八）捐赠收入", 10), L("  （九）利息收入", 11), L("  （十）租金收入", 12),
        L("  （十一）其他收入", 13), L("二、本期费用", 14, {15, 16, 17, 18, 19, 20, 21, 22}),
        L("  （一）业务活动费用", 15), L("  （二）单位管理费用", 16), L("  （三）经营费用", 17),
        L("  （四）资产处置费用", 18), L("  （五）上缴上级费用", 19), L("  （六）对附属单位补助费用", 20),
        L("  （七）所得税费用", 21), L("  （八）其他费用", 22), L("三、本期盈余", 23, {1, -14})};
    return lines;
}

const std::vector<IncomeTemplateLine>& incomeLines30() {
    static const std::vector<IncomeTemplateLine> lines = {
        L("一、经营收入", 1), L("    加：发包及上交收入", 2), L("        投资收益", 3), L("    减：经营支出", 6),
        L("        管理费用", 7), L("二、经营收益", 10, {1, 2, 3, -6, -7}), L("    加：补助收入", 12),
        L("        其他收入", 13), L("    减：其他支出", 16), L("三、本年收益", 20, {10, 12, 13, -16}),
        L("    本年收益", 21, {20}), L("    加：年初未分配收益", 22), L("        其他转入", 23),
        L("四、可分配收益", 24, {21, 22, 23}), L("    减：提取公积公益金", 25), L("        提取应付福利费", 26),
        L("        外来投资分利", 27), L("        农户分配", 28), L("        其他", 29),
        L("五、年末未分配收益", 30, {24, -25, -26, -27, -28, -29})};
    return lines;
}

// The numbers are those of the same captions in incomeLines30(), so keep both lists in step. No
// line has terms; the sheet totals each half with a SUM formula.
const std::vector<IncomeTemplateLine>& detailIncomeLines30() {
    static const std::vector<IncomeTemplateLine> lines = {L("经营收入", 1), L("发包及上交收入", 2), L("投资收益", 3),
                                                          L("补助收入", 12), L("其他收入", 13)};
    return lines;
}

const std::vector<IncomeTemplateLine>& detailExpenseLines30() {
    static const std::vector<IncomeTemplateLine> lines = {L("经营支出", 6), L("管理费用", 7), L("其他支出", 16)};
    return lines;
}

namespace {

// What sets one form apart from the next. captionWidth comes last so that a form can leave it out
// and get 42.
struct IncomeForm {
    QString title;
    QString formCode;      // D2
    QString periodHead;    // C4
    bool villageHeader;    // the period goes into A2 (merged over A:C) in place of B2
    double captionWidth = 42;
};

// The frame every one-column-pair income template shares, lines from row 5 on.
void incomeSheet(Worksheet& ws, const IncomeForm& form, const std::vector<IncomeTemplateLine>& lines) {
    // Line i sits on row 5 + i, so 17 lines end on row 21.
    const int last = 4 + int(lines.size());
    look::title(ws, form.title, 4);
    if (form.villageHeader) {
        area(ws, 2, 1, 2, 3).Merge();
        area(ws, 2, 1, 2, 3).setHorizontalAlignment(xlHAlignCenter);
    }
    look::fourColumnHead(ws, form.formCode, {QStringLiteral("项    目"), QStringLiteral("行次"), form.periodHead, QStringLiteral("本年累计数")});

    QHash<int, int> rowOfLine;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].line) rowOfLine.insert(lines[i].line, 5 + int(i));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const IncomeTemplateLine& l = lines[i];
        const int r = 5 + int(i);
        ws.Cells(r, 1).setValue(CellValue::text(l.caption));
        if (!l.line) {   // a heading
            ws.Cells(r, 1).Font().setBold(true);
            // Leaves B empty, so a heading shows no 0 as its line number.
            continue;
        }
        ws.Cells(r, 2).setValue(double(l.line));
        if (l.isTotal()) {
            for (int c = 3; c <= 4; ++c) ws.Cells(r, c).setFormula(look::totalFormula(rowOfLine, l.terms, sheet::columnName(c)));
            ws.Cells(r, 1).Font().setBold(true);
        }
    }
    area(ws, 5, 1, last, 4).setVerticalAlignment(xlVAlignCenter);
    // the line-number format reaches below the lines, as far as the run formats it
    area(ws, 5, 2, last + 4, 2).setNumberFormat(kLineNumber);
    area(ws, 5, 2, last + 4, 2).setHorizontalAlignment(xlHAlignCenter);
    area(ws, 5, 3, last, 4).setNumberFormat(kAmount);
    grid(area(ws, 4, 1, last, 4));
    area(ws, 4, 1, last, 4).setRowHeight(20);

    const double widths[4] = {form.captionWidth, 8, 20, 20};
    for (int c = 1; c <= 4; ++c) ws.Columns(c).setColumnWidth(widths[c - 1]);
    // The print area stops at the last line, although the number format in B goes four rows
    // further.
    look::onePageA4(ws, xlPortrait, QStringLiteral("$A$1:$D$%1").arg(last));
    ws.setSelection({5, 1, 5, 1}, {5, 1});
}

} // namespace

void lirunbiaomuban01(Worksheet& ws) {
    incomeSheet(ws, {QStringLiteral("利 润 表"), QStringLiteral("会企02表"), QStringLiteral("本月数"), false}, incomeLines01());
}

void lirunbiaomuban10(Worksheet& ws) {
    incomeSheet(ws, {QStringLiteral("业 务 活 动 表"), QStringLiteral("会民非02表"), QStringLiteral("本月数"), false, 54}, incomeLines10());
}

void lirunbiaomuban20(Worksheet& ws) {
    incomeSheet(ws, {QStringLiteral("收 入 费 用 表"), QStringLiteral("会政财02表"), QStringLiteral("本月数"), false}, incomeLines20());
}

void lirunbiaomuban30(Worksheet& ws) {
    incomeSheet(ws, {QStringLiteral("收益及收益分配表"), QStringLiteral("村会02表"), QStringLiteral("本期数"), true}, incomeLines30());
}

void shouzhimingxibiaomuban30(Worksheet& ws) {
    const std::vector<IncomeTemplateLine>& in = detailIncomeLines30();
    const std::vector<IncomeTemplateLine>& out = detailExpenseLines30();
    // The longer list decides where both totals go: with 5 income and 3 expense lines, totalRow is
    // 10 and balanceRow 11.
    const int lineRows = int(std::max(in.size(), out.size()));
    const int totalRow = 5 + lineRows, balanceRow = totalRow + 1;
    look::title(ws, QStringLiteral("收 支 明 细 表"), 8);
    area(ws, 2, 1, 2, 8).Merge();
    area(ws, 2, 1, 2, 8).setHorizontalAlignment(xlHAlignCenter);
    ws.Cells(3, 1).setValue(CellValue::text(QStringLiteral("编制单位：")));
    ws.Cells(3, 8).setValue(CellValue::text(QStringLiteral("单位：元")));
    ws.Cells(3, 8).setHorizontalAlignment(xlHAlignRight);
    const QStringList heads = {QStringLiteral("收入项目"), QStringLiteral("行次"), QStringLiteral("本月数"), QStringLiteral("本年累计数"),
                               QStringLiteral("支出项目"), QStringLiteral("行次"), QStringLiteral("本月数"), QStringLiteral("本年累计数")};
    for (int c = 1; c <= 8; ++c) ws.Cells(4, c).setValue(CellValue::text(heads[c - 1]));
    const Range head = area(ws, 4, 1, 4, 8);
    head.Font().setBold(true);
    head.setHorizontalAlignment(xlHAlignCenter);
    head.setVerticalAlignment(xlVAlignCenter);
    head.Interior().setColor(kHeadFill);

    // each half: caption, line number and its two amounts; the totals sum the half's rows
    auto half = [&](const std::vector<IncomeTemplateLine>& lines, int firstColumn, const QString& total) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ws.Cells(5 + int(i), firstColumn).setValue(CellValue::text(lines[i].caption));
            ws.Cells(5 + int(i), firstColumn + 1).setValue(double(lines[i].line));
        }
        ws.Cells(totalRow, firstColumn).setValue(CellValue::text(total));
        ws.Cells(totalRow, firstColumn).Font().setBold(true);
        // These are the amount columns: C and D for the left half, G and H for the right. The sum
        // runs from row 5 to the row above the total, so C5:C9 or G5:G9; the rows the shorter list
        // leaves empty add nothing.
        for (int c = firstColumn + 2; c <= firstColumn + 3; ++c) {
            const QString col = sheet::columnName(c);
            ws.Cells(totalRow, c).setFormula(QStringLiteral("=SUM(%1%2:%1%3)").arg(col).arg(5).arg(totalRow - 1));
        }
    };
    half(in, 1, QStringLiteral("收入合计"));
    half(out, 5, QStringLiteral("支出合计"));
    ws.Cells(balanceRow, 1).setValue(CellValue::text(QStringLiteral("收支差额")));
    ws.Cells(balanceRow, 1).Font().setBold(true);
    // Income less expenses, month against month and year against year: =C10-G10 here and =D10-H10
    // in the next cell. The right half of this row stays empty.
    ws.Cells(balanceRow, 3).setFormula(QStringLiteral("=C%1-G%1").arg(totalRow));
    ws.Cells(balanceRow, 4).setFormula(QStringLiteral("=D%1-H%1").arg(totalRow));

    area(ws, 5, 1, balanceRow, 8).setVerticalAlignment(xlVAlignCenter);
    // B and F hold the line numbers. With balanceRow at 11 the format runs down to row 25; the max
    // still covers the whole form if the lists grow past that.
    for (int c : {2, 6}) {
        // as far as the run formats the line numbers
        area(ws, 5, c, std::max(balanceRow, 25), c).setNumberFormat(kLineNumber);
        area(ws, 5, c, std::max(balanceRow, 25), c).setHorizontalAlignment(xlHAlignCenter);
    }
    for (int c : {3, 4, 7, 8}) area(ws, 5, c, balanceRow, c).setNumberFormat(kAmount);
    grid(area(ws, 4, 1, balanceRow, 8));
    area(ws, 4, 1, balanceRow, 8).setRowHeight(20);
    const double widths[8] = {18, 6, 16, 16, 18, 6, 16, 16};
    for (int c = 1; c <= 8; ++c) ws.Columns(c).setColumnWidth(widths[c - 1]);
    look::onePageA4(ws, xlPortrait, QStringLiteral("$A$1:$H$%1").arg(balanceRow));
    ws.setSelection({5, 1, 5, 1}, {5, 1});
}

// The names must match the keys in incomeTemplate(). A new system needs a case here and a builder
// there.
std::vector<QString> incomeTemplateSheets(int system) {
    switch (common::workbookSystemOrSmallEnterprise(system)) {
    case common::AccountingSystem::SmallEnterprise: return {QStringLiteral("利润表模板01")};
    case common::AccountingSystem::NonProfit: return {QStringLiteral("利润表模板10")};
    case common::AccountingSystem::Government: return {QStringLiteral("利润表模板20")};
    case common::AccountingSystem::VillageCollective: return {QStringLiteral("利润表模板30"), QStringLiteral("收支明细表模板30")};
    }
    return {};
}

void incomeTemplate(Worksheet& ws, const QString& sheetName) {
    static const QHash<QString, void (*)(Worksheet&)> builders = {
        {QStringLiteral("利润表模板01"), &lirunbiaomuban01},
        {QStringLiteral("利润表模板10"), &lirunbiaomuban10},
        {QStringLiteral("利润表模板20"), &lirunbiaomuban20},
        {QStringLiteral("利润表模板30"), &lirunbiaomuban30},
        {QStringLiteral("收支明细表模板30"), &shouzhimingxibiaomuban30},
    };
    const auto it = builders.constFind(sheetName);
    // Thrown before the sheet is touched, so an unknown name leaves ws as it was.
    if (it == builders.cend()) throw std::invalid_argument("unknown income-statement template");
    (*it)(ws);
}

} // namespace tpl
