#pragma once
// The print commands of the panel and booktool over the program state: the selection read
// from the spreadsheet link and the widened one written back, the panel minimised, the
// preview's advice asked between the parts of workbook/vouchers/print.h.

#include <functional>

namespace app {
struct AppState;
}

namespace vouchers {

struct PrintHooks {
    // Minimises the main panel and shows the floating button (Form9001).
    std::function<void()> minimisePanel;
};
PrintHooks& printHooks();

// "2、打印预览选中凭证" (Label41_Click). False when a check stopped it (its message shown);
// true when it ran through, or the user cancelled at the 200-row advice. Both read the
// selected rows, the unit and the attached account set from `as`, the panel's program state.
bool runPrintPreview(app::AppState& as);
// "6、一键打印选中凭证" (Label71_Click). False when a check stopped it; true when 凭证打印
// was made, whether or not the printer took it (a failed print shows its cause).
bool runPrintNow(app::AppState& as);

} // namespace vouchers
