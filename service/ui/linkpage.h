#pragma once
// A page of label links: the pointer over a link highlights it, and moving over the bare
// window surface takes the highlight off every link at once. There is no leave handling, so
// moving straight from one link onto another leaves both lit until the surface is touched.

#include "platform/ui/form.h"

#include <QList>
#include <QString>

namespace ui {
class LinkLabel;
}

namespace serviceui {

enum class LinkHighlight {
    Bold,   // bold when lit, plain weight otherwise
    Blue,   // fore colour &HFF0000 when lit, the system highlight colour &H8000000D otherwise
};

class LinkPage : public ui::Form {
    Q_OBJECT
public:
    LinkPage(const QString& name, LinkHighlight highlight);

    // Every link of the page back to its plain look (the window's own mouse move).
    void resetLinks();
    bool lit(const ui::LinkLabel* link) const;

protected:
    // Makes a link of the page: placed in twips, lit on enter, `click` on a click.
    ui::LinkLabel* addLink(const QString& name, const QString& caption, double left, double top, double width,
                           double height, std::function<void()> click);
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void light(ui::LinkLabel* link, bool on);
    LinkHighlight highlight_;
    QList<ui::LinkLabel*> links_;
};

} // namespace serviceui
