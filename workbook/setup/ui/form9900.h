#pragma once
// Form9900 "  常用选项或设置：": the options hub of a workbook account set. It edits the voucher
// word (C20) and the main window's caption (C91) on every keystroke and opens the setting and
// tool windows of the account set.

#include "platform/ui/form.h"

class QLineEdit;
class QPushButton;

namespace setupui {

class Form9900 : public ui::Form {
    Q_OBJECT
public:
    Form9900();

    QLineEdit* Text1;        // voucher word -> C20
    QLineEdit* Text2;        // main-window caption -> C91
    QPushButton* Command1;   // 关  闭
    QPushButton* Command2;   // Excel文件升级向导
    QPushButton* Command3;   // 凭证表保护
    QPushButton* Command4;   // 凭证打印纸选项
    QPushButton* Command5;   // 整理凭证号
    QPushButton* Command6;   // 快速录入说明
    QPushButton* Command7;   // 凭证操作员设置
    QPushButton* Command8;   // 纳税人识别号
    QPushButton* Command9;   // 软件标题自定义 (hint)
    QPushButton* Command10;  // 自动添加凭证字 (hint)
    QPushButton* Command11;  // excel文件备用升级方案
    QPushButton* Command12;  // 财务系统升级向导 (hint)
    QPushButton* Command13;  // 墨枢软件升级向导: the workbook macro "shengji"
    QPushButton* Command14;  // 更新、补全科目名称
    QPushButton* Command15;  // 智能重设报表行次
    QPushButton* Command16;  // 标记是否为已使用科目
    QPushButton* Command17;  // 凭证表代码替换
    QPushButton* Command18;  // 提取网页邮箱地址

    void Text1_Change();
    void Text2_Change();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();
    void Command9_Click();
    void Command10_Click();
    void Command11_Click();
    void Command12_Click();
    void Command13_Click();
    void Command14_Click();
    void Command15_Click();
    void Command16_Click();
    void Command17_Click();
    void Command18_Click();

    // Whether the unload would show the main window: none of the closing-voucher window, the
    // paper-style window and the older-workbook copy window is visible (a window that is not
    // loaded counts as not visible and is not loaded by asking).
    static bool mainWindowShownOnUnload();

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
};

// Shows the options window and hides the main window (the panel's 软件设置).
void showOptionsWindow();

// The main window's caption (Form9000), when that window is loaded.
void setMainCaption(const QString& caption);

} // namespace setupui
