#pragma once
// The longest text and formula a cell holds, and the refusal of a longer one: every text and
// every formula entered into a cell passes here before the cell changes, so no writer leaves a
// cell that no spreadsheet program could open.

#include "platform/sheet/address.h"
#include "platform/sheet/formula/formula.h"
#include "platform/sheet/sheeterror.h"

#include <QString>

namespace sheet {

class Workbook;
class Worksheet;

// The longest text a cell holds in every spreadsheet program.
constexpr int kMaxCellText = 32767;

// A cell holding a longer text than that, as a file or a calculation can leave one.
struct OverlongText {
    const Worksheet* sheet = nullptr;
    CellRef cell;
    qsizetype length = 0;
    explicit operator bool() const { return sheet != nullptr; }
};
// The first such cell of `only`, or of every sheet when it is null, row by row; none when
// every text fits. Costs a look at the lengths of the workbook's texts unless one is too long.
OverlongText findOverlongText(const Workbook& wb, const Worksheet* only = nullptr);

// Throws SheetError naming the sheet and the cell when `text` is longer than kMaxCellText.
inline void checkCellText(const QString& sheetName, int row, int col, const QString& text) {
    if (text.size() <= kMaxCellText) [[likely]]
        return;
    throw SheetError(QStringLiteral("工作表“%1”的单元格 %2%3 要写入的文字有 %4 个字符，超过了一个单元格最多容纳的 %5 个字符，没有写入。")
                         .arg(sheetName, columnName(col))
                         .arg(row)
                         .arg(text.size())
                         .arg(kMaxCellText));
}

// Throws SheetError naming the sheet and the cell when a formula's text (without its '=') is
// longer than spreadsheet programs hold: written, it would make a file they refuse. A formula
// a file brings is kept as it is, whatever its length, and written back so.
inline void checkFormulaText(const QString& sheetName, int row, int col, const QString& formula) {
    if (formula.size() <= formula::kMaxFormulaLength) [[likely]]
        return;
    throw SheetError(QStringLiteral("工作表“%1”的单元格 %2%3 要写入的公式有 %4 个字符，超过了一个公式最多的 %5 个字符，没有写入。")
                         .arg(sheetName, columnName(col))
                         .arg(row)
                         .arg(formula.size())
                         .arg(formula::kMaxFormulaLength));
}

} // namespace sheet
