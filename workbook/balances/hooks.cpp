/*
 * Supplies the tables' shared labels and one program-wide Hooks object, created on first use.
 */
#include "workbook/balances/hooks.h"

namespace balances {

QString totalLabel() { return QStringLiteral("               合  计"); }
QString unclassifiedName() { return QStringLiteral("辅助核算未分类"); }

Hooks& hooks() {
    static Hooks h;
    return h;
}

} // namespace balances
