#pragma once
// Form9032 "从其他财务软件导入数据  （将本软件作为一个通用看账软件）": the way into the import
// from other accounting software: the steps the user follows, the notes window, the video
// links, the balance-table import window (Form9038), and the buttons of the full import.
// Form9033 "导入说明：": the notes, labels only.

#include "platform/ui/form.h"

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;

namespace ui {
class LinkLabel;
}

namespace importui {

// The full import's commands, filled by the program's wiring where they exist; a button
// whose command is empty stays disabled with the "not available" tooltip.
struct ImportCommands {
    std::function<void()> startImport;          // Command1 开始导入
    std::function<void()> testJournalColumns;   // Command5 测试
    std::function<void()> copyJournal;          // Command2
    std::function<void()> copyBalanceTable;     // Command3
};
ImportCommands& importCommands();

class Form9032 : public ui::Form {
    Q_OBJECT
public:
    Form9032();

    QLabel* Label1;
    ui::LinkLabel* Label2;
    QPushButton* Command4;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QPushButton* Command5;
    QLabel* Label6;
    QLabel* Label31;
    ui::LinkLabel* Label11;
    QLabel* Label33;
    QLabel* Label7;
    QLabel* Label32;
    ui::LinkLabel* Label14;
    QGroupBox* Frame1;
    ui::LinkLabel* Label12;
    QPushButton* Command3;
    ui::LinkLabel* Label13;
    QPushButton* Command2;
    QLabel* Label34;   // both staging sheets are needed, said before the user starts
    QLabel* Label8;
    QLabel* Label10;
    QPushButton* Command1;
    QLabel* Label9;

    void Command4_Click();
    void Label2_Click();
    void Label11_Click();
    void Label12_Click();
    void Label13_Click();

    // The text of Label9: the fixed note and the support contact when one is set.
    static QString supportNote();
    // The text of Label34: 开始导入 takes both staging sheets.
    static QString bothTablesNote();

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    bool toBalanceWindow_ = false;   // Command4 unloads the window: the panel stays hidden
};

class Form9033 : public ui::Form {
    Q_OBJECT
public:
    Form9033();
    QList<QLabel*> labels;   // top to bottom
    static QStringList texts();
};

// 7、其他财务软件导入 of the panel: the window shown modeless in the panel's place.
void showImportWindow();

} // namespace importui
