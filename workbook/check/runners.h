#pragma once
// The runners that call the data-check steps one after the other (batch mode). Every runner:
//   - runs the steps with the request's batch switch on, so the steps keep their completion
//     messages back (the handlers in ui/ also hold g_batchCheck at -1 for the windows);
//   - holds one lift of 凭证表's protection around the whole run (a nested lift, restoring
//     nothing, while the data-check window holds its own);
//   - writes a step's progress text just before it calls the step, and skips (text and
//     step) a step that is not part of this build;
//   - never looks at what a step found: a No, a stop or a failure ends that step only, and
//     the chain goes on with the next one;
//   - hands each step what the one before left (used rows of 凭证表, a reloaded code structure)
//     and returns it for the caller to keep.

#include "workbook/check/frame.h"

#include <QString>
#include <functional>
#include <vector>

namespace check {

using Progress = std::function<void(const QString&)>;

// The steps of the block that the balance tables and the small-enterprise balance sheet run
// when their totals disagree: 格式修复1, 数据检查1, 格式修复2, 数据检查2, 平衡检查.
std::vector<StepId> balanceBlockSteps();
// The closing window's chain: the block's steps, then 数据检查3.
std::vector<StepId> closingChainSteps();

// What a chain leaves for its caller to keep.
struct ChainResult {
    std::vector<StepResult> steps;                       // of the steps run, in order
    std::optional<int> voucherUsedRows;                  // as the last step that counted them left them
    std::optional<accounting::CodeStructure> codeStructure;     // the last reload, if a step reloaded
    std::vector<StepId> failed;                          // the steps that could not do their work, in order
};

// What the next step of a chain starts from, after `done`.
void carry(StepRequest& request, const StepResult& done);

// Runs the steps in order as described above; `progress` may be empty.
ChainResult runChain(const StepRequest& request, const std::vector<StepId>& steps, const Progress& progress);
// The balance-table block (the caller shows the progress, Form9800 in the program).
ChainResult runBalanceBlock(const StepRequest& request, const Progress& progress);
// The closing window's first button: its label shows the progress.
ChainResult runClosingChain(const StepRequest& request, const Progress& progress);
// The steps of the one-click check of the data-check window after the start window's
// environment check: 数据检查3, then the block's steps (the handler in ui/ shrinks the
// window, runs the environment check and says "完成全部检查，…").
std::vector<StepId> oneClickSteps();

// The one-click check's window (Command7). The window shrinks to its progress line while the
// chain runs and comes back whatever happens.
struct OneClickView {
    std::function<void()> shrink;                     // Command7 hidden, 1485 high, Label12 up
    std::function<void(const QString&)> progress;     // Label12
    std::function<void()> restore;                    // Label12 reset, 5700 high, centred, Command7 shown
};
QString oneClickDoneText();
// What a chain says at its end: oneClickDoneText() when every step did its work, else which
// steps could not (each said why) and that the check is not complete.
QString chainEndText(const ChainResult& chain);
QString headingText();     // Label12's own caption, "1、数据检查及格式修复："

} // namespace check
