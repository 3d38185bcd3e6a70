#pragma once
// Form8045 "请选择数量金额核算科目": the account picker of the quantity-amount ledger,
// modeless, opened by the page's account caption. It lists the quantity accounts holding the
// search text; a click builds the ledger and leaves the picker open, a double-click, 确  定 or
// Enter in the search box builds and closes.

#include "platform/ui/form.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace dbbooksui {

class Form8045 : public ui::Form {
    Q_OBJECT
public:
    Form8045();

    QListWidget* List1;      // code, four blanks, full name
    QPushButton* Command1;   // 确  定
    QLabel* Label1;          //   查  找
    QLineEdit* Text1;        // frame of the search box
    QLineEdit* Text2;        // the search box

    void shuliangjinekemuliebiao();
    void List1_Click();
    void List1_DblClick();
    void Command1_Click();
    void Text2_KeyDown(int keyCode);

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The code of the selected line; empty without one.
    QString selectedCode() const;
};

inline const QString kChooseAccountFirst = QStringLiteral("请先选择左侧会计科目");

} // namespace dbbooksui
