#pragma once
// The account-category refresh: every account code that 凭证表 uses but 科目设置表 lacks is
// added to the chart with its missing ancestors, in code order, with level, name, category
// and balance direction.

namespace app {

// Works on g_workbook. Shows "更新完成!" at the end unless g_importRunning is set; a code
// that occurs twice in the chart is reported and nothing is written. From the voucher
// phase on, a failure is thrown (sheet::SheetError); rows added so far stay.
void RefreshAccountCategories();

} // namespace app
