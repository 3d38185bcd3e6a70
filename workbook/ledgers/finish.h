#pragma once
// The last touches of a ledger sheet for reading and printing: shaded opening and total
// rows, the tip beside a small ledger, bounded column widths on 数量金额明细账, no empty
// last print page, and the counter-account caption with the quick-jump label (the older
// builders: a one-line tip and a quick-jump column of month links).

#include "platform/sheet/model.h"

namespace ledgers {

// What the finishing needs to know of the sheet just written.
struct Finish {
    bool quantitySheet = false;     // 数量金额明细账
    bool generalLedger = false;
    bool chosenYears = false;
    bool threeColumnDetail = false; // the three-column detail ledger (also a leaf asked for as multi-column)
    bool exporting = false;         // the bulk export drives the build
    bool legacy = false;            // the older builders' finishing: J8 tip, quick-jump column
    int columns = 8;                // the ledger's column count
    int entries = 0;                // the rows written from row 6
    int chartRows = 0;              // the rows of 科目设置表's used range
};

// The heading's captions on paper: the unit line (A2) and the account line (A3) within the
// columns before the period cell's, wrapped in a taller row or smaller where a long name
// would run on under the period; the unit of measure or currency (K3), where there is one,
// within the columns after the period, right-aligned and smaller where it must be.
void fitHeading(sheet::Worksheet& ws, const QString& periodCell);
// The fill of the opening and total rows and of the quick-jump label.
void shade(const sheet::Range& r);
// Step one, inside the writer: the rows from 6 whose column D holds exactly a label of the
// sheet get the fill across the ledger's columns. The general ledger stays plain.
void shadeLabelRows(sheet::Worksheet& ws, const Finish& f);
// The steps after the print area: tip, widths, the rows' texts fitted in their columns,
// last page break, counter-account caption.
void finishSheet(sheet::Worksheet& ws, const Finish& f);

// The older builders' quick-jump column on 明细账: K4 "快速直达", then from row 6 down one
// entry per change of column A (A's value, linked to that row) and "最 后" linked to the
// first empty A, which ends the scan (none when A runs to row 10000); K4 to the last entry
// ruled, centred and shaded. Returns the last entry's row (4 when none).
int quickJumpColumn(sheet::Worksheet& ws);

// The texts the steps write.
QStringList tipTexts();
QString counterCaption();
QString counterComment();
QString quickJumpLabel();
QString legacyTipText();
QString quickJumpEnd();

} // namespace ledgers
