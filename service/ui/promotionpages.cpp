/*
 * Builds three promotion pages from the settings and opens their links in answer to clicks. The
 * constructors read the settings for texts and pictures, and the handlers for registration and
 * login read them again, so a click uses the address in force at that moment. The pages treat the
 * panel differently: Form9016 minimises it on load, Form9010 shows it on closing if it is hidden,
 * and Form9300 asks for it on closing in any case.
 */
#include "service/ui/promotionpages.h"

#include "app/core/hooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/dialogs.h"
#include "service/hooks.h"
#include "service/promotion.h"

#include <QMouseEvent>
#include <QPixmap>

namespace serviceui {
namespace {

void showFloatingButton() {
    if (service::hooks().showFloatingButton) service::hooks().showFloatingButton();
}

// Brings the panel back when the page was all that was left on screen.
void showPanelIfHidden() {
    // Both hooks must be set: without panelShown there is no telling whether the panel is hidden,
    // and it is left as it is.
    const service::Hooks& h = service::hooks();
    if (h.panelShown && !h.panelShown() && h.showPanel) h.showPanel();
}

// A picture of the settings when it loads, else the framed text the panel's own picture
// links show.
void setPicture(QLabel* image, const QString& file, const QString& fallback) {
    image->setFrameShape(QFrame::Box);
    image->setAlignment(Qt::AlignCenter);
    // A missing or unreadable file gives a null pixmap, which leads to the fallback text just as
    // an empty name does.
    const QPixmap picture(file);
    if (!file.isEmpty() && !picture.isNull()) {
        // Scales to the label's present size, so the label must be placed before this is called.
        // The proportions are kept: a square picture in a label of 3000 by 1380 twips comes out
        // about 1380 by 1380, centred.
        image->setPixmap(picture.scaled(image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        return;
    }
    image->setText(fallback);
    // Image1 passes an empty fallback, so without a picture it stays a bare frame with no tint.
    if (!fallback.isEmpty()) ui::setBackColor(image, 0xF0E0C0);
}

} // namespace

Form9016::Form9016() : ui::Form(QStringLiteral("Form9016")) {
    const service::PromotionSettings s = service::promotionSettings();
    setCaption(s.serviceName);
    // Needed for Form_MouseMove to run while no button is pressed; otherwise the links would stay
    // bold after the pointer has left them.
    setMouseTracking(true);
    Label1 = ui::makeLabel(this, QStringLiteral("Label1"), s.serviceName, 480, 360, 7200, 600);
    QFont headline = Label1->font();
    headline.setPointSize(headline.pointSize() + 6);
    headline.setBold(true);
    Label1->setFont(headline);
    Label2 = ui::makeLink(this, QStringLiteral("Label2"), QStringLiteral("1、免费注册地址"), 720, 1320, 4200, 360);
    Label3 = ui::makeLink(this, QStringLiteral("Label3"), QStringLiteral("2、注册后免费登录地址"), 720, 1920, 4200, 360);
    for (ui::LinkLabel* link : {Label2, Label3}) {
        ui::setForeColor(link, 0xFF0000);
        link->setCursor(Qt::PointingHandCursor);
        // Entering only sets the bold; taking it off is left to the window's own mouse move. The
        // pointer is captured by value because the loop variable ends with each pass.
        link->onEnter = [link] { ui::setBold(link, true); };
    }
    Label2->onClick = [this] { Label2_Click(); };
    Label3->onClick = [this] { Label3_Click(); };
    Label4 = ui::makeLabel(this, QStringLiteral("Label4"), QStringLiteral("提示：注册完成后请使用第二步的登录地址登录。"), 720, 2640, 7200, 360);
    setTwipsSize(8160, 3480);
}

void Form9016::Form_Load() {
    // the panel waits in the task bar while the page is open
    if (service::hooks().minimisePanel) service::hooks().minimisePanel();
}

void Form9016::Label2_Click() {
    // The setting holds the whole address, so the path argument is empty.
    app::openSiteLink(ui::facadeTalk(), service::promotionSettings().registrationAddress, QString(), QStringLiteral("免费注册地址"));
}

void Form9016::Label3_Click() {
    app::openSiteLink(ui::facadeTalk(), service::loginAddress(service::promotionSettings()), QString(), QStringLiteral("免费登录地址"));
}

void Form9016::Form_MouseMove() {
    ui::setBold(Label2, false);
    ui::setBold(Label3, false);
}

void Form9016::mouseMoveEvent(QMouseEvent* e) {
    Form_MouseMove();
    ui::Form::mouseMoveEvent(e);
}

Form9010::Form9010() : ui::Form(QStringLiteral("Form9010")) {
    const service::PromotionSettings s = service::promotionSettings();
    setCaption(s.serviceName);
    Image1 = ui::makeLabel(this, QStringLiteral("Image1"), QString(), 240, 240, 3000, 3000);
    Image2 = ui::makeLink(this, QStringLiteral("Image2"), QString(), 3480, 240, 3000, 1380);
    Image3 = ui::makeLink(this, QStringLiteral("Image3"), QString(), 3480, 1860, 3000, 1380);
    // value() gives an empty name when the list is shorter than three, so a missing entry ends in
    // the fallback instead of an index out of range.
    setPicture(Image1, s.pictures.value(0), QString());
    setPicture(Image2, s.pictures.value(1), QStringLiteral("产品介绍"));
    setPicture(Image3, s.pictures.value(2), QStringLiteral("免费注册"));
    for (ui::LinkLabel* link : {Image2, Image3}) link->setCursor(Qt::PointingHandCursor);
    Image2->onClick = [this] { Image2_Click(); };
    Image3->onClick = [this] { Image3_Click(); };
    setTwipsSize(6720, 3480);
}

void Form9010::Image2_Click() {
    app::openSiteLink(ui::facadeTalk(), app::downloadServer(), service::kProductSlides, QStringLiteral("产品介绍"));
    showFloatingButton();
}

void Form9010::Image3_Click() {
    app::openSiteLink(ui::facadeTalk(), service::promotionSettings().registrationAddress, QString(), QStringLiteral("免费注册地址"));
    showFloatingButton();
}

void Form9010::Form_QueryUnload(int& cancel, int unloadMode) {
    Q_UNUSED(cancel);
    Q_UNUSED(unloadMode);
    showPanelIfHidden();
}

Form9300::Form9300() : ui::Form(QStringLiteral("Form9300")) {
    const service::PromotionSettings s = service::promotionSettings();
    setCaption(QStringLiteral("审计、验资、造价咨询服务"));
    // The page grows with its texts, 480 twips a line. Three texts stand at 360, 840 and 1320,
    // which leaves top at 1800, the link at 1920 and the window 2760 high; with no texts the link
    // is at 480 and the height 1320.
    double top = 360;
    int n = 1;
    for (const QString& line : s.firmTexts) {
        QLabel* l = ui::makeLabel(this, QStringLiteral("Label%1").arg(n++), line, 480, top, 8400, 360);
        l->setWordWrap(true);
        texts << l;
        top += 480;
    }
    Label67 = ui::makeLink(this, QStringLiteral("Label67"), QStringLiteral("访问网站了解详情"), 480, top + 120, 4200, 360);
    ui::setForeColor(Label67, 0xFF0000);
    Label67->setCursor(Qt::PointingHandCursor);
    Label67->onClick = [this] { Label67_Click(); };
    setTwipsSize(9360, top + 960);
}

void Form9300::Label67_Click() { app::openSiteLink(ui::facadeTalk(), app::makerSite(), QStringLiteral("/"), QStringLiteral("墨枢财务官网")); }

void Form9300::Form_QueryUnload(int& cancel, int unloadMode) {
    Q_UNUSED(cancel);
    Q_UNUSED(unloadMode);
    // Does not ask whether the panel is already showing, unlike showPanelIfHidden.
    if (service::hooks().showPanel) service::hooks().showPanel();
}

} // namespace serviceui
