#pragma once
// Form9420: picks one auxiliary item (a row of 项目核算表) for the 小企业准则 income statement.
// Only the items of the categories that income and expense accounts are kept by are offered;
// the choice lives in the panel's item label and in g_auxItemCode / g_auxItemName. A category
// row (code below 20) is refused when the window is confirmed or closed.

#include "platform/ui/form.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace statements {

class Form9420 : public ui::Form {
    Q_OBJECT
public:
    Form9420();

    QListWidget* List1;
    QPushButton* Command1;   // 确  定
    QPushButton* Command2;   // 清除已选
    QLabel* Label1;
    QLabel* Label2;

    void List1_Click(int index);
    void Command1_Click();
    void Command2_Click();

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    void categoryCheck();
};

} // namespace statements
