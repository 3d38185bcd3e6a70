/*
 * Shifts the voucher numbers of the selected rows by a whole amount, leaving the work itself to
 * setup::renumberVouchers. The constructor builds the labels, the amount box and two buttons, and
 * Form_Load fills the box. Command1_Click attaches the spreadsheet again, then takes the workbook
 * and the selected row range from the shared app state and passes them on with the amount.
 * Form_Unload brings the main window back.
 */
#include "workbook/setup/ui/form9904.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"
#include "workbook/setup/renumber.h"
#include "workbook/setup/ui/formparts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace setupui {

Form9904::Form9904() : ui::Form(QStringLiteral("Form9904")) {
    setCaption(QStringLiteral("凭证号整理"));
    // in the panel's place: above the sheet window it works on, back through the floating button
    setStandsInForPanel(true);
    setTwipsSize(10200, 5400);
    // Freezes the size the form has at this moment, so it has to follow setTwipsSize.
    setFixedSize(size());
    Label1 = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("     本页的功能是：当在月份的中间插入或删除了凭证后，导致之后的凭证的凭证号需要顺延增加或减少时，"), 240, 240, 9700);
    Label2 = makeLabel(this, QStringLiteral("Label2"), QStringLiteral("使用本页的功能可以批量对选中的凭证的凭证号进行序号增加或减少。操作时需要先选中要修改凭证号的行，"), 240, 540, 9700);
    Label3 = makeLabel(this, QStringLiteral("Label3"), QStringLiteral("选中行时可以不选中整行，只要选中区域与该行有交叉即可，可以选中多行区域。"), 240, 840, 9700);
    Label4 = makeLabel(this, QStringLiteral("Label4"), QStringLiteral("      本功能仅对凭证字与设置的自动添加凭证字一致的凭证有效。"), 240, 1260, 9700);
    Label4->setStyleSheet(QStringLiteral("color: #c00000;"));
    Label5 = makeLabel(this, QStringLiteral("Label5"), QStringLiteral("操作方法："), 240, 1800, 9700);
    Label6 = makeLabel(this, QStringLiteral("Label6"), QStringLiteral("    第一步：在凭证表中选中要整理凭证号的行。"), 240, 2160, 9700);
    Label7 = makeLabel(this, QStringLiteral("Label7"), QStringLiteral("    第二步：确认将选中的所有凭证的凭证号在原凭证号的基础上都增加："), 240, 2520, 7000);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    ui::placeTwips(Combo1, 7320, 2460, 1200, 375);
    Label8 = makeLabel(this, QStringLiteral("Label8"), QStringLiteral("            如为减少选负数，列表中没有的数字直接输入。"), 240, 2880, 9700);
    Label11 = makeLabel(this, QStringLiteral("Label11"), QStringLiteral("      如果要修改凭证号的凭证有对应的附件扫描子文件夹，附件扫描子文件夹的名称也会自动修改。"), 240, 3300, 9700);
    Command1 = makeButton(this, QStringLiteral("Command1"), QStringLiteral("确   定"), 2520, 4200, 2160);
    Command2 = makeButton(this, QStringLiteral("Command2"), QStringLiteral("关   闭"), 5400, 4200, 2160);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void Form9904::Form_Load() {
    // Emptied first, because a second load would otherwise append the ten amounts again.
    Combo1->clear();
    // 0 is left out since adding it would change no number. The box is editable, so an amount such
    // as 12 can still be typed.
    for (int n : {-5, -4, -3, -2, -1, 1, 2, 3, 4, 5}) Combo1->addItem(QString::number(n));
    Combo1->setCurrentText(QStringLiteral("1"));
    centreOnScreen();
}

void Form9904::Command1_Click() {
    Hide();
    ui::tryStep([] { app::AttachSpreadsheet(); });
    // Read after the attach step, so that the workbook and the row range are the ones it left in
    // the state. The form is hidden by now, and the lambda passed below is what can show it again.
    const app::SpreadsheetLink& link = app::state().link;
    setup::renumberVouchers(link.g_workbook, link.g_selFirstRow, link.g_selLastRow, setup::shiftAmount(Combo1->currentText()), true,
                            [this] { Show(); }, ui::facadeTalk());
}

void Form9904::Command2_Click() { Unload(); }

void Form9904::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    showMainWindow();
}

void showNumberTidy() {
    Form9904& f = ui::form<Form9904>();
    f.Show();
    f.raise();
}

} // namespace setupui
