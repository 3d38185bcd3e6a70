#pragma once
// Pages 8 (账套期初余额), 9 (报表公式) and 11 (项目核算期初余额录入) of the working window.
// - 账套期初余额: every account with its six openings; in entry mode (录入 → 保存) an editor laid
//   over a leaf's amount cell types them, and every activation, Enter, 保存 and leaving the tab
//   rolls the grid up and saves the accounts whose stored form changed. View mode writes
//   nothing. 试算 totals the leaves. Parents whose stored opening differs from their children's
//   sum are named by 试算, and a save asks before rolling them up.
// - 报表公式: the four statement-line fields of every account; in edit mode a click on an
//   eligible cell offers its line list, whose double-click stores the line.
// - 项目核算期初余额录入: the openings per account and item, added through Form8042 and
//   deleted after a question.

#include "database/chart/openings.h"
#include "database/chart/ui/pages.h"

#include <QObject>
#include <vector>

class QLabel;
class QListWidget;

namespace ui {
class OverlayTextBox;
}

namespace dbchartui {

const ListPageSpec& reportLineSpec();
const ListPageSpec& itemOpeningSpec();

class OpeningPage : public QObject, public dbwindowui::WorkingPage {
public:
    explicit OpeningPage(QWidget* tab);
    ~OpeningPage() override;
    void build() override { zhangtaoqichuyue(); }
    // Rebuilt on every visit, unless typed amounts could not be saved when the tab was left.
    bool laidOut() const override { return dirty_; }
    ui::FlexGrid* panelGrid() override { return MSFlexGrid10; }
    QWidget* focusTarget() override { return MSFlexGrid10; }
    bool askUnsavedWork() override;
    void tabChanging(int previousPage, int newPage) override;

    QWidget* tab;
    ui::FlexGrid* MSFlexGrid10;
    ui::OverlayTextBox* Text14;   // the cell editor
    QLineEdit* Text13;            // frame of the search box
    QLineEdit* Text7;             // the search box (no action)
    QPushButton* Command56;       // 查找 (no action)
    QPushButton* Command57;       // 录入 / 保存
    QPushButton* Command58;       // 试算
    QLabel* creditRule;           // the side rule, above the grid
    int xieru = 0;

    bool entryMode() const;
    // Whether the grid holds typed amounts not yet saved.
    bool dirty() const { return dirty_; }

    void zhangtaoqichuyue();
    void MSFlexGrid10_Click();
    void MSFlexGrid10_KeyPress(int& keyAscii);
    void Text14_KeyPress(int& keyAscii);
    void Text14_Change();
    void Command57_Click();
    void Command58_Click();
    // Roll-up, then the save of what changed (yuehuizong, yuegengxin).
    void yuehuizong();
    void yuegengxin();
    // Both, after asking when the roll-up would overwrite parents that already differed from
    // their children when the page was built; false when the answer was 否 (nothing saved).
    bool rollUpAndSave();
    // The parents that differ from their children's sum among the grid's rows, limited to those
    // that already differed in the file when the page was built (a typed leaf not yet rolled
    // up is no news).
    std::vector<dbchart::OpeningMismatch> staleParents() const;

    // The account rows of the grid (rows 1 … Rows − 3).
    std::vector<dbchart::OpeningRow> gridRows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isParentRow(int row) const;
    // Scrolls the grid, by as few rows as it takes, until the current row shows whole.
    void showCurrentRow();
    void openEditor();
    void hideEditor();
    std::vector<dbchart::StoredOpening> saved_;
    QStringList staleParents_;   // codes of the parents that differed as read
    bool dirty_ = false;
};

class ReportLinePage : public QObject, public dbwindowui::WorkingPage {
public:
    explicit ReportLinePage(QWidget* tab);
    ~ReportLinePage() override;
    void build() override { baobiaogongshi(); }
    bool laidOut() const override { return keepGrid(MSFlexGrid11); }
    ui::FlexGrid* panelGrid() override { return MSFlexGrid11; }
    QWidget* focusTarget() override { return MSFlexGrid11; }

    QWidget* tab;
    ui::FlexGrid* MSFlexGrid11;
    QListWidget* List2;
    QPushButton* Command61;   // 编辑 / 编辑中
    QPushButton* Command63;   // 说明

    bool editMode() const;
    void baobiaogongshi();
    void MSFlexGrid11_Click();
    void List2_DblClick();
    void Command61_Click();
    void Command63_Click();
};

class ItemOpeningPage : public ListPage {
public:
    explicit ItemOpeningPage(QWidget* tab);
    ~ItemOpeningPage() override;
    void build() override { xiangmuhesuanqcbq(); }

    ui::FlexGrid* MSFlexGrid13;
    QLineEdit* Text18;         // frame of the search box
    QLineEdit* Text17;         // the search text
    QPushButton* Command69;    // 查找
    QPushButton* Command70;    // 新增
    QPushButton* Command71;    // 删除
    QPushButton* Command72;    // 说明

    void xiangmuhesuanqcbq();
    void Command69_Click();
    void Command70_Click();
    void Command71_Click();
    void Command72_Click();
};

OpeningPage* openingPage();
ReportLinePage* reportLinePage();
ItemOpeningPage* itemOpeningPage();
void refreshItemOpeningPage();

// Registers pages 8, 9 and 11 with the working window.
void registerOpeningPages();

} // namespace dbchartui
