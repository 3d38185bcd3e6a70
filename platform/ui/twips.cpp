/*
 * Converts between twips and pixels, and between packed VB colours and QColor. Both length
 * conversions use pixelsPerTwip, which asks the primary screen at each call, so no stored scale
 * can go stale.
 */
#include "platform/ui/twips.h"

#include <QApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace ui {

double pixelsPerTwip() {
    double dpi = 96.0;
    if (auto* screen = QGuiApplication::primaryScreen()) dpi = screen->logicalDotsPerInch();
    // A zero here would make toTwips divide by zero.
    if (dpi <= 0) dpi = 96.0;
    return dpi / 1440.0;
}

// At 96 DPI, 300 twips give 20 pixels; 7 twips (0.47) round to 0 and 8 (0.53) to 1.
int twips(double t) { return static_cast<int>(std::lround(t * pixelsPerTwip())); }

double toTwips(int pixels) { return pixels / pixelsPerTwip(); }

QRect twipsRect(double left, double top, double width, double height) {
    // Each value is rounded on its own, so edges can differ by a pixel from a rounded sum: at 96
    // DPI a left and width of 7 both give 0, while twips(14) is 1.
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

void placeTwips(QWidget* w, double left, double top, double width, double height) {
    if (!w) return;
    w->setGeometry(twipsRect(left, top, width, height));
}

int screenWidthTwips() {
    auto* screen = QGuiApplication::primaryScreen();
    // Without a screen the result stands for 1024 pixels at 96 DPI (1024 * 15).
    return screen ? static_cast<int>(std::lround(toTwips(screen->geometry().width()))) : 15360;
}

int screenHeightTwips() {
    auto* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(toTwips(screen->geometry().height()))) : 11520;
}

QColor vbColor(qint64 value) {
    if (value & 0x80000000LL) {
        const QPalette pal = QApplication::palette();
        switch (value & 0xFF) {
        case 0x02: return QColor(153, 180, 209);               // active window caption
        case 0x05: return pal.color(QPalette::Base);            // window background
        case 0x08: return pal.color(QPalette::Text);            // window text
        case 0x0D: return pal.color(QPalette::Highlight);
        case 0x0E: return pal.color(QPalette::HighlightedText);
        case 0x12: return pal.color(QPalette::ButtonText);
        case 0x11: return pal.color(QPalette::Disabled, QPalette::Text);  // grey text
        case 0x18: return pal.color(QPalette::ToolTipBase);
        case 0x17: return pal.color(QPalette::ToolTipText);
        default: return pal.color(QPalette::Button);            // 0x0F button face and the rest
        }
    }
    // Red is the low byte: 0xFF8080 becomes red 128, green 128, blue 255.
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// Alpha is dropped, and a system colour that went through vbColor comes back as plain RGB.
qint64 toVbColor(const QColor& c) {
    return static_cast<qint64>(c.red()) | (static_cast<qint64>(c.green()) << 8) | (static_cast<qint64>(c.blue()) << 16);
}

} // namespace ui
