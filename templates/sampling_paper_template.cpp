/*
 * Lays out an empty voucher-sampling paper on the worksheet it is given, from the title down to
 * the note box. Formatting runs from broad to narrow: font, size and vertical alignment are set
 * for the whole block first, then single areas override them. Row positions of the heading and
 * both tables come from shared constants, and the text below the tables is placed by a running row
 * counter that starts from the last table row.
 */
#include "templates/sampling_paper_template.h"

#include "platform/sheet/model.h"
#include "templates/look.h"

namespace tpl {

using namespace sheet;

namespace {

using look::area;

constexpr int kLastColumn = 14;   // N
constexpr int kHeadingRow = 9;
// Both tables are eight rows high and adjoin: debit 10 to 17, credit 18 to 25. The grid, the
// column formats and the start of the legend all follow from these values.
constexpr int kDebitRow = 10, kCreditRow = 18, kLastTableRow = 25;

void put(Worksheet& ws, int r, int c, const QString& t) { ws.Cells(r, c).setValue(CellValue::text(t)); }

} // namespace

void choupingdigao(Worksheet& ws) {
    // Comes before the other formatting, because the title's size 16 and the note box's top
    // alignment must replace these defaults.
    const Range all = area(ws, 1, 1, 40, kLastColumn);
    all.Font().setName(QStringLiteral("宋体"));
    all.Font().setSize(10);
    all.setVerticalAlignment(xlVAlignCenter);

    const Range title = area(ws, 1, 1, 1, kLastColumn);
    title.Merge();
    put(ws, 1, 1, QStringLiteral("记账凭证抽查表"));
    title.Font().setBold(true);
    title.Font().setSize(16);
    title.setHorizontalAlignment(xlHAlignCenter);
    title.setRowHeight(30);

    // the unit follows the account set's own name
    area(ws, 2, 1, 2, 8).Merge();
    // C3 holds the parameter of item 1 on that sheet. The sheet name is part of the formula text,
    // so it must match the real one exactly.
    ws.Cells(2, 1).setFormula(QStringLiteral("=\"被审计单位：\"&账套基础信息表!$C$3"));
    area(ws, 2, 12, 2, kLastColumn).Merge();
    put(ws, 2, 12, QStringLiteral("索引号："));
    put(ws, 3, 1, QStringLiteral("会计期间："));
    put(ws, 4, 1, QStringLiteral("编制人：  日期："));
    put(ws, 5, 1, QStringLiteral("复核人：  日期："));
    for (int r = 3; r <= 5; ++r) area(ws, r, 1, r, 8).Merge();

    put(ws, 7, 5, QStringLiteral("借方发生额合计："));
    put(ws, 7, 7, QStringLiteral("贷方发生额合计："));
    for (int c : {5, 7}) ws.Cells(7, c).setHorizontalAlignment(xlHAlignRight);
    // F7 and H7 get only their format here; the values stay empty beside the captions in E7 and
    // G7.
    for (int c : {6, 8}) {
        ws.Cells(7, c).setNumberFormat(look::kAmount);
        ws.Cells(7, c).Font().setBold(true);
    }

    const QStringList heads = {QStringLiteral("序号"),     QStringLiteral("日期"),      QStringLiteral("凭证号"),
                               QStringLiteral("摘要"),     QStringLiteral("对方科目"),  QStringLiteral("金额"),
                               QStringLiteral("附件张数"), QStringLiteral("备注"),      QStringLiteral("抽查方向"),
                               QStringLiteral("核对内容1"), QStringLiteral("核对内容2"), QStringLiteral("核对内容3"),
                               QStringLiteral("核对内容4"), QStringLiteral("核对内容5")};
    // Needs exactly one heading per column, 14 for A to N, since the list is indexed by column
    // number less one.
    for (int c = 1; c <= kLastColumn; ++c) put(ws, kHeadingRow, c, heads[c - 1]);
    const Range head = area(ws, kHeadingRow, 1, kHeadingRow, kLastColumn);
    head.Font().setBold(true);
    head.setHorizontalAlignment(xlHAlignCenter);
    head.setWrapText(true);
    head.Interior().setColor(look::kHeadFill);
    head.setRowHeight(28);

    // the two tables; the paper lists its lines from the first row of each
    const Range table = area(ws, kDebitRow, 1, kLastTableRow, kLastColumn);
    look::grid(area(ws, kHeadingRow, 1, kLastTableRow, kLastColumn));
    table.setRowHeight(20);
    area(ws, kDebitRow, 6, kLastTableRow, 6).setNumberFormat(look::kAmount);
    area(ws, kDebitRow, 1, kLastTableRow, 1).setHorizontalAlignment(xlHAlignCenter);
    area(ws, kDebitRow, 9, kLastTableRow, kLastColumn).setHorizontalAlignment(xlHAlignCenter);
    // Each side numbers its own first two rows, 10 and 11 for debit, 18 and 19 for credit. The
    // ticks fill J to N, one column for each of the five checks.
    for (const auto& [first, side] : {std::pair{kDebitRow, QStringLiteral("借方抽查")}, std::pair{kCreditRow, QStringLiteral("贷方抽查")}}) {
        ws.Cells(first, 1).setValue(CellValue::number(1));
        ws.Cells(first + 1, 1).setValue(CellValue::number(2));
        put(ws, first, 9, side);
        area(ws, first, 10, first, kLastColumn).setValue(CellValue::text(QStringLiteral("√")));
    }

    int r = kLastTableRow + 2;
    put(ws, r++, 1, QStringLiteral("核对内容说明："));
    const char* checks[] = {"原始凭证是否齐全", "记账凭证与原始凭证是否相符", "账务处理是否正确", "是否经授权批准",
                            "是否记录于恰当期间"};
    // With k = 0 this gives "1、原始凭证是否齐全；". The numbers match the headings 核对内容1 to 核对内容5.
    for (int k = 0; k < 5; ++k) put(ws, r++, 1, QStringLiteral("%1、%2；").arg(k + 1).arg(QString::fromUtf8(checks[k])));
    ++r;
    put(ws, r++, 1, QStringLiteral("抽样方法："));
    put(ws, r++, 1, QStringLiteral("借方、贷方分别抽查：发生额不超过6笔的全部抽查；超过6笔的，按金额绝对值由大到小抽取必抽项，"));
    put(ws, r++, 1, QStringLiteral("笔数按发生笔数分档确定（7至28笔），其余各笔中随机抽取至多两倍于必抽项的笔数（低于抽样金额下限的不抽）。"));
    ++r;
    // Counting from row 27, the legend, the sampling rule and two blank rows bring r to 38, so the
    // box covers rows 38 to 41.
    const Range box = area(ws, r, 1, r + 3, kLastColumn);
    box.Merge();
    put(ws, r, 1, QStringLiteral("审计说明："));
    box.setVerticalAlignment(xlVAlignTop);
    box.setWrapText(true);
    look::grid(box);

    // G holds the credit total's caption as E the debit one's
    const double widths[kLastColumn] = {6, 10, 10, 26, 16, 14, 16, 10, 9, 8, 8, 8, 8, 8};
    for (int c = 1; c <= kLastColumn; ++c) ws.Columns(c).setColumnWidth(widths[c - 1]);

    PageSetup ps = ws.PageSetup();
    ps.setOrientation(xlLandscape);
    ps.setPaperSize(xlPaperA4);
    // Turns off fixed scaling so that the fit to one page wide applies; the zero for height lets
    // the paper run over as many pages as it needs.
    ps.setZoom(0);
    ps.setFitToPagesWide(1);
    ps.setFitToPagesTall(0);
    ps.setPrintTitleRows(QStringLiteral("$1:$%1").arg(kHeadingRow));
    ps.setCenterFooter(QStringLiteral("第 &P 页 共 &N 页"));
}

} // namespace tpl
