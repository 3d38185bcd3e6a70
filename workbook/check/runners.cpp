#include "workbook/check/runners.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/voucherprotection.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"

#include <memory>

namespace check {

namespace {

// Batch mode for the length of a run: -1 now, 0 on every way out.
class BatchMode {
public:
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

void say(const Progress& progress, const QString& text) {
    if (progress) guarded([&] { progress(text); });
}

void runSteps(app::AppState& as, const std::vector<StepId>& steps, const Progress& progress) {
    for (StepId id : steps) {
        if (!stepAvailable(id)) continue;
        say(progress, stepInfo(id).progress);
        runStep(as, id);
    }
}

} // namespace

std::vector<StepId> balanceBlockSteps() {
    return {StepId::ChartRepair, StepId::ChartCheck, StepId::VoucherRepair, StepId::VoucherCheck, StepId::BalanceCheck};
}

std::vector<StepId> closingChainSteps() {
    std::vector<StepId> s = balanceBlockSteps();
    s.push_back(StepId::EnvironmentCheck);
    return s;
}

void runChain(app::AppState& as, const std::vector<StepId>& steps, const Progress& progress) {
    BatchMode batch(as.flags);
    app::protection::VoucherSheetLift lift(app::attachedWorkbook());
    runSteps(as, steps, progress);
}

void runBalanceBlock(app::AppState& as, const Progress& progress) { runChain(as, balanceBlockSteps(), progress); }

void runClosingChain(app::AppState& as, const Progress& progress) { runChain(as, closingChainSteps(), progress); }

QString oneClickDoneText() {
    return QStringLiteral("完成全部检查，如有其他问题提示，请按提示处理，没有问题提示说明未发现问题。");
}

QString headingText() { return QStringLiteral("1、数据检查及格式修复："); }

void runOneClick(app::AppState& as, const OneClickView& view) {
    BatchMode batch(as.flags);
    // the window comes back after the run, also when something in it threw
    struct Restore {
        const OneClickView& v;
        ~Restore() { guarded(v.restore); }
    } restore{view};
    app::protection::VoucherSheetLift lift(app::attachedWorkbook());
    guarded(view.shrink);
    const Progress progress = view.progress;
    if (hooks().environmentCheck) {
        say(progress, stepInfo(StepId::EnvironmentCheck).progress);
        guarded(hooks().environmentCheck);
    }
    std::vector<StepId> steps{StepId::EnvironmentCheck};
    for (StepId id : balanceBlockSteps()) steps.push_back(id);
    runSteps(as, steps, progress);
    ui::tryStep([] { ui::MsgBox(oneClickDoneText(), ui::vbOKOnly | ui::vbSystemModal); });
}

} // namespace check
