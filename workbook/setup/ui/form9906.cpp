/*
 * Sets or removes the protection of the voucher sheet, with three radio buttons choosing between a
 * period, a row and removal. Form_Load fills the year and month boxes and picks the option that
 * fits the workbook's present state. The option handlers then keep the choice in step with that
 * state, sending the user back to the option that makes sense. Command1_Click gathers the inputs
 * into a ProtectRequest, lets setup::applyProtection do the work and moves the option and the
 * state line to the new situation.
 */
#include "workbook/setup/ui/form9906.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/voucherprotection.h"
#include "workbook/setup/hooks.h"
#include "workbook/setup/ui/formparts.h"
#include "workbook/setup/voucherlock.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace setupui {

namespace {
void tell(const QString& text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal); }

// Null when no workbook is attached or it has no voucher sheet, so callers test the result before
// using it.
sheet::Worksheet* voucherSheet() {
    sheet::Workbook* wb = app::attachedWorkbook();
    return wb ? wb->findSheet(layout::kVoucherSheet) : nullptr;
}
} // namespace

Form9906::Form9906() : ui::Form(QStringLiteral("Form9906")) {
    setCaption(QStringLiteral("凭证表 数据保护设置"));
    // in the panel's place: above the sheet window it works on, back through the floating button
    setStandsInForPanel(true);
    setTwipsSize(8880, 6900);
    setFixedSize(size());
    Label1 = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("本页面的功能是对凭证表中的数据的指定部分设置保护密码以防止误操作修改。"), 360, 240, 8200);
    Option1 = makeOption(this, QStringLiteral("Option1"), QStringLiteral("  设置凭证表数据保护自开始至以下期间："), 360, 720, 4200);
    Label7 = makeLabel(this, QStringLiteral("Label7"), QStringLiteral("年："), 4680, 750, 480);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    ui::placeTwips(Combo1, 5160, 690, 1200, 360);
    Label8 = makeLabel(this, QStringLiteral("Label8"), QStringLiteral("月："), 6600, 750, 480);
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    ui::placeTwips(Combo2, 7080, 690, 960, 360);
    Option2 = makeOption(this, QStringLiteral("Option2"), QStringLiteral("  设置凭证表数据保护自开始至以下行："), 360, 1260, 4200);
    Label9 = makeLabel(this, QStringLiteral("Label9"), QStringLiteral("行："), 4680, 1290, 480);
    Text2 = makeText(this, QStringLiteral("Text2"), 5160, 1230, 1200, 360);
    Option3 = makeOption(this, QStringLiteral("Option3"), QStringLiteral("  取消已经设置的凭证表数据保护"), 360, 1800, 4200);
    Label5 = makeLabel(this, QStringLiteral("Label5"), QStringLiteral("请输入设置或取消保护需要的密码（不设密码不输入）"), 360, 2460, 5400);
    Text1 = makeText(this, QStringLiteral("Text1"), 5760, 2400, 1560, 360);
    Label6 = makeLabel(this, QStringLiteral("Label6"), QStringLiteral("密码限定为非0开头四位纯数字"), 360, 2880, 5400);
    Label6->setStyleSheet(QStringLiteral("color: #808080;"));
    Command1 = makeButton(this, QStringLiteral("Command1"), QStringLiteral("确定 + 关闭"), 3240, 3480, 2400);
    Label10 = makeLabel(this, QStringLiteral("Label10"), QString(), 360, 4200, 8200, 300);
    Label10->setStyleSheet(QStringLiteral("color: #0000c0;"));
    Label2 = makeLabel(this, QStringLiteral("Label2"), QStringLiteral("提示： 本excel文件的安全性和其他excel文件一样，并不比其他excel文件更安全或更不安全。"), 360, 4860, 8200);
    Label3 = makeLabel(this, QStringLiteral("Label3"), QStringLiteral("作为重要财务数据，除了设置保护外，一定要制作副本保存到其他位置，同时定期上传到邮箱"), 360, 5220, 8200);
    Label4 = makeLabel(this, QStringLiteral("Label4"), QStringLiteral("以防万一。本财务软件无远程保存数据的功能，软件公司不保存用户数据。"), 360, 5580, 8200);
    for (QLabel* l : {Label2, Label3, Label4}) l->setStyleSheet(QStringLiteral("color: #c00000;"));

    // toggled fires for the button losing the check as well as the one gaining it, hence the test
    // of on. Unlike clicked, it also fires for setChecked, which is how a selection made from code
    // reaches the same guard.
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) { if (on) Option1_Click(); });
    connect(Option2, &QRadioButton::toggled, this, [this](bool on) { if (on) Option2_Click(); });
    connect(Option3, &QRadioButton::toggled, this, [this](bool on) { if (on) Option3_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // QLineEdit has no signal for gaining focus, so the form watches the box's events and picks
    // out FocusIn in eventFilter.
    Text2->installEventFilter(this);
}

// Reads the flag from the workbook on each call and keeps no copy, so the option guards see a
// change as soon as applyProtection has made it. With no workbook attached the answer is false.
bool Form9906::protectedNow() const {
    sheet::Workbook* wb = app::attachedWorkbook();
    return wb && layout::protection::readState(*wb).flagged;
}

void Form9906::select(QRadioButton* option) { option->setChecked(true); }

void Form9906::Form_Load() {
    ui::tryStep([] { app::AttachSpreadsheet(); });
    const app::SpreadsheetLink& link = app::state().link;
    sheet::Worksheet* vouchers = voucherSheet();
    // 0 stands for no voucher sheet, so defaultPeriod is called in either case.
    const int a3Month = vouchers ? setup::firstLineMonth(*vouchers) : 0;
    const setup::ProtectionPeriod p =
        setup::defaultPeriod(link.g_firstVoucherYear, link.g_lastVoucherYear, link.g_lastVoucherMonth, a3Month);
    Combo1->clear();
    for (int y : p.years) Combo1->addItem(QString::number(y));
    Combo2->clear();
    for (int m = 1; m <= 12; ++m) Combo2->addItem(QString::number(m));
    // The box is not editable, so a year missing from the list leaves the first entry selected
    // instead of showing a foreign value.
    Combo1->setCurrentText(QString::number(p.year));
    // Turns a month into a list index and keeps it inside the twelve entries: 7 gives index 6,
    // while 0 is raised to 1 and gives index 0.
    Combo2->setCurrentIndex(std::clamp(p.month, 1, 12) - 1);
    Text1->clear();
    Text2->clear();
    const layout::protection::State state = [] {
        sheet::Workbook* wb = app::attachedWorkbook();
        return wb ? layout::protection::readState(*wb) : layout::protection::State();
    }();
    // The option is chosen to match the state just read, so its guard returns at once and no
    // message appears while the form loads.
    if (state.flagged) {
        select(Option3);
        if (vouchers) Label10->setText(setup::stateLine(*vouchers, state.endRow));
    } else {
        select(Option1);
    }
    centreOnScreen();
}

void Form9906::showEvent(QShowEvent* e) {
    ui::Form::showEvent(e);
    if (setup::hooks().hideMainWindow) setup::hooks().hideMainWindow();
}

bool Form9906::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Text2 && e->type() == QEvent::FocusIn) Text2_GotFocus();
    return ui::Form::eventFilter(watched, e);
}

// Refuses a new protection while one is set: it tells the user and moves the choice to Option3.
// That selection runs Option3_Click, which returns at once because the sheet is protected. The two
// guards test opposite conditions, so they cannot send the choice back and forth for the same
// state.
void Form9906::Option1_Click() {
    if (!protectedNow()) return;
    tell(setup::kAlreadyProtected);
    select(Option3);
}

void Form9906::Option2_Click() { Option1_Click(); }

void Form9906::Option3_Click() {
    if (protectedNow()) return;
    tell(setup::kNotProtected);
    select(Option1);
}

// Entering the row box counts as choosing protection by row. The guard of Option2 runs on the way,
// so on a protected sheet the choice ends at Option3.
void Form9906::Text2_GotFocus() {
    if (!Option2->isChecked()) select(Option2);
}

void Form9906::Command1_Click() {
    setup::ProtectRequest q;
    if (Option1->isChecked()) q.choice = setup::ProtectChoice::Period;
    else if (Option2->isChecked()) q.choice = setup::ProtectChoice::Row;
    else if (Option3->isChecked()) q.choice = setup::ProtectChoice::Remove;
    // toInt gives 0 for text that is no number, such as the empty text of a year box without
    // entries. The row and the password go on as typed, leaving their checks to applyProtection.
    q.year = Combo1->currentText().toInt();
    q.month = Combo2->currentText().toInt();
    q.rowText = Text2->text();
    q.password = Text1->text();
    ui::tryStep([] { app::AttachSpreadsheet(); });
    q.workbook = app::state().link.g_workbook;
    q.talk = ui::facadeTalk();
    const setup::ProtectResult r = setup::applyProtection(q);
    // Without a finished change the option, the inputs and the state line stay as they are.
    if (!r.done) return;
    if (q.choice == setup::ProtectChoice::Remove) {
        // Has to come after applyProtection: selecting Option1 while the flag is still set would
        // bring up the already-protected message and jump back to Option3.
        select(Option1);
        Label10->setText(setup::kNotProtectedLine);
    } else {
        select(Option3);
        if (sheet::Worksheet* vouchers = voucherSheet()) Label10->setText(setup::stateLine(*vouchers, r.endRow));
    }
}

void Form9906::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    showMainWindow();
}

void showVoucherProtection() {
    Form9906& f = ui::form<Form9906>();
    f.Show();
    f.raise();
}

} // namespace setupui
