#pragma once
// How the panel and the start window open the service and utility windows; what those
// windows reach outside their folder is `service::hooks()`.

namespace serviceui {

void showDiagnostics();          // Form9050: the process list first, then the window
void showPrinterTest();          // Form5000
void showEmailTool();            // Form9908, modeless
void showCloudAccountingPage();  // Form9016
void showCloudAccountingPictures(); // Form9010
void showFirmPage();             // Form9300

} // namespace serviceui
