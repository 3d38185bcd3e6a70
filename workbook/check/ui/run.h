#pragma once
// The data check's handlers: they read the program state once, build the steps' request, run
// the steps or a chain, and keep in the state what the steps left (used rows of 凭证表, a
// reloaded code structure). The windows, the panel and the program's wiring call these.

#include "workbook/check/runners.h"

namespace app {
struct AppState;
}

namespace check {

// The request of the attached account set: workbook, system, code levels, run mode, and the
// edges a step may need (the attachment refresh, the upgrade window).
StepRequest stepRequest(app::AppState& as);
// What a step or chain left, into the state.
void keep(app::AppState& as, const StepResult& done);
void keep(app::AppState& as, const ChainResult& done);

// What the step left (a failure or stop it showed included) is kept and returned.
StepResult runStep(app::AppState& as, StepId id);
// The runners of runners.h; g_batchCheck is -1 while they run (and 0 after, on every path),
// for the windows a step or the environment check reaches.
void runChain(app::AppState& as, const std::vector<StepId>& steps, const Progress& progress);
void runBalanceBlock(app::AppState& as, const Progress& progress);
void runClosingChain(app::AppState& as, const Progress& progress);
// The one-click check of the data-check window (Command7): the window shrinks, the start
// window's environment check (hooks().environmentCheck) runs, then oneClickSteps(), then
// "完成全部检查，…"; the window comes back whatever happens.
void runOneClick(app::AppState& as, const OneClickView& view);

} // namespace check
