#pragma once
// Compact cell storage of one sheet. A cell is 16 bytes: its value (a double, or an index
// into the workbook's string pool) and its style index. Which cells hold formulas is kept
// beside the cells, per row, since most rows hold none. Rows (32 bytes) live in chunks of
// 256 so that a far-away row costs one small chunk, and each row keeps its cells sorted by
// column in one heap block.

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace sheet {

enum class CellType : std::uint8_t { Empty = 0, Number, String, Boolean, Error };

struct Cell {
    union {
        double num = 0;          // Number, Boolean (0/1) or Error (ErrorCode)
        std::uint32_t str;       // String: index into the workbook's string pool
    };
    std::uint32_t style = 0;     // xf index
    std::uint16_t col = 0;       // 1-based
    CellType type = CellType::Empty;
    std::uint8_t flags = 0;      // kCellExtra: raw attributes kept aside
};
static_assert(sizeof(Cell) == 16, "cells must stay compact");

constexpr std::uint8_t kCellExtra = 1;

// The cells of one row: a vector of Cell that costs one pointer in the row. Its length and
// capacity sit in front of the cells in the same heap block, so an empty row allocates
// nothing and a loaded row carries 8 bytes of bookkeeping instead of 24.
class CellVec {
public:
    using value_type = Cell;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = Cell&;
    using const_reference = const Cell&;
    using pointer = Cell*;
    using const_pointer = const Cell*;
    using iterator = Cell*;
    using const_iterator = const Cell*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    CellVec() = default;
    CellVec(const Cell* first, const Cell* last) { assign(first, last); }
    CellVec(const CellVec& o) { assign(o.begin(), o.end()); }
    CellVec(CellVec&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    CellVec& operator=(const CellVec& o) { if (this != &o) assign(o.begin(), o.end()); return *this; }
    CellVec& operator=(CellVec&& o) noexcept { if (this != &o) { release(); h_ = o.h_; o.h_ = nullptr; } return *this; }
    ~CellVec() { release(); }

    std::size_t size() const { return h_ ? h_->size : 0; }
    std::size_t capacity() const { return h_ ? h_->cap & ~kInSlab : 0; }
    bool empty() const { return size() == 0; }
    Cell* data() { return h_ ? h_->cells() : nullptr; }
    const Cell* data() const { return h_ ? h_->cells() : nullptr; }
    iterator begin() { return data(); }
    iterator end() { return data() + size(); }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    Cell& operator[](std::size_t i) { return data()[i]; }
    const Cell& operator[](std::size_t i) const { return data()[i]; }
    Cell& front() { return *data(); }
    const Cell& front() const { return *data(); }
    Cell& back() { return data()[size() - 1]; }
    const Cell& back() const { return data()[size() - 1]; }

    void reserve(std::size_t n);
    void shrink_to_fit();
    void clear() { if (h_) h_->size = 0; }
    void resize(std::size_t n);
    void assign(const Cell* first, const Cell* last);
    void push_back(const Cell& c) { *grow() = c; }
    template <class... A> Cell& emplace_back(A&&... a) { Cell* p = grow(); *p = Cell{std::forward<A>(a)...}; return *p; }
    iterator insert(const_iterator pos, const Cell& c);
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last);
    void pop_back() { --h_->size; }
    void swap(CellVec& o) noexcept { std::swap(h_, o.h_); }

private:
    struct alignas(alignof(Cell)) Header {
        std::uint32_t size, cap;
        Cell* cells() { return reinterpret_cast<Cell*>(this + 1); }
        const Cell* cells() const { return reinterpret_cast<const Cell*>(this + 1); }
    };
    static_assert(sizeof(Header) == 8, "the row's bookkeeping stays one word");
    static constexpr std::uint32_t kInSlab = 0x80000000u;     // in cap: the block lives in a CellSlabs page
    friend class CellSlabs;
    Cell* grow();                // room for one more cell at the end; returns it
    void release();
    Header* h_ = nullptr;
};

// Places the cells of many rows read at once in shared 2 MiB pages (huge pages where the
// system offers them), which is far cheaper than one heap block per row. A page is given
// back when the last row in it has let its block go; a row that grows moves to the heap.
// A huge page is resident as a whole once touched, so a page is backed by one only while
// the cells still to come (the caller's estimate) fill it; a small sheet, or the tail of a
// big one, is faulted in 4 KiB at a time.
class CellSlabs {
public:
    explicit CellSlabs(std::size_t expectedBytes = 0) : expected_(expectedBytes) {}
    // One of `sharers` allocators filling pages at once from one estimate of the bytes still to
    // come: a page is huge only while they would fill a page of each, so that none of them
    // ends on a huge page it barely uses.
    CellSlabs(std::atomic<long long>& sharedExpected, int sharers) : shared_(&sharedExpected), sharers_(sharers) {}
    // The bytes that assign() takes for a row of n cells, for the estimate.
    static std::size_t bytesFor(std::size_t n);
    CellSlabs(const CellSlabs&) = delete;
    CellSlabs& operator=(const CellSlabs&) = delete;
    ~CellSlabs();
    // v must be empty; it receives a copy of [cells, cells + n).
    void assign(CellVec& v, const Cell* cells, std::size_t n);

private:
    char* page_ = nullptr;
    std::size_t used_ = 0;
    std::size_t expected_ = 0;   // bytes still to come
    std::atomic<long long>* shared_ = nullptr;
    int sharers_ = 1;
    std::size_t taken_ = 0;      // bytes taken since the shared estimate last heard of it
};

// The formula slots of one row's cells, sorted by column. A row without formulas pays nothing
// beyond the row; a row with one formula (a line of a voucher list) keeps it in the row itself,
// in the place of the pointer; a row with more, one heap block with its length in front.
// A slot is 0 for none, else index + 1 into the sheet's formula table.
class RowFormulas {
public:
    struct Entry {
        std::uint32_t slot = 0;
        std::uint16_t col = 0;
        std::uint16_t tag = 0;      // kOne in the row's own entry; where the block's pointer would have its top bits
        Entry() = default;
        Entry(std::uint16_t c, std::uint32_t s) : slot(s), col(c) {}
    };

    RowFormulas() = default;
    RowFormulas(const RowFormulas& o) { assign(o.begin(), o.size()); }
    RowFormulas(RowFormulas&& o) noexcept : e_(o.e_) { o.e_ = Entry(); }
    RowFormulas& operator=(const RowFormulas& o) { if (this != &o) { clear(); assign(o.begin(), o.size()); } return *this; }
    RowFormulas& operator=(RowFormulas&& o) noexcept { if (this != &o) { clear(); e_ = o.e_; o.e_ = Entry(); } return *this; }
    ~RowFormulas() { clear(); }

    bool empty() const { return size() == 0; }
    std::size_t size() const { return one() ? 1 : block() ? block()->size : 0; }
    const Entry* begin() const { return one() ? &e_ : block() ? block()->entries() : nullptr; }
    const Entry* end() const { return begin() + size(); }
    Entry* begin() { return one() ? &e_ : block() ? block()->entries() : nullptr; }
    Entry* end() { return begin() + size(); }

    std::uint32_t get(int col) const;
    void set(int col, std::uint32_t slot);          // 0 removes
    void eraseColumns(int c1, int c2);              // entries of columns c1..c2 go
    // Every entry's column becomes to(col); 0 drops the entry. The order is restored.
    template <class F> void remap(F&& to) {
        if (empty()) return;
        if (one()) {
            const int c = to(int(e_.col));
            if (c > 0) e_.col = static_cast<std::uint16_t>(c);
            else e_ = Entry();
            return;
        }
        Header* h = block();
        std::uint32_t k = 0;
        Entry* e = h->entries();
        for (std::uint32_t i = 0; i < h->size; ++i) {
            const int c = to(int(e[i].col));
            if (c > 0) e[k++] = Entry{static_cast<std::uint16_t>(c), e[i].slot};
        }
        h->size = k;
        sortByColumn();
        if (k == 0) clear();
    }
    void clear();
    std::size_t memoryBytes() const { return !one() && block() ? sizeof(Header) + block()->cap * sizeof(Entry) : 0; }

private:
    struct alignas(alignof(Entry)) Header {
        std::uint32_t size, cap;
        Entry* entries() { return reinterpret_cast<Entry*>(this + 1); }
        const Entry* entries() const { return reinterpret_cast<const Entry*>(this + 1); }
    };
    // A user-space pointer never has its top 16 bits all set, so the tag tells the two apart.
    static constexpr std::uint16_t kOne = 0xFFFF;
    static_assert(sizeof(Entry) == sizeof(Header*) && std::endian::native == std::endian::little,
                  "the row's own entry lies where the block's pointer would");
    bool one() const { return e_.tag == kOne; }
    Header* block() const {         // the heap block, or null; only when !one()
        Header* h;
        std::memcpy(static_cast<void*>(&h), static_cast<const void*>(&e_), sizeof h);
        return h;
    }
    void setBlock(Header* h) { std::memcpy(static_cast<void*>(&e_), &h, sizeof h); }
    static Header* allocate(std::uint32_t cap);
    void assign(const Entry* from, std::size_t n);
    void sortByColumn();
    Entry e_;
};

struct Row {
    CellVec cells;               // sorted by col
    RowFormulas formulas;        // which of the cells hold formulas
    float height = 0;            // points; 0 = default
    std::uint32_t style = 0;     // row style when customFormat
    std::uint32_t extra = 0;     // 0 = none, else index + 1 into the sheet's raw row attributes
    std::uint8_t outline = 0;
    bool hidden : 1 = false;
    bool customHeight : 1 = false;
    bool customFormat : 1 = false;
    bool collapsed : 1 = false;
    bool present : 1 = false;    // the row has a <row> element of its own

    // 0 when the cell in column col holds no formula, else its slot (index + 1).
    std::uint32_t formulaOf(int col) const { return formulas.empty() ? 0 : formulas.get(col); }
    void setFormulaOf(int col, std::uint32_t slot) { if (slot || !formulas.empty()) formulas.set(col, slot); }

    bool isBare() const {
        return cells.empty() && height == 0 && !hidden && !customFormat && outline == 0 && !collapsed
            && extra == 0 && !customHeight;
    }
    Cell* find(int col);
    const Cell* find(int col) const;
    Cell& obtain(int col);       // inserts an empty cell when missing
    void erase(int col);         // the cell and its formula slot
    // Removes the cells of columns c1..c2 with their formula slots.
    void eraseColumns(int c1, int c2);
};
static_assert(sizeof(Row) <= 32, "rows must stay compact");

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
    // The cell's formula slot: 0 = none, else index + 1 into the sheet's formula table.
    std::uint32_t formulaOf(int r, int c) const;
    void setFormulaOf(int r, int c, std::uint32_t slot);   // the cell must exist unless slot is 0
    int maxRow() const;                           // highest row that holds anything, 0 if none
    // Frees the chunks past the last row that holds anything, so that what scans the sheet
    // after rows were removed costs the rows that are left.
    void dropEmptyTail();
    void clear() { chunks_.clear(); }
    std::size_t cellCount() const;
    std::size_t memoryBytes() const;

    // Visits existing rows in order: f(rowNumber, Row&).
    template <class F> void forEachRow(F&& f) const {
        forEachRowWhile([&](int n, const Row& r) {
            f(n, r);
            return true;
        });
    }
    // As forEachRow, until f(rowNumber, Row&) returns false.
    template <class F> void forEachRowWhile(F&& f) const {
        for (std::size_t ci = 0; ci < chunks_.size(); ++ci) {
            const auto& ch = chunks_[ci];
            if (!ch) continue;
            for (int i = 0; i < kChunk; ++i) {
                const Row& r = (*ch)[i];
                if (!r.present && r.isBare()) continue;
                if (!f(static_cast<int>(ci) * kChunk + i + 1, r)) return;
            }
        }
    }
    // As forEachRowWhile, from the last row up.
    template <class F> void forEachRowBackwardWhile(F&& f) const {
        for (std::size_t ci = chunks_.size(); ci-- > 0;) {
            const auto& ch = chunks_[ci];
            if (!ch) continue;
            for (int i = kChunk - 1; i >= 0; --i) {
                const Row& r = (*ch)[i];
                if (!r.present && r.isBare()) continue;
                if (!f(static_cast<int>(ci) * kChunk + i + 1, r)) return;
            }
        }
    }
    // Visits the existing cells of rows r1..r2 and columns c1..c2, row by row and left to
    // right: f(rowNumber, const Cell&) returns false to stop. Costs the rows and cells there
    // are, not the size of the area.
    template <class F> void forEachCellIn(int r1, int c1, int r2, int c2, F&& f) const {
        if (r1 < 1 || r2 < r1 || c2 < c1) return;
        const std::size_t last = std::min(chunks_.size(), static_cast<std::size_t>(r2 - 1) / kChunk + 1);
        for (std::size_t ci = static_cast<std::size_t>(r1 - 1) / kChunk; ci < last; ++ci) {
            const auto& ch = chunks_[ci];
            if (!ch) continue;
            const int base = static_cast<int>(ci) * kChunk + 1;
            for (int i = std::max(0, r1 - base); i < kChunk && base + i <= r2; ++i) {
                const CellVec& cells = (*ch)[i].cells;
                const Cell* c = std::lower_bound(cells.begin(), cells.end(), c1, [](const Cell& x, int col) { return x.col < col; });
                for (; c != cells.end() && c->col <= c2; ++c)
                    if (!f(base + i, *c)) return;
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
