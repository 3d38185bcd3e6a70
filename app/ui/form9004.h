#pragma once
// 打开新建的账套文件: tells the user the new file's name and how to use it, and opens it.

#include "platform/ui/form.h"

#include <QList>

class QCheckBox;
class QLabel;
class QPushButton;

namespace ui {
class LinkLabel;
}

class Form9004 : public ui::Form {
    Q_OBJECT
public:
    Form9004();

    QLabel* Label16;
    QLabel* Label17;
    QLabel* Label18;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label10;
    QLabel* Label11;
    QLabel* Label12;
    QLabel* Label13;
    ui::LinkLabel* Label14;
    ui::LinkLabel* Label15;
    QCheckBox* Check1;
    QLabel* Label19;
    QPushButton* Command1;
    QPushButton* Command2;

    void Command1_Click();
    void Command2_Click();

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void showEvent(QShowEvent* e) override;
};
