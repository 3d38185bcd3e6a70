#pragma once
// 首次使用本软件……先安装控件: the control download page. It fetches the four table
// controls, their instruction document and the control installer into 控件注册 and opens the
// folder; starting the installer is left to the user.

#include "platform/ui/form.h"

class QLabel;
class QPushButton;

namespace serviceui {

class Form9030 : public ui::Form {
    Q_OBJECT
public:
    Form9030();
    QLabel* Label1;
    QLabel* Label3;
    QPushButton* Command5;
    QPushButton* Command2;
    QLabel* Label4;
    QLabel* Label5;
    QPushButton* Command4;
    QLabel* Label6;
    QPushButton* Command1;

    void Command5_Click();
    void Command2_Click();
    void Command4_Click();
    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    void download(QPushButton* button, const QString& server, const QString& completion);
};

} // namespace serviceui
