#pragma once
// Form8005 "选择核算项目明细 ": the auxiliary item picker of voucher entry, modal, opened by
// the entry page for an empty 辅助核算代码 cell of an auxiliary account, with the account's
// category in g_voucherAuxCategory. It lists that category's items whose code or full name
// holds the search text, refuses an item followed by one of its sub-items, and writes the
// chosen one into the line (its code into 辅助核算代码, 【full name】 behind the account name)
// before it hands the entry back at the line's first amount column. Loaded afresh at every
// opening, at the right edge of the screen.

#include "platform/ui/form.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace dbvouchersui {

class Form8005 : public ui::Form {
    Q_OBJECT
public:
    Form8005();

    QListWidget* List1;      // code, Tab, full name
    QPushButton* Command1;   // 确 定
    QLineEdit* Text1;        // the frame of the search box
    QLineEdit* Text6;        // the search box
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label4;
    QLabel* Label3;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;

    // Rebuilds the list for the search text; the first line selected.
    void xiangmuliebiao();
    // Takes the selected line; false when refused (a parent item) or when there is none.
    bool List1_DblClick();
    // Takes the selected line and closes, refused or not.
    void Command1_Click();
    void Text6_KeyDown(int keyCode);
    // Up on the first line and Down on the last wrap; true when the key was used so.
    bool List1_KeyDown(int keyCode);

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace dbvouchersui
