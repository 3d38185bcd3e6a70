#pragma once
// What the two pickers of the ledger pages share: the list on the left, 确  定, the caption
// 查  找 and the search box in its frame on the right; a click on the frame hands the focus
// to the box, Enter in the box goes to Text2_KeyDown, typing refills the list, a double-click
// and 确  定 go to their handlers. Each picker opens at the left edge of the screen, halfway
// down. How a selection in the list picks is the picker's own.

#include "platform/ui/form.h"

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace dbbooksui {

class PickerForm : public ui::Form {
    Q_OBJECT
public:
    QListWidget* List1;      // code, four blanks, full name
    QPushButton* Command1;   // 确  定
    QLabel* Label1;          //   查  找
    QLineEdit* Text1;        // frame of the search box
    QLineEdit* Text2;        // the search box

    virtual void List1_DblClick() = 0;
    virtual void Command1_Click() = 0;
    virtual void Text2_KeyDown(int keyCode) = 0;

protected:
    // `refill` runs when the search text changes.
    PickerForm(const QString& name, const QString& caption, std::function<void()> refill);
    // Places the picker; the caller fills the list after.
    void placeOnScreen();
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace dbbooksui
