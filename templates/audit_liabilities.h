#pragma once
// The current-liability papers of 03digao.xlsx (FA short-term loans … FJ other payables): the
// leads, the detail and confirmation tables the paper run fills, the letter, the check tables
// and the blank forms, in the workbook's order.

#include "platform/sheet/model.h"
#include "templates/audit_papers.h"

#include <QList>
#include <QString>

namespace tpl {

QList<PaperSheet> liabilityPapers();

} // namespace tpl
