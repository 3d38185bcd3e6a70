#pragma once
// Controls of the setup tool windows, named and placed in twips as the window definitions
// give them, and the main panel brought back when a tool window closes.

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace setupui {

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, double l, double t, double w, double h = 255);
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, double l, double t, double w, double h = 495);
QLineEdit* makeText(QWidget* parent, const QString& name, double l, double t, double w, double h = 375);
QRadioButton* makeOption(QWidget* parent, const QString& name, const QString& caption, double l, double t, double w, double h = 300);

// Shows the main window (Form9000) again, as the tool windows do when they unload.
void showMainWindow();

} // namespace setupui
