#pragma once
// A zip package held in memory: part name -> bytes, in the order of the file. Reading checks
// that the file is a sound package; writing is atomic.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <memory>

namespace sheet {

class Package {
public:
    // Throws SheetError: not found, an old binary workbook, not a zip, an entry outside the
    // package, an entry too large or too strongly compressed (a zip bomb), a damaged entry.
    // Parts are inflated on several threads; a large part written in independently
    // compressed blocks (as write() does) is itself inflated block by block in parallel.
    // maxTotal bounds the inflated size of all parts together.
    static std::unique_ptr<Package> read(const QString& path, qint64 maxTotal = kMaxTotal);

    bool has(const QString& name) const { return data_.contains(name); }
    // A packed part is inflated again on each call (it was checked when read).
    QByteArray get(const QString& name) const;
    void put(const QString& name, const QByteArray& bytes);
    void remove(const QString& name);
    const QStringList& names() const { return order_; }

    // Keeps only the compressed bytes of unchanged parts of at least minBytes inflated, so a
    // part the model has already taken in costs its compressed size until it is needed.
    void pack(qint64 minBytes);
    bool isPacked(const QString& name) const { return raw_.value(name).packed; }

    // Writes every part (deflated) to a temporary file beside path, flushes it to disk and
    // renames it over path; throws SheetError and leaves path untouched on failure. The
    // temporary is made exclusively under an unguessable name and never through a link; a
    // link at path has its target replaced (the link stays); the file keeps the mode of the
    // one it replaces; temporaries of earlier saves of path whose process died are removed.
    void write(const QString& path) const;

    // Limits against zip bombs.
    static constexpr qint64 kMaxEntry = 1LL << 30;          // 1 GiB inflated
    static constexpr qint64 kMaxTotal = 1LL << 30;          // 1 GiB inflated in all
    static constexpr qint64 kMaxRatio = 1000;               // inflated / compressed

    // The bytes of a part as stored in the file it came from, kept while the part is
    // unchanged so that writing copies them instead of compressing again.
    struct Raw {
        QByteArray bytes;
        quint32 crc = 0;
        qint64 size = 0;            // inflated
        bool deflated = false;      // else stored
        bool packed = false;        // data_ holds nothing; inflate bytes on demand
    };

private:
    QStringList order_;
    QHash<QString, QByteArray> data_;
    QHash<QString, Raw> raw_;
};

// Runs task(0) … task(count - 1) on up to threads threads (0 = one per processor) and
// returns when all are done; the exception of the lowest failing index is rethrown.
void runParallel(int count, const std::function<void(int)>& task, int threads = 0);

// Asks for huge pages over the whole 2 MiB pages inside [p, p + n), for large fresh buffers.
void adviseHugePages(void* p, std::size_t n);

// "xl/worksheets/../theme/theme1.xml" -> "xl/theme/theme1.xml"; empty when it leaves the package.
QString resolvePartName(const QString& baseDir, const QString& target);

} // namespace sheet
