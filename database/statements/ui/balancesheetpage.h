#pragma once
// Pages 29 (资产负债表, 会小企01表) and 33 (会民非01表) of the working window: one page class,
// two forms. The layout (zcbiaobq01, zcbiaobq11) runs on the first visit; the filler
// (zcbiao01xieru, zcbiao11xieru) runs from 刷新 and the period dialog and leaves the grid as it
// was when it stops. The page commands (刷新, the date label, 行高+, 行高-) and 导出 are the
// statement pages' shared family.

#include "database/statements/balancesheet.h"
#include "database/window/ui/page.h"
#include "platform/ui/flexgrid.h"

#include <QObject>

class QLabel;
class QPushButton;

namespace dbwindowui {
class EventLabel;
}

namespace dbstatementsui {

class BalanceSheetPage : public QObject, public dbwindowui::WorkingPage {
public:
    BalanceSheetPage(QWidget* tab, dbstatements::SheetForm form);
    ~BalanceSheetPage() override;

    void build() override;
    bool laidOut() const override { return laidOut_; }
    ui::FlexGrid* panelGrid() override { return grid; }
    QWidget* focusTarget() override { return grid; }
    QLabel* periodLabel() override;
    void writeReport() override;
    ui::FlexGrid* hintGrid() override { return grid; }

    dbstatements::SheetForm form() const { return form_; }
    int tabNumber() const;

    QWidget* tab;
    ui::FlexGrid* grid;                 // MSFlexGrid7 / MSFlexGrid16
    dbwindowui::EventLabel* dateLabel;  // Label7 / Label36
    QLabel* unitLabel;                  // Label8 / Label35
    QLabel* titleLabel;                 // Label11 / Label32
    QLabel* formLabel;                  // Label10 / Label33
    QLabel* amountUnitLabel;            // Label9 / Label34
    QLabel* hintLabel = nullptr;        // Label45 (small enterprise only)
    QPushButton* refreshButton;         // Command37 / Command90 刷新
    QPushButton* taller;                // Command36 / Command91 行高+
    QPushButton* shorter;               // Command38 / Command89 行高-
    QPushButton* exportButton;          // Command39 / Command88 导出
    QPushButton* printButton;           // Command96 "dayin" / Command103 "打印"

    // The page's texts, row by row (what the export and the print read).
    dbstatements::CellTable cellTexts() const;

    void refresh();          // Command37_Click / Command90_Click
    void dateClick();        // Label7_Click / Label36_Click
    void rowHeightUp();      // Command36_Click / Command91_Click
    void rowHeightDown();    // Command38_Click / Command89_Click
    void exportSheet();      // Command39_Click / Command88_Click
    void printSheet();       // Command96_Click / Command103_Click

private:
    dbstatements::SheetForm form_;
    bool laidOut_ = false;
};

BalanceSheetPage* balanceSheetPage(dbstatements::SheetForm form);

// Step 2 of every statement page's commands: the grids' hint tooltips go while the ledger
// grid still carries one.
void dropLedgerHints();

// The first steps of a cash-flow or income page's 刷新: the ledger's hints dropped, the
// settings reloaded and the report period taken from the page's period label, a chosen
// quarter kept only while the label shows its last month.
void setRefreshPeriod(const QString& periodLabel);

// Every cell text of a statement page's grid, row by row from row 0: what its export and print read.
dbstatements::CellTable gridTexts(const ui::FlexGrid& grid);

// Registers pages 29 and 33 with the working window.
void registerBalanceSheetPages();

} // namespace dbstatementsui
