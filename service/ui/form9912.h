#pragma once
// 软件售后服务及问题处理流程: what a stuck user tries before asking for support, with the
// self-help actions in the order to try them (tutorial, manual, data check, upgrade, share
// page), and when support is charged.

#include "platform/ui/form.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace serviceui {

class Form9912 : public ui::Form {
    Q_OBJECT
public:
    Form9912();
    QTabWidget* SSTab1;
    // tab 0
    QLabel *Label21, *Label22, *Label23, *Label24, *Label25, *Label26, *Label27, *Label28, *Label30, *Label1, *Label4,
        *Label5;
    QPushButton *Command7, *Command8, *Command9, *Command10, *Command11;
    // tab 1
    QLabel *Label16, *Label17, *Label18, *Label19, *Label20, *Label2, *Label3;

    void Command7_Click();
    void Command8_Click();
    void Command9_Click();
    void Command10_Click();
    void Command11_Click();

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
};

} // namespace serviceui
