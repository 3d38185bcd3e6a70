/*
 * Keeps the links of a page in one list so that a single mouse move over the window can reset them
 * all. addLink registers a link and light() alone changes its look, by weight or by colour.
 */
#include "service/ui/linkpage.h"

#include "platform/ui/controls.h"

#include <QMouseEvent>

namespace serviceui {

namespace {
constexpr qint64 kLit = 0xFF0000;
constexpr qint64 kPlain = 0x8000000D;
} // namespace

LinkPage::LinkPage(const QString& name, LinkHighlight highlight) : ui::Form(name), highlight_(highlight) {
    // Without tracking, Qt reports moves only while a mouse button is held, and the reset would
    // not follow the pointer.
    setMouseTracking(true);
}

ui::LinkLabel* LinkPage::addLink(const QString& name, const QString& caption, double left, double top, double width,
                                 double height, std::function<void()> click) {
    ui::LinkLabel* l = ui::makeLink(this, name, caption, left, top, width, height);
    l->onEnter = [this, l] { light(l, true); };
    l->onClick = std::move(click);
    links_ << l;
    light(l, false);
    return l;
}

void LinkPage::light(ui::LinkLabel* link, bool on) {
    if (highlight_ == LinkHighlight::Bold) ui::setBold(link, on);
    else ui::setForeColor(link, on ? kLit : kPlain);
}

// Reads the state back from the control itself; no separate flag is kept.
bool LinkPage::lit(const ui::LinkLabel* link) const {
    return highlight_ == LinkHighlight::Bold ? ui::isBold(link) : ui::foreColor(link) == kLit;
}

void LinkPage::resetLinks() {
    for (ui::LinkLabel* l : links_) light(l, false);
}

void LinkPage::mouseMoveEvent(QMouseEvent* e) {
    ui::Form::mouseMoveEvent(e);
    resetLinks();
}

} // namespace serviceui
