/*
 * Each launcher gets its window from ui::form and passes it to showModeless, so a minimised window
 * is restored and brought to the front as well as shown.
 */
#include "service/ui/launchers.h"

#include "service/ui/form5000.h"
#include "service/ui/form9050.h"
#include "service/ui/form9908.h"
#include "service/ui/pages.h"
#include "service/ui/promotionpages.h"

namespace serviceui {

void showDiagnostics() { showModeless(ui::form<Form9050>()); }
void showPrinterTest() { showModeless(ui::form<Form5000>()); }
void showEmailTool() { showModeless(ui::form<Form9908>()); }
void showCloudAccountingPage() { showModeless(ui::form<Form9016>()); }
void showCloudAccountingPictures() { showModeless(ui::form<Form9010>()); }
void showFirmPage() { showModeless(ui::form<Form9300>()); }

} // namespace serviceui
