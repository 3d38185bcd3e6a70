#pragma once
// 新建账套步骤及说明: a new workbook account set, copied from the template of the chosen
// accounting system into the program folder under a time-stamped name.

#include "platform/ui/form.h"

#include <QDateTime>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace ui {
class LinkLabel;
}

class Form9003 : public ui::Form {
    Q_OBJECT
public:
    Form9003();

    QLabel* Label1;
    QGroupBox* Frame1;
    QRadioButton* Option1;
    QLabel* Label5;
    QRadioButton* Option2;
    QLabel* Label8;
    ui::LinkLabel* Label11;
    QGroupBox* Frame2;
    QRadioButton* Option3;
    QRadioButton* Option4;
    QRadioButton* Option5;
    QRadioButton* Option6;
    QPushButton* Command1;

    // 0 while the user works in the window, 1 once 开始新建账套 was pressed.
    qint16 closingFlag = 0;
    // The clock used for the time stamp (tests fix it).
    static std::function<QDateTime()> clock;

    void Command1_Click();
    void Label11_Click();

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
};
