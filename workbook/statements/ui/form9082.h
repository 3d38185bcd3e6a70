#pragma once
// Form9082: the financial indicator table of one year. Its button has the report tab's
// statement procedures make the statements the indicators need, computes the indicators into
// a copy of 财务指标分析模板 and moves them all into a new workbook, which opens in its own
// sheet window, unsaved.

#include "app/core/appstate.h"
#include "platform/ui/form.h"
#include "workbook/statements/ui/reporttab.h"
#include "workbook/statements/indicators.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace statements {

class Form9082 : public ui::Form {
    Q_OBJECT
public:
    Form9082();

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;
    QLineEdit* Text4;
    QCheckBox* Check1;
    QPushButton* Command3;

    // The statements the run drives; tests set their own.
    StatementProcedures procedures = reportTabProcedures(app::state());

    void Command3_Click();

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

private:
    void shrinkToStrip();
    void restoreFullSize();
};

} // namespace statements
