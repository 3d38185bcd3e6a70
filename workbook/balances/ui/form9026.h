#pragma once
// Form9026 " 科目余额表设置": the balance-table options. Three boxes switch the options of
// AppState at once; nothing is stored, so every start of the program begins with them off.

#include "platform/ui/form.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace balances {

class Form9026 : public ui::Form {
    Q_OBJECT
public:
    Form9026();

    QCheckBox* Check1;      // 累计值按跨年累计 -> g_crossYearTotals -1 / 0
    QCheckBox* Check2;      // 不显示辅助核算项目明细 -> g_showAuxDetail 0 / 1
    QCheckBox* Check3;      // 空行保留 -> g_keepEmptyRows -1 / 0
    QLabel* Label1;
    QPushButton* Command1;  // 确定

    void Check1_Click();
    void Check2_Click();
    void Check3_Click();
    void Command1_Click();

    // The main panel the window stands beside; set by the panel (may stay null in tests).
    static void setMainWindow(ui::Form* main);
    static ui::Form* mainWindow();

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
};

// Image3_Click of the main panel: shows the options window, or closes it when it is shown.
void toggleOptionsWindow();

} // namespace balances
