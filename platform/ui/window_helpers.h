#pragma once
// Small window helpers shared by many windows: the always-on-top band, wheel paging of grids
// and the pause of a window's repainting while it is rebuilt.

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

namespace ui {

// on = -1 puts the window into the always-on-top band (returns 1), any other value takes it
// out (returns 0). Position, size and visibility stay as they were.
int SetTopmost(QWidget* window, int on);

// Where a window's frame goes so that it lies within `area` (a screen's available area):
// where it is when it fits, else moved the least way into it; a frame larger than the area
// is shrunk to it when `resizable`, else keeps its top-left corner in the area.
QRect placeWithin(const QRect& frame, const QRect& area, bool resizable);

// Moves a top-level window so that it lies fully within the available area of its screen
// (the screen under its centre, else the nearest one), shrinking a resizable window that is
// larger than that area (placeWithin). Before the window manager framed it, a title bar and
// borders are allowed for.
void keepOnScreen(QWidget* window);

// Places a window that has no place of its own yet: centred on the available area of the
// screen under `near` (the primary screen when null), then kept on it. A window so placed
// keeps its place when it is hidden and shown again.
void placeCentred(QWidget* window, QWidget* near = nullptr);

// While a grid of a window has the focus, one notch of the mouse wheel pages the grid: a
// notch towards the user sends Page Down to the focused widget, away sends Page Up. Only an
// exact notch (delta ±120) with no key or button held counts; anything else passes unchanged.
class GridWheelHook : public QObject {
    Q_OBJECT
public:
    // Installs the one hook on the window holding the grid (replacing any earlier one).
    static void install(QWidget* formWindow);
    // Removes it from that window.
    static void remove(QWidget* formWindow);
    static bool installedOn(QWidget* formWindow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// While one is alive the window does not repaint (what LockWindowUpdate did); guards nest,
// and the window repaints once the last one goes, however the rebuild ended.
class UpdatesPaused {
public:
    explicit UpdatesPaused(QWidget* window);
    ~UpdatesPaused();
    UpdatesPaused(const UpdatesPaused&) = delete;
    UpdatesPaused& operator=(const UpdatesPaused&) = delete;
    // Whether the window's repainting is paused by a guard now.
    static bool paused(const QWidget* window);

private:
    QPointer<QWidget> window_;
};

} // namespace ui
