/*
 * Keeps the state a document is drawn with (orientation, font, current position) and turns the
 * public calls into the back end's drawText, drawLine and finishDocument. Setters come before the
 * text they affect, and endDoc closes the document and puts the defaults back. The font is sized
 * so that one of its pixels is one twip, so measured widths, line steps and positions share one
 * unit.
 */
#include "platform/print/printer.h"

#include <QFontMetricsF>
#include <QStringList>
#include <cmath>

namespace print {

QString mappedFamily(const QString& fontName) {
    // Metric-compatible faces for the Latin fonts; a CJK serif for 宋体.
    static const struct {
        const char* name;
        const char* family;
    } table[] = {
        {"宋体", "AR PL UMing CN"},
        {"Arial", "Liberation Sans"},
        {"Arial Narrow", "Liberation Sans Narrow"},
    };
    for (const auto& e : table)
        if (fontName.compare(QString::fromUtf8(e.name), Qt::CaseInsensitive) == 0) return QString::fromUtf8(e.family);
    return fontName;
}

QFont twipsFont(const QString& fontName, double points) {
    QFont f;
    // the Chinese texts printed in a Latin face take their glyphs from a CJK face
    f.setFamilies(QStringList{mappedFamily(fontName), QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei")});
    // 10 points give 10 * 20 = 200 pixels, that is 200 twips; the floor of 1 is there because Qt
    // takes no pixel size of 0.
    f.setPixelSize(std::max(1, int(std::lround(points * kTwipsPerPoint))));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

void Printer::setOrientation(Orientation o) { orientation_ = o; }

void Printer::setScaleTwips() {}

void Printer::setFontName(const QString& name) { fontName_ = name; }

void Printer::setFontSize(double points) { fontSize_ = points; }

void Printer::printText(const QString& text) {
    drawText(x_, y_, text);
    x_ = 0;
    y_ += lineHeight();
}

void Printer::line(double x, double y) {
    drawLine(x_, y_, x, y);
    x_ = x;
    y_ = y;
}

void Printer::endDoc() {
    finishDocument();
    reset();
}

void Printer::reset() {
    // Assigned directly, not through the virtual setOrientation, so a recording back end gets no
    // extra entry after its EndDoc.
    orientation_ = Orientation::Portrait;
    fontName_ = QStringLiteral("宋体");
    fontSize_ = 10;
    x_ = y_ = 0;
}

double Printer::textWidth(const QString& text) const { return QFontMetricsF(currentFont()).horizontalAdvance(text); }

double Printer::lineHeight() const { return QFontMetricsF(currentFont()).height(); }

} // namespace print
