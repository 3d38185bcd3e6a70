#pragma once
// The controls the database main window and its pages are made of: labels and a panel that
// report the pointer and clicks as the window definitions' handlers expect, colours set as
// VB colour values and read back as set, and placement in twips.

#include <QLabel>
#include <QWidget>
#include <functional>

namespace dbwindowui {

// A label that reports the pointer moving over it (with or without a button) and a click.
class EventLabel : public QLabel {
public:
    explicit EventLabel(QWidget* parent);
    std::function<void()> onMouseMove;
    std::function<void()> onClick;

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool pressed_ = false;
};

// A plain area (a picture box) that reports the pointer over its free part.
class EventPanel : public QWidget {
public:
    explicit EventPanel(QWidget* parent);
    std::function<void()> onMouseMove;

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
};

// Back and fore colours as VB colour values; the value set is kept for reading back.
void setBackColor(QWidget* w, qint64 vbColour);
void setForeColor(QWidget* w, qint64 vbColour);
qint64 backColor(const QWidget* w);
qint64 foreColor(const QWidget* w);
// A label drawn without a background, so what lies behind shows around its text.
void setTransparent(QLabel* label);
// A frame box that got the focus passes it to the box inside it, once the event that brought
// it is done, and only while the frame still holds it: a button pressed in that moment keeps
// the focus, and so its click.
void passFocusOn(QWidget* frame, QWidget* box);

// A control's left, top, width and height in twips, as placed.
double leftOf(const QWidget* w);
double topOf(const QWidget* w);
double widthOf(const QWidget* w);
double heightOf(const QWidget* w);
void setLeft(QWidget* w, double twips);
void setTop(QWidget* w, double twips);
void setWidth(QWidget* w, double twips);

} // namespace dbwindowui
