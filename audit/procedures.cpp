#include "audit/procedures.h"

#include "audit/papers_cash.h"
#include "audit/papers_notes.h"
#include "audit/papers_schedules.h"

#include <QHash>

namespace audit {

namespace {

// One line per built procedure, kept in the families' order.
QHash<QString, PaperProcedure> table() {
    QHash<QString, PaperProcedure> t;
    t.insert(QStringLiteral("FillPapersCash"), [](PaperRun& run) { fillPapersCash(run); });
    t.insert(QStringLiteral("FillPapersNotesReceivable"), fillPapersNotesReceivable);
    t.insert(QStringLiteral("FillPapersAccountsReceivable"), fillPapersAccountsReceivable);
    t.insert(QStringLiteral("FillPapersPrepayments"), fillPapersPrepayments);
    t.insert(QStringLiteral("FillPapersOtherReceivables"), fillPapersOtherReceivables);
    t.insert(QStringLiteral("FillPapersLongTermInvestments"), fillPapersLongTermInvestments);
    t.insert(QStringLiteral("FillPapersDeferredTaxAssets"), fillPapersDeferredTaxAssets);
    return t;
}

} // namespace

PaperProcedure builtProcedure(const QString& procedureName) {
    static const QHash<QString, PaperProcedure> t = table();
    return t.value(procedureName);
}

} // namespace audit
