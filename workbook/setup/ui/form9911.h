#pragma once
// Form9911 " 对EXCEL数据文件进行自动升级（更新到最新版本）": the upgrade of the attached workbook
// into the current template (Command1 scheme 1, Command3 scheme 2) with its progress line, and
// the tools around it (Command2 data check, Command4 repair panel, Command5/6, Label13).

#include "platform/ui/form.h"

class QFrame;
class QLabel;
class QPushButton;

namespace setupui {

class Form9911 : public ui::Form {
    Q_OBJECT
public:
    Form9911();
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
    QLabel *Label8, *Label9, *Label10, *Label11, *Label12, *Label13, *Label14;
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5, *Command6;
    QFrame *Line2, *Line3;

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Label13_Click();
    // The progress bar's right end (Line3's X2) in twips.
    void setBar(int x2);
    int bar() const { return bar_; }
    // The repair folder: the program folder's 控件注册02.
    static QString repairFolder();

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void runScheme(int scheme);
    int bar_ = 0;
};

} // namespace setupui
