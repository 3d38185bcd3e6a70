/*
 * Keeps a sheet's cells by row: rows sit in fixed-size chunks created on first use, and a row
 * holds its cells plus a separate table from column to formula slot, both in ascending column
 * order because lookups search them by halving. A cell array lives either in a malloc block of its
 * own or packed with others into a slab page through CellSlabs::assign. A flag in the block's
 * capacity tells the two apart, and an array that outgrows its slab block moves to the heap. Slab
 * pages are reference counted, so arrays may outlive the allocator that filled them.
 */
#include "platform/sheet/cellstore.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace sheet {

// ---- slabs ---------------------------------------------------------------------------------

namespace {

// Must stay a power of two: slabOf finds the page by masking the low bits of a block's address.
constexpr std::size_t kSlab = 2u << 20;

// Lies at the very start of the page; whoever drops the last reference unmaps the page.
struct SlabHeader {
    std::atomic<std::uint32_t> refs;        // the allocator's own reference + one per block
};
constexpr std::size_t kSlabHeader = 64;
static_assert(sizeof(SlabHeader) <= kSlabHeader);

char* newSlab(bool huge) {
    // map twice the size and keep the aligned middle, so that the page can be found from
    // any block in it and backed by one huge page
    void* raw = ::mmap(nullptr, 2 * kSlab, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto base = reinterpret_cast<std::uintptr_t>(raw);
    // Rounds up to the next slab boundary. With base at 3 MB the mapping runs to 7 MB and aligned
    // is 4 MB, so 3 to 4 MB and 6 to 7 MB are given back and 4 to 6 MB stays.
    const auto aligned = (base + kSlab - 1) & ~(kSlab - 1);
    if (aligned > base) ::munmap(raw, aligned - base);
    if (base + 2 * kSlab > aligned + kSlab) ::munmap(reinterpret_cast<void*>(aligned + kSlab), base + 2 * kSlab - aligned - kSlab);
    // Only a hint, so the result is ignored: if it is refused, the page works with ordinary small
    // pages.
    if (huge) ::madvise(reinterpret_cast<void*>(aligned), kSlab, MADV_HUGEPAGE);
    char* page = reinterpret_cast<char*>(aligned);
    new (page) SlabHeader{{1}};
    return page;
}

void releaseSlab(char* page) {
    auto* h = reinterpret_cast<SlabHeader*>(page);
    // Acquire-release ordering makes the other threads' last uses of the page happen before the
    // unmap done by the thread that takes the count from 1 to 0.
    if (h->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        h->~SlabHeader();
        ::munmap(page, kSlab);
    }
}

char* slabOf(const void* block) {
    return reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(block) & ~(kSlab - 1));
}

} // namespace

// Drops just the allocator's own reference; the page stays mapped while any vector still has a
// block in it.
CellSlabs::~CellSlabs() {
    if (page_) releaseSlab(page_);
}

std::size_t CellSlabs::bytesFor(std::size_t n) {
    return n ? sizeof(CellVec::Header) + n * sizeof(Cell) : 0;
}

// Gives v a block of exactly n cells copied from the given array. The old block of v is released
// first, so the source must not lie in it.
void CellSlabs::assign(CellVec& v, const Cell* cells, std::size_t n) {
    v.release();
    if (n == 0) return;
    const std::size_t bytes = bytesFor(n);
    // A row too big for an empty page gets a heap block instead.
    if (bytes > kSlab - kSlabHeader) { v.assign(cells, cells + n); return; }
    // The rest of the old page is left unused; letting go of it here means it disappears with its
    // last block.
    if (!page_ || used_ + bytes > kSlab) {
        if (page_) releaseSlab(page_);
        bool huge = expected_ >= kSlab - kSlabHeader;
        if (shared_) {
            // told a page at a time: a count per row would have the threads contend for it
            const long long left = shared_->fetch_sub((long long)taken_, std::memory_order_relaxed) - (long long)taken_;
            taken_ = 0;
            // A huge page is asked for only if the bytes still to come could fill one page for
            // each sharer: with 4 sharers, at least four pages' worth.
            huge = left >= (long long)sharers_ * (long long)(kSlab - kSlabHeader);
        }
        page_ = newSlab(huge);
        used_ = kSlabHeader;
    }
    // The minimum stops the unsigned count from wrapping when more arrives than was expected.
    expected_ -= std::min(expected_, bytes);
    taken_ += bytes;
    auto* h = reinterpret_cast<CellVec::Header*>(page_ + used_);
    used_ += bytes;
    // Relaxed order is enough, since the allocator's own reference keeps the count above zero
    // meanwhile.
    reinterpret_cast<SlabHeader*>(page_)->refs.fetch_add(1, std::memory_order_relaxed);
    h->size = static_cast<std::uint32_t>(n);
    h->cap = static_cast<std::uint32_t>(n) | CellVec::kInSlab;
    std::memcpy(static_cast<void*>(h->cells()), cells, n * sizeof(Cell));
    v.h_ = h;
}

// ---- CellVec -------------------------------------------------------------------------------

void CellVec::release() {
    // A slab block is not reused by itself; it only gives up its share of the page. For a vector
    // without a block, free gets null, which does nothing.
    if (h_ && (h_->cap & kInSlab)) releaseSlab(slabOf(h_));
    else std::free(h_);
    h_ = nullptr;
}

void CellVec::reserve(std::size_t n) {
    if (n <= capacity()) return;
    if (h_ && (h_->cap & kInSlab)) {
        // leave the shared page for a block of its own
        auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + n * sizeof(Cell)));
        if (!h) throw std::bad_alloc();
        h->size = h_->size;
        std::memcpy(static_cast<void*>(h->cells()), h_->cells(), h_->size * sizeof(Cell));
        // Must come after the copy: this may unmap the page that holds the old cells.
        release();
        h->cap = static_cast<std::uint32_t>(n);
        h_ = h;
        return;
    }
    // Acts as malloc when there is no block yet, which is why size is then set to 0. On failure h_
    // still owns the old block, untouched.
    auto* h = static_cast<Header*>(std::realloc(h_, sizeof(Header) + n * sizeof(Cell)));
    if (!h) throw std::bad_alloc();
    if (!h_) h->size = 0;
    h->cap = static_cast<std::uint32_t>(n);
    h_ = h;
}

void CellVec::shrink_to_fit() {
    // Slab blocks are left alone, as their space could not be returned separately anyway.
    if (!h_ || (h_->cap & kInSlab) || h_->cap == h_->size) return;
    if (h_->size == 0) { release(); return; }
    // If realloc fails, the larger block simply stays in use.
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
    // Shrinking only lowers the size; the capacity is kept for later growth.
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

// Adds one slot at the end and returns it unset, so the caller must fill it. Full blocks grow by
// half: 4, 6, 9, 13.
Cell* CellVec::grow() {
    const std::size_t n = size();
    if (n == capacity()) reserve(n < 4 ? 4 : n + n / 2);
    ++h_->size;
    return h_->cells() + n;
}

CellVec::iterator CellVec::insert(const_iterator pos, const Cell& c) {
    // Kept as an index because grow may move the block and leave pos dangling.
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
    // Also covers a vector that has no block, before h_ is read.
    if (a == b) return p + a;
    std::memmove(static_cast<void*>(p + a), p + b, (h_->size - b) * sizeof(Cell));
    h_->size -= static_cast<std::uint32_t>(b - a);
    return p + a;
}

// ---- formula slots of a row ---------------------------------------------------------------

namespace {
auto lowerEntry(const RowFormulas::Entry* b, const RowFormulas::Entry* e, int col) {
    return std::lower_bound(b, e, col, [](const RowFormulas::Entry& x, int k) { return x.col < k; });
}
}

// Returns 0 when the column has no formula, so 0 can't be used as a real slot. One formula is held
// inside the object itself, two or more in an allocated block.
std::uint32_t RowFormulas::get(int col) const {
    if (one()) return e_.col == col ? e_.slot : 0;
    const Header* h = block();
    if (!h) return 0;
    const Entry* b = h->entries();
    const Entry* e = b + h->size;
    const Entry* it = lowerEntry(b, e, col);
    return it != e && it->col == col ? it->slot : 0;
}

void RowFormulas::clear() {
    if (!one()) ::operator delete(block());
    e_ = Entry();
}

RowFormulas::Header* RowFormulas::allocate(std::uint32_t cap) {
    auto* h = static_cast<Header*>(::operator new(sizeof(Header) + cap * sizeof(Entry)));
    // The top 16 bits of the pointer are where an inline entry has its tag, so such an address
    // would be taken for a single formula.
    if ((reinterpret_cast<std::uintptr_t>(h) >> 48) == kOne) {      // no such address on our systems
        ::operator delete(h);
        throw std::bad_alloc();
    }
    h->cap = cap;
    h->size = 0;
    return h;
}

// Overwrites whatever the object held without freeing it, so it must be empty on entry.
void RowFormulas::assign(const Entry* from, std::size_t n) {
    if (n == 0) return;
    if (n == 1) {
        e_ = Entry(from->col, from->slot);
        e_.tag = kOne;
        return;
    }
    Header* h = allocate(std::uint32_t(n));
    h->size = std::uint32_t(n);
    std::copy(from, from + n, h->entries());
    setBlock(h);
}

// Sets, replaces or, with slot 0, removes the formula of a column. The table goes from empty to
// one inline entry to a block; a block that shrinks to one entry stays a block, and only an empty
// one is freed.
void RowFormulas::set(int col, std::uint32_t slot) {
    if (one()) {
        if (e_.col == col) {
            if (slot) e_.slot = slot;
            else e_ = Entry();
            return;
        }
        if (!slot) return;
        // a second formula: both go to a block
        const Entry was(e_.col, e_.slot);
        Header* h = allocate(2);
        // The block starts with the old entry alone; the general insertion below then puts the new
        // one before or after it.
        h->size = 1;
        h->entries()[0] = was;
        setBlock(h);
    } else if (!block()) {
        if (!slot) return;
        e_ = Entry(static_cast<std::uint16_t>(col), slot);
        e_.tag = kOne;
        return;
    }
    Header* h = block();
    Entry* b = h->entries();
    Entry* e = b + h->size;
    Entry* it = b + (lowerEntry(b, e, col) - b);
    if (it != e && it->col == col) {
        if (slot) { it->slot = slot; return; }
        std::copy(it + 1, e, it);
        if (--h->size == 0) clear();
        return;
    }
    if (!slot) return;
    const std::size_t at = std::size_t(it - b);
    const std::uint32_t n = h->size;
    // Capacities run 2, 3, 4, 6, 9.
    if (h->size == h->cap) {
        // rows rarely hold more than a few formulas: grow by a few, not by doubling
        Header* grown = allocate(n + (n < 4 ? 1 : n / 2));
        grown->size = n;
        std::copy(b, b + n, grown->entries());
        ::operator delete(h);
        h = grown;
        setBlock(h);
    }
    Entry* d = h->entries();
    // Copies from the end, since source and target overlap by all but one place.
    std::copy_backward(d + at, d + n, d + n + 1);
    d[at] = Entry{static_cast<std::uint16_t>(col), slot};
    ++h->size;
}

void RowFormulas::eraseColumns(int c1, int c2) {
    if (one()) {
        if (e_.col >= c1 && e_.col <= c2) e_ = Entry();
        return;
    }
    Header* h = block();
    if (!h) return;
    Entry* b = h->entries();
    // remove_if keeps the remaining entries in their order, so the block stays sorted.
    Entry* e = std::remove_if(b, b + h->size, [&](const Entry& x) { return x.col >= c1 && x.col <= c2; });
    h->size = std::uint32_t(e - b);
    if (h->size == 0) clear();
}

// Restores the order that get and set rely on, for entries that were filled in out of order.
void RowFormulas::sortByColumn() {
    std::sort(begin(), end(), [](const Entry& a, const Entry& b) { return a.col < b.col; });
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

Cell* Row::find(int col) { return const_cast<Cell*>(std::as_const(*this).find(col)); }

const Cell* Row::find(int col) const {
    // most rows are filled from their first column on without a gap: the cell is where its
    // column says
    if (!cells.empty()) {
        // For a column before the first cell the difference is negative and wraps to a huge
        // number, so the size test rejects it. With cells in columns 3, 4, 5, column 5 gives k =
        // 2.
        const std::size_t k = std::size_t(col - int(cells.front().col));
        if (k < cells.size() && cells[k].col == col) return &cells[k];
        // Catches the last cell of a row with gaps without a search: with columns 3, 4, 7, column
        // 7 gives k = 4, past the end.
        if (cells.back().col == col) return &cells.back();
    }
    auto it = lowerColC(cells, col);
    return it != cells.end() && it->col == col ? &*it : nullptr;
}

Cell& Row::obtain(int col) {
    // Filling a row from left to right always ends here, with no search and no cells to shift. The
    // returned reference holds only until the row's cells next change.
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
    // The slot is cleared even if the row had no cell in this column.
    formulas.set(col, 0);
}

void Row::eraseColumns(int c1, int c2) {
    auto lo = lowerCol(cells, c1);
    // The first cell beyond c2, so that both c1 and c2 are erased.
    auto hi = lowerCol(cells, c2 + 1);
    cells.erase(lo, hi);
    formulas.eraseColumns(c1, c2);
}

const Row* CellStore::row(int r) const {
    // Rows count from 1: row kChunk is the last of chunk 0 and row kChunk + 1 the first of chunk
    // 1.
    const std::size_t ci = static_cast<std::size_t>(r - 1) / kChunk;
    if (r < 1 || ci >= chunks_.size() || !chunks_[ci]) return nullptr;
    return &(*chunks_[ci])[(r - 1) % kChunk];
}

Row* CellStore::row(int r) {
    return const_cast<Row*>(static_cast<const CellStore*>(this)->row(r));
}

// Needs r of at least 1. Skipped chunks stay null until used, and growing the list moves only
// pointers, so references to existing rows remain valid.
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

std::uint32_t CellStore::formulaOf(int r, int c) const {
    const Row* rw = row(r);
    return rw ? rw->formulaOf(c) : 0;
}

void CellStore::setFormulaOf(int r, int c, std::uint32_t slot) {
    // Clearing a slot in a row that was never stored must not create its chunk.
    if (Row* rw = slot ? &obtainRow(r) : row(r)) rw->setFormulaOf(c, slot);
}

int CellStore::maxRow() const {
    for (std::size_t ci = chunks_.size(); ci-- > 0;) {
        if (!chunks_[ci]) continue;
        for (int i = kChunk - 1; i >= 0; --i) {
            const Row& r = (*chunks_[ci])[i];
            // A row marked present counts even if it is otherwise bare.
            if (r.present || !r.isBare()) return static_cast<int>(ci) * kChunk + i + 1;
        }
    }
    return 0;
}

// Drops whole chunks from the end only; an empty chunk in the middle must stay, because a chunk's
// index gives its row numbers.
void CellStore::dropEmptyTail() {
    while (!chunks_.empty()) {
        if (const auto& ch = chunks_.back())
            if (std::any_of(ch->begin(), ch->end(), [](const Row& r) { return r.present || !r.isBare(); })) break;
        chunks_.pop_back();
    }
}

std::size_t CellStore::cellCount() const {
    std::size_t n = 0;
    // Counts stored cells, including those of empty type.
    forEachRow([&](int, const Row& r) { n += r.cells.size(); });
    return n;
}

std::size_t CellStore::memoryBytes() const {
    std::size_t n = chunks_.capacity() * sizeof(void*);
    for (const auto& ch : chunks_) {
        if (!ch) continue;
        n += sizeof(Chunk);
        for (const Row& r : *ch) {
            // Slab blocks are counted by their own capacity, so unused space in their pages is not
            // included.
            if (r.cells.capacity()) n += 8 + r.cells.capacity() * sizeof(Cell);
            n += r.formulas.memoryBytes();
        }
    }
    return n;
}

} // namespace sheet
