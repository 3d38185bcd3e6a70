#include "templates/sheets.h"

#include "database/store/presets.h"
#include "platform/sheet/model.h"
#include "platform/vb/vb.h"

namespace tpl {

using namespace sheet;

namespace {

const QString kAmountFormat = QStringLiteral("#,##0.00_ ");
const QString kQuantityFormat = QStringLiteral("_ * #,##0.0000_ ;_ * -#,##0.0000_ ;_ * \"-\"????_ ;_ @_ ");
const QString kDateFormat = QStringLiteral("yyyy-mm-dd");
// Amounts of the asset register: zero shows as an empty cell, so spare rows stay quiet.
const QString kAssetAmountFormat = QStringLiteral("#,##0.00_ ;-#,##0.00_ ;");
constexpr std::int64_t kHeaderFill = 0xF2E6DD;   // light blue-grey (BGR)
constexpr std::int64_t kNoteFill = 0xF2F2F2;

Range cell(Worksheet& ws, int r, int c) { return ws.Cells(r, c); }

Range area(Worksheet& ws, int r1, int c1, int r2, int c2) { return ws.RangeOf(ws.Cells(r1, c1), ws.Cells(r2, c2)); }

void box(const Range& r) {
    for (int edge : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight, xlInsideVertical, xlInsideHorizontal}) {
        if ((edge == xlInsideVertical && r.ColumnsCount() < 2) || (edge == xlInsideHorizontal && r.RowsCount() < 2)) continue;
        r.Borders(edge).setLineStyle(xlContinuous);
        r.Borders(edge).setWeight(xlThin);
    }
}

void title(Worksheet& ws, const QString& text, int lastCol, int row = 1) {
    Range t = area(ws, row, 1, row, lastCol);
    cell(ws, row, 1).setValue(CellValue::text(text));
    t.Font().setBold(true);
    t.Font().setSize(16);
    t.setRowHeight(28);
    t.setVerticalAlignment(xlVAlignCenter);
}

void headerRow(Worksheet& ws, int row, const QStringList& headers, double height = 30) {
    for (int c = 0; c < headers.size(); ++c) cell(ws, row, c + 1).setValue(CellValue::text(headers[c]));
    Range h = area(ws, row, 1, row, int(headers.size()));
    h.Font().setBold(true);
    h.setWrapText(true);
    h.setHorizontalAlignment(xlHAlignCenter);
    h.setVerticalAlignment(xlVAlignCenter);
    h.Interior().setColor(kHeaderFill);
    box(h);
    h.setRowHeight(height);
}

void widths(Worksheet& ws, const std::vector<double>& w) {
    for (std::size_t c = 0; c < w.size(); ++c) ws.Columns(int(c) + 1).setColumnWidth(w[c]);
}

// A code or level written as a number when it is one, so that sheets compare alike.
CellValue codeValue(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (ok && !text.isEmpty()) return CellValue::number(v);
    return text.isEmpty() ? CellValue() : CellValue::text(text);
}

// Printed across: all columns on one page width, title rows repeated.
void landscape(Worksheet& ws, const QString& titleRows) {
    sheet::PageSetup ps = ws.PageSetup();
    ps.setOrientation(xlLandscape);
    ps.setPaperSize(xlPaperA4);
    ps.setFitToPagesWide(1);
    ps.setFitToPagesTall(0);
    ps.setPrintTitleRows(titleRows);
}

} // namespace

void pingzhengbiao(Worksheet& ws) {
    title(ws, layout::kVoucherTitle, 3);
    cell(ws, layout::kTitleRow, layout::kVoucherUnitColumn).setFormula(layout::voucherUnitFormula());
    area(ws, 1, 4, 1, 7).Font().setBold(true);
    widths(ws, {13, 9, 36, 12, 30, 14, 14, 11, 11, 11, 11, 10, 12, 10, 10, 8, 8, 9, 10, 10, 6});
    landscape(ws, QStringLiteral("$1:$2"));
    ws.Columns(1).setNumberFormat(kDateFormat);
    ws.Columns(4).setNumberFormat(QStringLiteral("0"));
    ws.Columns(4).setHorizontalAlignment(xlHAlignLeft);
    for (int c : {6, 7, 8, 9, 12}) ws.Columns(c).setNumberFormat(kAmountFormat);
    for (int c : {10, 11}) {
        ws.Columns(c).setStyle(QStringLiteral("Comma"));
        ws.Columns(c).setNumberFormat(kQuantityFormat);
    }
    // the header row keeps the general format; its look is set after the column styles
    area(ws, 2, 1, 2, 21).setNumberFormat(QStringLiteral("General"));
    headerRow(ws, 2, voucherHeaders(), 42);
    cell(ws, 3, 21).setValue(1.0);
    cell(ws, 4, 21).setFormula(voucherBandFormula(4));
    ws.Columns(21).setHorizontalAlignment(xlHAlignCenter);
    area(ws, 2, 21, 2, 21).setHorizontalAlignment(xlHAlignCenter);
    // the title and headings stay in view while the user types further down
    ws.freezePanes(2, 0);
    ws.setSelection({3, 1, 3, 1}, {3, 1});
}

QStringList chartHeaders(int system) {
    QStringList h = {QStringLiteral("科目编码"), QStringLiteral("科目级次"), QStringLiteral("科目名称"), QStringLiteral("科目类别"),
                     QStringLiteral("余额方向"), QStringLiteral("是否辅助核算科目"), QStringLiteral("辅助核算类别选择"),
                     QStringLiteral("辅助核算类别2"), QStringLiteral("外币币种"), QStringLiteral("外币汇率"),
                     QStringLiteral("是否数量核算科目"), QStringLiteral("计量单位"), QStringLiteral("账页格式"),
                     QStringLiteral("是否末级科目"), QStringLiteral("是否已使用"), QStringLiteral("年初余额借方"),
                     QStringLiteral("年初余额贷方"), QStringLiteral("年初余额(外币借方）"), QStringLiteral("年初余额(外币贷方）"),
                     QStringLiteral("年初余额(数量借方）"), QStringLiteral("年初余额(数量贷方）"), QStringLiteral("归属报表项目1"),
                     QStringLiteral("负值重分类到的报表项目1"), QStringLiteral("归属报表项目2"),
                     QStringLiteral("负值重分类到的报表项目2"), QStringLiteral("归属报表项目3")};
    h << layout::chartLateHeaders();
    // a non-profit set keeps one report format, named by its line numbers
    if (common::systemOfWorkbookCode(system) == common::AccountingSystem::NonProfit) h[21] = QStringLiteral("归属报表项目行次");
    return h;
}

void kemushezhibiao(Worksheet& ws, int system, const std::vector<ChartRow>& chart) {
    // the chart without report lines (template 51) is the small-enterprise one
    title(ws, QStringLiteral("科目设置表（%1）").arg(common::systemName(common::workbookSystemOrSmallEnterprise(system))), 5);
    headerRow(ws, 2, chartHeaders(system), 42);
    widths(ws, {12, 6, 28, 9, 6, 8, 10, 8, 7, 7, 8, 7, 8, 7, 7, 14, 14, 10, 10, 10, 10, 9, 9, 9, 9, 9, 10, 10, 10});
    landscape(ws, QStringLiteral("$1:$2"));
    ws.Columns(1).setHorizontalAlignment(xlHAlignLeft);
    Block b(int(chart.size()), 29);
    for (std::size_t i = 0; i < chart.size(); ++i) {
        const ChartRow& r = chart[i];
        for (int c = 0; c < 29 && c < r.size(); ++c) {
            const QString& f = r[c];
            if (f.isEmpty()) continue;
            const bool numeric = c == 0 || c == 1 || (c >= 15 && c <= 25 && c != 22 && c != 24) || c == 27 || c == 9;
            b(int(i) + 1, c + 1) = numeric ? codeValue(f) : CellValue::text(f);
        }
    }
    if (!chart.empty()) area(ws, 3, 1, 2 + int(chart.size()), 29).setValues(b);
    for (int c = 16; c <= 17; ++c) ws.Columns(c).setNumberFormat(kAmountFormat);
    area(ws, 2, 16, 2, 17).setNumberFormat(QStringLiteral("General"));
    ws.Columns(2).setHorizontalAlignment(xlHAlignCenter);
    ws.Columns(5).setHorizontalAlignment(xlHAlignCenter);
    ws.setSelection({3, 1, 3, 1}, {3, 1});
}

void zhangtaojichuxinxibiao(Worksheet& ws, int system) {
    title(ws, QStringLiteral("账套基础信息表"), 4);
    headerRow(ws, 2, {QStringLiteral("序号"), QStringLiteral("项目"), QStringLiteral("参数"), QStringLiteral("备注")}, 22);
    widths(ws, {6, 40, 18, 80});
    const auto rows = store::parsePreset(store::jichuxinxibiao(), 100, 3, QStringLiteral("预置账套基础信息"));
    Block b(100, 4);
    for (int n = 1; n <= 100; ++n) {
        const QStringList& r = rows[std::size_t(n - 1)];
        b(n, 1) = CellValue::number(n);
        if (!r[0].isEmpty()) b(n, 2) = CellValue::text(r[0]);
        if (!r[2].isEmpty()) b(n, 4) = CellValue::text(r[2]);
    }
    // A fresh account set carries only these values in column C.
    b(18, 3) = CellValue::text(QStringLiteral("记-"));
    b(25, 3) = CellValue::number(-1);
    // a small-enterprise set leaves the system cells empty
    if (const auto s = common::systemOfWorkbookCode(system); s && s != common::AccountingSystem::SmallEnterprise) {
        b(51, 3) = CellValue::number(common::workbookCode(*s));
        b(52, 3) = CellValue::number(common::workbookCode(*s));
    }
    area(ws, 3, 1, 102, 4).setValues(b);
    // row 96 keeps the data-file version as a date in column B
    cell(ws, 98, 2).setNumberFormat(QStringLiteral("yyyy/m/d"));
    cell(ws, 98, 2).setDate(vb::DateSerial(2019, 8, 8));
    cell(ws, 98, 2).setHorizontalAlignment(xlHAlignLeft);
    for (int n : {8, 30, 50, 69, 88}) cell(ws, n + 2, 2).Font().setBold(true);
    ws.Columns(1).setHorizontalAlignment(xlHAlignCenter);
    ws.Columns(3).setNumberFormat(QStringLiteral("@"));
    // numbers stay numbers: the text format applies to what the user types later
    area(ws, 3, 1, 102, 4).Borders(xlInsideHorizontal).setLineStyle(xlContinuous);
    box(area(ws, 3, 1, 102, 4));
}

QStringList itemHeaders() {
    return {QStringLiteral("项目代码"), QStringLiteral("级次"), QStringLiteral("项目名称"), QStringLiteral("是否既是客户又是供应商")};
}

void xiangmuhesuanbiao(Worksheet& ws) {
    title(ws, QStringLiteral("项目核算表（辅助核算项目）"), 4);
    headerRow(ws, 2, itemHeaders());
    widths(ws, {14, 6, 36, 12});
    const auto rows = store::parsePreset(store::fzhsbiao(), 40, 3, QStringLiteral("预置辅助核算项目"));
    Block b(int(rows.size()), 3);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        b(int(i) + 1, 1) = codeValue(rows[i][0]);
        b(int(i) + 1, 2) = codeValue(rows[i][1]);
        b(int(i) + 1, 3) = CellValue::text(rows[i][2]);
    }
    area(ws, 3, 1, 2 + int(rows.size()), 3).setValues(b);
    ws.Columns(1).setNumberFormat(QStringLiteral("0"));
    cell(ws, 2, 1).setNumberFormat(QStringLiteral("General"));
    ws.Columns(2).setHorizontalAlignment(xlHAlignCenter);
}

QStringList itemOpeningHeaders() {
    return {QStringLiteral("科目编码"), QStringLiteral("科目级次"), QStringLiteral("科目名称"), QStringLiteral("科目类别"),
            QStringLiteral("余额方向"), QStringLiteral("辅助核算项目明细代码"), QStringLiteral("辅助核算项目明细名称"),
            QStringLiteral("期初余额借"), QStringLiteral("期初余额贷")};
}

void xiangmuhesuankemuqichuyuebiao(Worksheet& ws) {
    title(ws, QStringLiteral("项目核算科目期初余额表"), 5);
    headerRow(ws, 2, itemOpeningHeaders());
    widths(ws, {12, 6, 24, 8, 6, 14, 28, 14, 14});
    ws.Columns(1).setNumberFormat(QStringLiteral("0"));
    ws.Columns(6).setNumberFormat(QStringLiteral("0"));
    cell(ws, 2, 6).setNumberFormat(QStringLiteral("General"));
    for (int c : {8, 9}) ws.Columns(c).setNumberFormat(kAmountFormat);
    area(ws, 2, 1, 2, 9).setNumberFormat(QStringLiteral("General"));
}

// 固定资产表 layout (our own; the commands rely on the marked parts):
//   row 1   title
//   row 2   unit (B2, from 账套基础信息表), K2 caption, L2 the depreciation date (a date)
//   row 3   column headers
//   row 4   an empty row that carries the N-R formulas: inserting rows at row 5 fills them
//           down from here, and the depreciation run reads it as an asset row with O = 0;
//           it must stay empty and is never deleted
//   row 5.. asset rows, down to the row above the 合计 row (B = "合计")
//   合计    J and N-R: =SUM(x4:x<row-1>); L and M empty
// Columns: A 资产编号, B 资产名称, C 类别, D 使用部门, E 取得日期, F 数量, G 计量单位,
//   H 折旧方法, I 预计使用年限（年）, J 原值, K 折旧借方科目 (code), L 预计净残值率,
//   M 存放地点, N 月折旧额, O 本期折旧额 (month of L2), P 本年累计折旧 (to L2),
//   Q 累计折旧 (to L2), R 净值, S 借方科目名称, T 备注, U 折旧贷方科目 (code).
// Straight-line depreciation from the month after acquisition over I × 12 months; the last
// month takes the rounding remainder so that the total is exactly 原值 × (1 − 残值率).
QStringList assetRowFormulas(int row) {
    const QString r = QString::number(row);
    const QString months = QStringLiteral("((YEAR($L$2)-YEAR($E%1))*12+MONTH($L$2)-MONTH($E%1))").arg(r);
    // accumulated depreciation after k months, k a formula text
    auto accumulated = [&](const QString& k) {
        return QStringLiteral("IF(%2>=$I%1*12,ROUND($J%1*(1-$L%1),2),ROUND(N%1*MAX(%2,0),2))").arg(r, k);
    };
    const QString n = QStringLiteral("=IF(OR($J%1=\"\",$I%1=\"\",$E%1=\"\"),0,ROUND($J%1*(1-$L%1)/($I%1*12),2))").arg(r);
    // a difference of two cent amounts is no cent amount in binary (1715.2799999999988):
    // the differences are rounded again so that O, P, R and their totals stay in cents
    const QString q = QStringLiteral("=IF(N%1=0,0,%2)").arg(r, accumulated(months));
    const QString o = QStringLiteral("=IF(N%1=0,0,ROUND(Q%1-%2,2))").arg(r, accumulated(months + QStringLiteral("-1")));
    const QString p = QStringLiteral("=IF(N%1=0,0,ROUND(Q%1-%2,2))").arg(r, accumulated(months + QStringLiteral("-MONTH($L$2)")));
    const QString net = QStringLiteral("=IF($J%1=\"\",0,ROUND($J%1-Q%1,2))").arg(r);
    return {n, o, p, q, net};
}

void assetTotalsRow(Worksheet& ws, int row) {
    cell(ws, row, 2).setValue(CellValue::text(QStringLiteral("合计")));
    cell(ws, row, 12).ClearContents();
    cell(ws, row, 13).ClearContents();
    const QString last = QString::number(row - 1);
    for (int c : {10, 14, 15, 16, 17, 18}) {
        const QString col = columnName(c);
        cell(ws, row, c).setFormula(QStringLiteral("=SUM(%1%2:%1%3)").arg(col, QStringLiteral("4"), last));
    }
    Range t = area(ws, row, 1, row, 21);
    t.Font().setBold(true);
    t.Interior().setColor(kNoteFill);
    box(t);
}

void gudingzichanbiao(Worksheet& ws) {
    title(ws, QStringLiteral("固定资产及累计折旧明细表"), 10);
    cell(ws, 2, 1).setValue(CellValue::text(QStringLiteral("单位名称：")));
    cell(ws, 2, 2).setFormula(QStringLiteral("=账套基础信息表!$C$3"));
    cell(ws, 2, 11).setValue(CellValue::text(QStringLiteral("折旧计提日期：")));
    cell(ws, 2, 11).setHorizontalAlignment(xlHAlignRight);
    cell(ws, 2, 12).setNumberFormat(kDateFormat);
    cell(ws, 2, 12).Interior().setColor(0xCCFFFF);   // the one cell to set before each run
    headerRow(ws, 3,
              {QStringLiteral("资产编号"), QStringLiteral("资产名称"), QStringLiteral("类别"), QStringLiteral("使用部门"),
               QStringLiteral("取得日期"), QStringLiteral("数量"), QStringLiteral("计量单位"), QStringLiteral("折旧方法"),
               QStringLiteral("预计使用年限（年）"), QStringLiteral("原值"), QStringLiteral("折旧借方科目"),
               QStringLiteral("预计净残值率"), QStringLiteral("存放地点"), QStringLiteral("月折旧额"),
               QStringLiteral("本期折旧额"), QStringLiteral("本年累计折旧"), QStringLiteral("累计折旧"), QStringLiteral("净值"),
               QStringLiteral("借方科目名称"), QStringLiteral("备注"), QStringLiteral("折旧贷方科目")},
              42);
    widths(ws, {9, 18, 10, 10, 12.5, 6, 6, 10, 10, 13, 10, 12, 10, 11, 11, 12, 13, 13, 20, 12, 10});
    landscape(ws, QStringLiteral("$1:$3"));
    const int total = 15;   // ten asset rows in a new register
    for (int r = 4; r < total; ++r) {
        const QStringList f = assetRowFormulas(r);
        for (int i = 0; i < 5; ++i) cell(ws, r, 14 + i).setFormula(f[i]);
    }
    assetTotalsRow(ws, total);
    Range rows = area(ws, 4, 1, total - 1, 21);
    box(rows);
    area(ws, 4, 1, total, 1).setNumberFormat(QStringLiteral("@"));
    area(ws, 4, 5, total, 5).setNumberFormat(kDateFormat);
    area(ws, 4, 12, total, 12).setNumberFormat(QStringLiteral("0%"));
    for (int c : {10, 14, 15, 16, 17, 18}) area(ws, 4, c, total, c).setNumberFormat(kAssetAmountFormat);
    area(ws, 4, 1, 4, 21).Interior().setColor(kNoteFill);
    area(ws, 4, 1, 4, 21).setRowHeight(6);
    // inputs stay open under the protection; the formula columns N-R do not
    area(ws, 5, 1, total - 1, 13).setLocked(false);
    area(ws, 5, 19, total - 1, 21).setLocked(false);
    cell(ws, 2, 12).setLocked(false);
    ws.setSelection({1, 4, 1, 4}, {1, 4});
    ws.Protect(kAssetPassword);
}

void beiwanglu(Worksheet& ws) {
    title(ws, QStringLiteral("备忘录"), 5);
    headerRow(ws, 2, {QStringLiteral("序号"), QStringLiteral("日期"), QStringLiteral("事项"), QStringLiteral("处理情况"), QStringLiteral("备注")});
    widths(ws, {6, 11, 50, 30, 20});
    ws.Columns(2).setNumberFormat(kDateFormat);
    cell(ws, 2, 2).setNumberFormat(QStringLiteral("General"));
}

void feiyongfentanbiao(Worksheet& ws) {
    title(ws, QStringLiteral("费用分摊表"), 8);
    cell(ws, 2, 1).setValue(CellValue::text(QStringLiteral("说明：待摊和预付的费用在此按月分摊，G-R 列填各月分摊额；第20行为合计。")));
    QStringList h = {QStringLiteral("序号"), QStringLiteral("费用项目"), QStringLiteral("借方科目"), QStringLiteral("贷方科目"),
                     QStringLiteral("总金额"), QStringLiteral("分摊月数")};
    for (int m = 1; m <= 12; ++m) h << QStringLiteral("%1月").arg(m);
    headerRow(ws, 3, h);
    widths(ws, {6, 22, 10, 10, 13, 8, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11});
    landscape(ws, QStringLiteral("$1:$3"));
    for (int r = 4; r <= 19; ++r) cell(ws, r, 1).setValue(CellValue::number(r - 3));
    cell(ws, 20, 2).setValue(CellValue::text(QStringLiteral("合计")));
    cell(ws, 20, 5).setFormula(QStringLiteral("=SUM(E4:E19)"));
    for (int c = 7; c <= 18; ++c) cell(ws, 20, c).setFormula(QStringLiteral("=SUM(%1%2:%1%3)").arg(columnName(c), QStringLiteral("4"), QStringLiteral("19")));
    Range block = area(ws, 4, 1, 20, 18);
    box(block);
    area(ws, 4, 5, 20, 5).setNumberFormat(kAmountFormat);
    area(ws, 4, 7, 20, 18).setNumberFormat(kAmountFormat);
    area(ws, 20, 1, 20, 18).Font().setBold(true);
}

void shouye(Worksheet& ws, int system) {
    const std::optional<common::AccountingSystem> s = common::systemOfWorkbookCode(system);
    title(ws, QStringLiteral("财务基础数据表（%1）").arg(s ? common::systemName(*s) : QString()), 1);
    const QStringList lines = {
        QStringLiteral("使用说明："),
        QStringLiteral("1、在【凭证表】中逐行录入凭证：日期、凭证号、摘要、科目代码和借贷金额，一张凭证的各行凭证号相同。"),
        QStringLiteral("2、在【科目设置表】中维护会计科目和年初余额，科目代码按“4-2-2-2”的级次结构编排。"),
        QStringLiteral("3、辅助核算项目录入【项目核算表】，其年初余额录入【项目核算科目期初余额表】。"),
        QStringLiteral("4、固定资产录入【固定资产表】，在 L2 填写折旧计提日期后可自动生成折旧凭证。"),
        QStringLiteral("5、科目余额表、明细账和财务报表由本软件生成，结果写入本文件相应的工作表。"),
        QStringLiteral("6、各数据表第一行为标题、第二行为列标题，请勿在标题行及以上插入或删除行，也不要插入或删除列。"),
    };
    for (int i = 0; i < lines.size(); ++i) cell(ws, 3 + i, 1).setValue(CellValue::text(lines[i]));
    cell(ws, 3, 1).Font().setBold(true);
    widths(ws, {100});
}

void kemushaixuan(Worksheet& ws, const std::vector<ChartRow>& chart) {
    headerRow(ws, 1, {QStringLiteral("科目代码"), QStringLiteral("科目名称"), QStringLiteral("科目全名称"), QStringLiteral("代码及全名称")}, 18);
    widths(ws, {12, 24, 40, 50});
    const QStringList full = fullNames(chart);
    Block b(int(chart.size()), 4);
    for (std::size_t i = 0; i < chart.size(); ++i) {
        b(int(i) + 1, 1) = codeValue(chart[i][0]);
        b(int(i) + 1, 2) = CellValue::text(chart[i][2]);
        b(int(i) + 1, 3) = CellValue::text(full[int(i)]);
        b(int(i) + 1, 4) = CellValue::text(chart[i][0] + QLatin1Char('\t') + full[int(i)]);
    }
    if (!chart.empty()) area(ws, 2, 1, 1 + int(chart.size()), 4).setValues(b);
}

void yuebiaodaoruyong(Worksheet& ws) { widths(ws, {14, 28, 14, 14, 14, 14, 14, 14}); }

void xushizhangdaoruyong(Worksheet& ws) { widths(ws, {11, 10, 30, 14, 28, 14, 14}); }

void tubiaoshuju(Worksheet& ws) {
    title(ws, QStringLiteral("图表数据"), 6);
    headerRow(ws, 2, {QStringLiteral("月份"), QStringLiteral("营业收入"), QStringLiteral("营业成本"), QStringLiteral("期间费用"),
                      QStringLiteral("利润总额"), QStringLiteral("货币资金")});
    widths(ws, {8, 14, 14, 14, 14, 14});
    for (int m = 1; m <= 12; ++m) cell(ws, 2 + m, 1).setValue(CellValue::text(QStringLiteral("%1月").arg(m)));
    area(ws, 3, 2, 14, 6).setNumberFormat(kAmountFormat);
    box(area(ws, 3, 1, 14, 6));
}

} // namespace tpl
