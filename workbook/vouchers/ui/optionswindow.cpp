/*
 * Edits the voucher switches and the hint threshold of one workbook in a dialog. load remembers
 * the workbook and copies its settings into the controls, and save writes the controls back to
 * that same workbook, so load must come first. showVoucherOptions keeps a single window and
 * reloads it on each request. OK closes the window only when save succeeds.
 */
#include "workbook/vouchers/ui/optionswindow.h"

#include "platform/sheet/model.h"
#include "platform/ui/dialogs.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/vouchers/entry.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vouchers::ui {

VoucherOptionsWindow::VoucherOptionsWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("VoucherOptionsWindow"));
    setWindowTitle(QStringLiteral("凭证表选项"));
    auto* box = new QVBoxLayout(this);
    // Adds the box to the layout at once, so the order of these calls is the order on screen.
    auto check = [&](const QString& label) {
        auto* c = new QCheckBox(label, this);
        box->addWidget(c);
        return c;
    };
    numberOnDateChange = check(QStringLiteral("日期变化时自动增加凭证号"));
    numberWhenBalanced = check(QStringLiteral("借贷平衡后自动增加凭证号"));
    continuousNumbers = check(QStringLiteral("跨月时凭证号连续编号"));
    scanHint = check(QStringLiteral("是否显示附件扫描提示窗体"));
    hintOff = check(QStringLiteral("科目录入智能提示窗体是否关闭"));
    auto* form = new QFormLayout;
    hintThreshold = new QSpinBox(this);
    // QSpinBox clamps to this range: a value of 120 passed to setValue shows as 100, and save
    // would then write 100.
    hintThreshold->setRange(30, 100);
    hintThreshold->setValue(30);
    form->addRow(new QLabel(QStringLiteral("智能科目提示匹配度指数设置（30-100，默认30）"), this), hintThreshold);
    box->addLayout(form);
    backupOff = check(QStringLiteral("是否停用自动备份功能"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    box->addWidget(buttons);
    // A failed save leaves the dialog open with the user's choices intact.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { if (save()) accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // accept and reject both end in finished, so one connection covers either way out. The
    // callback may be empty.
    connect(this, &QDialog::finished, this, [this] {
        if (closed) closed();
    });
}

// With a null workbook the controls keep their earlier values and save returns false without a
// message.
void VoucherOptionsWindow::load(sheet::Workbook* wb) {
    wb_ = wb;
    if (!wb) return;
    numberOnDateChange->setChecked(switchOn(*wb, NumberOnDateChange));
    scanHint->setChecked(switchOn(*wb, ScanHint));
    numberWhenBalanced->setChecked(switchOn(*wb, NumberWhenBalanced));
    hintOff->setChecked(switchOn(*wb, HintOff));
    hintThreshold->setValue(vouchers::hintThreshold(*wb));
    continuousNumbers->setChecked(switchOn(*wb, ContinuousNumbers));
    backupOff->setChecked(switchOn(*wb, BackupOff));
}

bool VoucherOptionsWindow::save() {
    if (!wb_) return false;
    sheet::Application& application = *wb_->Parent();
    // Events are off during the writes so that handlers in the spreadsheet do not react to each
    // cell. The previous state is put back, not simply true, as the caller may already have had
    // them off.
    const bool was = application.EnableEvents;
    application.EnableEvents = false;
    try {
        layout::settings::settingsSheet(*wb_);   // missing sheet: nothing written
        // On is stored as 1, off as an empty cell rather than 0.
        auto put = [&](int row, QCheckBox* c) {
            if (c->isChecked()) layout::settings::setSetting(*wb_, row, 1.0);
            else layout::settings::setSetting(*wb_, row, sheet::CellValue());
        };
        put(NumberOnDateChange, numberOnDateChange);
        put(ScanHint, scanHint);
        put(NumberWhenBalanced, numberWhenBalanced);
        put(HintOff, hintOff);
        layout::settings::setSetting(*wb_, HintThreshold, double(hintThreshold->value()));
        put(ContinuousNumbers, continuousNumbers);
        put(BackupOff, backupOff);
    } catch (const sheet::SheetError& e) {
        // Restored before the message, so events are not held off while the box waits for the
        // user.
        application.EnableEvents = was;
        ::ui::MsgBox(e.message(), ::ui::vbExclamation);
        return false;
    }
    application.EnableEvents = was;
    return true;
}

void showVoucherOptions(sheet::Workbook* wb, std::function<void()> closed) {
    if (!wb) {
        ::ui::MsgBox(QStringLiteral("没有打开的账套文件，请先打开账套。"), ::ui::vbExclamation);
        return;
    }
    // The pointer turns null if the window is destroyed, and the next call then builds a new one.
    // Otherwise the same window is reused, and its callback and unsaved choices are replaced.
    static QPointer<VoucherOptionsWindow> window;
    if (!window) window = new VoucherOptionsWindow;
    window->closed = std::move(closed);
    window->load(wb);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace vouchers::ui
