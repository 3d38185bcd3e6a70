#pragma once
// A sheet's columns as every report reads them: 科目设置表, 凭证表 and the item sheets.

#include "platform/sheet/model.h"

#include <functional>
#include <memory>
#include <vector>

namespace readers {

// Columns of one sheet's used range (rows from 1, as on the sheet). Only the columns asked
// for are read; any other reads as empty. Copied, the columns are a snapshot taken at
// construction, for readers that change the sheet while they read it. In place, the cells
// are read where the sheet stores them, for readers that only read: a copy of a
// million-line 凭证表 cost more than the reports' own work. Either way set() changes a
// working copy of its column, never the sheet. The sheet must outlive the reader.
class SheetColumns {
public:
    enum class Reading { Copied, InPlace };
    SheetColumns() = default;
    SheetColumns(sheet::Worksheet& ws, const std::vector<int>& columns, Reading reading = Reading::Copied);
    int rows() const { return rows_; }
    // Whether the column was asked for.
    bool has(int column) const { return slotOf(column) >= 0; }
    sheet::CellValue at(int row, int column, bool* isDate = nullptr) const;
    bool isDate(int row, int column) const;
    // Changes the working copy (a column asked for, a row inside the used range); false
    // otherwise.
    bool set(int row, int column, const sheet::CellValue& v);
    // Read in place: the place among the book's strings of a text cell of a column asked for,
    // kNoText for any other cell or a column copied; text() turns it into the text at() reads.
    // A place is four bytes where a text is a copy of its own: a reader may keep one a line.
    static constexpr std::uint32_t kNoText = 0xFFFFFFFFu;
    std::uint32_t textPlace(int row, int column) const;
    QString text(std::uint32_t place) const;
    // `parts` readers of the same columns for threads reading side by side, each keeping the
    // texts it meets; the date looks of the book's styles are settled first, so that the
    // threads only read them. Taken before the threads start.
    std::vector<SheetColumns> forThreads(int parts) const;
    // The parts a table of `rows` rows is read in side by side, `perPart` rows or more each:
    // one for a short table.
    static int partsFor(int rows, int perPart = 65536);
    // Rows [first, first + rows) in `parts` parts side by side: read(reader, k, from, to) for each
    // part k, rows [from, to), with a reader of its own (this one when there is one part).
    void readInParts(int first, int rows, int parts, const std::function<void(const SheetColumns&, int, int, int)>& read) const;
private:
    int slotOf(int column) const {
        return column >= 0 && std::size_t(column) < slot_.size() ? slot_[std::size_t(column)] : -1;
    }
    sheet::Worksheet* ws_ = nullptr;
    int rows_ = 0;
    std::vector<int> slot_;                              // by column: its slot, -1 when not asked for
    std::vector<std::shared_ptr<sheet::Block>> copies_;  // by slot: the column's copy, none while read in place
    mutable std::vector<QString> texts_;                 // read in place: the texts met, by their place in the book's strings
};

} // namespace readers
