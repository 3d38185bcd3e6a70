#pragma once
// Form9400 "辅助核算明细账 选项：": how ledgers treat auxiliary items: none, one account's
// ledger restricted to an item picked at build time, or the comprehensive ledger of one item
// across all accounts, for which the ledger list holds the items. A pick only sets the mode;
// the button applies it to the list and the labels.

#include "platform/ui/form.h"

#include <QPointer>

class QPushButton;
class QRadioButton;

namespace app { class LedgerPage; }

namespace ledgersui {

class Form9400 : public ui::Form {
    Q_OBJECT
public:
    Form9400();

    QRadioButton* Option1;   // none
    QRadioButton* Option2;   // one account with an item
    QRadioButton* Option3;   // comprehensive
    QPushButton* Command1;   // 确  定

    // The opening steps: the button of g_auxMode picked, the place.
    void open(app::LedgerPage& page);
    void optionPick(int mode);   // Option1_Click .. Option3_Click
    void Command1_Click();

protected:
    void Form_Unload(int& cancel) override;

private:
    app::LedgerPage* page() const;
    app::LedgerPage* page_ = nullptr;
    QPointer<QObject> pageObject_;
    bool pageIsWindow_ = false;
};

// The item lines of the comprehensive mode: code, ten blanks, name, from 项目核算表 in sheet
// order; empty when the sheet is missing.
QStringList itemListLines();

// The ledger tab's Label59: opens the dialog, or unloads it when it is shown.
void toggleAuxModeDialog(app::LedgerPage& page);

} // namespace ledgersui
