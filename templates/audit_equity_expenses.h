#pragma once
// The paper sheets of the equity papers (04digao.xlsx: paid-in capital, capital reserve,
// surplus reserve, retained profit) and of the expense papers (06digao.xlsx: selling and
// administrative expenses with their monthly analysis and cut-off test), in the cell layout
// their paper procedures fill.

#include "platform/sheet/model.h"
#include "templates/audit_papers.h"

#include <QList>
#include <QString>

namespace tpl::auditequity {

// In the order the papers workbook holds them.
QList<PaperSheet> equityPapers();
QList<PaperSheet> expensePapers();

// The month headings of a monthly analysis: the numbers 1 to 12 shown as "1月" ….
inline const QString kMonthFormat = QStringLiteral("0\"月\"");

} // namespace tpl::auditequity
