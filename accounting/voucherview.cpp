/*
 * Works out the viewer's grid layout and completes a viewer record. finishViewer reads debit,
 * credit and day from the record, so they must be set before the call.
 */
#include "accounting/voucherview.h"

#include "platform/vb/vb.h"

namespace vouchers {

ViewerGridLayout viewerGridLayout(bool maximised, double screenWidth, double screenHeight) {
    ViewerGridLayout l;
    if (maximised) {
        l.width = screenWidth - 1425;
        l.height = screenHeight - 2295;
        // Widens only when screenWidth is above 1425 + 14415 + 3500 = 19340; otherwise
        // columnWidths stays empty in a maximised window.
        if (l.width - 14415 > 3500) l.columnWidths = {{1, 6000}, {3, 5000}};
        l.rowHeight = 450;
    } else {
        for (int c = 0; c < 6; ++c) l.columnWidths.push_back({c, kViewerWidths[c]});
    }
    return l;
}

void finishViewer(ViewerContent& v, std::vector<QStringList> lines, int year, int month, bool numberTotalRow) {
    v.lines = int(lines.size());
    const QString dr = vb::Format(v.debit.toDouble(), QStringLiteral("Standard"));
    const QString cr = vb::Format(v.credit.toDouble(), QStringLiteral("Standard"));
    // Three lines put the total in grid row 9, below five blank rows; nine lines put it in row 10,
    // numbered 10 on request.
    if (v.lines <= 8) {
        lines.resize(8, QStringList{QString(), QString(), QString(), QString(), QString(), QString()});
        lines.push_back({QString(), kTotalsText, QString(), QString(), dr, cr});
    } else {
        lines.push_back({numberTotalRow ? QString::number(v.lines + 1) : QString(), kTotalsText, QString(), QString(), dr, cr});
    }
    v.rows = std::move(lines);
    if (v.debit != v.credit) v.warning = kUnbalancedWarning;
    v.dateLabel = QStringLiteral("%1  年  %2  月  %3 日").arg(year).arg(month).arg(v.day);
}

} // namespace vouchers
