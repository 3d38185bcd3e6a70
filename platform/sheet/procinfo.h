#pragma once
// Whether the process that left a file behind still runs: what tells a stale leftover (a
// killed save's temporary, a work folder, a lock) from one still in use.

#include <QtGlobal>

namespace sheet {

// Whether process `pid` runs on this machine (this user's or another's); one killed and not
// yet reaped by its parent does not.
bool processAlive(qint64 pid);
// When process `pid` started, in seconds since the epoch; 0 when unknown.
qint64 processStart(qint64 pid);
// Whether the process `pid` that last wrote a leftover at `writtenAt` (seconds since the
// epoch) is gone: not running, or its number now belongs to a process started since.
bool writerGone(qint64 pid, qint64 writtenAt);

} // namespace sheet
