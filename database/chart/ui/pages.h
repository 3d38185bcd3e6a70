#pragma once
// Pages 6 (会计科目) and 10 (项目核算) of the working window: the chart of accounts and the
// auxiliary items, each a list grid with a search box and the buttons 查找, 新增, 修改, 删除
// and 设置 (the chart) or 说明 (the items). The grid builders kuaijikemu and
// xiangmuhesuanbq keep a filled grid unless a refresh asks for a rebuild.

#include "database/chart/ui/listpage.h"
#include "database/window/ui/page.h"
#include "platform/ui/flexgrid.h"

#include <QObject>

class QLineEdit;
class QPushButton;

namespace dbchartui {

// The column table of each page.
const ListPageSpec& chartSpec();
const ListPageSpec& itemSpec();

// What both pages are made of: the grid left of the button strip, the search box above 查找.
class ListPage : public QObject, public dbwindowui::WorkingPage {
public:
    ListPage(QWidget* tab, const char* gridName, const ListPageSpec& spec);
    bool laidOut() const override { return keepGrid(grid_); }
    ui::FlexGrid* panelGrid() override { return grid_; }
    QWidget* focusTarget() override { return grid_; }

    QWidget* tab;
    // The code and the shown name of the grid's current row.
    QString currentCode() const;
    QString currentName() const;
    // The page refresh (rebuild, first visible row kept).
    void refresh();

protected:
    // Places grid and search box, then fills the grid from the rows (when not kept).
    void buildFrom(const std::function<std::vector<dbchart::ListRow>(db::Connection&)>& read);
    void place();
    bool eventFilter(QObject* watched, QEvent* event) override;
    QPushButton* button(const char* caption, double top);
    void find();

    ui::FlexGrid* grid_;
    QLineEdit* frame_;    // the frame box, which hands the focus on
    QLineEdit* search_;
    QPushButton* findButton_ = nullptr;
    const ListPageSpec& spec_;
};

class ChartPage : public ListPage {
public:
    explicit ChartPage(QWidget* tab);
    ~ChartPage() override;
    void build() override { kuaijikemu(); }

    ui::FlexGrid* MSFlexGrid3;
    QLineEdit* Text2;          // frame of the search box
    QLineEdit* Text1;          // the search text
    QPushButton* Command23;    // 查找
    QPushButton* Command22;    // 新增
    QPushButton* Command21;    // 修改
    QPushButton* Command9;     // 删除
    QPushButton* Command2;     // 设置

    void kuaijikemu();
    void Command23_Click();
    void Command22_Click();
    void Command21_Click();
    void Command9_Click();
    void Command2_Click();
};

class ItemPage : public ListPage {
public:
    explicit ItemPage(QWidget* tab);
    ~ItemPage() override;
    void build() override { xiangmuhesuanbq(); }

    ui::FlexGrid* MSFlexGrid12;
    QLineEdit* Text16;         // frame of the search box
    QLineEdit* Text15;         // the search text
    QPushButton* Command64;    // 查找
    QPushButton* Command65;    // 新增
    QPushButton* Command66;    // 修改
    QPushButton* Command67;    // 删除
    QPushButton* Command68;    // 说明

    void xiangmuhesuanbq();
    void Command64_Click();
    void Command65_Click();
    void Command66_Click();
    void Command67_Click();
    void Command68_Click();
};

// The pages of the loaded working window; null when it is not loaded.
ChartPage* chartPage();
ItemPage* itemPage();
// The page refreshes the windows run after a change (nothing when the page is not there).
void refreshChartPage();
void refreshItemPage();

// The help text of the item pages' 说明 buttons.
QString itemHelpText();

// Registers pages 6 and 10 (and the opening pages 8, 9 and 11) with the working window (from the program's wiring).
void registerChartPages();

} // namespace dbchartui
