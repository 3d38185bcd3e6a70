#include "platform/sheet/stringpool.h"

#include "platform/sheet/sheeterror.h"

#include <QHash>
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
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint32_t slot = slots_[at];
        if (slot == 0 || view(slot - 1) == s) return slot;
    }
}

void StringPool::insertIndex(std::uint32_t entry, std::size_t hash) {
    if (crowded(indexed_ + 1, slots_.size())) rehash(slotsFor(indexed_ + 1));
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = entry + 1;
    ++indexed_;
}

void StringPool::rehash(std::size_t buckets) {
    std::vector<std::uint32_t> old = std::move(slots_);
    slots_.assign(buckets, 0);
    const std::size_t mask = buckets - 1;
    for (std::uint32_t slot : old) {
        if (slot == 0) continue;
        std::size_t at = hashOf(view(slot - 1)) & mask;
        while (slots_[at] != 0) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

std::uint32_t StringPool::push(QStringView s) {
    const std::size_t end = chars_.size() + std::size_t(s.size());
    if (end > std::numeric_limits<std::uint32_t>::max() || ends_.size() >= std::numeric_limits<std::uint32_t>::max() - 1)
        throw SheetError(QStringLiteral("工作簿的文本过多，超出了字符串表的容量"));
    chars_.insert(chars_.end(), s.utf16(), s.utf16() + s.size());
    ends_.push_back(std::uint32_t(end));
    return std::uint32_t(ends_.size() - 1);
}

std::uint32_t StringPool::intern(QStringView s) {
    const std::size_t h = hashOf(s);
    if (const std::uint32_t slot = find(s, h)) return slot - 1;
    const std::uint32_t entry = push(s);
    insertIndex(entry, h);
    return entry;
}

std::uint32_t StringPool::append(QStringView s, bool findable) {
    if (!findable) return push(s);
    const std::size_t h = hashOf(s);
    const bool known = find(s, h) != 0;
    const std::uint32_t entry = push(s);
    if (!known) insertIndex(entry, h);
    return entry;
}

void StringPool::reserve(std::size_t strings, std::size_t chars) {
    ends_.reserve(ends_.size() + strings);
    chars_.reserve(chars_.size() + chars);
    if (crowded(indexed_ + strings, slots_.size())) rehash(slotsFor(indexed_ + strings));
}

void StringPool::squeeze() {
    chars_.shrink_to_fit();
    ends_.shrink_to_fit();
    if (slots_.size() > 16 && slots_.size() > slotsFor(indexed_)) rehash(slotsFor(indexed_));
}

void StringPool::clear() {
    chars_ = {};
    ends_ = {};
    slots_ = {};
    indexed_ = 0;
}

std::size_t StringPool::memoryBytes() const {
    return chars_.capacity() * sizeof(char16_t) + ends_.capacity() * sizeof(std::uint32_t)
         + slots_.capacity() * sizeof(std::uint32_t);
}

} // namespace sheet
