/*
 * Connects the data check's runners to the program state: a handler reads the state into a
 * StepRequest, hands it to a runner, and writes back through keep what the result carries. The
 * chains and the one-click check set g_batchCheck first, since stepRequest copies that flag at the
 * moment it is called; a single step leaves the flag as it finds it.
 */
#include "workbook/check/ui/run.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/core/hooks.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/voucherprotection.h"

namespace check {

namespace {

// Batch mode for the length of a run: -1 now, 0 on every way out.
class BatchMode {
public:
    // The end writes 0 and not the former value, so a second BatchMode inside a run would switch
    // the mode off for the rest of it.
    explicit BatchMode(app::RunFlags& flags) : flags_(flags) { flags_.g_batchCheck = -1; }
    ~BatchMode() { flags_.g_batchCheck = 0; }
    BatchMode(const BatchMode&) = delete;
    BatchMode& operator=(const BatchMode&) = delete;
private:
    app::RunFlags& flags_;
};

// Runs a callback of the caller's; a failure of it ends only what it was doing.
void guarded(const std::function<void()>& f) {
    if (f) ui::runCommand(f);
}

} // namespace

StepRequest stepRequest(app::AppState& as) {
    StepRequest r;
    r.workbook = app::attachedWorkbook();
    r.accountingSystem = as.params.g_accountingSystem;
    r.levelNumber = as.params.g_dicLevelNumber;
    r.batch = as.flags.g_batchCheck == -1;
    r.importing = as.flags.g_importRunning == -1;
    r.voucherUsedRows = as.link.g_voucherUsedRows;
    // Holds the state by reference, so the request must not outlive it; the count is read only
    // after the attachment, which may change it.
    r.reattach = [&as] {
        ui::tryStep([] { app::AttachSpreadsheet(); });
        return int(as.link.g_voucherUsedRows);
    };
    r.openUpgrade = app::hooks().showUpgradeWindow;
    r.talk = ui::facadeTalk();
    return r;
}

// An empty optional means the step left nothing new, and the state keeps its value.
void keep(app::AppState& as, const StepResult& done) {
    if (done.voucherUsedRows) as.link.g_voucherUsedRows = *done.voucherUsedRows;
    if (done.codeStructure) app::keepCodeStructure(*done.codeStructure);
}

void keep(app::AppState& as, const ChainResult& done) {
    if (done.voucherUsedRows) as.link.g_voucherUsedRows = *done.voucherUsedRows;
    if (done.codeStructure) app::keepCodeStructure(*done.codeStructure);
}

StepResult runStep(app::AppState& as, StepId id) {
    StepResult done = runStep(stepRequest(as), id);
    keep(as, done);
    return done;
}

void runChain(app::AppState& as, const std::vector<StepId>& steps, const Progress& progress) {
    BatchMode batch(as.flags);
    keep(as, runChain(stepRequest(as), steps, progress));
}

void runBalanceBlock(app::AppState& as, const Progress& progress) { runChain(as, balanceBlockSteps(), progress); }

void runClosingChain(app::AppState& as, const Progress& progress) { runChain(as, closingChainSteps(), progress); }

void runOneClick(app::AppState& as, const OneClickView& view) {
    BatchMode batch(as.flags);
    // the window comes back after the run, also when something in it threw
    struct Restore {
        const OneClickView& v;
        ~Restore() { guarded(v.restore); }
    } restore{view};
    // Declared after restore and so destroyed before it: the lift ends, then the window comes
    // back, then batch mode ends.
    layout::protection::VoucherSheetLift lift(app::attachedWorkbook());
    guarded(view.shrink);
    if (hooks().environmentCheck) {
        if (view.progress) guarded([&] { view.progress(stepInfo(StepId::EnvironmentCheck).progress); });
        guarded(hooks().environmentCheck);
    }
    // This is the overload taking a request; the one taking the state would make its own BatchMode
    // and clear the flag before the message below.
    const ChainResult chain = runChain(stepRequest(as), oneClickSteps(), view.progress);
    keep(as, chain);
    ui::tryStep([&] { ui::MsgBox(chainEndText(chain), ui::vbOKOnly | ui::vbSystemModal); });
}

} // namespace check
