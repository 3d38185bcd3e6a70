/*
 * Reads the requested columns of a sheet once, then answers cell lookups from memory. The
 * constructor keeps a column either whole, as a block, or, when few rows are filled, as a packed
 * list with a row table. The sign of the column's entry in slot_ tells at(), isDate() and set()
 * which form to look in. Changes made by set() stay in memory.
 */
#include "workbook/readers/sheets.h"

namespace readers {

namespace {
// A column is kept sparse when at most one row in this many holds a value.
constexpr int kSparseShare = 8;
} // namespace

SheetColumns::SheetColumns(sheet::Worksheet& ws, const std::vector<int>& columns) {
    const sheet::Range used = ws.UsedRange();
    // Counted from row 1 rather than from the top of the used range: a range of 10 rows starting
    // at row 3 gives 12.
    rows_ = used.Row() + used.RowsCount() - 1;
    for (int c : columns) {
        sheet::Block b = ws.Cells(1, c).Resize(rows_, 1).Values();
        int filled = 0;
        for (int r = 1; r <= b.rows(); ++r) filled += b(r, 1).isEmpty() ? 0 : 1;
        // Integer division rounds down: of 100 rows, 12 filled cells make the column sparse and 13
        // keep the block. A wholly empty column is sparse too.
        if (filled <= b.rows() / kSparseShare) {
            Sparse sp;
            sp.place.assign(std::size_t(b.rows()) + 1, 0);
            sp.values.reserve(std::size_t(filled));
            sp.dates.reserve(std::size_t(filled));
            for (int r = 1; r <= b.rows(); ++r) {
                if (b(r, 1).isEmpty()) continue;
                sp.values.push_back(std::move(b(r, 1)));
                sp.dates.push_back(b.isDate(r, 1));
                sp.place[std::size_t(r)] = std::uint32_t(sp.values.size());
            }
            // Index 0 is a valid block, so sparse columns start at -1: the second one gets -2, and
            // -(-2) - 1 leads back to index 1.
            slot_.insert(c, -int(sparse_.size()) - 1);
            sparse_.push_back(std::move(sp));
            continue;
        }
        slot_.insert(c, int(blocks_.size()));
        blocks_.push_back(std::move(b));
    }
}

const sheet::CellValue& SheetColumns::at(int row, int column) const {
    // Static, so the reference returned for a miss stays valid after the call.
    static const sheet::CellValue kEmpty;
    const auto it = slot_.constFind(column);
    if (it == slot_.cend() || row < 1 || row > rows_) return kEmpty;
    if (*it >= 0) return blocks_[std::size_t(*it)](row, 1);
    const Sparse& sp = sparse_[std::size_t(-*it - 1)];
    const std::uint32_t i = sp.place[std::size_t(row)];
    return i == 0 ? kEmpty : sp.values[i - 1];
}

bool SheetColumns::isDate(int row, int column) const {
    const auto it = slot_.constFind(column);
    if (it == slot_.cend() || row < 1 || row > rows_) return false;
    if (*it >= 0) return blocks_[std::size_t(*it)].isDate(row, 1);
    const Sparse& sp = sparse_[std::size_t(-*it - 1)];
    const std::uint32_t i = sp.place[std::size_t(row)];
    return i != 0 && sp.dates[i - 1];
}

bool SheetColumns::set(int row, int column, const sheet::CellValue& v) {
    const auto it = slot_.constFind(column);
    if (it == slot_.cend() || row < 1 || row > rows_) return false;
    if (*it >= 0) {
        blocks_[std::size_t(*it)](row, 1) = v;
        return true;
    }
    Sparse& sp = sparse_[std::size_t(-*it - 1)];
    // A reference, so the assignment below updates the row table itself. New values go to the end
    // whatever their row, and that append may move the vector: a reference obtained from at() must
    // not be kept across it.
    std::uint32_t& i = sp.place[std::size_t(row)];
    if (i != 0) {
        sp.values[i - 1] = v;
    } else {
        sp.values.push_back(v);
        sp.dates.push_back(false);
        i = std::uint32_t(sp.values.size());
    }
    return true;
}

} // namespace readers
