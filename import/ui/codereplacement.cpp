/*
 * Runs one account-code replacement from the program state to the user: attach, replace, then
 * either the refusal or the new last row, notes and count.
 */
#include "import/ui/codereplacement.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"

namespace importui {

import::CodeReplaceResult replaceAccountCode(app::AppState& as, const QString& oldCode, const QString& newCode) {
    auto tell = [](const QString& text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal); };
    ui::tryStep([] { app::AttachSpreadsheet(); });
    // Built after the attach, so that the request takes the workbook and row the state holds then.
    const import::CodeReplaceResult res = import::replaceAccountCode({as.link.g_workbook, as.link.g_lastVoucherRow, oldCode, newCode});
    if (!res.stop.isEmpty()) {
        tell(res.stop);
        return res;
    }
    as.link.g_lastVoucherRow = res.lastVoucherRow;
    for (const QString& note : res.notes) tell(note);
    tell(res.done);
    return res;
}

} // namespace importui
