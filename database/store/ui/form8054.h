#pragma once
// 凭证设置: unit name, statement and voucher signatories and the brand-mark switch of the open
// database account set.

#include "platform/ui/form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Form8054 : public ui::Form {
public:
    Form8054();
    QLabel* Label9;
    QLineEdit* Text9;
    QLabel* Label7;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLineEdit* Text3;
    QLineEdit* Text4;
    QLineEdit* Text5;
    QLabel* Label6;
    QLabel* Label30;
    QLabel* Label31;
    QLabel* Label32;
    QLineEdit* Text8;
    QLineEdit* Text7;
    QLineEdit* Text6;
    QCheckBox* Check1;
    QLabel* Label8;
    QPushButton* Command1;

    void Command1_Click();

protected:
    void Form_Load() override;
};
