#pragma once
// What the period-end windows reach elsewhere in the program, hung in by the program's wiring:
// the data-check chain the closing window runs before a closing, and the floating button the
// depreciation window shows when it closes. Empty: not part of this build.

#include <QString>
#include <functional>

namespace vouchers {

struct PeriodEndHooks {
    // The checks before a closing, in their order (format repair and check of 科目设置表,
    // format repair and check of 凭证表, the balance check, the environment check); each
    // step's progress text goes to `progress` before the step runs.
    std::function<void(const std::function<void(const QString&)>& progress)> runClosingChecks;
    // The floating button window (Form9001).
    std::function<void()> showFloatingButton;
    // The draw 0-99 of the security-suite question (tests fix it; random when empty).
    std::function<int()> draw;
};

PeriodEndHooks& periodEndHooks();

} // namespace vouchers
