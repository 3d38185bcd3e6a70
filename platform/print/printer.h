#pragma once
// The printer object the statements and later prints draw on: orientation, twips scale, font
// name and size, a current position, text at the current position, a line from it, end of
// document and text width. As in VB, a line leaves the position at its end point and a text
// leaves x at 0 and y one line of the current font lower. Positions are twips from the
// top-left corner of the printable area. Nothing is kept from one document to the next.
//
// Back ends: RecordingPrinter (the commands as data, for tests), PdfPrinter (an A4 file) and,
// on the widget side, the system's default printer (platform/print/ui).

#include <QFont>
#include <QString>
#include <stdexcept>

namespace print {

enum class Orientation { Portrait, Landscape };

inline constexpr double kTwipsPerPoint = 20.0;
inline constexpr double kTwipsPerInch = 1440.0;

// A printer or file that cannot take the document; the message is Chinese and names it.
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The installed face a font name of the prints stands for ("宋体", "Arial", "Arial Narrow");
// other names are taken as they are.
QString mappedFamily(const QString& fontName);
// The font of a name and size, sized in twips (one pixel of the font is one twip).
QFont twipsFont(const QString& fontName, double points);

class Printer {
public:
    virtual ~Printer() = default;

    virtual void setOrientation(Orientation o);
    Orientation orientation() const { return orientation_; }
    // Positions are twips whatever is set; the call is kept so a document says its scale.
    virtual void setScaleTwips();

    void setFontName(const QString& name);
    const QString& fontName() const { return fontName_; }
    void setFontSize(double points);
    double fontSize() const { return fontSize_; }

    void setCurrentX(double x) { x_ = x; }
    void setCurrentY(double y) { y_ = y; }
    double currentX() const { return x_; }
    double currentY() const { return y_; }

    // The text with its top-left corner at the current position.
    void printText(const QString& text);
    // A line from the current position to (x, y).
    void line(double x, double y);
    // Hands the document over and forgets every setting.
    void endDoc();

    // Width of a text in the current font, twips.
    virtual double textWidth(const QString& text) const;
    // Height of one line of the current font, twips.
    virtual double lineHeight() const;

protected:
    virtual void drawText(double x, double y, const QString& text) = 0;
    virtual void drawLine(double x1, double y1, double x2, double y2) = 0;
    virtual void finishDocument() = 0;
    QFont currentFont() const { return twipsFont(fontName_, fontSize_); }

private:
    void reset();

    Orientation orientation_ = Orientation::Portrait;
    QString fontName_ = QStringLiteral("宋体");
    double fontSize_ = 10;
    double x_ = 0, y_ = 0;
};

} // namespace print
