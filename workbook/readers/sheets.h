#pragma once
// A sheet's columns read once as blocks of values: the form every report reads 科目设置表,
// 凭证表 and the item sheets in.

#include "platform/sheet/model.h"

#include <QHash>
#include <cstdint>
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
    // A column whose cells are mostly empty (foreign amounts, quantities and items of most
    // books): its values, and per row 0 or the place of the row's value + 1. A block costs
    // 40 bytes a row however empty it is, this 4.
    struct Sparse {
        std::vector<std::uint32_t> place;
        std::vector<sheet::CellValue> values;
        std::vector<bool> dates;
    };
    int rows_ = 0;
    QHash<int, int> slot_;                      // >= 0 a block, < 0 -(index + 1) of a sparse column
    std::vector<sheet::Block> blocks_;
    std::vector<Sparse> sparse_;
};

} // namespace readers
