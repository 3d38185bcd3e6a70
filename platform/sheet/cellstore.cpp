#include "platform/sheet/cellstore.h"

#include <algorithm>

namespace sheet {

namespace {
auto lowerCol(std::vector<Cell>& v, int col) {
    return std::lower_bound(v.begin(), v.end(), col, [](const Cell& c, int k) { return c.col < k; });
}
auto lowerColC(const std::vector<Cell>& v, int col) {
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
        for (const Row& r : *ch) n += r.cells.capacity() * sizeof(Cell);
    }
    return n;
}

} // namespace sheet
