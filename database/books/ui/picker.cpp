/*
 * Builds the window that the ledger pickers share and routes its input to the derived form. The
 * constructor wires the signals; the pure virtual handlers are reached only from lambdas and
 * eventFilter, thus once the derived object exists, while the refill arrives as a function. Clicks
 * on the frame and Enter in the search box come through eventFilter.
 */
#include "database/books/ui/picker.h"

#include "platform/ui/controls.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"

#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace dbbooksui {

PickerForm::PickerForm(const QString& name, const QString& caption, std::function<void()> refill) : ui::Form(name) {
    setCaption(caption);
    setTwipsSize(7560, 8265);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setFont(QFont(QStringLiteral("宋体"), 10));
    ui::placeTwips(List1, 400, 400, 5535, 7410);
    Command1 = ui::makeButton(this, QStringLiteral("Command1"), QStringLiteral("确  定"), 6200, 960, 1035, 400);
    Label1 = ui::makeLabel(this, QStringLiteral("Label1"), QStringLiteral("  查  找"), 6320, 1920, 915, 255);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    ui::placeTwips(Text1, 6200, 2400, 1035, 500);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setFrame(false);
    ui::placeTwips(Text2, 6220, 2580, 915, 300);
    Text2->raise();
    QWidget::setTabOrder(List1, Command1);
    QWidget::setTabOrder(Command1, Text1);
    QWidget::setTabOrder(Text1, Text2);

    connect(Command1, &QPushButton::clicked, this, [this] { ui::runCommand([this] { Command1_Click(); }); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { ui::runCommand([this] { List1_DblClick(); }); });
    // textChanged also fires when code sets the text, so that refills the list as well.
    connect(Text2, &QLineEdit::textChanged, this, [refill = std::move(refill)] { ui::runCommand(refill); });
    Text1->installEventFilter(this);
    Text2->installEventFilter(this);
}

void PickerForm::placeOnScreen() {
    // On a screen 15465 twips high a form of 8265 opens at (15465 - 8265) / 2 = 3600.
    move(ui::twips(30), ui::twips((ui::screenHeightTwips() - twipsHeight()) / 2));
    ui::keepOnScreen(this);
}

bool PickerForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && event->type() == QEvent::MouseButtonPress) {
        // The focus moves once the press has been handled, or the frame could take it back; with
        // Text2 as context the call lapses if the box is gone.
        QTimer::singleShot(0, Text2, [b = Text2] { b->setFocus(); });
    } else if (watched == Text2 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return and the keypad's Enter both arrive as 13, and the key goes no further.
            ui::runCommand([this] { Text2_KeyDown(13); });
            return true;
        }
    }
    return ui::Form::eventFilter(watched, event);
}

} // namespace dbbooksui
