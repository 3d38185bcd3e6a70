#pragma once
// 墨枢小灵雀财务软件: the main panel of the workbook format. This part holds its start-up,
// load, resize and closing steps, the tab strip and the controls the load step places;
// the tab pages build on it.

#include "platform/ui/form.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app {
class LinkLabel;
}

class Form9000 : public ui::Form {
    Q_OBJECT
public:
    Form9000();

    // Start-up (runs once when the program starts): attaches to the account-set workbook
    // when one is open and shows the panel, else shows the start window and loads the
    // panel hidden.
    static void Form_Initialize();

    // Tab strip, left to right: 凭证, 账簿, 报表, 设置, 固资, 帮助.
    app::LinkLabel* Label2;
    app::LinkLabel* Label7;
    app::LinkLabel* Label6;
    app::LinkLabel* Label8;
    app::LinkLabel* Label54;
    app::LinkLabel* Label3;
    QFrame* Line1;
    QLabel* Image2;

    // Controls of the voucher page that the load step places.
    app::LinkLabel* Label5;
    app::LinkLabel* Label41;
    app::LinkLabel* Label42;
    app::LinkLabel* Label53;
    app::LinkLabel* Label58;
    app::LinkLabel* Label71;
    app::LinkLabel* Label77;
    app::LinkLabel* Label80;
    app::LinkLabel* Label81;
    app::LinkLabel* Label82;
    app::LinkLabel* Label60;
    app::LinkLabel* Label62;
    app::LinkLabel* Label63;
    app::LinkLabel* Label67;
    app::LinkLabel* Label78;
    QLineEdit* Text6;
    QLineEdit* Text9;

    // Development commands beyond the panel's visible width.
    QPushButton* Command21;   // 版本信息
    QPushButton* Command24;   // 判断宏行数

    // The panel's top when it loaded (twips).
    qint16 savedPanelTop = 0;
    // The warnings the load step showed (installed-programs scan).
    QStringList loadWarnings;

    void Command21_Click();
    void Command24_Click();

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;
    void changeEvent(QEvent* e) override;
};
