/*
 * Shows where the new account set was saved and opens it on request. The constructor lays the page
 * out from top to bottom, and Form_Load adds the name and folder taken from g_openFilePath, which
 * must be set before the page loads. Command1_Click hides the page, passes the same path to
 * openWorkbookAccountSet and uses the outcome to decide whether the button can be pressed again
 * and whether the page returns. Command2_Click ends the program once unsaved workbooks are
 * settled, and unloading the page leads back to the start window.
 */
#include "app/ui/form9004.h"

#include "app/core/appstate.h"
#include "app/core/hooks.h"
#include "platform/ui/controls.h"
#include "app/ui/form9002.h"
#include "app/ui/opening.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

Form9004::Form9004() : ui::Form(QStringLiteral("Form9004")) {
    setCaption(QStringLiteral("打开新建的账套文件："));
    setTwipsSize(9600, 8400);
    double top = 240;
    // Puts one row at top and moves top down by 330, so rows appear in the order of the calls and
    // an added row shifts all that follow. With the default left the width is 9000 - 360 = 8640.
    auto line = [this, &top](const QString& name, const QString& caption, double left = 360) {
        QLabel* l = ui::makeLabel(this, name, caption, left, top, 9000 - left, 300);
        top += 330;
        return l;
    };
    auto link = [this, &top](const QString& name, const QString& caption) {
        ui::LinkLabel* l = ui::makeLink(this, name, caption, 1200, top, 7800, 300);
        ui::setForeColor(l, 0xFF0000);
        // The hover handlers run after the constructor has returned, so they keep the pointer l by
        // value and must not use top.
        l->onEnter = [l] { ui::setBold(l, true); };
        l->onLeave = [l] { ui::setBold(l, false); };
        top += 390;
        return l;
    };
    Label16 = line(QStringLiteral("Label16"), QStringLiteral("3、新建Excel账套文件已完成。"));
    Label17 = line(QStringLiteral("Label17"), QStringLiteral("   文件名称为："));
    Label18 = line(QStringLiteral("Label18"), QStringLiteral("   保存位置为："));   // the folder, at loading
    top += 120;
    // the program reads and computes the file itself: no spreadsheet program, no macros
    Label1 = line(QStringLiteral("Label1"), QStringLiteral("4、新建的账套文件由本软件直接打开和计算，不需要安装office或wps办公软件，"));
    Label2 = line(QStringLiteral("Label2"), QStringLiteral("   也不运行文件中的宏。"));
    top += 120;
    Label10 = line(QStringLiteral("Label10"), QStringLiteral("5、打开新建的excel账套文件后，录入财务数据和修改会计科目直接在文件的凭证表和科目"));
    Label11 = line(QStringLiteral("Label11"), QStringLiteral("   设置表中录入和编辑即可，查看报表和明细账使用本软件提供的界面操作，计算结果会显"));
    Label12 = line(QStringLiteral("Label12"), QStringLiteral("   示在账套文件的相应表页中。"));
    top += 120;
    Label13 = line(QStringLiteral("Label13"), QStringLiteral("6、如需详细使用说明，可以打开以下页面（未设置帮助网站时为本机的帮助页）："));
    Label14 = link(QStringLiteral("Label14"), QStringLiteral("软件使用教程"));
    Label15 = link(QStringLiteral("Label15"), QStringLiteral("更多介绍或视频演示"));
    Check1 = new QCheckBox(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    ui::placeTwips(Check1, 360, top, 300, 300);
    Label19 = ui::makeLabel(this, QStringLiteral("Label19"), QStringLiteral("7、打开文件后保留此页面"), 700, top, 5000, 300);
    top += 480;
    Command1 = ui::makeButton(this, QStringLiteral("Command1"), QStringLiteral("打开新建账套文件"), 1800, top, 2400, 480);
    Command2 = ui::makeButton(this, QStringLiteral("Command2"), QStringLiteral("暂不打开  关闭退出"), 5200, top, 2400, 480);
    // Replaces the height given at the start: top is 4830 here, so the window becomes 5630 high,
    // with 320 left under the buttons.
    setTwipsSize(9600, top + 800);

    Label14->onClick = [] { app::openSiteLink(ui::facadeTalk(), app::helpSite(), QStringLiteral("/jc.rar")); };
    Label15->onClick = [] { app::openSiteLink(ui::facadeTalk(), app::helpSite(), QStringLiteral("/9000052.htm")); };
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void Form9004::Form_Load() {
    const QString path = app::state().params.g_openFilePath;
    QString name = path;
    // Either kind of separator may be in the path: D:\sets\a.xlsm becomes D:/sets/a.xlsm, whose
    // last section is a.xlsm. Only this copy changes.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    Label17->setText(Label17->text() + name.section(QLatin1Char('/'), -1));
    Label18->setText(QStringLiteral("   保存位置为：") + QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    centreOnScreen();
}

void Form9004::showEvent(QShowEvent* e) {
    ui::Form::showEvent(e);
    Check1->setFocus();
}

void Form9004::Command1_Click() {
    // The button's text is also its state: after a successful opening it stays at this text, and
    // further clicks do nothing.
    if (Command1->text() == QLatin1String("文件已打开")) return;
    Command1->setText(QStringLiteral("打开中，请等待......"));
    Hide();
    const QString path = app::state().params.g_openFilePath;
    // The file opens and its opening macro runs at once: there is nothing to wait for.
    Command1->setText(QStringLiteral("文件已打开"));
    // Read before the opening, which can show boxes and other windows before it returns.
    const bool keepPage = Check1->isChecked();
    const app::OpeningOutcome outcome = app::openWorkbookAccountSet(path, app::OpeningKind::NewSet);
    // In both cases openWorkbookAccountSet has already told the user what is needed and shown the
    // start window, so this page stays hidden and only the button is made usable again. The other
    // outcomes leave the workbook open and count as opened.
    if (outcome == app::OpeningOutcome::NotOpened || outcome == app::OpeningOutcome::NotAccountSet) {
        Command1->setText(QStringLiteral("打开新建账套文件"));
        return;
    }
    if (keepPage) Show();
}

void Form9004::Command2_Click() {
    // False means the user cancelled or a save failed; the program must then keep running, or
    // changes would be lost.
    if (!app::askToSaveOpenWorkbooks()) return;
    app::endProgram();
}

void Form9004::Form_QueryUnload(int& cancel, int unloadMode) {
    Q_UNUSED(cancel);
    Q_UNUSED(unloadMode);
    // The start window lists afresh, so that its list holds the new file. It is not unloaded
    // for that: unloading it with no other window up ends the program, which is what happens
    // when this page goes with the set it opened.
    Form9002& start = ui::form<Form9002>();
    start.Form_Load();
    start.Show();
}
