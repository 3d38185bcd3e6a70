#pragma once
// The runners that call the data-check steps one after the other (batch mode). Every runner:
//   - sets g_batchCheck to -1 before the first step and back to 0 after the last, on every
//     path (a throw included), so the steps keep their completion messages back;
//   - holds one lift of 凭证表's protection around the whole run (a nested lift, restoring
//     nothing, while the data-check window holds its own);
//   - writes a step's progress text just before it calls the step, and skips (text and
//     step) a step that is not part of this build;
//   - never looks at what a step found: a No, a stop or a failure ends that step only, and
//     the chain goes on with the next one.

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

// Runs the steps in order as described above; `progress` may be empty.
void runChain(app::AppState& as, const std::vector<StepId>& steps, const Progress& progress);
// The balance-table block (the caller shows the progress, Form9800 in the program).
void runBalanceBlock(app::AppState& as, const Progress& progress);
// The closing window's first button: its label shows the progress.
void runClosingChain(app::AppState& as, const Progress& progress);

// The one-click check of the data-check window (Command7). The window shrinks to its
// progress line while the chain runs and comes back whatever happens.
struct OneClickView {
    std::function<void()> shrink;                     // Command7 hidden, 1485 high, Label12 up
    std::function<void(const QString&)> progress;     // Label12
    std::function<void()> restore;                    // Label12 reset, 5700 high, centred, Command7 shown
};
// The environment check (hooks().environmentCheck), 数据检查3, then the block's steps, then
// "完成全部检查，…" when the chain has run to its end.
void runOneClick(app::AppState& as, const OneClickView& view);
QString oneClickDoneText();
QString headingText();     // Label12's own caption, "1、数据检查及格式修复："

} // namespace check
