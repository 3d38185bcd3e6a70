/*
 * Printing a statement page runs in steps: the open set's accounting system may refuse the form, a
 * callback then draws the page's cell texts on the printer it is given, and pdfSuggestion()
 * supplies the path for saving a PDF instead. The refusal also stands alone, for callers that do
 * not print.
 */
#include "database/statements/ui/printcommand.h"

#include "app/core/appstate.h"
#include "database/statements/systemforms.h"
#include "platform/ui/core/dialogs.h"
#include "platform/print/ui/systemprinter.h"
#include "platform/sys/paths.h"

namespace dbstatementsui {

QString pdfSuggestion(dbstatements::StatementPrint kind) {
    const dbstatements::StatementPrintLayout& l = dbstatements::statementPrintLayout(kind);
    QString name = l.documentName;
    // A document name "A B" in the second layout ends up as "A-B-竖式.pdf".
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    // both layouts of 会民非02表 share a name; saving one must not replace the other
    if (kind == dbstatements::StatementPrint::ActivityFirstLayout) name += QStringLiteral("-横式");
    if (kind == dbstatements::StatementPrint::ActivitySecondLayout) name += QStringLiteral("-竖式");
    return sys::joinPath(sys::programFolder(), name + QStringLiteral(".pdf"));
}

bool refusedForOpenSet(dbstatements::StatementPrint kind) {
    const std::optional<QString> refusal = dbstatements::systemRefusal(kind, app::state().params.g_accountingSystem);
    if (refusal) ui::MsgBox(*refusal, ui::vbOKOnly | ui::vbSystemModal);
    return refusal.has_value();
}

bool printStatementPage(dbstatements::StatementPrint kind, const dbstatements::CellTable& cells, const QString& periodCaption) {
    if (refusedForOpenSet(kind)) return false;
    const QString unit = app::state().params.g_unitName;
    // The callback holds references to this call's arguments and locals, so it must run before the
    // function returns.
    return printui::printDocument(
        [&](print::Printer& p) { dbstatements::printStatement(p, kind, cells, periodCaption, unit); },
        dbstatements::statementPrintLayout(kind).documentName, pdfSuggestion(kind));
}

} // namespace dbstatementsui
