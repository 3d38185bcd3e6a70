#pragma once
// Form6002 "审计项目基本信息录入": the project record's fourteen boxes (the unit name and the
// record's thirteen fields), kept on top. Loading it prepares the record file on the work
// drive and reads it; 保存 + 关闭 saves it and checks the cut-off year against the vouchers.

#include "platform/ui/form.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace auditui {

class Form6002 : public ui::Form {
    Q_OBJECT
public:
    Form6002();

    std::array<QLabel*, 16> labels{};      // Label1 … Label16
    std::array<QLineEdit*, 14> boxes{};    // Text1 … Text14
    QPushButton* Command1;                 // 保存 + 关闭

    QLineEdit* Text(int n) const { return boxes[std::size_t(n - 1)]; }
    void Command1_Click();
    // The date completion of a date box's Change event.
    void dateChanged(QLineEdit* box);

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
};

// The audit window's Command8: the project window shown modeless.
void showProjectWindow();

} // namespace auditui
