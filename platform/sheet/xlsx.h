#pragma once
// Reading and writing .xlsx/.xlsm packages into the workbook model.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace sheet {
struct FileStamp;
class Workbook;
class Worksheet;
namespace xlsx {

// Fills an empty workbook from the file; throws SheetError with a Chinese message when the
// file is not a readable package.
void load(Workbook& wb, const QString& path);
// What reading one file may take, so that a small file cannot claim memory or time out of
// proportion to what it holds. The defaults hold the largest account sets with room to spare.
struct ReadLimits {
    qint64 maxInflated = 1LL << 30;         // all parts together, inflated
    long long maxCells = 50'000'000;        // cells of all sheets
    long long maxStrings = 16'000'000;      // entries of the shared string table
    // records of the styles part (fonts, fills, borders, formats ...): spreadsheet programs stop
    // at 64,000 cell formats, and each record read costs its spec, about 100-300 bytes
    long long maxStyles = 1'000'000;
};
void load(Workbook& wb, const QString& path, const ReadLimits& limits);
// Writes the workbook to path atomically (temporary file beside it, flush, rename). The new
// state is built on copies and becomes the model's only once the file is written: a failed
// save throws SheetError and leaves the model as it was. With `expected`, a file at path that
// is no longer that one is not replaced (FileChangedError).
void save(Workbook& wb, const QString& path, const FileStamp* expected = nullptr);
// Workbook::dropMacroProject() on the package the workbook was read from.
bool dropMacroProject(Workbook& wb);
// A fresh sheet part (the DOM a new sheet starts from).
void initSheetDom(Worksheet& ws);
// The names of the file's sheets in order, read from its workbook part alone (nothing else
// of the file is inflated); empty when the file is no readable workbook package.
QStringList sheetNames(const QString& path);

} // namespace xlsx
} // namespace sheet
