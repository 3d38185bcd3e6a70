#pragma once
// Pages 29 (资产负债表, 会小企01表) and 33 (会民非01表) of the working window: one page class,
// two forms. The layout (zcbiaobq01, zcbiaobq11) runs on the first visit; the filler
// (zcbiao01xieru, zcbiao11xieru) runs from 刷新 and the period dialog and leaves the grid as it
// was when it stops. The page commands (刷新, the date label, 行高+, 行高-) and 导出 are the
// statement pages' shared family.

#include "database/statements/balancesheet.h"
#include "database/statements/ui/statementpage.h"

namespace dbstatementsui {

class BalanceSheetPage : public StatementPage {
public:
    BalanceSheetPage(QWidget* tab, dbstatements::SheetForm form);
    ~BalanceSheetPage() override;

    void build() override;
    QLabel* periodLabel() override;
    void writeReport() override;

    dbstatements::SheetForm form() const { return form_; }
    int tabNumber() const;

    // grid: MSFlexGrid7 / MSFlexGrid16; titleLabel: Label11 / Label32; formLabel: Label10 /
    // Label33; amountUnitLabel: Label9 / Label34; refreshButton: Command37 / Command90 刷新;
    // printButton: Command96 "dayin" / Command103 "打印"
    dbwindowui::EventLabel* dateLabel;  // Label7 / Label36
    QLabel* unitLabel;                  // Label8 / Label35
    QLabel* hintLabel = nullptr;        // Label45 (small enterprise only)
    QPushButton* taller;                // Command36 / Command91 行高+
    QPushButton* shorter;               // Command38 / Command89 行高-
    QPushButton* exportButton;          // Command39 / Command88 导出

    void refresh();          // Command37_Click / Command90_Click
    void dateClick();        // Label7_Click / Label36_Click
    void exportSheet();      // Command39_Click / Command88_Click
    void printSheet();       // Command96_Click / Command103_Click

private:
    dbstatements::SheetForm form_;
};

BalanceSheetPage* balanceSheetPage(dbstatements::SheetForm form);

// Registers pages 29 and 33 with the working window.
void registerBalanceSheetPages();

} // namespace dbstatementsui
