#pragma once
// Where the period dialogs open: at a place given in twips over the main window's inside
// (its panel's left edge and the top of its client area), as the dialogs compute it from a
// page label, the tab control's top and the panel's width.

namespace ui {
class Form;
}

namespace dbwindowui {

// The tab control's top in the working window.
inline constexpr double kTabControlTop = 400;

void placeOnMainWindow(ui::Form* dialog, double left, double top);

} // namespace dbwindowui
