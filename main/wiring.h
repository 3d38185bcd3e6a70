#pragma once
// Connects the windows of the areas that are part of this build: the start window with the
// account-set wizard, the program-wide settings record, the workbook macros.

namespace app {

// Program title, hooks and macro registrations; run once before the first window.
void wireProgram();

} // namespace app
