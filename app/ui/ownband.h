#pragma once
// The panel and the floating button stay above this program's own windows (its sheet
// windows, its start window) and never above another program's: while one of the program's
// windows has the keyboard they are in the always-on-top band, so that no sheet window the
// window manager raises (a click on its title bar raises it without telling the program)
// comes over them; while another program is in front they are ordinary tool windows.

class QWidget;

namespace ui {

// on: a tool window above the program's own windows; off: an ordinary window, so that a
// window opened beside it can come over it. Position, size and visibility stay as they were.
void keepAboveOwnWindows(QWidget* window, bool on);
// Whether the window is kept above the program's own windows.
bool keptAboveOwnWindows(const QWidget* window);
// From now on the window follows the program: in the band while the program is in front,
// out of it while another program is; and a sheet window brought forward brings it up above
// it, for the time the program is not in front.
void followSheetWindows(QWidget* window);

} // namespace ui
