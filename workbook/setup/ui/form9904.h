#pragma once
// Form9904 "凭证号整理": adds a whole number to the 凭证号 of the selected voucher lines and
// renames their attachment folders to match.

#include "platform/ui/form.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace setupui {

class Form9904 : public ui::Form {
    Q_OBJECT
public:
    Form9904();

    QComboBox* Combo1;       // the amount: -5..-1, 1..5, or typed
    QPushButton* Command1;   // 确   定
    QPushButton* Command2;   // 关   闭
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label11;

    void Command1_Click();
    void Command2_Click();

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
};

// The options window's 整理凭证号.
void showNumberTidy();

} // namespace setupui
