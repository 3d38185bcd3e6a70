#pragma once
// Form9028: the depreciation voucher of the month of 固定资产表's report date (L2), booked
// into 凭证表 after that month's last voucher under the chosen voucher word. Closing it shows
// the floating button, not the main window.

#include "platform/ui/form.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace vouchers::ui {

class Form9028 : public ::ui::Form {
    Q_OBJECT
public:
    Form9028();

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
    QRadioButton *Option1, *Option2;
    QPushButton* Command1;

    void Command1_Click();
    void Label7_Click();

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
};

// The panel's "3、折旧计提。".
void showDepreciationWindow();

} // namespace vouchers::ui
