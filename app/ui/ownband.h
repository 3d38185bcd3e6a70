#pragma once
// The panel and the floating button stay above this program's own windows (its sheet
// windows, its start window) and never above another program's: a tool window, which the
// window manager keeps over the windows of its own program only, instead of a window that
// stays on top of the whole desktop.

class QWidget;

namespace ui {

// on: a tool window above the program's own windows; off: an ordinary window, so that a
// window opened beside it can come over it. Position, size and visibility stay as they were.
void keepAboveOwnWindows(QWidget* window, bool on);
// Whether the window is kept above the program's own windows.
bool keptAboveOwnWindows(const QWidget* window);
// A tool window is kept over its program's windows only by some window managers: from now
// on, a sheet window brought forward brings the window up above it.
void followSheetWindows(QWidget* window);

} // namespace ui
