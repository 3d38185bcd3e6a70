#include "workbook/setup/ui/form9500.h"

#include "workbook/setup/init.h"
#include "workbook/setup/ui/form9510.h"
#include "workbook/setup/ui/formparts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace setupui {

Form9500::Form9500() : ui::Form(QStringLiteral("Form9500")) {
    setCaption(QStringLiteral("新建账套 （账套初始化）"));
    setTwipsSize(9600, 5880);
    setFixedSize(size());
    QLabel** labels[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7};
    const QString texts[] = {QStringLiteral("账套初始化过程将执行以下操作："), QStringLiteral("1、删除当前凭证表及表中数据，新生成空白凭证表。"), QStringLiteral("2、删除当前科目设置表及表中数据，新生成带一级预设科目和报表公式的科目设置表。"),
                             QStringLiteral("初始化完成后用户需要（可以）进行的操作："), QStringLiteral("1、在科目设置表增加需要的明细科目或一级科目（使用插入行功能），期初有余额的对应录入。"), QStringLiteral("2、在凭证表中录入凭证。"),
                             QStringLiteral("3、使用本软件的报表或其他功能。")};
    const double tops[] = {300, 660, 1020, 1920, 2280, 3000, 3360};
    for (int i = 0; i < 7; ++i) {
        const bool heading = i == 0 || i == 3;
        *labels[i] = makeLabel(this, QStringLiteral("Label%1").arg(i + 1), texts[i], heading ? 360 : 720, tops[i], 8600, 300);
        if (heading) {
            QFont f = (*labels[i])->font();
            f.setBold(true);
            (*labels[i])->setFont(f);
        }
    }
    // the register's assets go too: a new set must not depreciate the old organisation's
    Label11 = makeLabel(this, QStringLiteral("Label11"), setup::kInitialisationClearsAssets, 720, 1380, 8600, 300);
    Label10 = makeLabel(this, QStringLiteral("Label10"), QStringLiteral("  （用不到的科目可删除，所有科目包括一级的代码和名称都可以任意修改）"), 720, 2640, 8600, 300);
    Label8 = makeLabel(this, QStringLiteral("Label8"), QStringLiteral("如有必要，请在操作前对excel基础数据表进行备份。初始化后原数据不可恢复。"), 360, 3960, 8800, 300);
    Label8->setStyleSheet(QStringLiteral("color: #c00000;"));
    // the label carries its own quotation marks: plain ones around itbvw, full-width ones
    // around 999999
    Label9 = makeLabel(this, QStringLiteral("Label9"),
                       QStringLiteral("如需直接初始化，请在以下文本框内输入验证信息：\"itbvw\"或“999999”后按下一步。"), 360, 4440, 8800, 300);
    Text1 = makeText(this, QStringLiteral("Text1"), 360, 4920, 3000, 400);
    Command1 = makeButton(this, QStringLiteral("Command1"), QStringLiteral("下 一 步"), 3720, 4860, 1800, 495);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
}

void Form9500::Form_Load() { centreOnScreen(); }

void Form9500::Command1_Click() {
    if (setup::confirmationAccepted(Text1->text(), true)) proceed();
}

void Form9500::Text1_Change() {
    if (setup::confirmationAccepted(Text1->text(), false)) proceed();
}

void Form9500::proceed() {
    Text1->setText(QString());
    Hide();
    form9510& next = ui::form<form9510>();
    next.Show();
    next.raise();
}

void Form9500::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    showMainWindow();
}

void showNewAccountSet() {
    Form9500& f = ui::form<Form9500>();
    f.Show();
    f.raise();
    f.activateWindow();
}

} // namespace setupui
