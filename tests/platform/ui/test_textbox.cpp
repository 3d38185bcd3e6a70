// The text box of overlay editors: KeyDown, KeyPress and Change in that order, keys dropped
// or changed by the handlers, input-method commits and pastes, selection, focus.

#include "platform/ui/textbox.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

// A box that logs its events: "down 65", "press 97", "change a".
struct Logged {
    ui::OverlayTextBox box;
    QStringList log;
    // The -1 defaults match no key the tests send, so nothing is dropped until a test sets them.
    // With replaceAscii and replaceWith both 0, a character just dropped to 0 is mapped to 0 again
    // and stays dropped.
    int dropCode = -1, dropAscii = -1, replaceAscii = 0, replaceWith = 0;
    // The handlers hold this and log before they alter anything, so a dropped key still shows in
    // the log. Because of the captured pointer a Logged must stay where it was built; copying or
    // moving it would leave the handlers writing to the old one.
    Logged() {
        box.onKeyDown = [this](int& code, int shift) {
            log << QStringLiteral("down %1/%2").arg(code).arg(shift);
            if (code == dropCode) code = 0;
        };
        box.onKeyPress = [this](int& ascii) {
            log << QStringLiteral("press %1").arg(ascii);
            if (ascii == dropAscii) ascii = 0;
            if (ascii == replaceAscii) ascii = replaceWith;
        };
        // Reads the text back from the box, so the entry shows the content after the edit.
        box.onChange = [this] { log << QStringLiteral("change ") + box.Text(); };
    }
    // sendEvent delivers the event before it returns, so the log and the box can be checked on the
    // next line. No key release is sent.
    void key(int qtKey, const QString& text = QString(), Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, qtKey, m, text);
        QApplication::sendEvent(&box, &e);
    }
    // Carries a commit string and no preedit, as when an input method finishes a word.
    void commit(const QString& text) {
        QInputMethodEvent e;
        e.setCommitString(text);
        QApplication::sendEvent(&box, &e);
    }
};

} // namespace

TEST(OverlayTextBox, KeyDownThenKeyPressThenChange) {
    struct Case {
        const char* name;
        std::function<void(Logged&)> setUp;
        int qtKey;
        const char* text;
        Qt::KeyboardModifiers mods;
        QStringList log;
        const char* after;
    };
    // Entries read "down code/shift". Setting KeyCode to 0 does not hold back the character, since
    // KeyPress still comes; only KeyAscii 0 does that. Backspace empties the box, so its last
    // entry is "change " with nothing after it.
    const Case cases[] = {
        {"a letter", [](Logged&) {}, Qt::Key_A, "a", Qt::NoModifier, {"down 65/0", "press 97", "change xa"}, "xa"},
        {"KeyCode 0 keeps the character", [](Logged& l) { l.dropCode = 65; }, Qt::Key_A, "a", Qt::NoModifier,
         {"down 65/0", "press 97", "change xa"}, "xa"},
        {"KeyAscii 0 drops it", [](Logged& l) { l.dropAscii = 97; }, Qt::Key_A, "a", Qt::NoModifier, {"down 65/0", "press 97"}, "x"},
        {"KeyAscii changed", [](Logged& l) { l.replaceAscii = 97; l.replaceWith = 'B'; }, Qt::Key_A, "a", Qt::NoModifier,
         {"down 65/0", "press 97", "change xB"}, "xB"},
        {"Enter reaches KeyPress, no line break", [](Logged&) {}, Qt::Key_Return, "\r", Qt::NoModifier, {"down 13/0", "press 13"}, "x"},
        {"Backspace", [](Logged&) {}, Qt::Key_Backspace, "\b", Qt::NoModifier, {"down 8/0", "press 8", "change "}, ""},
        {"Backspace dropped by KeyAscii", [](Logged& l) { l.dropAscii = 8; }, Qt::Key_Backspace, "\b", Qt::NoModifier,
         {"down 8/0", "press 8"}, "x"},
        {"an arrow: KeyDown only", [](Logged&) {}, Qt::Key_Up, "", Qt::NoModifier, {"down 38/0"}, "x"},
        {"Esc: no change", [](Logged&) {}, Qt::Key_Escape, "\x1b", Qt::NoModifier, {"down 27/0", "press 27"}, "x"},
        {"Shift+A", [](Logged&) {}, Qt::Key_A, "A", Qt::ShiftModifier, {"down 65/1", "press 65", "change xA"}, "xA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Logged l;
        // The box starts with "x" and the caret behind it, so a typed "a" must give "xa", and
        // Backspace has one character to take.
        l.box.setText(QStringLiteral("x"));
        l.box.setSelStart(1);
        c.setUp(l);
        // setText has already logged "change x"; without this the expected lists would not match.
        l.log.clear();
        l.key(c.qtKey, QString::fromUtf8(c.text), c.mods);
        EXPECT_EQ(l.log, c.log);
        EXPECT_EQ(l.box.Text(), QString::fromUtf8(c.after));
    }
}

TEST(OverlayTextBox, DroppedKeyDownStopsTheCaretMove) {
    Logged l;
    l.box.setText(QStringLiteral("abc"));
    l.box.setSelStart(3);
    // 37 is the code KeyDown gets for the left arrow. While it is dropped the caret stays at 3;
    // once dropCode is back at -1 the same key moves it to 2.
    l.dropCode = 37;
    l.key(Qt::Key_Left);
    EXPECT_EQ(l.box.SelStart(), 3);
    l.dropCode = -1;
    l.key(Qt::Key_Left);
    EXPECT_EQ(l.box.SelStart(), 2);
}

// Three setText calls give two entries: the repeated "abc" and the alignment change are silent,
// and emptying the box logs "change ". The alignment has to outlast the new text.
TEST(OverlayTextBox, ProgramTextRaisesChangeOnlyWhenItDiffers) {
    Logged l;
    l.box.setText(QStringLiteral("abc"));
    l.box.setText(QStringLiteral("abc"));
    l.box.setTextAlignment(Qt::AlignHCenter);
    l.box.setText(QString());
    EXPECT_EQ(l.log, (QStringList{"change abc", "change "}));
    EXPECT_EQ(l.box.textAlignment(), Qt::AlignHCenter);
}

TEST(OverlayTextBox, InputMethodCommitCountsAsKeyPresses) {
    Logged l;
    l.commit(QStringLiteral("报销"));
    // Each committed character gets its own KeyPress with its UTF-16 code (报 is 0x62A5, 25253),
    // there is no KeyDown, and Change comes once for the whole commit.
    EXPECT_EQ(l.log, (QStringList{"press 25253", "press 38144", "change 报销"}));
    // a character KeyPress drops stays out of the box
    l.log.clear();
    l.dropAscii = 0x8D39;   // 费
    l.commit(QStringLiteral("差旅费"));
    EXPECT_EQ(l.box.Text(), QStringLiteral("报销差旅"));
    // a preedit alone is no key
    l.log.clear();
    QInputMethodEvent preedit(QStringLiteral("ch"), {});
    QApplication::sendEvent(&l.box, &preedit);
    EXPECT_TRUE(l.log.isEmpty());
}

TEST(OverlayTextBox, CtrlVIsAKeyAMousePasteIsNot) {
    QApplication::clipboard()->setText(QStringLiteral("123"));
    Logged l;
    // Ctrl shows as 2 in the shift argument, where Shift alone is 1, and the control character
    // 0x16 arrives as KeyPress 22. The pasted digits raise no KeyPress of their own.
    l.key(Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
    EXPECT_EQ(l.log, (QStringList{"down 86/2", "press 22", "change 123"}));
    // the context menu's (or the middle button's) paste: Change alone
    Logged m;
    m.box.paste();
    EXPECT_EQ(m.log, QStringList{"change 123"});
}

TEST(OverlayTextBox, SelectionAndFocus) {
    Logged l;
    l.box.setText(QStringLiteral("1,234"));
    l.box.setSelStart(5);
    l.box.setSelLength(6);   // beyond the end: up to it
    EXPECT_EQ(l.box.SelStart(), 5);
    EXPECT_EQ(l.box.SelLength(), 0);
    // Positions count from 0, so start 1 and length 3 in "1,234" cover the comma, 2 and 3.
    l.box.setSelStart(1);
    l.box.setSelLength(3);
    EXPECT_EQ(l.box.textCursor().selectedText(), QStringLiteral(",23"));
    // A start beyond the text is pulled back to its end, 5 here.
    l.box.setSelStart(99);
    EXPECT_EQ(l.box.SelStart(), 5);

    int lost = 0;
    l.box.onLostFocus = [&] { ++lost; };
    // The events go straight to the box, so it needs no window or real focus. Tab and mouse count
    // as leaving, which makes the 2 expected below.
    for (Qt::FocusReason why : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason, Qt::TabFocusReason, Qt::MouseFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, why);
        QApplication::sendEvent(&l.box, &out);
    }
    EXPECT_EQ(lost, 2);   // a message box or a popup taking the focus is no leaving
}
