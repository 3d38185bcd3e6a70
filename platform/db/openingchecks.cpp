// The checks a database file passes before a connection opens it: its kind and header, its log,
// its length, its pages (the engine's own check) and its tables' definitions.

#include "platform/db/db.h"
#include "platform/db/internal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

using namespace detail;

// ---- What a user does about a damaged file -----------------------------------------------

// The program keeps no copy of a database account set (the window's saves back up workbooks
// alone): a backup is one the user made. Without one, what the damaged file still holds is
// kept for someone who can take it out; no command of ours reads a file it refused.
QString detail::withoutBackup(const QString& label) {
    return QStringLiteral("本程序不备份数据库账套，备份是您自己复制保存的账套文件；没有备份时，请先把文件夹中名称以“%1”开头的文件复制一份留存，"
                          "再找找以前复制到别处（其他文件夹、U 盘、邮件附件等）的账套文件；都没有时，只能请懂数据库的技术人员从留存的副本中抢救数据，"
                          "或按纸质凭证重新录入。")
        .arg(label);
}

QString detail::restoreAdvice(const QString& label) { return QStringLiteral("请用备份的账套文件恢复。") + withoutBackup(label); }

// ---- The file's kind and header ----------------------------------------------------------

namespace {

quint32 bigEndian32(const char* p) {
    return quint32(quint8(p[0])) << 24 | quint32(quint8(p[1])) << 16 | quint32(quint8(p[2])) << 8 | quint32(quint8(p[3]));
}

// A page size the engine takes, of a file or of its log: a power of two from 512 to 65536.
bool isPageSize(quint32 size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// The page size a database header gives (1 stands for 65536), 0 when it gives none.
int headerPageSize(const QByteArray& head) {
    if (head.size() < 18) return 0;
    const int v = quint8(head[16]) << 8 | quint8(head[17]);
    const int size = v == 1 ? 65536 : v;
    return isPageSize(quint32(size)) ? size : 0;
}

// What is wrong with the fields of a database header that the engine reads before anything
// else, empty when they are as it writes them. The engine itself takes a write version above 2
// for a file it may only read, and a schema format above 4 for a failure without a name.
QString headerFault(const QByteArray& head) {
    if (head.size() < 100) return QStringLiteral("文件头不完整");
    if (headerPageSize(head) == 0) return QStringLiteral("文件头中的页大小不是数据库的页大小");
    // the engine takes 0 for 1; above 2 it reads as a version it does not know
    if (const int v = quint8(head[18]); v > 2) return QStringLiteral("文件头中的写入版本号是 %1，应为 1 或 2").arg(v);
    if (const int v = quint8(head[19]); v > 2) return QStringLiteral("文件头中的读取版本号是 %1，应为 1 或 2").arg(v);
    if (head.mid(21, 3) != QByteArray("\x40\x20\x20", 3)) return QStringLiteral("文件头中的页内空间比例不是数据库写的值");
    if (const quint32 v = bigEndian32(head.constData() + 44); v > 4)
        return QStringLiteral("文件头中的数据库格式号是 %1，应为 1 到 4").arg(v);
    return QString();
}

} // namespace

// The first bytes of a database file (fewer when it is shorter; empty when it cannot be read).
QByteArray detail::fileHead(const QString& path, int n) {
    QByteArray head;
    return EngineFile(path).read(0, n, &head) ? head : QByteArray();
}

// ---- The log and the length --------------------------------------------------------------
//
// The engine reads a -wal file from its header on and takes its frames as long as each one's
// salts and running checksum verify, up to the last frame that commits; a header that does not
// verify makes it take nothing. What lies after goes when the next writer starts the log
// afresh: saved vouchers lost without a word. So the log is verified here before the engine
// ever opens the file, and a log that would lose what was saved into it is damage.
//
// What a killed or crashed writer leaves is no damage: a log of no bytes or of its header only
// (the header is one write within the file's first memory page, whole or not there); after
// the frames the engine takes, the frames of a saving that did not commit, ended by at most one
// frame torn where the write stopped, and beyond it only frames of an earlier use of the log
// (other salts: once the log is copied into the file the engine writes it again from its start,
// over the old frames) or, after two kills in a row, the uncommitted frames of the first
// killed saving that the second wrote over only in part. A write stops at the end of a frame
// header (the engine writes the header and the page apart) or at a memory page of the file
// (where the system stops the write of a process it kills).
//
// Damage is what loses a saving that committed: a header that does not verify with a whole
// frame after it; after the first frame that does not verify, a commit frame of this use of the
// log that verifies from the frame before it (as stored, or as the pages stand); a file that
// ends inside the frame after those the engine takes anywhere but where a kill stops a write
// (cut); a page size other than the file's. A commit frame that does not verify with no saving
// committed after it looks the same as a frame torn over an earlier use of the log and is taken
// so: refusing a file that a kill left so would send the user to an older backup. Only damage
// to the last saving's own last frame goes unseen.

namespace {

constexpr int kFrameHeader = 24;
constexpr quint32 kWalVersion = 3007000;

struct WalChecksum {
    bool big;
    quint32 s1 = 0, s2 = 0;
    quint32 word(const char* p) const {
        const quint32 b = bigEndian32(p);
        return big ? b : (b >> 24) | ((b >> 8) & 0xff00u) | ((b << 8) & 0xff0000u) | (b << 24);
    }
    void add(const char* p, qsizetype n) {
        for (qsizetype i = 0; i + 8 <= n; i += 8) {
            s1 += word(p + i) + s2;
            s2 += word(p + i + 4) + s1;
        }
    }
};

} // namespace

// Whether the engine takes the header of a log (its first kWalHeader bytes) and so the frames
// after it: its magic, its page size and its checksum, over its words in the byte order the
// magic names. (One that verifies with a version other than kWalVersion it refuses to open.)
bool detail::walHeaderTaken(const char* h) {
    const quint32 magic = bigEndian32(h);
    if ((magic & 0xFFFFFFFEu) != 0x377f0682u || !isPageSize(bigEndian32(h + 8))) return false;
    WalChecksum sum{(magic & 1) != 0};
    sum.add(h, 24);
    return sum.s1 == bigEndian32(h + 24) && sum.s2 == bigEndian32(h + 28);
}

namespace {

// One look at the log `wal` of a file whose pages are `dbPage` bytes (0: unknown); with
// `committed`, the numbers of the pages whose frames the engine takes up to its last saving.
LogFault logFault(const QString& wal, int dbPage, QSet<quint32>* committed = nullptr) {
    QFile f(wal);
    if (!f.open(QIODevice::ReadOnly)) return {};   // the engine says what is wrong
    const qint64 size = f.size();
    const QByteArray h = f.read(kWalHeader);
    if (h.size() < kWalHeader) return {};
    const quint32 magic = bigEndian32(h.constData());
    const quint32 page = bigEndian32(h.constData() + 8);
    const bool pageOk = isPageSize(page);
    const bool whole = walHeaderTaken(h.constData()) && bigEndian32(h.constData() + 4) == kWalVersion;
    if (!whole) {
        const qint64 frame = kFrameHeader + qint64(pageOk ? page : dbPage);
        return {dbPage > 0 && size >= kWalHeader + frame ? QStringLiteral("日志的文件头校验不符") : QString()};
    }
    const qint64 frameSize = kFrameHeader + qint64(page);
    if (dbPage > 0 && int(page) != dbPage)
        return {size > kWalHeader ? QStringLiteral("日志的页大小 %1 与账套文件的 %2 不符").arg(page).arg(dbPage) : QString()};
    const QByteArray salts = h.mid(16, 8);
    const qint64 memoryPage = std::max<long>(::sysconf(_SC_PAGESIZE), 512);
    const bool big = (magic & 1) != 0;
    auto verifies = [&](const QByteArray& frame, quint32 s1, quint32 s2, WalChecksum* out) {
        WalChecksum sum{big, s1, s2};
        sum.add(frame.constData(), 8);
        sum.add(frame.constData() + kFrameHeader, page);
        if (out) *out = sum;
        return sum.s1 == bigEndian32(frame.constData() + 16) && sum.s2 == bigEndian32(frame.constData() + 20);
    };
    // the running checksum the engine computes; after the first frame it does not take, the same
    // computed over every frame's page as it stands, and the frame before as stored
    WalChecksum running{big, bigEndian32(h.constData() + 24), bigEndian32(h.constData() + 28)};
    QByteArray previous;
    qint64 broken = -1;    // the first frame the engine does not take
    int savings = 0;       // the savings it takes
    QList<quint32> saving; // the pages of the saving under way
    for (qint64 i = 0;; ++i) {
        const qint64 at = kWalHeader + i * frameSize;
        if (at >= size) return {};
        const qint64 want = std::min(frameSize, size - at);
        const QByteArray frame = f.read(want);
        if (frame.size() < want) return {};   // changed under us: looked at again
        const bool ours = frame.size() >= 16 && frame.mid(8, 8) == salts;
        if (frame.size() < frameSize) {
            // the file ends inside this frame: torn by a kill right after the frames the engine
            // takes (or after the frames of a saving that never committed), or a frame of an
            // earlier use of the log
            if (broken >= 0 || (frame.size() >= 16 && !ours)) return {};
            if (frame.size() == kFrameHeader || size % memoryPage == 0) return {};
            return {QStringLiteral("在第 %1 帧中间结束").arg(i + 1), savings};
        }
        if (broken >= 0) {
            // a saving that committed after the damage: its commit frame verifies from the frame
            // before it, as stored or as its page stands
            const bool commits = ours && bigEndian32(frame.constData() + 4) != 0;
            if (commits && (verifies(frame, bigEndian32(previous.constData() + 16), bigEndian32(previous.constData() + 20), nullptr) ||
                            verifies(frame, running.s1, running.s2, nullptr)))
                return {QStringLiteral("第 %1 帧校验不符，其后还有保存的内容").arg(broken + 1), savings};
            verifies(frame, running.s1, running.s2, &running);
            previous = frame;
            continue;
        }
        WalChecksum sum{big};
        const bool taken = ours && bigEndian32(frame.constData()) != 0 && verifies(frame, running.s1, running.s2, &sum);
        if (!taken) {
            broken = i;
            verifies(frame, running.s1, running.s2, &sum);
        } else {
            saving << bigEndian32(frame.constData());
            if (bigEndian32(frame.constData() + 4) != 0) {
                ++savings;
                if (committed) committed->unite(QSet<quint32>(saving.begin(), saving.end()));
                saving.clear();
            }
        }
        running = sum;
        previous = frame;
    }
}

// What is wrong with the length of a database file whose pages are `page` bytes, empty when it
// ends where a page ends. The engine reads the missing bytes of a last page cut short as zeros:
// the quick check passes such a file, its rows read and saves go into it. A checkpoint killed
// while it wrote a page past the end leaves one cut short too, but the log beside the file
// holds that page whole: the engine reads it from there, and the next checkpoint writes it
// again. As for the log, another program's checkpoint can make one moment look so: damage is
// what looks the same on two looks a moment apart.
QString lengthFault(const QString& path, int page) {
    if (page <= 0) return QString();
    const QString wal = path + QStringLiteral("-wal");
    for (int attempt = 0;; ++attempt) {
        const LogStamp file = logStamp(path), log = logStamp(wal);
        if (file.size < 0 || file.size % page == 0) return QString();
        QSet<quint32> inLog;
        if (log.size > kWalHeader) logFault(wal, page, &inLog);
        if (inLog.contains(quint32(file.size / page + 1))) return QString();
        QThread::msleep(30);
        if (attempt >= kOpenAttempts || (logStamp(path) == file && logStamp(wal) == log))
            return QStringLiteral("文件长度 %1 字节不是页大小 %2 字节的整数倍，最后一页不完整").arg(file.size).arg(page);
    }
}

} // namespace

// What is wrong with the log beside the database file `path`, empty when it is whole or there
// is none. Another program writing the log over an earlier use of it can make one moment look
// damaged: damage is what looks the same on two looks a moment apart, the log unchanged.
LogFault detail::logDamage(const QString& path) {
    const QString wal = path + QStringLiteral("-wal");
    if (!QFileInfo(wal).isFile()) return {};
    const int dbPage = headerPageSize(fileHead(path, 100));
    LogFault fault;
    for (int attempt = 0; attempt <= kOpenAttempts; ++attempt) {
        const LogStamp before = logStamp(wal);
        fault = logFault(wal, dbPage);
        if (fault.isEmpty()) return fault;
        QThread::msleep(30);
        if (logStamp(wal) == before && logFault(wal, dbPage) == fault && logStamp(wal) == before) return fault;
    }
    // a log that changes under every look and looks damaged on each is refused too: the refusal
    // loses nothing and the next opening looks again, where reading it could drop what it holds
    return fault;
}

// The refusal of a file whose log is damaged; `keptAs` names the copy kept aside, if one was.
// A backup put back beside the log would take its frames for its own, so the log goes out of
// the way; the savings the engine takes before the damage are in the log (and its copy) alone,
// so nothing tells the user to delete it.
QString detail::logRefusal(const QString& path, const LogFault& found, const QString& keptAs) {
    const QString label = fileLabel(path);
    const int n = found.wholeSavings;
    QString text = QStringLiteral("账套文件“%1”的日志文件“%1-wal”已损坏（%2），").arg(label, found.fault) +
                   (n > 0 ? QStringLiteral("其中前 %1 次保存完整，之后的内容读不出来").arg(n) : QStringLiteral("其中保存的内容读不出来")) +
                   QStringLiteral("，本程序不打开这个账套。");
    const QString holds = n == 1 ? QStringLiteral("这次保存在其中") : QStringLiteral("这 %1 次保存都在其中").arg(n);
    if (!keptAs.isEmpty())
        text += QStringLiteral("日志文件已另存为“%1”").arg(keptAs) + (n > 0 ? QStringLiteral("，%1，请保留这个副本。").arg(holds) : QStringLiteral("。"));
    else if (n > 0)
        text += QStringLiteral("请不要删除日志文件“%1-wal”，%2。").arg(label, holds);
    return text + QStringLiteral("请用备份的账套文件恢复，恢复时把日志文件“%1-wal”移到别的文件夹。").arg(label) + withoutBackup(label);
}

// Keeps a copy of a damaged log beside its file, once for each content: whatever opens the file
// next (another program, an older version), the engine starting the log afresh, what the user
// saved stays on disk. The name of the copy, empty when none could be made.
QString detail::keepLogAside(const QString& path) {
    // one at a time in this process: the second of two refusals at once finds the first's copy
    static std::mutex keeping;
    const std::lock_guard<std::mutex> lock(keeping);
    const QString wal = path + QStringLiteral("-wal");
    const QFileInfo info(wal);
    const QDir folder = info.dir();
    QFile in(wal);
    if (!in.open(QIODevice::ReadOnly)) return QString();
    const QByteArray bytes = in.readAll();
    auto holds = [&](const QString& name) {
        QFile kept(folder.filePath(name));
        return kept.size() == bytes.size() && kept.open(QIODevice::ReadOnly) && kept.readAll() == bytes;
    };
    const QString prefix = info.fileName() + QStringLiteral(".damaged-");
    for (const QString& name : folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        if (holds(name)) return name;
    }
    // written whole under a temporary of this process's own first: a kill leaves no half copy
    // under the final name, and the clean-up of build temporaries removes what it leaves
    int fd = -1;
    const QString temporary = newTemporary(folder.path(), &fd);
    if (temporary.isEmpty()) return QString();
    QFile out;
    const bool written = out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) && out.write(bytes) == bytes.size() &&
                         out.flush() && ::fsync(fd) == 0;
    if (out.isOpen()) out.close();
    else ::close(fd);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; written && n < 100; ++n) {
        const QString name = prefix + stamp + (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
        if (::link(QFile::encodeName(temporary).constData(), QFile::encodeName(folder.filePath(name)).constData()) == 0) {
            QFile::remove(temporary);
            return name;
        }
        if (errno != EEXIST) break;
        // another process kept the same log in the same second
        if (holds(name)) {
            QFile::remove(temporary);
            return name;
        }
    }
    QFile::remove(temporary);
    return QString();
}

FileKind fileKind(const QString& path) {
    QFileInfo info(path);
    if (!info.exists()) return FileKind::Missing;
    // a folder, a device or a pipe under the name is there, but is no account set (and a pipe
    // must not be opened: reading it would wait for ever)
    if (!info.isFile()) return FileKind::Other;
    QByteArray head;
    if (!EngineFile(path).read(0, 32, &head)) return FileKind::Other;
    if (head.startsWith(QByteArray("SQLite format 3\0", 16))) return FileKind::SQLite;
    const QByteArray sig = head.mid(4, 15);
    if (sig == "Standard Jet DB" || sig == "Standard ACE DB") return FileKind::Jet;
    return FileKind::Other;
}

QString checkDatabaseFile(const QString& path) {
    switch (fileKind(path)) {
    case FileKind::SQLite: {
        const QByteArray head = fileHead(path, 100);
        QString fault = headerFault(head);
        if (fault.isEmpty()) fault = lengthFault(path, headerPageSize(head));
        if (!fault.isEmpty())
            return QStringLiteral("账套文件“%1”已损坏（%2），本程序不能打开它。").arg(fileLabel(path), fault) + restoreAdvice(fileLabel(path));
        return QString();
    }
    case FileKind::Missing: return QStringLiteral("账套文件“%1”不存在。").arg(fileLabel(path));
    case FileKind::Jet:
        return QStringLiteral("文件“%1”是 Access（Jet）格式的数据库，本程序不能打开这种格式。请使用本程序新建或转换得到的数据库账套文件。")
            .arg(fileLabel(path));
    case FileKind::Other: break;
    }
    return QStringLiteral("文件“%1”不是本程序的数据库账套文件，无法打开。").arg(fileLabel(path));
}

// ---- The pages ---------------------------------------------------------------------------

namespace {

// The table an index belongs to and the columns it holds ("年、月"), as the file names them.
std::pair<QString, QString> indexOf(Connection& c, const QString& index) {
    try {
        const Variant table = c.scalar(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type='index' AND name=?"), {Variant(index)});
        QStringList columns;
        Recordset rs(c, QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {Variant(index)});
        for (; !rs.Eof(); rs.MoveNext()) columns << vb::CStr(rs.Field(0));
        return {table.isString() ? table.string() : QString(), columns.join(QStringLiteral("、"))};
    } catch (const Error&) {
        return {};
    }
}

// One finding of the engine's integrity check in Chinese; `rowFound` is set when it finds a
// row that disagrees with an index (the row's content, or the index, no longer what was saved).
QString describeFinding(Connection& c, const QString& finding, const Connection::RowNamer& nameRow, bool* rowFound) {
    static const QRegularExpression missing(QStringLiteral("^row (\\d+) missing from index (.+)$"));
    static const QRegularExpression count(QStringLiteral("^wrong # of entries in index (.+)$"));
    static const QRegularExpression unique(QStringLiteral("^non-unique entry in index (.+)$"));
    static const QRegularExpression value(QStringLiteral("^(NULL|non-\\w+|NUMERIC|TEXT|INTEGER|REAL|BLOB) value in ([^.]+)\\.(.+)$"));
    static const QRegularExpression page(QStringLiteral("[Pp]age (\\d+)"));
    auto named = [&](const QString& index) {
        const auto [table, columns] = indexOf(c, index);
        return std::pair{table, columns.isEmpty() ? QStringLiteral("索引“%1”").arg(index) : QStringLiteral("%1的索引").arg(columns)};
    };
    if (const auto m = missing.match(finding); m.hasMatch()) {
        *rowFound = true;
        const auto [table, index] = named(m.captured(2));
        QString row = nameRow ? nameRow(c, table, m.captured(1).toLongLong()) : QString();
        if (row.isEmpty()) row = QStringLiteral("数据表“%1”中行号为 %2 的行").arg(table, m.captured(1));
        return QStringLiteral("%1与%2不符").arg(row, index);
    }
    if (const auto m = count.match(finding); m.hasMatch()) {
        *rowFound = true;
        const auto [table, index] = named(m.captured(1));
        return QStringLiteral("%1的条目数与数据表“%2”的行数不符").arg(index, table);
    }
    if (const auto m = unique.match(finding); m.hasMatch()) {
        *rowFound = true;
        return QStringLiteral("%1中有重复的条目").arg(named(m.captured(1)).second);
    }
    if (const auto m = value.match(finding); m.hasMatch())
        return QStringLiteral("数据表“%1”的列“%2”中有%3").arg(m.captured(2), m.captured(3),
                                                          m.captured(1) == QLatin1String("NULL") ? QStringLiteral("不应为空的空值")
                                                                                                  : QStringLiteral("类型不符的值"));
    if (const auto m = page.match(finding); m.hasMatch()) return QStringLiteral("第 %1 页的数据结构有误").arg(m.captured(1));
    return QStringLiteral("数据页结构有误");
}

// `besideWriters`: connections of this process may write the file, whose log index the check
// shares; else the check changes nothing beside the file (a file that may only be read), and
// holds indexLock() while it lasts. `logVerified`: the caller has just verified the log.
// `full`: the engine's integrity check, every index against its table's rows too, and its
// findings named (rows by `full`); else its quick check, which a connection waits for.
Verdict checkFilePages(const QString& path, const std::atomic<bool>* stop, bool besideWriters = true, bool logVerified = false,
                       const Connection::RowNamer* full = nullptr) {
    const QString problem = checkDatabaseFile(path);
    if (!problem.isEmpty()) return {Verdict::Unchecked, problem, {}};
    if (const LogFault fault = logVerified ? LogFault{} : logDamage(path); !fault.isEmpty())
        return {Verdict::Damaged, logRefusal(path, fault, {}), fault.fault};
    try {
        std::unique_lock<std::recursive_mutex> lock(indexLock());
        std::unique_ptr<Connection> probe = Connection::openReadOnly(path, besideWriters);
        if (besideWriters) lock.unlock();
        if (stop)
            sqlite3_progress_handler(probe->handle(), 10000, [](void* s) { return static_cast<const std::atomic<bool>*>(s)->load() ? 1 : 0; },
                                     const_cast<std::atomic<bool>*>(stop));
        if (full) {
            // The full check looks each row up in every index; with the engine's small default
            // cache the pages of an index in another order than the rows are read from the system
            // again and again. A cache of an eighth of the file (no more than 32 MiB) holds the
            // indexes of a book of a million lines.
            const qint64 kib = std::clamp<qint64>(QFileInfo(path).size() / 8 / 1024, 2048, 32 * 1024);
            sqlite3_exec(probe->handle(), QStringLiteral("PRAGMA cache_size=-%1").arg(kib).toLatin1().constData(), nullptr, nullptr, nullptr);
        }
        const QString pragma = full ? QStringLiteral("integrity_check") : QStringLiteral("quick_check");
        QStringList findings;
        {
            // one statement, one state of the file
            Stmt st(probe->handle(), QStringLiteral("PRAGMA %1(20)").arg(pragma));
            st.require(QString());
            while (st.step() == SQLITE_ROW) findings << columnText(st.get(), 0);
        }
        if (findings == QStringList{QStringLiteral("ok")}) return {Verdict::Whole, {}, {}};
        for (const QString& f : findings) qCWarning(engineLog).noquote() << QStringLiteral("%1 %2: %3").arg(pragma, path, f);
        if (!full) {
            const QString found = QStringLiteral("检查发现%1处数据页或索引有误")
                                      .arg(findings.size() >= 20 ? QStringLiteral(" 20 多 ") : QStringLiteral(" %1 ").arg(findings.size()));
            return {Verdict::Damaged, QStringLiteral("账套文件“%1”已损坏：%2。").arg(fileLabel(path), found) + restoreAdvice(fileLabel(path)), found};
        }
        // the engine names a damaged tree once, then each of its faults on a line
        QStringList named;
        bool rowFound = false;
        int faults = 0;
        for (const QString& f : findings)
            for (const QString& line : f.split(u'\n', Qt::SkipEmptyParts)) {
                if (line.startsWith(QLatin1String("*** "))) continue;
                const QString text = describeFinding(*probe, line, *full, &rowFound);
                ++faults;
                if (named.size() < 3 && !named.contains(text)) named << text;
            }
        const QString found = QStringLiteral("完整检查发现%1处错误：%2%3")
                                  .arg(findings.size() >= 20 ? QStringLiteral(" 20 多 ") : QStringLiteral(" %1 ").arg(faults),
                                       named.join(QStringLiteral("；")), faults > named.size() ? QStringLiteral(" 等") : QString());
        const QString advice = rowFound ? QStringLiteral("数据行与它的索引不符，说明这些行的内容（或索引）已不是保存时的样子。") : QString();
        return {Verdict::Damaged,
                QStringLiteral("账套文件“%1”已损坏：%2。%3请用备份的账套文件恢复，恢复之前不要再修改这个账套。").arg(fileLabel(path), found, advice) +
                    withoutBackup(fileLabel(path)),
                found};
    } catch (const Error& e) {
        const int primary = e.engineCode() & 0xff;
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
            return {Verdict::Damaged, e.message(), QStringLiteral("有读不出的数据页")};
        return {Verdict::Unchecked, e.message(), {}};
    }
}

// A file as this process last saw it: which file, and its size and time of change.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    qint64 changedNs = 0;
    bool operator==(const FileStamp&) const = default;
    std::pair<dev_t, ino_t> key() const { return {dev, ino}; }
};

bool stampOf(const QString& path, FileStamp* out) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    *out = {st.st_dev, st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
    return true;
}

// What the page check found of each file this process writes to, for the file as it was when
// checked: no write goes into a file found damaged, since the engine would spread the damage
// over what is still whole. A file changed since (a backup put in its place) is checked again;
// our own writes leave a whole file whole. The check runs on a thread of its own from the
// file's first opening for writing, so that opening waits for nothing (the check of a
// million-line book takes about a second, three times the opening); the first write waits for
// the verdict. The log beside the file is not verified again here: every connection verifies it
// as it opens, before it asks for the verdict.
class PageVerdicts {
public:
    static PageVerdicts& instance() {
        static PageVerdicts verdicts;
        return verdicts;
    }
    PageVerdicts() {
        // A check still under way as the program ends fails through what these hold: made
        // first, they are destroyed after the verdicts have waited for it.
        makeSharedStatics();
    }
    ~PageVerdicts() {
        // a check still under way at the program's end is given up, not waited for
        stop_ = true;
        const std::lock_guard<std::mutex> lock(m_);
        for (auto& [key, e] : entries_)
            if (e.result.valid() && e.result.wait_for(std::chrono::seconds(0)) != std::future_status::deferred) e.result.wait();
    }

    // `besideWriters` as for checkFilePages().
    void start(const QString& path, bool besideWriters) {
        // with one processor the check waits for the first write, on the writer's thread
        if (std::thread::hardware_concurrency() < 2) return;
        FileStamp now;
        if (!stampOf(path, &now)) return;
        const std::lock_guard<std::mutex> lock(m_);
        Entry& e = entries_[now.key()];
        if (e.result.valid() && e.stamp == now) return;
        e.stamp = now;
        e.result = std::async(std::launch::async, [this, path, besideWriters] { return checkFilePages(path, &stop_, besideWriters, true); }).share();
    }

    // The verdict on the file as it is now: waits for a check under way, checks a file not yet
    // checked or changed since. A check that could not be made is made again next time.
    Verdict verdict(const QString& path, bool besideWriters) {
        FileStamp now;
        if (!stampOf(path, &now)) return {};
        std::shared_future<Verdict> result;
        {
            const std::lock_guard<std::mutex> lock(m_);
            Entry& e = entries_[now.key()];
            if (!e.result.valid() || !(e.stamp == now)) {
                e.stamp = now;
                e.result = std::async(std::launch::deferred, [this, path, besideWriters] { return checkFilePages(path, &stop_, besideWriters, true); }).share();
            }
            result = e.result;
        }
        const Verdict found = result.get();
        if (found.state == Verdict::Unchecked) {
            const std::lock_guard<std::mutex> lock(m_);
            const auto it = entries_.find(now.key());
            if (it != entries_.end() && it->second.stamp == now) entries_.erase(it);
        }
        return found;
    }

    // The file as a connection of ours that wrote into it left it: still whole.
    void wrote(const QString& path) {
        FileStamp now;
        if (!stampOf(path, &now)) return;
        const std::lock_guard<std::mutex> lock(m_);
        const auto it = entries_.find(now.key());
        if (it == entries_.end() || !it->second.result.valid()) return;
        const auto& result = it->second.result;
        if (result.wait_for(std::chrono::seconds(0)) == std::future_status::ready && result.get().state == Verdict::Whole)
            it->second.stamp = now;
    }

    // The file found whole by the full check, which reads all the quick check reads, while it
    // stayed as `checked`: a connection opening it next waits for no second check.
    void foundWhole(const QString& path, const FileStamp& checked) {
        FileStamp now;
        if (!stampOf(path, &now) || !(now == checked)) return;
        const std::lock_guard<std::mutex> lock(m_);
        Entry& e = entries_[now.key()];
        if (e.result.valid() && e.stamp == now) return;
        std::promise<Verdict> whole;
        whole.set_value({Verdict::Whole, {}, {}});
        e.stamp = now;
        e.result = whole.get_future().share();
    }

private:
    struct Entry {
        FileStamp stamp;
        std::shared_future<Verdict> result;
    };
    std::mutex m_;
    std::map<std::pair<dev_t, ino_t>, Entry> entries_;
    std::atomic<bool> stop_{false};
};

} // namespace

void detail::startPageCheck(const QString& path, bool besideWriters) { PageVerdicts::instance().start(path, besideWriters); }
Verdict detail::pageVerdict(const QString& path, bool besideWriters) { return PageVerdicts::instance().verdict(path, besideWriters); }
void detail::pagesWritten(const QString& path) { PageVerdicts::instance().wrote(path); }

QString Connection::checkPages(const QString& path) { return checkFilePages(path, nullptr).reason; }

QString Connection::checkIntegrity(const QString& path, const RowNamer& nameRow) {
    FileStamp before;
    const bool stamped = stampOf(path, &before);
    const Verdict found = checkFilePages(path, nullptr, true, false, &nameRow);
    if (stamped && found.state == Verdict::Whole) PageVerdicts::instance().foundWhole(path, before);
    return found.reason;
}

void Connection::judgePages() {
    Cache& cache = *cache_;
    if (cache.pagesJudged) return;
    const Verdict found = PageVerdicts::instance().verdict(path_, !readOnly_);
    cache.pagesJudged = true;
    if (found.state != Verdict::Damaged) return;
    cache.writeRefused = true;
    refuseWrites(db_, QStringLiteral("账套文件“%1”已损坏（%2），为免损坏扩大，本程序不再向它写入，这次的改动没有保存。").arg(fileLabel(path_), found.damage) +
                          restoreAdvice(fileLabel(path_)));
}

// ---- The table definitions ---------------------------------------------------------------
//
// A table's definition rules how the engine stores what is saved into it: a default, a NOT NULL
// or UNIQUE constraint with a conflict clause of its own, a CHECK, a collation or a key changes
// or drops a saved row without a word. A file whose tables are not defined as this layer writes
// them (createTables(), indexStatement()) is refused when the schema's owner asks for it
// (Requirements::onlyDefined). The comparison is made on the engine's own reading of each
// definition (its pragmas and the columns' metadata), so that spacing, case and quoting do not
// count and what differs is named as the engine takes it; what no pragma shows (the conflict
// clause of a NOT NULL, a CHECK) is read from the words of the stored statement.

namespace {

// A word of an SQL statement: a keyword or identifier as written (quotes removed), a number, a
// string without its quotes, or a mark.
struct Word {
    QString text;
    bool quoted = false;   // a quoted identifier or a string: never a keyword
    bool is(const char* word) const { return !quoted && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; }
};

bool identifierChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80; }

// The words of a statement as the engine's tokenizer splits them, comments left out.
QList<Word> sqlWords(const QString& sql) {
    QList<Word> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n') ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            QString text;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (sql[j] != close) {
                    text += sql[j];
                } else if (close != u']' && j + 1 < n && sql[j + 1] == close) {
                    text += close;
                    ++j;
                } else {
                    break;
                }
            }
            out.push_back({text, true});
            i = j + 1;
        } else if (identifierChar(c)) {
            qsizetype j = i;
            while (j < n && identifierChar(sql[j])) ++j;
            out.push_back({sql.mid(i, j - i), false});
            i = j;
        } else {
            out.push_back({QString(c), false});
            ++i;
        }
    }
    return out;
}

// A constraint of a CREATE TABLE statement as its words give it.
struct Constraint {
    enum Kind { NotNull, PrimaryKey, Unique, Check } kind;
    QString column;          // a column's own constraint; empty for one of the table's
    QStringList columns;     // the columns of a table's PRIMARY KEY or UNIQUE
    QString conflict;        // its ON CONFLICT resolution in capitals, empty when it has none
};

// The first word of each item of the parenthesised list at `at` (a table constraint's columns)
// into `columns`; the position after the list.
qsizetype columnList(const QList<Word>& w, qsizetype at, qsizetype to, QStringList* columns) {
    if (at >= to || !w[at].is("(")) return at;
    int depth = 0;
    bool first = true;
    for (qsizetype i = at; i < to; ++i) {
        if (w[i].is("(")) {
            if (++depth == 1) continue;
        } else if (w[i].is(")")) {
            if (--depth == 0) return i + 1;
        } else if (depth == 1 && w[i].is(",")) {
            first = true;
            continue;
        }
        if (depth == 1 && first) *columns << w[i].text;
        first = false;
    }
    return to;
}

// The constraints of one item of the definition list, words [from, to): a column's definition
// or a table constraint.
void itemConstraints(const QList<Word>& w, qsizetype from, qsizetype to, std::vector<Constraint>* out) {
    if (from >= to) return;
    const Word& head = w[from];
    const bool ofTable = head.is("CONSTRAINT") || head.is("PRIMARY") ||
                         head.is("UNIQUE") || head.is("CHECK") ||
                         head.is("FOREIGN");
    const QString column = ofTable ? QString() : head.text;
    std::optional<std::size_t> current;   // the constraint a conflict clause belongs to
    auto add = [&](Constraint::Kind kind) {
        out->push_back({kind, column, {}, {}});
        current = out->size() - 1;
    };
    int depth = 0;
    for (qsizetype i = ofTable ? from : from + 1; i < to; ++i) {
        const Word& word = w[i];
        if (word.is("(")) {
            ++depth;
        } else if (word.is(")")) {
            --depth;
        } else if (depth > 0 || word.quoted) {
        } else if (word.is("NOT") && i + 1 < to && w[i + 1].is("NULL")) {
            add(Constraint::NotNull);
            ++i;
        } else if (word.is("NULL")) {
            current.reset();   // allows what no constraint allows, whatever its conflict clause
        } else if (word.is("PRIMARY") || word.is("UNIQUE")) {
            const bool key = word.is("PRIMARY");
            add(key ? Constraint::PrimaryKey : Constraint::Unique);
            if (key && i + 1 < to && w[i + 1].is("KEY")) ++i;
            if (ofTable) i = columnList(w, i + 1, to, &(*out)[*current].columns) - 1;
        } else if (word.is("CHECK")) {
            add(Constraint::Check);
        } else if (word.is("ON") && i + 2 < to && w[i + 1].is("CONFLICT")) {
            if (current) (*out)[*current].conflict = w[i + 2].text.toUpper();
            i += 2;
        } else if (word.is("CONSTRAINT") || word.is("COLLATE")) {
            ++i;   // its name
        }
    }
}

// The constraints of a CREATE TABLE statement.
std::vector<Constraint> statementConstraints(const QString& sql) {
    const QList<Word> w = sqlWords(sql);
    std::vector<Constraint> out;
    qsizetype open = 0;
    while (open < w.size() && !w[open].is("(")) ++open;
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = open; i < w.size(); ++i) {
        if (w[i].is("(")) {
            ++depth;
        } else if (w[i].is(")")) {
            if (--depth == 0) {
                itemConstraints(w, start, i, &out);
                break;
            }
        } else if (depth == 1 && w[i].is(",")) {
            itemConstraints(w, start, i, &out);
            start = i + 1;
        }
    }
    return out;
}

// ON CONFLICT ABORT is what a constraint without the clause does.
bool ownConflict(const QString& resolution) { return !resolution.isEmpty() && resolution != QLatin1String("ABORT"); }

// A conflict clause as named in a refusal, with what it does to a saved row.
QString conflictText(Constraint::Kind kind, const QString& resolution) {
    QString effect;
    if (resolution == QLatin1String("REPLACE"))
        effect = kind == Constraint::NotNull ? QStringLiteral("：空值换成默认值保存") : QStringLiteral("：保存时删除与它重复的已有行");
    else if (resolution == QLatin1String("IGNORE"))
        effect = kind == Constraint::NotNull ? QStringLiteral("：有空值的行不保存") : QStringLiteral("：与已有行重复的行不保存");
    return QStringLiteral("ON CONFLICT %1%2").arg(resolution, effect);
}

// A declared type as the engine compares it: spacing and case aside.
QString typeKey(const QString& declared) {
    QString t = declared.toUpper();
    t.removeIf([](QChar c) { return c.isSpace(); });
    return t;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
bool sameNames(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameName(a[i], b[i])) return false;
    return true;
}

QString listed(const QStringList& names) { return names.join(QStringLiteral("、")); }

// The rows of a query, each as its columns' texts (Null as a null QString).
std::vector<QStringList> textRows(sqlite3* db, const QString& sql) {
    Stmt st(db, sql);
    st.require(QString());
    std::vector<QStringList> rows;
    while (st.step() == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(st.get()); ++i)
            row << (sqlite3_column_type(st.get(), i) == SQLITE_NULL ? QString() : columnText(st.get(), i));
        rows.push_back(row);
    }
    return rows;
}

// A query over every table of a file but the engine's own: the table's name, then `columns` of
// the pragma functions `joined` on sqlite_master AS m.
std::vector<QStringList> overTables(sqlite3* db, const char* columns, const char* joined, const char* more = "") {
    return textRows(db, QStringLiteral("SELECT m.name, %1 FROM sqlite_master AS m%2 WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' "
                                       "ESCAPE '\\'%3")
                            .arg(QLatin1String(columns), QLatin1String(joined), QLatin1String(more)));
}

// What the engine reads of the definitions of a file's tables (the engine's own tables aside),
// read once for all of them: a statement on the engine's pragmas costs more to make than to run.
struct ReadDefinitions {
    struct Column {
        QString name, type, defaultValue;
        bool notNull = false, hasDefault = false;
        int key = 0, hidden = 0;
    };
    struct IndexColumn {
        int cid = 0;
        QString name, collation;
        bool descending = false;
    };
    struct Index {
        QString name, origin;
        bool unique = false, partial = false;
        std::vector<IndexColumn> columns;
    };
    struct Table {
        QString name, sql;
        bool withoutRowid = false, strict = false;
        std::vector<Column> columns;
        std::vector<Index> indexes;
        std::vector<std::pair<QString, QString>> foreignKeys;   // column, the table it names
    };
    QHash<QString, Table> tables;   // by the folded name

    static QString key(const QString& name) { return name.toCaseFolded(); }
    const Table* table(const QString& name) const {
        const auto it = tables.constFind(key(name));
        return it == tables.constEnd() ? nullptr : &*it;
    }

    explicit ReadDefinitions(sqlite3* db) {
        for (const QStringList& r : overTables(db, "m.sql", ""))
            tables[key(r[0])] = {r[0], r[1], false, false, {}, {}, {}};
        for (const QStringList& r : textRows(db, QStringLiteral("SELECT name, wr, strict FROM pragma_table_list WHERE schema = 'main'")))
            if (const auto it = tables.find(key(r[0])); it != tables.end()) {
                it->withoutRowid = r[1].toInt() != 0;
                it->strict = r[2].toInt() != 0;
            }
        for (const QStringList& r : overTables(db, "p.name, p.type, p.\"notnull\", p.dflt_value, p.pk, p.hidden", ", pragma_table_xinfo(m.name) AS p",
                                               " ORDER BY m.name, p.cid"))
            tables[key(r[0])].columns.push_back(
                {r[1], r[2], r[4], r[3].toInt() != 0, !r[4].isNull() && r[4].compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0,
                 r[5].toInt(), r[6].toInt()});
        for (const QStringList& r : overTables(db, "l.name, l.origin, l.\"unique\", l.partial", ", pragma_index_list(m.name) AS l"))
            tables[key(r[0])].indexes.push_back({r[1], r[2], r[3].toInt() != 0, r[4].toInt() != 0, {}});
        for (const QStringList& r : overTables(db, "l.name, x.cid, x.name, x.\"desc\", x.coll",
                                               ", pragma_index_list(m.name) AS l, pragma_index_xinfo(l.name) AS x", " AND x.key ORDER BY m.name, l.name, x.seqno"))
            for (Index& index : tables[key(r[0])].indexes)
                if (index.name == r[1]) index.columns.push_back({r[2].toInt(), r[3], r[5], r[4].toInt() != 0});
        for (const QStringList& r : overTables(db, "f.\"from\", f.\"table\"", ", pragma_foreign_key_list(m.name) AS f"))
            tables[key(r[0])].foreignKeys.emplace_back(r[1], r[2]);
    }
};

// The key columns of an index and what differs from what an index of ours has in them (each
// ascending, the default collation, no expression).
QStringList indexColumns(const ReadDefinitions::Index& index, QStringList* faults) {
    QStringList names;
    for (const ReadDefinitions::IndexColumn& c : index.columns) {
        if (c.cid < 0) {
            *faults << QStringLiteral("索引“%1”含表达式").arg(index.name);
            names << QStringLiteral("表达式");
            continue;
        }
        names << c.name;
        if (c.descending) *faults << QStringLiteral("索引“%1”的列“%2”按降序排列").arg(index.name, c.name);
        if (!sameName(c.collation, QStringLiteral("BINARY"))) *faults << QStringLiteral("索引“%1”的列“%2”的排序规则是 %3").arg(index.name, c.name, c.collation);
    }
    return names;
}

// What differs between table `want` as the file defines it and as createTables() writes it,
// with the indexes of `indexes` on it; empty when nothing does.
QStringList definitionFaults(sqlite3* db, const ReadDefinitions& read, const TableDef& want, const std::vector<IndexDef>& indexes) {
    QStringList faults;
    const ReadDefinitions::Table* found = read.table(want.name);
    if (!found) return {QStringLiteral("读不出它的定义")};
    const ReadDefinitions::Table& table = *found;
    if (table.withoutRowid) faults << QStringLiteral("是不带行号的表（WITHOUT ROWID）");
    if (table.strict) faults << QStringLiteral("是严格类型的表（STRICT）");

    // the columns: names, order, declared types, NOT NULL, defaults, collations, keys
    const auto& have = table.columns;
    auto find = [&](const QString& name) {
        return std::find_if(have.begin(), have.end(), [&](const ReadDefinitions::Column& c) { return sameName(c.name, name); });
    };
    bool sameSet = have.size() == want.columns.size();
    for (const ColumnDef& c : want.columns)
        if (find(c.name) == have.end()) {
            faults << QStringLiteral("缺少列“%1”").arg(c.name);
            sameSet = false;
        }
    for (const ReadDefinitions::Column& c : have) {
        const bool ours = std::any_of(want.columns.begin(), want.columns.end(), [&](const ColumnDef& d) { return sameName(d.name, c.name); });
        if (!ours) faults << (c.hidden ? QStringLiteral("多出计算列“%1”") : QStringLiteral("多出列“%1”")).arg(c.name);
    }
    if (sameSet)
        for (std::size_t i = 0; i < have.size(); ++i)
            if (!sameName(have[i].name, want.columns[i].name)) {
                faults << QStringLiteral("第 %1 列是“%2”，应为“%3”").arg(i + 1).arg(have[i].name, want.columns[i].name);
                break;
            }
    const QByteArray tableName = table.name.toUtf8();
    QStringList keyColumns;
    for (const ColumnDef& w : want.columns) {
        const auto it = find(w.name);
        if (it == have.end()) continue;
        const ReadDefinitions::Column& c = *it;
        const QString declared = declaredType(w);
        if (typeKey(c.type) != typeKey(declared))
            faults << QStringLiteral("列“%1”的类型是“%2”，应为“%3”").arg(w.name, c.type, declared);
        if (c.notNull != w.required)
            faults << (c.notNull ? QStringLiteral("列“%1”不允许为空") : QStringLiteral("列“%1”允许为空，应不允许为空")).arg(w.name);
        if (c.hasDefault) faults << QStringLiteral("列“%1”有默认值 %2").arg(w.name, c.defaultValue.left(40));
        if (c.hidden) faults << QStringLiteral("列“%1”是计算列").arg(w.name);
        if (c.key) keyColumns << c.name;
        // a column's collation no pragma shows
        const char* collation = nullptr;
        if (sqlite3_table_column_metadata(db, "main", tableName.constData(), c.name.toUtf8().constData(), nullptr, &collation, nullptr,
                                          nullptr, nullptr) == SQLITE_OK &&
            collation && qstricmp(collation, "BINARY") != 0)
            faults << QStringLiteral("列“%1”的排序规则是 %2").arg(w.name, QString::fromUtf8(collation));
    }

    // the constraints: as the engine reads them where a pragma shows them, their conflict
    // clauses and CHECKs from the statement
    const std::vector<Constraint> constraints = statementConstraints(table.sql);
    // a key or UNIQUE named with its columns and the conflict clause the statement gives it
    auto keyText = [&](Constraint::Kind kind, const QStringList& columns) {
        QString text = (kind == Constraint::PrimaryKey ? QStringLiteral("有主键（%1）") : QStringLiteral("有唯一约束（%1）")).arg(listed(columns));
        for (const Constraint& c : constraints) {
            const QStringList on = c.column.isEmpty() ? c.columns : QStringList{c.column};
            if (c.kind == kind && ownConflict(c.conflict) && sameNames(on, columns))
                return text + QStringLiteral("，带有 ") + conflictText(kind, c.conflict);
        }
        return text;
    };
    if (!keyColumns.isEmpty()) {
        // in the key's order
        std::sort(keyColumns.begin(), keyColumns.end(), [&](const QString& a, const QString& b) { return find(a)->key < find(b)->key; });
        faults << keyText(Constraint::PrimaryKey, keyColumns);
    }
    for (const ReadDefinitions::Index& index : table.indexes) {
        if (index.origin != QLatin1String("u")) continue;
        QStringList ignored;
        faults << keyText(Constraint::Unique, indexColumns(index, &ignored));
    }
    for (const Constraint& c : constraints) {
        if (c.kind == Constraint::NotNull && ownConflict(c.conflict))
            faults << QStringLiteral("列“%1”的非空约束带有 %2").arg(c.column, conflictText(c.kind, c.conflict));
        if (c.kind == Constraint::Check)
            faults << (c.column.isEmpty() ? QStringLiteral("有检查约束（CHECK）") : QStringLiteral("列“%1”有检查约束（CHECK）").arg(c.column));
    }
    for (const auto& [column, other] : table.foreignKeys) faults << QStringLiteral("列“%1”引用数据表“%2”（外键）").arg(column, other);

    // the indexes the owner makes on it, where the file has them
    for (const IndexDef& want : indexes) {
        if (!sameName(want.table, table.name)) continue;
        for (const ReadDefinitions::Table& t : read.tables) {
            const auto index = std::find_if(t.indexes.begin(), t.indexes.end(), [&](const ReadDefinitions::Index& i) { return sameName(i.name, want.name); });
            if (index == t.indexes.end()) continue;
            if (&t != &table) {
                faults << QStringLiteral("索引“%1”建在数据表“%2”上").arg(want.name, t.name);
                continue;
            }
            if (index->unique) faults << QStringLiteral("索引“%1”是唯一索引").arg(want.name);
            if (index->partial) faults << QStringLiteral("索引“%1”只含部分行（带 WHERE 条件）").arg(want.name);
            const QStringList columns = indexColumns(*index, &faults);
            if (!sameNames(columns, want.columns))
                faults << QStringLiteral("索引“%1”的列是（%2），应为（%3）").arg(want.name, listed(columns), listed(want.columns));
        }
    }
    return faults;
}

} // namespace

// ---- The schema --------------------------------------------------------------------------

namespace {

QString timeLimitText(int ms) {
    return ms % 1000 == 0 ? QString::number(ms / 1000) : QString::number(ms / 1000.0, 'f', 1);
}

} // namespace

QString Connection::check(const QString& path, const Requirements& required) {
    const QString problem = checkDatabaseFile(path);
    if (!problem.isEmpty()) return problem;
    if (const LogFault fault = logDamage(path); !fault.isEmpty()) return logRefusal(path, fault, {});
    return checkReading(path, required);
}

QString Connection::checkReading(const QString& path, const Requirements& required) {
    // Another program opening or closing a WAL file makes its -wal and -shm files come and go
    // under the probe, which then cannot open or read them (or finds the log's index left for
    // the next writer to set up, which the engine reports as read-only, though the probe writes
    // nothing): it looks again a few times. A failure it looks past is none; only the last one
    // is logged.
    for (int attempt = 0;; ++attempt) {
        try {
            const QuietFailures quiet;
            const std::lock_guard<std::recursive_mutex> lock(indexLock());
            Connection probe(path, ReadOnlyTag{}, required.timeLimitMs);
            probe.checkRequirements(required);
            return QString();
        } catch (const Error& e) {
            const bool passing = e.engineCode() == SQLITE_CANTOPEN || e.engineCode() == SQLITE_READONLY;
            if (!passing || attempt >= kOpenAttempts || !readsThroughLog(path)) {
                if (!e.engineText().isEmpty()) qCWarning(engineLog).noquote() << e.engineText();
                return e.message();
            }
        }
        QThread::msleep(20);
    }
}

void Connection::checkRequirements(const Requirements& required) {
    const QString label = fileLabel(path_);
    try {
        // Reading the schema parses every definition in it.
        {
            Stmt st(db_, QStringLiteral("SELECT count(*) FROM sqlite_master"));
            st.require(QStringLiteral("读取账套文件“%1”").arg(label));
            st.step(QStringLiteral("读取账套文件“%1”").arg(label));
        }
        for (const TableDef& t : required.tables) {
            const Variant type = scalar(QStringLiteral("SELECT type FROM sqlite_master WHERE name=? COLLATE NOCASE "
                                                       "AND type IN ('table','view') ORDER BY type LIMIT 1"),
                                        {Variant(t.name)});
            if (type.isNull())
                throw Error(QStringLiteral("文件“%1”中缺少数据表“%2”，它不是本程序的账套文件。").arg(label, t.name));
            const Variant sql =
                scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name=? COLLATE NOCASE AND type=?"), {Variant(t.name), type});
            const bool isVirtual = sql.isString() && sql.string().simplified().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive);
            if (type.string() != QLatin1String("table") || isVirtual)
                throw Error(QStringLiteral("文件“%1”中的“%2”不是普通的数据表（而是视图或虚拟表），它不是本程序的账套文件。")
                                .arg(label, t.name));
            if (required.onlyDefined) continue;   // compared whole below
            const auto& have = tableColumns(t.name);
            for (const ColumnDef& want : t.columns) {
                const ColumnDef* found = nullptr;
                for (const ColumnDef& c : have)
                    if (c.name.compare(want.name, Qt::CaseInsensitive) == 0) found = &c;
                if (!found)
                    throw Error(QStringLiteral("文件“%1”的数据表“%2”中缺少列“%3”，它不是本程序的账套文件。").arg(label, t.name, want.name));
                if (found->type != want.type)
                    throw Error(QStringLiteral("文件“%1”的数据表“%2”中列“%3”的类型是%4，应为%5，它不是本程序的账套文件。")
                                    .arg(label, t.name, want.name, typeName(found->type), typeName(want.type)));
            }
        }
        checkSchemaObjects(required);
        if (required.onlyDefined) {
            const ReadDefinitions read(db_);
            for (const TableDef& t : required.tables)
                if (const QStringList faults = definitionFaults(db_, read, t, required.indexes); !faults.isEmpty()) {
                    constexpr int kNamed = 6;
                    QString named = faults.mid(0, kNamed).join(QStringLiteral("；"));
                    if (faults.size() > kNamed) named += QStringLiteral(" 等 %1 处").arg(faults.size());
                    throw Error(QStringLiteral("文件“%1”中数据表“%2”的定义与本程序建立的不同：%3。数据表的定义决定保存时数据怎样写入，"
                                               "改过定义的数据表可能改写或丢掉保存的内容，本程序不打开这个文件。")
                                    .arg(label, t.name, named));
                }
        }
        if (required.check) required.check(*this);
    } catch (const Error& e) {
        if (cache_->timedOut)
            throw Error(QStringLiteral("检查文件“%1”超过 %2 秒仍未完成，已停止；它可能已损坏或不是本程序的账套文件。")
                            .arg(label, timeLimitText(cache_->limitMs)));
        throw;
    }
    cache_->columns.clear();
}

void Connection::checkSchemaObjects(const Requirements& required) {
    auto isTable = [&](const QString& name) {
        for (const TableDef& t : required.tables)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    auto isIndex = [&](const QString& name) {
        for (const IndexDef& d : required.indexes)
            if (d.name.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    QStringList found;
    int count = 0;
    Stmt st(db_, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY rowid"));
    st.require(QString());
    while (st.step() == SQLITE_ROW) {
        const QString type = columnText(st.get(), 0);
        const QString name = columnText(st.get(), 1);
        const bool noSql = sqlite3_column_type(st.get(), 2) == SQLITE_NULL;
        const QString sql = columnText(st.get(), 2).simplified();
        // the engine's own tables, and the indexes it makes for a table's constraints
        const bool engines = name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) &&
                             (type == QLatin1String("table") || (type == QLatin1String("index") && noSql));
        QString kind;
        if (type == QLatin1String("trigger")) kind = QStringLiteral("触发器");
        else if (type == QLatin1String("view")) kind = QStringLiteral("视图");
        else if (type == QLatin1String("table") && sql.startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
            kind = QStringLiteral("虚拟表");
        else if (engines || !required.onlyDefined) continue;
        else if (type == QLatin1String("table") && !isTable(name)) kind = QStringLiteral("数据表");
        else if (type == QLatin1String("index") && !isIndex(name)) kind = QStringLiteral("索引");
        else if (type != QLatin1String("table") && type != QLatin1String("index")) kind = type;
        if (kind.isEmpty()) continue;
        if (++count <= 5) found << QStringLiteral("%1“%2”").arg(kind, name.left(40));
    }
    if (count == 0) return;
    QString names = found.join(QStringLiteral("、"));
    if (count > found.size()) names += QStringLiteral(" 等 %1 个").arg(count);
    throw Error(QStringLiteral("文件“%1”中有账套不应有的数据库对象：%2。账套文件只存放数据，为防止文件中的代码改动账套，"
                               "本程序不打开这个文件。")
                    .arg(fileLabel(path_), names));
}

} // namespace db
