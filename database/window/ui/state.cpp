#include "database/window/ui/state.h"

namespace dbwindow {

WindowState& state() {
    static WindowState s;
    return s;
}

void resetState() { state() = WindowState{}; }

} // namespace dbwindow
