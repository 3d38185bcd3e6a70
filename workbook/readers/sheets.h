#pragma once
// A sheet's columns read once as blocks of values: the form every report reads 科目设置表,
// 凭证表 and the item sheets in.

#include "platform/sheet/model.h"

#include <QHash>
#include <vector>

namespace readers {

// Columns of one sheet's used range, each read as one block (rows from 1, so a block row
// is the sheet row). Only the columns asked for are fetched; any other reads as empty.
class SheetColumns {
public:
    SheetColumns() = default;
    SheetColumns(sheet::Worksheet& ws, const std::vector<int>& columns);
    int rows() const { return rows_; }
    // Whether the column was fetched.
    bool has(int column) const { return slot_.contains(column); }
    const sheet::CellValue& at(int row, int column) const;
    bool isDate(int row, int column) const;
    // Changes the copy in memory (a fetched column, a row inside the block); false otherwise.
    bool set(int row, int column, const sheet::CellValue& v);
private:
    int rows_ = 0;
    QHash<int, int> slot_;
    std::vector<sheet::Block> blocks_;
};

} // namespace readers
