#pragma once
// The handler of the account-category refresh (refreshCategories).

namespace app {
struct AppState;
}

namespace setup {

// Refreshes the chart of g_workbook and keeps the code structure it reloaded in the state
// (also when the refresh stops half-way); shows the duplicate code's message, or "更新完成!"
// unless g_importRunning is set. Throws sheet::SheetError without an account set and as
// refreshCategories does. False after the duplicate code's message.
bool RefreshAccountCategories(app::AppState& as);

} // namespace setup
