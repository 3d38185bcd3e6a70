/*
 * Builds the printable voucher forms and voucher covers, and the workbook that carries the hidden
 * print and export templates. A form starts from its entry in geometries(): blockHeights fits the
 * rows to the paper, firstBlock draws one voucher, stackDown repeats it and pageOf sets up the
 * page. Heights are reckoned in pixels against the same margins that pageOf sets, so paper,
 * margins and row heights have to be changed together. writePrintWorkbook collects the templates
 * behind one visible notes sheet and saves the file.
 */
#include "templates/voucher_print_templates.h"

#include "templates/balance_templates.h"
#include "templates/cashflow_templates.h"
#include "templates/income_templates_more.h"
#include "templates/look.h"
#include "templates/sheets.h"
#include "templates/statement_templates.h"
#include "sheetlayout/voucherprint.h"

#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"

#include <QDir>
#include <QFile>

namespace tpl {

using namespace sheet;
using look::area;

namespace {

// Heights in 96-DPI pixels, so that every row is a whole number of pixels (0.75 pt each) and
// the page breaks fall where they are computed here in every program that prints the file.
struct Geometry {
    PrintPaper paper;
    // blockRows must be lineRows + 10: five rows above the lines, then the total, the signers and
    // three blank rows. blockHeights returns just that many heights, and firstBlock reads one for
    // each row of the block.
    int blockRows, lineRows;
    double marginSide, marginEnd;             // points: left/right, top/bottom
    // characters, A-F: they fit the paper's width also where a character is 9 pixels wide
    // (the default font's digits in other spreadsheet programs), so no page is split across
    std::array<double, 6> widths;
    int title, brand, date, unit, head, line, total, sign;   // pixels
    double titleSize, textSize;
};

// The entries hold paper (name, size, orientation, vouchers per page), block rows, line rows,
// margins and widths, then the pixel heights and the two font sizes. Taller rows are paid for by
// the three blank rows of the block, and blockHeights throws when too little is left for them.
const std::array<Geometry, 6>& geometries() {
    // A4 595 x 842 pt, A5 420 x 595, B5 516 x 729 (landscape swaps them)
    static const std::array<Geometry, 6> g = {{
        {{QStringLiteral("凭证打印模板"), xlPaperA4, xlPortrait, 2}, 15, 5, 36, 36, {24, 6.5, 6.5, 11, 12, 12},
         48, 20, 28, 28, 36, 44, 36, 32, 20, 11},
        {{QStringLiteral("凭证打印模板02"), xlPaperA5, xlLandscape, 1}, 15, 5, 36, 36, {24, 6.5, 6.5, 11, 12, 12},
         44, 18, 26, 26, 32, 40, 32, 30, 18, 11},
        {{QStringLiteral("凭证打印模板03"), xlPaperA4, xlPortrait, 2}, 18, 8, 36, 36, {24, 6.5, 6.5, 11, 12, 12},
         40, 16, 24, 24, 30, 36, 30, 28, 18, 10.5},
        {{QStringLiteral("凭证打印模板04"), xlPaperB5, xlLandscape, 1}, 15, 5, 36, 36, {30, 8, 8, 14, 15, 15},
         52, 20, 30, 30, 40, 52, 40, 36, 22, 12},
        {{QStringLiteral("凭证打印模板05"), xlPaperA4, xlPortrait, 3}, 15, 5, 36, 28.8, {24, 6.5, 6.5, 11, 12, 12},
         36, 16, 22, 22, 28, 28, 28, 26, 16, 10},
        {{QStringLiteral("凭证打印模板06"), xlPaperA5, xlLandscape, 1}, 18, 8, 36, 36, {24, 6.5, 6.5, 11, 12, 12},
         40, 16, 22, 22, 28, 32, 28, 26, 16, 10},
    }};
    return g;
}

// The name must match a template exactly; anything else throws SheetError.
const Geometry& geometryOf(const QString& name) {
    for (const Geometry& g : geometries())
        if (g.paper.name == name) return g;
    throw SheetError(QStringLiteral("没有凭证打印模板“%1”").arg(name));
}

// Sizes other than A5 and B5 count as A4. In landscape the height is the portrait width, so A5
// gives 420 points.
double paperHeight(const PrintPaper& p) {
    const double portrait[2] = {p.paperSize == xlPaperA5 ? 420.0 : p.paperSize == xlPaperB5 ? 516.0 : 595.0,
                                p.paperSize == xlPaperA5 ? 595.0 : p.paperSize == xlPaperB5 ? 729.0 : 842.0};
    return p.orientation == xlLandscape ? portrait[0] : portrait[1];
}

// At 96 DPI a pixel is 72/96 of a point, so 44 pixels make a row of 33 points.
double pt(int px) { return px * 0.75; }

void text(Worksheet& ws, int r, int c, const QString& s) { ws.Cells(r, c).setValue(CellValue::text(s)); }

// A medium frame around the range, thin lines inside.
void ruled(const Range& r) {
    look::grid(r);
    // The edges are set after the grid, so that the medium weight is the last one they receive.
    for (int edge : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight}) r.Borders(edge).setWeight(xlMedium);
}

// The heights of one block: the rows the form uses, then three blank rows that take what is
// left of the block's share of the page, less a little, so that a page ends after whole blocks.
std::vector<int> blockHeights(const Geometry& g) {
    std::vector<int> h = {g.title, g.brand, g.date, g.unit, g.head};
    for (int i = 0; i < g.lineRows; ++i) h.push_back(g.line);
    h.push_back(g.total);
    h.push_back(g.sign);
    int used = 0;
    for (int v : h) used += v;
    // For 凭证打印模板 this is (842 - 72) * 96 / 72, about 1026 pixels. Two vouchers per page get 513
    // each, less 2, so share is 511. The used rows take 448, which leaves 63 pixels, or 21 for
    // each blank row.
    const double roomPx = (paperHeight(g.paper) - 2 * g.marginEnd) * 96.0 / 72.0;
    const int share = int(roomPx / g.paper.perPage) - 2;
    const int blank = (share - used) / 3;
    // A blank row under 4 pixels, or a negative one when the form is taller than its share, stops
    // the build instead of letting a voucher run over the page end.
    if (blank < 4) throw SheetError(QStringLiteral("凭证打印模板“%1”的行高超出纸张").arg(g.paper.name));
    for (int i = 0; i < 3; ++i) h.push_back(blank);
    return h;
}

// Block 1: the bookkeeping voucher form in rows 1 to blockRows. Only the cells that show
// something carry a format: the stack repeats the block down to row 4320.
void firstBlock(Worksheet& ws, const Geometry& g) {
    const int L = g.lineRows, R = g.blockRows;
    // With five lines the headings stand in row 5, the lines in rows 6 to 10, the total in row 11
    // and the signers in row 12. signRow counts from the end of the block and meets totalRow + 1
    // only while blockRows is lineRows + 10.
    const int headRow = 5, firstLine = 6, totalRow = 6 + L, signRow = R - 3;
    const std::vector<int> h = blockHeights(g);
    for (int r = 1; r <= R; ++r) ws.Rows(r).setRowHeight(pt(h[std::size_t(r - 1)]));
    // This lambda shares its name with the namespace look. look::grid and look::kAmount still
    // work, since a name before :: is looked up only among namespaces and types.
    auto look = [&](const Range& r, int hAlign) {
        r.Font().setSize(g.textSize);
        r.setVerticalAlignment(xlVAlignCenter);
        r.setHorizontalAlignment(hAlign);
    };

    area(ws, 1, 1, 1, 6).Merge();
    text(ws, 1, 1, QStringLiteral("记 账 凭 证"));
    const Range title = ws.Cells(1, 1);
    look(title, xlHAlignCenter);
    title.Font().setName(QStringLiteral("宋体"));
    // Must follow the call of look, which sets the ordinary text size.
    title.Font().setSize(g.titleSize);
    title.Font().setBold(true);
    title.Font().setUnderline(xlUnderlineStyleDouble);

    text(ws, 2, 6, layout::kBrandMark);
    look(ws.Cells(2, 6), xlHAlignRight);
    // Three points below the text size but never under 7: 11 gives 8, 10 gives 7.
    ws.Cells(2, 6).Font().setSize(std::max(7.0, g.textSize - 3));
    ws.Cells(2, 6).Font().setColor(0x808080);

    area(ws, 3, 3, 3, 4).Merge();
    text(ws, 3, 3, QStringLiteral("年    月    日"));
    look(ws.Cells(3, 3), xlHAlignCenter);

    area(ws, 4, 1, 4, 3).Merge();
    text(ws, 4, 1, QStringLiteral("核算单位："));
    look(ws.Cells(4, 1), xlHAlignLeft);
    text(ws, 4, 6, QStringLiteral("凭证号："));
    look(ws.Cells(4, 6), xlHAlignRight);

    // the ruled part: headings, lines and totals
    const Range ruledPart = area(ws, headRow, 1, totalRow, 6);
    // Goes over the whole ruled part first; the centred headings and the centred total caption are
    // set afterwards and would be lost the other way round.
    look(ruledPart, xlHAlignGeneral);
    // The account column spans B to D in every ruled row, so its text is always written to column
    // 2.
    for (int r = headRow; r <= totalRow; ++r) area(ws, r, 2, r, 4).Merge();
    text(ws, headRow, 1, QStringLiteral("摘    要"));
    text(ws, headRow, 2, QStringLiteral("会计科目"));
    text(ws, headRow, 5, QStringLiteral("借方金额"));
    text(ws, headRow, 6, QStringLiteral("贷方金额"));
    const Range head = area(ws, headRow, 1, headRow, 6);
    head.Font().setBold(true);
    head.setHorizontalAlignment(xlHAlignCenter);
    area(ws, firstLine, 1, totalRow - 1, 4).setWrapText(true);
    area(ws, firstLine, 5, totalRow, 6).setNumberFormat(look::kAmount);
    text(ws, totalRow, 1, QStringLiteral("附单据数      张"));
    text(ws, totalRow, 2, QStringLiteral("合        计"));
    ws.Cells(totalRow, 2).setHorizontalAlignment(xlHAlignCenter);
    for (int c : {5, 6}) {
        const QString col = c == 5 ? QStringLiteral("E") : QStringLiteral("F");
        // With five lines the debit total is =SUM(E6:E10); the range covers the line rows and
        // stops above the total itself.
        ws.Cells(totalRow, c).setFormula(QStringLiteral("=SUM(%1%2:%1%3)").arg(col).arg(firstLine).arg(totalRow - 1));
    }
    area(ws, totalRow, 1, totalRow, 6).Font().setBold(true);
    ruled(ruledPart);
    // These two inner lines come after ruled, which draws everything inside the frame thin.
    area(ws, headRow, 1, headRow, 6).Borders(xlEdgeBottom).setWeight(xlMedium);
    area(ws, totalRow, 1, totalRow, 6).Borders(xlEdgeTop).setWeight(xlMedium);

    area(ws, signRow, 1, signRow, 6).Merge();
    text(ws, signRow, 1,
         QStringLiteral("  财务主管：          记账：          复核：          出纳：          制单："));
    look(ws.Cells(signRow, 1), xlHAlignLeft);
}

// Copies rows 1..rows down, doubling what is there, until lastRow is filled.
void stackDown(Worksheet& ws, int rows, int lastRow) {
    // filled is always a whole number of blocks before a copy, and n never exceeds it, so source
    // and target do not overlap and the pattern goes on unbroken. With 15-row blocks and lastRow
    // 4320 it grows 15, 30, 60 up to 3840, and a last copy of 480 rows finishes. lastRow should be
    // a multiple of the block: 4320 is 288 blocks of 15 or 240 of 18.
    int filled = rows;
    while (filled < lastRow) {
        const int n = std::min(filled, lastRow - filled);
        ws.RowsRange(1, n).Copy(ws.RowsRange(filled + 1, filled + n));
        filled += n;
    }
}

void pageOf(Worksheet& ws, const PrintPaper& p, double side, double end, int lastRow) {
    PageSetup ps = ws.PageSetup();
    ps.setPaperSize(p.paperSize);
    ps.setOrientation(p.orientation);
    // The scale has to stay at 100, because the row heights were worked out for the paper at full
    // size.
    ps.setZoom(100);
    ps.setLeftMargin(side);
    ps.setRightMargin(side);
    ps.setTopMargin(end);
    ps.setBottomMargin(end);
    // The header and footer distances never exceed the page margin: a margin of 36 or 28.8 points
    // gives 21.6, a smaller one is used as it is.
    ps.setHeaderMargin(std::min(end, 21.6));
    ps.setFooterMargin(std::min(end, 21.6));
    ps.setCenterHorizontally(true);
    ps.setPrintArea(QStringLiteral("$A$1:$F$%1").arg(lastRow));
}

void widthsOf(Worksheet& ws, const std::array<double, 6>& w) {
    for (int c = 1; c <= 6; ++c) ws.Columns(c).setColumnWidth(w[std::size_t(c - 1)]);
}

} // namespace

const std::array<PrintPaper, 6>& printPapers() {
    static const std::array<PrintPaper, 6> p = [] {
        std::array<PrintPaper, 6> out;
        // The papers are taken from geometries(), so the list of names, sizes and vouchers per
        // page is kept in one place.
        for (std::size_t i = 0; i < 6; ++i) out[i] = geometries()[i].paper;
        return out;
    }();
    return p;
}

// The first block has to be finished before stackDown runs, since later changes to it would not
// reach the copies.
void pingzhengdayinmuban(Worksheet& ws, const QString& name) {
    const Geometry& g = geometryOf(name);
    widthsOf(ws, g.widths);
    firstBlock(ws, g);
    stackDown(ws, g.blockRows, layout::kPrintTemplateLastRow);
    pageOf(ws, g.paper, g.marginSide, g.marginEnd, layout::kPrintTemplateLastRow);
    ws.setSelection({1, 1, 1, 1}, {1, 1});
}

void pingzhengfengmianmuban(Worksheet& ws, const QString& name) {
    // 01 and 03 print two covers on an A4 page, 02 and 06 one on A5 landscape
    const bool a5 = name.endsWith(QLatin1String("02")) || name.endsWith(QLatin1String("06"));
    const PrintPaper paper{name, a5 ? int(xlPaperA5) : int(xlPaperA4), a5 ? int(xlLandscape) : int(xlPortrait), a5 ? 1 : 2};
    constexpr int kRows = 14;
    const int perPage = paper.perPage;
    widthsOf(ws, {12, 11, 11, 12, 11, 11});
    // title, gap, seven ruled rows, gap rows to the page's share
    const std::vector<int> fixed = {56, 24, 44, 44, 44, 44, 44, 44, 44, 20};
    int used = 0;
    for (int v : fixed) used += v;
    // The 72 points are the two margins of 36 that pageOf gets at the end. On A4 each cover has
    // 1026 / 2 - 2 = 511 pixels; the ten fixed rows use 408, so the four blank rows get 25 each.
    // On A5 landscape they get 13.
    const double roomPx = (paperHeight(paper) - 72) * 96.0 / 72.0;
    const int blank = (int(roomPx / perPage) - 2 - used) / (kRows - int(fixed.size()));
    for (int block = 0; block < perPage; ++block) {
        const int b = block * kRows;
        for (int r = 1; r <= kRows; ++r)
            ws.Rows(b + r).setRowHeight(pt(r <= int(fixed.size()) ? fixed[std::size_t(r - 1)] : blank));
        area(ws, b + 1, 1, b + kRows, 6).setVerticalAlignment(xlVAlignCenter);
        const Range title = area(ws, b + 1, 1, b + 1, 6);
        title.Merge();
        text(ws, b + 1, 1, QStringLiteral("记 账 凭 证 封 面"));
        title.Font().setName(QStringLiteral("宋体"));
        title.Font().setSize(22);
        title.Font().setBold(true);
        title.Font().setUnderline(xlUnderlineStyleDouble);
        title.setHorizontalAlignment(xlHAlignCenter);
        const int top = b + 3;
        const QStringList labels = {QStringLiteral("单位名称"), QStringLiteral("所属期间"), QStringLiteral("凭证号数"),
                                    QStringLiteral("册    数"), QStringLiteral("凭证张数"), QStringLiteral("会计主管"),
                                    QStringLiteral("装订日期")};
        for (int i = 0; i < 7; ++i) {
            text(ws, top + i, 1, labels[i]);
            ws.Cells(top + i, 1).setHorizontalAlignment(xlHAlignCenter);
            ws.Cells(top + i, 1).Font().setBold(true);
        }
        // Five of the seven rows have one wide field in B:F. The rows with index 4 and 5 are split
        // in the loop below into a field in B:C, a second label in D and a field in E:F.
        for (int i : {0, 1, 2, 3, 6}) area(ws, top + i, 2, top + i, 6).Merge();
        // The unit name is read from C3 of the settings sheet, so the cover belongs in a workbook
        // that has a sheet 账套基础信息表.
        ws.Cells(top, 2).setFormula(QStringLiteral("=账套基础信息表!$C$3"));
        text(ws, top + 1, 2, QStringLiteral("            年            月"));
        text(ws, top + 2, 2, QStringLiteral("凭证  第            号  至  第            号"));
        text(ws, top + 3, 2, QStringLiteral("本月共            册        本册是第            册"));
        for (int i : {4, 5}) {
            area(ws, top + i, 2, top + i, 3).Merge();
            area(ws, top + i, 5, top + i, 6).Merge();
            ws.Cells(top + i, 4).Font().setBold(true);
            ws.Cells(top + i, 4).setHorizontalAlignment(xlHAlignCenter);
        }
        text(ws, top + 4, 2, QStringLiteral("              张"));
        text(ws, top + 4, 4, QStringLiteral("附件张数"));
        text(ws, top + 4, 5, QStringLiteral("              张"));
        text(ws, top + 5, 4, QStringLiteral("装 订 人"));
        text(ws, top + 6, 2, QStringLiteral("            年          月          日"));
        area(ws, top, 2, top + 6, 6).setHorizontalAlignment(xlHAlignCenter);
        area(ws, top, 1, top + 6, 6).Font().setSize(12);
        ruled(area(ws, top, 1, top + 6, 6));
    }
    pageOf(ws, paper, 36, 36, perPage * kRows);
    ws.setSelection({1, 1, 1, 1}, {1, 1});
}

QString writePrintWorkbook(const QString& folder) {
    Application app;
    Workbook* wb = app.Add();
    Worksheet& notes = *wb->Sheets(1);
    notes.setName(kPrintWorkbookNotes);
    const QStringList lines = {
        QStringLiteral("凭证打印及报表导出用工作簿"),
        QStringLiteral("数据库账套打印凭证时，程序在本工作簿中按账套的凭证打印纸选项复制隐藏的凭证打印模板，生成工作表“凭证打印”。"),
        QStringLiteral("生成后请在工作表窗口中预览并打印；本工作簿不保存也可以，下次打印会重新生成。"),
        QStringLiteral("导出科目余额表时，程序把隐藏的科目余额表模板复制到一个新工作簿中填写，本工作簿不变。"),
        QStringLiteral("请勿删除或改名隐藏的模板工作表。"),
    };
    for (int i = 0; i < lines.size(); ++i) text(notes, i + 1, 1, lines[i]);
    notes.Cells(1, 1).Font().setBold(true);
    notes.Cells(1, 1).Font().setSize(16);
    notes.Columns(1).setColumnWidth(100);
    Worksheet* last = &notes;
    for (const layout::PrintTemplate& t : layout::printTemplates()) {
        // last holds the newest sheet and is handed to the next addSheet call, so it has to be
        // updated with each sheet added.
        last = wb->addSheet(t.name, nullptr, last);
        pingzhengdayinmuban(*last, t.name);
        last->setVisible(xlSheetHidden);
    }
    // the database balance sheets' export templates
    for (const char* suffix : {"03", "10"}) {
        last = wb->addSheet(statementPlan(QString::fromLatin1(suffix)).sheetName, nullptr, last);
        statementTemplate(*last, QString::fromLatin1(suffix));
        last->setVisible(xlSheetHidden);
    }
    // the database cash-flow statements' export templates; 期末现金余额 is computed here, as
    // the export leaves it and the nets to the template
    for (const char* name : {"现金流量表模板01", "现金流量表模板10"}) {
        last = wb->addSheet(QString::fromUtf8(name), nullptr, last);
        cashFlowTemplate(*last, QString::fromUtf8(name));
        last->setVisible(xlSheetHidden);
    }
    Worksheet& cashFlow01 = *wb->Sheets(QStringLiteral("现金流量表模板01"));
    // Writes =C27+C28 into C29 and the same for D. It runs after cashFlowTemplate has filled the
    // sheet, so these formulas are the ones that stay.
    for (const QString& c : {QStringLiteral("C"), QStringLiteral("D")})
        cashFlow01.RangeA1(c + QStringLiteral("29")).setFormula(QLatin1Char('=') + c + QStringLiteral("27+") + c + QStringLiteral("28"));
    // the database format's 科目余额表 export copies this one into a new workbook
    last = wb->addSheet(QStringLiteral("科目余额表模板"), nullptr, last);
    kemuyuebiaomuban(*last);
    last->setVisible(xlSheetHidden);
    // the database income and activity statements' export templates
    last = wb->addSheet(QStringLiteral("利润表模板03"), nullptr, last);
    lirunbiaomuban03(*last);
    last->setVisible(xlSheetHidden);
    last = wb->addSheet(QStringLiteral("利润表模板11"), nullptr, last);
    lirunbiaomuban11(*last);
    last->setVisible(xlSheetHidden);
    Worksheet* settings = wb->addSheet(QStringLiteral("账套基础信息表"), nullptr, last);
    zhangtaojichuxinxibiao(*settings, 0);
    settings->setVisible(xlSheetHidden);
    // The notes sheet is the only one not hidden, so it has to be the active sheet when the file
    // is saved.
    wb->setActiveSheet(&notes);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(kPrintWorkbook);
    // An earlier workbook of that name in the folder is replaced; the path returned is that of the
    // new file.
    QFile::remove(path);
    wb->SaveAs(path);
    wb->Close(false);
    return path;
}

} // namespace tpl
