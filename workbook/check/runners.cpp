/*
 * Sets the order of the data-check steps for each occasion and runs such a list one step at a
 * time. runChain works on its own copy of the request: after each step, carry folds the result
 * into that copy, so later steps start from what earlier ones found out. The results also gather
 * in a ChainResult, and chainEndText reads its list of failed steps to word the closing message.
 */
#include "workbook/check/runners.h"

#include "platform/ui/core/errortrap.h"
#include "sheetlayout/voucherprotection.h"

#include <QStringList>
#include <memory>

namespace check {

namespace {

void say(const Progress& progress, const QString& text) {
    if (progress) ui::runCommand([&] { progress(text); });
}

} // namespace

// On both sheets the repair comes before the check, so the check reads cells already put in shape.
std::vector<StepId> balanceBlockSteps() {
    return {StepId::ChartRepair, StepId::ChartCheck, StepId::VoucherRepair, StepId::VoucherCheck, StepId::BalanceCheck};
}

std::vector<StepId> closingChainSteps() {
    std::vector<StepId> s = balanceBlockSteps();
    s.push_back(StepId::EnvironmentCheck);
    return s;
}

std::vector<StepId> oneClickSteps() {
    std::vector<StepId> steps{StepId::EnvironmentCheck};
    for (StepId id : balanceBlockSteps()) steps.push_back(id);
    return steps;
}

// A value the step did not set leaves the request's earlier one standing. Of a reloaded structure
// only levelNumber travels on.
void carry(StepRequest& request, const StepResult& done) {
    if (done.voucherUsedRows) request.voucherUsedRows = *done.voucherUsedRows;
    if (done.codeStructure) request.levelNumber = done.codeStructure->levelNumber;
}

ChainResult runChain(const StepRequest& request, const std::vector<StepId>& steps, const Progress& progress) {
    StepRequest next = request;
    next.batch = true;
    ChainResult chain;
    // Held in a local so that it spans the loop and ends on every way out of the function.
    layout::protection::VoucherSheetLift lift(request.workbook);
    for (StepId id : steps) {
        if (!stepAvailable(id)) continue;
        say(progress, stepInfo(id).progress);
        StepResult done = runStep(next, id);
        // Must come before the push_back below, which moves `done` away.
        carry(next, done);
        if (done.voucherUsedRows) chain.voucherUsedRows = done.voucherUsedRows;
        if (done.codeStructure) chain.codeStructure = done.codeStructure;
        if (!done.failure.isEmpty()) chain.failed.push_back(id);
        chain.steps.push_back(std::move(done));
    }
    return chain;
}

ChainResult runBalanceBlock(const StepRequest& request, const Progress& progress) {
    return runChain(request, balanceBlockSteps(), progress);
}

ChainResult runClosingChain(const StepRequest& request, const Progress& progress) {
    return runChain(request, closingChainSteps(), progress);
}

QString oneClickDoneText() {
    return QStringLiteral("完成全部检查，如有其他问题提示，请按提示处理，没有问题提示说明未发现问题。");
}

QString chainEndText(const ChainResult& chain) {
    if (chain.failed.empty()) return oneClickDoneText();
    QStringList names;
    for (StepId id : chain.failed) names << stepInfo(id).caption;
    return QStringLiteral("检查没有全部完成：%1未能进行，原因见前面的提示。请按提示处理后重新检查。").arg(names.join(QStringLiteral("、")));
}

QString headingText() { return QStringLiteral("1、数据检查及格式修复："); }

} // namespace check
