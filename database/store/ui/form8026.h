/*
 * Declares a window that offers two options and one button and overrides its load, unload and show
 * steps; the widgets are public, so other code can reach them directly.
 */
#pragma once
// 新建账套文件格式选择: the first step of the new-account-set wizard.

#include "platform/ui/form.h"

class QLabel;
class QPushButton;
class QRadioButton;

class Form8026 : public ui::Form {
public:
    Form8026();
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QPushButton* Command1;

    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
    void showEvent(QShowEvent* e) override;
};
