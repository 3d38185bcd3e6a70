#pragma once
// The real dialogs behind the facade of platform/ui/core/dialogs.h: Qt message, input and
// file dialogs with the VB button sets and Chinese captions. Including this header makes them
// the default answerer (the window base does, so every program with windows has them).

#include "platform/ui/core/dialogs.h"

class QWidget;

namespace ui {

// Raises a window and asks for it to be made active; until it is, dialogs come above it.
void bringWindowToFront(QWidget* window);
// The window a real dialog comes above: a window just brought to the front and not yet active,
// else the active window when it is shown, else the largest shown window; nullptr when the
// program shows none.
QWidget* dialogOwner();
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
