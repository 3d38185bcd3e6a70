#pragma once
#include <QString>

namespace sys {

// Opens a web address, document or folder in the desktop's default program (the shell's
// Run). Returns false when nothing could take it. Tests install a recorder instead.
bool openInDefaultProgram(const QString& target);

// Tests: when set, openInDefaultProgram only records the target here.
void setShellRecorder(QString* lastTarget);

} // namespace sys
