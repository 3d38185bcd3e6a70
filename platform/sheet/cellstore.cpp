#include "platform/sheet/cellstore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace sheet {

// ---- CellVec -------------------------------------------------------------------------------

void CellVec::release() {
    std::free(h_);
    h_ = nullptr;
}

void CellVec::reserve(std::size_t n) {
    if (n <= capacity()) return;
    auto* h = static_cast<Header*>(std::realloc(h_, sizeof(Header) + n * sizeof(Cell)));
    if (!h) throw std::bad_alloc();
    if (!h_) h->size = 0;
    h->cap = static_cast<std::uint32_t>(n);
    h_ = h;
}

void CellVec::shrink_to_fit() {
    if (!h_ || h_->cap == h_->size) return;
    if (h_->size == 0) { release(); return; }
    if (auto* h = static_cast<Header*>(std::realloc(h_, sizeof(Header) + h_->size * sizeof(Cell)))) {
        h->cap = h->size;
        h_ = h;
    }
}

void CellVec::resize(std::size_t n) {
    const std::size_t old = size();
    if (n > old) {
        reserve(n);
        for (std::size_t i = old; i < n; ++i) h_->cells()[i] = Cell();
    }
    if (h_) h_->size = static_cast<std::uint32_t>(n);
}

void CellVec::assign(const Cell* first, const Cell* last) {
    const auto n = static_cast<std::size_t>(last - first);
    if (n == 0) { clear(); return; }
    if (n > capacity()) {
        // exact size: rows read from a file rarely grow afterwards
        release();
        reserve(n);
    }
    std::memcpy(static_cast<void*>(h_->cells()), first, n * sizeof(Cell));
    h_->size = static_cast<std::uint32_t>(n);
}

Cell* CellVec::grow() {
    const std::size_t n = size();
    if (n == capacity()) reserve(n < 4 ? 4 : n + n / 2);
    ++h_->size;
    return h_->cells() + n;
}

CellVec::iterator CellVec::insert(const_iterator pos, const Cell& c) {
    const auto at = static_cast<std::size_t>(pos - begin());
    const Cell copy = c;              // c may live in this vector
    grow();
    Cell* p = h_->cells();
    std::memmove(static_cast<void*>(p + at + 1), p + at, (h_->size - 1 - at) * sizeof(Cell));
    p[at] = copy;
    return p + at;
}

CellVec::iterator CellVec::erase(const_iterator first, const_iterator last) {
    Cell* p = begin();
    const auto a = static_cast<std::size_t>(first - p), b = static_cast<std::size_t>(last - p);
    if (a == b) return p + a;
    std::memmove(static_cast<void*>(p + a), p + b, (h_->size - b) * sizeof(Cell));
    h_->size -= static_cast<std::uint32_t>(b - a);
    return p + a;
}

// ---- rows and the store --------------------------------------------------------------------

namespace {
auto lowerCol(CellVec& v, int col) {
    return std::lower_bound(v.begin(), v.end(), col, [](const Cell& c, int k) { return c.col < k; });
}
auto lowerColC(const CellVec& v, int col) {
    return std::lower_bound(v.begin(), v.end(), col, [](const Cell& c, int k) { return c.col < k; });
}
}

Cell* Row::find(int col) {
    if (!cells.empty() && cells.back().col == col) return &cells.back();
    auto it = lowerCol(cells, col);
    return it != cells.end() && it->col == col ? &*it : nullptr;
}

const Cell* Row::find(int col) const {
    auto it = lowerColC(cells, col);
    return it != cells.end() && it->col == col ? &*it : nullptr;
}

Cell& Row::obtain(int col) {
    if (cells.empty() || cells.back().col < col) {
        cells.emplace_back();
        cells.back().col = static_cast<std::uint16_t>(col);
        return cells.back();
    }
    auto it = lowerCol(cells, col);
    if (it != cells.end() && it->col == col) return *it;
    Cell c;
    c.col = static_cast<std::uint16_t>(col);
    return *cells.insert(it, c);
}

void Row::erase(int col) {
    auto it = lowerCol(cells, col);
    if (it != cells.end() && it->col == col) cells.erase(it);
}

const Row* CellStore::row(int r) const {
    const std::size_t ci = static_cast<std::size_t>(r - 1) / kChunk;
    if (r < 1 || ci >= chunks_.size() || !chunks_[ci]) return nullptr;
    return &(*chunks_[ci])[(r - 1) % kChunk];
}

Row* CellStore::row(int r) {
    return const_cast<Row*>(static_cast<const CellStore*>(this)->row(r));
}

Row& CellStore::obtainRow(int r) {
    const std::size_t ci = static_cast<std::size_t>(r - 1) / kChunk;
    if (ci >= chunks_.size()) chunks_.resize(ci + 1);
    if (!chunks_[ci]) chunks_[ci] = std::make_unique<Chunk>();
    return (*chunks_[ci])[(r - 1) % kChunk];
}

const Cell* CellStore::cell(int r, int c) const {
    const Row* rw = row(r);
    return rw ? rw->find(c) : nullptr;
}

Cell* CellStore::cell(int r, int c) {
    Row* rw = row(r);
    return rw ? rw->find(c) : nullptr;
}

Cell& CellStore::obtainCell(int r, int c) { return obtainRow(r).obtain(c); }

void CellStore::eraseCell(int r, int c) {
    if (Row* rw = row(r)) rw->erase(c);
}

int CellStore::maxRow() const {
    for (std::size_t ci = chunks_.size(); ci-- > 0;) {
        if (!chunks_[ci]) continue;
        for (int i = kChunk - 1; i >= 0; --i) {
            const Row& r = (*chunks_[ci])[i];
            if (r.present || !r.isBare()) return static_cast<int>(ci) * kChunk + i + 1;
        }
    }
    return 0;
}

std::size_t CellStore::cellCount() const {
    std::size_t n = 0;
    forEachRow([&](int, const Row& r) { n += r.cells.size(); });
    return n;
}

std::size_t CellStore::memoryBytes() const {
    std::size_t n = chunks_.capacity() * sizeof(void*);
    for (const auto& ch : chunks_) {
        if (!ch) continue;
        n += sizeof(Chunk);
        for (const Row& r : *ch)
            if (r.cells.capacity()) n += 8 + r.cells.capacity() * sizeof(Cell);
    }
    return n;
}

} // namespace sheet
