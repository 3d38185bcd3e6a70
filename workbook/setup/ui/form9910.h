#pragma once
// Form9910: the copy from an older-version workbook into the attached one, in steps: the
// user opens the older workbook beside the attached one, clicks Label7 to see which file is
// copied into which, and starts the copy with Command1.

#include "platform/ui/form.h"

class QFrame;
class QLabel;
class QPushButton;

namespace setupui {

class Form9910 : public ui::Form {
    Q_OBJECT
public:
    Form9910();
    QLabel *Label1, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10;
    QFrame *Line1, *Line2, *Line4, *Line5;
    QPushButton* Command1;

    void Label7_Click();
    void Command1_Click();

protected:
    void Form_Unload(int& cancel) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace setupui
