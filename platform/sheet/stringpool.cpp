#include "platform/sheet/stringpool.h"

#include "platform/sheet/sheeterror.h"

#include <QHash>
#include <algorithm>
#include <limits>

namespace sheet {

namespace {

// The index is grown when more than 3 in 4 slots are taken.
bool crowded(std::size_t entries, std::size_t buckets) { return entries * 4 > buckets * 3; }

std::size_t slotsFor(std::size_t entries) {
    std::size_t n = 16;
    while (crowded(entries, n)) n *= 2;
    return n;
}

} // namespace

std::size_t StringPool::hashOf(QStringView s) const {
    // seeded per process: a crafted file cannot line all its texts up in one probe run
    return qHash(s, QHashSeed::globalSeed());
}

std::uint32_t StringPool::find(QStringView s, std::size_t hash) const {
    if (slots_.empty()) return 0;
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t tag = tagOf(hash);
    for (std::size_t at = homeOf(tag) & mask;; at = (at + 1) & mask) {
        const std::uint64_t slot = slots_[at];
        const auto entry = std::uint32_t(slot);
        // the text is read only when its hash agrees: a miss walks the slots alone
        if (entry == 0 || ((slot & kTagMask) == tag && view(entry - 1) == s)) return entry;
    }
}

void StringPool::insertIndex(std::uint32_t entry, std::size_t hash) {
    if (crowded(indexed_ + 1, slots_.size())) rehash(slotsFor(indexed_ + 1));
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = homeOf(tagOf(hash)) & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = tagOf(hash) | (entry + 1);
    ++indexed_;
}

void StringPool::rehash(std::size_t buckets) {
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(buckets, 0);
    const std::size_t mask = buckets - 1;
    for (std::uint64_t slot : old) {
        if (slot == 0) continue;
        std::size_t at = homeOf(slot) & mask;
        while (slots_[at] != 0) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

std::uint32_t StringPool::push(QStringView s) {
    const std::size_t end = chars_.size() + std::size_t(s.size());
    if (end > std::numeric_limits<std::uint32_t>::max() || ends_.size() >= std::numeric_limits<std::uint32_t>::max() - 1)
        throw SheetError(QStringLiteral("工作簿的文本过多，超出了字符串表的容量"));
    const char16_t* from = s.utf16();
    if (!chars_.empty() && from >= chars_.data() && from < chars_.data() + chars_.size()) {
        // a text of this pool: growing the buffer would move it away under the copy
        const std::size_t at = std::size_t(from - chars_.data());
        chars_.resize(end);
        std::copy_n(chars_.begin() + std::ptrdiff_t(at), s.size(), chars_.end() - s.size());
    } else {
        chars_.insert(chars_.end(), from, from + s.size());
    }
    ends_.push_back(std::uint32_t(end));
    return std::uint32_t(ends_.size() - 1);
}

void StringPool::catchUp() {
    if (covered_ == ends_.size()) return;
    const std::size_t pending = ends_.size() - covered_;
    if (crowded(indexed_ + pending, slots_.size())) rehash(slotsFor(indexed_ + pending));
    auto skip = std::lower_bound(unfindable_.begin(), unfindable_.end(), std::uint32_t(covered_));
    for (auto i = std::uint32_t(covered_); i < ends_.size(); ++i) {
        if (skip != unfindable_.end() && *skip == i) { ++skip; continue; }
        const QStringView s = view(i);
        const std::size_t h = hashOf(s);
        if (find(s, h) == 0) insertIndex(i, h);         // of equal texts the first is found
    }
    covered_ = ends_.size();
}

std::uint32_t StringPool::scan(QStringView s) const {
    std::uint32_t begin = 0;
    for (std::uint32_t i = 0; i < ends_.size(); begin = ends_[i++]) {
        if (ends_[i] - begin != std::size_t(s.size()) || view(i) != s) continue;
        if (!std::binary_search(unfindable_.begin(), unfindable_.end(), i)) return i + 1;
    }
    return 0;
}

std::uint32_t StringPool::intern(QStringView s) {
    if (slots_.empty() && scans_ < kScans) {
        ++scans_;
        if (const std::uint32_t found = scan(s)) return found - 1;
        return push(s);                                  // indexed with the rest later
    }
    catchUp();
    return internHashed(s, hashOf(s));
}

std::uint32_t StringPool::internHashed(QStringView s, std::size_t hash) {
    if (const std::uint32_t slot = find(s, hash)) return slot - 1;
    const std::uint32_t entry = push(s);
    insertIndex(entry, hash);
    covered_ = ends_.size();
    return entry;
}

void StringPool::internAll(const QStringView* texts, std::size_t n, std::uint32_t* ids) {
    constexpr std::size_t kAhead = 8;
    std::size_t i = 0;
    // a few lookups go by scanning, as intern() would take them
    for (; i < n && slots_.empty() && scans_ < kScans; ++i) ids[i] = intern(texts[i]);
    if (i == n) return;
    catchUp();
    std::size_t hashes[kAhead];
    auto ahead = [&](std::size_t k) {
        const std::size_t h = hashOf(texts[k]);
        hashes[k % kAhead] = h;
        if (!slots_.empty()) __builtin_prefetch(slots_.data() + (homeOf(tagOf(h)) & (slots_.size() - 1)));
    };
    for (std::size_t k = i; k < n && k < i + kAhead; ++k) ahead(k);
    for (; i < n; ++i) {
        const std::size_t h = hashes[i % kAhead];
        if (i + kAhead < n) ahead(i + kAhead);
        ids[i] = internHashed(texts[i], h);
    }
}

std::uint32_t StringPool::append(QStringView s, bool findable) {
    const std::uint32_t entry = push(s);
    if (!findable) unfindable_.push_back(entry);
    return entry;
}

void StringPool::reserve(std::size_t strings, std::size_t chars) {
    ends_.reserve(ends_.size() + strings);
    chars_.reserve(chars_.size() + chars);
}

void StringPool::squeeze() {
    // Some room stays for the texts the next commands write, so that the first of them does
    // not copy a large book's whole pool.
    constexpr std::size_t kRoomChars = 32768, kRoomEntries = 4096;
    auto fit = [](auto& v, std::size_t room) {
        if (v.capacity() <= v.size() + room) return;
        std::remove_reference_t<decltype(v)> kept;
        kept.reserve(v.size() + room);
        kept.assign(v.begin(), v.end());
        v.swap(kept);
    };
    fit(chars_, kRoomChars);
    fit(ends_, kRoomEntries);
    unfindable_.shrink_to_fit();
    // The reader squeezes once the file's table is in: indexed now, with the texts fresh in the
    // cache, the first text a command writes does not index a large book's whole table.
    catchUp();
}

void StringPool::clear() {
    *this = StringPool();
}

std::size_t StringPool::memoryBytes() const {
    return chars_.capacity() * sizeof(char16_t) + ends_.capacity() * sizeof(std::uint32_t)
         + slots_.capacity() * sizeof(std::uint64_t) + unfindable_.capacity() * sizeof(std::uint32_t);
}

} // namespace sheet
