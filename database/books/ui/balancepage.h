#pragma once
// Page 23 of the working window, 科目余额表: the balance grid MSFlexGrid6 with its merged
// two-row header, the period caption Label5 (a click opens the period dialog), the unit
// Label6, the hint Label44, 刷新 (Command24), 标 记 (Check2) that lets a click mark a row
// yellow, 导出 (Command35) into a new workbook from the print workbook's template, and the
// place of 明细账 (Command33).

#include "database/window/ui/page.h"

#include <QObject>

class QCheckBox;
class QLabel;
class QPushButton;

namespace dbwindowui {
class EventLabel;
}
namespace dbbooks {
struct BalanceGridRows;
}

namespace dbbooksui {

class BalanceTablePage : public QObject, public dbwindowui::WorkingPage {
public:
    explicit BalanceTablePage(QWidget* tab);
    ~BalanceTablePage() override;

    // The dispatcher's first visit: the unit label, yuebiaobq, 标 记 ticked.
    void build() override;
    // Laid out once column 1 has its width.
    bool laidOut() const override;
    ui::FlexGrid* panelGrid() override;
    QWidget* focusTarget() override;
    QLabel* periodLabel() override;
    void writeReport() override { yuebiaoxieru(); }
    ui::FlexGrid* hintGrid() override;

    QWidget* tab;
    ui::FlexGrid* MSFlexGrid6;
    dbwindowui::EventLabel* Label5;   // 期间： 2024 年 01 月 - 2024 年 08 月
    QLabel* Label6;                   // 编制单位：
    QLabel* Label44;                  // the hint until the first refresh
    QPushButton* Command24;           // 刷新
    QPushButton* Command33;           // 明细账: the ledger of the current row
    QPushButton* Command35;           // 导出
    QCheckBox* Check2;                // 标 记

    // The grid's layout and the default period caption.
    void yuebiaobq();
    // One engine run for the report period, the grid filled and shaded. A stop keeps the
    // rows the grid showed.
    void yuebiaoxieru();
    void Command24_Click();
    void Label5_Click();
    void MSFlexGrid6_Click();
    void Command33_Click();
    void Command35_Click();

    // Milliseconds of the last fill: the engine and the grid.
    struct FillTimes {
        qint64 engine = 0, grid = 0;
    };
    const FillTimes& lastFillTimes() const { return times_; }

private:
    void dropHints();
    FillTimes times_;
};

// MSFlexGrid6 as the page makes it: 11 columns, two fixed rows and one fixed column, 宋体.
ui::FlexGrid* makeBalanceGrid(QWidget* parent);
// The grid's rows below its header replaced by the table's, shaded, row 2 current and the
// grid focused, with drawing suspended meanwhile.
void fillBalanceGrid(ui::FlexGrid* grid, const dbbooks::BalanceGridRows& rows);

// Registers page 23 with the working window.
void registerBalancePage();
// The page while Form8001 is loaded, else nullptr.
BalanceTablePage* balanceTablePage();

} // namespace dbbooksui
