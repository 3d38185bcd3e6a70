/*
 * Shows the help pages modelessly, telling each before it appears whether it replaces the panel,
 * and restores the main window when a page closes.
 */
#include "service/ui/pages.h"

#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "service/hooks.h"
#include "service/ui/form9005.h"
#include "service/ui/form9007.h"
#include "service/ui/form9030.h"
#include "service/ui/form9912.h"

namespace serviceui {

void showModeless(ui::Form& f) {
    f.Show(ui::vbModeless);
    // Clears only the minimised bit, so a maximised window stays maximised.
    f.setWindowState(f.windowState() & ~Qt::WindowMinimized);
    f.raise();
    f.activateWindow();
}

namespace {

template <class T>
void showPage(bool forPanel) {
    T& f = ui::form<T>();
    f.setStandsInForPanel(forPanel);
    showModeless(f);
}

} // namespace

void showSupportPage() { showPage<Form9912>(true); }
void showControlDownload(bool forPanel) { showPage<Form9030>(forPanel); }
void showHelpDownloads() { showPage<Form9005>(false); }
void showFirstUseGuide() { showPage<Form9007>(app::attachedWorkbook() != nullptr); }

void returnToPanel() {
    const auto& shown = service::hooks().panelShown;
    // Without a panelShown hook the panel's state is unknown, so nothing is done.
    if (!shown || shown() || !app::attachedWorkbook()) return;
    if (app::hooks().showMainWindow) app::hooks().showMainWindow();
}

} // namespace serviceui
