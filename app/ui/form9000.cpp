#include "app/ui/form9000.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/core/environment.h"
#include "app/core/hooks.h"
#include "app/ui/form9001.h"
#include "app/ui/form9002.h"
#include "app/ui/opening.h"
#include "app/ui/ownband.h"
#include "platform/sheet/model.h"
#include "platform/sys/paths.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"
#include "sheetlayout/macros.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QMouseEvent>
#include <QShowEvent>
#include <QPainter>
#include <QWindowStateChangeEvent>

#include <algorithm>

using ui::LinkLabel;

namespace {

LinkLabel* tab(QWidget* parent, const QString& name, const QString& caption, double left) {
    LinkLabel* l = ui::makeLink(parent, name, caption, left, 165, 1200, 360);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(18);
    f.setBold(true);
    l->setFont(f);
    ui::setForeColor(l, 0xFF0000);
    return l;
}

} // namespace

PanelWidthGrip::PanelWidthGrip(QWidget* panel, int narrowest, int widest)
    : QWidget(panel), narrowest_(narrowest), widest_(widest) {
    setObjectName(QStringLiteral("widthGrip"));
    setFixedSize(14, 14);
    setCursor(Qt::SizeHorCursor);
    setToolTip(QStringLiteral("拖动加宽窗口"));
    place();
}

void PanelWidthGrip::place() {
    move(parentWidget()->width() - width(), parentWidget()->height() - height());
    raise();
}

void PanelWidthGrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QColor(128, 128, 128));
    for (int i = 4; i < width(); i += 4) p.drawLine(width() - 1, i, i, height() - 1);
}

void PanelWidthGrip::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    startX_ = qRound(e->globalPosition().x());
    startWidth_ = requested_ = parentWidget()->width();
    // the width is free while the hand holds the grip
    parentWidget()->setMinimumWidth(narrowest_);
    parentWidget()->setMaximumWidth(widest_);
}

void PanelWidthGrip::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton) || startX_ < 0) return;
    requested_ = std::clamp(startWidth_ + qRound(e->globalPosition().x()) - startX_, narrowest_, widest_);
    parentWidget()->resize(requested_, parentWidget()->height());
}

void PanelWidthGrip::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || startX_ < 0) return;
    startX_ = -1;
    parentWidget()->setFixedWidth(requested_);
}

Form9000::Form9000() : ui::Form(QStringLiteral("Form9000")) {
    setCaption(app::defaultMainCaption());
    ui::setBackColor(this, 0xE0E0E0);
    // A fixed width, whatever else asks the panel to widen: the development commands stand
    // beyond it, reached by the user's own hand through the grip (widthGrip).
    setFixedWidth(ui::twips(9600));
    setTwipsSize(9600, 4800);
    setMouseTracking(true);

    Label2 = tab(this, QStringLiteral("Label2"), QStringLiteral(" 凭证"), 720);
    Label7 = tab(this, QStringLiteral("Label7"), QStringLiteral(" 账簿"), 2040);
    Label6 = tab(this, QStringLiteral("Label6"), QStringLiteral(" 报表"), 3405);
    Label8 = tab(this, QStringLiteral("Label8"), QStringLiteral(" 设置"), 4800);
    Label54 = tab(this, QStringLiteral("Label54"), QStringLiteral(" 固资"), 6120);
    Label3 = tab(this, QStringLiteral("Label3"), QStringLiteral(" 帮助"), 7470);
    tabs_ = {Label2, Label7, Label6, Label8, Label54, Label3};
    // The voucher tab is selected when the panel opens.
    ui::setBackColor(Label2, 0x80C0FF);
    for (LinkLabel* t : tabs_) {
        // Over a transparent tab: the hover colour; a selected or highlighted tab keeps its look.
        t->onEnter = [t] {
            if (ui::backStyle(t) == 0) {
                ui::setBackStyle(t, 1);
                ui::setBackColorOnly(t, 0xFFC0C0);
            }
        };
    }
    Label2->onClick = [this] { Label2_Click(); };
    Label7->onClick = [this] { Label7_Click(); };
    Label6->onClick = [this] { Label6_Click(); };
    Label8->onClick = [this] { Label8_Click(); };
    Label54->onClick = [this] { Label54_Click(); };
    Label3->onClick = [this] { Label3_Click(); };

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    ui::placeTwips(Line1, 60, 540, 9140, 30);
    ui::setBackColor(Line1, 0x80C0FF);

    Image2 = ui::makeLink(this, QStringLiteral("Image2"), QStringLiteral("收起"), 8640, 120, 585, 405);
    Image2->setToolTip(QStringLiteral("点击收起界面"));
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setFrameShape(QFrame::Box);
    Image2->onClick = [this] { Image2_Click(); };

    buildVoucherPage();
    buildLedgerPage();
    buildReportPage();
    buildSettingsPage();
    buildFixedAssetAndHelpPages();
    buildDevelopmentCommands();
    refreshAvailability();
    int right = 0;
    for (QWidget* w : {Command21, Command24, Command28, Command23, Command30, Command26, Command18})
        right = std::max(right, w->geometry().right());
    widthGrip = new PanelWidthGrip(this, ui::twips(9600), right + ui::twips(120));

    // The user brings another account set forward in its sheet window without touching the
    // panel: the page's buttons and boxes follow it all the same.
    auto* follow = new QTimer(this);
    follow->setInterval(300);
    connect(follow, &QTimer::timeout, this, [this] {
        if (!QApplication::activeModalWidget() && !(windowState() & Qt::WindowMinimized)) followActiveAccountSet();
    });
    follow->start();
    ui::followSheetWindows(this);
}

void Form9000::Form_Initialize() {
    // The running spreadsheet application holds the account set when one is open.
    if (app::startupAttach() == app::StartupResult::NoWorkbook) {
        ui::form<Form9002>().Show();
        ui::form<Form9000>().Hide();   // loads the panel, hidden
        return;
    }
    ui::form<Form9001>().Show();
    app::showMainPanel();
}

void Form9000::Form_Load() {
    auto& st = app::state();
    savedPanelTop = static_cast<qint16>(qRound(Top()));
    setPanelTopmost(true);
    setTwipsSize(9600, 4800);

    struct Place { QWidget* w; double left, top; };
    const Place places[] = {
        {Label5, 720, 1000}, {Label41, 720, 1360}, {Label42, 720, 1720}, {Label53, 720, 2080},
        {Label58, 720, 2440}, {Label71, 720, 2800}, {Label77, 720, 3160},
        {Label80, 2880, 1000}, {Label81, 2880, 1360}, {Label82, 2880, 1720},
        {Label60, 4620, 950}, {Label62, 4620, 1670}, {Label63, 4620, 2030}, {Label78, 4620, 3315},
        {Text6, 2965, 3405}, {Text9, 2940, 3315},
    };
    for (const Place& p : places) {
        p.w->move(ui::twips(p.left), ui::twips(p.top));
        p.w->show();
    }
    Text6->raise();
    Label67->move(ui::twips(4950), ui::twips(3850));

    ui::tryStep([] { app::AttachSpreadsheet(); });
    sheet::Workbook* wb = st.link.g_workbook;
    const app::QuietChanges quiet(wb);
    setCaption(app::mainCaption(wb));
    ui::tryStep([] { app::LoadCodeStructure(); });
    if (wb) app::hideSettingsSheets(*wb);
    st.params.g_workDrive = sys::workDrive();
    centreOnScreen();

    // Installed programs known to disturb the workbook macros.
    ui::tryStep([this] {
        const auto findings = app::analyseInstalledPrograms(app::installedProgramsText(app::installedPrograms()));
        loadWarnings = app::startupWarnings(findings);
        for (const QString& w : loadWarnings) ui::MsgBox(w, ui::vbOKOnly | ui::vbSystemModal);
    });
}

void Form9000::mouseMoveEvent(QMouseEvent* e) {
    ui::Form::mouseMoveEvent(e);
    // Only the bare window resets: a move over a control is that control's own.
    if (!childAt(e->position().toPoint())) Form_MouseMove();
}

void Form9000::resizeEvent(QResizeEvent* e) {
    ui::Form::resizeEvent(e);
    if (widthGrip) widthGrip->place();
}

void Form9000::leaveEvent(QEvent* e) {
    ui::Form::leaveEvent(e);
    // A pointer that leaves the panel over a control would otherwise leave it highlighted.
    Form_MouseMove();
}

void Form9000::changeEvent(QEvent* e) {
    ui::Form::changeEvent(e);
    // The panel is never maximised.
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized))
        QTimer::singleShot(0, this, [this] { setWindowState(windowState() & ~Qt::WindowMaximized); });
    // Brought back (restored by the floating button or clicked to the front): the page follows
    // the account set now in front.
    const bool restored = e->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized);
    if (restored || (e->type() == QEvent::ActivationChange && isActiveWindow()))
        QTimer::singleShot(0, this, [this] { followActiveAccountSet(); });
}

void Form9000::showEvent(QShowEvent* e) {
    ui::Form::showEvent(e);
    QTimer::singleShot(0, this, [this] { followActiveAccountSet(); });
}

bool Form9000::followActiveAccountSet() {
    sheet::Workbook* active = app::spreadsheetApplication().ActiveWorkbook();
    // compared only, never read: the book may have closed since
    if (!isVisible() || !app::isAccountSetWorkbook(active) || active == pageBook_) return false;
    switch (page_) {
    case ReportPage:
        ui::tryStep([] { app::AttachSpreadsheet(); });
        Label6_Click();
        return true;
    case LedgerPage:
        attachInFront();
        Label7_Click();
        return true;
    case SettingsPage:
        ui::tryStep([] { app::AttachSpreadsheet(); });
        reloadSettingsBoxes();
        return true;
    default:
        // the other pages show nothing of the book
        pageBook_ = active;
        return false;
    }
}

void Form9000::Form_QueryUnload(int& cancel, int unloadMode) {
    Q_UNUSED(unloadMode);
    auto& link = app::state().link;
    sheet::Workbook* wb = link.g_workbook;
    // The floating button's position stays with the account set. When nothing else changed
    // the workbook, those two cells are saved at once; otherwise they go with the user's
    // answer below. A set opened read-only, one not saved to its file yet (a copy) and one
    // another window saved over since keep no position: no question for it, nothing written.
    if (wb && wb == app::attachedWorkbook() && ui::isLoaded<Form9001>() && !wb->ReadOnly() && QFileInfo::exists(wb->FullName())
        && !wb->changedOnDisk()) {
        const bool wasSaved = wb->Saved();
        const Form9001& button = ui::form<Form9001>();
        if (ui::tryStep([&] { app::saveFloatingPosition(*wb, qRound(button.Top()), qRound(button.Left())); }) && wasSaved)
            ui::tryStep([&] { wb->Save(); });
    }
    // Closing ends the program: nothing unsaved may be lost on the way.
    if (!app::askToSaveOpenWorkbooks()) cancel = 1;
}

void Form9000::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    app::endProgram();
}

void Form9000::Command16_Click() {
    app::runHook(ui::facadeTalk(), app::panelHooks().incomeDetail, QStringLiteral("收支明细表"));
}

void Form9000::Command21_Click() {
    ui::MsgBox(app::spreadsheetApplication().Version(), ui::vbOKOnly | ui::vbSystemModal);
}

void Form9000::Command24_Click() {
    const int n = layout::workbookMacroLineCount(app::spreadsheetApplication());
    ui::MsgBox(QString::number(n), ui::vbOKOnly | ui::vbSystemModal);
    if (n > 0) {
        ui::MsgBox(QStringLiteral("文件中有宏程序"), ui::vbOKOnly | ui::vbSystemModal);
        // the workbooks live in this process: ending must not drop their unsaved edits
        if (app::askToSaveOpenWorkbooks()) app::endProgram();
        return;
    }
    ui::MsgBox(QStringLiteral("文件中未找到宏，可能excel文件中的宏代码已经被杀毒软件视为风险自动误删除，请卸载当前电脑上的360安全卫士和电脑管家。卸载完成后按下一步出现的升级提示，升级excel模板文件，升级后会生成一个新的excel数据文件，请使用新的文件录入数据。"),
               ui::vbOKOnly | ui::vbSystemModal);
}
