/*
 * Opens the database main window, going back to the start window when its account set fails to
 * load, and gives the pages its dialogs, hooks and screen position.
 */
#include "database/window/ui/window.h"

#include "database/store/ui/hooks.h"
#include "database/window/ui/form8010.h"
#include "database/window/ui/form8012.h"
#include "database/window/ui/mdiform7000.h"
#include "database/window/ui/placement.h"
#include "platform/ui/twips.h"

namespace dbwindowui {

Hooks& hooks() {
    static Hooks h;
    return h;
}

void showDatabaseWindow() {
    MDIForm7000& main = ui::form<MDIForm7000>();
    if (main.loadFailed()) {
        // the reason was shown; the user chooses another account set
        main.discard();
        // The hook may be empty; the failed window is then discarded and nothing takes its place.
        if (dbstoreui::hooks().showStartWindow) dbstoreui::hooks().showStartWindow();
        return;
    }
    main.Show();
}

void hideNavigationPages() {
    if (ui::isLoaded<MDIForm7000>()) ui::form<MDIForm7000>().hideNavigationPages();
}

void showLedgerYearDialog() { ui::form<Form8010>().Show(ui::vbModal); }

void showReportPeriodDialog() { ui::form<Form8012>().Show(ui::vbModal); }

void placeOnMainWindow(ui::Form* dialog, double left, double top) {
    if (!ui::isLoaded<MDIForm7000>()) return;
    // A top-level dialog moves in screen coordinates, so the converted twips are added to the main
    // window's origin on the screen.
    const QPoint origin = ui::form<MDIForm7000>().mapToGlobal(QPoint(0, 0));
    dialog->move(origin + QPoint(ui::twips(left), ui::twips(top)));
}

} // namespace dbwindowui
