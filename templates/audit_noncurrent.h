#pragma once
// The non-current-asset papers' sheets of 02digao.xlsx: fixed assets (ZO-ZO9), construction in
// progress (ZP-ZP4), construction materials (ZQ-ZQ3), disposals (ZR-ZR3), intangible assets
// (ZU-ZU5), development costs (ZV-ZV3) and long-term prepaid expenses (ZX-ZX4).

#include "platform/sheet/model.h"

#include <QList>
#include <QString>

namespace tpl {

struct AuditSheet {
    QString index, name;
    void (*make)(sheet::Worksheet&);
};

// In workbook order.
QList<AuditSheet> nonCurrentAssetSheets();

} // namespace tpl
