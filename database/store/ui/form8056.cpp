/*
 * Lets the user pick one level of the account-code structure and widen it from two digits to
 * three. Loading reads the stored structure into `structure_`, which decides the captions and
 * which options are enabled. The button asks for confirmation, runs the widening on the file,
 * passes the new structure to the program state, reloads the settings and has the grids rebuilt
 * after closing. Levels 2 to 6 correspond to Option1 to Option5 throughout.
 */
#include "database/store/ui/form8056.h"

#include "database/store/ui/controls.h"
#include "database/store/ui/hooks.h"
#include "database/store/widening.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>

using dbstoreui::lineLabel;
using dbstoreui::placed;

Form8056::Form8056() : ui::Form(QStringLiteral("Form8056")) {
    setCaption(QStringLiteral("设置科目代码各级位数--增加下级科目代码位数到三位"));
    setTwipsSize(9600, 6600);
    dbstoreui::labelColumn(this,
                           {{&Label1, "   功能说明：本软件默认代码结构为：4-2-2-2-2-2。即最大六级，一级四位，二至六级每级两位。"},
                            {&Label2, " 二至六级每级两位时，最多可以有99个明细科目，如果觉得明细科目不够用，可以增加明细科目位"},
                            {&Label3, " 数到三位，明细可以最多到999个。可以使用本窗体界面功能增加指定级次的位数，一次只能调整"},
                            {&Label4, " 一个级次的位数。调整后不可撤销。"},
                            {&Label5, "   使用本功能调整后，软件会自动将科目设置表和凭证表中已经存在的对应级次的科目代码调整为"},
                            {&Label6, " 三位，用户只需要在新录入科目时按新科目结构使用即可。"}},
                           240, 240, 320, 9000);
    Label7 = lineLabel(this, "", 240, 2300, 9000);
    auto* group = new QButtonGroup(this);
    // Holds the addresses of the members, so the loop can create each button and store it in its
    // own field.
    QRadioButton** options[] = {&Option1, &Option2, &Option3, &Option4, &Option5};
    for (int i = 0; i < 5; ++i) {
        *options[i] = placed<QRadioButton>(this, 480, 2760 + i * 420, 8400, 360);
        group->addButton(*options[i]);
    }
    Command1 = placed<QPushButton>(this, 7200, 5500, 1800, 480, QStringLiteral("确 定"));
    Label8 = lineLabel(this, "处理中...", 480, 5500, 2000);
    Label9 = lineLabel(this, "请等待。", 480, 5820, 2000);
    Label8->setVisible(false);
    Label9->setVisible(false);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

// Level 2 gives index 0 (Option1) and level 6 gives index 4 (Option5). There is no range check, so
// callers must stay within 2 to 6.
QRadioButton* Form8056::option(int level) const {
    QRadioButton* const all[] = {Option1, Option2, Option3, Option4, Option5};
    return all[level - 2];
}

void Form8056::Form_Load() {
    try {
        dbstoreui::loadSettings();
        structure_ = dbstoreui::settingsRecord().codeStructure;
    } catch (const db::Error& e) {
        // Without the stored structure no level may be widened.
        structure_.clear();
        ui::MsgBox(QStringLiteral("读取账套设置失败：") + e.message(), ui::vbOKOnly | ui::vbCritical);
    }
    Label7->setText(store::currentStructureCaption(structure_));
    for (int level = 2; level <= 6; ++level) {
        option(level)->setText(store::widenOptionCaption(structure_, level));
        // An empty structure fails the six-digit test, so after a failed load every option is
        // disabled. With "432222", level 2 is disabled because it already has three digits, and
        // levels 3 to 6 stay available.
        option(level)->setEnabled(store::canWidenLevel(structure_, level));
    }
}

void Form8056::Command1_Click() {
    // 0 marks that nothing is chosen, as real levels start at 2.
    int level = 0;
    for (int k = 2; k <= 6; ++k)
        if (option(k)->isChecked()) level = k;
    if (level == 0) {
        ui::MsgBox(QStringLiteral("请先选择对应项，再使用此功能。"), ui::vbOKOnly);
        return;
    }
    const QString crlf = QStringLiteral("\r\n");
    const QString confirm = QStringLiteral("       提示： ") + crlf + crlf +
                            QStringLiteral("       本功能增加代码位数后不可撤销（如未备份建议先点否，备份账套后再重新操作）。   ") +
                            crlf + crlf + QStringLiteral("       确认增加请点击 <是>， 如需要停止请点击  <否>  ");
    // Anything but an explicit yes stops here, before the file is touched.
    if (ui::MsgBox(confirm, ui::vbYesNo) != ui::vbYes) return;

    Label8->setVisible(true);
    Label9->setVisible(true);
    // Lets the two waiting labels appear before the widening blocks this thread.
    QApplication::processEvents();
    const dbstoreui::Hooks& h = dbstoreui::hooks();
    try {
        const store::WideningResult r = store::widenAccountCodeLevel(dbstoreui::accountSetPath(), structure_, level);
        // The program state gets the new structure first; the reload then refreshes the settings
        // record from the rewritten file.
        if (h.structureChanged) h.structureChanged(r.newStructure);
        dbstoreui::loadSettings();
    } catch (const db::Error& e) {
        // The whole run is one transaction: nothing was changed.
        Label8->setVisible(false);
        Label9->setVisible(false);
        ui::MsgBox(e.message(), ui::vbOKOnly | ui::vbSystemModal);
        return;
    }
    Label8->setVisible(false);
    Label9->setVisible(false);
    ui::MsgBox(QStringLiteral("更新完成"), ui::vbOKOnly);
    Unload();
    // `h` refers to the program-wide hooks, not to this window, so it can still be used after
    // Unload. The grids are marked outdated before the chart grid is rebuilt.
    if (h.gridsOutdated) h.gridsOutdated();
    if (h.rebuildChartGrid) h.rebuildChartGrid();
}
