#include "templates/income_templates.h"

#include "common/accountingsystem.h"
#include "platform/sheet/address.h"
#include "platform/sheet/model.h"
#include "templates/look.h"

#include <QHash>
#include <stdexcept>

namespace tpl {

using namespace sheet;

namespace {

using look::area;
using look::grid;

const QString kAmount = QStringLiteral("#,##0.00");
const QString kLineNumber = QStringLiteral("0_ ");
constexpr std::int64_t kHeadFill = 0xF2E6DD;   // as the balance-sheet templates

IncomeTemplateLine L(const char* caption, int line, std::vector<int> terms = {}) {
    return {QString::fromUtf8(caption), line, std::move(terms)};
}

// "=C5-C6+C13": the rows of the lines a total names, in the order named.
QString totalFormula(const QHash<int, int>& rowOfLine, const std::vector<int>& terms, const QString& column) {
    QString f;
    for (int t : terms) {
        const QString sign = t < 0 ? QStringLiteral("-") : (f.isEmpty() ? QString() : QStringLiteral("+"));
        f += sign + column + QString::number(rowOfLine.value(std::abs(t)));
    }
    return QStringLiteral("=") + f;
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

void lirunbiaomuban01(Worksheet& ws) {
    const std::vector<IncomeTemplateLine>& lines = incomeLines01();
    const int last = 4 + int(lines.size());
    const Range title = area(ws, 1, 1, 1, 4);
    title.Merge();
    ws.Cells(1, 1).setValue(CellValue::text(QStringLiteral("利 润 表")));
    title.Font().setBold(true);
    title.Font().setSize(18);
    title.setHorizontalAlignment(xlHAlignCenter);
    title.setVerticalAlignment(xlVAlignCenter);
    title.setRowHeight(32);
    ws.Cells(2, 4).setValue(CellValue::text(QStringLiteral("会企02表")));
    ws.Cells(2, 4).setHorizontalAlignment(xlHAlignRight);
    ws.Cells(3, 1).setValue(CellValue::text(QStringLiteral("编制单位：")));
    ws.Cells(3, 4).setValue(CellValue::text(QStringLiteral("单位：元")));
    ws.Cells(3, 4).setHorizontalAlignment(xlHAlignRight);
    const QStringList heads = {QStringLiteral("项    目"), QStringLiteral("行次"), QStringLiteral("本月数"),
                               QStringLiteral("本年累计数")};
    for (int c = 1; c <= 4; ++c) ws.Cells(4, c).setValue(CellValue::text(heads[c - 1]));
    const Range head = area(ws, 4, 1, 4, 4);
    head.Font().setBold(true);
    head.setHorizontalAlignment(xlHAlignCenter);
    head.setVerticalAlignment(xlVAlignCenter);
    head.Interior().setColor(kHeadFill);

    QHash<int, int> rowOfLine;
    for (std::size_t i = 0; i < lines.size(); ++i) rowOfLine.insert(lines[i].line, 5 + int(i));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const IncomeTemplateLine& l = lines[i];
        const int r = 5 + int(i);
        ws.Cells(r, 1).setValue(CellValue::text(l.caption));
        ws.Cells(r, 2).setValue(double(l.line));
        if (l.isTotal()) {
            for (int c = 3; c <= 4; ++c) ws.Cells(r, c).setFormula(totalFormula(rowOfLine, l.terms, sheet::columnName(c)));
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

    const double widths[4] = {42, 8, 20, 20};
    for (int c = 1; c <= 4; ++c) ws.Columns(c).setColumnWidth(widths[c - 1]);
    look::onePageA4(ws, xlPortrait, QStringLiteral("$A$1:$D$%1").arg(last));
    ws.setSelection({5, 1, 5, 1}, {5, 1});
}

std::vector<QString> incomeTemplateSheets(int system) {
    if (common::workbookSystemOrSmallEnterprise(system) == common::AccountingSystem::SmallEnterprise)
        return {QStringLiteral("利润表模板01")};
    return {};
}

void incomeTemplate(Worksheet& ws, const QString& sheetName) {
    if (sheetName == QStringLiteral("利润表模板01")) return lirunbiaomuban01(ws);
    throw std::invalid_argument("unknown income-statement template");
}

} // namespace tpl
