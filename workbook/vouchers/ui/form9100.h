#pragma once
// Form9100, the ledger view window: the account picker's design opened maximised by the main
// window's view switch. A click on an account shows its detail ledger, or its general ledger
// while Command2 reads "总账"; restored through its title bar it is a picker again. Its own
// controls: the status labels of a build, the picture that goes back to the main window
// without closing, and the hidden default-widths button.

#include "workbook/vouchers/ui/accounttreewindow.h"

namespace vouchers::ui {

class Form9100 : public AccountTreeWindow {
    Q_OBJECT
public:
    Form9100();

    QPushButton* Command7;   // 设置 (hidden by the load step)
    ClickLabel* Image2;
    QLabel* Label1;          // 更新中
    QLabel* Label2;          // 完成

    void Command1_Click() override {}   // 缩 /放 is disabled and does nothing
    void Command2_Click() override;
    void Command5_Click() override;
    void Command7_Click();
    void Image2_Click();

    // The main window's view switch: show, maximise, size tree and grid to the screen, hide
    // " 完成", leave the topmost band. The panel hides itself.
    void open();

protected:
    void afterPlaced() override;
    void buildStarts() override;
    void buildEnds(bool done) override;
    void shiftExtras(bool left) override;
    QList<QWidget*> buttonColumn() const override;
    app::YearLabelLink yearLabelLink() override;
};

void showLedgerView();

} // namespace vouchers::ui
