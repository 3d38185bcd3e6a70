#include "platform/sheet/filelock.h"

#include "platform/sheet/procinfo.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sheet {

namespace {

// The first line of every lock we write: a file without it is not ours to take or remove.
const QByteArray kMagic = "zhangtao-lock 1\n";

QString thisHost() { return QSysInfo::machineHostName(); }

QString thisUser() {
    const QByteArray env = qgetenv("USER");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    if (const passwd* pw = ::getpwuid(::getuid())) return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(::getuid());
}

QString thisProgram() {
    if (QCoreApplication::instance() && !QCoreApplication::applicationName().isEmpty())
        return QCoreApplication::applicationName();
    QFile comm(QStringLiteral("/proc/self/comm"));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll().trimmed()) : QString();
}

QString oneLine(QString s) {
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

QByteArray ownerText() {
    const qint64 pid = ::getpid();
    QByteArray t = kMagic;
    t += "user=" + oneLine(thisUser()).toUtf8() + '\n';
    t += "host=" + oneLine(thisHost()).toUtf8() + '\n';
    t += "program=" + oneLine(thisProgram()).toUtf8() + '\n';
    t += "pid=" + QByteArray::number(pid) + '\n';
    t += "started=" + QByteArray::number(processStart(pid)) + '\n';
    t += "since=" + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + '\n';
    return t;
}

enum class Content { Empty, Ours, Foreign };

// What the lock file open on fd says; *owner set when it is ours and names a process.
Content readOwner(int fd, std::optional<LockOwner>* owner) {
    QByteArray text(4096, Qt::Uninitialized);
    const ssize_t got = ::pread(fd, text.data(), size_t(text.size()), 0);
    if (got <= 0) return Content::Empty;
    text.truncate(got);
    if (!text.startsWith(kMagic)) return Content::Foreign;
    LockOwner o;
    for (const QByteArray& line : text.mid(kMagic.size()).split('\n')) {
        const int eq = line.indexOf('=');
        if (eq <= 0) continue;
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        if (key == "user") o.user = value;
        else if (key == "host") o.host = value;
        else if (key == "program") o.program = value;
        else if (key == "pid") o.pid = value.toLongLong();
        else if (key == "started") o.started = value.toLongLong();
        else if (key == "since") o.since = QDateTime::fromString(value, Qt::ISODate);
    }
    if (o.pid > 0) *owner = o;
    return Content::Ours;
}

// A lock of a process that is gone. Another machine's processes cannot be looked at: their
// locks count as held.
bool stale(const LockOwner& o) {
    if (o.host != thisHost()) return false;
    if (!processAlive(o.pid)) return true;
    // the number given again to a process that started later
    const qint64 start = processStart(o.pid);
    return o.started > 0 && start > 0 && qAbs(start - o.started) > 2;
}

bool sameFile(const QByteArray& path, const struct stat& st) {
    struct stat now;
    return ::stat(path.constData(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
}

} // namespace

QString LockOwner::describe() const {
    const QString who = user.isEmpty() ? QStringLiteral("另一位用户") : QStringLiteral("用户 %1").arg(user);
    const QString when = since.isValid() ? QStringLiteral(" 于 %1").arg(since.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QString();
    const QString where = host.isEmpty() ? QString()
                          : host == thisHost() ? QStringLiteral("本机的 ")
                                               : QStringLiteral("电脑“%1”上的 ").arg(host);
    const QString what = program.isEmpty() ? QStringLiteral("另一个程序窗口") : program;
    const QString process = pid > 0 ? QStringLiteral("（进程 %1）").arg(pid) : QString();
    return QStringLiteral("%1%2 在%3%4%5中打开").arg(who, when, where, what, process);
}

QString lockPathFor(const QString& file) {
    const QFileInfo fi(file);
    const QString real = fi.exists() ? fi.canonicalFilePath() : fi.absoluteFilePath();
    const QFileInfo r(real);
    return r.absolutePath() + QStringLiteral("/.~") + r.fileName() + QStringLiteral(".lock");
}

FileLock::FileLock(int fd, QString path, quint64 dev, quint64 ino) : fd_(fd), path_(std::move(path)), dev_(dev), ino_(ino) {}

FileLock::~FileLock() {
    // removed while still held, so nobody takes the name between the two steps; a lock file
    // someone replaced meanwhile is theirs
    const QByteArray native = QFile::encodeName(path_);
    struct stat now;
    if (::stat(native.constData(), &now) == 0 && quint64(now.st_dev) == dev_ && quint64(now.st_ino) == ino_)
        ::unlink(native.constData());
    ::close(fd_);
}

FileLock::Attempt FileLock::take(const QString& file) {
    Attempt a;
    const QString path = lockPathFor(file);
    const QByteArray native = QFile::encodeName(path);
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            // another user's lock may still be read, to say who holds the file
            if (errno == EACCES || errno == EPERM) a.heldBy = lockHolder(file);
            return a;
        }
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return a;
        }
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        std::optional<LockOwner> owner;
        const Content content = readOwner(fd, &owner);
        if (content == Content::Foreign) {
            ::close(fd);
            return a;
        }
        if (held) {
            ::close(fd);
            // a living holder; a stale name (or none yet) under a held lock is another program
            // taking it over, or looking, this moment
            if ((owner && !stale(*owner)) || round == kRounds - 1) {
                a.heldBy = owner.value_or(LockOwner{});
                return a;
            }
            ::usleep(20000);
            continue;
        }
        // the name may have been removed or taken over between the open and the lock
        if (!sameFile(native, st)) {
            ::close(fd);
            continue;
        }
        // without an advisory lock (a file system that keeps none) the process decides alone
        if (owner && !stale(*owner)) {
            ::close(fd);
            a.heldBy = owner;
            return a;
        }
        const QByteArray text = ownerText();
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.constData(), size_t(text.size()), 0) != ssize_t(text.size())) {
            ::close(fd);
            return a;
        }
        a.lock.reset(new FileLock(fd, path, quint64(st.st_dev), quint64(st.st_ino)));
        return a;
    }
    return a;
}

std::optional<LockOwner> lockHolder(const QString& file) {
    const QByteArray native = QFile::encodeName(lockPathFor(file));
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<LockOwner> owner;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    const Content content = readOwner(fd, &owner);
    ::close(fd);
    if (content != Content::Ours || !owner) return std::nullopt;
    if (held || !stale(*owner)) return owner;
    return std::nullopt;
}

void removeStaleLocks(const QString& folder) {
    const qint64 started = processStartMs(::getpid());
    if (started <= 0 || folder.isEmpty()) return;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral(".~*.lock")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QByteArray native = QFile::encodeName(dir.filePath(name));
        struct stat st;
        if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
        // one written since this program started belongs to an instance at work
        if (!writtenBefore(st, started)) continue;
        const int fd = ::open(native.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        std::optional<LockOwner> owner;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(native, st)) {
            const Content content = readOwner(fd, &owner);
            if (content == Content::Empty || (content == Content::Ours && (!owner || stale(*owner))))
                ::unlink(native.constData());
        }
        ::close(fd);
    }
}

} // namespace sheet
