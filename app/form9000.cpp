/*
 * Builds the main panel, decides at start-up which window comes up, and ends the program when the
 * panel closes. The constructor creates the controls, with those of the voucher page hidden at
 * 0,0; Form_Load then places them, attaches the spreadsheet and takes the caption from the
 * workbook. The attached workbook is shared through AppState's link and may be null, so later
 * steps test it. On closing, Form_QueryUnload stores the floating button's position before it asks
 * about unsaved workbooks, and can cancel; Form_Unload ends the program, so saving has to be done
 * by then.
 */
#include "app/form9000.h"

#include "app/appstate.h"
#include "app/attach.h"
#include "app/codestructure.h"
#include "app/controls.h"
#include "app/environment.h"
#include "app/form9001.h"
#include "app/form9002.h"
#include "app/hooks.h"
#include "app/macros.h"
#include "app/opening.h"
#include "platform/sheet/model.h"
#include "platform/sys/paths.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errortrap.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"

#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindowStateChangeEvent>

using app::LinkLabel;

namespace {

LinkLabel* tab(QWidget* parent, const QString& name, const QString& caption, double left) {
    LinkLabel* l = app::makeLink(parent, name, caption, left, 165, 1200, 360);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(18);
    f.setBold(true);
    l->setFont(f);
    // Colour numbers are in blue-green-red order: 0xFF0000 is pure blue, just as 0xFFC0C0 below is
    // light blue.
    app::setForeColor(l, 0xFF0000);
    return l;
}

} // namespace

Form9000::Form9000() : ui::Form(QStringLiteral("Form9000")) {
    setCaption(app::defaultMainCaption());
    app::setBackColor(this, 0xE0E0E0);
    setTwipsSize(9600, 4800);

    Label2 = tab(this, QStringLiteral("Label2"), QStringLiteral(" 凭证"), 720);
    Label7 = tab(this, QStringLiteral("Label7"), QStringLiteral(" 账簿"), 2040);
    Label6 = tab(this, QStringLiteral("Label6"), QStringLiteral(" 报表"), 3405);
    Label8 = tab(this, QStringLiteral("Label8"), QStringLiteral(" 设置"), 4800);
    Label54 = tab(this, QStringLiteral("Label54"), QStringLiteral(" 固资"), 6120);
    Label3 = tab(this, QStringLiteral("Label3"), QStringLiteral(" 帮助"), 7470);
    // The voucher tab is the selected one in the design.
    app::setBackColor(Label2, 0x80C0FF);
    // Label2 is left out, so it gets no hover colour. The enter test looks at the fill flag and
    // not at the palette, because the palette still holds the hover colour after the pointer has
    // left.
    for (LinkLabel* t : {Label7, Label6, Label8, Label54, Label3}) {
        t->onEnter = [t] { if (!t->autoFillBackground()) app::setBackColor(t, 0xFFC0C0); };
        // Clears the fill only while it is still the hover colour, so a tab that was given another
        // colour under the pointer keeps it.
        t->onLeave = [t] { if (t->palette().color(QPalette::Window) == ui::vbColor(0xFFC0C0)) t->setAutoFillBackground(false); };
    }

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    ui::placeTwips(Line1, 60, 540, 9140, 30);
    app::setBackColor(Line1, 0x80C0FF);

    Image2 = app::makeLabel(this, QStringLiteral("Image2"), QStringLiteral("▲"), 8640, 120, 585, 405);
    Image2->setToolTip(QStringLiteral("点击收起界面"));
    Image2->setAlignment(Qt::AlignCenter);

    // Size and hover behaviour only: the position stays 0,0 and the link hidden until Form_Load
    // places it. The lambdas capture the pointer by value, since the local variable is gone when
    // they run.
    auto item = [this](const QString& name, const QString& caption) {
        LinkLabel* l = app::makeLink(this, name, caption, 0, 0, 2100, 300);
        l->onEnter = [l] { app::setBold(l, true); };
        l->onLeave = [l] { app::setBold(l, false); };
        l->hide();
        return l;
    };
    Label5 = item(QStringLiteral("Label5"), QStringLiteral("1、常用设置软件升级"));
    Label41 = item(QStringLiteral("Label41"), QStringLiteral("2、打印预览选中凭证"));
    Label41->setToolTip(QStringLiteral("生成打印预览前请先在凭证表中选中要生成凭证的对应数据行，可以一次选择和生成多张。"));
    Label42 = item(QStringLiteral("Label42"), QStringLiteral("3、打开科目选择界面"));
    Label42->setToolTip(QStringLiteral("在凭证表中录入科目代码时，可以在打开的科目列表中双击选择录入。"));
    Label53 = item(QStringLiteral("Label53"), QStringLiteral("4、期末损益结转"));
    Label58 = item(QStringLiteral("Label58"), QStringLiteral("5、数据检查"));
    Label58->setToolTip(QStringLiteral("对科目设置表、凭证表中的数据进行全面的合规性检查。"));
    Label71 = item(QStringLiteral("Label71"), QStringLiteral("6、一键打印选中凭证"));
    Label71->setToolTip(Label41->toolTip());
    Label77 = item(QStringLiteral("Label77"), QStringLiteral("7、其他财务软件导入"));
    Label77->setToolTip(QStringLiteral("根据从其他财务软件导出的科目余额表和序时账，自动生成本软件账套数据。"));
    Label80 = item(QStringLiteral("Label80"), QStringLiteral("8、凭证表选项"));
    Label81 = item(QStringLiteral("Label81"), QStringLiteral("9、浪潮云会计"));
    Label82 = item(QStringLiteral("Label82"), QStringLiteral("10、凭证列表"));

    // Each link keeps its own idle colour in the leave handler, so green (0xFF00) and orange
    // (0x80FF) links both return to the right one after the shared hover colour.
    auto service = [this](const QString& name, const QString& caption, qint64 idle) {
        LinkLabel* l = app::makeLink(this, name, caption, 0, 0, 2200, 300);
        l->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        app::setBackColor(l, idle);
        l->onEnter = [l] { app::setBackColor(l, 0xFFC0C0); };
        l->onLeave = [l, idle] { app::setBackColor(l, idle); };
        l->hide();
        return l;
    };
    Label60 = service(QStringLiteral("Label60"), QStringLiteral("   软件问题处理流程"), 0xFF00);
    Label62 = service(QStringLiteral("Label62"), QStringLiteral("   墨枢财务公众号"), 0xFF00);
    Label63 = service(QStringLiteral("Label63"), QStringLiteral("   下载 Word版使用教程"), 0x80FF);
    Label78 = service(QStringLiteral("Label78"), QStringLiteral("  凭证表搜索"), 0x80FF);
    Label78->resize(ui::twips(1300), ui::twips(360));
    // Form_Load moves this link but does not show it, so it is still hidden once the panel has
    // loaded.
    Label67 = app::makeLink(this, QStringLiteral("Label67"), QStringLiteral("墨枢财务官网"), 0, 0, 2200, 300);
    Label67->setToolTip(QStringLiteral("点击打开"));
    Label67->hide();

    Text9 = new QLineEdit(this);
    Text9->setObjectName(QStringLiteral("Text9"));
    Text9->setReadOnly(true);
    ui::placeTwips(Text9, 0, 0, 1500, 360);
    Text9->hide();
    Text6 = new QLineEdit(this);
    Text6->setObjectName(QStringLiteral("Text6"));
    ui::placeTwips(Text6, 0, 0, 1440, 260);
    Text6->setFrame(false);
    Text6->hide();

    Command21 = app::makeButton(this, QStringLiteral("Command21"), QStringLiteral("版本信息"), 15720, 600, 1200, 400);
    Command24 = app::makeButton(this, QStringLiteral("Command24"), QStringLiteral("判断宏行数"), 15000, 1200, 1200, 400);
    connect(Command21, &QPushButton::clicked, this, [this] { Command21_Click(); });
    connect(Command24, &QPushButton::clicked, this, [this] { Command24_Click(); });
}

void Form9000::Form_Initialize() {
    // The running spreadsheet application holds the account set when one is open.
    if (app::startupAttach() == app::StartupResult::NoWorkbook) {
        ui::form<Form9002>().Show();
        ui::form<Form9000>().Hide();   // loads the panel, hidden
        return;
    }
    // Reached for every result other than NoWorkbook. The button is loaded here, and
    // Form_QueryUnload stores a position only when it is loaded.
    ui::form<Form9001>().Show();
    app::showMainPanel();
}

void Form9000::Form_Load() {
    auto& st = app::state();
    // Taken before centreOnScreen below, so this is the top the panel had before it was centred.
    savedPanelTop = static_cast<qint16>(qRound(Top()));
    ui::SetTopmost(this, -1);
    setTwipsSize(9600, 4800);

    struct Place { QWidget* w; double left, top; };
    const Place places[] = {
        {Label5, 720, 1000}, {Label41, 720, 1360}, {Label42, 720, 1720}, {Label53, 720, 2080},
        {Label58, 720, 2440}, {Label71, 720, 2800}, {Label77, 720, 3160},
        {Label80, 2880, 1000}, {Label81, 2880, 1360}, {Label82, 2880, 1720},
        {Label60, 4620, 950}, {Label62, 4620, 1670}, {Label63, 4620, 2030}, {Label78, 4620, 3315},
        {Text6, 2965, 3405}, {Text9, 2940, 3315},
    };
    // A control listed in the table is both moved and shown; one added to the voucher page without
    // an entry here would stay hidden at 0,0.
    for (const Place& p : places) {
        p.w->move(ui::twips(p.left), ui::twips(p.top));
        p.w->show();
    }
    // Text6 spans 2965 to 4405 across and 3405 to 3665 down, which lies inside Text9 (2940 to
    // 4440, 3315 to 3675). It has to be on top, or Text9 would cover it.
    Text6->raise();
    Label67->move(ui::twips(4950), ui::twips(3850));

    // Must come before g_workbook is read on the next line. A failed attach does not stop the
    // load; the panel then goes on with whatever the link holds, possibly null.
    ui::tryStep([] { app::AttachSpreadsheet(); });
    sheet::Workbook* wb = st.link.g_workbook;
    // Has to be a named local: it lasts until the end of the method, while an unnamed temporary
    // would be gone before the next statement.
    const app::QuietChanges quiet(wb);
    setCaption(app::mainCaption(wb));
    ui::tryStep([] { app::LoadCodeStructure(); });
    if (wb) app::hideSettingsSheets(*wb);
    st.params.g_workDrive = sys::workDrive();
    centreOnScreen();

    // Installed programs known to disturb the workbook macros.
    ui::tryStep([this] {
        // The scan runs inside a step of its own, so a failure in it does not keep the panel from
        // loading. The texts are stored first and then shown one box at a time.
        const auto findings = app::analyseInstalledPrograms(app::installedProgramsText(app::installedPrograms()));
        loadWarnings = app::startupWarnings(findings);
        for (const QString& w : loadWarnings) ui::MsgBox(w, ui::vbOKOnly | ui::vbSystemModal);
    });
}

// The maximised flag is removed from a zero timer, after the current state change has been
// handled, rather than from inside it. Only that one bit is cleared, so other state flags survive,
// and the event this causes no longer carries it, so there is no loop. With the panel as context,
// the timer call is dropped if the panel is destroyed first.
void Form9000::changeEvent(QEvent* e) {
    ui::Form::changeEvent(e);
    // The panel is never maximised.
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized))
        QTimer::singleShot(0, this, [this] { setWindowState(windowState() & ~Qt::WindowMaximized); });
}

void Form9000::Form_QueryUnload(int& cancel, int unloadMode) {
    Q_UNUSED(unloadMode);
    auto& link = app::state().link;
    sheet::Workbook* wb = link.g_workbook;
    // The floating button's position stays with the account set. When nothing else changed
    // the workbook, those two cells are saved at once; otherwise they go with the user's
    // answer below.
    if (wb && app::isOpen(app::spreadsheetApplication(), wb) && ui::isLoaded<Form9001>()) {
        // Read before the position is written, because writing the cells can itself mark the
        // workbook as modified.
        const bool wasSaved = wb->Saved();
        const Form9001& button = ui::form<Form9001>();
        // The write comes first and happens whether or not the workbook was saved; the other
        // conditions only decide about saving. With no other edits, wasSaved is true and the file
        // is saved silently; with pending edits it is false and the question below covers both. A
        // workbook without a full name is not saved here.
        if (ui::tryStep([&] { app::saveFloatingPosition(*wb, qRound(button.Top()), qRound(button.Left())); }) && wasSaved
            && !wb->FullName().isEmpty())
            ui::tryStep([&] { wb->Save(); });
    }
    // Closing ends the program: nothing unsaved may be lost on the way.
    if (!app::askToSaveOpenWorkbooks()) cancel = 1;
}

void Form9000::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    app::endProgram();
}

void Form9000::Command21_Click() {
    ui::MsgBox(app::spreadsheetApplication().Version(), ui::vbOKOnly | ui::vbSystemModal);
}

void Form9000::Command24_Click() {
    const int n = app::workbookMacroLineCount(app::spreadsheetApplication());
    ui::MsgBox(QString::number(n), ui::vbOKOnly | ui::vbSystemModal);
    if (n > 0) {
        ui::MsgBox(QStringLiteral("文件中有宏程序"), ui::vbOKOnly | ui::vbSystemModal);
        app::endProgram();
        // Needed because endProgram goes through a hook that may return, as in tests; without it
        // the advice for a missing macro would follow.
        return;
    }
    ui::MsgBox(QStringLiteral("文件中未找到宏，可能excel文件中的宏代码已经被杀毒软件视为风险自动误删除，请卸载当前电脑上的360安全卫士和电脑管家。卸载完成后按下一步出现的升级提示，升级excel模板文件，升级后会生成一个新的excel数据文件，请使用新的文件录入数据。"),
               ui::vbOKOnly | ui::vbSystemModal);
}
