/*
 * Holds the program's one state record and copies a database run's settings into it.
 */
#include "app/core/appstate.h"

#include "database/store/settings.h"

namespace app {

AppState& state() {
    static AppState s;
    return s;
}

// Assigns into the same object, so references taken from state() stay valid and read the defaults.
void resetState() { state() = AppState{}; }

void keepDatabaseSettings(AppState& as, const store::AccountSetSettings& settings) {
    as.params.g_accountingSystem = settings.accountingSystem;
    as.params.g_codeStructure = settings.codeStructure;
    as.params.g_dicLevelDigits = settings.codeTables.levelDigits;
    as.params.g_dicNextLevelDigits = settings.codeTables.nextLevelDigits;
    as.params.g_dicLevelNumber = settings.codeTables.levelNumber;
}

} // namespace app
