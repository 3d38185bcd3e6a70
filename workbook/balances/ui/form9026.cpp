/*
 * Shows three check boxes that mirror flags of the program state and writes a flag back as soon as
 * the user clicks its box. Loading the form reads the flags into the boxes, so the state and not
 * the form holds the settings. The panel registered through setMainWindow gives the position and
 * loses its topmost place while this window is open; unloading shows it again and restores that
 * place. Without a registered panel these steps are skipped.
 */
#include "workbook/balances/ui/form9026.h"

#include "app/core/appstate.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace balances {

namespace {
// A QPointer becomes null when the form it points to is destroyed, so mainWindow() then returns
// null and not a dangling pointer.
QPointer<ui::Form> g_main;

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, double l, double t, double w, double h) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    ui::placeTwips(box, l, t, w, h);
    return box;
}
} // namespace

void Form9026::setMainWindow(ui::Form* main) { g_main = main; }
ui::Form* Form9026::mainWindow() { return g_main.data(); }

Form9026::Form9026() : ui::Form(QStringLiteral("Form9026")) {
    setCaption(QStringLiteral(" 科目余额表设置"));
    setTwipsSize(5565, 4020);
    // Must follow setTwipsSize, as it freezes the size just set.
    setFixedSize(size());
    Check1 = checkBox(this, QStringLiteral("Check1"), QStringLiteral("  科目余额表中累计值按跨年累计。"), 480, 480, 3975, 255);
    Check2 = checkBox(this, QStringLiteral("Check2"), QStringLiteral("  科目余额表中不显示辅助核算项目明细。"), 480, 1080, 3975, 255);
    Check3 = checkBox(this, QStringLiteral("Check3"), QStringLiteral("  科目余额表中无发生额的空行保留不自动删除。"), 480, 1680, 4695, 255);
    Label1 = new QLabel(QStringLiteral("本页设置不长期保存，软件重启后即恢复默认值。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ui::placeTwips(Label1, 600, 2520, 4575, 255);
    Command1 = new QPushButton(QStringLiteral("确定"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    ui::placeTwips(Command1, 2400, 3120, 1455, 400);
    // clicks by the user only: setting the boxes in the load step writes nothing
    connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
    connect(Check2, &QCheckBox::clicked, this, [this] { Check2_Click(); });
    connect(Check3, &QCheckBox::clicked, this, [this] { Check3_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void Form9026::Form_Load() {
    if (ui::Form* main = mainWindow()) {
        setTwipsGeometry(main->Left() + 6100, main->Top() + 2500, 5565, 4020);
        // Form_Unload undoes this with -1; the two calls belong together.
        ui::SetTopmost(main, 0);
    }
    const auto& f = app::state().flags;
    Check1->setChecked(f.g_crossYearTotals == -1);
    // The caption is a negation, so the test is reversed: a flag of 1 clears the box and any other
    // value ticks it. The other two boxes need exactly -1 to be ticked.
    Check2->setChecked(f.g_showAuxDetail != 1);
    Check3->setChecked(f.g_keepEmptyRows == -1);
}

void Form9026::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    if (ui::Form* main = mainWindow()) {
        main->Show();
        ui::SetTopmost(main, -1);
    }
}

// On is stored as -1, Visual Basic's True, which is the value Form_Load compares with.
void Form9026::Check1_Click() { app::state().flags.g_crossYearTotals = Check1->isChecked() ? -1 : 0; }
void Form9026::Check2_Click() { app::state().flags.g_showAuxDetail = Check2->isChecked() ? 0 : 1; }
void Form9026::Check3_Click() { app::state().flags.g_keepEmptyRows = Check3->isChecked() ? -1 : 0; }
void Form9026::Command1_Click() { Unload(); }

// The window is shown modeless, so the panel still takes the click that closes it again.
void toggleOptionsWindow() {
    Form9026& f = ui::form<Form9026>();
    if (f.isVisible())
        f.Unload();
    else
        f.Show(ui::vbModeless);
}

} // namespace balances
