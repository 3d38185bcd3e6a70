#pragma once
// The print buttons of the statement pages: the page's cell texts and period caption, with
// the open account set's unit name, drawn at once on the default printer; without a printer
// the user may save the sheet as PDF.

#include "database/statements/statementprint.h"

namespace dbstatementsui {

// The refusal of a statement the open set's system has no page for, shown (OK, system-modal);
// true when refused. The print and the export of such a page would give its empty form.
bool refusedForOpenSet(dbstatements::StatementPrint kind);

// True when the sheet went to the printer or into a PDF file.
bool printStatementPage(dbstatements::StatementPrint kind, const dbstatements::CellTable& cells, const QString& periodCaption);

// Where the no-printer path proposes to save: the program folder, named after the form (and,
// for 会民非02表, its layout), one name per statement.
QString pdfSuggestion(dbstatements::StatementPrint kind);

} // namespace dbstatementsui
