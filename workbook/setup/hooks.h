#pragma once
// What the account-set tools ask of windows they do not own, filled by the program's wiring.
// An empty hook does nothing (tests, the command-line tool).

#include <functional>

namespace setup {

struct Hooks {
    // Hides the options window (Form9900), creating it first when there is none, as the
    // report-line reset does before it asks its question.
    std::function<void()> hideOptionsWindow;
    // The main panel (Form9000) hidden, and the floating button (Form9001) shown, after an
    // initialisation.
    std::function<void()> hideMainWindow;
    std::function<void()> showFloatingWindow;
};

Hooks& hooks();

} // namespace setup
