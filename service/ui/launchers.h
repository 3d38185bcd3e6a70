#pragma once
// How the panel and the start window open the service and utility windows, and what those
// windows reach outside their folder (the panel and the floating button), filled in by the
// program's wiring.

#include <functional>

namespace serviceui {

struct WindowHooks {
    std::function<void()> showFloatingButton;   // Form9001
    std::function<void()> minimisePanel;        // the panel minimised in the task bar
    std::function<bool()> panelHidden;          // whether the panel is hidden
    std::function<void()> showPanel;            // the panel shown again
};
WindowHooks& windowHooks();

void showDiagnostics();          // Form9050: the process list first, then the window
void showPrinterTest();          // Form5000
void showEmailTool();            // Form9908, modeless
void showCloudAccountingPage();  // Form9016
void showCloudAccountingPictures(); // Form9010
void showFirmPage();             // Form9300

} // namespace serviceui
