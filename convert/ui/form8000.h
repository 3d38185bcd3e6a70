#pragma once
// Form8000: the developers' workbench for the database format. It creates test databases,
// copies the attached workbook into them, shows a table in an editable grid and writes the
// edits back, and tries out the common dialogs. Nothing here may end the program.

#include "convert/testbench.h"
#include "platform/ui/form.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace ui {
class FlexGrid;
}

namespace convertui {

class PendingTableModel;

class Form8000 : public ui::Form {
    Q_OBJECT
public:
    Form8000();
    ~Form8000() override;

    QLineEdit* Text1;
    QPushButton* Command1;   // 创建数据库和表00（原始代码）
    QPushButton* Command2;   // 查看数据
    QPushButton* Command3;   // 更新数据
    QTableView* DataGrid1;   // the current table, editable; edits pending until Command3
    QPushButton* Command4;
    QPushButton* Command5;
    QPushButton* Command6;
    QPushButton* Command7;
    QPushButton* Command8;
    ui::FlexGrid* MSHFlexGrid1;   // the current table, read-only
    QPushButton* Command9;
    QPushButton* Command10;
    QPushButton* Command12;
    QPushButton* Command13;
    QPushButton* Command14;
    QPushButton* Command15;
    ui::FlexGrid* MSFlexGrid1;

    // The window's test database and its current table: each operation opens its own
    // connection on them.
    QString testBenchConnectionString;
    QString testBenchRecordset;

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();
    void Command8_Click();
    void Command9_Click();
    void Command10_Click();
    void Command12_Click();
    void Command13_Click();
    void Command14_Click();
    void Command15_Click();

    // The edits waiting for Command3.
    int pendingEdits() const;
    // Called after each edit written back (tests make the write-back fail here).
    std::function<void(int done)> writeBackProbe;

protected:
    void Form_Unload(int& cancel) override;

private:
    void create(convert::TestBench kind);
    void copy(convert::TestBenchCopy copy);
    void fillFlexGrid();
    PendingTableModel* model_;
};

// access测试 of the panel: the test bench shown modeless in the panel's place.
void showTestBench();

} // namespace convertui
