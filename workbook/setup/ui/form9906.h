#pragma once
// Form9906 "凭证表 数据保护设置": protects 凭证表 from its first row down to the last line of a
// period or to a row, with an optional four-digit password, or removes that protection. The
// options guard against protecting twice or removing what is not set.

#include "platform/ui/form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace setupui {

class Form9906 : public ui::Form {
    Q_OBJECT
public:
    Form9906();

    QRadioButton* Option1;   // up to a period
    QLabel* Label7;          // 年：
    QComboBox* Combo1;       // voucher years
    QLabel* Label8;          // 月：
    QComboBox* Combo2;       // 1-12
    QRadioButton* Option2;   // up to a row
    QLabel* Label9;          // 行：
    QLineEdit* Text2;        // the last protected row
    QRadioButton* Option3;   // remove
    QLineEdit* Text1;        // password
    QLabel* Label5;
    QLabel* Label6;
    QPushButton* Command1;   // 确定 + 关闭
    QLabel* Label10;         // state line
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;

    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void Text2_GotFocus();
    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool protectedNow() const;
    // Selects an option from code; its guard runs as for the user's choice.
    void select(QRadioButton* option);
};

// The options window's 凭证表保护.
void showVoucherProtection();

} // namespace setupui
