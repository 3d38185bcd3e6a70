/*
 * Builds and runs the voucher settings window: five signatory names, a taxpayer number, the
 * brand-mark box and a button that saves and closes. Loading fills the fields from the attached
 * workbook. The two kinds of input are then stored differently: the box writes to the workbook at
 * each click, while the text fields are written together when the button is pressed. Without an
 * attached workbook the window still opens and closes, but reads and writes nothing.
 */
#include "workbook/setup/ui/form9008.h"

#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"
#include "workbook/setup/settingsedit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace setupui {

Form9008::Form9008() : ui::Form(QStringLiteral("Form9008")) {
    setCaption(QStringLiteral("凭证设置"));
    setTwipsSize(8400, 5280);
    setFixedSize(size());
    auto label = [&](const char* name, const QString& text, double l, double t, double w) {
        auto* x = new QLabel(text, this);
        x->setObjectName(QString::fromLatin1(name));
        ui::placeTwips(x, l, t, w, 300);
        return x;
    };
    auto text = [&](const char* name, double l, double t, double w) {
        auto* x = new QLineEdit(this);
        x->setObjectName(QString::fromLatin1(name));
        ui::placeTwips(x, l, t, w, 360);
        return x;
    };
    Label7 = label("Label7", QStringLiteral("凭证设置：  （此设置会出现在要打印的凭证上，选填。）"), 360, 240, 7600);
    const char* labelNames[] = {"Label1", "Label2", "Label3", "Label4", "Label5"};
    const char* textNames[] = {"Text1", "Text2", "Text3", "Text4", "Text5"};
    const QString captions[] = {QStringLiteral("财务主管"), QStringLiteral("记账"), QStringLiteral("复核"), QStringLiteral("出纳"), QStringLiteral("制单")};
    // Addresses of the member pointers, so that the loop sets the members themselves, which the
    // other methods use later.
    QLabel** labels[] = {&Label1, &Label2, &Label3, &Label4, &Label5};
    QLineEdit** texts[] = {&Text1, &Text2, &Text3, &Text4, &Text5};
    for (int i = 0; i < 5; ++i) {
        // Three pairs to a row: i = 4 gives left 360 + 1 * 2640 = 3000 and top 720 + 1 * 600 =
        // 1320, the second place in the second row.
        const double left = 360 + (i % 3) * 2640, top = 720 + (i / 3) * 600;
        *labels[i] = label(labelNames[i], captions[i], left, top + 30, 900);
        *texts[i] = text(textNames[i], left + 960, top, 1560);
    }
    Label6 = label("Label6", QStringLiteral("纳税人识别号：  "), 360, 2070, 1500);
    Text6 = text("Text6", 1920, 2040, 3000);
    Label8 = label("Label8", QStringLiteral("（填上后会出现在金三小企业准则格式报表的表头位置，选填。）"), 360, 2520, 7600);
    Check1 = new QCheckBox(QStringLiteral("取消在生成的打印凭证上带 [墨枢软件] 字样。"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    ui::placeTwips(Check1, 360, 3120, 7200, 300);
    Command1 = new QPushButton(QStringLiteral("保存 + 关闭"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    ui::placeTwips(Command1, 3000, 4080, 2160, 495);
    // clicked fires for the user's clicks but not for setChecked, so code that ticks the box must
    // call Check1_Click itself.
    connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void Form9008::Form_Load() {
    centreOnScreen();
    sheet::Workbook* wb = app::attachedWorkbook();
    if (!wb) return;
    setup::VoucherSignatories v;
    // When reading fails, the fields stay empty and the window remains open.
    if (!ui::runCommand([&] { v = setup::readSignatories(*wb); })) return;
    QLineEdit* texts[] = {Text1, Text2, Text3, Text4, Text5};
    for (int i = 0; i < 5; ++i) texts[i]->setText(v.names[std::size_t(i)]);
    Text6->setText(v.taxpayerNumber);
    // ticking the box here runs its click like the user's: the checks run at opening too
    if (v.hideBrandMark) {
        // Ticked first, because Check1_Click stores whatever state the box shows at that moment.
        Check1->setChecked(true);
        Check1_Click();
    }
}

void Form9008::Check1_Click() {
    sheet::Workbook* wb = app::attachedWorkbook();
    if (!wb) return;
    ui::runCommand([&] {
        const setup::BrandMarkResult r = setup::storeHideBrandMark(*wb, Check1->isChecked());
        if (!r.message.isEmpty()) ui::MsgBox(r.message, ui::vbOKOnly | ui::vbSystemModal);
        const QSignalBlocker block(Check1);
        // The box takes the state that was really stored, which can be off although the user
        // ticked it. The blocker keeps this correction from sending the box's signals again.
        Check1->setChecked(r.checked);
    });
}

void Form9008::Command1_Click() {
    sheet::Workbook* wb = app::attachedWorkbook();
    if (wb) {
        // hideBrandMark keeps its default here without harm: saveSignatories does not write it,
        // and the box was stored when clicked.
        setup::VoucherSignatories v;
        QLineEdit* texts[] = {Text1, Text2, Text3, Text4, Text5};
        for (int i = 0; i < 5; ++i) v.names[std::size_t(i)] = texts[i]->text();
        v.taxpayerNumber = Text6->text();
        // A failed save returns before Unload, so the window stays open with the typed text.
        if (!ui::runCommand([&] { setup::saveSignatories(*wb, v); })) return;
    }
    Unload();
}

void Form9008::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    // Runs on unloading, so the main window comes back whether or not anything was saved.
    if (app::hooks().showMainWindow) app::hooks().showMainWindow();
}

} // namespace setupui
