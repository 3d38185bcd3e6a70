#pragma once
// Form9080: report export. Tab 当前报表导出 copies existing report sheets into a new workbook
// (they stay in the account set); tab 全年报表导出 generates a year's small-enterprise
// statements month by month and quarter by quarter and moves them into one, showing its
// progress in Label12 on a shrunken strip. The new workbook opens in its own sheet window,
// unsaved.

#include "app/core/appstate.h"
#include "platform/ui/form.h"
#include "workbook/statements/ui/reporttab.h"
#include "workbook/statements/indicators.h"

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace statements {

class Form9080 : public ui::Form {
    Q_OBJECT
public:
    Form9080();

    QTabWidget* SSTab1;
    QLabel* Label12;   // the progress line, the window's own
    // tab 0
    QLabel *Label1, *Label2, *Label3, *Label14;
    QCheckBox *Check6, *Check7, *Check8, *Check9, *Check10, *Check11;
    QPushButton* Command1;
    // tab 1
    QLabel *Label7, *Label9, *Label10, *Label8, *Label13;
    QLineEdit *Text4, *Text1, *Text2;
    QCheckBox *Check1, *Check2, *Check3, *Check4, *Check5;
    QPushButton* Command3;

    // The statements tab 1 runs, and the draw of the security-suite gate (0-99); tests set them.
    StatementProcedures procedures = reportTabProcedures(app::state());
    std::function<int()> draw;

    void Check6_Click();
    void Check7_Click();
    void Check8_Click();
    void Check9_Click();
    void Check10_Click();
    void Check11_Click();
    void Command1_Click();
    void Command3_Click();
    void Form_Activate();

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
    void showEvent(QShowEvent* e) override;

private:
    std::array<QCheckBox*, 6> currentBoxes() const;
    void checkClick(int index);
    void shrinkToStrip();
};

} // namespace statements
