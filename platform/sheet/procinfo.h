#pragma once
// Whether the process that left a file behind still runs: what tells a stale leftover (a
// killed save's temporary, a work folder, a lock) from one still in use.

#include <QtGlobal>

#include <sys/stat.h>

namespace sheet {

// Whether process `pid` runs on this machine (this user's or another's); one killed and not
// yet reaped by its parent does not.
bool processAlive(qint64 pid);
// When process `pid` started, in milliseconds since the epoch; 0 when unknown. Measured on
// the clock the kernel counts the start on and carried to the wall clock as it stands now, not
// from the boot time /proc reports in whole seconds, which can be seconds off the wall clock.
qint64 processStartMs(qint64 pid);
// The same in whole seconds (what a lock records of its holder).
qint64 processStart(qint64 pid);
// Whether the file of `st` was last written before `startMs` (milliseconds since the epoch): a
// leftover older than the process that clears it up.
bool writtenBefore(const struct stat& st, qint64 startMs);
// Whether the process `pid` that last wrote a leftover at `writtenAt` (seconds since the
// epoch) is gone: not running, or its number now belongs to a process started since.
bool writerGone(qint64 pid, qint64 writtenAt);

} // namespace sheet
