#include "app/core/appstate.h"

namespace app {

AppState& state() {
    static AppState s;
    return s;
}

void resetState() { state() = AppState{}; }

} // namespace app
