#pragma once
// The change procedure of 凭证表: what the account-set workbook does while vouchers are typed
// or written by commands with events on. Short dates become full dates, 科目名称 follows
// 科目代码 and 核算项目, voucher numbers follow the settings, and new lines join the table with
// the band formula of column U.

#include "platform/ui/core/talk.h"
#include "workbook/vouchers/accounts.h"

#include <QString>
#include <functional>
#include <optional>

namespace sheet {
class Application;
class Workbook;
class Worksheet;
struct Area;
}

namespace vouchers {

// Settings rows of 账套基础信息表 the voucher procedures use.
enum SettingRow : int {
    NumberOnDateChange = 16,    // 日期变化时自动增加凭证号
    VoucherWordRow = 18,        // 在输入凭证号后自动添加凭证字
    ScanHint = 19,              // 是否显示附件扫描提示窗体
    NumberWhenBalanced = 21,    // 借贷平衡后自动增加凭证号
    HintOff = 26,               // 科目录入智能提示窗体是否关闭
    HintThreshold = 27,         // 智能科目提示匹配度指数设置 (30-100, default 30)
    ContinuousNumbers = 28,     // 跨月时凭证号连续编号
    HintTop = 91,               // 智能提示科目录入的窗体的打开位置top
    HintLeft = 92,              // ... left
    BackupOff = 93,             // 是否停用自动备份功能
};

// A switch row: set when it holds 1 (or any non-zero number, or 是).
bool switchOn(sheet::Workbook& wb, int row);
// Row 27 clamped to 30-100; 30 when empty or no number.
int hintThreshold(sheet::Workbook& wb);
// Row 18, "记-" when empty.
QString voucherWord(sheet::Workbook& wb);

// The short date typed into column A: one or two digits give the day in the year and month
// of `above` (a VB date), three or four digits the month and day in the year of `above`.
// nullopt when `digits` is no short date; *impossible is set for a short date that names
// no day (2025-02-30).
std::optional<double> completeShortDate(const QString& digits, double above, bool* impossible);

// What a change of 凭证表 leaves to be shown.
struct ChangeOutcome {
    QString refusal;         // short dates that name no day; empty when none
    bool scanHint = false;   // a voucher balanced while row 19 is on
};
// The handler of 凭证表's change event; `today` (VB date) dates a short date on a first line
// without a dated row above.
ChangeOutcome voucherSheetChanged(sheet::Worksheet& ws, const sheet::Area& area, double today);

// The scan folder's hint after a voucher balanced.
QString scanHintText();

// How the registered procedures show what a change or a save leaves and read the clock. The
// program's wiring passes the message boxes (ui/entryshow.h); an empty talk leaves every text
// unsaid, an empty clock reads today. The messages, OK only with the program's title: short
// dates that name no day and a backup before a save that could not be made (exclamation); the
// scan folder's hint after a voucher balanced and what a change did besides, an opening taken
// over (information).
struct EntryShow {
    ::ui::Talk talk;
    std::function<double()> today;
};

// The voucher procedures registered with the application: 凭证表's change event and the
// backup before an account set is saved, 科目设置表's change event (chartentry.h), and the
// macro "gengduoxuanxiang" when `options` is given.
void registerProcedures(sheet::Application& app, std::function<void()> options = {}, EntryShow show = {});

} // namespace vouchers
