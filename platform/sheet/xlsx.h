#pragma once
// Reading and writing .xlsx/.xlsm packages into the workbook model.

#include <QString>

namespace sheet {
class Workbook;
class Worksheet;
namespace xlsx {

// Fills an empty workbook from the file; throws SheetError with a Chinese message when the
// file is not a readable package.
void load(Workbook& wb, const QString& path);
// Writes the workbook to path atomically (temporary file beside it, flush, rename). The new
// state is built on copies and becomes the model's only once the file is written: a failed
// save throws SheetError and leaves the model as it was.
void save(Workbook& wb, const QString& path);
// A fresh sheet part (the DOM a new sheet starts from).
void initSheetDom(Worksheet& ws);

} // namespace xlsx
} // namespace sheet
