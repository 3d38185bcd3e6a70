/*
 * Edits the unit name, the signatories and the brand-mark switch of the open account set. Loading
 * re-reads the settings from the file into the shared record and copies them into the fields;
 * saving gathers the fields into a fresh value set and writes it to the same file. The two
 * directions must agree on which field belongs to which array slot.
 */
#include "database/store/ui/form8054.h"

#include "database/store/signatories.h"
#include "database/store/ui/controls.h"
#include "database/store/ui/hooks.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QPushButton>

using dbstoreui::lineLabel;
using dbstoreui::placed;

Form8054::Form8054() : ui::Form(QStringLiteral("Form8054")) {
    setCaption(QStringLiteral("凭证设置"));
    setTwipsSize(7600, 6600);
    Label9 = lineLabel(this, "一、单位名称：", 240, 240, 1800);
    Text9 = placed<QLineEdit>(this, 2040, 200, 5100, 330);
    Label7 = lineLabel(this, "二、凭证下方操作员设置： ", 240, 720, 4000);
    // The helper receives the addresses of the members and fills them with the widgets it creates,
    // so these pointers are unset until it has run.
    dbstoreui::entryColumn(this,
                           {{&Label1, "财务主管", &Text1},
                            {&Label2, "记账", &Text2},
                            {&Label3, "复核", &Text3},
                            {&Label4, "出纳", &Text4},
                            {&Label5, "制单", &Text5}},
                           480, 1200, 1700, 1120, 420);
    Label6 = lineLabel(this, "三、报表下方操作员设置： ", 240, 3300, 4000);
    // The fields run 8, 7, 6 from top to bottom, so the numbering is the reverse of the array
    // order used below.
    dbstoreui::entryColumn(this,
                           {{&Label30, "企业负责人：", &Text8},
                            {&Label31, "会计机构负责人：", &Text7},
                            {&Label32, "制表人：", &Text6}},
                           480, 1800, 2300, 3700, 420);
    Check1 = placed<QCheckBox>(this, 240, 5000, 6000, 330, QStringLiteral("取消在生成的打印凭证上带 [墨枢软件] 字样。"));
    Label8 = lineLabel(this, "以上信息会出现在生成或打印的凭证或报表下方，根据需要填写。", 240, 5420, 7000);
    Command1 = placed<QPushButton>(this, 5400, 5880, 1800, 450, QStringLiteral("保存 + 关闭"));
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void Form8054::Form_Load() {
    // shown without an owner: centred on the screen rather than left at its top-left corner
    centreOnScreen();
    try {
        dbstoreui::loadSettings();
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("读取账套设置失败：") + e.message(), ui::vbOKOnly | ui::vbCritical);
        return;
    }
    const store::SignatoryValues v = store::signatoryValues(dbstoreui::settingsRecord());
    Text9->setText(v.unitName);
    // Slots 0 to 4 follow the rows on screen, from 财务主管 to 制单. Command1_Click must fill them in
    // the same order, or names would move to another role on saving.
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
    // Saving reduces the switch to 0 or 1, so another non-zero value read from the file becomes 1.
    v.hideBrandMark = Check1->isChecked() ? 1 : 0;
    try {
        store::saveSignatories(dbstoreui::accountSetPath(), v);
    } catch (const db::Error& e) {
        // Nothing was written; the edits stay in the window for another try.
        ui::MsgBox(QStringLiteral("保存凭证设置失败：") + e.message(), ui::vbOKOnly | ui::vbCritical);
        return;
    }
    // Reached only after a successful save, so a failure never closes the window over unsaved
    // edits.
    Unload();
}
