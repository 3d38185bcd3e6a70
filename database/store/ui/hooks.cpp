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
    // the pages that show figures wait for the check of the file's pages, not the window's opening
    store::LoadAccountSetSettings(accountSetPath(), s, QDate::currentDate(), db::PageCheck::Background);
    if (hooks().settingsLoaded) hooks().settingsLoaded(s);
}

} // namespace dbstoreui
