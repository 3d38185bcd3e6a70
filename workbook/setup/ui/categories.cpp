/*
 * Runs the category refresh on the open account set, passes any code structure it loaded on to the
 * program state, and reports the outcome in a message box.
 */
#include "workbook/setup/ui/categories.h"

#include "app/core/appstate.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "workbook/setup/categories.h"

namespace setup {

bool RefreshAccountCategories(app::AppState& as) {
    sheet::Workbook* wb = as.link.g_workbook;
    if (!wb) throw sheet::SheetError(QStringLiteral("没有打开的账套文件，请先打开账套。"));
    // the names the refresh collects were the state's; it leaves them empty
    as.params.g_dicAccountName.clear();
    std::optional<accounting::CodeStructure> structure;
    // Holds a reference, so its destructor sees what refreshCategories puts into structure later.
    // It runs on return and on an exception alike; a plain call after the refresh would miss the
    // second case.
    struct Keep {
        const std::optional<accounting::CodeStructure>& cs;
        ~Keep() {
            if (cs) app::keepCodeStructure(*cs);
        }
    } keep{structure};
    const CategoryRefresh result = refreshCategories(*wb, structure, as.params.g_accountingSystem);
    if (result.stop) {
        ui::MsgBox(*result.stop, ui::vbOKOnly | ui::vbSystemModal);
        return false;
    }
    if (!as.flags.g_importRunning) ui::MsgBox(result.done, ui::vbOKOnly | ui::vbSystemModal);
    return true;
}

} // namespace setup
