/*
 * Asks which format a new account set should have and passes on to the matching wizard. The choice
 * is read when the button is clicked; the form then unloads itself, and the unload step decides
 * whether the start window must come back. The workbook wizard and the start window are reached
 * through hooks, which may be unset.
 */
#include "database/store/ui/form8026.h"

#include "database/store/ui/controls.h"
#include "database/store/ui/form8028.h"
#include "database/store/ui/hooks.h"

#include <QPushButton>
#include <QRadioButton>

using dbstoreui::placed;

Form8026::Form8026() : ui::Form(QStringLiteral("Form8026")) {
    setCaption(QStringLiteral("新建账套文件格式选择"));
    setTwipsSize(8400, 5560);
    // Eight labels 360 apart put the last at 240 + 7 × 360 = 2760; with a height of 300 it ends at
    // 3060, above Option1 at 3360.
    dbstoreui::labelColumn(this,
                           {{&Label1, "说明："},
                            {&Label2, "  1、不了解如何选择请选择默认第一项。"},
                            {&Label3, "  2、数据库格式账套文件为常规财务软件方案，通过软件界面真增减编辑账套数据。"},
                            {&Label4, "  3、选择数据库格式文件，不需要单独安装数据库软件，本财务软件可以直接打开文件操作。"},
                            {&Label5, "  4、Excel格式文件也由本软件直接打开，不需要安装office或wps，也不运行宏。"},
                            {&Label6, "  5、如有较多的数据整理、复制粘贴等可以考虑使用excel格式。"},
                            {&Label7, "  6、小企业会计准则、民间非营利组织会计制度的账套，可以在需要时使用本软件转换为"},
                            {&Label8, "     另一格式；政府会计制度、村集体经济组织会计制度的账套只能新建为Excel格式。"}},
                           360, 240, 360, 7800);
    Option1 = placed<QRadioButton>(this, 600, 3360, 6000, 360, QStringLiteral("  新建.mdb数据库格式账套文件"));
    Option2 = placed<QRadioButton>(this, 600, 3840, 6000, 360, QStringLiteral("  新建 Excel格式账套文件"));
    Command1 = placed<QPushButton>(this, 5880, 4560, 1800, 480, QStringLiteral("下一步"));
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

// Radio buttons of one parent exclude each other in Qt, so Command1_Click() need only test
// Option1.
void Form8026::Form_Load() { Option1->setChecked(true); }

void Form8026::showEvent(QShowEvent* e) {
    ui::Form::showEvent(e);
    Command1->setFocus();
}

void Form8026::Command1_Click() {
    // The next window shows before this one unloads, so the unload step finds it loaded.
    if (Option1->isChecked()) {
        ui::form<Form8028>().Show();
    } else if (dbstoreui::hooks().showWorkbookWizard) {
        dbstoreui::hooks().showWorkbookWizard();
    }
    Unload();
}

// Runs on closing without a choice too: with neither wizard loaded, the start window is shown
// again.
void Form8026::Form_Unload(int&) {
    const auto& h = dbstoreui::hooks();
    const bool workbookWizard = h.workbookWizardLoaded && h.workbookWizardLoaded();
    if (!ui::isLoaded<Form8028>() && !workbookWizard && h.showStartWindow) h.showStartWindow();
}
