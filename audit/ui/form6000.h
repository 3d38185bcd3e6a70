#pragma once
// Form6000 "生成审计底稿": the audit window. Three steps on the account set: its 科目余额表,
// the project record (Form6002) and one button per paper family. It stands in for the panel
// while it is open; unloading it brings the panel back.

#include "platform/print/ui/systemprinter.h"
#include "platform/ui/form.h"

class QLabel;
class QPushButton;

namespace auditui {

class Form6000 : public ui::Form {
    Q_OBJECT
public:
    Form6000();

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label4;
    QPushButton* Command8;   // 录入审计项目信息
    QLabel* Label3;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QPushButton* Command2;   // families 01, 02, 03, 04, 06
    QPushButton* Command3;
    QPushButton* Command4;
    QPushButton* Command5;
    QPushButton* Command7;
    QPushButton* Command1;   // 凭证抽查: the sampling paper of the 明细账 at hand
    QPushButton* Command9;   // 凭证抽查02: the sampling of the 明细账 at hand
    QPushButton* Command11;  // 表格打印示例
    QPushButton* Command12;  // 打开三行文字

    // One family's paper generation (Command2_Click … Command7_Click).
    void runFamily(const QString& familyId);
    void Command1_Click();
    void Command8_Click();
    void Command9_Click();
    void Command11_Click();
    void Command12_Click();

    // How a demonstration is printed: printui::printDocument by default; tests draw elsewhere.
    using PrintCall = std::function<bool(const printui::Drawing& draw, const QString& name, const QString& pdfSuggestion)>;
    static void setPrintCall(PrintCall call);

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
};

// The panel's Command27: the audit window shown modeless in the panel's place.
void showAuditWindow();

} // namespace auditui
