#pragma once
// What stops a file from being written, in words for the user: a file or folder that its
// permissions keep read-only, a full disk, a missing folder.

#include <QString>

namespace sys {

// Whether the user may write the existing file or folder `path` as it stands: the system lets
// them, and its permission bits give writing to somebody. The superuser keeps to those bits
// too: a file or folder made read-only is meant to stay as it is, whoever runs the program.
bool writable(const QString& path);

// Why a write failed, from the error number it left: "磁盘空间已满", "没有写入的权限" …; the
// system's own text for the rarer ones.
QString writeErrorText(int err);

// Why nothing can be written into `folder` as it stands, empty when nothing is seen to stop
// it: the folder is missing, cannot be written (see writable), or its disk has fewer than
// `needed` bytes free.
QString folderWriteProblem(const QString& folder, qint64 needed = 1);

} // namespace sys
