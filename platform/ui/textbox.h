#pragma once
// A text box for editors laid over grid cells, raising its events in the order the system's
// handlers rely on:
//   1. KeyDown with the key code (changeable; 0 drops the key's own action, such as a caret
//      move, but does not stop KeyPress);
//   2. KeyPress with the character (changeable; 0 drops the character), for character keys,
//      Enter (13) and Backspace (8) included, and Ctrl+letter as 1-26 (Ctrl+V is 22);
//   3. Change, whenever the text differs from what it was, also when the program sets it.
// An input method's commit (Chinese through fcitx or ibus) comes as KeyPress of each of its
// characters, so that typing through it counts as typing; a paste by the mouse or the context
// menu raises only Change. Enter never puts a line break into the box: an overlay editor's
// Enter is a command. The box wraps long text over several lines.

#include <QPlainTextEdit>
#include <functional>

namespace ui {

class OverlayTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit OverlayTextBox(QWidget* parent = nullptr);

    QString Text() const { return toPlainText(); }
    void setText(const QString& text);
    // Selection in characters from the start: SelStart, SelLength (a length beyond the text
    // selects up to its end).
    int SelStart() const;
    void setSelStart(int start);
    int SelLength() const;
    void setSelLength(int length);
    // Left, centre or right alignment of the text (VB's 0, 2, 1 are not used: Qt's flags).
    void setTextAlignment(Qt::Alignment alignment);
    Qt::Alignment textAlignment() const { return alignment_; }

    std::function<void(int& keyCode, int shift)> onKeyDown;
    std::function<void(int& keyAscii)> onKeyPress;
    std::function<void()> onChange;
    std::function<void()> onGotFocus;
    // Not raised when a message box or another window takes the focus.
    std::function<void()> onLostFocus;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void textEdited();

    QString last_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
};

} // namespace ui
