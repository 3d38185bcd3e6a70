#pragma once
// Form9914 "根据凭证表科目代码自动刷新科目名称：": refreshes column E of the voucher lines in the
// rows typed from their account codes and 科目设置表. The import fills the two boxes and runs
// Command1_Click without showing the window.

#include "platform/ui/form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace setupui {

class Form9914 : public ui::Form {
    Q_OBJECT
public:
    Form9914();

    QLabel* Label1;          // 填写更新开始行
    QLineEdit* Text1;        // start row
    QLabel* Label2;          // 填写更新结束行
    QLineEdit* Text2;        // end row
    QPushButton* Command2;   // 选择全部
    QPushButton* Command1;   // 开始更新
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QPushButton* Command3;   // the accounts 凭证表 uses added to 科目设置表, after an import

    void Command1_Click();
    void Command2_Click();
    // RefreshAccountCategories on the attached account set, its "更新完成!" shown.
    void Command3_Click();

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
};

// The options window's 更新、补全科目名称: 凭证表 in front and this window over it.
void showNameRefresh();

} // namespace setupui
