#include "import/ui/form9915.h"

#include "app/core/appstate.h"
#include "import/ui/codereplacement.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace importui {

namespace {

constexpr qint64 kRed = 0x0000FF;   // &H000000FF&

QLineEdit* makeText(QWidget* parent, const char* name, double l, double t, double w, double h) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    ui::placeTwips(e, l, t, w, h);
    return e;
}

} // namespace

Form9915::Form9915() : ui::Form(QStringLiteral("Form9915")) {
    setCaption(QStringLiteral("凭证表科目替换"));
    // in the panel's place: above the sheet window it works on, as the panel stands
    setStandsInForPanel(true);
    setTwipsSize(6900, 5400);
    setFixedSize(size());
    Label5 = ui::makeLabel(this, QStringLiteral("Label5"), QStringLiteral("替换前的科目代码："), 600, 480, 1695, 255);
    Text1 = makeText(this, "Text1", 2520, 480, 1455, 375);
    Label6 = ui::makeLabel(this, QStringLiteral("Label6"), QStringLiteral("替换后的科目代码："), 600, 960, 1695, 255);
    Text2 = makeText(this, "Text2", 2520, 960, 1455, 375);
    Command1 = ui::makeButton(this, QStringLiteral("Command1"), QStringLiteral("开始替换"), 4680, 720, 1455, 375);
    Label7 = ui::makeLabel(this, QStringLiteral("Label7"), QStringLiteral("替换前将确保替换后的科目代码已经在科目设置表中增加完成。"), 600, 1920, 5295, 255);
    Label8 = ui::makeLabel(this, QStringLiteral("Label8"), QStringLiteral("科目代码替换后，科目名称会自动更新。"), 600, 2400, 5295, 255);
    for (QLabel* l : {Label7, Label8}) ui::setForeColor(l, kRed);
    Label1 = ui::makeLabel(this, QStringLiteral("Label1"), QStringLiteral("本页功能为整体替换之前已经使用过的科目代码，比如："), 600, 3000, 5775, 255);
    Label2 = ui::makeLabel(this, QStringLiteral("Label2"), QStringLiteral("原有科目1151为预付账款，已经在凭证表中使用，后续增加了明细科目，"), 600, 3480, 5775, 255);
    Label3 = ui::makeLabel(this, QStringLiteral("Label3"), QStringLiteral("则原上级科目不能在凭证表中使用，可以将原科目代码1151全部替换为"), 600, 3960, 5775, 255);
    Label4 = ui::makeLabel(this, QStringLiteral("Label4"), QStringLiteral("新增的科目代码115101。然后再根据需要增加其他明细科目。"), 600, 4440, 5775, 255);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // 开始替换 is the window's default: Enter in either box presses it (outside a dialog a
    // push button is no default by itself)
    for (QLineEdit* box : {Text1, Text2}) connect(box, &QLineEdit::returnPressed, Command1, &QPushButton::click);
}

// in the middle of the screen, not wherever the window manager finds room
void Form9915::Form_Load() { centreOnScreen(); }

void Form9915::Command1_Click() { replaceAccountCode(app::state(), Text1->text(), Text2->text()); }

void showCodeReplacement() {
    Form9915& f = ui::form<Form9915>();
    f.Show(ui::vbModeless);
    f.raise();
    f.activateWindow();
}

} // namespace importui
