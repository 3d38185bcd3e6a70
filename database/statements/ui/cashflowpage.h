#pragma once
// Pages 46 (现金流量表, 会小企03表) and 47 (会民非03表) of the working window: one page class,
// two forms. The layout (xjllbiaobq01, xjllbiaobq10) runs on the first visit; the filler
// (xjllbiao01xieru, xjllbiao10xieru) runs from 刷新 and the period dialog and leaves the grid
// as it was when it stops. 导出 (small-enterprise page only) copies the grid's texts into the
// print workbook's template.

#include "database/statements/cashflow.h"
#include "database/statements/ui/statementpage.h"

namespace dbstatementsui {

class CashFlowPage : public StatementPage {
public:
    CashFlowPage(QWidget* tab, dbstatements::CashFlowForm form);
    ~CashFlowPage() override;

    void build() override;
    QLabel* periodLabel() override;
    void writeReport() override;

    dbstatements::CashFlowForm form() const { return form_; }
    int tabNumber() const;

    // grid: MSFlexGrid9 / MSFlexGrid17; titleLabel: Label21 / Label38; formLabel: Label20 /
    // Label39; amountUnitLabel: Label19 / Label40; refreshButton: Command45 / Command94 刷新;
    // printButton: Command102 "dayin" / Command93 "打印"
    dbwindowui::EventLabel* periodCaption;  // Label17 / Label37
    QLabel* unitLabel;                    // Label18 / Label41
    QPushButton* taller = nullptr;        // Command95 行高+ (non-profit only; 行高+ acts only below
                                          // the designed height, which nothing on this page lowers)
    QPushButton* exportButton = nullptr;  // Command47 导出 (small enterprise only)

    void refresh();        // Command45_Click / Command94_Click
    void periodClick();    // Label17_Click / Label37_Click
    void exportSheet();    // Command47_Click
    void printSheet();     // Command102_Click / Command93_Click

private:
    dbstatements::CashFlowForm form_;
};

CashFlowPage* cashFlowPage(dbstatements::CashFlowForm form);

// Registers pages 46 and 47 with the working window.
void registerCashFlowPages();

} // namespace dbstatementsui
