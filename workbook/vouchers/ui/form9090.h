#pragma once
// Form9090, the voucher list: every voucher line of 凭证表 in a banded grid beside a tree of
// years, months and vouchers, with find, two filters, show-all and export of what the grid
// shows. A double-click on a line opens it in the voucher viewer.

#include "sheetlayout/readers/sheets.h"
#include "workbook/vouchers/ui/splitpane.h"
#include "workbook/vouchers/voucherlist.h"

#include <QLineEdit>

namespace vouchers::ui {

class Form9090 : public SplitPaneWindow {
    Q_OBJECT
public:
    Form9090();

    QLineEdit* Text9;   // the frame around the search box
    QLineEdit* Text6;   // the search box
    QPushButton* Command6;
    QPushButton* Command7;
    QPushButton* Command8;
    QPushButton* Command10;
    QPushButton* Command11;

    void Command1_Click() override {}   // 缩 /放 is disabled
    void Command2_Click() override {}   // 明细账 is disabled
    void Command5_Click() override {}   // hidden
    void TreeView1_Click();
    void MSFlexGrid1_DblClick();
    void Text9_Click();
    void Command6_Click();
    void Command7_Click();
    void Command8_Click();
    void Command10_Click();
    void Command11_Click();

    // Set by the load and show-all, cleared by the filters: the grid shows the whole list.
    bool showsFullList() const { return fullList_; }
    // The failure of the last load (row 0: none).
    int loadFailedRow() const { return loadFailedRow_; }
    // The load was stopped from its progress window: the list is not shown.
    bool loadStopped() const { return loadStopped_; }

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
    QList<QWidget*> buttonColumn() const override;

private:
    void fillRows(const std::vector<QStringList>& rows);
    // The full list in `rowCount` grid rows: the grid reads each line's texts from the list
    // as it shows them (a million lines are not eight million texts), with its banded rows.
    void showLines(ListLines lines, std::vector<int> bands, int rowCount);
    // 序号 as wide as the longest number it shows (a list of 100,000 lines and more).
    void fitSerialColumn();
    void paintRows(const std::vector<int>& rows, int colour);
    void rebuildHeader();
    // The commands read A to G; only the load reads U (格式标识) for its bands.
    bool readTable(readers::SheetColumns* out);
    bool loadTable(LoadedLines* out, const std::function<void(double)>& progress);
    void highlight(const readers::SheetColumns& t, int s);
    bool fullList_ = false;
    int loadFailedRow_ = 0;
    bool loadStopped_ = false;
};

// Opens the list (the main window hides itself).
void showVoucherList();

} // namespace vouchers::ui

namespace vouchers::ui {

// The main window's 凭证表搜索: the next cell after the selection that matches `key`, with
// the number rule of Label78 or the text rule of Enter; the sheet window comes to the front.
void searchVoucherTable(const QString& key, bool numberRule);

} // namespace vouchers::ui
