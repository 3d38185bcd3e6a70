#pragma once
// The non-current-asset papers' sheets of 02digao.xlsx: fixed assets (ZO-ZO9), construction in
// progress (ZP-ZP4), construction materials (ZQ-ZQ3), disposals (ZR-ZR3), intangible assets
// (ZU-ZU5), development costs (ZV-ZV3) and long-term prepaid expenses (ZX-ZX4).

#include "platform/sheet/model.h"
#include "templates/audit_papers.h"

#include <QList>
#include <QString>

namespace tpl {

// In workbook order.
QList<PaperSheet> nonCurrentAssetSheets();

} // namespace tpl
