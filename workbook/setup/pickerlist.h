#pragma once
// The account picker list kemushaixuan (code, name, full name, code Tab full name), rebuilt
// from 科目设置表 whenever the chart was replaced or copied in: the initialisation, the
// upgrade, the account copy of older workbooks.

#include "platform/sheet/model.h"

#include <QString>
#include <optional>
#include <vector>

namespace setup {

// One row of the list.
struct PickerEntry {
    sheet::CellValue code;     // as 科目设置表 holds it (number or text)
    QString name;
    QString fullName;          // the names of levels 1 .. L-1 above and its own, joined by "-"
    QString codeAndFullName;   // the code's text, a Tab and the full name
};

struct PickerListOptions {
    int lastChartRow = 8000;   // 科目设置表 is read from row 3 to this row at most
    int maxLevel = 6;          // rows of a deeper (or no) level leave their list row empty
};

// The list of a chart block (rows from 1 = sheet row 1, columns A to C at least): one entry
// per row from 3 down to the row before the first empty A (or lastChartRow); nullopt for a
// row whose level (B) is not a whole number from 1 to maxLevel.
std::vector<std::optional<PickerEntry>> pickerEntries(const sheet::Block& chart, const PickerListOptions& options = {});

// Rewrites kemushaixuan from the workbook's 科目设置表: clears A2:D6000 (and any longer old
// list) and writes the entries from A2 in one block. Returns the rows written. Throws
// sheet::SheetError naming the sheet when 科目设置表 or kemushaixuan is missing; nothing is
// written then.
int rebuildPickerList(sheet::Workbook& wb, const PickerListOptions& options = {});

} // namespace setup
