/*
 * Each maker creates its widget under the given parent and hands it to one shared helper for name
 * and position, so the Qt parent owns the control and callers hold plain pointers.
 */
#include "workbook/setup/ui/formparts.h"

#include "app/core/hooks.h"
#include "platform/ui/form.h"
#include "platform/ui/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace setupui {

namespace {
// Returns the pointer in its own widget type, so the makers need no cast.
template <class W>
W* placed(W* w, const QString& name, double l, double t, double width, double h) {
    w->setObjectName(name);
    ui::placeTwips(w, l, t, width, h);
    return w;
}
} // namespace

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, double l, double t, double w, double h) {
    return placed(new QLabel(text, parent), name, l, t, w, h);
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, double l, double t, double w, double h) {
    return placed(new QPushButton(caption, parent), name, l, t, w, h);
}

QLineEdit* makeText(QWidget* parent, const QString& name, double l, double t, double w, double h) {
    return placed(new QLineEdit(parent), name, l, t, w, h);
}

// Qt makes radio buttons under the same parent mutually exclusive by default, so independent
// choices need separate parents or button groups.
QRadioButton* makeOption(QWidget* parent, const QString& name, const QString& caption, double l, double t, double w, double h) {
    return placed(new QRadioButton(caption, parent), name, l, t, w, h);
}

void showMainWindow() {
    // A set hook takes precedence over the form lookup; with neither hook nor form, nothing
    // happens.
    if (app::hooks().showMainWindow) app::hooks().showMainWindow();
    else if (ui::Form* main = ui::findForm(QStringLiteral("Form9000"))) main->Show();
}

} // namespace setupui
