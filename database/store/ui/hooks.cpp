#include "database/store/ui/hooks.h"

#include "app/core/appstate.h"

namespace dbstoreui {

Hooks& hooks() {
    static Hooks h;
    return h;
}

store::AccountSetSettings& settingsRecord() {
    static store::AccountSetSettings own;
    return hooks().settings ? *hooks().settings : own;
}

void loadSettings() {
    auto& app = app::state();
    store::AccountSetSettings& s = settingsRecord();
    store::LoadAccountSetSettings(app.params.g_mdbPath, s);
    app.params.g_unitName = s.unitName;
    app.params.g_accountingSystem = s.accountingSystem;
    app.params.g_codeStructure = s.codeStructure;
    app.params.g_voucherWord = s.voucherWord;
    app.link.g_lastVoucherRow = s.lastVoucherRow;
    app.link.g_firstVoucherYear = s.firstVoucherYear;
    app.link.g_lastVoucherYear = s.lastVoucherYear;
    app.link.g_firstVoucherMonth = s.firstVoucherMonth;
    app.link.g_lastVoucherMonth = s.lastVoucherMonth;
    if (s.reportYearSet) app.period.g_reportYear = s.reportYear;
}

} // namespace dbstoreui
