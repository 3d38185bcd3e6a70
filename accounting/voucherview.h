#pragma once
// What the voucher list and the voucher viewer of both formats show alike: the list's grid
// format and colours, the viewer's record, its grid layout and the rest of a viewer whose
// lines are known. Each format reads its own lines.

#include "common/amount.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace vouchers {

inline constexpr int kBandColor = 15130800;
inline constexpr int kHighlightColor = 8438015;
inline constexpr int kFilterBandColor = 14737632;
inline const QString kListFormat = QStringLiteral("^序号|^日期|^凭证号|<摘    要|<科目代码|<科目名称|>借   方|>贷   方");
inline const int kListWidths[8] = {600, 1300, 1000, 5000, 1600, 4000, 2000, 2000};

// The voucher viewer's content.
struct ViewerContent {
    std::vector<QStringList> rows;  // grid rows 1.., six cells each, totals included
    common::Amount debit, credit;   // the lines' totals
    int day = 0;
    int lines = 0;
    QString warning;                // "借贷不平，请检查！" or empty
    QString dateLabel;
};
inline const QString kViewerFormat = QStringLiteral("^ |<摘    要|<科目代码|<科目名称|>借方金额|>贷方金额");
inline const QString kTotalsText = QStringLiteral("                  合     计  ");
inline const int kViewerWidths[6] = {450, 4000, 1800, 3600, 2000, 2000};
// The viewer's grid in the normal or the maximised window on a screen of that size (twips):
// its place, the column widths it sets (maximised, 摘要 and 科目名称 widen only when the grid
// is more than 3500 wider than designed) and the height of its rows below the header.
struct ViewerGridLayout {
    double left = 720, top = 1250, width = 14415, height = 6735;
    std::vector<std::pair<int, int>> columnWidths;   // column, twips
    int rowHeight = 680;
};
ViewerGridLayout viewerGridLayout(bool maximised, double screenWidth, double screenHeight);

inline const QString kUnbalancedWarning = QStringLiteral("借贷不平，请检查！");
// The rest of a viewer whose line rows, totals and day are known: the rows padded to eight,
// the total row (numbered n + 1 above eight lines when `numberTotalRow`), the warning and
// the date caption.
void finishViewer(ViewerContent& v, std::vector<QStringList> lines, int year, int month, bool numberTotalRow);

} // namespace vouchers
