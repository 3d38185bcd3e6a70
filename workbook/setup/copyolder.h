#pragma once
// The copy from an older-version workbook into the attached, freshly initialised one: the
// older workbook's vouchers, chart and settings as values, its fixed-asset and item sheets
// as copies. The older workbook is only read (as its cells display it) and stays open; the
// copy is checked against what was read before the completion message.

#include "platform/ui/core/talk.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace sheet {
class Workbook;
}

namespace setup {

// The source: the first open workbook other than `current` that holds 凭证表; nullptr when
// there is none.
sheet::Workbook* olderWorkbook(sheet::Workbook& current);

struct CopyOlderResult {
    bool completed = false;                 // every step done and checked
    bool stopped = false;                   // a stop before the copy (message shown)
    QStringList failures;
    int voucherLines = 0;
    int accounts = 0;
    bool showFloatingWindow = false;        // the copy completed: the caller shows the floating button
};

// Copies from `older` into `current`. Messages (OK only, system-modal) through `talk`, which the
// handler fills with the message boxes (empty: unsaid): the stops, the list of failures,
// "数据复制完成…" when everything arrived. beforeStep: tests make a step fail.
CopyOlderResult copyFromOlderWorkbook(sheet::Workbook& current, sheet::Workbook& older, const ui::Talk& talk,
                                      const std::function<void(const QString&)>& beforeStep = {});

// The unit-name formula written into A2 of the copied fixed-asset sheet (R1C1).
inline const QString kAssetUnitFormula = QStringLiteral("=\"  单位名称： \"&账套基础信息表!R[1]C[2]");

} // namespace setup
