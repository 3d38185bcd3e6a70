#pragma once
// What the help, service and promotion pages reach elsewhere: the main panel, its floating
// button, the WPS macro-module hint and the program upgrade. The program's wiring fills them;
// an empty hook means the piece is not part of this build.

#include <QString>
#include <functional>

namespace service {

struct Hooks {
    // The main panel: hidden for a page that takes its place, asked whether it is shown (a
    // page closing brings a hidden panel back), shown on its 账簿 or 报表 page.
    std::function<void()> hidePanel;
    std::function<bool()> panelShown;
    // The panel minimised in the task bar while a promotion page is open, and shown again
    // (restored and raised) when one closes.
    std::function<void()> minimisePanel;
    std::function<void()> showPanel;
    std::function<void()> showLedgerTab;
    std::function<void()> showReportTab;
    // The sheet window of the attached workbook scrolled to its active cell, once raised.
    std::function<void()> showActiveCell;
    // The floating button window (Form9001) and the WPS macro-module hint (Form9006).
    std::function<void()> showFloatingButton;
    std::function<void()> showMacroHint;
    // The program upgrade: the notice in the caller's wording, then the workbook's upgrade
    // macro; the program runs on.
    std::function<void(const QString& notice)> runUpgrade;
};
Hooks& hooks();

} // namespace service
