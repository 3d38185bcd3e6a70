#pragma once
// Positions and sizes of the system's windows are given in twips (1/1440 inch); one helper
// turns them into pixels so that every window scales alike.

#include <QColor>
#include <QRect>

class QWidget;

namespace ui {

double pixelsPerTwip();                                   // 1/15 at 96 DPI, scaled by the screen
int twips(double t);                                      // twips -> pixels, rounded
double toTwips(int pixels);                               // pixels -> twips
QRect twipsRect(double left, double top, double width, double height);
// Places a control (or a window, in screen coordinates) by twips.
void placeTwips(QWidget* w, double left, double top, double width, double height);
int screenWidthTwips();
int screenHeightTwips();

// A VB colour value: &HBBGGRR, or &H800000nn for system colour nn.
QColor vbColor(qint64 value);
qint64 toVbColor(const QColor& c);                        // &HBBGGRR

} // namespace ui
