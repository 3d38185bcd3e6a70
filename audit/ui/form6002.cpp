/*
 * Edits the audit project record through fourteen text boxes: box 1 holds the unit name and boxes
 * 2 to 14 stand for record fields 0 to 12. Loading reads the record from the work drive into the
 * shared state and from there into the boxes; the button takes the opposite way, from boxes to
 * state to file, and then closes the window unless a check stops it. Unloading shows the audit
 * window, so the two windows take turns on the screen.
 */
#include "audit/ui/form6002.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "audit/record.h"
#include "audit/state.h"
#include "audit/ui/form6000.h"
#include "platform/sys/paths.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace auditui {

namespace {

constexpr int kMessage = ui::vbOKOnly | ui::vbSystemModal;
// Twips throughout. Box n starts at kTop + (n - 1) * kRow, so box 3 sits at 240 + 2 * 420 = 1080;
// its label is set 60 lower.
constexpr double kRow = 420, kTop = 240, kLabelLeft = 240, kLabelWidth = 2040, kBoxLeft = 2340;
// the date boxes: 财务报表截止日, 编制日期, 复核日期, 外勤开始日期, 外勤结束日期
constexpr int kDateBoxes[] = {3, 5, 7, 8, 9};

bool isDateBox(int n) {
    for (int d : kDateBoxes)
        if (d == n) return true;
    return false;
}

// Wide boxes run to the window's edge; the others leave room for the hints and the button.
bool isWide(int n) { return n <= 2 || n >= 10; }

} // namespace

Form6002::Form6002() : ui::Form(QStringLiteral("Form6002")) {
    setCaption(QStringLiteral("审计项目基本信息录入"));
    setTwipsSize(9240, kTop + 14 * kRow + 360);
    setFixedSize(size());
    labels[0] = ui::makeLabel(this, QStringLiteral("Label1"), QStringLiteral("被审计单位名称："), kLabelLeft, kTop + 60, kLabelWidth, 300);
    // Field f gets the name Label(f + 2) but array slot f + 1, because slot 0 is the unit name.
    // Field 0 is therefore Label2 in labels[1], and the thirteen fields end at labels[13], leaving
    // the last two slots for the hints.
    for (int f = 0; f < audit::afFieldCount; ++f)
        labels[std::size_t(f) + 1] = ui::makeLabel(this, QStringLiteral("Label%1").arg(f + 2), audit::fieldCaption(audit::AuditField(f)),
                                                   kLabelLeft, kTop + (f + 1) * kRow + 60, kLabelWidth, 300);
    // The two hint slots are still null at this point, hence the test; the hints keep their
    // default alignment.
    for (QLabel* l : labels)
        if (l) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (int n = 1; n <= 14; ++n) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text%1").arg(n));
        ui::placeTwips(box, kBoxLeft, kTop + (n - 1) * kRow, isWide(n) ? 6600 : 2760, 345);
        boxes[std::size_t(n - 1)] = box;
        // The box pointer is captured by value because the handler runs long after the loop
        // variable is gone.
        if (isDateBox(n)) connect(box, &QLineEdit::textChanged, this, [this, box] { dateChanged(box); });
    }
    Text(2)->setToolTip(QStringLiteral("填写：财务报表审计、专项审计  等。"));
    labels[14] = ui::makeLabel(this, QStringLiteral("Label15"), QStringLiteral("本页日期按 yyyymmdd 输入八位"), 5280, kTop + 2 * kRow + 60, 3720, 300);
    labels[15] = ui::makeLabel(this, QStringLiteral("Label16"), QStringLiteral("数字，年月日自动填充。"), 5280, kTop + 3 * kRow + 60, 3720, 300);
    for (QLabel* hint : {labels[14], labels[15]}) ui::setForeColor(hint, 0x808080);
    Command1 = ui::makeButton(this, QStringLiteral("Command1"), QStringLiteral("保存 + 关闭"), 5400, kTop + 7 * kRow, 2400, 2 * kRow - 60);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

// Setting the text emits textChanged again, so this method re-enters itself. The equality test
// ends that as soon as completeDate hands the text back unchanged.
void Form6002::dateChanged(QLineEdit* box) {
    const QString t = box->text();
    const QString completed = audit::completeDate(t);
    if (completed == t) return;
    box->setText(completed);
    box->setCursorPosition(int(completed.size()));
}

void Form6002::Form_Load() {
    ui::SetTopmost(this, -1);
    centreOnScreen();
    app::AppState& as = app::state();
    audit::AuditState& st = audit::state();
    const audit::LoadResult r = audit::loadRecord({sys::workDrive(), as.params.g_unitName, {}});
    if (!r.message.isEmpty()) ui::MsgBox(r.message, kMessage);
    // Message and record are tested separately, so both can come from one load. When nothing was
    // read, the state and the boxes stay as they were.
    if (r.read) {
        as.params.g_unitName = r.unitName;
        st.g_auditInfo = r.info;
        const std::array<QString, 14> texts = audit::boxTexts(st.g_auditInfo, as.params.g_unitName);
        // Filling a date box here also runs dateChanged, since the signal does not tell typing
        // from code.
        for (int n = 1; n <= 14; ++n) Text(n)->setText(texts[std::size_t(n - 1)]);
    }
    // the cut-off check compares with the vouchers as they stand now
    if (as.link.g_workbook) {
        // A failed read of the voucher span is reported, and the window stays usable.
        try {
            app::readVoucherSpan(*as.link.g_workbook);
        } catch (const std::exception& e) {
            ui::MsgBox(QString::fromStdString(e.what()), kMessage);
        }
    }
}

void Form6002::Command1_Click() {
    app::AppState& as = app::state();
    audit::AuditInfo& info = audit::state().g_auditInfo;
    // the program's values follow the boxes even when the check below fails
    as.params.g_unitName = Text(1)->text();
    for (int f = 0; f < audit::afFieldCount; ++f) info.fields[std::size_t(f)] = vb::Variant(Text(f + 2)->text());
    // The first empty box ends the click before anything is written to the file, with one message
    // however many boxes are empty.
    for (QLineEdit* box : boxes)
        if (box->text().isEmpty()) {
            ui::MsgBox(audit::incompleteBoxesMessage(), kMessage);
            return;
        }
    const QString failed = audit::saveRecord(sys::workDrive(), info, as.params.g_unitName);
    if (!failed.isEmpty()) ui::MsgBox(failed, kMessage);
    // The save comes before this check, so a cut-off message leaves the window open with the save
    // already attempted.
    if (audit::cutOffAfterVouchers(info, as.link.g_lastVoucherYear)) {
        ui::MsgBox(audit::cutOffAfterVouchersMessage(), kMessage);
        return;
    }
    Unload();
}

void Form6002::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    showAuditWindow();
}

void showProjectWindow() {
    Form6002& f = ui::form<Form6002>();
    f.Show(ui::vbModeless);
    f.raise();
    f.activateWindow();
}

} // namespace auditui
