#include "workbook/setup/ui/form9914.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"
#include "workbook/setup/hooks.h"
#include "workbook/setup/namerefresh.h"
#include "workbook/setup/ui/categories.h"
#include "workbook/setup/ui/commands.h"
#include "workbook/setup/ui/formparts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace setupui {

namespace {
void tell(const QString& text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal); }
} // namespace

Form9914::Form9914() : ui::Form(QStringLiteral("Form9914")) {
    setCaption(QStringLiteral("根据凭证表科目代码自动刷新科目名称："));
    // in the panel's place: above the sheet window it works on, back through the floating button
    setStandsInForPanel(true);
    setTwipsSize(9840, 5700);
    setFixedSize(size());
    Label1 = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("填写更新开始行"), 840, 480, 1335, 255);
    Text1 = makeText(this, QStringLiteral("Text1"), 2400, 420, 1335, 375);
    Label2 = makeLabel(this, QStringLiteral("Label2"), QStringLiteral("填写更新结束行"), 840, 1125, 1335, 255);
    Text2 = makeText(this, QStringLiteral("Text2"), 2400, 1060, 1335, 375);
    Command2 = makeButton(this, QStringLiteral("Command2"), QStringLiteral("选择全部"), 4160, 1020, 1215, 400);
    Command1 = makeButton(this, QStringLiteral("Command1"), QStringLiteral("开始更新"), 1320, 1800, 2295, 400);
    const QString notes[] = {QStringLiteral("    本功能针对：科目设置表中科目名称修改后，更新凭证"), QStringLiteral("表中科目代码对应的科目名称用，或批量复制粘贴凭证表科"), QStringLiteral("目代码后自动更新对应的科目名称使用。"),
                             QStringLiteral("    更新开始后请勿进行其他操作以防误操作修改其他表格"), QStringLiteral("数据。数据较多时请耐心等待。")};
    QLabel** labels[] = {&Label3, &Label4, &Label5, &Label6, &Label7};
    for (int i = 0; i < 5; ++i) *labels[i] = makeLabel(this, QStringLiteral("Label%1").arg(i + 3), notes[i], 720, 2760 + 360 * i, 8400, 300);
    for (QLabel* l : {Label6, Label7}) l->setStyleSheet(QStringLiteral("color: #ff0000;"));
    Command3 = makeButton(this, QStringLiteral("Command3"),
                          QStringLiteral("开发专用：根据凭证表中科目代码和科目名称，自动在科目设置表增加没有的科目（导入其他软件数据后用到）"),
                          240, 4920, 9255, 375);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

// in the middle of the screen as its sibling windows, not wherever the window manager finds room
void Form9914::Form_Load() { centreOnScreen(); }

void Form9914::Command1_Click() {
    if (Text1->text().isEmpty() || Text2->text().isEmpty()) {
        tell(QStringLiteral("请先填写完整  开始行和结束行"));
        return;
    }
    Hide();
    // The window stays hidden whatever the outcome, and the panel was hidden when it opened: a run
    // the user started leaves the floating button to bring the panel back; the import's own run
    // goes on to its next step.
    const auto wayBack = qScopeGuard([] {
        if (app::state().flags.g_importRunning == 0 && setup::hooks().showFloatingWindow) setup::hooks().showFloatingWindow();
    });
    double start = 0, end = 0;
    if (!vb::parseNumber(Text1->text(), &start)) {
        tell(QStringLiteral("错误提示：请在指定开始行位置输入数字，不可输入非数字内容。"));
        Text1->clear();
        return;
    }
    if (!vb::parseNumber(Text2->text(), &end)) {
        tell(QStringLiteral("错误提示：请在指定结束行位置输入数字，不可输入非数字内容。"));
        Text2->clear();
        return;
    }
    setup::refreshAccountNames(app::state(), start, end);
}

void Form9914::Command2_Click() {
    // a failed attachment is said and ends here: the last row read would be the set attached before
    if (!ui::runCommand([] { app::AttachSpreadsheet(); })) return;
    const int last = app::state().link.g_lastVoucherRow;
    Text1->setText(QStringLiteral("3"));
    Text2->setText(QString::number(std::max(last, 3)));
}

void Form9914::Command3_Click() {
    ui::runCommand([] {
        app::AttachSpreadsheet();
        setup::RefreshAccountCategories(app::state());
    });
}

void Form9914::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    showMainWindow();
}

void showNameRefresh() {
    if (sheet::Workbook* wb = app::attachedWorkbook())
        if (sheet::Worksheet* vouchers = wb->findSheet(layout::kVoucherSheet)) ui::tryStep([vouchers] { vouchers->Activate(); });
    Form9914& f = ui::form<Form9914>();
    f.Show();
    f.raise();
}

} // namespace setupui
