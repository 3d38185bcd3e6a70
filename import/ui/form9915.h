#pragma once
// Form9915 "凭证表科目替换": one account code replaced by another in every voucher line of 凭证表,
// the names renewed after. Shown modeless by the options window's 凭证表代码替换.

#include "platform/ui/form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace importui {

class Form9915 : public ui::Form {
    Q_OBJECT
public:
    Form9915();

    QLabel* Label5;         // 替换前的科目代码：
    QLineEdit* Text1;       // the old code
    QLabel* Label6;         // 替换后的科目代码：
    QLineEdit* Text2;       // the new code
    QPushButton* Command1;  // 开始替换
    QLabel* Label7;         // red notes
    QLabel* Label8;
    QLabel* Label1;         // the example, four lines
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;

    void Command1_Click();

protected:
    void Form_Load() override;
};

// The one window, shown modeless and in front.
void showCodeReplacement();

} // namespace importui
