#pragma once
// 欢迎使用最简单最好用的墨枢小灵雀财务软件: the start window. It lists the account-set files of
// the program folder, opens the chosen one, and leads to a new account set, the sample set
// and the environment check.

#include "platform/ui/form.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace ui {
class LinkLabel;
}

class Form9002 : public ui::Form {
    Q_OBJECT
public:
    Form9002();

    ui::LinkLabel* Label8;
    QLabel* Label5;
    ui::LinkLabel* Label3;
    ui::LinkLabel* Label4;
    ui::LinkLabel* Label6;
    ui::LinkLabel* Label7;
    QLabel* Label2;
    QListWidget* List1;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command5;
    QLabel* Label1;
    QPushButton* Command4;
    QPushButton* Command3;

    // (Re)fills the file list; other windows call it to refresh the list.
    void Form_Load() override;
    // The chosen file name (the list's text).
    QString listText() const;
    bool selectFile(const QString& name);

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Label3_Click();
    void Label4_Click();
    void Label6_Click();
    // The environment check; also run by the one-click data check.
    void Label7_Click();
    void Label8_Click();

protected:
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};
