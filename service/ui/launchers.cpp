#include "service/ui/launchers.h"

#include "service/ui/form5000.h"
#include "service/ui/form9050.h"
#include "service/ui/form9908.h"
#include "service/ui/promotionpages.h"

namespace serviceui {

WindowHooks& windowHooks() {
    static WindowHooks h;
    return h;
}

namespace {
template <class T>
void showModeless() {
    T& f = ui::form<T>();
    f.Show(ui::vbModeless);
    f.raise();
    f.activateWindow();
}
} // namespace

void showDiagnostics() { showModeless<Form9050>(); }
void showPrinterTest() { showModeless<Form5000>(); }
void showEmailTool() { showModeless<Form9908>(); }
void showCloudAccountingPage() { showModeless<Form9016>(); }
void showCloudAccountingPictures() { showModeless<Form9010>(); }
void showFirmPage() { showModeless<Form9300>(); }

} // namespace serviceui
