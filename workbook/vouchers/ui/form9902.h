#pragma once
// Form9902 "期末损益结转": the period-end closing window. It keeps the closing period (year and
// month boxes) and the voucher word, runs the data checks before a closing, jumps to the
// chosen month in 凭证表 and writes the closing voucher (by detail accounts, or by auxiliary
// items as well).

#include "platform/ui/form.h"

#include <QString>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

namespace vouchers::ui {

class Form9902 : public ::ui::Form {
    Q_OBJECT
public:
    Form9902();

    QLabel *Label10, *Label6, *Label7, *Label11, *Label15, *Label9, *Label14, *Label16;
    // The notes right of the client area.
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label8;
    QComboBox *Combo1, *Combo2;
    QRadioButton *Option1, *Option2;
    QPushButton *Command1, *Command2, *Command3, *Command4;
    QFrame *Line1, *Line2, *Line3;

    // The voucher word of the closing vouchers.
    QString pzzx;

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Option1_Click();
    void Option2_Click();
    void Form_Activate();
    // Line3, the progress line: its right end in twips.
    void setLine3End(double x2);
    double line3End() const;

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
    void changeEvent(QEvent* e) override;

private:
    void loadWord();
    void generate(bool items);
};

// The panel's "4、期末损益结转": the attachment refreshed, the window shown.
void showPeriodEndClosing();

} // namespace vouchers::ui
