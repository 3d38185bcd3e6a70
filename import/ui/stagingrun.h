#pragma once
// The import window's handlers over the computing steps of import/: the two copy buttons.

#include "import/stagingcopy.h"

#include <QString>

namespace importui {

// 复制 序时账 到账套数据表 (Journal) and 复制科目余额表到账套数据表 (Balance): the export in
// front, or the file the user picks, copied into the attached account set; one message, over
// the window that was active when the command began.
void copyStagingSheet(import::StagingKind kind);

} // namespace importui
