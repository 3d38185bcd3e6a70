#pragma once
// dbtool statement: a statement of a database account set as its page computes it, in the
// order of booktool statement.
//   dbtool statement FILE YEAR PERIOD KIND OUT
// KIND bs-se (会小企01表) or bs-np (会民非01表); PERIOD a month 1-12. What the period dialog's
// confirmation does on that page: settings reloaded, g_showAuxDetail 0, the period label
// written, the filler run. OUT.xlsx gets the page's 导出 workbook (bs-se through the export's
// own computation), OUT.tsv the page grid's texts, every row and column, tab-separated. A stop
// prints its message, exits 1 and writes nothing.

#include <QStringList>

namespace dbtool {

// args[0] is the command name; -1 when the command is another one.
int statementCommand(const QStringList& args);

} // namespace dbtool
