#pragma once
// A display of its own with a real window manager (Xvfb and openbox), for the tests of what
// only a window manager does: activation, stacking, a click on a title bar, Alt+Tab. The
// main of such tests starts it before the QApplication, on a display number the X server
// picks, so tests running side by side never meet. Input goes through the X server as a
// user's does (xdotool): the window manager sees it first.

#include <QPoint>
#include <QString>
#include <functional>

class QWidget;

namespace zt::test::wm {

// Starts Xvfb and openbox and points the program at them (DISPLAY, QT_QPA_PLATFORM=xcb).
// False, with the reason, when a tool is missing or does not start.
bool start(QString* why);
// Ends what start() started.
void stop();
// Whether the tests run under the window manager; else why not (for the skip message).
bool running();
QString whyNot();

// Processes events until `done` holds or `ms` pass; returns whether it held.
bool waitFor(const std::function<bool()>& done, int ms = 15000);
// Processes events for a while: what the window manager and the X server send settles.
void settle(int ms = 300);

// A left click at a point of the screen.
void click(const QPoint& global);
// A left click in the middle of a widget.
void click(const QWidget* widget);
// A left click on the title bar of a top-level window (the window manager's frame).
void clickTitleBar(const QWidget* window);
// Keys as xdotool names them ("alt+Tab", "ctrl+s").
void key(const QString& keys);
// Alt held down while Tab is pressed `times` times: the window manager's window switch.
void altTab(int times);
// A drag with a mouse button held from one point to another; with Alt held, the window
// manager's own drag (Alt and the right button resize the window under the pointer).
void drag(const QPoint& from, const QPoint& to, int button, bool withAlt);
// Moves the pointer without a click.
void moveTo(const QPoint& global);

// The window manager's active window is one of this program's windows: that widget, else
// nullptr.
QWidget* activeTopLevel();
// The X window the window manager has made active (0: none), of whichever program.
unsigned long activeWindowId();
// Whether `upper` is stacked above `lower` on the screen (the window manager's stacking
// order of its windows); by X window for another program's windows.
bool stackedAbove(const QWidget* upper, const QWidget* lower);
bool stackedAbove(unsigned long upper, unsigned long lower);

} // namespace zt::test::wm

// Skips the test plainly when no window manager runs.
#define ZT_NEED_WINDOW_MANAGER()                                                                \
    do {                                                                                        \
        if (!zt::test::wm::running())                                                           \
            GTEST_SKIP() << "needs Xvfb, openbox and xdotool: " << zt::test::wm::whyNot().toStdString(); \
    } while (0)
