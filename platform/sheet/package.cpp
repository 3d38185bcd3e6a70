#include "platform/sheet/package.h"

#include "platform/sheet/compoundfile.h"
#include "platform/sheet/procinfo.h"
#include "platform/sheet/sheeterror.h"
#include "platform/sys/files.h"

#include <zip.h>
#include <zlib.h>

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sched.h>
#include <limits>
#include <mutex>
#include <string>
#include <signal.h>
#include <sys/stat.h>
#include <thread>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace sheet {

namespace {

QString clipName(const QString& n) { return n.size() <= 60 ? n : n.left(60) + QStringLiteral("…"); }

bool unsafeName(const QString& n) {
    if (n.isEmpty() || n.startsWith('/') || n.startsWith('\\') || n.contains('\\') || n.contains(':')) return true;
    for (const QString& seg : n.split('/')) if (seg == QLatin1String("..")) return true;
    return false;
}

} // namespace

QString resolvePartName(const QString& baseDir, const QString& target) {
    QString t = target;
    t.replace('\\', '/');
    QStringList parts;
    if (!t.startsWith('/')) parts = baseDir.split('/', Qt::SkipEmptyParts);
    for (const QString& seg : t.split('/', Qt::SkipEmptyParts)) {
        if (seg == QLatin1String(".")) continue;
        if (seg == QLatin1String("..")) {
            if (parts.isEmpty()) return QString();
            parts.removeLast();
            continue;
        }
        parts << seg;
    }
    return parts.join('/');
}

int usableProcessors() {
    const int all = int(std::max(1u, std::thread::hardware_concurrency()));
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return all;
    return std::clamp(CPU_COUNT(&set), 1, all);
}

void runParallel(int count, const std::function<void(int)>& task, int threads) {
    if (count <= 0) return;
    if (threads <= 0) threads = usableProcessors();
    threads = std::min(threads, count);
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(count));
    std::atomic<int> next{0};
    auto work = [&]() {
        for (int i; (i = next.fetch_add(1)) < count;) {
            try { task(i); } catch (...) { errors[std::size_t(i)] = std::current_exception(); }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(std::size_t(threads - 1));
    for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    for (const auto& e : errors) if (e) std::rethrow_exception(e);
}

void adviseHugePages(void* p, std::size_t n) {
    // fresh memory is faulted in 4 KiB pages otherwise, which costs more than inflating it
    constexpr std::uintptr_t kHuge = 2u << 20;
    if (n < 2 * kHuge) return;
    const auto a = (reinterpret_cast<std::uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
    const auto e = (reinterpret_cast<std::uintptr_t>(p) + n) & ~(kHuge - 1);
    if (e > a) ::madvise(reinterpret_cast<void*>(a), e - a, MADV_HUGEPAGE);
}

namespace {

QByteArray bigBuffer(qint64 n) {
    QByteArray b(n, Qt::Uninitialized);
    adviseHugePages(b.data(), std::size_t(n));
    return b;
}

// The same, its pages faulted in on several threads: the kernel clears each fresh page as
// it is first touched, which for a large part read in one call would be one thread's work.
QByteArray faultedBigBuffer(qint64 n) {
    QByteArray b = bigBuffer(n);
    constexpr qint64 kStretch = qint64(2) << 20, kPage = 4096;
    char* p = b.data();
    runParallel(int((n + kStretch - 1) / kStretch), [&](int k) {
        const qint64 end = std::min(n, qint64(k + 1) * kStretch);
        for (qint64 at = qint64(k) * kStretch; at < end; at += kPage) p[at] = 0;
    });
    return b;
}

// The stored bytes a part holds in memory, its pieces joined.
QByteArray heldBytes(const Package::Raw& raw) {
    if (raw.pieces.empty()) return raw.bytes;
    QByteArray out = bigBuffer(raw.stored);
    char* to = out.data();
    for (const QByteArray& p : raw.pieces) {
        std::memcpy(to, p.constData(), std::size_t(p.size()));
        to += p.size();
    }
    return out;
}

// Inflates a whole raw deflate stream into exactly outLen bytes.
bool inflateExact(const char* in, qint64 inLen, char* out, qint64 outLen) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit2(&zs, -15) != Z_OK) return false;
    char spare;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
    zs.avail_in = uInt(inLen);
    zs.next_out = reinterpret_cast<Bytef*>(outLen ? out : &spare);
    zs.avail_out = uInt(outLen ? outLen : 1);
    const int rc = inflate(&zs, Z_FINISH);
    const bool ok = rc == Z_STREAM_END && qint64(zs.total_out) == outLen;
    inflateEnd(&zs);
    return ok;
}

// One piece of a deflate stream that starts where the compressor flushed fully, so that it
// refers to nothing before it. Whether the cut was a real flush point shows when the piece
// inflates on its own and the pieces together give the entry's length and checksum.
struct Segment {
    qint64 begin = 0, end = 0;      // in the compressed bytes
    bool last = false;
    QByteArray out;
    quint32 crc = 0;
    bool ok = false;
};

// The room first given to the inflated bytes of the compressed bytes [begin, end).
qint64 roomFor(qint64 begin, qint64 end, qint64 limit) { return std::min(limit, (end - begin) * 8 + (64 << 10)); }

// Inflates the compressed bytes [begin, end) into out, growing it as needed (a buffer used
// before is reused as it is); the inflated length, or -1 when they do not inflate on their own.
qint64 inflateRange(const char* comp, qint64 begin, qint64 end, bool last, QByteArray& out, qint64 limit) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit2(&zs, -15) != Z_OK) return -1;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(comp + begin));
    zs.avail_in = uInt(end - begin);
    qint64 cap = roomFor(begin, end, limit);
    if (out.size() < cap) out = bigBuffer(cap);
    cap = out.size();
    qint64 have = 0;
    bool ok = false;
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + have);
        zs.avail_out = uInt(cap - have);
        const int rc = inflate(&zs, last ? Z_FINISH : Z_SYNC_FLUSH);
        have = qint64(zs.total_out);
        if (rc == Z_STREAM_END) { ok = last && zs.avail_in == 0; break; }
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;
        if (zs.avail_in == 0 && !last) { ok = true; break; }
        if (zs.avail_out != 0) break;                       // stuck without output room to blame
        if (cap >= limit) break;                            // longer than the whole entry
        cap = std::min(limit, cap * 2);
        out.resize(cap);
    }
    inflateEnd(&zs);
    return ok ? have : -1;
}

void inflateSegment(const char* comp, Segment& s, qint64 limit) {
    const qint64 have = inflateRange(comp, s.begin, s.end, s.last, s.out, limit);
    s.ok = have >= 0;
    if (!s.ok) { s.out.clear(); return; }
    s.out.resize(have);
    s.crc = quint32(crc32_z(0L, reinterpret_cast<const Bytef*>(s.out.constData()), size_t(have)));
}

// Cuts a deflate stream at full-flush markers (an empty stored block: 00 00 FF FF) about
// every `step` bytes; empty when there are none.
std::vector<Segment> cutAtFlushPoints(const QByteArray& comp, int pieces) {
    std::vector<Segment> segs;
    const qint64 n = comp.size();
    if (pieces < 2) return segs;
    static const char kMark[4] = {0, 0, char(0xFF), char(0xFF)};
    std::vector<qint64> starts{0};
    for (int k = 1; k < pieces; ++k) {
        const qint64 from = std::max(starts.back() + 1, n * k / pieces);
        const char* hit = static_cast<const char*>(memmem(comp.constData() + from, size_t(n - from), kMark, 4));
        if (!hit) break;
        const qint64 at = qint64(hit - comp.constData()) + 4;
        if (at >= n) break;
        if (at > starts.back()) starts.push_back(at);
    }
    if (starts.size() < 2) return segs;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        Segment s;
        s.begin = starts[i];
        s.end = i + 1 < starts.size() ? starts[i + 1] : n;
        s.last = i + 1 == starts.size();
        segs.push_back(std::move(s));
    }
    return segs;
}

struct Entry {
    zip_uint64_t index;
    QString name;
    qint64 size = 0;
    quint32 crc = 0;
    int method = ZIP_CM_STORE;
    QByteArray comp;                // as stored in the file
    QByteArray data;                // inflated
    std::vector<Segment> segs;      // when inflated in pieces
    bool ok = false;
    bool deferred = false;          // kept compressed in blocks for the reader to go through
};

[[noreturn]] void damaged(const QString& name) {
    throw SheetError(QStringLiteral("工作簿文件的部件“%1”已损坏（长度或校验不符）").arg(name));
}

} // namespace

std::unique_ptr<Package> Package::read(const QString& path, qint64 maxTotal, bool deferBlocks) {
    QFile f(path);
    if (!f.exists()) throw SheetError(QStringLiteral("文件不存在：%1").arg(path));
    if (!f.open(QIODevice::ReadOnly)) throw SheetError(QStringLiteral("无法打开文件：%1（%2）").arg(path, f.errorString()));
    const QByteArray head = f.read(8);
    f.close();
    if (head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) {
        const QString name = QFileInfo(path).fileName();
        if (isEncryptedWorkbook(path))
            throw SheetError(QStringLiteral("“%1”设置了打开密码（文件已加密），本程序不能读取。请在设置密码的电子表格程序中打开它，取消密码后保存，再用本程序打开。").arg(name));
        // an old workbook keeps its sheets in a Workbook (or Book) stream; a directory that
        // cannot be read says nothing else
        const QStringList names = compoundFileNames(path);
        const bool old = names.isEmpty() || names.contains(QStringLiteral("Workbook")) || names.contains(QStringLiteral("Book"));
        if (old) throw SheetError(QStringLiteral("“%1”是旧版 .xls 格式的工作簿，本程序不能读取。请先用电子表格程序把它另存为 .xlsx 格式再打开。").arg(name));
        if (names.contains(QStringLiteral("Package")))
            throw SheetError(QStringLiteral("“%1”是一个复合文档，其中的 Package 流包着一个工作簿（嵌入的对象），本程序不能直接读取。请在电子表格程序中打开它，另存为 .xlsx 格式再打开。").arg(name));
        throw SheetError(QStringLiteral("“%1”是复合文档格式的文件，其中没有工作簿（不是 .xlsx，也不是旧版 .xls），本程序不能读取。").arg(name));
    }
    if (!head.startsWith("PK\x03\x04") && !head.startsWith("PK\x05\x06"))
        throw SheetError(QStringLiteral("“%1”不是有效的 .xlsx/.xlsm 工作簿文件（不是 zip 包）").arg(QFileInfo(path).fileName()));

    // taken before reading, so that a change while we read shows as a change later
    const auto source = std::make_shared<const Source>(Source::of(path));
    // A small file is read at once and the zip library reads from memory: from the file it
    // reads the small parts a few KiB a call. A large file is left to the library, which reads
    // each large part in one call straight into the part's buffer: read whole first, every byte
    // would be copied once more, into memory as fresh as the first (fresh pages cost more than
    // the copy). So is a file larger than its parts may be (stored parts are the largest),
    // which the library refuses part by part.
    constexpr qint64 kReadWholeUpTo = 8 << 20;
    QByteArray whole;
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* src = nullptr;
    if (QFileInfo(path).size() <= std::min(kReadWholeUpTo, maxTotal + (maxTotal >> 4))) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) throw SheetError(QStringLiteral("无法打开文件：%1（%2）").arg(path, in.errorString()));
        whole = bigBuffer(in.size());
        const qint64 got = in.read(whole.data(), whole.size());
        if (got < 0) throw SheetError(QStringLiteral("无法打开文件：%1（%2）").arg(path, in.errorString()));
        whole.truncate(got);
        src = zip_source_buffer_create(whole.constData(), zip_uint64_t(whole.size()), 0, &ze);
    } else {
        src = zip_source_file_create(QFile::encodeName(path).constData(), 0, -1, &ze);
    }
    zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &ze) : nullptr;
    if (!za) {
        if (src) zip_source_free(src);
        const QString why = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        throw SheetError(QStringLiteral("“%1”不是有效的工作簿文件：zip 包已损坏（%2）").arg(QFileInfo(path).fileName(), why));
    }
    zip_error_fini(&ze);
    struct Closer { zip_t* z; ~Closer() { if (z) zip_discard(z); } } closer{za};
    auto pkg = std::make_unique<Package>();
    pkg->source_ = source;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    qint64 total = 0;
    std::vector<Entry> entries;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0)
            throw SheetError(QStringLiteral("工作簿文件的第 %1 个部件无法读取").arg(i + 1));
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith('/')) continue;                       // folder entries carry nothing
        if (unsafeName(name))
            throw SheetError(QStringLiteral("工作簿文件含有指向包外的部件“%1”，已拒绝打开").arg(clipName(name)));
        const qint64 size = qint64(st.size), comp = qint64(st.comp_size);
        total += size;
        if (size < 0 || size > kMaxEntry || (size > (1 << 20) && comp > 0 && size / comp > kMaxRatio) || (size > 0 && comp == 0 && st.comp_method != ZIP_CM_STORE))
            throw SheetError(QStringLiteral("工作簿文件的部件“%1”解压后过大（%2 字节），疑似压缩炸弹，已拒绝打开").arg(clipName(name)).arg(size));
        if (total > maxTotal)
            throw SheetError(QStringLiteral("工作簿文件解压后共超过 %1 MB（到部件“%2”为止），超出本程序能打开的大小，已拒绝打开").arg(maxTotal >> 20).arg(clipName(name)));
        if (pkg->data_.contains(name))
            throw SheetError(QStringLiteral("工作簿文件含有重复的部件“%1”").arg(name));
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            throw SheetError(QStringLiteral("工作簿文件的部件“%1”已加密，无法解压").arg(name));
        pkg->data_.insert(name, QByteArray());
        pkg->order_ << name;
        Entry e;
        e.index = zip_uint64_t(i);
        e.name = name;
        e.size = size;
        e.crc = quint32(st.crc);
        e.method = st.comp_method;
        if (e.method == ZIP_CM_STORE || e.method == ZIP_CM_DEFLATE) {
            // the stored bytes are read as they are; inflating is ours, on several threads
            e.comp = comp >= (4 << 20) ? faultedBigBuffer(comp) : QByteArray(comp, Qt::Uninitialized);
            zip_file_t* zf = zip_fopen_index(za, e.index, ZIP_FL_COMPRESSED);
            if (!zf) throw SheetError(QStringLiteral("工作簿文件的部件“%1”无法解压").arg(name));
            const zip_int64_t got = comp ? zip_fread(zf, e.comp.data(), zip_uint64_t(comp)) : 0;
            zip_fclose(zf);
            if (got != comp) damaged(name);
        } else {
            // other methods are rare in workbooks: let the zip library inflate them
            e.data.resize(size);
            zip_file_t* zf = zip_fopen_index(za, e.index, 0);
            if (!zf) throw SheetError(QStringLiteral("工作簿文件的部件“%1”无法解压").arg(name));
            const zip_int64_t got = size ? zip_fread(zf, e.data.data(), zip_uint64_t(size)) : 0;
            char extra;
            const zip_int64_t more = zip_fread(zf, &extra, 1);  // must be at the end now
            zip_fclose(zf);
            if (got != size || more != 0) damaged(name);
            e.ok = true;
        }
        entries.push_back(std::move(e));
    }

    zip_discard(std::exchange(closer.z, nullptr));
    whole = QByteArray();

    // one task per small entry, one per piece of a large one
    const int threads = usableProcessors();
    struct Task { std::size_t entry; int seg; };           // seg -1: the whole entry
    std::vector<Task> tasks;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        if (e.ok) continue;
        if (e.method == ZIP_CM_DEFLATE && e.comp.size() >= (2 << 20)) {
            // blocks gone through one at a time are cut finer: each thread holds one inflated
            const int most = deferBlocks ? threads * 8 : threads * 2;
            e.segs = cutAtFlushPoints(e.comp, int(std::min<qint64>(most, e.comp.size() / (512 << 10))));
            // a part another writer deflated as one stream is gone through in order, in
            // pieces, all the same: inflated whole here it would be held whole
            e.deferred = deferBlocks;
            if (e.deferred) continue;
        }
        if (e.segs.empty()) tasks.push_back({i, -1});
        else for (int s = 0; s < int(e.segs.size()); ++s) tasks.push_back({i, s});
    }
    // big tasks first so that the small ones fill the gaps
    std::stable_sort(tasks.begin(), tasks.end(), [&](const Task& a, const Task& b) {
        auto weight = [&](const Task& t) { const Entry& e = entries[t.entry]; return t.seg < 0 ? e.comp.size() : e.segs[std::size_t(t.seg)].end - e.segs[std::size_t(t.seg)].begin; };
        return weight(a) > weight(b);
    });
    runParallel(int(tasks.size()), [&](int k) {
        Entry& e = entries[tasks[std::size_t(k)].entry];
        const int seg = tasks[std::size_t(k)].seg;
        if (seg >= 0) { inflateSegment(e.comp.constData(), e.segs[std::size_t(seg)], e.size); return; }
        if (e.method == ZIP_CM_STORE) {
            e.ok = e.comp.size() == e.size;
            if (e.ok) e.data = e.comp;
        } else {
            e.data = bigBuffer(e.size);
            e.ok = inflateExact(e.comp.constData(), e.comp.size(), e.data.data(), e.size);
        }
        if (e.ok) e.ok = quint32(crc32_z(0L, reinterpret_cast<const Bytef*>(e.data.constData()), size_t(e.data.size()))) == e.crc;
    }, threads);

    // the pieces stay apart when they add up to the entry; a cut that was no flush point
    // sends the entry through one inflater
    for (Entry& e : entries) {
        if (e.segs.empty() || e.deferred) continue;
        qint64 len = 0;
        quint32 crc = 0;
        bool ok = true;
        for (const Segment& s : e.segs) {
            ok = ok && s.ok;
            if (!ok) break;
            crc = quint32(crc32_combine(crc, s.crc, z_off_t(s.out.size())));
            len += s.out.size();
        }
        if (ok && len == e.size && crc == e.crc) {
            e.ok = true;
            continue;
        }
        e.segs.clear();
        e.data = bigBuffer(e.size);
        e.ok = inflateExact(e.comp.constData(), e.comp.size(), e.data.data(), e.size)
            && quint32(crc32_z(0L, reinterpret_cast<const Bytef*>(e.data.constData()), size_t(e.size))) == e.crc;
    }

    for (Entry& e : entries) {
        if (e.deferred) {
            // unchecked until a reader goes through its blocks, get() inflates it or checkDeferred()
            std::vector<std::pair<qint64, qint64>>& ranges = pkg->blocks_[e.name];
            for (const Segment& s : e.segs) ranges.push_back({s.begin, s.end});
            if (ranges.empty()) ranges.push_back({0, e.comp.size()});     // one stream
            Raw r;
            r.bytes = e.comp;
            r.crc = e.crc;
            r.size = e.size;
            r.deflated = true;
            r.packed = true;
            r.stored = r.bytes.size();
            pkg->raw_.insert(e.name, r);
            continue;
        }
        if (!e.ok) damaged(e.name);
        pkg->data_[e.name] = e.data;
        if (!e.segs.empty()) {
            std::vector<QByteArray>& held = pkg->pieces_[e.name];
            for (Segment& s : e.segs) held.push_back(std::move(s.out));
        }
        if (e.method == ZIP_CM_STORE || e.method == ZIP_CM_DEFLATE) {
            Raw r;
            r.bytes = e.method == ZIP_CM_STORE ? e.data : e.comp;
            r.crc = e.crc;
            r.size = e.size;
            r.deflated = e.method == ZIP_CM_DEFLATE;
            r.stored = r.bytes.size();
            pkg->raw_.insert(e.name, r);
        }
    }
    return pkg;
}

bool Package::sourceIntact() const {
    return source_ && source_->stamp.exists() && Source::of(source_->path) == *source_;
}

// The bytes of a released part, from its file: only while that file is unchanged and its
// entry is the one we left there.
void Package::readStored(const QString& name, const Raw& raw, const std::function<qint64(zip_file*)>& read, qint64 want) const {
    const auto gone = [&]() -> SheetError {
        return SheetError(QStringLiteral("工作表部件“%1”需从原文件“%2”复制，但该文件在打开后已被改动或移走")
                              .arg(clipName(name), source_ ? QFileInfo(source_->path).fileName() : QString()));
    };
    if (!sourceIntact()) throw gone();
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(source_->path).constData(), ZIP_RDONLY, &err);
    if (!za) throw gone();
    struct Closer { zip_t* z; ~Closer() { zip_discard(z); } } closer{za};
    const zip_int64_t at = zip_name_locate(za, name.toUtf8().constData(), ZIP_FL_ENC_RAW);
    zip_stat_t st;
    zip_stat_init(&st);
    if (at < 0 || zip_stat_index(za, zip_uint64_t(at), 0, &st) != 0) throw gone();
    const int method = raw.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
    if (quint32(st.crc) != raw.crc || qint64(st.size) != raw.size || qint64(st.comp_size) != raw.stored || st.comp_method != method)
        throw gone();
    zip_file_t* zf = zip_fopen_index(za, zip_uint64_t(at), ZIP_FL_COMPRESSED);
    if (!zf) throw gone();
    const qint64 got = read(zf);
    zip_fclose(zf);
    if (got != (want < 0 ? raw.stored : want)) throw gone();
}

namespace {

// The file's own entry under a part that has a new head over the file's rest.
Package::Raw fileEntryOf(const Package::Raw& raw) {
    Package::Raw e;
    e.crc = raw.entry.crc;
    e.size = raw.entry.size;
    e.stored = raw.entry.stored;
    e.deflated = true;
    e.inFile = true;
    return e;
}

// Reads and drops the first `n` bytes of an entry opened as stored; false when it ends sooner.
bool skipStored(zip_file_t* zf, qint64 n) {
    QByteArray scrap(qint64(std::min<qint64>(std::max<qint64>(n, 1), qint64(1) << 20)), Qt::Uninitialized);
    while (n > 0) {
        const zip_int64_t got = zip_fread(zf, scrap.data(), zip_uint64_t(std::min<qint64>(scrap.size(), n)));
        if (got <= 0) return false;
        n -= got;
    }
    return true;
}

// The head of a deflated part: its stored bytes up to and with the first full flush, which
// a head as small as a sheet's reaches within the first MiB (`comp` holds at least that much
// of the `stored` bytes), inflated; none when there is no such flush before the end.
struct StoredHead {
    qint64 cut = 0;             // where the rest begins in the stored bytes
    QByteArray inflated;
};
std::optional<StoredHead> storedHead(const QByteArray& comp, qint64 stored, qint64 size) {
    static const char kMark[4] = {0, 0, char(0xFF), char(0xFF)};
    const char* hit = static_cast<const char*>(memmem(comp.constData(), size_t(std::min<qint64>(comp.size(), 1 << 20)), kMark, 4));
    if (!hit) return std::nullopt;
    StoredHead h;
    h.cut = qint64(hit - comp.constData()) + 4;
    if (h.cut >= stored) return std::nullopt;
    const qint64 have = inflateRange(comp.constData(), 0, h.cut, false, h.inflated, size);
    if (have < 0) return std::nullopt;
    h.inflated.resize(have);
    return h;
}

// The places known sound of a part whose head of headSize bytes, stored up to `cut`, became
// one of newHeadSize stored up to newCut: the rest's start first, then the old ones behind it.
std::vector<Package::SoundStart> startsBehindNewHead(const std::vector<Package::SoundStart>& sound, qint64 cut, qint64 headSize,
                                                     qint64 newCut, qint64 newHeadSize, quint32 restCrc) {
    std::vector<Package::SoundStart> starts{{newCut, newHeadSize, restCrc}};
    for (const Package::SoundStart& k : sound)
        if (k.stored > cut) starts.push_back({k.stored - cut + newCut, k.inflated - headSize + newHeadSize, k.crc});
    return starts;
}

} // namespace

QByteArray Package::storedBytes(const QString& name, const Raw& raw, qint64 room) const {
    QByteArray out;
    if (raw.fileFrom >= 0) {
        const Raw e = fileEntryOf(raw);
        const qint64 head = raw.bytes.size(), rest = e.stored - raw.fileFrom;
        readStored(name, e, [&](zip_file_t* zf) -> qint64 {
            out = bigBuffer(room + head + rest);
            std::memcpy(out.data() + room, raw.bytes.constData(), std::size_t(head));
            if (!skipStored(zf, raw.fileFrom)) return -1;
            return raw.fileFrom + (rest ? zip_fread(zf, out.data() + room + head, zip_uint64_t(rest)) : 0);
        });
        return out;
    }
    readStored(name, raw, [&](zip_file_t* zf) -> qint64 {
        out = bigBuffer(room + raw.stored);
        return raw.stored ? zip_fread(zf, out.data() + room, zip_uint64_t(raw.stored)) : 0;
    });
    return out;
}

QByteArray Package::storedPrefix(const QString& name, const Raw& raw, qint64 length) const {
    QByteArray out(length, Qt::Uninitialized);
    readStored(name, raw, [&](zip_file_t* zf) -> qint64 { return length ? zip_fread(zf, out.data(), zip_uint64_t(length)) : 0; }, length);
    return out;
}

bool Package::copyStored(const QString& name, const Raw& raw, const std::function<bool(const char*, qint64)>& sink) const {
    // a new head is written before the file's rest
    if (raw.fileFrom >= 0 && !raw.bytes.isEmpty() && !sink(raw.bytes.constData(), raw.bytes.size())) return false;
    const Raw entry = raw.fileFrom >= 0 ? fileEntryOf(raw) : raw;
    const qint64 skip = std::max<qint64>(raw.fileFrom, 0);
    bool written = true;
    readStored(name, entry, [&](zip_file_t* zf) -> qint64 {
        if (!skipStored(zf, skip)) return -1;
        constexpr qint64 kBlock = qint64(4) << 20;
        QByteArray block(qint64(std::min(kBlock, std::max<qint64>(entry.stored - skip, 1))), Qt::Uninitialized);
        qint64 copied = skip;
        while (copied < entry.stored && written) {
            const zip_int64_t got = zip_fread(zf, block.data(), zip_uint64_t(std::min<qint64>(block.size(), entry.stored - copied)));
            if (got <= 0) break;
            written = sink(block.constData(), got);
            copied += got;
        }
        // a failed write is the caller's to say; the source is not at fault then
        return written ? copied : entry.stored;
    });
    return written;
}

QByteArray Package::get(const QString& name) const {
    const auto held = pieces_.constFind(name);
    if (held != pieces_.constEnd()) {
        qint64 n = 0;
        for (const QByteArray& b : *held) n += b.size();
        QByteArray out = bigBuffer(n);
        char* to = out.data();
        std::vector<qint64> at{0};
        for (const QByteArray& b : *held) at.push_back(at.back() + b.size());
        runParallel(int(held->size()), [&](int k) {
            const QByteArray& b = (*held)[std::size_t(k)];
            std::memcpy(to + at[std::size_t(k)], b.constData(), std::size_t(b.size()));
        });
        return out;
    }
    const auto raw = raw_.constFind(name);
    if (raw == raw_.constEnd() || (!raw->packed && !raw->inFile)) return data_.value(name);
    const QByteArray stored = raw->inFile ? storedBytes(name, *raw) : heldBytes(*raw);
    if (!raw->deflated) return stored;
    QByteArray out(raw->size, Qt::Uninitialized);
    if (!inflateExact(stored.constData(), stored.size(), out.data(), raw->size)) damaged(name);
    if (blocks_.contains(name)) {
        if (quint32(crc32_z(0L, reinterpret_cast<const Bytef*>(out.constData()), size_t(out.size()))) != raw->crc) damaged(name);
        blocks_.remove(name);
    }
    return out;
}

int Package::blockCount(const QString& name) const {
    const auto it = blocks_.constFind(name);
    if (it == blocks_.constEnd()) return 0;
    if (it->size() > 1) return int(it->size());
    // one stream: the pieces it is inflated in
    const qint64 size = raw_.value(name).size;
    return int(std::max<qint64>(1, (size + kStreamPiece - 1) / kStreamPiece));
}

namespace {

// Inflates one deflate stream in order into pieces of `piece` bytes (the last shorter), each
// handed to `take(k, bytes, length)` on one of `workers` threads while the next is inflated:
// the stream cannot be inflated in parallel, but its pieces can be gone through so, and only
// a few are held at a time. The lengths and checksums of the pieces come back; false when the
// stream does not inflate to exactly `size` bytes, or once `stop` is set.
bool inflatePieces(const char* comp, qint64 compLen, qint64 size, qint64 piece, int workers,
                   const std::function<void(int, const char*, std::size_t)>& take, std::vector<qint64>& lens,
                   std::vector<quint32>& crcs, const std::atomic<bool>* stop) {
    auto stopped = [stop] { return stop && stop->load(); };
    const int n = int(std::max<qint64>(1, (size + piece - 1) / piece));
    lens.assign(std::size_t(n), -1);
    crcs.assign(std::size_t(n), 0);
    struct Ready { int k; QByteArray bytes; qint64 len; };
    std::mutex m;
    std::condition_variable changed;
    // two pieces ahead of the workers at most: enough to keep them busy
    const int most = workers + 2;
    int made = 0;
    std::vector<QByteArray> spare;
    spare.reserve(std::size_t(most));       // a worker giving a buffer back allocates nothing
    std::deque<Ready> ready;
    bool finished = false;
    auto work = [&]() {
        for (;;) {
            Ready r;
            {
                std::unique_lock<std::mutex> lock(m);
                changed.wait(lock, [&] { return !ready.empty() || finished; });
                if (ready.empty()) return;
                r = std::move(ready.front());
                ready.pop_front();
            }
            if (!stopped()) {
                lens[std::size_t(r.k)] = r.len;
                crcs[std::size_t(r.k)] = quint32(crc32_z(0L, reinterpret_cast<const Bytef*>(r.bytes.constData()), size_t(r.len)));
                take(r.k, r.bytes.constData(), std::size_t(r.len));
            }
            std::lock_guard<std::mutex> lock(m);
            spare.push_back(std::move(r.bytes));
            changed.notify_all();
        }
    };
    std::vector<std::thread> pool;
    // however this ends (a buffer or a thread that could not be had throws): the workers are
    // told there is no more, go through what is ready and are waited for
    const struct Finish {
        std::mutex& m;
        std::condition_variable& changed;
        bool& finished;
        std::vector<std::thread>& pool;
        ~Finish() {
            {
                std::lock_guard<std::mutex> lock(m);
                finished = true;
            }
            changed.notify_all();
            for (std::thread& t : pool) t.join();
        }
    } finish{m, changed, finished, pool};
    pool.reserve(std::size_t(workers));
    for (int i = 0; i < workers; ++i) pool.emplace_back(work);
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    bool ok = inflateInit2(&zs, -15) == Z_OK;
    const struct End {
        z_stream& zs;
        bool started;
        ~End() { if (started) inflateEnd(&zs); }
    } end{zs, ok};
    if (ok) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(comp));
        zs.avail_in = uInt(compLen);
    }
    for (int k = 0; ok && k < n; ++k) {
        if (stopped()) return false;
        QByteArray buf;
        {
            std::unique_lock<std::mutex> lock(m);
            changed.wait(lock, [&] { return !spare.empty() || made < most; });
            if (!spare.empty()) { buf = std::move(spare.back()); spare.pop_back(); }
            else ++made;
        }
        if (buf.isEmpty()) buf = bigBuffer(piece);
        const qint64 want = std::min(piece, size - qint64(k) * piece);
        zs.next_out = reinterpret_cast<Bytef*>(buf.data());
        zs.avail_out = uInt(want);
        int rc = Z_OK;
        while (zs.avail_out != 0 && rc == Z_OK) rc = inflate(&zs, Z_NO_FLUSH);
        // every piece is full, and the stream ends with the last one, not before or after it
        ok = zs.avail_out == 0 && (rc == Z_OK || rc == Z_BUF_ERROR || (rc == Z_STREAM_END && k == n - 1));
        if (ok && k == n - 1 && rc != Z_STREAM_END) {
            char extra;
            zs.next_out = reinterpret_cast<Bytef*>(&extra);
            zs.avail_out = 1;
            ok = inflate(&zs, Z_FINISH) == Z_STREAM_END && zs.avail_out == 1;
        }
        std::lock_guard<std::mutex> lock(m);
        if (ok) ready.push_back({k, std::move(buf), want});
        changed.notify_all();
    }
    return ok;
}

} // namespace

bool Package::inflateBlocks(const QString& name, const std::function<void(int, const char*, std::size_t)>& f,
                            const std::atomic<bool>* stop) {
    const auto it = blocks_.constFind(name);
    const auto raw = raw_.constFind(name);
    if (it == blocks_.constEnd() || raw == raw_.constEnd() || !raw->packed) return false;
    if (it->size() == 1) {
        // one stream, as other writers deflate a part
        std::vector<qint64> lens;
        std::vector<quint32> crcs;
        std::vector<std::exception_ptr> errors(std::size_t(blockCount(name)));
        const bool whole = inflatePieces(raw->bytes.constData(), raw->bytes.size(), raw->size, kStreamPiece,
                                         usableProcessors(), [&](int k, const char* data, std::size_t len) {
            try { f(k, data, len); } catch (...) { errors[std::size_t(k)] = std::current_exception(); }
        }, lens, crcs, stop);
        if (!whole || (stop && *stop)) return false;
        quint32 crc = 0;
        for (std::size_t k = 0; k < lens.size(); ++k) crc = quint32(crc32_combine64(crc, crcs[k], lens[k]));
        if (crc != raw->crc) return false;
        blocks_.remove(name);
        for (const auto& e : errors) if (e) std::rethrow_exception(e);
        return true;
    }
    const std::vector<std::pair<qint64, qint64>> ranges = *it;
    const int n = int(ranges.size());
    const char* comp = raw->bytes.constData();
    const qint64 limit = raw->size;
    const auto count = static_cast<std::size_t>(n);
    std::vector<qint64> lens(count, -1);
    std::vector<quint32> crcs(count);
    std::vector<std::exception_ptr> errors(count);
    std::atomic<bool> failed{false};
    // one buffer per thread at a time, reused: fresh pages cost more than inflating into them.
    // Each is made large enough for any block at once, so that a larger block than the last
    // does not send its thread to fresh pages again.
    qint64 room = 0;
    for (const auto& [begin, end] : ranges) room = std::max(room, roomFor(begin, end, limit));
    std::mutex m;
    std::vector<QByteArray> spare;
    runParallel(n, [&](int k) {
        if (failed || (stop && *stop)) return;
        QByteArray buf;
        {
            std::lock_guard<std::mutex> lock(m);
            if (!spare.empty()) { buf = std::move(spare.back()); spare.pop_back(); }
        }
        if (buf.isEmpty()) buf = bigBuffer(room);
        const auto& [begin, end] = ranges[std::size_t(k)];
        const qint64 have = inflateRange(comp, begin, end, k == n - 1, buf, limit);
        if (have < 0) {
            failed = true;
        } else {
            lens[std::size_t(k)] = have;
            crcs[std::size_t(k)] = quint32(crc32_z(0L, reinterpret_cast<const Bytef*>(buf.constData()), size_t(have)));
            try { f(k, buf.constData(), std::size_t(have)); } catch (...) { errors[std::size_t(k)] = std::current_exception(); }
        }
        std::lock_guard<std::mutex> lock(m);
        spare.push_back(std::move(buf));
    });
    if (failed || (stop && *stop)) return false;
    qint64 len = 0;
    quint32 crc = 0;
    for (int k = 0; k < n; ++k) {
        crc = quint32(crc32_combine64(crc, crcs[std::size_t(k)], lens[std::size_t(k)]));
        len += lens[std::size_t(k)];
    }
    if (len != raw->size || crc != raw->crc) return false;
    // every block inflated on its own and together they are the part: a later edit of its
    // head need not go through them again
    std::vector<SoundStart> sound(count);
    quint32 tailCrc = 0;
    for (int k = n - 1; k >= 0; --k) {
        const auto i = std::size_t(k);
        len -= lens[i];
        tailCrc = joinChecksums(crcs[i], tailCrc, raw->size - len - lens[i]);
        sound[i] = {ranges[i].first, len, tailCrc};
    }
    raw_[name].sound = std::move(sound);
    blocks_.remove(name);
    for (const auto& e : errors) if (e) std::rethrow_exception(e);
    return true;
}

void Package::checkDeferred() {
    const QStringList names = blocks_.keys();
    for (const QString& name : names) {
        if (blocks_.contains(name)) get(name);
    }
}

std::vector<QByteArray> Package::getPieces(const QString& name) const {
    const auto held = pieces_.constFind(name);
    if (held != pieces_.constEnd()) return *held;
    return {get(name)};
}

qint64 Package::inflatedSize(const QString& name) const {
    const auto raw = raw_.constFind(name);
    return raw != raw_.constEnd() ? raw->size : data_.value(name).size();
}

bool Package::hasBytes(const QString& name) const {
    const auto raw = raw_.constFind(name);
    if (raw != raw_.constEnd() && raw->inFile) return sourceIntact();
    if (raw != raw_.constEnd() && raw->packed) return raw->size > 0;
    return !data_.value(name).isEmpty() || pieces_.contains(name);
}

void Package::release(const QString& name) {
    pieces_.remove(name);
    blocks_.remove(name);
    const auto raw = raw_.find(name);
    if (raw == raw_.end() || !source_) { put(name, QByteArray()); return; }
    if (raw->fileFrom >= 0) return;        // only its new head is held
    raw->bytes = QByteArray();
    raw->pieces.clear();
    raw->packed = false;
    raw->inFile = true;
    data_[name] = QByteArray();
}

void Package::put(const QString& name, const QByteArray& bytes) {
    if (!data_.contains(name)) order_ << name;
    data_[name] = bytes;
    raw_.remove(name);
    pieces_.remove(name);
    blocks_.remove(name);
}

void Package::putDeflated(const QString& name, QByteArray deflated, quint32 crc, qint64 size, std::vector<SoundStart> starts) {
    if (!data_.contains(name)) order_ << name;
    data_[name] = QByteArray();
    pieces_.remove(name);
    blocks_.remove(name);
    Raw r;
    r.stored = deflated.size();
    r.bytes = std::move(deflated);
    r.crc = crc;
    r.size = size;
    r.deflated = true;
    r.packed = true;
    r.sound = std::move(starts);
    raw_.insert(name, r);
}

void Package::putDeflated(const QString& name, std::vector<QByteArray> pieces, quint32 crc, qint64 size, std::vector<SoundStart> starts) {
    putDeflated(name, QByteArray(), crc, size, std::move(starts));
    Raw& r = raw_[name];
    for (const QByteArray& p : pieces) r.stored += p.size();
    r.pieces = std::move(pieces);
}

bool Package::replaceHead(const QString& name, const std::function<bool(const QByteArray&, QByteArray*)>& edit) {
    const auto it = raw_.constFind(name);
    if (it == raw_.constEnd() || !it->deflated || pieces_.contains(name) || blocks_.contains(name)) return false;
    const Raw raw = *it;
    if (raw.inFile && raw.fileFrom < 0)
        if (const std::optional<bool> done = replaceHeadInFile(name, raw, edit)) return *done;
    // Read from the file, the bytes come with room before them for the new head: the rest of
    // the part stays where it was read instead of being copied whole behind it.
    const qint64 room = raw.inFile ? qint64(64 << 10) : 0;
    QByteArray read = raw.inFile ? storedBytes(name, raw, room) : QByteArray();
    const QByteArray comp = raw.inFile ? QByteArray::fromRawData(read.constData() + room, read.size() - room) : heldBytes(raw);
    const qint64 n = comp.size();
    if (n == 0 || n != raw.stored) return false;
    // the head is small: its flush comes early or the part was not written so
    const std::optional<StoredHead> found = storedHead(comp, n, raw.size);
    if (!found) return false;
    const qint64 cut = found->cut;
    const QByteArray& head = found->inflated;
    const qint64 headSize = head.size();
    QByteArray replaced;
    if (!edit(head, &replaced)) return false;
    // The rest must inflate on its own: then nothing in it refers back into the head, and its
    // length and checksum with the old head's give the part's.
    const QByteArray rest = QByteArray::fromRawData(comp.constData() + cut, n - cut);
    const quint32 headCrc = checksum(head.constData(), headSize);
    qint64 restSize = raw.size - headSize;
    quint32 restCrc = 0;
    if (const std::optional<quint32> known = soundFrom(comp, raw, cut, headSize, headCrc)) {
        restCrc = *known;
    } else {
        // piece by piece, on several threads
        std::vector<Segment> segs = cutAtFlushPoints(rest, int(std::max<qint64>(2, rest.size() / (512 << 10))));
        if (segs.empty()) segs.push_back(Segment{0, rest.size(), true, {}, 0, false});
        const qint64 limit = raw.size - headSize;
        std::vector<qint64> sizes(segs.size(), 0);
        runParallel(int(segs.size()), [&](int k) {
            Segment& g = segs[std::size_t(k)];
            inflateSegment(rest.constData(), g, limit);
            sizes[std::size_t(k)] = g.out.size();   // only the length and checksum are kept
            g.out = QByteArray();
        });
        restSize = 0;
        for (std::size_t k = 0; k < segs.size(); ++k) {
            if (!segs[k].ok) return false;
            restCrc = joinChecksums(restCrc, segs[k].crc, sizes[k]);
            restSize += sizes[k];
        }
        if (headSize + restSize != raw.size || joinChecksums(headCrc, restCrc, restSize) != raw.crc) return false;
    }
    const QByteArray newHead = deflatePiece(replaced.constData(), replaced.size(), false);
    const qint64 newCut = newHead.size(), newHeadSize = replaced.size();
    QByteArray packed;
    if (raw.inFile && room + cut >= newCut) {
        // the new head right before the rest; the bytes before it are let go without a move
        const qint64 at = room + cut - newCut;
        std::memcpy(read.data() + at, newHead.constData(), std::size_t(newCut));
        read.remove(0, at);
        packed = std::move(read);
    } else {
        // fresh pages of a large buffer cost more than copying into them
        packed = bigBuffer(newCut + rest.size());
        std::memcpy(packed.data(), newHead.constData(), std::size_t(newCut));
        std::memcpy(packed.data() + newCut, rest.constData(), std::size_t(rest.size()));
    }
    putDeflated(name, std::move(packed), joinChecksums(checksum(replaced.constData(), newHeadSize), restCrc, restSize),
                newHeadSize + restSize, startsBehindNewHead(raw.sound, cut, headSize, newCut, newHeadSize, restCrc));
    return true;
}

std::optional<bool> Package::replaceHeadInFile(const QString& name, const Raw& raw,
                                               const std::function<bool(const QByteArray&, QByteArray*)>& edit) {
    const qint64 n = raw.stored;
    if (n == 0 || raw.sound.empty()) return std::nullopt;
    QByteArray comp = storedPrefix(name, raw, std::min<qint64>(n, 1 << 20));
    const std::optional<StoredHead> found = storedHead(comp, n, raw.size);
    if (!found) return std::nullopt;
    const qint64 cut = found->cut;
    const QByteArray& head = found->inflated;
    const qint64 headSize = head.size();
    // what lies between the cut and the next place known sound is read as far as that
    const auto next = std::lower_bound(raw.sound.begin(), raw.sound.end(), cut,
                                       [](const SoundStart& a, qint64 at) { return a.stored < at; });
    if (next == raw.sound.end()) return std::nullopt;
    if (next->stored > comp.size()) comp = storedPrefix(name, raw, next->stored);
    const quint32 headCrc = checksum(head.constData(), headSize);
    const std::optional<quint32> restCrc = soundFrom(comp, raw, cut, headSize, headCrc);
    if (!restCrc) return std::nullopt;
    QByteArray replaced;
    if (!edit(head, &replaced)) return false;
    const QByteArray newHead = deflatePiece(replaced.constData(), replaced.size(), false);
    const qint64 newCut = newHead.size(), newHeadSize = replaced.size(), restSize = raw.size - headSize;
    Raw r;
    r.bytes = newHead;
    r.crc = joinChecksums(checksum(replaced.constData(), newHeadSize), *restCrc, restSize);
    r.size = newHeadSize + restSize;
    r.deflated = true;
    r.inFile = true;
    r.stored = newCut + n - cut;
    r.fileFrom = cut;
    r.entry = {raw.crc, raw.size, raw.stored};
    r.sound = startsBehindNewHead(raw.sound, cut, headSize, newCut, newHeadSize, *restCrc);
    raw_.insert(name, r);
    data_[name] = QByteArray();
    return true;
}

std::optional<quint32> Package::soundFrom(const QByteArray& comp, const Raw& raw, qint64 cut, qint64 headSize,
                                          quint32 headCrc) {
    const auto next = std::lower_bound(raw.sound.begin(), raw.sound.end(), cut,
                                       [](const SoundStart& a, qint64 at) { return a.stored < at; });
    if (next == raw.sound.end() || next->inflated < headSize) return std::nullopt;
    quint32 restCrc = next->crc;
    if (next->stored > cut) {
        // from the cut to the next place known sound: a stretch of its own that fills the gap
        QByteArray out;
        const qint64 have = inflateRange(comp.constData(), cut, next->stored, false, out, next->inflated - headSize);
        if (have < 0 || headSize + have != next->inflated) return std::nullopt;
        restCrc = joinChecksums(checksum(out.constData(), have), restCrc, raw.size - next->inflated);
    } else if (next->inflated != headSize) {
        return std::nullopt;
    }
    if (joinChecksums(headCrc, restCrc, raw.size - headSize) != raw.crc) return std::nullopt;
    return restCrc;
}

// A deflate stream and the room it deflates into, kept by each thread for its next piece: a
// fresh stream and a buffer of the bound for every piece cost fresh pages, more than a small
// piece's deflating.
struct Package::PieceDeflater::State {
    z_stream zs;
    std::string out;
    qint64 used = 0;
    State() {
        std::memset(&zs, 0, sizeof zs);
        if (deflateInit2(&zs, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw SheetError(QStringLiteral("压缩工作簿部件时出错"));
    }
    ~State() { deflateEnd(&zs); }
    // room for at least `want` more bytes out
    void room(qint64 want) {
        if (qint64(out.size()) - used >= want) return;
        out.resize(std::size_t(std::max({used + want, qint64(out.size()) * 2, qint64(1) << 18})));
    }
    // deflates what zs is given with `flush` until it is all taken and, unless Z_NO_FLUSH,
    // flushed or finished as asked
    bool run(int flush) {
        // a flush wants room beyond its marker, or it may write the marker twice
        qint64 want = flush == Z_NO_FLUSH ? 1 : qint64(1) << 16;
        for (;;) {
            room(want);
            zs.next_out = reinterpret_cast<Bytef*>(out.data() + used);
            zs.avail_out = uInt(std::min<qint64>(qint64(out.size()) - used, qint64(1) << 30));
            const uInt before = zs.avail_out;
            const int rc = deflate(&zs, flush);
            used += before - zs.avail_out;
            if (rc == Z_STREAM_END) return flush == Z_FINISH;
            if (rc != Z_OK && rc != Z_BUF_ERROR) return false;
            if (zs.avail_out != 0 && flush != Z_FINISH) return zs.avail_in == 0;
            // out of room, or not finished yet: more than there is free now
            want = qint64(out.size()) - used + (qint64(1) << 16);
        }
    }
};

namespace {
thread_local std::unique_ptr<Package::PieceDeflater::State> spareDeflater;
}

Package::PieceDeflater::PieceDeflater() : s_(std::move(spareDeflater)) {
    if (!s_) s_ = std::make_unique<State>();
}

Package::PieceDeflater::~PieceDeflater() {
    // a stream left half way is not worth resetting for the next
    if (s_ && s_->used == 0 && size_ == 0 && !spareDeflater) spareDeflater = std::move(s_);
}

void Package::PieceDeflater::add(const char* data, qint64 len) {
    crc_ = quint32(crc32_z(crc_, reinterpret_cast<const Bytef*>(data), size_t(len)));
    size_ += len;
    while (len > 0) {
        const qint64 n = std::min<qint64>(len, qint64(1) << 30);
        s_->zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        s_->zs.avail_in = uInt(n);
        if (!s_->run(Z_NO_FLUSH)) throw SheetError(QStringLiteral("压缩工作簿部件时出错"));
        data += n;
        len -= n;
    }
}

QByteArray Package::PieceDeflater::finish(bool last) {
    s_->zs.next_in = nullptr;
    s_->zs.avail_in = 0;
    if (!s_->run(last ? Z_FINISH : Z_FULL_FLUSH)) throw SheetError(QStringLiteral("压缩工作簿部件时出错"));
    QByteArray piece(s_->out.data(), qsizetype(s_->used));
    if (deflateReset(&s_->zs) != Z_OK) throw SheetError(QStringLiteral("压缩工作簿部件时出错"));
    s_->used = 0;
    // the room a large piece took is not kept for the next
    if (s_->out.size() > (std::size_t(4) << 20)) std::string().swap(s_->out);
    crc_ = 0;
    size_ = 0;
    return piece;
}

QByteArray Package::deflatePiece(const char* data, qint64 len, bool last) {
    PieceDeflater d;
    d.add(data, len);
    return d.finish(last);
}

quint32 Package::checksum(const char* data, qint64 len) {
    return quint32(crc32_z(0L, reinterpret_cast<const Bytef*>(data), size_t(len)));
}

quint32 Package::joinChecksums(quint32 a, quint32 b, qint64 lenB) { return quint32(crc32_combine64(a, b, lenB)); }

void Package::remove(const QString& name) {
    raw_.remove(name);
    pieces_.remove(name);
    blocks_.remove(name);
    if (data_.remove(name)) order_.removeAll(name);
}

void Package::pack(qint64 minBytes) {
    for (auto it = raw_.begin(); it != raw_.end(); ++it) {
        Raw& r = it.value();
        // only worth it where compression saved at least half
        if (r.packed || r.inFile || !r.deflated || r.size < minBytes || r.bytes.size() * 2 > r.size) continue;
        r.packed = true;
        data_[it.key()] = QByteArray();
        pieces_.remove(it.key());
    }
}

namespace {

// A minimal zip writer: changed parts are deflated on several threads, each in blocks of
// its own joined by full flushes (so that reading can inflate them in parallel too), then
// stored with a central directory (zip64 when needed).
struct Deflated {
    QByteArray data;
    std::vector<QByteArray> pieces;  // written after data
    quint32 crc = 0;
    qint64 size = 0;
    bool stored = false;
    bool inFile = false;            // copied from the package's file while writing
    qint64 storedSize = 0;
};

constexpr qint64 kDeflateBlock = 4 << 20;

// Deflates block b of in; the last block finishes the stream.
QByteArray deflateBlock(const QByteArray& in, int b, int blocks) {
    const qint64 off = qint64(b) * kDeflateBlock;
    return Package::deflatePiece(in.constData() + off, std::min(kDeflateBlock, qint64(in.size()) - off), b == blocks - 1);
}

// The changed parts of the package, deflated: every block of every part is one task, so a
// few large sheets and many small parts keep all threads busy alike.
void deflateParts(const std::vector<const QByteArray*>& inputs, std::vector<Deflated>& out, int threads) {
    struct Task { std::size_t part; int block, blocks; };
    std::vector<Task> tasks;
    std::vector<std::vector<QByteArray>> blocks(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (!inputs[i]) continue;
        const QByteArray& in = *inputs[i];
        Deflated& d = out[i];
        d.size = in.size();
        if (in.size() < 64) { d.data = in; d.stored = true; continue; }
        const int n = int((in.size() + kDeflateBlock - 1) / kDeflateBlock);
        blocks[i].resize(std::size_t(n));
        for (int b = 0; b < n; ++b) tasks.push_back({i, b, n});
    }
    // the checksum of a part is one more task beside its blocks
    for (std::size_t i = 0; i < inputs.size(); ++i) if (inputs[i]) tasks.push_back({i, -1, 0});
    runParallel(int(tasks.size()), [&](int k) {
        const Task& t = tasks[std::size_t(k)];
        const QByteArray& in = *inputs[t.part];
        if (t.block < 0) out[t.part].crc = quint32(crc32_z(0L, reinterpret_cast<const Bytef*>(in.constData()), size_t(in.size())));
        else blocks[t.part][std::size_t(t.block)] = deflateBlock(in, t.block, t.blocks);
    }, threads);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (blocks[i].empty()) continue;
        qint64 total = 0;
        for (const auto& p : blocks[i]) total += p.size();
        out[i].data.reserve(total);
        for (auto& p : blocks[i]) { out[i].data += p; p = QByteArray(); }
    }
}

void put16(QByteArray& b, quint16 v) { b.append(char(v & 0xFF)); b.append(char(v >> 8)); }
void put32(QByteArray& b, quint32 v) { for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF)); }
void put64(QByteArray& b, quint64 v) { for (int i = 0; i < 8; ++i) b.append(char((v >> (8 * i)) & 0xFF)); }

} // namespace

namespace {

// Temporary files of a save are named ".~NAME.PID.RANDOM.tmp" beside the file they replace.
const QRegularExpression& tempNamePattern() {
    static const QRegularExpression re(QStringLiteral("^\\.~(.+)\\.(\\d+)\\.([0-9a-z]{12})\\.tmp$"));
    return re;
}

// The file a save really replaces: a link is followed (its target is saved, atomically,
// beside itself, and the link stays), a missing file lands in its folder's real path.
QString realTarget(const QString& path) {
    QFileInfo fi(path);
    for (int hops = 0; fi.isSymLink() && hops < 40; ++hops) {
        const QString next = fi.symLinkTarget();
        if (next.isEmpty()) break;
        fi = QFileInfo(next);
    }
    if (fi.exists()) return fi.canonicalFilePath();
    const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return dir.isEmpty() ? fi.absoluteFilePath() : dir + '/' + fi.fileName();
}

// One temporary of a save that is ours and stale: a regular file of this user whose process is
// gone, or whose number now belongs to a process that started after the temporary was last
// written (the number was given again). `notAfter` (milliseconds since the epoch; 0: any) keeps a
// file written since then.
bool staleTemporary(const QString& path, qint64 pid, qint64 notAfter) {
    if (pid == ::getpid()) return false;
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) return false;
    if (notAfter > 0 && !writtenBefore(st, notAfter)) return false;
    return writerGone(pid, qint64(st.st_mtime));
}

// What a save killed half way left behind: our own temporaries (for this file, or any file
// when `fileName` is empty) that are stale. Anything else in the folder is not ours to touch.
void removeStaleTemporaries(const QString& dir, const QString& fileName, qint64 notAfter = 0) {
    const QStringList names = QDir(dir).entryList({QStringLiteral(".~*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& n : names) {
        const QRegularExpressionMatch m = tempNamePattern().match(n);
        if (!m.hasMatch() || (!fileName.isEmpty() && m.captured(1) != fileName)) continue;
        bool ok = false;
        const qint64 pid = m.captured(2).toLongLong(&ok);
        const QString path = dir + '/' + n;
        if (ok && staleTemporary(path, pid, notAfter)) ::unlink(QFile::encodeName(path).constData());
    }
}

// The mode a new file gets: what the process's umask leaves of rw-rw-rw-.
mode_t newFileMode() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return mode_t(0666 & ~mask);
        }
    }
    return 0644;
}

// Creates the temporary file exclusively, never through a link, under a name nobody can
// guess beforehand; readable by the owner only until it gets the target's mode.
int createTemporary(const QString& dir, const QString& fileName, QString* tmpPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString random;
        for (int i = 0; i < 12; ++i) random += QChar::fromLatin1("0123456789abcdefghijklmnopqrstuvwxyz"[QRandomGenerator::system()->bounded(36)]);
        *tmpPath = dir + QStringLiteral("/.~") + fileName + QStringLiteral(".%1.").arg(::getpid()) + random + QStringLiteral(".tmp");
        const int fd = ::open(QFile::encodeName(*tmpPath).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The temporary written through a buffer of its own that keeps the error number of a failed
// write: a QFile that fails while it flushes says only "Unknown error", where the user must
// learn that the disk is full.
class TempWriter {
public:
    explicit TempWriter(int fd) : fd_(fd) {}
    ~TempWriter() { close(); }
    TempWriter(const TempWriter&) = delete;
    TempWriter& operator=(const TempWriter&) = delete;
    bool write(const char* p, qint64 n) {
        if (qint64(buf_.size()) + n <= kBuffer) {
            buf_.append(p, std::size_t(n));
            return true;
        }
        return flush() && (n <= kBuffer ? (buf_.append(p, std::size_t(n)), true) : writeOut(p, n));
    }
    bool write(const QByteArray& b) { return write(b.constData(), b.size()); }
    bool flush() {
        const bool ok = writeOut(buf_.data(), qint64(buf_.size()));
        buf_.clear();
        return ok;
    }
    // false, with the error kept, when closing reports a write that did not reach the disk
    bool close() {
        if (fd_ < 0) return true;
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) == 0) return true;
        err_ = errno;
        return false;
    }
    int handle() const { return fd_; }
    int error() const { return err_; }
    void setError(int err) { err_ = err; }

private:
    bool writeOut(const char* p, qint64 n) {
        while (n > 0) {
            const ssize_t w = ::write(fd_, p, std::size_t(std::min<qint64>(n, qint64(1) << 30)));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                err_ = w < 0 ? errno : ENOSPC;      // nothing written and no error: the disk took no more
                return false;
            }
            p += w;
            n -= w;
            written_ += w;
        }
        // the disk starts on what is written while the rest is: the closing flush then waits
        // for the last stretch only, not for the whole file
        if (written_ - kicked_ >= kKick) {
            ::sync_file_range(fd_, kicked_, written_ - kicked_, SYNC_FILE_RANGE_WRITE);
            kicked_ = written_;
        }
        return true;
    }
    static constexpr qint64 kBuffer = qint64(1) << 20;
    static constexpr qint64 kKick = qint64(8) << 20;
    int fd_;
    int err_ = 0;
    qint64 written_ = 0, kicked_ = 0;
    std::string buf_;
};

// A failed save's temporary goes; one its folder no longer lets go (made read-only meanwhile)
// is emptied instead, so that it holds no room, and named for the failure's message (empty
// when it went).
QString discardTemporary(const QString& tmpPath) {
    const QByteArray native = QFile::encodeName(tmpPath);
    if (::unlink(native.constData()) == 0 || errno == ENOENT) return QString();
    // said emptied only where it was
    const bool emptied = ::truncate(native.constData(), 0) == 0;
    return QStringLiteral("临时文件“%1”未能删除（所在文件夹已不能写入）%2；文件夹可以写入后，下次保存这个文件时会自动删除它，也可以手动删除。")
        .arg(QDir::toNativeSeparators(tmpPath), emptied ? QStringLiteral("，已将其清空") : QString());
}

} // namespace

std::function<void(const QString&)>& saveWrittenHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

void Package::write(const QString& path, const FileStamp* expected) {
    const QString target = realTarget(path);
    const QFileInfo fi(target);
    const QString shown = QFileInfo(path).fileName();
    const QString dir = fi.absolutePath();
    if (!QFileInfo(dir).isDir()) throw SheetError(QStringLiteral("保存失败：文件夹不存在：%1").arg(dir));
    if (fi.isDir()) throw SheetError(QStringLiteral("保存“%1”失败：同名的文件夹已存在").arg(shown));
    // the saved file keeps the mode of the one it replaces
    struct stat old;
    const bool replacing = ::stat(QFile::encodeName(target).constData(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t mode = replacing ? (old.st_mode & 07777) : newFileMode();
    const int threads = std::min(8, usableProcessors());
    std::vector<Deflated> done(std::size_t(order_.size()));
    std::vector<const QByteArray*> changed(std::size_t(order_.size()), nullptr);
    for (int i = 0; i < order_.size(); ++i) {
        Deflated& d = done[std::size_t(i)];
        const auto raw = raw_.constFind(order_[i]);
        if (raw != raw_.constEnd()) {
            // unchanged since read: the file's own bytes, from the file itself once released
            d.data = raw->bytes;
            d.pieces = raw->pieces;
            d.crc = raw->crc;
            d.size = raw->size;
            d.stored = !raw->deflated;
            d.inFile = raw->inFile;
            d.storedSize = raw->stored;
        } else {
            changed[std::size_t(i)] = &*data_.constFind(order_[i]);
        }
    }
    deflateParts(changed, done, threads);
    for (Deflated& d : done) {
        if (d.inFile) continue;
        d.storedSize = d.data.size();
        for (const QByteArray& p : d.pieces) d.storedSize += p.size();
    }

    removeStaleTemporaries(dir, fi.fileName());
    // what a failure leaves: the file it was to replace as it was, or no file at all
    const QString left = replacing ? QStringLiteral("原文件未被改动。") : QStringLiteral("没有写出这个文件。");
    QByteArray central;
    QString tmpPath;
    const int fd = createTemporary(dir, fi.fileName(), &tmpPath);
    if (fd < 0)
        throw SheetError(QStringLiteral("保存“%1”失败：无法在“%2”中创建临时文件（%3）。%4").arg(shown, dir, sys::writeErrorText(errno), left));
    TempWriter out(fd);
    auto fail = [&](const QString& why) {
        out.close();
        throw SheetError(QStringLiteral("保存“%1”失败：%2。%3%4").arg(shown, why, left, discardTemporary(tmpPath)));
    };
    auto failed = [&] { fail(sys::writeErrorText(out.error())); };
    quint64 offset = 0;
    const quint16 dosTime = 0, dosDate = (1980 - 1980) << 9 | 1 << 5 | 1;
    for (int i = 0; i < order_.size(); ++i) {
        Deflated& d = done[std::size_t(i)];
        const QByteArray name = order_[i].toUtf8();
        const bool big = d.size >= 0xFFFFFFFFLL || d.storedSize >= 0xFFFFFFFFLL || offset >= 0xFFFFFFFFULL;
        QByteArray h;
        put32(h, 0x04034b50);
        put16(h, big ? 45 : 20);
        put16(h, 0x0800);                                   // UTF-8 names
        put16(h, d.stored ? 0 : 8);
        put16(h, dosTime); put16(h, dosDate);
        put32(h, d.crc);
        put32(h, big ? 0xFFFFFFFFu : quint32(d.storedSize));
        put32(h, big ? 0xFFFFFFFFu : quint32(d.size));
        put16(h, quint16(name.size()));
        put16(h, big ? 20 : 0);
        h += name;
        if (big) { put16(h, 1); put16(h, 16); put64(h, quint64(d.size)); put64(h, quint64(d.storedSize)); }
        if (!out.write(h)) failed();
        if (d.inFile) {
            // unchanged since read: copied from the source file a block at a time
            bool written = true;
            try {
                written = copyStored(order_[i], raw_.value(order_[i]),
                                     [&](const char* data, qint64 n) { return out.write(data, n); });
            } catch (const SheetError& e) {
                fail(e.message());
            }
            if (!written) failed();
        } else if (!out.write(d.data)) {
            failed();
        }
        for (const QByteArray& p : d.pieces)
            if (!out.write(p)) failed();
        QByteArray c;
        put32(c, 0x02014b50);
        put16(c, big ? 45 : 20); put16(c, big ? 45 : 20);
        put16(c, 0x0800);
        put16(c, d.stored ? 0 : 8);
        put16(c, dosTime); put16(c, dosDate);
        put32(c, d.crc);
        put32(c, big ? 0xFFFFFFFFu : quint32(d.storedSize));
        put32(c, big ? 0xFFFFFFFFu : quint32(d.size));
        put16(c, quint16(name.size()));
        put16(c, big ? 28 : 0);
        put16(c, 0); put16(c, 0); put16(c, 0); put32(c, 0);
        put32(c, big ? 0xFFFFFFFFu : quint32(offset));
        c += name;
        if (big) { put16(c, 1); put16(c, 24); put64(c, quint64(d.size)); put64(c, quint64(d.storedSize)); put64(c, offset); }
        central += c;
        offset += quint64(h.size()) + quint64(d.storedSize);
    }
    const quint64 cdOffset = offset;
    QByteArray tail = central;
    const bool zip64 = cdOffset >= 0xFFFFFFFFULL || order_.size() >= 0xFFFF;
    if (zip64) {
        put32(tail, 0x06064b50); put64(tail, 44); put16(tail, 45); put16(tail, 45);
        put32(tail, 0); put32(tail, 0);
        put64(tail, quint64(order_.size())); put64(tail, quint64(order_.size()));
        put64(tail, quint64(central.size())); put64(tail, cdOffset);
        put32(tail, 0x07064b50); put32(tail, 0); put64(tail, cdOffset + quint64(central.size())); put32(tail, 1);
    }
    put32(tail, 0x06054b50);
    put16(tail, 0); put16(tail, 0);
    put16(tail, zip64 ? 0xFFFF : quint16(order_.size()));
    put16(tail, zip64 ? 0xFFFF : quint16(order_.size()));
    put32(tail, quint32(central.size()));
    put32(tail, zip64 ? 0xFFFFFFFFu : quint32(cdOffset));
    put16(tail, 0);
    if (!out.write(tail) || !out.flush()) failed();
    if (::fchmod(out.handle(), mode) != 0 || ::fsync(out.handle()) != 0) {
        out.setError(errno);
        failed();
    }
    // what the file will be once renamed (a rename keeps the file, its size and its time)
    const FileStamp written = FileStamp::ofOpenFile(out.handle());
    if (!out.close()) failed();
    if (saveWrittenHook()) saveWrittenHook()(tmpPath);
    // as late as can be: a file another program saved meanwhile is never replaced unasked
    if (expected) {
        const FileStamp now = FileStamp::of(target);
        if (now != *expected) {
            ::unlink(QFile::encodeName(tmpPath).constData());
            throw FileChangedError(shown, !now.exists());
        }
    }
    // the file replaced gives its blocks back when it is last closed, which for a large one
    // takes a while: held open across the rename and closed on a thread of its own, that is
    // off the save's way
    const int replaced = replacing ? ::open(QFile::encodeName(target).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW) : -1;
    if (::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString why = sys::writeErrorText(errno);
        if (replaced >= 0) ::close(replaced);
        throw SheetError(QStringLiteral("保存“%1”失败：%2。%3%4").arg(shown, why, left, discardTemporary(tmpPath)));
    }
    if (replaced >= 0) std::thread([replaced] { ::close(replaced); }).detach();
    // the rename itself reaches the disk with the folder
    const int dfd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    // the file just written is the one unchanged parts come from now; those kept their
    // bytes, and the changed ones keep what was written
    source_ = std::make_shared<const Source>(Source{target, written});
    for (Raw& r : raw_) {
        if (r.fileFrom < 0) continue;
        r.bytes = QByteArray();
        r.fileFrom = -1;
        r.entry = {};
    }
    for (int i = 0; i < order_.size(); ++i) {
        if (!changed[std::size_t(i)]) continue;
        Deflated& d = done[std::size_t(i)];
        Raw r;
        r.bytes = d.data;
        r.crc = d.crc;
        r.size = d.size;
        r.deflated = !d.stored;
        r.stored = d.storedSize;
        raw_.insert(order_[i], r);
    }
}

bool readOnlyTarget(const QString& path, QString* folder) {
    const QString target = realTarget(path);
    const QFileInfo fi(target);
    folder->clear();
    // the folder takes the new file in place of the old: both must be open to writing
    if (fi.exists() && !fi.isDir() && !sys::writable(target)) return true;
    if (QFileInfo(fi.absolutePath()).isDir() && !sys::writable(fi.absolutePath())) {
        *folder = QDir::toNativeSeparators(fi.absolutePath());
        return true;
    }
    return false;
}

void refuseReadOnlyTarget(const QString& path) {
    QString folder;
    if (readOnlyTarget(path, &folder)) throw ReadOnlyFileError(QFileInfo(path).fileName(), folder);
}

void removeLeftoverSaves(const QString& folder) {
    // older than this process: a save that began since is another instance's, at work
    const qint64 started = processStartMs(::getpid());
    if (started <= 0 || folder.isEmpty()) return;
    const QString dir = QFileInfo(folder).absoluteFilePath();
    if (QFileInfo(dir).isDir()) removeStaleTemporaries(dir, QString(), started);
}

} // namespace sheet
