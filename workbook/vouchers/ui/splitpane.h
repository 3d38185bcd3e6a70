#pragma once
// The window design the account tree windows and the voucher list share: the account tree
// on the left, a column of buttons, and the ledger grid on the right that is in full view
// only while the window is maximised. The base holds the controls and commands all of them
// have: expand or collapse the tree, the height switch, the picker and ledger layouts, the
// ledger-area shift, the finishing pass over a filled grid, the close step that keeps the
// grid's column widths, and wheel paging of the grid while it has the focus.
//
// Positions and sizes are kept in twips per control, so moving a control and moving it back
// lands where it was, whatever the screen's pixel size.

#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/treeview.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRectF>
#include <functional>

namespace vouchers::ui {

// A label that answers a click (the year label, the picture of Form9100).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    std::function<void()> onClick;
protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class SplitPaneWindow : public ::ui::Form {
    Q_OBJECT
public:
    // firstWidthRow: the settings row (序号) of grid column 1's width; `widthCount` columns.
    SplitPaneWindow(const QString& name, int firstWidthRow, int widthCount);

    ::ui::TreeView* TreeView1;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;   // hidden: the finishing pass
    QPushButton* Command4;
    QPushButton* Command5;
    QPushButton* Command9;
    ::ui::FlexGrid* MSFlexGrid1;
    bool nodesExpanded = false;

    // The window's size in twips as the window reports it (the client area, the size the
    // window is given; the frame the window manager adds is not counted).
    double windowWidth() const;
    double windowHeight() const;
    // 0 normal, 1 minimised, 2 maximised.
    int WindowState() const;
    void setVbWindowState(int state);

    // A control's place in twips, as last set.
    double leftOf(QWidget* w) const { return twips_.value(w).left(); }
    double topOf(QWidget* w) const { return twips_.value(w).top(); }
    double widthOf(QWidget* w) const { return twips_.value(w).width(); }
    double heightOf(QWidget* w) const { return twips_.value(w).height(); }
    void place(QWidget* w, double left, double top, double width, double height);
    void setLeft(QWidget* w, double v);
    void setWidth(QWidget* w, double v);
    void setHeight(QWidget* w, double v);

    virtual void Command1_Click();
    virtual void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    virtual void Command5_Click();
    void Command9_Click() { Unload(); }
    void MSFlexGrid1_GotFocus();
    void MSFlexGrid1_LostFocus();

protected:
    void Form_Unload(int& cancel) override;
    // Every control of the button column the ledger-area shift moves (Command1, 2, 4, 5 and 9
    // and a window's own buttons).
    virtual QList<QWidget*> buttonColumn() const;
    // The window's own controls beside the grid: back home, or shifted left (true) or back.
    virtual void homeExtras() {}
    virtual void shiftExtras(bool left) { Q_UNUSED(left); }
    // The ledger area: the grid's and the labels' common moves.
    void shiftLedgerArea(bool left);
    void homeLayout();
    // The picker geometry at the right edge of the screen.
    void pickerGeometry(double width);
    QPushButton* button(const QString& name, const QString& caption, double left, double top, double width = 800,
                        double height = 400);
    // Sizes tree and grid to a maximised window: now, and again when a window manager
    // finishes the maximise later (its new size arrives after the command).
    void sizeMaximised(std::function<void()> sizing);
    void resizeEvent(QResizeEvent* e) override;

private:
    QHash<QWidget*, QRectF> twips_;
    std::function<void()> maximisedSizing_;
    int firstWidthRow_;
    int widthCount_;
};

} // namespace vouchers::ui
