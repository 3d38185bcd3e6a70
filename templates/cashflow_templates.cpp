/*
 * Builds the cash-flow statement sheets from row tables, in which a row is a caption, a printed
 * line number and, for a total, the signed numbers of the lines it sums. build places the rows
 * from sheet row 5 down and turns the line numbers of each total into a formula over the rows
 * where those lines landed. cashFlowTemplateSheets tells which sheet names a system has, and
 * cashFlowTemplate leads such a name back to its table and form code, so the two must know the
 * same names.
 */
#include "templates/cashflow_templates.h"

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

using look::kAmount;
using look::kLineNumber;
constexpr std::int64_t kTotalFill = 0xADDEFF;     // the subtotal rows of 会民非03表

CashFlowTemplateRow H(const char* caption) { return {QString::fromUtf8(caption), 0, {}}; }
CashFlowTemplateRow I(const char* caption, int line) { return {QString::fromUtf8(caption), line, {}}; }
CashFlowTemplateRow T(const char* caption, int line, std::vector<int> terms) {
    return {QString::fromUtf8(caption), line, std::move(terms)};
}

void build(Worksheet& ws, const std::vector<CashFlowTemplateRow>& rows, const QString& formCode, bool fillTotals) {
    // The 25 rows of the first table end at sheet row 29, the 36 of the second at row 40.
    const int last = 4 + int(rows.size());
    look::title(ws, QStringLiteral("现金流量表"), 4);
    look::fourColumnHead(ws, formCode, {QStringLiteral("项    目"), QStringLiteral("行次"), QStringLiteral("本年累计金额"),
                                        QStringLiteral("本月金额")});

    // Maps a printed line number to its sheet row, for the whole table before the first formula is
    // written, so a total may name a line above or below it. Line numbers must not repeat within a
    // table: the later row would replace the earlier one here and the totals would read it.
    QHash<int, int> rowOfLine;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].line) rowOfLine.insert(rows[i].line, 5 + int(i));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CashFlowTemplateRow& l = rows[i];
        const int r = 5 + int(i);
        ws.Cells(r, 1).setValue(CellValue::text(l.caption));
        if (l.line) ws.Cells(r, 2).setValue(double(l.line));
        else ws.Cells(r, 1).Font().setBold(true);
        if (l.isTotal()) {
            for (int c = 3; c <= 4; ++c) ws.Cells(r, c).setFormula(look::totalFormula(rowOfLine, l.terms, sheet::columnName(c)));
            ws.Cells(r, 1).Font().setBold(true);
            if (fillTotals) area(ws, r, 1, r, 4).Interior().setColor(kTotalFill);
        }
    }
    area(ws, 5, 1, last, 4).setVerticalAlignment(xlVAlignCenter);
    area(ws, 5, 2, last, 2).setNumberFormat(kLineNumber);
    area(ws, 5, 2, last, 2).setHorizontalAlignment(xlHAlignCenter);
    area(ws, 5, 3, last, 4).setNumberFormat(kAmount);
    grid(area(ws, 4, 1, last, 4));
    area(ws, 4, 1, last, 4).setRowHeight(20);

    const double widths[4] = {58, 8, 20, 20};   // the longest caption fits in A
    for (int c = 1; c <= 4; ++c) ws.Columns(c).setColumnWidth(widths[c - 1]);
    // The print area ends with the last statement row, for example $A$1:$D$29 for the first table.
    look::onePageA4(ws, xlPortrait, QStringLiteral("$A$1:$D$%1").arg(last));
    ws.setSelection({5, 1, 5, 1}, {5, 1});
}

} // namespace

// The captions of the official 会小企03表.
const std::vector<CashFlowTemplateRow>& cashFlowRows01() {
    static const std::vector<CashFlowTemplateRow> rows = {
        H("一、经营活动产生的现金流量："),
        I("  销售产成品、商品、提供劳务收到的现金", 1),
        I("  收到其他与经营活动有关的现金", 2),
        I("  购买原材料、商品、接受劳务支付的现金", 3),
        I("  支付的职工薪酬", 4),
        I("  支付的税费", 5),
        I("  支付其他与经营活动有关的现金", 6),
        T("         经营活动产生的现金流量净额", 7, {1, 2, -3, -4, -5, -6}),
        H("二、投资活动产生的现金流量："),
        I("  收回短期投资、长期债券投资和长期股权投资收到的现金", 8),
        I("  取得投资收益收到的现金", 9),
        I("  处置固定资产、无形资产和其他非流动资产收回的现金净额", 10),
        I("  短期投资、长期债券投资和长期股权投资支付的现金", 11),
        I("  购建固定资产、无形资产和其他非流动资产支付的现金", 12),
        T("         投资活动产生的现金流量净额", 13, {8, 9, 10, -11, -12}),
        H("三、筹资活动产生的现金流量："),
        I("  取得借款收到的现金", 14),
        I("  吸收投资者投资收到的现金", 15),
        I("  偿还借款本金支付的现金", 16),
        I("  偿还借款利息支付的现金", 17),
        I("  分配利润支付的现金", 18),
        T("         筹资活动产生的现金流量净额", 19, {14, 15, -16, -17, -18}),
        T("四、现金净增加额", 20, {7, 13, 19}),
        I("加：期初现金余额", 21),
        I("五、期末现金余额", 22),
    };
    return rows;
}

const std::vector<CashFlowTemplateRow>& cashFlowRows10() {
    static const std::vector<CashFlowTemplateRow> rows = {
        H("一、业务活动产生的现金流量："),
        I("    接受捐赠收到的现金", 1),
        I("    收取会费收到的现金", 2),
        I("    提供服务收到的现金", 3),
        I("    销售商品收到的现金", 4),
        I("    政府补助收到的现金", 5),
        I("    收到的其他与业务活动有关的现金", 8),
        T("          现金流入小计", 13, {1, 2, 3, 4, 5, 8}),
        I("    提供捐赠或者资助支付的现金", 14),
        I("    支付给员工以及为员工支付的现金", 15),
        I("    购买商品、接受服务支付的现金", 16),
        I("    支付的其他与业务活动有关的现金", 19),
        T("          现金流出小计", 23, {14, 15, 16, 19}),
        T("    业务活动产生的现金流量净额", 24, {13, -23}),
        H("二、投资活动产生的现金流量："),
        I("    收回投资所收到的现金", 25),
        I("    取得投资收益所收到的现金", 26),
        I("    处置固定资产和无形资产所收回的现金", 27),
        I("    收到的其他与投资活动有关的现金", 30),
        T("          现金流入小计", 34, {25, 26, 27, 30}),
        I("    购建固定资产和无形资产所支付的现金", 35),
        I("    对外投资所支付的现金", 36),
        I("    支付的其他与投资活动有关的现金", 39),
        T("          现金流出小计", 43, {35, 36, 39}),
        T("    投资活动产生的现金流量净额", 44, {34, -43}),
        H("三、筹资活动产生的现金流量："),
        I("    借款所收到的现金", 45),
        I("    收到的其他与筹资活动有关的现金", 48),
        T("          现金流入小计", 50, {45, 48}),
        I("    偿还借款所支付的现金", 51),
        I("    偿还利息所支付的现金", 52),
        I("    支付的其他与筹资活动有关的现金", 55),
        T("          现金流出小计", 58, {51, 52, 55}),
        T("    筹资活动产生的现金流量净额", 59, {50, -58}),
        I("四、汇率变动对现金的影响额", 60),
        T("五、现金及现金等价物净增加额", 61, {24, 44, 59}),
    };
    return rows;
}

void xianjinliuliangbiaomuban01(Worksheet& ws) { build(ws, cashFlowRows01(), QStringLiteral("会小企03表"), false); }

void xianjinliuliangbiaomuban10(Worksheet& ws) { build(ws, cashFlowRows10(), QStringLiteral("会民非03表"), true); }

std::vector<QString> cashFlowTemplateSheets(int system) {
    // Systems 0 and 30 share this sheet, so a caller that gathers the names of several systems
    // meets it twice and has to drop the repeat.
    if (system == 0 || system == 30) return {QStringLiteral("现金流量表模板01")};
    if (system == 10) return {QStringLiteral("现金流量表模板10")};
    // No other code has a cash-flow sheet; the empty list lets callers loop over it without a
    // special case.
    return {};
}

void cashFlowTemplate(Worksheet& ws, const QString& sheetName) {
    if (sheetName == QStringLiteral("现金流量表模板01")) return xianjinliuliangbiaomuban01(ws);
    if (sheetName == QStringLiteral("现金流量表模板10")) return xianjinliuliangbiaomuban10(ws);
    // An unknown name stops the build here instead of leaving a blank sheet behind.
    throw std::invalid_argument("unknown cash-flow template");
}

} // namespace tpl
