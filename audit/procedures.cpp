#include "audit/procedures.h"

#include "audit/papers_inventory.h"

#include <QHash>

namespace audit {

namespace {

// One line per built procedure, kept in the families' order.
QHash<QString, PaperProcedure> table() {
    QHash<QString, PaperProcedure> t;
    t.insert(QStringLiteral("FillPapersInventory"), fillPapersInventory);
    return t;
}

} // namespace

PaperProcedure builtProcedure(const QString& procedureName) {
    static const QHash<QString, PaperProcedure> t = table();
    return t.value(procedureName);
}

} // namespace audit
