#pragma once
#include <QString>
#include <functional>

namespace sys {

// Opens a web address, document or folder in the desktop's default program (the shell's
// Run). Returns false when nothing could take it (on a desktop with xdg-open, when the opener
// fails within a few seconds, as it does with no browser installed), and always for an
// executable file (see isExecutableFile). Tests install a recorder instead.
bool openInDefaultProgram(const QString& target);

// Whether a target names a program or script the desktop might run rather than show: a
// file (a path or a file: address) whose name ends in a program's extension, or whose first
// bytes are those of a program (ELF, MZ, "#!"). A folder is none.
bool isExecutableFile(const QString& target);

// How a link found in a workbook may be followed: web and mail addresses at once, any other
// target (a file, a folder, another scheme) only when the user agrees, an executable never.
enum class LinkTarget { Web, Ask, Executable };
LinkTarget classifyLinkTarget(const QString& target);

// An opener still running when openInDefaultProgram answered (it runs the program itself, or
// is slow to find none) may fail later: the handler is then told the target it was given (the
// program shows a message; none by default).
void setLateOpenFailureHandler(std::function<void(const QString& target)> handler);

// Tests: when set, openInDefaultProgram only records the target here and answers `opens`
// (false stands for a desktop with no program for it).
void setShellRecorder(QString* lastTarget, bool opens = true);

} // namespace sys
