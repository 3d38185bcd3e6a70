/*
 * Creates a new account-set file from a template and hands it to the window that opens it. The
 * constructor builds two groups of radio buttons, file format and accounting system, and Form_Load
 * picks the first of each. Command1_Click turns the choice and the current time into a template
 * and a file name, fetches the file into the program folder and leaves its path in g_openFilePath,
 * where Form9004 reads it. While closingFlag is 0, Form_QueryUnload brings the start window back;
 * Command1_Click sets it to 1 because it chooses the next window itself.
 */
#include "app/ui/form9003.h"

#include "app/core/accountsets.h"
#include "app/core/appstate.h"
#include "app/core/hooks.h"
#include "platform/net/net.h"
#include "platform/ui/controls.h"
#include "app/ui/form9002.h"
#include "app/ui/form9004.h"
#include "platform/sys/paths.h"
#include "platform/sys/shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "sheetlayout/newset.h"

#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

// Empty unless something assigns it. Command1_Click tests it first, since calling an empty
// std::function throws, and takes the system time instead.
std::function<QDateTime()> Form9003::clock;

Form9003::Form9003() : ui::Form(QStringLiteral("Form9003")) {
    setCaption(QStringLiteral("新建账套步骤及说明："));
    setTwipsSize(9000, 6600);

    // the template comes from the installed template folder (the download server only when
    // that lacks it): no connection is asked for
    Label1 = ui::makeLabel(this, QStringLiteral("Label1"),
                            QStringLiteral("新建的账套文件为Excel格式，由本机模板文件夹中的模板生成，不需要联网。"), 360, 240, 8400, 300);
    // the choice to take when in doubt is the one that is made: .xls sets are refused
    Frame1 = new QGroupBox(QStringLiteral("1、新建账套文件版本选择（如果不知道请选择第一项，本软件可以直接打开）："), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    ui::placeTwips(Frame1, 360, 720, 8280, 2400);
    // Qt makes radio buttons with the same parent exclude each other, so the format buttons belong
    // to Frame1 and the system buttons to Frame2. With one parent for all, picking a system would
    // clear the format.
    Option1 = new QRadioButton(QStringLiteral("  新建excel2010格式账套文件 （文件名后缀为 .xlsm)"), Frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    ui::placeTwips(Option1, 240, 360, 7800, 300);
    Label5 = ui::makeLabel(Frame1, QStringLiteral("Label5"), QStringLiteral(" 【本软件可以直接打开，不需要安装office或wps。】"), 600, 700, 7500, 300);
    Option2 = new QRadioButton(QStringLiteral("  新建excel97-2003格式账套文件（文件名后缀为 .xls)"), Frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    ui::placeTwips(Option2, 240, 1140, 7800, 300);
    Label8 = ui::makeLabel(Frame1, QStringLiteral("Label8"), QStringLiteral(" 【本软件不能新建和打开此格式的账套文件。】"), 600, 1480, 7500, 300);
    Label11 = ui::makeLink(Frame1, QStringLiteral("Label11"),
                            QStringLiteral(" 【打开和编辑账套文件需要安装office吗？请点击。】"), 600, 1860, 7500, 300);
    ui::setForeColor(Label11, 0x8000000D);
    Label11->onClick = [this] { Label11_Click(); };
    Label11->onEnter = [this] {
        ui::setForeColor(Label11, 0xFF0000);
        QFont f = Label11->font();
        f.setUnderline(true);
        Label11->setFont(f);
    };
    Label11->onLeave = [this] {
        ui::setForeColor(Label11, 0x8000000D);
        QFont f = Label11->font();
        f.setUnderline(false);
        Label11->setFont(f);
    };

    Frame2 = new QGroupBox(QStringLiteral("2、会计制度选择"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    ui::placeTwips(Frame2, 360, 3300, 8280, 2000);
    Option3 = new QRadioButton(QStringLiteral("  小企业会计准则（公司企业类的一般选此项）"), Frame2);
    Option4 = new QRadioButton(QStringLiteral("  民间非营利组织会计制度"), Frame2);
    Option5 = new QRadioButton(QStringLiteral("  政府会计制度 2019版"), Frame2);
    Option6 = new QRadioButton(QStringLiteral("  村集体经济组织会计制度"), Frame2);
    int i = 0;
    // The order of the list gives both name and place: i = 0 names Option3 at 360, i = 3 names
    // Option6 at 360 + 3 * 390 = 1530.
    for (QRadioButton* o : {Option3, Option4, Option5, Option6}) {
        o->setObjectName(QStringLiteral("Option%1").arg(3 + i));
        ui::placeTwips(o, 240, 360 + i * 390, 7800, 300);
        ++i;
    }

    Command1 = ui::makeButton(this, QStringLiteral("Command1"), QStringLiteral("开始新建账套"), 3300, 5640, 2400, 500);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void Form9003::Form_Load() {
    Option1->setChecked(true);
    Option3->setChecked(true);
    closingFlag = 0;
    centreOnScreen();
}

void Form9003::Label11_Click() {
    ui::MsgBox(QStringLiteral("提示：本软件在当前电脑上自带表格程序，打开和编辑账套文件不需要另外安装Office。"),
               ui::vbOKOnly | ui::vbSystemModal);
}

void Form9003::Command1_Click() {
    // Refused before closingFlag changes, so the user can correct the choice or still close back
    // to the start window.
    if (!Option1->isChecked()) {
        // The binary 97-2003 format cannot be written or read by this program.
        ui::MsgBox(QStringLiteral("提示：当前版本只能新建 excel2010 格式（.xlsm）的账套文件，97-2003 格式（.xls）的账套文件无法在本软件中打开，"
                                  "请选择第一项“新建excel2010格式账套文件”后再点击“开始新建账套”。"),
                   ui::vbOKOnly | ui::vbSystemModal);
        return;
    }
    closingFlag = 1;
    Command1->setText(QStringLiteral("开始新建, 请等待......"));
    const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
    layout::NewSetSystem system = layout::NewSetSystem::SmallEnterprise;
    if (Option3->isChecked()) system = layout::NewSetSystem::SmallEnterprise;
    else if (Option4->isChecked()) system = layout::NewSetSystem::NonProfit;
    else if (Option5->isChecked()) system = layout::NewSetSystem::Government;
    else if (Option6->isChecked()) system = layout::NewSetSystem::VillageCollective;
    const layout::NewSetTemplate t = layout::newSetTemplate(layout::NewSetFormat::Xlsm, system, now);
    const QString local = QDir(sys::programFolder()).filePath(t.localName);
    const net::FetchResult fetched = app::fetchFile(t.serverPath, local);
    // Form9004 reads this path in its Form_Load, so it has to be set before that window is shown.
    app::state().params.g_openFilePath = local;
    if (fetched.ok) {
        Unload();
        ui::form<Form9004>().Show();
        return;
    }
    // Both texts announce a return to the previous step, which the two calls after the box carry
    // out.
    ui::MsgBox(net::failureText(fetched, QStringLiteral("网络存在问题，新建excel账套数据文件未成功，程序将返回到上一步。"),
                                QStringLiteral("新建excel账套数据文件未成功，程序将返回到上一步。")),
               ui::vbOKOnly | ui::vbSystemModal);
    // With closingFlag at 1 the unload does not bring up the start window, so it is shown here.
    ui::form<Form9002>().Show();
    Unload();
}

// Leaves cancel untouched, so it does not refuse the close.
void Form9003::Form_QueryUnload(int& cancel, int unloadMode) {
    Q_UNUSED(cancel);
    Q_UNUSED(unloadMode);
    if (closingFlag == 0) {
        Form9002& start = ui::form<Form9002>();
        start.Form_Load();
        start.Show();
    }
}
