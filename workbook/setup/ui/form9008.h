#pragma once
// Form9008 "凭证设置": the voucher signatories (C11-C15) and the taxpayer number (C7), stored
// by 保存 + 关闭, and the brand-mark switch (C17), stored at once on every click.

#include "platform/ui/form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace setupui {

class Form9008 : public ui::Form {
    Q_OBJECT
public:
    Form9008();
    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5, *Text6;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8;
    QCheckBox* Check1;
    QPushButton* Command1;

    void Check1_Click();
    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
};

} // namespace setupui
