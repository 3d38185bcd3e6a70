#pragma once
// Printing a sheet through Qt print support: the sheet's page setup decides paper,
// orientation, margins, scale, page breaks and repeated title rows.

#include "platform/sheet/model.h"

#include <QRectF>
#include <QString>

class QPrinter;

namespace sheetwindow {

// Prints the sheet's print area (or used range), or only `area` when given, onto a printer
// that is already set up for its device (a printer or a PDF file). Paper and orientation
// are taken from the sheet. Returns the number of pages printed; throws SheetError when the
// printer cannot be started.
int printSheet(QPrinter& printer, sheet::Worksheet* ws, const sheet::Area* area = nullptr);

// Prints to a PDF file (written atomically). Throws SheetError with a Chinese message on failure.
int printSheetToPdf(sheet::Worksheet* ws, const QString& pdfPath, const sheet::Area* area = nullptr);

// Where a cell is printed by printSheet (the sheet's print area): its page, from 1, down
// first and then across, and its rectangle (a merged area's, as far as the page holds it)
// in points from the paper's top-left corner. Page 0: the cell is not printed.
struct PrintedCell {
    int page = 0;
    QRectF points;
};
PrintedCell printedCell(sheet::Worksheet* ws, int row, int col);

// The sheet's print command: `copies` copies on the default printer without a dialog.
int printOut(sheet::Worksheet* ws, int copies = 1);

// Makes Worksheet::PrintOut of the application's sheets print on the default printer. The
// program's workbook manager installs it; a tool may install a provider of its own.
void installPrintProvider(sheet::Application* app);

} // namespace sheetwindow
