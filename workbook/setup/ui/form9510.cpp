#include "workbook/setup/ui/form9510.h"

#include "app/core/appstate.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/twips.h"
#include "workbook/setup/hooks.h"
#include "workbook/setup/init.h"
#include "workbook/setup/ui/commands.h"
#include "workbook/setup/ui/formparts.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace setupui {

std::function<QDateTime()> form9510::clock;

form9510::form9510() : ui::Form(QStringLiteral("form9510")) {
    setCaption(QStringLiteral("选择核算单位类别"));
    setTwipsSize(9000, 6600);
    setFixedSize(size());
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    ui::placeTwips(Frame1, 360, 240, 8280, 1980);
    Option1 = makeOption(Frame1, QStringLiteral("Option1"), QStringLiteral("  小企业会计准则 （非以下三项的均选此项）"), 240, 240, 7800);
    Option2 = makeOption(Frame1, QStringLiteral("Option2"), QStringLiteral("  民间非营利组织会计制度 （民间非营利组织选此项）"), 240, 660, 7800);
    Option3 = makeOption(Frame1, QStringLiteral("Option3"), QStringLiteral("  政府会计制度 2019"), 240, 1080, 7800);
    Option4 = makeOption(Frame1, QStringLiteral("Option4"), QStringLiteral("  村集体经济组织会计制度 （农村专业合作社制度）"), 240, 1500, 7800);
    Command1 = makeButton(this, QStringLiteral("Command1"), QStringLiteral("清空当前excel账套文件数据，初始化为新的空白账套"), 1200, 2460, 6600);
    Command2 = makeButton(this, QStringLiteral("Command2"), QStringLiteral("下载空白excel数据文件到当前文件夹  .xlsm格式"), 1200, 3060, 6600);
    Command3 = makeButton(this, QStringLiteral("Command3"), QStringLiteral("下载空白excel数据文件到当前文件夹  .xls 格式"), 1200, 3660, 6600);
    Command4 = makeButton(this, QStringLiteral("Command4"), QStringLiteral("关闭退出"), 3300, 5760, 2400);
    const QString notes[] = {QStringLiteral("注：不同的会计制度所包含的预设科目表和报表格式是不同的。"), QStringLiteral("如果不想清空当前excel文件数据，可以直接下载空白excel数据文件，"), QStringLiteral("新下载的空白数据文件的科目和报表是企业类的，如果需要其他会计制度的，"),
                             QStringLiteral("可以在下载后打开空白文件按以上方法重新初始化一次。下载后请自行修改"), QStringLiteral("Excel文件名称。")};
    QLabel** labels[] = {&Label1, &Label2, &Label3, &Label4, &Label5};
    for (int i = 0; i < 5; ++i)
        *labels[i] = makeLabel(this, QStringLiteral("Label%1").arg(i + 1), notes[i], i == 0 ? 360 : 600, 4320 + i * 270, 8200, 255);
    Label1->setStyleSheet(QStringLiteral("color: #c00000;"));
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
}

void form9510::Form_Load() {
    Option1->setChecked(true);
    centreOnScreen();
}

int form9510::selectedSystem() const {
    if (Option2->isChecked()) return 10;
    if (Option3->isChecked()) return 20;
    if (Option4->isChecked()) return 30;
    return 0;
}

void form9510::Command1_Click() {
    const bool done = setup::runInitialisation(app::state(), selectedSystem(), [this] {
        // the panel stays away: the floating button brings it back
        Unload();
        if (setup::hooks().hideMainWindow) setup::hooks().hideMainWindow();
        if (setup::hooks().showFloatingWindow) setup::hooks().showFloatingWindow();
        if (setup::hooks().reloadMainWindowSettings) setup::hooks().reloadMainWindowSettings();
    });
    Q_UNUSED(done);
}

void form9510::Command2_Click() { setup::fetchBlankFile(clock); }

void form9510::Command3_Click() {
    // the binary 97-2003 format cannot be written or read by this program
    ui::MsgBox(QStringLiteral("提示：当前版本只能下载 excel2010 格式（.xlsm）的空白数据文件，97-2003 格式（.xls）的文件无法在本软件中打开，"
                              "请点击“下载空白excel数据文件到当前文件夹  .xlsm格式”。"),
               ui::vbOKOnly | ui::vbSystemModal);
}

void form9510::Command4_Click() { Unload(); }

void form9510::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    showMainWindow();
}

} // namespace setupui
