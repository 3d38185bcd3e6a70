#pragma once
// Form9500 "新建账套 （账套初始化）": what an initialisation does, and the confirmation the user
// types before the system choice (form9510) comes up.

#include "platform/ui/form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace setupui {

class Form9500 : public ui::Form {
    Q_OBJECT
public:
    Form9500();

    QLineEdit* Text1;        // the confirmation
    QPushButton* Command1;   // 下 一 步
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label11;         // the fixed assets cleared

    void Command1_Click();
    void Text1_Change();

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    void proceed();
};

// The panel's 新建账套: the confirmation window, in front.
void showNewAccountSet();

} // namespace setupui
