#pragma once
// The closing command's handler: the period-end window's choices and the program state read
// once into a request for closeMonth (workbook/vouchers/closing.h), the security-suite
// question asked before it, and what its outcome says shown and done.

#include "workbook/vouchers/closing.h"

#include <QString>
#include <functional>

namespace app {
struct AppState;
}

namespace vouchers::closing {

// What the closing window hands the command.
struct Request {
    QString yearText, monthText;   // Combo1, Combo2
    bool items = false;            // Command4
    bool transfer = false;         // Option2: "转-"
    QString word;                  // pzzx
    // The draw 0-99 of the security-suite question (tests fix it; random when empty).
    std::function<int()> draw;
};

// The security-suite question before a period-end command: asked in about nine runs in ten
// while 360tray.exe runs; false when the user does not answer Yes. `draw` 0-99 (random when
// empty).
bool securitySuiteAllows(const std::function<int()>& draw = {});

// Command3_Click, Command4_Click with items: reads the period, asks the security-suite
// question, jumps to the month, attaches afresh with the code structure read again, and runs
// closeMonth on the request of the state (the report tab's options, C53, the last voucher
// row). Every refusal is shown as a message and changes nothing. The report period of `as`
// follows the closing's month; g_showAuxDetail is 1 again afterwards, however the run ended.
Outcome runClosing(app::AppState& as, const Request& request, const Progress& progress = {});

} // namespace vouchers::closing
