#pragma once
// Form8045 "请选择数量金额核算科目": the account picker of the quantity-amount ledger,
// modeless, opened by the page's account caption. It lists the quantity accounts holding the
// search text; a click builds the ledger and leaves the picker open, a double-click, 确  定 or
// Enter in the search box builds and closes.

#include "database/books/ui/picker.h"

namespace dbbooksui {

class Form8045 : public PickerForm {
    Q_OBJECT
public:
    Form8045();

    void shuliangjinekemuliebiao();
    void List1_Click();
    void List1_DblClick() override;
    void Command1_Click() override;
    void Text2_KeyDown(int keyCode) override;

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The code of the selected line; empty without one.
    QString selectedCode() const;
};

inline const QString kChooseAccountFirst = QStringLiteral("请先选择左侧会计科目");

} // namespace dbbooksui
