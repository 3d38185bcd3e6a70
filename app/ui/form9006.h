/*
 * Declares the window with the macro-module steps; its fields point to the widgets the constructor
 * creates, and the two click methods serve the button and the link.
 */
#pragma once
// WPS环境下，首次运行本软件，宏模块安装提示（必须）: how a WPS user gets the macro module.

#include "platform/ui/form.h"

class QLabel;
class QPushButton;

namespace ui {
class LinkLabel;
}

class Form9006 : public ui::Form {
    Q_OBJECT
public:
    Form9006();
    QLabel* Label16;
    QLabel* Label15;
    QLabel* Label14;
    QLabel* Label13;
    ui::LinkLabel* Label10;
    QLabel* Label12;
    QLabel* Label11;
    QPushButton* Command1;

    void Command1_Click();
    void Label10_Click();

protected:
    void Form_QueryUnload(int& cancel, int unloadMode) override;
};
