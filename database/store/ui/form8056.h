#pragma once
// 设置科目代码各级位数--增加下级科目代码位数到三位: widens one level of the account-code
// structure of the open database account set.

#include "platform/ui/form.h"

class QLabel;
class QPushButton;
class QRadioButton;

class Form8056 : public ui::Form {
public:
    Form8056();
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QRadioButton* Option4;
    QRadioButton* Option5;
    QPushButton* Command1;
    QLabel* Label8;
    QLabel* Label9;

    void Command1_Click();

protected:
    void Form_Load() override;

private:
    QRadioButton* option(int level) const;
    QString structure_;   // as loaded when the window opened
};
