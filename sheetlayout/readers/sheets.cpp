/*
 * Serves cells of chosen columns by a two-step lookup: the column number gives a slot, and the
 * slot holds a block copy or null, where null sends the read to the worksheet. After set() a
 * column has a copy, so reads of it no longer see the sheet. Const reads fill the text cache, so
 * threads must not share a reader; readInParts gives each part its own.
 */
#include "sheetlayout/readers/sheets.h"

#include "platform/sheet/package.h"

#include <algorithm>
#include <cstdint>

namespace readers {

SheetColumns::SheetColumns(sheet::Worksheet& ws, const std::vector<int>& columns, Reading reading) : ws_(&ws) {
    const sheet::Range used = ws.UsedRange();
    // Counts from sheet row 1, not from the top of the used range: a range of 10 rows starting at
    // row 3 gives 12.
    rows_ = used.Row() + used.RowsCount() - 1;
    for (int c : columns) {
        if (c < 1) continue;
        // Indexed by column number itself: columns {4, 2} leave {-1, -1, 1, -1, 0}.
        if (std::size_t(c) >= slot_.size()) slot_.resize(std::size_t(c) + 1, -1);
        // A column listed twice keeps its first slot.
        if (slot_[std::size_t(c)] >= 0) continue;
        slot_[std::size_t(c)] = int(copies_.size());
        copies_.emplace_back();
        if (reading == Reading::Copied) copies_.back() = std::make_shared<sheet::Block>(ws.Cells(1, c).Resize(rows_, 1).Values());
    }
}

sheet::CellValue SheetColumns::at(int row, int column, bool* isDate) const {
    if (isDate) *isDate = false;
    const int slot = slotOf(column);
    if (slot < 0 || row < 1 || row > rows_) return {};
    if (const sheet::Block* copy = copies_[std::size_t(slot)].get()) {
        if (isDate) *isDate = copy->isDate(row, 1);
        return (*copy)(row, 1);
    }
    return ws_->valueAt(row, column, isDate, texts_);
}

bool SheetColumns::isDate(int row, int column) const {
    const int slot = slotOf(column);
    if (slot < 0 || row < 1 || row > rows_) return false;
    if (const sheet::Block* copy = copies_[std::size_t(slot)].get()) return copy->isDate(row, 1);
    return ws_->isDateAt(row, column);
}

std::uint32_t SheetColumns::textPlace(int row, int column) const {
    const int slot = slotOf(column);
    // A copied column has no string place to give, since set() may have changed its text.
    if (slot < 0 || row < 1 || row > rows_ || copies_[std::size_t(slot)]) return kNoText;
    const sheet::Cell* cell = ws_->cells.cell(row, column);
    return cell && cell->type == sheet::CellType::String ? cell->str : kNoText;
}

QString SheetColumns::text(std::uint32_t place) const {
    if (place >= texts_.size()) texts_.resize(std::size_t(place) + 1);
    QString& t = texts_[place];
    // Tests for null, not empty, so an empty text already fetched is not fetched again.
    if (t.isNull()) t = ws_->Parent()->string(place);
    return t;
}

std::vector<SheetColumns> SheetColumns::forThreads(int parts) const {
    if (ws_) {
        const sheet::StyleTable& styles = ws_->styles();
        for (std::size_t i = 0; i < styles.xfCount(); ++i) styles.isDateStyle(std::uint32_t(i));
    }
    // The copy shares the column blocks and duplicates only the pointers; set() on either side
    // then sees the block in use and splits it.
    SheetColumns fresh = *this;
    fresh.texts_.clear();
    return std::vector<SheetColumns>(std::size_t(std::max(parts, 0)), fresh);
}

int SheetColumns::partsFor(int rows, int perPart) {
    // 200000 rows at 65536 a part give 3; fewer than 65536 give 0, raised to 1.
    return std::clamp(rows / std::max(perPart, 1), 1, 2 * sheet::usableProcessors());
}

void SheetColumns::readInParts(int first, int rows, int parts, const std::function<void(const SheetColumns&, int, int, int)>& read) const {
    // Each part ends where the next starts, so no row is lost or read twice: 10 rows from row 2 in
    // 3 parts start at 2, 5 and 8 and end before 12. The product is taken in 64 bits because rows
    // * k can pass the int range.
    auto startOf = [&](int k) { return first + int(std::int64_t(rows) * k / parts); };
    if (parts <= 1) {
        read(*this, 0, first, first + rows);
        return;
    }
    const std::vector<SheetColumns> readers = forThreads(parts);
    sheet::runParallel(parts, [&](int k) { read(readers[std::size_t(k)], k, startOf(k), startOf(k + 1)); });
}

bool SheetColumns::set(int row, int column, const sheet::CellValue& v) {
    const int slot = slotOf(column);
    if (slot < 0 || row < 1 || row > rows_) return false;
    std::shared_ptr<sheet::Block>& copy = copies_[std::size_t(slot)];
    // a reader copied from this one keeps its own column
    if (!copy || copy.use_count() > 1)
        copy = std::make_shared<sheet::Block>(copy ? *copy : ws_->Cells(1, column).Resize(rows_, 1).Values());
    (*copy)(row, 1) = v;
    return true;
}

} // namespace readers
