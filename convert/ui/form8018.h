#pragma once
// Form8018 "根据当前Excel账套新建一个非Excel格式的账套。": the user names a new database account
// set and the open workbook account set is copied into it. The workbook is only read.

#include "platform/ui/form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace convertui {

class Form8018 : public ui::Form {
    Q_OBJECT
public:
    Form8018();

    QLabel* Label1;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label12;
    QLabel* Label13;
    QLabel* Label14;
    QLabel* Label15;
    QLabel* Label16;
    QLabel* Label2;
    QLineEdit* Text1;        // the frame of the name box; takes no input
    QLineEdit* Text2;        // the name of the new file, without folder and extension
    QPushButton* Command1;   // 2、根据当前账套数据生成新的账套文件
    QLabel* Label3;          // the advice, orange

    // The new file's path, set by xinjianac for daoru10.
    QString conversionConnectionString;

    // Forms the new file's path; false (with the message shown) for systems 20 and up.
    bool xinjianac();
    // Builds the new file from the workbook, all or nothing; shows the completion message or
    // the reason nothing was made. True when the file was made.
    bool daoru10();

    void Command1_Click();
    void Text1_Click();

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// 账套格式转换 of the panel's help tab: the window shown modeless in the panel's place.
void showConversionWindow();

} // namespace convertui
