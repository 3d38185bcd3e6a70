#pragma once
// The import window's two commands as the window calls them: 开始导入 and 测试. They are the
// edge: they attach, read the program state and the import's record once, and hand the map,
// the attached workbook and the run flags to the steps; the steps read neither record.

#include "import/recognise.h"
#include "import/run.h"

namespace importui {

// 开始导入, once the import window hid itself: the step table of `parts` behind Form6036,
// which shows each step's caption and is hidden on every way out (an exception too). What the
// chart wrote is kept in the program state (the code structure from C65, the village system).
// A full run's completion message is shown once the popup is gone; after the run's last
// message the main panel is shown again (app::hooks().showMainWindow).
import::RunOutcome startImport(const import::ImportParts& parts);

// 测试: the journal's columns recognised alone, each missing one named in its message; when
// all are found, one message lists what each column was read as (journalColumnsRead).
// g_stepFailed tells the outcome.
import::StagingRecognition testJournalColumns();

// The columns of 序时账导入用 as the map holds them: one line per column found, what it is
// read as, its letter and its heading ("摘要 → C 列（摘要）"); a year taken from the title is
// given as the year. Empty when the sheet is missing.
QString journalColumnsRead(const sheet::Workbook& wb, const import::ImportColumnMap& map);

} // namespace importui
