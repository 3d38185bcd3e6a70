#pragma once
// The workbook's string pool: the texts of string cells, numbered in the order of the file's
// shared string table, then as edits add them. A book of real vouchers holds about one text
// of its own per voucher line, so the pool keeps each entry in 4 bytes beside its UTF-16
// characters: one contiguous character buffer, the end of every entry in it, and an
// open-addressing index of entry numbers (no per-text heap block, hash node or QString).
// The index is built only once a few lookups have been made: a book opened to be read or
// reported on (its few formula texts looked up by scanning) never needs it.

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sheet {

class StringPool {
public:
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    // The text of entry i; valid until the pool next grows.
    QStringView view(std::uint32_t i) const {
        const std::uint32_t b = i ? ends_[i - 1] : 0;
        return QStringView(chars_.data() + b, qsizetype(ends_[i] - b));
    }
    QString at(std::uint32_t i) const { return view(i).toString(); }

    // The entry holding s, added at the end when there is none.
    std::uint32_t intern(QStringView s);
    // intern() of texts[0..n) in order, entry i into ids[i]; no text may be the pool's own (it
    // grows under them). A long run looks its index slots up a few texts ahead: one at a
    // time, a large book's index is a cache miss per text.
    void internAll(const QStringView* texts, std::size_t n, std::uint32_t* ids);
    // Adds s at the end even when it is already there: a file's string table keeps its order
    // and its repeats. An entry that is not findable (rich text) is never returned by intern();
    // of several equal findable entries intern() returns the first.
    std::uint32_t append(QStringView s, bool findable = true);

    // Room for about this many more entries and characters (a loader's estimate).
    void reserve(std::size_t strings, std::size_t chars);
    // Gives back the room reserved beyond what was used.
    void squeeze();
    void clear();
    std::size_t memoryBytes() const;

private:
    std::uint32_t find(QStringView s, std::size_t hash) const;     // entry + 1, 0 when missing
    std::size_t hashOf(QStringView s) const;
    void insertIndex(std::uint32_t entry, std::size_t hash);
    void rehash(std::size_t buckets);
    void catchUp();                          // indexes the entries appended since the last lookup
    std::uint32_t scan(QStringView s) const; // the first findable entry equal to s + 1, 0 when none
    std::uint32_t push(QStringView s);
    std::uint32_t internHashed(QStringView s, std::size_t hash);   // the index built

    std::vector<char16_t> chars_;
    std::vector<std::uint32_t> ends_;       // end of entry i in chars_
    // Half of a text's hash kept beside its entry: a probe compares texts only when their
    // hashes agree, and growing the index needs no text hashed again (the slot is placed by it).
    static constexpr std::uint64_t kTagMask = 0xFFFFFFFF00000000ull;
    static std::uint64_t tagOf(std::size_t hash) { return std::uint64_t(hash) & kTagMask; }
    static std::size_t homeOf(std::uint64_t slot) { return std::size_t(slot >> 32); }
    std::vector<std::uint64_t> slots_;      // tag | entry + 1; 0 = free; size a power of two
    std::size_t indexed_ = 0;               // entries in slots_
    std::size_t covered_ = 0;               // entries [0, covered_) have been offered to the index
    std::vector<std::uint32_t> unfindable_; // entries never to be found, ascending
    int scans_ = 0;                          // lookups made by scanning, before there is an index
    // a scan costs less than indexing a large table for a handful of lookups
    static constexpr int kScans = 8;
};

} // namespace sheet
