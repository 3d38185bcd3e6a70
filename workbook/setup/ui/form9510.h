#pragma once
// form9510 "选择核算单位类别": the accounting system of the blank account set, the
// initialisation itself, and the blank data file of the download server instead.

#include "platform/ui/form.h"

#include <QDateTime>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace setupui {

class form9510 : public ui::Form {
    Q_OBJECT
public:
    form9510();

    QGroupBox* Frame1;
    QRadioButton* Option1;   // 小企业会计准则, code 0
    QRadioButton* Option2;   // 民间非营利组织会计制度, 10
    QRadioButton* Option3;   // 政府会计制度 2019, 20
    QRadioButton* Option4;   // 村集体经济组织会计制度, 30
    QPushButton* Command1;   // initialise
    QPushButton* Command2;   // blank .xlsm file
    QPushButton* Command3;   // blank .xls file: not available
    QPushButton* Command4;   // 关闭退出
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;

    // The clock of the blank file's time stamp (tests fix it).
    static std::function<QDateTime()> clock;

    // The system code of the option selected.
    int selectedSystem() const;

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
};

} // namespace setupui
