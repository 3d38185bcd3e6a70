#include "audit/procedures.h"

#include "audit/papers_equity.h"
#include "audit/papers_expenses.h"

#include <QHash>

namespace audit {

namespace {

// One line per built procedure, kept in the families' order.
QHash<QString, PaperProcedure> table() {
    QHash<QString, PaperProcedure> t;
    t.insert(QStringLiteral("FillPapersPaidInCapital"), FillPapersPaidInCapital);
    t.insert(QStringLiteral("FillPapersCapitalReserve"), FillPapersCapitalReserve);
    t.insert(QStringLiteral("FillPapersSurplusReserve"), FillPapersSurplusReserve);
    t.insert(QStringLiteral("FillPapersRetainedProfit"), FillPapersRetainedProfit);
    t.insert(QStringLiteral("FillPapersSellingExpenses"), FillPapersSellingExpenses);
    t.insert(QStringLiteral("FillPapersAdminExpenses"), FillPapersAdminExpenses);
    return t;
}

} // namespace

PaperProcedure builtProcedure(const QString& procedureName) {
    static const QHash<QString, PaperProcedure> t = table();
    return t.value(procedureName);
}

} // namespace audit
