#pragma once
// The journal phase of ImportChartAndJournal: the staged journal recognised, converted and
// checked before the chart writes anything; after the chart, its lines written into 凭证表
// in one block and the account set tidied by its own commands.

#include "import/run.h"

namespace import {

// Whether the lines 序时账导入用 converts into fit the run's room in 凭证表, counted before any
// step changes a sheet; false after the refusal that says how many lines there are and from
// which row they no longer fit. A journal that cannot be read yet counts as fitting: the
// journal phase says why it cannot.
bool journalFits(ImportRun& run);

// Finds 序时账导入用, recognises its columns, converts it (codes widened as the chart's were,
// none longer than the chart's code structure holds) and refuses a 凭证表 that holds lines.
// False after the message that says why; nothing is written.
bool readStagedJournal(ImportRun& run, bool widen, const QString& structure);

// Writes the lines read (events off), then runs `tidyUp` in order; a command that reports a
// fault ends the run through the step flag. 项目核算表 is hidden at the end.
void writeStagedJournal(ImportRun& run, const std::vector<TidyCommand>& tidyUp);

} // namespace import
