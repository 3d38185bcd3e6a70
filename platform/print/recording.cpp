/*
 * Appends one PrintOp to ops_ for each command, in call order, so that a drawn document can be
 * read back as data. The base class tracks position and font and calls the draw methods here;
 * fields a command does not use keep their defaults. The list runs on across documents, with an
 * EndDoc entry closing each, until it is cleared.
 */
#include "platform/print/recording.h"

namespace print {

void RecordingPrinter::setOrientation(Orientation o) {
    // The base must store the value too: drawText and drawLine read it back through orientation().
    Printer::setOrientation(o);
    PrintOp op;
    op.kind = PrintOp::SetOrientation;
    op.orientation = o;
    ops_.push_back(op);
}

void RecordingPrinter::setScaleTwips() {
    PrintOp op;
    op.kind = PrintOp::SetScale;
    ops_.push_back(op);
}

void RecordingPrinter::drawText(double x, double y, const QString& text) {
    PrintOp op;
    op.kind = PrintOp::Text;
    op.x = x;
    op.y = y;
    op.text = text;
    op.font = fontName();
    op.size = fontSize();
    op.orientation = orientation();
    ops_.push_back(op);
}

void RecordingPrinter::drawLine(double x1, double y1, double x2, double y2) {
    PrintOp op;
    op.kind = PrintOp::Line;
    op.x = x1;
    op.y = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.orientation = orientation();
    ops_.push_back(op);
}

void RecordingPrinter::finishDocument() {
    PrintOp op;
    op.kind = PrintOp::EndDoc;
    ops_.push_back(op);
}

std::vector<PrintOp> RecordingPrinter::texts() const {
    std::vector<PrintOp> out;
    for (const PrintOp& op : ops_)
        if (op.kind == PrintOp::Text) out.push_back(op);
    return out;
}

std::vector<PrintOp> RecordingPrinter::lines() const {
    std::vector<PrintOp> out;
    for (const PrintOp& op : ops_)
        if (op.kind == PrintOp::Line) out.push_back(op);
    return out;
}

// The result points into ops_, so use it before the next drawing command or clear().
const PrintOp* RecordingPrinter::findText(const QString& text) const {
    const PrintOp* found = nullptr;
    for (const PrintOp& op : ops_) {
        if (op.kind != PrintOp::Text || op.text != text) continue;
        if (found) return nullptr;
        found = &op;
    }
    return found;
}

int RecordingPrinter::documents() const {
    int n = 0;
    // The comparison adds 1 or 0; commands after the last EndDoc do not count as a document.
    for (const PrintOp& op : ops_) n += op.kind == PrintOp::EndDoc;
    return n;
}

} // namespace print
