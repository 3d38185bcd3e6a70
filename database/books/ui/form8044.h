#pragma once
// Form8044 "请选择辅助核算项目明细": the item picker of the three-column ledger, modal, opened
// by a tree build of an auxiliary account with 项 目 ticked. It lists the items of the
// account's category holding the search text; every selection (click, arrow key, the first
// line a search selects) picks the item and rebuilds the ledger behind it; a double-click
// picks and closes without a build, Enter in the search box picks the first line and closes,
// 确  定 closes. Loaded afresh at every opening, at the left edge of the screen.

#include "database/books/ledger.h"
#include "database/books/ui/picker.h"

namespace dbbooksui {

class Form8044 : public PickerForm {
    Q_OBJECT
public:
    Form8044();

    // Refills the list for the search text; the first line selected (a pick).
    void xiangmuliebiao02();
    void List1_Click();
    void List1_DblClick() override;
    void Command1_Click() override { Unload(); }
    void Text2_KeyDown(int keyCode) override;

    // The item of the selected line; none without a selection.
    std::optional<dbbooks::LedgerItem> selectedItem() const;

protected:
    void Form_Load() override;

private:
    bool filling_ = false;
};

} // namespace dbbooksui
