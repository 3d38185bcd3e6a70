#pragma once
// What the voucher pages reach of windows that other work supplies, hung in by the program's
// wiring; an empty hook says the function is not available yet.

#include "database/vouchers/closing.h"

#include <QString>
#include <functional>

namespace dbvouchersui {

// The voucher 存模板 hands to the template dialog: the page it comes from and the voucher's
// date text and 凭证号. Passed as arguments, so that a modification pending on page 1 keeps
// the key its 保存修改 replaces.
struct TemplateRequest {
    int sourcePage = 2;
    QString dateText;
    QString voucherNo;
};

struct Hooks {
    std::function<void()> toggleTemplates;                        // 模板: Form8048 shown or unloaded
    std::function<void(const TemplateRequest&)> saveAsTemplate;   // 存模板: Form8052
    // The balance engine's edge on the program state (period, item rows), as the closing
    // runs it: it shows its own messages; a report with a failure is a stop.
    dbvouchers::BalanceRun runBalances;
};
Hooks& hooks();

} // namespace dbvouchersui
