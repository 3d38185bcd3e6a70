#pragma once
// More options of the voucher sheet (the workbook procedure "gengduoxuanxiang"): the switches
// and the hint threshold that the voucher procedures read, shown with their labels and
// written to 账套基础信息表 on OK.

#include <QDialog>
#include <functional>

class QCheckBox;
class QSpinBox;

namespace sheet {
class Workbook;
}

namespace vouchers::ui {

class VoucherOptionsWindow : public QDialog {
    Q_OBJECT
public:
    explicit VoucherOptionsWindow(QWidget* parent = nullptr);

    // Shows the settings of the workbook.
    void load(sheet::Workbook* wb);
    // Writes them (OK); false after a message when the workbook cannot take them.
    bool save();

    QCheckBox* numberOnDateChange = nullptr;   // row 16
    QCheckBox* scanHint = nullptr;             // row 19
    QCheckBox* numberWhenBalanced = nullptr;   // row 21
    QCheckBox* hintOff = nullptr;              // row 26
    QSpinBox* hintThreshold = nullptr;         // row 27
    QCheckBox* continuousNumbers = nullptr;    // row 28
    QCheckBox* backupOff = nullptr;            // row 93

    // Runs once the window is closed, by 确定, 取消 or its close box.
    std::function<void()> closed;

private:
    sheet::Workbook* wb_ = nullptr;
};

// Opens the window on the attached account-set workbook (one window for the program);
// `closed` runs when it closes (the window that made way for it comes back).
void showVoucherOptions(sheet::Workbook* wb, std::function<void()> closed = {});

} // namespace vouchers::ui
