#include "workbook/setup/ui/form9900.h"
#include "workbook/setup/ui/commands.h"

#include "app/core/appstate.h"
#include "app/core/accountsets.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"
#include "sheetlayout/layout.h"
#include "workbook/setup/hooks.h"
#include "workbook/setup/settingsedit.h"
#include "workbook/setup/upgrade.h"
#include "workbook/setup/ui/form9008.h"
#include "workbook/setup/ui/form9040.h"
#include "workbook/setup/ui/form9901.h"
#include "workbook/setup/ui/form9910.h"
#include "workbook/setup/ui/form9911.h"

#include <QLineEdit>
#include <QPushButton>

namespace setupui {

using setup::hooks;

namespace {
int msg(const QString& text) { return ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal); }

QPushButton* button(QWidget* parent, int n, const QString& caption, double l, double t, double w, const QString& tip = QString()) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QStringLiteral("Command%1").arg(n));
    if (!tip.isEmpty()) b->setToolTip(tip);
    ui::placeTwips(b, l, t, w, 495);
    return b;
}

// A button whose window is not in this build stays, disabled, with the usual tip.
void needs(QPushButton* b, bool available) {
    if (available) return;
    b->setEnabled(false);
    b->setToolTip(app::kNotAvailableTip);
}

void showMain() {
    if (app::hooks().showMainWindow) app::hooks().showMainWindow();
    else if (ui::Form* main = ui::findForm(QStringLiteral("Form9000"))) main->Show();
}

bool visible(const QString& name) {
    ui::Form* f = ui::findForm(name);
    return f && f->isVisible();
}
} // namespace

void setMainCaption(const QString& caption) {
    if (ui::Form* main = ui::findForm(QStringLiteral("Form9000"))) main->setCaption(caption);
}

Form9900::Form9900() : ui::Form(QStringLiteral("Form9900")) {
    setCaption(QStringLiteral("  常用选项或设置："));
    // in the panel's place: above the sheet window it works on, back through the floating button
    setStandsInForPanel(true);
    setTwipsSize(9360, 6780);
    setFixedSize(size());
    const double l1 = 360, l2 = 3240, l3 = 6120, w = 2760;
    Command10 = button(this, 10, QStringLiteral("自动添加凭证字"), l1, 300, w);
    Text1 = new QLineEdit(QStringLiteral("Text1"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    ui::placeTwips(Text1, l2, 330, 1500, 435);
    Command9 = button(this, 9, QStringLiteral("软件标题自定义"), l1, 900, w, QStringLiteral("软件主界面标题文字可以自行设置，为空时还原为初始值。"));
    Text2 = new QLineEdit(QStringLiteral("Text2"), this);
    Text2->setObjectName(QStringLiteral("Text2"));
    ui::placeTwips(Text2, l2, 930, 5640, 435);

    Command7 = button(this, 7, QStringLiteral("凭证操作员设置"), l1, 1620, w);
    Command8 = button(this, 8, QStringLiteral("纳税人识别号"), l2, 1620, w);
    Command4 = button(this, 4, QStringLiteral("凭证打印纸选项"), l3, 1620, w);
    Command3 = button(this, 3, QStringLiteral("凭证表保护"), l1, 2220, w, QStringLiteral("锁定指定数据，防止误操作。锁定后对未锁定区域仍可操作。"));
    Command5 = button(this, 5, QStringLiteral("整理凭证号"), l2, 2220, w, QStringLiteral("指修改凭证号"));
    Command6 = button(this, 6, QStringLiteral("快速录入说明"), l3, 2220, w);
    Command14 = button(this, 14, QStringLiteral("更新、补全科目名称"), l1, 2820, w);
    Command15 = button(this, 15, QStringLiteral("智能重设报表行次"), l2, 2820, w,
                       QStringLiteral("恢复科目设置表报表各科目报表行次为默认值，适用于科目修改后与行次不对应时自动修正。"));
    Command16 = button(this, 16, QStringLiteral("标记是否为已使用科目"), l3, 2820, w,
                       QStringLiteral("对科目设置表中已使用过的科目进行标记，方便用户知道哪些科目已经使用过不可以删除，哪些科目一直未使用过可以删除。"));
    Command17 = button(this, 17, QStringLiteral("凭证表代码替换"), l1, 3420, w);
    Command18 = button(this, 18, QStringLiteral("提取网页邮箱地址"), l2, 3420, w);
    Command12 = button(this, 12, QStringLiteral("财务系统升级向导"), l1, 4200, w);
    Command2 = button(this, 2, QStringLiteral("Excel文件升级向导"), l2, 4200, w, QStringLiteral("财务系统中的两个文件中的excel数据文件的升级"));
    Command13 = button(this, 13, QStringLiteral("墨枢软件升级向导"), l3, 4200, w,
                       QStringLiteral("财务系统中的两个文件中的小白雀标志的墨枢财务软件的升级"));
    Command11 = button(this, 11, QStringLiteral("excel文件备用升级方案"), l2, 4800, w);
    Command1 = button(this, 1, QStringLiteral("关  闭"), l2, 5760, w);

    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    connect(Text2, &QLineEdit::textChanged, this, [this] { Text2_Change(); });
    const std::pair<QPushButton*, void (Form9900::*)()> clicks[] = {
        {Command1, &Form9900::Command1_Click},   {Command2, &Form9900::Command2_Click},   {Command3, &Form9900::Command3_Click},
        {Command4, &Form9900::Command4_Click},   {Command5, &Form9900::Command5_Click},   {Command6, &Form9900::Command6_Click},
        {Command7, &Form9900::Command7_Click},   {Command8, &Form9900::Command7_Click},   {Command9, &Form9900::Command9_Click},
        {Command10, &Form9900::Command10_Click}, {Command11, &Form9900::Command11_Click}, {Command12, &Form9900::Command12_Click},
        {Command13, &Form9900::Command13_Click}, {Command14, &Form9900::Command14_Click}, {Command15, &Form9900::Command15_Click},
        {Command16, &Form9900::Command16_Click}, {Command17, &Form9900::Command17_Click}, {Command18, &Form9900::Command18_Click}};
    for (const auto& [b, f] : clicks) connect(b, &QPushButton::clicked, this, [this, f = f] { (this->*f)(); });

    const setup::Hooks& l = hooks();
    needs(Command3, bool(l.showVoucherProtection));
    needs(Command5, bool(l.showNumberTidy));
    needs(Command14, bool(l.showNameRefresh));
    needs(Command15, bool(l.resetReportLines));
    needs(Command16, bool(l.markUsedAccounts));
    needs(Command17, bool(l.showCodeReplacement));
    needs(Command18, bool(app::hooks().showEmailTool));
}

void Form9900::Form_Load() {
    centreOnScreen();
    // each fill runs the change handler, which writes the cell back and sets the caption;
    // writing back what was there does not make the workbook count as modified
    QString word, caption;
    sheet::Workbook* wb = app::attachedWorkbook();
    const app::QuietChanges quiet(wb);
    if (wb) {
        ui::tryStep([&] { word = setup::voucherWordText(*wb); });
        ui::tryStep([&] { caption = setup::customCaptionText(*wb); });
    }
    Text1->setEnabled(wb != nullptr);
    Text2->setEnabled(wb != nullptr);
    Text1->setText(word);
    Text2->setText(caption);
}

void Form9900::Text1_Change() {
    sheet::Workbook* wb = app::attachedWorkbook();
    if (!wb) return;
    ui::runCommand([&] { setup::setVoucherWord(*wb, Text1->text()); });
}

void Form9900::Text2_Change() {
    sheet::Workbook* wb = app::attachedWorkbook();
    if (!wb) return;
    ui::runCommand([&] { setMainCaption(setup::setCustomCaption(*wb, Text2->text(), app::defaultMainCaption())); });
}

bool Form9900::mainWindowShownOnUnload() {
    return !visible(QStringLiteral("Form9902")) && !visible(QStringLiteral("Form9040")) && !visible(QStringLiteral("Form9910"));
}

void Form9900::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    if (mainWindowShownOnUnload()) showMain();
}

void Form9900::Command1_Click() { Unload(); }

void Form9900::Command2_Click() {
    Hide();
    Form9911& f = ui::form<Form9911>();
    f.Show();
    f.raise();
}

void Form9900::Command3_Click() {
    if (hooks().showVoucherProtection) hooks().showVoucherProtection();
    Hide();
}

void Form9900::Command4_Click() { ui::form<Form9040>().Show(ui::vbModal); }

void Form9900::Command5_Click() {
    if (hooks().showNumberTidy) hooks().showNumberTidy();
    Hide();
}

void Form9900::Command6_Click() {
    ui::form<Form9901>().Show();
    Hide();
}

void Form9900::Command7_Click() {
    ui::form<Form9008>().Show();
    Hide();
}

void Form9900::Command9_Click() {
    msg(QStringLiteral("提示： 在右侧文本框内输入要自定义的软件标题后，软件标题即按录入的自定义内容显示。清空右侧文本框内容后，软件标题恢复为默认值。")
        + QStringLiteral("修改后自动保存，标题实时更新。"));
}

void Form9900::Command10_Click() { msg(QStringLiteral("提示： 修改后自动保存，设置后录入时只录入凭证号，凭证字会自动添加。")); }

void Form9900::Command11_Click() { ui::form<Form9910>().Show(); }

void Form9900::Command12_Click() { msg(QStringLiteral("点下面的两个按钮")); }

void Form9900::Command13_Click() {
    setup::runUpgradeWizard(QStringLiteral("本功能是对账务系统文件夹中的小白雀标志的软件（当前软件）进行升级，升级前会自动关闭本软件（excel文件请一直保持打开状态不要关闭），")
                            + QStringLiteral("并打开一个专门的升级界面，请按界面提示进行操作即可。升级完成后有提示，完成后请重新打开本软件即可使用。"));
}

void Form9900::Command14_Click() {
    Hide();
    if (sheet::Workbook* wb = app::attachedWorkbook())
        ui::tryStep([&] { wb->Sheets(layout::kVoucherSheet)->Activate(); });
    if (hooks().showNameRefresh) hooks().showNameRefresh();
}

void Form9900::Command15_Click() { if (hooks().resetReportLines) hooks().resetReportLines(); }
void Form9900::Command16_Click() { if (hooks().markUsedAccounts) hooks().markUsedAccounts(); }

void Form9900::Command17_Click() {
    Unload();
    if (ui::Form* main = ui::findForm(QStringLiteral("Form9000"))) main->setWindowState(main->windowState() | Qt::WindowMinimized);
    if (hooks().showCodeReplacement) hooks().showCodeReplacement();
}

void Form9900::Command18_Click() {
    msg(QStringLiteral("此功能为测试功能且与付费购买的财务软件无关。"));
    app::runHook(ui::facadeTalk(), app::hooks().showEmailTool, QStringLiteral("网页邮箱提取工具"));
}

void showOptionsWindow() {
    Form9900& f = ui::form<Form9900>();
    f.Show();
    f.raise();
}

} // namespace setupui
