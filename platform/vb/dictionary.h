#pragma once
// An insertion-ordered dictionary with VB's Scripting.Dictionary behaviour, built for hot
// loops: keys carry their hash, lookups allocate nothing (binary compare), and the index is
// an open-addressing table of positions into the entry list.

#include "platform/vb/vb.h"

#include <QHash>
#include <QList>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace vb {

// A dictionary key: a number or a text. The text "5" and the number 5 are different keys;
// numbers compare by value, so 5 and 5.0 are one key.
class DictKey {
public:
    DictKey() : DictKey(QString()) {}
    DictKey(const QString& s) : text_(s), hash_(qHash(s, 0) ^ kTextSalt), kind_(Kind::Text) {}
    DictKey(const char* s) : DictKey(QString::fromUtf8(s)) {}
    DictKey(int v) : DictKey(static_cast<double>(v)) {}
    DictKey(qint64 v) : DictKey(static_cast<double>(v)) {}
    DictKey(long v) : DictKey(static_cast<double>(v)) {}
    DictKey(unsigned v) : DictKey(static_cast<double>(v)) {}
    DictKey(double v) : num_(v == 0 ? 0.0 : v), kind_(Kind::Number) {
        hash_ = std::isnan(num_) ? size_t(0x7ff8) : qHash(num_, 0);
    }

    static DictKey text(const QString& s) { return DictKey(s); }
    static DictKey number(double v) { return DictKey(v); }
    // Strings are text keys; Empty is the empty text; numbers, dates and booleans are numbers.
    static DictKey fromVariant(const Variant& v) {
        if (v.isNull())
            throw VbError(94);
        if (v.isString())
            return DictKey(v.string());
        if (v.isEmpty())
            return DictKey(QString());
        return DictKey(v.number());
    }

    bool isText() const { return kind_ == Kind::Text; }
    bool isNumber() const { return kind_ == Kind::Number; }
    const QString& text() const { return text_; }
    double number() const { return num_; }
    size_t hash() const { return hash_; }
    QString toString() const { return isText() ? text_ : numberToString(num_); }
    Variant toVariant() const { return isText() ? Variant(text_) : Variant(num_); }

    bool operator==(const DictKey& o) const {
        if (kind_ != o.kind_ || hash_ != o.hash_)
            return false;
        if (kind_ == Kind::Text)
            return text_ == o.text_;
        return num_ == o.num_ || (std::isnan(num_) && std::isnan(o.num_));
    }
    bool operator!=(const DictKey& o) const { return !(*this == o); }

private:
    enum class Kind : std::uint8_t { Number, Text };
    static constexpr size_t kTextSalt = size_t(0x9e3779b97f4a7c15ull);
    QString text_;
    double num_ = 0;
    size_t hash_ = 0;
    Kind kind_ = Kind::Text;
};

enum class CompareMode { Binary, Text };   // Text: keys compare without regard to case

// Adding (Add, or Item on a missing key) may move entries and Remove may compact them:
// references, pointers from find() and iterators are good until the next of those calls.
template <class V>
class Dictionary {
public:
    struct Entry {
        DictKey key;
        V value;
        Entry(DictKey k, V v, size_t h) : key(std::move(k)), value(std::move(v)), hash(h) {}
    private:
        friend class Dictionary;
        size_t hash = 0;
        bool live = true;
    };

    class const_iterator;
    class iterator {
    public:
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        Entry& operator*() const { return *it_; }
        Entry* operator->() const { return &*it_; }
        iterator& operator++() { ++it_; skip(); return *this; }
        bool operator==(const iterator& o) const { return it_ == o.it_; }
        bool operator!=(const iterator& o) const { return it_ != o.it_; }
    private:
        friend class Dictionary;
        friend class const_iterator;
        using Base = typename std::vector<Entry>::iterator;
        iterator(Base it, Base end) : it_(it), end_(end) { skip(); }
        void skip() { while (it_ != end_ && !it_->live) ++it_; }
        Base it_{}, end_{};
    };
    class const_iterator {
    public:
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const iterator& i) : it_(i.it_), end_(i.end_) {}
        const Entry& operator*() const { return *it_; }
        const Entry* operator->() const { return &*it_; }
        const_iterator& operator++() { ++it_; skip(); return *this; }
        bool operator==(const const_iterator& o) const { return it_ == o.it_; }
        bool operator!=(const const_iterator& o) const { return it_ != o.it_; }
    private:
        friend class Dictionary;
        using Base = typename std::vector<Entry>::const_iterator;
        const_iterator(Base it, Base end) : it_(it), end_(end) { skip(); }
        void skip() { while (it_ != end_ && !it_->live) ++it_; }
        Base it_{}, end_{};
    };

    Dictionary() = default;
    explicit Dictionary(CompareMode mode) : mode_(mode) {}

    // Only an empty dictionary may change how it compares keys (VB error 5 otherwise).
    void setCompareMode(CompareMode mode) {
        if (count_ != 0)
            throw VbError(5);
        mode_ = mode;
    }
    CompareMode compareMode() const { return mode_; }

    void reserve(int n) {
        entries_.reserve(static_cast<size_t>(n));
        if (static_cast<size_t>(n) * 2 > slots_.size())
            rehash(static_cast<size_t>(n) * 2);
    }

    void Add(const DictKey& key, V value) {
        const size_t h = hashOf(key);
        if (lookup(key, h) >= 0)
            throw VbError(457);
        insert(key, h, std::move(value));
    }

    bool Exists(const DictKey& key) const { return lookup(key, hashOf(key)) >= 0; }

    // As in VB, reading a missing key adds it with an empty value.
    V& Item(const DictKey& key) {
        const size_t h = hashOf(key);
        const int i = lookup(key, h);
        if (i >= 0)
            return entries_[i].value;
        return insert(key, h, V()).value;
    }
    V& operator[](const DictKey& key) { return Item(key); }

    // Reads without adding: at() raises VbError 32811 for a missing key, value() gives def.
    const V& at(const DictKey& key) const {
        const int i = lookup(key, hashOf(key));
        if (i < 0)
            throw VbError(32811);
        return entries_[i].value;
    }
    V value(const DictKey& key, const V& def = V()) const {
        const int i = lookup(key, hashOf(key));
        return i >= 0 ? entries_[i].value : def;
    }
    V* find(const DictKey& key) {
        const int i = lookup(key, hashOf(key));
        return i >= 0 ? &entries_[i].value : nullptr;
    }
    const V* find(const DictKey& key) const {
        const int i = lookup(key, hashOf(key));
        return i >= 0 ? &entries_[i].value : nullptr;
    }

    // VB's Key property: gives an entry a new key in its place. 32811 when the old key is
    // missing, 457 when the new one is taken.
    void setKey(const DictKey& oldKey, const DictKey& newKey) {
        const size_t oh = hashOf(oldKey);
        const int i = lookup(oldKey, oh);
        if (i < 0)
            throw VbError(32811);
        const size_t nh = hashOf(newKey);
        const int j = lookup(newKey, nh);
        if (j == i) {
            entries_[i].key = newKey;       // same key in another spelling (text compare)
            return;
        }
        if (j >= 0)
            throw VbError(457);
        slots_[slotOf(oldKey, oh)] = kDeleted;
        entries_[i].key = newKey;
        entries_[i].hash = nh;
        placeIndex(nh, i);
    }

    // Removing invalidates iterators and references into the dictionary.
    void Remove(const DictKey& key) {
        const size_t h = hashOf(key);
        const size_t slot = slotOf(key, h);
        if (slot == kNoSlot)
            throw VbError(32811);
        const int i = slots_[slot];
        slots_[slot] = kDeleted;
        entries_[i].live = false;
        entries_[i].key = DictKey();
        entries_[i].value = V();
        --count_;
        if (entries_.size() > 16 && static_cast<size_t>(count_) * 2 < entries_.size())
            compact();
    }

    void RemoveAll() {
        entries_.clear();
        slots_.clear();
        used_ = 0;
        count_ = 0;
    }

    int Count() const { return count_; }
    bool isEmpty() const { return count_ == 0; }

    QList<DictKey> Keys() const {
        QList<DictKey> out;
        out.reserve(count_);
        for (const Entry& e : *this)
            out.append(e.key);
        return out;
    }
    QList<V> Items() const {
        QList<V> out;
        out.reserve(count_);
        for (const Entry& e : *this)
            out.append(e.value);
        return out;
    }

    iterator begin() { return iterator(entries_.begin(), entries_.end()); }
    iterator end() { return iterator(entries_.end(), entries_.end()); }
    const_iterator begin() const { return const_iterator(entries_.cbegin(), entries_.cend()); }
    const_iterator end() const { return const_iterator(entries_.cend(), entries_.cend()); }

private:
    static constexpr int kEmpty = -1;
    static constexpr int kDeleted = -2;
    static constexpr size_t kNoSlot = size_t(-1);

    size_t hashOf(const DictKey& key) const {
        if (mode_ == CompareMode::Binary || !key.isText())
            return key.hash();
        return qHash(key.text().toCaseFolded(), 0);
    }
    bool same(const DictKey& a, const DictKey& b) const {
        if (mode_ == CompareMode::Binary || !a.isText() || !b.isText())
            return a == b;
        return a.text().compare(b.text(), Qt::CaseInsensitive) == 0;
    }

    size_t slotOf(const DictKey& key, size_t h) const {
        if (slots_.empty())
            return kNoSlot;
        const size_t mask = slots_.size() - 1;
        for (size_t s = mix(h) & mask;; s = (s + 1) & mask) {
            const int i = slots_[s];
            if (i == kEmpty)
                return kNoSlot;
            if (i >= 0 && entries_[i].hash == h && same(entries_[i].key, key))
                return s;
        }
    }
    int lookup(const DictKey& key, size_t h) const {
        const size_t s = slotOf(key, h);
        return s == kNoSlot ? -1 : slots_[s];
    }

    static size_t mix(size_t h) {
        // Spread the bits: number hashes of small integers are close together.
        h ^= h >> 33;
        h *= size_t(0xff51afd7ed558ccdull);
        h ^= h >> 33;
        return h;
    }

    Entry& insert(const DictKey& key, size_t h, V value) {
        if ((used_ + 1) * 2 > slots_.size())
            rehash(std::max<size_t>(16, static_cast<size_t>(count_ + 1) * 4));
        entries_.emplace_back(key, std::move(value), h);
        Entry& e = entries_.back();
        placeIndex(h, static_cast<int>(entries_.size() - 1));
        ++count_;
        return e;
    }

    void placeIndex(size_t h, int index) {
        const size_t mask = slots_.size() - 1;
        size_t s = mix(h) & mask;
        while (slots_[s] >= 0)
            s = (s + 1) & mask;
        if (slots_[s] == kEmpty)
            ++used_;
        slots_[s] = index;
    }

    void rehash(size_t want) {
        size_t cap = 16;
        while (cap < want)
            cap <<= 1;
        slots_.assign(cap, kEmpty);
        used_ = 0;
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].live)
                placeIndex(entries_[i].hash, static_cast<int>(i));
    }

    void compact() {
        std::vector<Entry> kept;
        kept.reserve(static_cast<size_t>(count_));
        for (Entry& e : entries_)
            if (e.live)
                kept.push_back(std::move(e));
        entries_ = std::move(kept);
        rehash(static_cast<size_t>(count_) * 4);
    }

    std::vector<Entry> entries_;
    std::vector<int> slots_;       // entry index, kEmpty or kDeleted
    size_t used_ = 0;              // slots not empty (entries and deleted marks)
    int count_ = 0;
    CompareMode mode_ = CompareMode::Binary;
};

} // namespace vb
