#pragma once
// Pages 37 (利润表, 会小企02表) and 41, 42 (业务活动表, 会民非02表 in its two layouts) of the
// working window: one page class, three statements. The layout (lrbiaobq01, lrbiaobq41,
// lrbiaobq42) runs on the first visit; the filler (lrbiao01xieru, lrbiao11xieru,
// lrbiao12xieru) runs from 刷新, the period dialog and, on page 37, the item picker. A stop
// leaves the grid as it was, but page 37's no-data message empties its amounts.
//
// Page 37's project statement keeps its item in the page itself: a pick here changes no other
// window's item or caption. The title reads 项目利润表 while it is on.

#include "database/statements/activity.h"
#include "database/statements/ui/statementpage.h"

namespace dbstatementsui {

enum class ResultPage {
    Income,      // tab 37
    Activity,    // tab 41
    Activity2,   // tab 42
};

class IncomeStatementPage : public StatementPage {
public:
    IncomeStatementPage(QWidget* tab, ResultPage kind);
    ~IncomeStatementPage() override;

    void build() override;
    QLabel* periodLabel() override;
    void writeReport() override;

    ResultPage kind() const { return kind_; }
    int tabNumber() const;

    // grid: MSFlexGrid8 / MSFlexGrid14 / MSFlexGrid15; titleLabel: Label12 / Label25 / Label29;
    // formLabel: Label13 / Label24 / Label28; amountUnitLabel: Label14 / Label23 / Label27;
    // refreshButton: Command42 / Command80 / Command85 刷新; printButton: Command97 "dayin" /
    // Command81 "打印" / Command86 "打印"
    dbwindowui::EventLabel* dateLabel;   // Label16 / Label22 / Label26
    dbwindowui::EventLabel* unitLabel;   // Label15 / Label30 / Label31
    QPushButton* exportButton;           // Command40 / Command82 / Command87 导出
    QPushButton* taller = nullptr;       // Command43 行高+ (page 37)
    QPushButton* shorter = nullptr;      // Command41 行高- (page 37)
    QPushButton* noteButton = nullptr;   // Command75 说明 (page 37)

    void refresh();          // Command42_Click / Command80_Click / Command85_Click
    void dateClick();        // Label16_Click / Label22_Click / Label26_Click
    void unitClick();        // Label15_Click: the item picker (page 37)
    void usageNote();        // Command75_Click
    void exportSheet();      // Command40_Click / Command82_Click / Command87_Click
    void printSheet();       // Command97_Click / Command81_Click / Command86_Click

    // The project statement (page 37): an item picked computes it, clearing returns to the
    // plain statement; the item stays chosen either way until another pick.
    bool projectMode() const;
    void chooseItem(const QString& code, const QString& name);
    void clearItem();
    bool itemChosen() const { return !itemCode_.isEmpty(); }
    QString itemCode() const { return itemCode_; }

private:
    void writeCells(const dbstatements::CellTable& cells);
    ResultPage kind_;
    QString itemCode_, itemName_;
};

IncomeStatementPage* incomeStatementPage(ResultPage kind);

// Registers pages 37, 41 and 42 with the working window.
void registerIncomeStatementPages();

} // namespace dbstatementsui
