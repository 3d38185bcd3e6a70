/*
 * Builds a two-tab help window and turns the five buttons on its first tab into site links and
 * hook calls. The constructor makes the controls, fills in the program folder, the contact and the
 * account name, then wires the buttons; Form_Load sets the width, the tab and the position. Two of
 * the handlers hide the panel before they act. Form_Unload calls returnToPanel, which is the way
 * back to the main window after that.
 */
#include "service/ui/form9912.h"

#include "app/core/hooks.h"
#include "platform/sys/paths.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/twips.h"
#include "service/hooks.h"
#include "service/ui/pages.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace serviceui {

namespace {

void hidePanel() {
    if (service::hooks().hidePanel) service::hooks().hidePanel();
}

} // namespace

Form9912::Form9912() : ui::Form(QStringLiteral("Form9912")) {
    setCaption(QStringLiteral("  软件售后服务及问题处理流程："));
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    ui::placeTwips(SSTab1, 120, 120, 13095, 8295);
    auto* tab0 = new QWidget;
    auto* tab1 = new QWidget;
    SSTab1->addTab(tab0, QStringLiteral("  免费售后流程  "));
    SSTab1->addTab(tab1, QStringLiteral("  收费售后范围  "));

    // Both helpers fix the height, 300 twips for a label and 420 for a button, so the calls below
    // vary just parent, name, text, position and width.
    auto label = [](QWidget* tab, const QString& name, const QString& text, double left, double top, double width) {
        return ui::makeLabel(tab, name, text, left, top, width, 300);
    };
    auto button = [](QWidget* tab, const QString& name, const QString& text, double left, double top, double width) {
        return ui::makeButton(tab, name, text, left, top, width, 420);
    };
    Label21 = label(tab0, QStringLiteral("Label21"), QStringLiteral("以下步骤，是用户遇到使用问题后联系售后前必须要做的，这将有助于用户更快的解决问题。"), 360, 240, 12000);
    Label22 = label(tab0, QStringLiteral("Label22"),
                    QStringLiteral("一、先复制一份账套文件留作备份，账套文件在程序文件夹：") + QDir::toNativeSeparators(sys::programFolder()),
                    360, 720, 12000);
    Label23 = label(tab0, QStringLiteral("Label23"), QStringLiteral("二、如果是软件不会用，请先查看以下使用视频，或直接下载word版使用手册。"), 360, 1200, 12000);
    Command7 = button(tab0, QStringLiteral("Command7"), QStringLiteral("软件演示、视频教程"), 1080, 1620, 2895);
    Command8 = button(tab0, QStringLiteral("Command8"), QStringLiteral("下载使用手册"), 4320, 1620, 2895);
    Label24 = label(tab0, QStringLiteral("Label24"), QStringLiteral("三、如果软件基本会用，在使用中遇到了一些之前没有的问题或异常情况，按以下顺序："), 360, 2280, 12000);
    Label25 = label(tab0, QStringLiteral("Label25"),
                    QStringLiteral("        1、（1）对excel数据文件进行数据检查，及文件升级，（2）升级文件夹中的小白雀软件到最新版。"), 360, 2700, 12000);
    Command9 = button(tab0, QStringLiteral("Command9"), QStringLiteral("数据检查及excel文件升级"), 1080, 3120, 2895);
    Command10 = button(tab0, QStringLiteral("Command10"), QStringLiteral("墨枢软件升级"), 4320, 3120, 2895);
    Label26 = label(tab0, QStringLiteral("Label26"),
                    QStringLiteral("        2、本软件自带表格窗口打开账套文件，不需要安装或升级office、wps办公软件。"), 360, 3720, 12000);
    Label27 = label(tab0, QStringLiteral("Label27"), QStringLiteral("四、觉得软件好用，可以帮忙写下评论在本店。"), 360, 4200, 12000);
    Label28 = label(tab0, QStringLiteral("Label28"), QStringLiteral("五、如果觉得本软件好用，也可以顺便分享下本软件介绍信息到qq空间："), 360, 4680, 7800);
    Command11 = button(tab0, QStringLiteral("Command11"), QStringLiteral("分享到qq空间"), 8280, 4620, 2295);
    // an unset contact would leave the sentence ending in a colon with nothing after it
    const QString contact = app::supportContact().trimmed();
    Label30 = label(tab0, QStringLiteral("Label30"),
                    contact.isEmpty() ? QStringLiteral("六、以上处理后仍有问题，请联系售后（本机尚未设置售后联系方式）。")
                                      : QStringLiteral("六、以上处理后仍有问题，直接联系售后免费解决：") + contact,
                    360, 5280, 12000);
    Label1 = label(tab0, QStringLiteral("Label1"), QStringLiteral("    祝使用愉快，介绍新用户购买有奖励。"), 360, 5880, 12000);
    // Both labels are made even when no account is set, so the two pointers are valid either way
    // and the check below only has to hide them.
    Label4 = label(tab0, QStringLiteral("Label4"), QStringLiteral("本软件新增加微信公众号：") + app::wechatAccount(), 360, 6600, 12000);
    Label5 = label(tab0, QStringLiteral("Label5"), QStringLiteral("关注后输入关键字即可查看使用技能及解决方案"), 360, 7020, 12000);
    if (app::wechatAccount().trimmed().isEmpty()) {
        // no account to follow: the two lines about it would name none
        Label4->hide();
        Label5->hide();
    }

    Label16 = label(tab1, QStringLiteral("Label16"), QStringLiteral("    本软件免费售后的原则是告诉用户如何做，不是代替用户做。"), 360, 480, 12000);
    Label17 = label(tab1, QStringLiteral("Label17"),
                    QStringLiteral("    告诉用户如何做后，用户不明白的具体操作可以免费咨询售后，咨询售后后仍然不能自行完成的，售后可以负责处理。"), 360, 1080, 12000);
    Label18 = label(tab1, QStringLiteral("Label18"), QStringLiteral("    不按之前免费售后处理流程预先处理的，售后会适当收费"), 360, 1680, 12000);
    Label2 = label(tab1, QStringLiteral("Label2"), QStringLiteral("不愿意或没时间按售后要求操作，需要售后直接代用户操作处理的，会根据情况收费。"), 840, 2160, 11500);
    Label3 = label(tab1, QStringLiteral("Label3"), QStringLiteral("财务不太熟练，非软件原因，出现问题后需要售后来找问题的。"), 840, 2580, 11500);
    Label19 = label(tab1, QStringLiteral("Label19"),
                    QStringLiteral("    收费售后的目的是督促用户尽量学会免费自行动手处理问题，另一方面是避免用户不听售后建议不认同售后指导。"), 360, 3180, 12000);
    Label20 = label(tab1, QStringLiteral("Label20"), QStringLiteral("    首次使用本软件的，可以直接联系售后远程演示或指导。"), 360, 3780, 12000);

    // The table copies the button pointers, so it has to come after the buttons are made. A new
    // button needs a row here, or its click does nothing.
    const std::pair<QPushButton*, void (Form9912::*)()> clicks[] = {{Command7, &Form9912::Command7_Click},
                                                                     {Command8, &Form9912::Command8_Click},
                                                                     {Command9, &Form9912::Command9_Click},
                                                                     {Command10, &Form9912::Command10_Click},
                                                                     {Command11, &Form9912::Command11_Click}};
    // The init capture copies the member pointer into the lambda, because the table is gone once
    // the constructor returns. With this as the context object, Qt drops the connections when the
    // form is destroyed.
    for (const auto& [b, f] : clicks) connect(b, &QPushButton::clicked, this, [this, f = f] { (this->*f)(); });
    setTwipsSize(13455, 8655);
}

// Each load starts on the first tab, whichever was open before. The width goes back to 13455 twips
// while the current height is kept, and centring comes last so that it works with the final size.
void Form9912::Form_Load() {
    setTwipsSize(13455, twipsHeight());
    SSTab1->setCurrentIndex(0);
    centreOnScreen();
}

void Form9912::Command7_Click() { app::openSiteLink(ui::facadeTalk(), app::helpSite(), QStringLiteral("/9000052.htm"), Command7->text()); }

// The panel is hidden before the link is opened, and the floating button is asked for afterwards.
// Nothing here shows the panel again; that is left to Form_Unload.
void Form9912::Command8_Click() {
    hidePanel();
    app::openSiteLink(ui::facadeTalk(), app::helpSite(), QStringLiteral("/jc.rar"), QStringLiteral("使用手册"));
    app::runHook(ui::facadeTalk(), service::hooks().showFloatingButton, QStringLiteral("悬浮按钮"));
}

// Hides the panel as Command8_Click does, but asks for no floating button afterwards.
void Form9912::Command9_Click() {
    hidePanel();
    app::runHook(ui::facadeTalk(), app::panelHooks().dataCheck, Command9->text());
}

void Form9912::Command10_Click() {
    const QString notice = QStringLiteral(
        "本功能是对账务系统文件夹中的小白雀标志的软件进行升级，升级前会自动关闭本软件（excel文件请一直保持打开状态不要关闭），"
        "并打开一个专门的升级界面，请按界面提示进行操作即可。升级完成后有提示，完成后请重新打开本软件即可使用。");
    const auto& upgrade = service::hooks().runUpgrade;
    // A lambda around an unset hook would still test as set, so an empty function is passed
    // instead and runHook can tell the two apart. The lambda holds notice and upgrade by
    // reference, so it must run before this handler returns.
    app::runHook(ui::facadeTalk(), upgrade ? std::function<void()>([&] { upgrade(notice); }) : std::function<void()>(), Command10->text());
}

void Form9912::Command11_Click() { app::openSiteLink(ui::facadeTalk(), app::downloadServer(), QStringLiteral("/goto.html"), Command11->text()); }

// Leaves cancel alone, so this page does not hold up its own closing. returnToPanel acts only when
// the panel is reported hidden and a workbook is attached.
void Form9912::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    returnToPanel();
}

} // namespace serviceui
