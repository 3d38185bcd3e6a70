/*
 * Books the month's depreciation as a voucher and keeps the window usable through a refused run.
 * Loading shows the report date's month and puts the stored voucher word into the shared program
 * state. The booking handler shrinks the window, calls bookDepreciation inside a guarded command,
 * asks before booking a month twice, and closes the window only on success. The link jumps to the
 * report date's cell instead, so the user can change the month.
 */
#include "workbook/vouchers/ui/form9028.h"

#include "app/core/appstate.h"
#include "app/core/hooks.h"
#include "platform/sheet/model.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"
#include "workbook/vouchers/ui/closinghooks.h"
#include "workbook/vouchers/depreciation.h"
#include "workbook/vouchers/numbering.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace vouchers::ui {

namespace {

constexpr double kWidth = 12375, kHeight = 4575;
const QString kLabel1Design = QStringLiteral("1、请确认折旧计提期间为：xxxx 年 xxx 月份。 ");

// Does nothing while no floating button is hooked in.
void showFloatingButton() {
    if (periodEndHooks().showFloatingButton) periodEndHooks().showFloatingButton();
}

} // namespace

Form9028::Form9028() : ::ui::Form(QStringLiteral("Form9028")) {
    Form::setCaption(QStringLiteral("根据固定资产表选定期间的折旧额，自动生成对应期间的折旧计提凭证到凭证表。"));
    // in the panel's place: above the sheet window it works on, back through the floating button
    setStandsInForPanel(true);
    setTwipsSize(kWidth, kHeight);
    Label1 = ::ui::makeLabel(this, QStringLiteral("Label1"), kLabel1Design, 960, 720, 3975, 225);
    Label5 = ::ui::makeLabel(this, QStringLiteral("Label5"), QStringLiteral("（如需修改折旧期间，请在关闭本窗体后在excel文件中修改）："), 4920, 720, 5295, 225);
    ::ui::LinkLabel* link = ::ui::makeLink(this, QStringLiteral("Label7"), QStringLiteral("转到修改位置"), 10200, 720, 1215, 225);
    link->setStyleSheet(QStringLiteral("color: #0000ff; text-decoration: underline;"));
    link->onClick = [this] { Label7_Click(); };
    Label7 = link;
    Label2 = ::ui::makeLabel(this, QStringLiteral("Label2"), QString(), 960, 1200, 4095, 225);
    Label3 = ::ui::makeLabel(this, QStringLiteral("Label3"), QString(), 960, 1680, 4695, 225);
    Label4 = ::ui::makeLabel(this, QStringLiteral("Label4"), QString(), 960, 2160, 8535, 225);
    Label6 = ::ui::makeLabel(this, QStringLiteral("Label6"), QStringLiteral(" 3、请选择结转凭证使用的凭证字："), 840, 2640, 2895, 255);
    Option1 = new QRadioButton(QStringLiteral(" 记 - XX"), this);
    Option1->setObjectName(QStringLiteral("Option1"));
    ::ui::placeTwips(Option1, 4155, 2640, 1140, 255);
    Option2 = new QRadioButton(QStringLiteral(" 转 - XX"), this);
    Option2->setObjectName(QStringLiteral("Option2"));
    ::ui::placeTwips(Option2, 5775, 2640, 1455, 255);
    Command1 = new QPushButton(QStringLiteral("生成凭证"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    ::ui::placeTwips(Command1, 5400, 3720, 1695, 450);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void Form9028::Form_Load() {
    centreOnScreen();
    sheet::Workbook* wb = app::state().link.g_workbook;
    if (wb) {
        ::ui::tryStep([&] {
            // The month shown is read from the workbook at load; a failed reading leaves the
            // design text with its xxxx placeholders.
            const double d = depreciation::reportDate(*wb);
            Label1->setText(QStringLiteral("1、请确认折旧计提期间为：  %1 年 %2 月份。 ").arg(vb::Year(d)).arg(vb::Month(d)));
        });
    }
    Label2->setText(QStringLiteral("2、请确认该期间尚未计提折旧，防止重复计提。"));
    Label3->setText(QStringLiteral("   如无异义请继续后续操作。"));
    Label4->setText(QStringLiteral("   如要修改生成凭证的期间请关闭本窗体退出，在Excel文件中修改固定资产表的报表日期后重新执行。"));
    // A reference into the program state, so the word loaded here is what Command1_Click starts
    // from.
    QString& word = app::state().params.g_voucherWord;
    word = wb ? depreciation::loadWord(*wb) : numbering::kDefaultWord;
    // A word that begins with 记 keeps the designed caption; another one is shown on the button as
    // stored.
    if (!word.startsWith(QStringLiteral("记"))) Option1->setText(QStringLiteral(" ") + word);
    Option1->setChecked(true);
}

void Form9028::Command1_Click() {
    // the window shrinks to a strip while it works and comes back whole however the run ends,
    // so a refusal leaves its button and choices in sight for another try
    const QRect before = geometry();
    const QRect label = Label1->geometry();
    const QString period = Label1->text();
    setTwipsSize(twipsWidth(), 1385);
    // Keeps the strip at the window's old top-left corner.
    move(before.topLeft());
    ::ui::placeTwips(Label1, ::ui::toTwips(Label1->x()), 280, ::ui::toTwips(Label1->width()), ::ui::toTwips(Label1->height()));
    Label1->setText(QStringLiteral("       计算中，请等待..."));
    // Lets the waiting text be painted; the booking below blocks the event loop until it returns.
    QCoreApplication::processEvents();
    // back to the whole window on every way out of the run
    struct Restore {
        Form9028* f;
        QRect window, label;
        QString text;
        bool done = false;
        void now() {
            // The run calls now() itself before the window is unloaded; the flag then keeps the
            // destructor from setting the geometry a second time.
            if (done) return;
            done = true;
            f->setGeometry(window);
            f->Label1->setGeometry(label);
            f->Label1->setText(text);
        }
        ~Restore() { now(); }
    } restore{this, before, label, period};

    app::AppState& as = app::state();
    QString& word = as.params.g_voucherWord;
    if (Option2->isChecked()) word = numbering::kTransferWord;
    depreciation::Outcome outcome;
    const bool booked = ::ui::runCommand([&] {
        sheet::Workbook* wb = as.link.g_workbook;
        if (!wb) throw ::ui::CommandStop(QStringLiteral("提示：没有打开的账套文件，不能计提折旧。"));
        outcome = depreciation::bookDepreciation(*wb, word);
        // A stop with booked vouchers listed means the month already has its depreciation; a stop
        // with none skips the question and is raised below.
        if (outcome.stop && !outcome.booked.isEmpty()) {
            // the month holds its depreciation already: a second one only when the user says so
            const double d = depreciation::reportDate(*wb);
            if (::ui::MsgBox(depreciation::bookAgainQuestion(vb::Year(d), vb::Month(d), outcome.booked), ::ui::vbYesNo | ::ui::vbDefaultButton2,
                             QStringLiteral("提示")) != ::ui::vbYes)
                throw ::ui::CommandStop(QString());
            // The third argument lets the booking go ahead although the month is already booked.
            // Its outcome replaces the first, so the stop test below covers both calls.
            outcome = depreciation::bookDepreciation(*wb, word, true);
        }
        if (outcome.stop) throw ::ui::CommandStop(*outcome.stop);
        if (outcome.raiseSpreadsheet) app::bringSpreadsheetToFront();
        // Only a finished booking reaches these lines, so the row counts in the state move
        // together with the sheet.
        as.link.g_voucherUsedRows = outcome.usedRows;
        as.link.g_lastVoucherRow = outcome.lastVoucherRow;
    });
    restore.now();
    if (booked) {
        Unload();
        ::ui::MsgBox(outcome.message, ::ui::vbOKOnly | ::ui::vbSystemModal);
    }
    showFloatingButton();
}

void Form9028::Label7_Click() {
    // Alerts, repainting and events are switched on again first, since the user is about to edit
    // the sheet by hand.
    if (sheet::Application* xl = app::state().link.g_spreadsheetApp) {
        xl->DisplayAlerts = true;
        xl->ScreenUpdating = true;
        xl->EnableEvents = true;
    }
    Unload();
    ::ui::tryStep([] {
        sheet::Workbook* wb = app::state().link.g_workbook;
        if (!wb) return;
        app::bringSpreadsheetToFront();
        sheet::Worksheet* ws = wb->Sheets(layout::kFixedAssetSheet);
        ws->Activate();
        ws->Cells(1, 9).Select();
        // The last selection stands: row 2, column 12 is L2, the report date.
        ws->Cells(2, 12).Select();
    });
}

void Form9028::Form_QueryUnload(int& cancel, int unloadMode) {
    // cancel stays untouched, so this handler does not refuse a close.
    Q_UNUSED(cancel);
    Q_UNUSED(unloadMode);
    showFloatingButton();
}

void showDepreciationWindow() {
    Form9028& f = ::ui::form<Form9028>();
    f.Show(::ui::vbModeless);
    // Show alone may leave an already open window behind others; raising and activating brings it
    // forward.
    f.raise();
    f.activateWindow();
}

} // namespace vouchers::ui
