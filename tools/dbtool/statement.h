#pragma once
// dbtool statement: a statement of a database account set as its page computes it, in the
// order of booktool statement.
//   dbtool statement FILE YEAR PERIOD KIND OUT
//   dbtool cashflow-items FILE YEAR MONTH cf-se|cf-np
// KIND bs-se (会小企01表), bs-np (会民非01表), cf-se (会小企03表) or cf-np (会民非03表); PERIOD
// a month 1-12, or Q1-Q4 for the cash-flow statements. cashflow-items
// prints every cash line of the year up to the month: 日期, 凭证号, 凭证行号, 科目代码, the
// amount, the item and stored, assigned or none. What the period dialog's
// confirmation does on that page: settings reloaded, g_showAuxDetail 0, the period label
// written, the filler run. OUT.xlsx gets the page's 导出 workbook (bs-se through the export's
// own computation; cf-np, whose page has no 导出, into 现金流量表模板10 the same way), OUT.tsv
// the page grid's texts, every row and column, tab-separated, OUT.pdf the page's print on an A4
// PDF. A stop prints its message, exits 1 and writes nothing.
// The statements of results (is-se [--item], is-np1, is-np2) are incomestatement.h's.

#include "database/statements/statementprint.h"

#include <QStringList>

namespace dbtool {

// The page's print on an A4 PDF; the file appears only once it is whole. False, with the
// message on stderr, when it could not be written.
bool writeStatementPdf(const QString& path, dbstatements::StatementPrint kind, const dbstatements::CellTable& cells,
                       const QString& periodCaption, const QString& unitName);

// args[0] is the command name; -1 when the command is another one.
int statementCommand(const QStringList& args);

} // namespace dbtool
