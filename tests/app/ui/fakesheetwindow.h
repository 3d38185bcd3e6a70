#pragma once
// A window that passes for a sheet window by its class, for the panel's owner tests.

#include <QMainWindow>

namespace sheetwindow {

class SheetWindow : public QMainWindow {
    Q_OBJECT
public:
    using QMainWindow::QMainWindow;
};

} // namespace sheetwindow
