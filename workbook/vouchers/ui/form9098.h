#pragma once
// Form9098, the account picker: a narrow window on top of the spreadsheet at the right edge
// of the screen; a double-click on a leaf account writes its code into the selected 科目代码
// cell of 凭证表. "明细账" maximises it into the ledger layout, where a click on an account
// previews its detail ledger.

#include "workbook/vouchers/ui/accounttreewindow.h"

namespace vouchers::ui {

class Form9098 : public AccountTreeWindow {
    Q_OBJECT
public:
    Form9098();

protected:
    app::YearLabelLink yearLabelLink() override;
};

// Shows the picker and leaves the main window to hide itself.
void showAccountPicker();

} // namespace vouchers::ui
