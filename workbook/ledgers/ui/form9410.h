#pragma once
// Form9410 "请选择辅助核算项目明细": the item picker the ledger builder opens, modal, for an
// account with an auxiliary category. Lists the category's items (and those marked as both
// customer and supplier), narrowed by a case-sensitive search, and hands the chosen one back
// in g_auxItemCode and g_auxItemName. Closed without a choice the code stays 0.

#include "platform/ui/form.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ledgersui {

class Form9410 : public ui::Form {
    Q_OBJECT
public:
    Form9410();

    QListWidget* List1;      // code, four blanks, name
    QPushButton* Command1;   // 确  定
    QLabel* Label1;          // "   查  找"
    QLineEdit* Text1;        // the framing box
    QLineEdit* Text2;        // the search box inside it, borderless
    QLabel* Label2;          // "     ≡≡≡"

    // The opening steps: the category's items listed, the code cleared.
    void open();
    void Text2_Change();
    void Text2_KeyDown(int keyCode);
    // Confirms the selected item; without one the picker stays open.
    void Command1_Click();
    void List1_DblClick();
    void Text1_Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void fill(const QString& search);
};

// The picker's lines for category `category` containing `search` (all when empty).
QStringList pickerLines(int category, const QString& search);

// The builder's picker: opens Form9410 modal above the sheet window and returns when it closed.
void pickItem();

} // namespace ledgersui
