#pragma once
// The asset papers whose sheets centre on balances, a schedule of sub-accounts or a letter:
// cash, notes receivable and the three receivables of the current-asset workbook, long-term
// equity investments and deferred tax assets of the non-current one.

#include "platform/sheet/model.h"
#include "templates/audit_papers.h"

#include <QList>
#include <QString>

namespace tpl {

// In workbook order: ZA … ZA3-7, ZC … ZC4, ZD … ZD8, ZE … ZE5, ZH … ZH6.
QList<PaperSheet> cashAndReceivableSheets();
// ZM … ZM3, ZY … ZY4.
QList<PaperSheet> investmentAndTaxSheets();

} // namespace tpl
