#pragma once
// A printer that keeps the drawing commands as data, in twips, for tests and for counting
// what a document draws; it measures texts as the other back ends do.

#include "platform/print/printer.h"

#include <vector>

namespace print {

struct PrintOp {
    enum Kind { SetOrientation, SetScale, Text, Line, EndDoc } kind = Text;
    double x = 0, y = 0;     // text: top-left corner; line: start
    double x2 = 0, y2 = 0;   // line: end
    QString text;
    QString font;            // text: font name as set (not the mapped face)
    double size = 0;         // text: points
    Orientation orientation = Orientation::Portrait;   // text and SetOrientation: in force
};

class RecordingPrinter : public Printer {
public:
    void setOrientation(Orientation o) override;
    void setScaleTwips() override;

    const std::vector<PrintOp>& ops() const { return ops_; }
    std::vector<PrintOp> texts() const;
    std::vector<PrintOp> lines() const;
    // The one text with exactly this content; nullptr when there is none or more than one.
    const PrintOp* findText(const QString& text) const;
    int documents() const;
    void clear() { ops_.clear(); }

protected:
    void drawText(double x, double y, const QString& text) override;
    void drawLine(double x1, double y1, double x2, double y2) override;
    void finishDocument() override;

private:
    std::vector<PrintOp> ops_;
};

} // namespace print
