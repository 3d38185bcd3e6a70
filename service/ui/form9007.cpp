/*
 * Builds a column of links that take the user to sheets, panel tabs, options or web pages, and
 * each link click minimises the page before its target opens. Sheet links share sheetLink, which
 * brings the page back when the jump fails. The other links run a hook or open a web page and
 * leave the page minimised. Unloading hands control back to the panel.
 */
#include "service/ui/form9007.h"

#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "service/hooks.h"
#include "service/ui/pages.h"

#include <QLabel>
#include <QPushButton>

namespace serviceui {

namespace {
const QString kBreak = QStringLiteral("\n");
} // namespace

Form9007::Form9007() : LinkPage(QStringLiteral("Form9007"), LinkHighlight::Blue) {
    setCaption(QStringLiteral("首次使用功能导航  （新手提示）"));
    Label1 = ui::makeLabel(this, QStringLiteral("Label1"), QStringLiteral("    常 用 操 作 导 航"), 360, 240, 12600, 360);
    QFont title = Label1->font();
    title.setPointSizeF(title.pointSizeF() * 1.3);
    title.setBold(true);
    Label1->setFont(title);
    // Running top of the next row. The ten links take it from 840 to 840 + 10 × 480 = 5640, where
    // Label13 goes; the button follows at 6240, and the window height becomes 6240 + 840 = 7080.
    double top = 840;
    // The order of the calls is the order on screen, because each call advances top; that is why
    // Label11 comes before Label8. top is captured by reference for use during construction, while
    // the click lambda copies the member pointer because it outlives this constructor.
    auto link = [this, &top](const QString& name, const QString& caption, void (Form9007::*click)()) {
        ui::LinkLabel* l = addLink(name, caption, 360, top, 12600, 300, [this, click] { (this->*click)(); });
        // Captions ending in kBreak have an empty second line. Top alignment keeps their text at
        // the same height as that of the captions without one.
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        top += 480;
        return l;
    };
    Label2 = link(QStringLiteral("Label2"),
                  QStringLiteral("1、会计凭证 __ 录入、修改、删除  __ 在excel账套文件的凭证表中录入、修改或通过删除行来删除凭证 ·······  => 点击转到录入位置") + kBreak,
                  &Form9007::Label2_Click);
    Label3 = link(QStringLiteral("Label3"),
                  QStringLiteral("2、会计科目 __ 增加、减少、编辑  __ 在excel账套文件的科目设置表中通过插入或删除行实现增加或删除科目 ····  => 点击转到录入位置") + kBreak,
                  &Form9007::Label3_Click);
    Label4 = link(QStringLiteral("Label4"),
                  QStringLiteral("__ 录入账套启用年初余额 __ 在科目设置表中的期初借方、期初借方位置录入 ·············  => 点击转到录入位置") + kBreak,
                  &Form9007::Label4_Click);
    Label5 = link(QStringLiteral("Label5"),
                  QStringLiteral("__ 设置数量金额核算、外币核算 __ 在科目设置表中的“是否数量金额核算”列、“是否外币核算”列设置   => 点击转到设置位置") + kBreak,
                  &Form9007::Label5_Click);
    Label6 = link(QStringLiteral("Label6"),
                  QStringLiteral("3、明细账、总账  __ 可以按年按多种格式查看 __ 使用本墨枢财务软件的主窗体中账簿标签下科目选择列框点击查看 ·· => 点击转到查看界面") + kBreak,
                  &Form9007::Label6_Click);
    Label7 = link(QStringLiteral("Label7"),
                  QStringLiteral("4、余额表、报表  __ 按选择期间点击即可查看 __ 使用本墨枢财务软件的主窗体中报表标签下各功能按钮点击查看 ··· => 点击转到查看界面") + kBreak,
                  &Form9007::Label7_Click);
    Label11 = link(QStringLiteral("Label11"),
                   QStringLiteral("5、附件图片上传  __ 可以通过上传对应凭证的附件照片、图片或扫描件，以便在查询凭证时查看电子版附件内容 ···· => 点击转到功能介绍"),
                   &Form9007::Label11_Click);
    Label8 = link(QStringLiteral("Label8"),
                  QStringLiteral("6、更多设置选项  __ 使用本墨枢财务软件的主窗体中设置标签下的各种功能 ···················· => 点击转到设置页面"),
                  &Form9007::Label8_Click);
    Label9 = link(QStringLiteral("Label9"),
                  QStringLiteral("7、更多软件功能  __ 可以通过下载本软件word版详细使用教程了解 ························ => 点击转到下载页面") + kBreak,
                  &Form9007::Label9_Click);
    Label10 = link(QStringLiteral("Label10"),
                   QStringLiteral("__ 设置科目的辅助核算功能  ··································   => 点击查看在线帮助") + kBreak,
                   &Form9007::Label10_Click);
    Label13 = ui::makeLabel(this, QStringLiteral("Label13"),
                            QStringLiteral("8、账套启用年度  __ 用户在凭证表中录入的第一张凭证的日期的年度，就是账套启用年度，无需额外设置，未录入时软件默认显示当前年度。"),
                            360, top, 12600, 300);
    top += 600;
    Command1 = ui::makeButton(this, QStringLiteral("Command1"), QStringLiteral("关闭本页"), 5520, top, 1800, 480);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    setTwipsSize(13440, top + 840);
}

void Form9007::minimise() {
    // Adds the minimised bit and keeps the others, so a maximised page is still maximised when it
    // comes back.
    setWindowState(windowState() | Qt::WindowMinimized);
    // in the hidden panel's place the floating button is the way back to the page
    if (standsInForPanel() && service::hooks().showFloatingButton) service::hooks().showFloatingButton();
}

// Minimises first, then follows the link inside ui::runCommand. result lives outside the lambda so
// that it can be read afterwards. A failed command and a stop text both bring the page back;
// success puts the spreadsheet in front.
void Form9007::sheetLink(service::SheetLink link) {
    minimise();
    service::SheetLinkResult result;
    const bool ran = ui::runCommand([&] { result = service::followSheetLink(app::attachedWorkbook(), link); });
    if (!ran || !result.stop.isEmpty()) {
        // the page comes back with the reason
        setWindowState(windowState() & ~Qt::WindowMinimized);
        // The stop text is shown only if the command ran, since otherwise result may never have
        // been assigned.
        if (ran) ui::MsgBox(result.stop, ui::vbOKOnly | ui::vbSystemModal);
        return;
    }
    app::bringSpreadsheetToFront();
    // Only these two links go on to show the active cell; the voucher and chart links end with the
    // spreadsheet in front.
    const bool toCell = link == service::SheetLink::Openings || link == service::SheetLink::QuantityCurrency;
    if (toCell && service::hooks().showActiveCell) service::hooks().showActiveCell();
}

void Form9007::Label6_Click() {
    minimise();
    app::runHook(ui::facadeTalk(), service::hooks().showLedgerTab, QStringLiteral("账簿"));
}

void Form9007::Label7_Click() {
    minimise();
    app::runHook(ui::facadeTalk(), service::hooks().showReportTab, QStringLiteral("报表"));
}

void Form9007::Label8_Click() {
    minimise();
    app::runHook(ui::facadeTalk(), app::panelHooks().optionsWindow, QStringLiteral("常用选项或设置"));
}

void Form9007::Label9_Click() {
    minimise();
    app::openSiteLink(ui::facadeTalk(), app::helpSite(), QStringLiteral("/jc.rar"), QStringLiteral("word版详细使用教程"));
    // Asks for the floating button whether or not the page stands in for the panel. When it does,
    // minimise has already called the same hook, so the hook must bear being called twice.
    app::runHook(ui::facadeTalk(), service::hooks().showFloatingButton, QStringLiteral("悬浮按钮"));
}

void Form9007::Label10_Click() {
    minimise();
    app::openSiteLink(ui::facadeTalk(), app::howToSite(), QStringLiteral("/article/154b463113fbf228ca8f41ba.html"), QStringLiteral("辅助核算在线帮助"));
}

void Form9007::Label11_Click() {
    minimise();
    app::openConfiguredLink(ui::facadeTalk(), app::shopPage(), app::kShopPageLink, QStringLiteral("附件图片上传功能介绍"));
}

void Form9007::Command1_Click() { Unload(); }

void Form9007::Form_Unload(int& cancel) {
    // cancel stays as it came, so this page does not hold up its own closing.
    Q_UNUSED(cancel);
    returnToPanel();
}

} // namespace serviceui
