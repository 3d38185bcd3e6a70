/*
 * Turns Qt's key, input-method, text and focus events into callbacks. A key press goes through
 * onKeyDown and then onKeyPress, which may change its value, before the text is touched. Changes
 * of the text, typed or set by the program, meet in textEdited, which compares with last_ so that
 * onChange runs only for a real difference. A callback may delete the box, so the key and
 * input-method handlers watch it through a QPointer and stop when it is gone.
 */
#include "platform/ui/textbox.h"

#include "platform/ui/vbevents.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextOption>

namespace ui {

namespace {

// The character of KeyPress: Ctrl+letter is 1-26 as in every Windows text box, else what
// vbKeyAscii gives.
int keyAsciiOf(const QKeyEvent* e) {
    const Qt::KeyboardModifiers m = e->modifiers();
    // Ctrl with Alt is left out because AltGr can arrive that way and types ordinary characters.
    // Ctrl+C gives 67 - 65 + 1 = 3.
    if ((m & Qt::ControlModifier) && !(m & Qt::AltModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        return e->key() - Qt::Key_A + 1;
    return vbKeyAscii(e);
}

} // namespace

OverlayTextBox::OverlayTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    // a one-line box is as high as one line of its font: no margin around the text
    document()->setDocumentMargin(0);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { textEdited(); });
}

void OverlayTextBox::textEdited() {
    const QString now = toPlainText();
    if (now == last_) return;   // a format change, or the same text set again
    // Stored before the callback, so that a handler which sets the text again is compared with the
    // current text.
    last_ = now;
    if (onChange) onChange();
}

void OverlayTextBox::setText(const QString& text) {
    // Setting equal text would still reset the caret and the undo history.
    if (text == toPlainText()) return;
    setPlainText(text);
}

int OverlayTextBox::SelStart() const { return textCursor().selectionStart(); }

void OverlayTextBox::setSelStart(int start) {
    QTextCursor c = textCursor();
    c.setPosition(std::clamp(start, 0, int(toPlainText().size())));
    setTextCursor(c);
}

int OverlayTextBox::SelLength() const {
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void OverlayTextBox::setSelLength(int length) {
    const int start = SelStart();
    // With 10 characters and the start at 7, a length of 5 ends at 10, not 12; a negative length
    // selects nothing.
    const int end = std::clamp(start + std::max(0, length), start, int(toPlainText().size()));
    QTextCursor c = textCursor();
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void OverlayTextBox::setTextAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    QTextOption o = document()->defaultTextOption();
    o.setAlignment(alignment);
    document()->setDefaultTextOption(o);
}

void OverlayTextBox::keyPressEvent(QKeyEvent* e) {
    const QPointer<OverlayTextBox> self(this);
    // The first value is kept because a key unknown to vbKeyCode starts at 0, which must not be
    // taken for a handler dropping it.
    const int originalCode = vbKeyCode(e->key());
    int code = originalCode;
    if (onKeyDown) onKeyDown(code, vbShift(e->modifiers()));
    if (!self) return;
    const int originalAscii = keyAsciiOf(e);
    int ascii = originalAscii;
    if (ascii != 0 && onKeyPress) onKeyPress(ascii);
    if (!self) return;
    e->accept();
    if (originalAscii == 0) {
        // a key without a character: its own action unless KeyDown dropped it
        if (originalCode != 0 && code == 0) return;
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    if (ascii == 0 || ascii == 13 || ascii == 27) return;
    if (ascii == originalAscii) {
        // the character as typed (Backspace, Ctrl+V and the other control characters do
        // what they do in any text box)
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    // A character the handler replaced goes in as text, since the event still carries the old one:
    // 97 changed to 65 inserts "A".
    if (ascii >= 32) insertPlainText(QString(QChar(char16_t(ascii))));
}

void OverlayTextBox::inputMethodEvent(QInputMethodEvent* e) {
    const QString commit = e->commitString();
    if (commit.isEmpty() || !onKeyPress) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    const QPointer<OverlayTextBox> self(this);
    QString kept;
    // The loop goes by UTF-16 units, so a character outside the basic plane raises two calls. A
    // unit set to 0 or a control code is left out of kept.
    for (const QChar ch : commit) {
        int ascii = ch.unicode();
        onKeyPress(ascii);
        if (!self) return;
        if (ascii >= 32 && ascii != 127) kept += QChar(char16_t(ascii));
    }
    QInputMethodEvent filtered(e->preeditString(), e->attributes());
    filtered.setCommitString(kept, e->replacementStart(), e->replacementLength());
    QPlainTextEdit::inputMethodEvent(&filtered);
    e->accept();
}

void OverlayTextBox::focusInEvent(QFocusEvent* e) {
    QPlainTextEdit::focusInEvent(e);
    if (onGotFocus) onGotFocus();
}

void OverlayTextBox::focusOutEvent(QFocusEvent* e) {
    QPlainTextEdit::focusOutEvent(e);
    const Qt::FocusReason why = e->reason();
    if (why == Qt::ActiveWindowFocusReason || why == Qt::PopupFocusReason) return;
    if (onLostFocus) onLostFocus();
}

} // namespace ui
