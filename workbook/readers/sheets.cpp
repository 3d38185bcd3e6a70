#include "workbook/readers/sheets.h"

namespace readers {

SheetColumns::SheetColumns(sheet::Worksheet& ws, const std::vector<int>& columns) {
    const sheet::Range used = ws.UsedRange();
    rows_ = used.Row() + used.RowsCount() - 1;
    for (int c : columns) {
        slot_.insert(c, int(blocks_.size()));
        blocks_.push_back(ws.Cells(1, c).Resize(rows_, 1).Values());
    }
}

const sheet::CellValue& SheetColumns::at(int row, int column) const {
    static const sheet::CellValue kEmpty;
    const auto it = slot_.constFind(column);
    if (it == slot_.cend() || row < 1 || row > rows_) return kEmpty;
    return blocks_[std::size_t(*it)](row, 1);
}

bool SheetColumns::isDate(int row, int column) const {
    const auto it = slot_.constFind(column);
    if (it == slot_.cend() || row < 1 || row > rows_) return false;
    return blocks_[std::size_t(*it)].isDate(row, 1);
}

bool SheetColumns::set(int row, int column, const sheet::CellValue& v) {
    const auto it = slot_.constFind(column);
    if (it == slot_.cend() || row < 1 || row > rows_) return false;
    blocks_[std::size_t(*it)](row, 1) = v;
    return true;
}

} // namespace readers
