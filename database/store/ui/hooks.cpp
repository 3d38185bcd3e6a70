#include "database/store/ui/hooks.h"

namespace dbstoreui {

Hooks& hooks() {
    static Hooks h;
    return h;
}

store::AccountSetSettings& settingsRecord() {
    static store::AccountSetSettings own;
    return hooks().settings ? *hooks().settings : own;
}

QString accountSetPath() { return hooks().accountSetPath ? hooks().accountSetPath() : QString(); }

void loadSettings() {
    store::AccountSetSettings& s = settingsRecord();
    store::LoadAccountSetSettings(accountSetPath(), s);
    if (hooks().settingsLoaded) hooks().settingsLoaded(s);
}

} // namespace dbstoreui
