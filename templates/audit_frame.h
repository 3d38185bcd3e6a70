#pragma once
// The frame every sheet of the audit papers' templates shares: the firm line the run stamps
// over, the title, the header lines that show the cover's values by formula, the headings,
// the item rows with their 合计, the boxes 审计说明 and 审计结论, and the print set-up. The
// family workbooks build their sheets from these.

#include "platform/sheet/model.h"

#include <QString>
#include <QStringList>

namespace tpl::auditframe {

// The cover sheet every papers workbook starts with.
inline const QString kCover = QStringLiteral("BI");
// A1 of every paper: the run replaces it by the firm's name.
inline const QString kFirmPlaceholder = QStringLiteral("××会计师事务所");
// Amounts: zero shows as nothing.
inline const QString kAmountFormat = QStringLiteral("#,##0.00;-#,##0.00;");
// The first row of a paper's headings.
constexpr int kHeadingRow = 8;

// What the header of a paper names.
struct Paper {
    QString index;        // "SA1": shown as 索引号 in row 3
    QString title;        // row 2
    QString account;      // row 4 "项目："
    int lastColumn = 6;   // the frame spans A to this column
};

// Rows 1-7 (firm, title, unit and index, item and cut-off, preparer, reviewer, unit of amounts),
// 宋体 10 pt over the frame's columns.
// A text written into one cell.
void text(sheet::Worksheet& ws, int r, int c, const QString& t);

void frame(sheet::Worksheet& ws, const Paper& p);
// One row of headings at `row` from column A, bold, centred, ruled; returns the next row.
int headings(sheet::Worksheet& ws, int row, const QStringList& heads);
// A table of `items` ruled item rows from `firstRow` with its 合计 row under them; the amount
// columns take the amount format and their 合计 sums the item rows (rows inserted inside the
// range extend it). A non-zero `depthColumn` (hidden) holds each row's depth as the paper
// fills it: rows of depth 2 or more stay out of the total, so parent and children count once.
// Returns the 合计 row.
int table(sheet::Worksheet& ws, int firstRow, int items, int lastColumn, const QList<int>& amountColumns,
          int depthColumn = 0);
// The boxes 审计说明 and 审计结论 from `row`; returns the row after them.
int remarks(sheet::Worksheet& ws, int row, int lastColumn);
// A4, portrait or landscape by the columns' width, one page wide, the heading rows repeated,
// the page footer.
void print(sheet::Worksheet& ws, int lastColumn, int lastRow, int firstHeadingRow, int lastHeadingRow);
// A4 portrait, one page wide and `pagesTall` high, no heading rows: a letter or a fixed form.
void fixedPage(sheet::Worksheet& ws, int lastColumn, int lastRow, int pagesTall);
// Column widths from A.
void widths(sheet::Worksheet& ws, const QList<double>& w);

// The three kinds of paper, each a whole sheet in the frame.
// 审定表: 项目, 期末未审数 (by formula from `detailTotal`, such as "SA1!$B$20"), 账项调整 and
// 重分类调整 (借方, 贷方), 期末审定数, 上期末审定数, 索引号.
void leadSheet(sheet::Worksheet& ws, const Paper& p, const QString& detailTotal, const QString& detailIndex);
// 检查情况表: headings in rows 10-11, lines 12-25 (A 日期, B 凭证号, C 摘要, D 借/贷,
// E 对方科目, F 金额, G-K 核对内容1-5, L 备注), 借方合计 and 贷方合计 in rows 26-27 and the
// checks' legend below.
void checkSheet(sheet::Worksheet& ws, const Paper& p);
// A blank form: the frame, the headings and a ruled table of `items` rows with its 合计.
// Returns the 合计 row.
int blankSheet(sheet::Worksheet& ws, const Paper& p, const QStringList& heads, const QList<double>& columnWidths,
               const QList<int>& amountColumns, int items = 10);

} // namespace tpl::auditframe
