#pragma once
// The real dialogs behind the facade of platform/ui/core/dialogs.h: Qt message, input and
// file dialogs with the VB button sets and Chinese captions. Including this header makes them
// the default answerer (the window base does, so every program with windows has them).

#include "platform/ui/core/dialogs.h"

#include <functional>

class QWidget;

namespace ui {

// Raises a window and asks for it to be made active; until it is, dialogs come above it.
void bringWindowToFront(QWidget* window);
// The window a real dialog comes above: a window just brought to the front and not yet active;
// else the active window, when the user last worked in it or the program showed it since;
// else the window the user last clicked, typed into or closed (the window that asked), when
// still shown; else the fallback (setDialogOwnerFallback); else the active window, else the
// largest shown window; nullptr when the program shows none. A window the window manager
// activated on its own after the asking window hid itself is never taken while the asking
// window is shown: the box would raise it with itself.
QWidget* dialogOwner();
// Where a box goes when the window that asked is gone (hidden, minimised): the program's
// choice, the window of the account set its commands work on.
void setDialogOwnerFallback(std::function<QWidget*()> owner);
// Readies a real dialog before it is shown: a separate window over dialogOwner(), in the
// always-on-top band while any shown window of the program is there (else it would open
// beneath the panel and the program would look frozen), and within the screen.
void prepareDialog(QWidget* dialog);

// Makes the real dialogs the default answerer; returns true.
bool registerWidgetDialogs();
namespace detail {
inline const bool widgetDialogsRegistered = registerWidgetDialogs();
}

} // namespace ui
