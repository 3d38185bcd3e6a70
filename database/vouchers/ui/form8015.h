#pragma once
// Form8015 "期末损益结转": the period-end profit-and-loss closing of a database account set,
// modal, opened by 凭证录入's 损益结转 and the 凭证 page's entry. The user picks the closing
// year and month (each choice hands the month's last day to the entry page's date box) and
// the voucher word; Command4 computes the balances with their item rows, builds the closing
// lines and writes them into the entry grid for the user to check and save there. A stop
// leaves the grid as it was.

#include "platform/ui/form.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

namespace dbvouchersui {

class Form8015 : public ui::Form {
    Q_OBJECT
public:
    Form8015();

    QLabel *Label10, *Label6, *Label7, *Label11, *Label15, *Label9, *Label14, *Label16;
    QComboBox *Combo1, *Combo2;
    QRadioButton *Option1, *Option2;
    QPushButton *Command3, *Command4;
    QFrame *Line1, *Line3;

    void Combo1_Click();
    void Combo2_Click();
    void Option1_Click();
    void Option2_Click();
    void Command3_Click();
    void Command4_Click();
    void Form_Activate();
    // The progress line's right end, in twips.
    void setLine3End(double x2);
    double line3End() const;

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
    void changeEvent(QEvent* e) override;

private:
    void handOver(bool twoDigits);
    void fillMonths(int first, int last);
};

// 损益结转: when page 1 holds an unsaved voucher or one under modification it asks first (否
// opens nothing, 是 clears the page), then shows Form8015.
void showClosingWindow();

} // namespace dbvouchersui
