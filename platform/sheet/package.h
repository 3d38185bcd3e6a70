#pragma once
// A zip package held in memory: part name -> bytes, in the order of the file. Reading checks
// that the file is a sound package; writing is atomic.

#include "platform/sheet/filestamp.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct zip_file;

namespace sheet {

class Package {
public:
    // Throws SheetError: not found, an old binary workbook, not a zip, an entry outside the
    // package, an entry too large or too strongly compressed (a zip bomb), a damaged entry.
    // Parts are inflated on several threads; a large part written in independently
    // compressed blocks (as write() does) is itself inflated block by block in parallel.
    // maxTotal bounds the inflated size of all parts together.
    // With deferBlocks, such a part is not inflated yet: it is kept compressed, unchecked, for
    // one reader to go through with inflateBlocks(); checkDeferred() then settles the rest
    // before the package is shared.
    static std::unique_ptr<Package> read(const QString& path, qint64 maxTotal = kMaxTotal, bool deferBlocks = false);
    // The blocks of a part kept so; 0 for any other part. A part another writer deflated as
    // one stream is kept so too: its blocks are the pieces of kStreamPiece bytes it is
    // inflated in, in order, while they are gone through on other threads.
    int blockCount(const QString& name) const;
    static constexpr qint64 kStreamPiece = qint64(4) << 20;
    // Inflates the blocks of a part kept so on several threads and hands each to
    // f(block, bytes, length), valid only during the call; f runs on several threads at once.
    // True when the blocks add up to the part (length and checksum): it is then checked and
    // stays compressed, and f's exception of the lowest block is rethrown. False when they do
    // not: whatever f took is to be dropped, and get() reads the part whole and checks it.
    // Once f sets *stop (the blocks do not suit it), no more is inflated and the answer is false.
    bool inflateBlocks(const QString& name, const std::function<void(int, const char*, std::size_t)>& f,
                       const std::atomic<bool>* stop = nullptr);
    // Inflates and checks the parts kept in blocks that nobody went through.
    void checkDeferred();

    bool has(const QString& name) const { return data_.contains(name); }
    qint64 inflatedSize(const QString& name) const;
    // A packed part is inflated again on each call (it was checked when read).
    QByteArray get(const QString& name) const;
    // The same bytes as get(), as pieces in order: a large part inflated block by block
    // keeps its blocks apart, so that a reader going through it in order never joins them.
    std::vector<QByteArray> getPieces(const QString& name) const;
    void put(const QString& name, const QByteArray& bytes);
    // A part the caller deflated itself, piece by piece (deflatePiece, the last piece last),
    // with the checksum and length of its inflated bytes: it is written as it is, so a large
    // sheet is never held inflated beside the others.
    // `starts` are where pieces deflated apart begin, as Raw::sound.
    struct SoundStart;
    void putDeflated(const QString& name, QByteArray deflated, quint32 crc, qint64 size, std::vector<SoundStart> starts = {});
    // The same, from pieces that join to the stream: they are written one after the other and
    // joined only when the part is read, since a joined copy of a large sheet costs fresh pages.
    void putDeflated(const QString& name, std::vector<QByteArray> pieces, quint32 crc, qint64 size, std::vector<SoundStart> starts = {});
    // A deflated part kept as stored whose first piece ends in a full flush (as a sheet this
    // package wrote has its head apart): that piece, inflated, becomes what `edit` makes of
    // it, and the rest is copied as stored once it is seen to inflate on its own to the
    // part's length and checksum. False, the part left as it was, when it is not kept so or
    // `edit` declines.
    bool replaceHead(const QString& name, const std::function<bool(const QByteArray& head, QByteArray* replaced)>& edit);
    // One piece of a raw deflate stream: a full flush ends it (so pieces deflated apart join,
    // and a reader can inflate them apart too), the stream's end when `last`.
    static QByteArray deflatePiece(const char* data, qint64 len, bool last);
    // The same piece fed a stretch at a time, so that a large piece's text is never held
    // whole: the bytes are those deflatePiece makes of the stretches joined. Sums their
    // checksum and length on the way; finish() hands the piece over and starts the next.
    class PieceDeflater {
    public:
        PieceDeflater();
        ~PieceDeflater();
        PieceDeflater(const PieceDeflater&) = delete;
        PieceDeflater& operator=(const PieceDeflater&) = delete;
        void add(const char* data, qint64 len);
        QByteArray finish(bool last);
        quint32 checksum() const { return crc_; }
        qint64 size() const { return size_; }
        struct State;

    private:
        std::unique_ptr<State> s_;
        quint32 crc_ = 0;
        qint64 size_ = 0;
    };
    // The zip checksum of data, and of two runs joined (b's length lenB).
    static quint32 checksum(const char* data, qint64 len);
    static quint32 joinChecksums(quint32 a, quint32 b, qint64 lenB);
    void remove(const QString& name);
    const QStringList& names() const { return order_; }

    // Keeps only the compressed bytes of unchanged parts of at least minBytes inflated, so a
    // part the model has already taken in costs its compressed size until it is needed.
    void pack(qint64 minBytes);
    bool isPacked(const QString& name) const { return raw_.value(name).packed; }
    // Lets go of a part the model holds in full and can write again: an unchanged deflated
    // part stays in the file it was read from (or last written to) and is copied from there
    // on the next write; any other part is emptied.
    void release(const QString& name);
    // Whether the part has bytes to write: held, or released into a file that is still the
    // one it was read from (same file, size and modification time).
    bool hasBytes(const QString& name) const;

    // Writes every part (deflated) to a temporary file beside path, flushes it to disk and
    // renames it over path; throws SheetError and leaves path untouched on failure. With
    // `expected`, the file at path must still be that one right before the rename, else
    // nothing is replaced and FileChangedError is thrown. Parts
    // unchanged since read are copied as stored; the others are deflated on several threads.
    // Afterwards the package is as if read from path: every part keeps its stored bytes. The
    // temporary is made exclusively under an unguessable name and never through a link; a
    // link at path has its target replaced (the link stays); the file keeps the mode of the
    // one it replaces; temporaries of earlier saves of path whose process died are removed.
    void write(const QString& path, const FileStamp* expected = nullptr);

    // Limits against zip bombs.
    static constexpr qint64 kMaxEntry = 1LL << 30;          // 1 GiB inflated
    static constexpr qint64 kMaxTotal = 1LL << 30;          // 1 GiB inflated in all
    static constexpr qint64 kMaxRatio = 1000;               // inflated / compressed

    struct SoundStart {
        qint64 stored = 0, inflated = 0;    // offsets in the stored and the inflated bytes
        quint32 crc = 0;                    // checksum of the inflated bytes from there to the end
    };
    // The bytes of a part as stored in the file it came from, kept while the part is
    // unchanged so that writing copies them instead of compressing again.
    struct Raw {
        QByteArray bytes;
        std::vector<QByteArray> pieces;   // the stored bytes in order instead, when bytes is empty
        quint32 crc = 0;
        qint64 size = 0;            // inflated
        bool deflated = false;      // else stored
        bool packed = false;        // data_ holds nothing; inflate bytes on demand
        bool inFile = false;        // neither holds anything: the bytes stay in source_
        qint64 stored = 0;          // length as stored
        // Where the stored stream is known to inflate on its own from there to its end, to
        // the part's bytes from there; ascending. Seen so when read block by block, or
        // deflated so by us.
        std::vector<SoundStart> sound;
        // With inFile, a new head over the file's rest: the stored bytes are `bytes` and then
        // the source file's entry `entry` from offset `fileFrom` on. -1: all are the file's.
        qint64 fileFrom = -1;
        struct Entry {
            quint32 crc = 0;
            qint64 size = 0, stored = 0;
        } entry;
    };
    // The file released parts are copied from, as it was when read or written.
    struct Source {
        QString path;
        FileStamp stamp;
        static Source of(const QString& path) { return {path, FileStamp::of(path)}; }
        bool operator==(const Source&) const = default;
    };
    // The file this package was read from or last written to, as it was then.
    FileStamp sourceStamp() const { return source_ ? source_->stamp : FileStamp(); }

private:
    // The part's stored bytes as the source file holds them, after `room` bytes left free.
    QByteArray storedBytes(const QString& name, const Raw& raw, qint64 room = 0) const;
    // The first `length` of them (a part whose bytes are all the file's).
    QByteArray storedPrefix(const QString& name, const Raw& raw, qint64 length) const;
    // The same handed to `sink` a block at a time, so that a large part is never held whole;
    // `sink` returns false to stop (the write failed).
    bool copyStored(const QString& name, const Raw& raw, const std::function<bool(const char*, qint64)>& sink) const;
    // The source file's entry of the part, checked against what was read, opened as stored;
    // `read` returns how much it read, which must be the whole entry or `want`.
    void readStored(const QString& name, const Raw& raw, const std::function<qint64(zip_file*)>& read, qint64 want = -1) const;
    // A new head for a part whose bytes are all the file's, reading only the head and the
    // stretch to the next place known sound; none where that does not settle it.
    std::optional<bool> replaceHeadInFile(const QString& name, const Raw& raw,
                                          const std::function<bool(const QByteArray&, QByteArray*)>& edit);
    // The checksum of what the stored bytes from `cut` inflate to, when they are known to
    // inflate on their own to the rest of the part after a head of headSize bytes.
    static std::optional<quint32> soundFrom(const QByteArray& stored, const Raw& raw, qint64 cut, qint64 headSize,
                                            quint32 headCrc);
    bool sourceIntact() const;

    std::shared_ptr<const Source> source_;
    QStringList order_;
    QHash<QString, QByteArray> data_;
    QHash<QString, Raw> raw_;
    QHash<QString, std::vector<QByteArray>> pieces_;    // parts held as inflated blocks (data_ empty)
    // parts kept compressed in blocks and not yet checked: the blocks' compressed ranges
    mutable QHash<QString, std::vector<std::pair<qint64, qint64>>> blocks_;
};

// The processors this process may run on: one parsing or inflating thread each. More threads
// than that only take turns on the same processors, each holding a buffer and a slab page.
int usableProcessors();

// Runs task(0) … task(count - 1) on up to threads threads (0 = one per usable processor) and
// returns when all are done; the exception of the lowest failing index is rethrown.
void runParallel(int count, const std::function<void(int)>& task, int threads = 0);

// Asks for huge pages over the whole 2 MiB pages inside [p, p + n), for large fresh buffers.
void adviseHugePages(void* p, std::size_t n);

// "xl/worksheets/../theme/theme1.xml" -> "xl/theme/theme1.xml"; empty when it leaves the package.
QString resolvePartName(const QString& baseDir, const QString& target);

// Whether the file a save of `path` would replace (a link's target), or the folder the save
// writes in, is kept read-only by its permissions, whoever runs the save; `*folder` then names
// the folder when it is the folder that cannot be written, else is empty.
bool readOnlyTarget(const QString& path, QString* folder);
// Throws ReadOnlyFileError when readOnlyTarget() says so.
void refuseReadOnlyTarget(const QString& path);

// Tests only: called once a save's temporary is written and closed, before it takes the
// file's name (a test makes the folder read-only there).
std::function<void(const QString& temporary)>& saveWrittenHook();

// Removes what saves killed half way left in `folder` (hidden ".~NAME.PID.RANDOM.tmp" files
// beside the files they were to replace): only this user's, of a process that is gone (or whose
// number was given again), last written before this process started. Part of removeLeftovers
// (leftovers.h).
void removeLeftoverSaves(const QString& folder);

} // namespace sheet
