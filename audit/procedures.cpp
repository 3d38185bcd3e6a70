#include "audit/procedures.h"

#include "audit/papers_liabilities.h"

#include <QHash>

namespace audit {

namespace {

// One line per built procedure, kept in the families' order.
QHash<QString, PaperProcedure> table() {
    QHash<QString, PaperProcedure> t;
    t.insert(QStringLiteral("FillPapersShortTermLoans"), fillPapersShortTermLoans);
    t.insert(QStringLiteral("FillPapersNotesPayable"), fillPapersNotesPayable);
    t.insert(QStringLiteral("FillPapersAccountsPayable"), fillPapersAccountsPayable);
    t.insert(QStringLiteral("FillPapersAdvancesReceived"), fillPapersAdvancesReceived);
    t.insert(QStringLiteral("FillPapersPayrollPayable"), fillPapersPayrollPayable);
    t.insert(QStringLiteral("FillPapersTaxesPayable"), fillPapersTaxesPayable);
    t.insert(QStringLiteral("FillPapersInterestPayable"), fillPapersInterestPayable);
    t.insert(QStringLiteral("FillPapersProfitPayable"), fillPapersProfitPayable);
    t.insert(QStringLiteral("FillPapersOtherPayables"), fillPapersOtherPayables);
    return t;
}

} // namespace

PaperProcedure builtProcedure(const QString& procedureName) {
    static const QHash<QString, PaperProcedure> t = table();
    return t.value(procedureName);
}

} // namespace audit
