#pragma once
// Form9040: the voucher print paper style 1-7 of the open account set, in 账套基础信息表 C22 of
// the workbook or row 序号 20 of the database settings table. A click on an option sets
// g_voucherPaperStyle at once; 确  定 stores it.

#include "platform/ui/form.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace setupui {

class Form9040 : public ui::Form {
    Q_OBJECT
public:
    Form9040();
    QRadioButton* Option[8] = {};   // Option1 .. Option7 at their values
    QPushButton* Command1;

    void Option_Click(int value);
    void Command1_Click();
    // Whether a database account set is open (the database working window is loaded).
    static bool databaseOpen();

protected:
    void Form_Load() override;
    void showEvent(QShowEvent* e) override;
};

} // namespace setupui
