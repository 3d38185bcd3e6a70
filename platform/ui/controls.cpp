/*
 * Builds labels, links and buttons at twip positions, and reads or changes their look through the
 * widget's own palette, font and fill flag, with colours converted to and from VB values. A
 * LinkLabel turns mouse events into its callbacks. For period prompts, an event filter owned by
 * the label moves the two boxes once and from then on paints the label's text itself.
 */
#include "platform/ui/controls.h"

#include "platform/ui/twips.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace ui {

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
    // Without tracking, move events arrive only while a button is held.
    setMouseTracking(true);
}

void LinkLabel::mouseMoveEvent(QMouseEvent* e) {
    QLabel::mouseMoveEvent(e);
    // Runs on each move, not just on entry, so onEnter must bear being repeated.
    if (onEnter && isEnabled()) onEnter();
    e->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    // Dragging off the label before letting go cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) click();
}

void LinkLabel::enterEvent(QEnterEvent* e) {
    QLabel::enterEvent(e);
    // A disabled link does not light up: it would look live.
    if (onEnter && isEnabled()) onEnter();
}

void LinkLabel::leaveEvent(QEvent* e) {
    QLabel::leaveEvent(e);
    // Runs for a disabled link as well, so one disabled under the pointer can still have its
    // highlight reset.
    if (onLeave) onLeave();
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& caption, double left, double top, double width,
                  double height) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    placeTwips(l, left, top, width, height);
    return l;
}

LinkLabel* makeLink(QWidget* parent, const QString& name, const QString& caption, double left, double top, double width,
                    double height) {
    auto* l = new LinkLabel(caption, parent);
    l->setObjectName(name);
    placeTwips(l, left, top, width, height);
    return l;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, double left, double top,
                        double width, double height) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    placeTwips(b, left, top, width, height);
    return b;
}

void setForeColor(QWidget* w, qint64 vbColor) {
    QPalette p = w->palette();
    // The disabled group keeps the style's grey, so a disabled link looks disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        // Labels draw with WindowText and buttons with ButtonText, so setting both serves either.
        // The parameter hides the function of the same name, hence ui::.
        p.setColor(g, QPalette::WindowText, ui::vbColor(vbColor));
        p.setColor(g, QPalette::ButtonText, ui::vbColor(vbColor));
    }
    w->setPalette(p);
}

void setBackColor(QWidget* w, qint64 vbColor) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, ui::vbColor(vbColor));
    p.setColor(QPalette::Button, ui::vbColor(vbColor));
    w->setPalette(p);
    // A plain label shows its background colour only with this on. setBackColorOnly leaves it
    // alone, so colour and BackStyle stay independent.
    w->setAutoFillBackground(true);
}

int backStyle(const QWidget* w) { return w->autoFillBackground() ? 1 : 0; }

void setBackStyle(QWidget* w, int style) { w->setAutoFillBackground(style != 0); }

qint64 backColor(const QWidget* w) { return toVbColor(w->palette().color(QPalette::Window)); }

void setBackColorOnly(QWidget* w, qint64 vbColor) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, ui::vbColor(vbColor));
    p.setColor(QPalette::Button, ui::vbColor(vbColor));
    w->setPalette(p);
}

// Reads the Active group, which setForeColor changes, so a disabled widget still reports the
// colour it was given.
qint64 foreColor(const QWidget* w) { return toVbColor(w->palette().color(QPalette::Active, QPalette::WindowText)); }

bool isBold(const QWidget* w) { return w->font().bold(); }

void setBold(QWidget* w, bool bold) {
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

namespace {

// The prompt's blanks were measured in the design's font, where a blank is half a Chinese
// character, to put 年 and 月 in front of their boxes. Ours are narrower and 月 slid under the
// year box, so the label draws the text after the blanks right in front of the month box; its
// caption stays as it is.
class PeriodPromptPainter : public QObject {
public:
    // As the prompt's child, the painter is deleted with it. Boxes are placed only this once: a
    // later change of font or caption does not move them.
    PeriodPromptPainter(QLabel* prompt, QComboBox* year, QComboBox* month) : QObject(prompt), prompt_(prompt), year_(year), month_(month) {
        prompt->installEventFilter(this);
        place();
    }

private:
    static constexpr int kGap = 4;
    // the text up to the blanks and the text after them
    std::pair<QString, QString> parts() const {
        // In "年：   月：" the tail starts at 5 and the walk back over the blanks stops at 2, giving
        // "年：" and "月：". With no blank before the last "月：", the whole text is the head.
        const QString text = prompt_->text();
        const int tail = text.lastIndexOf(QStringLiteral("月："));
        if (tail <= 0 || text.at(tail - 1) != QLatin1Char(' ')) return {text, QString()};
        int head = tail;
        while (head > 0 && text.at(head - 1) == QLatin1Char(' ')) --head;
        return {text.left(head), text.mid(tail)};
    }
    // Positions are compared in the parent's coordinates, so the three widgets must share one
    // parent. Boxes only ever move right.
    void place() {
        const auto [head, tail] = parts();
        const QFontMetricsF fm(prompt_->font());
        const int left = prompt_->x() + prompt_->contentsRect().left();
        const int headRight = left + int(std::ceil(fm.horizontalAdvance(head)));
        if (year_->x() < headRight + kGap) year_->move(headRight + kGap, year_->y());
        const int tailWidth = int(std::ceil(fm.horizontalAdvance(tail)));
        // right() is the last pixel inside the box, hence the + 1. For a year box at 100, 60 wide,
        // and a tail of 20: 159 + 1 + 4 + 20 + 4 = 188.
        const int minMonth = year_->geometry().right() + 1 + kGap + tailWidth + kGap;
        if (month_->x() < minMonth) month_->move(minMonth, month_->y());
        const int right = month_->x() - kGap;
        // Painting is clipped to the label, so it must reach almost to the month box for the tail
        // to show.
        if (prompt_->geometry().right() < right) prompt_->resize(right - prompt_->x() + 1, prompt_->height());
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != prompt_ || e->type() != QEvent::Paint) return false;
        const auto [head, tail] = parts();
        QPainter p(prompt_);
        p.setFont(prompt_->font());
        p.setPen(prompt_->palette().color(QPalette::WindowText));
        const QRect r = prompt_->contentsRect();
        p.drawText(r, int(Qt::AlignLeft | Qt::AlignVCenter), head);
        if (!tail.isEmpty()) {
            const int right = month_->x() - kGap - prompt_->x();
            p.drawText(QRect(r.left(), r.top(), right - r.left(), r.height()), int(Qt::AlignRight | Qt::AlignVCenter), tail);
        }
        // Ends the event here; otherwise QLabel would draw the whole caption over this.
        return true;
    }
    QLabel* prompt_;
    QComboBox* year_;
    QComboBox* month_;
};

} // namespace

void keepPeriodPromptBeforeBoxes(QLabel* prompt, QComboBox* year, QComboBox* month) {
    new PeriodPromptPainter(prompt, year, month);
}

} // namespace ui
