#pragma once
// What the account picker and the ledger view window share beyond the split-pane design:
// the tree of 科目设置表 with the used-accounts switch, the year label, the ledger grid's
// header and widths, the double-click that writes a leaf's code into 凭证表, and the tree
// click that previews the account's ledger in the grid.

#include "app/core/hooks.h"
#include "workbook/vouchers/accounttree.h"
#include "workbook/vouchers/ui/splitpane.h"

namespace vouchers::ui {

// The caption of both tree windows; the ledger-years dialog knows an open tree window by it.
inline const QString kTreeWindowCaption = QStringLiteral("双击要选择的末级科目，可以直接写入到凭证表的选中单元格内。");

class AccountTreeWindow : public SplitPaneWindow {
    Q_OBJECT
public:
    explicit AccountTreeWindow(const QString& name);

    QPushButton* Command6;
    QLabel* Label4;
    QLabel* Label3;
    ClickLabel* Label49;

    void Command6_Click();
    // 明细账: besides the layout, the account chosen before the ledger pane opened shows in it
    // at once, not only on a second click.
    void Command2_Click() override;
    void Label49_Click();
    void TreeView1_Click();
    void TreeView1_DblClick();
    void MSFlexGrid1_DblClick();

protected:
    void Form_Load() override;
    QList<QWidget*> buttonColumn() const override;
    void homeExtras() override;
    void shiftExtras(bool left) override;
    // Between the window's placement and the reading of the years (Form9100 hides Command7).
    virtual void afterPlaced() {}
    // Around a ledger build of a maximised window (Form9100's status labels).
    virtual void buildStarts() {}
    virtual void buildEnds(bool done) { Q_UNUSED(done); }
    // What the ledger-years dialog writes to.
    virtual app::YearLabelLink yearLabelLink() = 0;
    void buildTree(UsedFilter filter);
    void prepareGrid();
};

} // namespace vouchers::ui
