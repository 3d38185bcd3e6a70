#pragma once
// The lock beside a workbook open for editing: a hidden file ".~NAME.lock" in the file's
// folder that says who holds it (user, machine, program, process, since when), kept by the
// process through an advisory lock on it while the workbook stays open and removed when it
// closes. Another program of ours that opens the file finds it held and can offer the file
// read-only or a copy. A lock whose process is gone (killed, crashed) is stale: taken over
// without a word, and removed at the next start.

#include "platform/sheet/sheeterror.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

namespace sheet {

struct LockOwner {
    QString user, host, program;
    qint64 pid = 0;
    qint64 started = 0;     // the process's start, seconds since the epoch
    QDateTime since;        // when it took the lock
    // Who, where, in which program and since when, for a message.
    QString describe() const;
};

class FileLock {
public:
    ~FileLock();            // the lock file goes
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    const QString& lockPath() const { return path_; }

    struct Attempt {
        std::unique_ptr<FileLock> lock;     // taken
        std::optional<LockOwner> heldBy;    // another living program holds the file
    };
    // Takes the lock of `file` for this process. Neither a lock nor a holder when no lock can
    // be kept there (a folder we may not write): the file is then used without one.
    static Attempt take(const QString& file);

private:
    FileLock(int fd, QString path, quint64 dev, quint64 ino);
    int fd_;
    QString path_;
    quint64 dev_, ino_;
};

// The lock file of `file` (beside the file itself when the name is a link).
QString lockPathFor(const QString& file);
// Who holds `file` open now; none when nobody living does.
std::optional<LockOwner> lockHolder(const QString& file);
// Removes this user's stale locks in `folder` that were last written before this process
// started. Part of removeLeftovers.
void removeStaleLocks(const QString& folder);

// An opening for editing, or a save as another file, found the file held by another program.
class FileInUseError : public SheetError {
public:
    FileInUseError(const QString& fileName, const LockOwner& owner)
        : SheetError(QStringLiteral("“%1”正由%2，不能同时修改。").arg(fileName, owner.describe())), owner_(owner) {}
    const LockOwner& owner() const { return owner_; }
private:
    LockOwner owner_;
};

} // namespace sheet
