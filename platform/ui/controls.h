#pragma once
// Small controls windows share: a label that acts as a link or command (click and hover),
// labels and buttons made and placed in twips in one step, and colours as VB colour values.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <functional>

namespace ui {

// A label used as a link: a click runs onClick; the pointer over it runs onEnter, and
// leaving it runs onLeave (resetting highlights when the pointer reaches the bare window
// would come to the same).
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);
    std::function<void()> onClick, onEnter, onLeave;
    void click() { if (onClick) onClick(); }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    // A move over the label is the label's own: it must not reach the window, whose own
    // move handler takes the highlights back.
    void mouseMoveEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
};

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& caption, double left, double top,
                  double width, double height);
LinkLabel* makeLink(QWidget* parent, const QString& name, const QString& caption, double left, double top,
                    double width, double height);
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, double left, double top,
                        double width, double height);

// Text and background colours of a label or button as VB colour values (&HBBGGRR).
void setForeColor(QWidget* w, qint64 vbColor);
void setBackColor(QWidget* w, qint64 vbColor);
void setBold(QWidget* w, bool bold);

// A label's BackStyle (0 transparent, 1 opaque) and BackColor, each set on its own as the
// window definitions give them.
int backStyle(const QWidget* w);
void setBackStyle(QWidget* w, int style);
qint64 backColor(const QWidget* w);
void setBackColorOnly(QWidget* w, qint64 vbColor);
qint64 foreColor(const QWidget* w);
bool isBold(const QWidget* w);

// A period prompt such as "  请选择要结转损益的会计期间：   年：              月：" whose blanks
// were meant to put 年 and 月 in front of two boxes: the boxes move clear of the text and the
// text after the last blanks is drawn right in front of the second box, whatever the font.
void keepPeriodPromptBeforeBoxes(QLabel* prompt, QComboBox* year, QComboBox* month);

} // namespace ui
