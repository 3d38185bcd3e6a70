#pragma once
// Compact cell storage of one sheet. A cell is 24 bytes: its value (a double, or an index
// into the workbook's string pool), its style index and a formula slot. Rows live in
// chunks of 256 so that a far-away row costs one small chunk, and each row keeps its
// cells sorted by column.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace sheet {

enum class CellType : std::uint8_t { Empty = 0, Number, String, Boolean, Error };

struct Cell {
    double num = 0;              // Number, Boolean (0/1) or Error (ErrorCode)
    std::uint32_t str = 0;       // String: index into the workbook's string pool
    std::uint32_t style = 0;     // xf index
    std::uint32_t formula = 0;   // 0 = none, else index + 1 into the sheet's formula table
    std::uint16_t col = 0;       // 1-based
    CellType type = CellType::Empty;
    std::uint8_t flags = 0;      // kCellExtra: raw attributes kept aside
};
static_assert(sizeof(Cell) == 24, "cells must stay compact");

constexpr std::uint8_t kCellExtra = 1;

struct Row {
    std::vector<Cell> cells;     // sorted by col
    float height = 0;            // points; 0 = default
    std::uint32_t style = 0;     // row style when customFormat
    std::uint32_t extra = 0;     // 0 = none, else index + 1 into the sheet's raw row attributes
    std::uint8_t outline = 0;
    bool hidden = false;
    bool customHeight = false;
    bool customFormat = false;
    bool collapsed = false;
    bool present = false;        // the row has a <row> element of its own

    bool isBare() const {
        return cells.empty() && height == 0 && !hidden && !customFormat && outline == 0 && !collapsed
            && extra == 0 && !customHeight;
    }
    Cell* find(int col);
    const Cell* find(int col) const;
    Cell& obtain(int col);       // inserts an empty cell when missing
    void erase(int col);
};

class CellStore {
public:
    static constexpr int kChunk = 256;

    const Row* row(int r) const;                  // nullptr when the row does not exist
    Row* row(int r);
    Row& obtainRow(int r);
    const Cell* cell(int r, int c) const;
    Cell* cell(int r, int c);
    Cell& obtainCell(int r, int c);
    void eraseCell(int r, int c);
    int maxRow() const;                           // highest row that holds anything, 0 if none
    void clear() { chunks_.clear(); }
    std::size_t cellCount() const;
    std::size_t memoryBytes() const;

    // Visits existing rows in order: f(rowNumber, Row&).
    template <class F> void forEachRow(F&& f) const {
        for (std::size_t ci = 0; ci < chunks_.size(); ++ci) {
            const auto& ch = chunks_[ci];
            if (!ch) continue;
            for (int i = 0; i < kChunk; ++i) {
                const Row& r = (*ch)[i];
                if (!r.present && r.isBare()) continue;
                f(static_cast<int>(ci) * kChunk + i + 1, r);
            }
        }
    }
    template <class F> void forEachRowMutable(F&& f) {
        for (std::size_t ci = 0; ci < chunks_.size(); ++ci) {
            auto& ch = chunks_[ci];
            if (!ch) continue;
            for (int i = 0; i < kChunk; ++i) {
                Row& r = (*ch)[i];
                if (!r.present && r.isBare()) continue;
                f(static_cast<int>(ci) * kChunk + i + 1, r);
            }
        }
    }

private:
    using Chunk = std::array<Row, kChunk>;
    std::vector<std::unique_ptr<Chunk>> chunks_;
};

} // namespace sheet
