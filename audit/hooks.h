#pragma once
// What the audit handlers reach elsewhere: the progress window and the panel. Filled by the
// program (main/); empty members do nothing.

#include <QString>
#include <functional>

namespace audit {

struct Hooks {
    // The progress window: shown modeless, its line written (the paper runs' talk's progress),
    // hidden.
    std::function<void()> showProgress;
    std::function<void(const QString&)> progressText;
    std::function<void()> hideProgress;
    // The main panel minimised with the floating button shown: every paper run ends so.
    std::function<void()> minimisePanel;
};
Hooks& hooks();

} // namespace audit
