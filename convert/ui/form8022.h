#pragma once
// Form8022 " 将当前数据库格式账套文件转为Excel格式账套文件": the open database account set copied
// into a new workbook account set in the program folder, with its progress line, and the
// Office file-repair panel to the right (shown by Command4).

#include "platform/ui/form.h"

class QFrame;
class QLabel;
class QPushButton;

namespace convertui {

class Form8022 : public ui::Form {
    Q_OBJECT
public:
    Form8022();

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
    QLabel *Label8, *Label9, *Label10, *Label11, *Label12, *Label14;
    QPushButton *Command1, *Command4, *Command5, *Command6;
    QFrame *Line1, *Line2, *Line3;

    void Command1_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    // The progress line's right end (Line3's X2) in twips.
    void setBar(int x2);
    int bar() const { return bar_; }

protected:
    void Form_Load() override;

private:
    int bar_ = 720;
};

// 复制账套到Excel文件 of the database window's settings page: the window shown modally.
void showCopyToWorkbookWindow();

} // namespace convertui
