#pragma once
// What the balance commands reach elsewhere, and the labels their tables share. A balance
// computation keeps nothing between commands: each run returns its report (report.h).

#include <QString>
#include <functional>

namespace balances {

// "               合  计": 15 blanks, 合, two blanks, 计.
QString totalLabel();
// The name of an account's row of lines without an item (account balance engine).
QString unclassifiedName();   // 辅助核算未分类

struct Hooks {
    // The data-check block of the workbook (format repairs and checks of 科目设置表 and
    // 凭证表, balance check), run when a table's or a balance sheet's totals disagree and the
    // user agrees. Empty: not in this build.
    std::function<void()> runDataChecks;
    // The main panel: minimised with the floating button shown while a table is built, or
    // hidden when the upgrade window takes over.
    std::function<void()> minimisePanel;
    std::function<void()> hidePanel;
    // The data-file upgrade window (Form9911).
    std::function<void()> showUpgradeWindow;
};
Hooks& hooks();

} // namespace balances
