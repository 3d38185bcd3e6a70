#include "database/store/ui/form8054.h"

#include "app/appstate.h"
#include "database/store/signatories.h"
#include "database/store/ui/hooks.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Form8054::Form8054() : ui::Form(QStringLiteral("Form8054")) {
    setCaption(QStringLiteral("凭证设置"));
    setTwipsSize(7600, 6600);
    auto label = [this](const char* text, double left, double top, double width) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        ui::placeTwips(l, left, top, width, 300);
        return l;
    };
    auto box = [this](double left, double top) {
        auto* t = new QLineEdit(this);
        ui::placeTwips(t, left, top, 2400, 330);
        return t;
    };
    Label9 = label("一、单位名称：", 240, 240, 1800);
    Text9 = new QLineEdit(this);
    ui::placeTwips(Text9, 2040, 200, 5100, 330);
    Label7 = label("二、凭证下方操作员设置： ", 240, 720, 4000);
    Label1 = label("财务主管", 480, 1120, 1200);
    Text1 = box(1700, 1080);
    Label2 = label("记账", 480, 1540, 1200);
    Text2 = box(1700, 1500);
    Label3 = label("复核", 480, 1960, 1200);
    Text3 = box(1700, 1920);
    Label4 = label("出纳", 480, 2380, 1200);
    Text4 = box(1700, 2340);
    Label5 = label("制单", 480, 2800, 1200);
    Text5 = box(1700, 2760);
    Label6 = label("三、报表下方操作员设置： ", 240, 3300, 4000);
    Label30 = label("企业负责人：", 480, 3700, 1800);
    Text8 = box(2300, 3660);
    Label31 = label("会计机构负责人：", 480, 4120, 1800);
    Text7 = box(2300, 4080);
    Label32 = label("制表人：", 480, 4540, 1800);
    Text6 = box(2300, 4500);
    Check1 = new QCheckBox(QStringLiteral("取消在生成的打印凭证上带 [墨枢软件] 字样。"), this);
    ui::placeTwips(Check1, 240, 5000, 6000, 330);
    Label8 = label("以上信息会出现在生成或打印的凭证或报表下方，根据需要填写。", 240, 5420, 7000);
    Command1 = new QPushButton(QStringLiteral("保存 + 关闭"), this);
    ui::placeTwips(Command1, 5400, 5880, 1800, 450);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void Form8054::Form_Load() {
    try {
        dbstoreui::loadSettings();
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("读取账套设置失败：") + e.message(), ui::vbOKOnly | ui::vbCritical);
        return;
    }
    const store::SignatoryValues v = store::signatoryValues(dbstoreui::settingsRecord());
    Text9->setText(v.unitName);
    Text1->setText(v.signatories[0]);
    Text2->setText(v.signatories[1]);
    Text3->setText(v.signatories[2]);
    Text4->setText(v.signatories[3]);
    Text5->setText(v.signatories[4]);
    Text8->setText(v.reportSigners[0]);
    Text7->setText(v.reportSigners[1]);
    Text6->setText(v.reportSigners[2]);
    // Any value other than 0 shows as ticked.
    Check1->setChecked(v.hideBrandMark != 0);
}

void Form8054::Command1_Click() {
    store::SignatoryValues v;
    v.unitName = Text9->text();
    v.signatories = {Text1->text(), Text2->text(), Text3->text(), Text4->text(), Text5->text()};
    v.reportSigners = {Text8->text(), Text7->text(), Text6->text()};
    v.hideBrandMark = Check1->isChecked() ? 1 : 0;
    try {
        store::saveSignatories(app::state().params.g_mdbPath, v);
    } catch (const db::Error& e) {
        // Nothing was written; the edits stay in the window for another try.
        ui::MsgBox(QStringLiteral("保存凭证设置失败：") + e.message(), ui::vbOKOnly | ui::vbCritical);
        return;
    }
    Unload();
}
