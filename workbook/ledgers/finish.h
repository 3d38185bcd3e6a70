#pragma once
// The last touches of a ledger sheet for reading and printing: shaded opening and total
// rows, the tip beside a small ledger, bounded column widths on 数量金额明细账, no empty
// last print page, and the counter-account caption with the quick-jump label.

#include "platform/sheet/model.h"

namespace ledgers {

// What the finishing needs to know of the sheet just written.
struct Finish {
    bool quantitySheet = false;     // 数量金额明细账
    bool generalLedger = false;
    bool chosenYears = false;
    bool threeColumnDetail = false; // the three-column detail ledger (also a leaf asked for as multi-column)
    bool exporting = false;         // the bulk export drives the build
    int columns = 8;                // the ledger's column count
    int entries = 0;                // the rows written from row 6
    int chartRows = 0;              // the rows of 科目设置表's used range
};

// The fill of the opening and total rows and of the quick-jump label.
void shade(const sheet::Range& r);
// Step one, inside the writer: the rows from 6 whose column D holds exactly a label of the
// sheet get the fill across the ledger's columns. The general ledger stays plain.
void shadeLabelRows(sheet::Worksheet& ws, const Finish& f);
// The steps after the print area: tip, widths, last page break, counter-account caption.
void finishSheet(sheet::Worksheet& ws, const Finish& f);

// The texts the steps write.
QStringList tipTexts();
QString counterCaption();
QString counterComment();
QString quickJumpLabel();

} // namespace ledgers
