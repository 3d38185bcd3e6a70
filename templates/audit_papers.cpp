/*
 * Builds the audit template workbooks in a folder, a papers workbook for each family and then the
 * project record. For a family, papersOf gathers the sheet descriptors, writePapers adds a sheet
 * per descriptor and runs its maker on it, and BI then fills the cover from the same list, so
 * contents and tabs agree. Lead sheets reach their detail sheets through formulas holding a sheet
 * name and a fixed cell, so the row layout of a detail and the address in its lead have to change
 * together.
 */
#include "templates/audit_papers.h"

#include "templates/audit_equity_expenses.h"
#include "templates/audit_frame.h"
#include "templates/audit_noncurrent.h"
#include "templates/audit_liabilities.h"
#include "templates/audit_receivables.h"
#include "templates/audit_inventory.h"
#include "templates/look.h"

#include <QDir>
#include <algorithm>
#include <QFile>

namespace tpl {

using sheet::CellValue;
using namespace auditframe;

namespace {


// The cover: the project header the run stamps (B5-B7, D6-D7, F6-F7, B10, D10) and the
// contents from row 13, one line per paper sheet of the workbook.
void BI(sheet::Worksheet& ws, const QList<std::pair<QString, QString>>& contents) {
    // The frame comes first because it lays down the paper header that the next lines take apart;
    // drawn later, it would put that header back over the cover's own cells.
    frame(ws, {QString(), QStringLiteral("审计工作底稿封面"), QString(), 6});
    // the cover shows its own cells, not the header lines of a paper
    for (int r = 3; r <= 7; ++r) look::area(ws, r, 1, r, 6).UnMerge();
    // This empties A3:F7, where most of the captions go, so it has to run before they are written.
    look::area(ws, 3, 1, 7, 6).ClearContents();
    const std::initializer_list<std::tuple<int, int, QString>> captions = {
        {5, 1, QStringLiteral("审计业务类型：")}, {6, 1, QStringLiteral("被审计单位：")},
        {7, 1, QStringLiteral("财务报表截止日：")}, {6, 3, QStringLiteral("编制人：")},
        {7, 3, QStringLiteral("编制日期：")},     {6, 5, QStringLiteral("复核人：")},
        {7, 5, QStringLiteral("复核日期：")},     {9, 1, QStringLiteral("外勤工作时间")},
        {10, 1, QStringLiteral("外勤开始日期：")}, {10, 3, QStringLiteral("外勤结束日期：")}};
    for (const auto& [r, c, caption] : captions) {
        text(ws, r, c, caption);
        ws.Cells(r, c).setHorizontalAlignment(sheet::xlHAlignRight);
    }
    ws.Cells(9, 1).Font().setBold(true);
    // the values line up on the left, a field-work date the record holds as a date too
    for (const auto& [r, c] : std::initializer_list<std::pair<int, int>>{{5, 2}, {6, 2}, {7, 2}, {6, 4}, {7, 4}, {6, 6}, {7, 6}, {10, 2}, {10, 4}}) {
        // Text format keeps a value stamped later as it was written, so a date such as 2030-12-31
        // is not turned into a serial number.
        ws.Cells(r, c).setNumberFormat(QStringLiteral("@"));
        ws.Cells(r, c).setHorizontalAlignment(sheet::xlHAlignLeft);
        ws.Cells(r, c).Borders(sheet::xlEdgeBottom).setLineStyle(sheet::xlContinuous);
    }
    text(ws, 12, 1, QStringLiteral("底稿目录"));
    ws.Cells(12, 1).Font().setBold(true);
    headings(ws, 13, {QStringLiteral("索引号"), QStringLiteral("底稿名称")});
    look::area(ws, 13, 2, 13, 6).Merge();
    int r = 14;
    // Each paper takes one row from 14 on, and r ends one past the last: three papers fill rows 14
    // to 16 and leave r at 17.
    for (const auto& [index, name] : contents) {
        text(ws, r, 1, index);
        text(ws, r, 2, name);
        look::area(ws, r, 2, r, 6).Merge();
        look::grid(look::area(ws, r, 1, r, 6));
        ++r;
    }
    // A and C wide enough for their longest captions, 财务报表截止日： and 外勤结束日期：
    widths(ws, {18, 22, 16, 18, 12, 18});
    // The page ends at the last contents row, r - 1. With no papers that is 13, the heading row
    // itself.
    print(ws, 6, std::max(r - 1, 13), 13, 13);
}

// Shared by CC1 and CC2. The {5, 6} in both makers are the 1-based positions of 借方金额 and 贷方金额 in
// this list, so a column inserted before them shifts those numbers, and the widths need a matching
// entry.
const QStringList kAdjustmentHeads = {QStringLiteral("序号"), QStringLiteral("索引号"), QStringLiteral("调整内容及原因"),
                                      QStringLiteral("科目名称"), QStringLiteral("借方金额"), QStringLiteral("贷方金额"),
                                      QStringLiteral("备注")};
const QList<double> kAdjustmentWidths = {6, 9, 30, 20, 14, 14, 12};

void CC1(sheet::Worksheet& ws) {
    blankSheet(ws, {QStringLiteral("CC1"), QStringLiteral("账项调整分录汇总表"), QStringLiteral("账项调整"), 0},
               kAdjustmentHeads, kAdjustmentWidths, {5, 6}, 15);
}

void CC2(sheet::Worksheet& ws) {
    blankSheet(ws, {QStringLiteral("CC2"), QStringLiteral("重分类调整分录汇总表"), QStringLiteral("重分类调整"), 0},
               kAdjustmentHeads, kAdjustmentWidths, {5, 6}, 15);
}

// Shared by SA1 and SB1, whose {2, 3, 4} mark the three amount columns. 变动比例 in column 5 stays out
// of them because ratios do not add up to a meaningful total.
const QStringList kDetailHeads = {QStringLiteral("项目"), QStringLiteral("本期未审数"), QStringLiteral("上期审定数"),
                                  QStringLiteral("变动额"), QStringLiteral("变动比例"), QStringLiteral("备注")};
const QList<double> kDetailWidths = {26, 16, 16, 16, 10, 16};

// The detail's 合计 row, which the lead's 期末未审数 shows.
int detailTotalRow() { return kHeadingRow + 1 + 12; }

// The 12 item rows passed here are the same 12 that detailTotalRow adds; changing one alone would
// make the lead's formula point at an item row or below the total.
void SA1(sheet::Worksheet& ws) {
    blankSheet(ws, {QStringLiteral("SA1"), QStringLiteral("营业收入明细表"), QStringLiteral("营业收入"), 0}, kDetailHeads,
               kDetailWidths, {2, 3, 4}, 12);
}

void SA(sheet::Worksheet& ws) {
    // The formula text becomes SA1!$B$ followed by the total row, column B being 本期未审数 in
    // kDetailHeads.
    leadSheet(ws, {QStringLiteral("SA"), QStringLiteral("营业收入审定表"), QStringLiteral("营业收入"), 9},
              QStringLiteral("SA1!$B$%1").arg(detailTotalRow()), QStringLiteral("SA1"));
}

void SB1(sheet::Worksheet& ws) {
    blankSheet(ws, {QStringLiteral("SB1"), QStringLiteral("营业成本明细表"), QStringLiteral("营业成本"), 0}, kDetailHeads,
               kDetailWidths, {2, 3, 4}, 12);
}

void SB(sheet::Worksheet& ws) {
    leadSheet(ws, {QStringLiteral("SB"), QStringLiteral("营业成本审定表"), QStringLiteral("营业成本"), 9},
              QStringLiteral("SB1!$B$%1").arg(detailTotalRow()), QStringLiteral("SB1"));
}

QList<PaperSheet> papersOf(int family) {
    QList<PaperSheet> s;
    // Family 1 goes without the two adjustment summaries; in the other families they come first,
    // right after the cover.
    if (family != 1) {
        s << PaperSheet{QStringLiteral("CC1"), QStringLiteral("账项调整分录汇总表"), CC1}
          << PaperSheet{QStringLiteral("CC2"), QStringLiteral("重分类调整分录汇总表"), CC2};
    }
    // Collected apart from s so that the sort cannot move CC1 and CC2 from the front. It compares
    // only the first two characters and is stable, so sheets of one account keep the order of
    // their source list: ZM3 stays behind ZM2, while ZY, listed before ZO, ends up after ZX.
    QList<PaperSheet> papers;
    if (family == 1) papers << cashAndReceivableSheets() << inventory::inventorySheets();
    if (family == 2) papers << investmentAndTaxSheets() << nonCurrentAssetSheets();
    if (family == 3) papers << liabilityPapers();
    if (family == 4) papers << auditequity::equityPapers();
    if (family == 6) papers << auditequity::expensePapers();
    // each account's papers together, in index order (ZM before ZO … ZY)
    std::stable_sort(papers.begin(), papers.end(),
                     [](const PaperSheet& x, const PaperSheet& y) { return x.index.left(2) < y.index.left(2); });
    s << papers;
    // These are appended after the sort and already stand in index order, each lead before its
    // detail.
    if (family == 5) {
        s << PaperSheet{QStringLiteral("SA"), QStringLiteral("营业收入审定表"), SA}
          << PaperSheet{QStringLiteral("SA1"), QStringLiteral("营业收入明细表"), SA1}
          << PaperSheet{QStringLiteral("SB"), QStringLiteral("营业成本审定表"), SB}
          << PaperSheet{QStringLiteral("SB1"), QStringLiteral("营业成本明细表"), SB1};
    }
    return s;
}

QString save(sheet::Workbook* wb, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name);
    // An earlier file of the same name is deleted before saving; on a first run there is nothing
    // to remove and the call merely returns false.
    QFile::remove(path);
    wb->SaveAs(path);
    wb->Close(false);
    return path;
}

QString writePapers(const QString& folder, int family) {
    sheet::Application app;
    sheet::Workbook* wb = app.Add();
    sheet::Worksheet* cover = wb->Sheets(1);
    cover->setName(kCover);
    const QList<PaperSheet> papers = papersOf(family);
    QList<std::pair<QString, QString>> contents;
    for (const PaperSheet& m : papers) {
        // Placing the new sheet after the current last one keeps the tabs in list order. It gets
        // its index as its name before make runs, which the shared makers rely on to find their
        // own table entry.
        sheet::Worksheet* ws = wb->addSheet(m.index, nullptr, wb->Sheets(wb->SheetCount()));
        m.make(*ws);
        // Only the papers are hidden; the cover stays visible, and Excel requires at least one
        // visible sheet in a workbook.
        ws->setVisible(false);
        contents << std::pair{m.index, m.name};
    }
    BI(*cover, contents);
    wb->setActiveSheet(cover);
    return save(wb, folder, auditPapersFileName(family));
}

// The record: captions in A, values in B as text; the run and the project window use only
// column B of the rows of the fields.
QString writeRecord(const QString& folder) {
    sheet::Application app;
    sheet::Workbook* wb = app.Add();
    sheet::Worksheet& ws = *wb->Sheets(1);
    ws.setName(kAuditRecordSheet);
    look::area(ws, 1, 1, 21, 2).Font().setName(QStringLiteral("宋体"));
    look::area(ws, 1, 1, 1, 2).Merge();
    text(ws, 1, 1, QStringLiteral("审计项目基本信息"));
    ws.Cells(1, 1).Font().setBold(true);
    ws.Cells(1, 1).Font().setSize(14);
    ws.Cells(1, 1).setHorizontalAlignment(sheet::xlHAlignCenter);
    // The row numbers are the record's layout, since values are read from column B by row; moving
    // a caption moves its field. Rows 11 to 12 and 17 to 20 are skipped here because the merged
    // heading and the note below occupy them.
    const QList<std::pair<int, QString>> captions = {
        {2, QStringLiteral("被审计单位名称：")}, {3, QStringLiteral("审计业务类型：")}, {4, QStringLiteral("财务报表截止日：")},
        {5, QStringLiteral("编制人：")},         {6, QStringLiteral("编制日期：")},     {7, QStringLiteral("复核人：")},
        {8, QStringLiteral("复核日期：")},       {9, QStringLiteral("外勤开始日期：")}, {10, QStringLiteral("外勤结束日期：")},
        {13, QStringLiteral("函证回函地址：")},   {14, QStringLiteral("回函联系人姓名：")}, {15, QStringLiteral("回函联系人电话：")},
        {16, QStringLiteral("回函联系人部门：")}, {21, QStringLiteral("会计师事务所名称：")}};
    for (const auto& [r, caption] : captions) {
        text(ws, r, 1, caption);
        ws.Cells(r, 2).setNumberFormat(QStringLiteral("@"));
        look::grid(look::area(ws, r, 1, r, 2));
    }
    look::area(ws, 11, 1, 12, 2).Merge();
    text(ws, 11, 1, QStringLiteral("函证回函信息"));
    ws.Cells(11, 1).Font().setBold(true);
    ws.Cells(11, 1).setHorizontalAlignment(sheet::xlHAlignCenter);
    // The merge spans both columns and four rows to give the long note room to wrap, and it ends
    // just above the last field in row 21.
    look::area(ws, 17, 1, 20, 2).Merge();
    text(ws, 17, 1, QStringLiteral("说明：本表B列由审计项目基本信息录入窗口读取和写入，每次生成底稿时按B列的内容填写底稿封面和表头；"
                                   "请在软件窗口中修改，不要改动A列和本表的行次。"));
    ws.Cells(17, 1).setWrapText(true);
    ws.Cells(17, 1).setVerticalAlignment(sheet::xlVAlignTop);
    ws.Columns(1).setColumnWidth(22);
    ws.Columns(2).setColumnWidth(48);
    return save(wb, folder, kAuditRecordTemplate);
}

} // namespace

// The number is padded with zeros to two digits, so family 3 gives 03digao.xlsx.
QString auditPapersFileName(int family) { return QStringLiteral("%1digao.xlsx").arg(family, 2, 10, QLatin1Char('0')); }

QList<int> auditPaperFamilies() { return {1, 2, 3, 4, 5, 6}; }

// Missing parent folders are created too, and an existing folder is fine. The returned paths
// follow the family order, with the record last.
QStringList writeAuditTemplates(const QString& folder) {
    QDir().mkpath(folder);
    QStringList written;
    for (int family : auditPaperFamilies()) written << writePapers(folder, family);
    written << writeRecord(folder);
    return written;
}

} // namespace tpl
