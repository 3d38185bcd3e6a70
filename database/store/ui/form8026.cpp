#include "database/store/ui/form8026.h"

#include "database/store/ui/form8028.h"
#include "database/store/ui/hooks.h"
#include "platform/ui/twips.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

Form8026::Form8026() : ui::Form(QStringLiteral("Form8026")) {
    setCaption(QStringLiteral("新建账套文件格式选择"));
    setTwipsSize(8400, 5200);
    auto label = [this](const char* text, double top) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        ui::placeTwips(l, 360, top, 7800, 300);
        return l;
    };
    Label1 = label("说明：", 240);
    Label2 = label("  1、不了解如何选择请选择默认第一项。", 600);
    Label3 = label("  2、数据库格式账套文件为常规财务软件方案，通过软件界面真增减编辑账套数据。", 960);
    Label4 = label("  3、选择数据库格式文件，不需要单独安装数据库软件，本财务软件可以直接打开文件操作。", 1320);
    Label5 = label("  4、如选择Excel格式文件，建议用户熟练安装office办公软件，会启用宏。", 1680);
    Label6 = label("  5、如有较多的数据整理、复制粘贴等可以考虑使用excel格式。", 2040);
    Label7 = label("  6、选择任一格式，都可以在需要时使用本软件转换为另一格式。", 2400);
    Option1 = new QRadioButton(QStringLiteral("  新建.mdb数据库格式账套文件"), this);
    ui::placeTwips(Option1, 600, 3000, 6000, 360);
    Option2 = new QRadioButton(QStringLiteral("  新建 Excel格式账套文件"), this);
    ui::placeTwips(Option2, 600, 3480, 6000, 360);
    Command1 = new QPushButton(QStringLiteral("下一步"), this);
    ui::placeTwips(Command1, 5880, 4200, 1800, 480);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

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

void Form8026::Form_Unload(int&) {
    const auto& h = dbstoreui::hooks();
    const bool workbookWizard = h.workbookWizardLoaded && h.workbookWizardLoaded();
    if (!ui::isLoaded<Form8028>() && !workbookWizard && h.showStartWindow) h.showStartWindow();
}
