#pragma once
// Form9060 "选择明细账  起止年度": the start and end year of the ledgers, picked from the
// voucher span. Every pick takes effect at once (AppState, C33/C34 while 凭证表 A8 is filled,
// the year labels); the range always gives way to the year just picked. Opened modeless
// from the ledger tab's year label, or over an account picker, whose year label then follows
// the picks too.

#include "platform/ui/form.h"

#include <QPointer>

class QLabel;
class QListWidget;
class QPushButton;

#include "app/core/ledgerpage.h"

namespace ledgersui {

using app::PickerYearLabel;

class Form9060 : public ui::Form {
    Q_OBJECT
public:
    Form9060();

    QLabel* Label1;          // 开始年度：
    QLabel* Label2;          // 结束年度：
    QListWidget* List1;      // start years
    QListWidget* List2;      // end years
    QPushButton* Command1;   // 确 定
    // -1 when opened over an account picker, 0 from the ledger tab.
    int dk9100 = 0;

    // The opening steps: the year lists, the stored range applied as picks, the place. False
    // (after a message naming the cell) when the account set gives no years.
    bool open(app::LedgerPage& page, PickerYearLabel* picker);

    void List1_Click();
    void List2_Click();
    void Command1_Click();

protected:
    void Form_Unload(int& cancel) override;

private:
    void showCaptions();
    app::LedgerPage* page() const;
    app::LedgerPage* page_ = nullptr;
    // The page's window, when the page is one: once it is gone the dialog leaves it alone.
    QPointer<QObject> pageObject_;
    bool pageIsWindow_ = false;
    PickerYearLabel* picker_ = nullptr;
};

// The ledger tab's Label49: opens the dialog, or unloads it when it is shown.
void toggleYearDialog(app::LedgerPage& page);
// An account picker's Label49: opens the dialog over the picker (a plain show).
void openYearDialogForPicker(app::LedgerPage& page, PickerYearLabel& label);

} // namespace ledgersui
