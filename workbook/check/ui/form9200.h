#pragma once
// Form9200, 数据检查与格式修复: one button per data-check step, the one-click check, the jump
// to the upgrade page, and the size toggle. While it is loaded it holds the lift of 凭证表's
// protection, so that the user can correct findings in locked rows; its unload restores the
// protection and shows the main panel again.

#include "platform/ui/form.h"
#include "workbook/check/frame.h"
#include "sheetlayout/voucherprotection.h"

#include <memory>

class QLabel;
class QPushButton;

namespace ui {
class LinkLabel;
}

namespace checkui {

class Form9200 : public ui::Form, public check::CheckWindow {
    Q_OBJECT
public:
    Form9200();
    ~Form9200() override;

    QPushButton* Command1;   // 数据检查1
    QPushButton* Command2;   // 格式修复1
    QPushButton* Command3;   // 格式修复2
    QPushButton* Command4;   // 数据检查2
    QPushButton* Command5;   // 平衡检查
    QPushButton* Command6;   // the upgrade page
    QPushButton* Command7;   // 一键完成数据检查
    QPushButton* Command8;   // 数据检查3
    QPushButton* Command9;   // 文件瘦身功能
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
    ui::LinkLabel* Label11;   // "  >>>", the size toggle
    QLabel* Label12;           // the heading, and the one-click check's progress line
    QLabel* Label13;
    QLabel* Label14;
    QLabel* Label15;

    // The steps other windows call on the window's one instance.
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command8_Click();

    void Command6_Click();
    void Command7_Click();
    void Command9_Click();
    void Label11_Click();

    // The window's size as it reports it: its inside, in twips of whole pixels.
    double reportedWidth() const;
    double reportedHeight() const;

    // check::CheckWindow
    void setButtonCaption(int button, const QString& caption) override;
    void moveToLowerRight() override;

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    QPushButton* button(int n) const;
    void setSize(double width, double height);
    std::unique_ptr<layout::protection::VoucherSheetLift> lift_;
};

// Shows the window modeless (the panel's link 5、数据检查; the panel has hidden itself).
void showDataCheckWindow();

// The data-check block of the balance tables and the small-enterprise balance sheet, behind
// the progress window Form9800.
void runDataCheckBlock();

} // namespace checkui
