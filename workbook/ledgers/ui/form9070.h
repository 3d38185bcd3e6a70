#pragma once
// Form9070 "明细账格式选择": the ledger format (三栏式, 数量金额式, 外币金额式, 多栏式) and
// which side's amounts the multi-column ledger lists. Opens on the format kept in C35 and
// applies every pick at once: AppState, C35, the option labels, the output sheet, and for
// the formats 2-4 the auxiliary mode off.

#include "platform/ui/form.h"

#include <QPointer>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace app { class LedgerPage; }

namespace ledgersui {

class Form9070 : public ui::Form {
    Q_OBJECT
public:
    Form9070();

    QRadioButton* Option1;   // 三栏式
    QRadioButton* Option2;   // 数量金额式
    QRadioButton* Option3;   // 外币金额式
    QRadioButton* Option4;   // 多栏式
    QGroupBox* Frame1;       // the multi-column options
    QRadioButton* Option5;   // debit side only
    QRadioButton* Option6;   // credit side only
    QRadioButton* Option7;   // both sides, credit negative
    QPushButton* Command1;   // 确  定

    // The opening steps: the stored format picked, the place. False (after a message) when
    // the account set has no settings sheet.
    bool open(app::LedgerPage& page);

    void formatPick(int format);   // Option1_Click .. Option4_Click
    void multiColumnPick(int mode); // Option5_Click .. Option7_Click
    void Command1_Click();

protected:
    void Form_Unload(int& cancel) override;

private:
    app::LedgerPage* page() const;
    app::LedgerPage* page_ = nullptr;
    // The page's window, when the page is one: once it is gone the dialog leaves it alone.
    QPointer<QObject> pageObject_;
    bool pageIsWindow_ = false;
};

// The ledger tab's Label50: opens the dialog, or unloads it when it is shown.
void toggleFormatDialog(app::LedgerPage& page);

} // namespace ledgersui
