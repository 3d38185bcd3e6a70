#pragma once
// Controls of the account-set windows, each made and placed in twips in one step, and the
// columns of one-line labels (with their entry boxes) the windows are mostly made of.

#include "platform/ui/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <initializer_list>
#include <utility>

namespace dbstoreui {

// A new control of `parent` (its other constructor arguments first), placed in twips.
template <class W, class... Args>
W* placed(QWidget* parent, double left, double top, double width, double height, Args&&... args) {
    auto* w = new W(std::forward<Args>(args)..., parent);
    ui::placeTwips(w, left, top, width, height);
    return w;
}

// A one-line label.
inline QLabel* lineLabel(QWidget* parent, const char* text, double left, double top, double width) {
    return placed<QLabel>(parent, left, top, width, 300, QString::fromUtf8(text));
}

// One line of a column: the member it fills and its text.
struct Line {
    QLabel** label;
    const char* text;
};

// Labels one under the other, `step` twips apart, made in the order given.
inline void labelColumn(QWidget* parent, std::initializer_list<Line> lines, double left, double top, double step,
                        double width) {
    for (const Line& l : lines) {
        *l.label = lineLabel(parent, l.text, left, top, width);
        top += step;
    }
}

// One line of a form: a label and its entry box to the right, 40 twips higher.
struct Entry {
    QLabel** label;
    const char* text;
    QLineEdit** box;
};

// Label and box lines one under the other, `step` twips apart; each label made before its box.
inline void entryColumn(QWidget* parent, std::initializer_list<Entry> entries, double labelLeft, double labelWidth,
                        double boxLeft, double top, double step) {
    for (const Entry& e : entries) {
        *e.label = lineLabel(parent, e.text, labelLeft, top, labelWidth);
        *e.box = placed<QLineEdit>(parent, boxLeft, top - 40, 2400, 330);
        top += step;
    }
}

} // namespace dbstoreui
