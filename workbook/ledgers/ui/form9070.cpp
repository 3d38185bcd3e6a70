/*
 * Runs the modeless dialog that picks the ledger format and the side the multi-column ledger
 * lists. open() reads the stored format and checks its button; the button's toggled signal then
 * runs formatPick(), the same path as a user's click. A pick updates the shared app state first,
 * then the stored setting, the visible sheet and the ledger tab's captions, so the confirm button
 * has only to unload the form. Unloading brings the tab's panel back on top.
 */
#include "workbook/ledgers/ui/handlers.h"
#include "workbook/ledgers/ui/form9070.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/ledgerpage.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/ledgers/accounts.h"
#include "workbook/ledgers/output.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace ledgersui {

namespace S = layout::settings;

namespace {

QRadioButton* option(QWidget* parent, const QString& name, const QString& text, double l, double t, double w) {
    auto* b = new QRadioButton(text, parent);
    b->setObjectName(name);
    ui::placeTwips(b, l, t, w, 300);
    return b;
}

void showSheet(const QString& name) {
    sheet::Workbook* wb = app::state().link.g_workbook;
    if (!wb) return;
    ui::tryStep([&] {
        sheet::Worksheet* ws = wb->Sheets(name);
        // The sheet is made visible first, as Excel does not activate a hidden sheet.
        ws->setVisible(sheet::xlSheetVisible);
        ws->Activate();
    });
}

} // namespace

Form9070::Form9070() : ui::Form(QStringLiteral("Form9070")) {
    setCaption(QStringLiteral("明细账格式选择"));
    setTwipsSize(5400, 3300);
    Option1 = option(this, QStringLiteral("Option1"), QStringLiteral(" 三  栏  式  明细账"), 240, 180, 2600);
    Option2 = option(this, QStringLiteral("Option2"), QStringLiteral(" 数量金额式  明细账"), 240, 540, 2600);
    Option3 = option(this, QStringLiteral("Option3"), QStringLiteral(" 外币金额式  明细账"), 240, 900, 2600);
    Option4 = option(this, QStringLiteral("Option4"), QStringLiteral(" 多  栏  式  明细账"), 240, 1260, 2600);
    Command1 = new QPushButton(QStringLiteral("确  定"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    ui::placeTwips(Command1, 3600, 180, 1400, 495);
    Frame1 = new QGroupBox(QStringLiteral("多栏式明细账 多栏位置列示选项："), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    ui::placeTwips(Frame1, 240, 1680, 4800, 1400);
    // Radio buttons exclude each other within one parent. With Frame1 as the parent these three
    // form their own group, and picking one leaves the format above checked.
    Option5 = option(Frame1, QStringLiteral("Option5"), QStringLiteral("只列示 借方 发生额及对应合计累计"), 180, 300, 4500);
    Option6 = option(Frame1, QStringLiteral("Option6"), QStringLiteral("只列示 贷方 发生额及对应合计累计"), 180, 630, 4500);
    Option7 = option(Frame1, QStringLiteral("Option7"), QStringLiteral("借方贷方都列示，借方按正数，贷方按负数。"), 180, 960, 4500);
    // A selection from code runs the same steps as the user's pick.
    const QRadioButton* formats[] = {Option1, Option2, Option3, Option4};
    // A change of choice toggles two buttons, the old one off and the new one on; only the one
    // going on counts as a pick.
    for (int f = 1; f <= 4; ++f)
        connect(formats[f - 1], &QRadioButton::toggled, this, [this, f](bool on) { if (on) formatPick(f); });
    const QRadioButton* modes[] = {Option5, Option6, Option7};
    for (int m = 1; m <= 3; ++m)
        connect(modes[m - 1], &QRadioButton::toggled, this, [this, m](bool on) { if (on) multiColumnPick(m); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

// Null once the page's window is destroyed, or before the first open(). A page that is no QObject
// cannot be watched and is returned as it is.
app::LedgerPage* Form9070::page() const { return pageIsWindow_ && pageObject_.isNull() ? nullptr : page_; }

bool Form9070::open(app::LedgerPage& page) {
    page_ = &page;
    pageObject_ = dynamic_cast<QObject*>(&page);
    pageIsWindow_ = pageObject_ != nullptr;
    int stored = ledgers::ThreeColumn;
    const bool ok = ui::runCommand([&] {
        sheet::Workbook* wb = app::state().link.g_workbook;
        if (!wb) {
            app::AttachSpreadsheet();
            wb = app::state().link.g_workbook;
        }
        stored = ledgers::ledgerFormatOf(S::setting(*wb, S::LedgerFormat));
    });
    if (!ok) return false;
    // Checking a button that was off runs formatPick() through its signal, so opening the dialog
    // also writes the format back and refreshes the captions.
    switch (stored) {
    case ledgers::QuantityAmount: Option2->setChecked(true); break;
    case ledgers::ForeignCurrency: Option3->setChecked(true); break;
    case ledgers::MultiColumn:
        Option4->setChecked(true);
        Option5->setChecked(true);
        // The mode is not read from the settings, so an opening on the multi-column format starts
        // at 1, debit only. It is set outright because buttons that are already checked emit no
        // signal.
        app::state().ledger.g_multiColumnMode = 1;
        break;
    default: Option1->setChecked(true); break;
    }
    const QPoint at = page.dialogPlace(app::LedgerPage::OptionLabel::Format);
    move(ui::twips(at.x()), ui::twips(at.y()));
    page.setPanelTopmost(false);
    return true;
}

void Form9070::formatPick(int format) {
    app::LedgerRequest& o = app::state().ledger;
    o.g_ledgerFormat = format;
    o.g_shownLedgerFormat = format;
    if (sheet::Workbook* wb = app::state().link.g_workbook)
        ui::tryStep([&] { S::setSetting(*wb, S::LedgerFormat, double(format)); });
    if (format == ledgers::QuantityAmount) o.g_shownLedgerType = 1;
    if (format == ledgers::ThreeColumn) showSheet(ledgers::kDetailSheet);
    if (format == ledgers::QuantityAmount) showSheet(ledgers::kQuantitySheet);
    if (format == ledgers::MultiColumn) {
        // If Option5 is already checked, setChecked() would emit nothing, so the mode is written
        // directly; otherwise the signal sets it through multiColumnPick().
        if (Option5->isChecked())
            o.g_multiColumnMode = 1;
        else
            Option5->setChecked(true);
    }
    app::LedgerPage* p = page();
    // The captions come last: o refers into the same app state that auxModeOff() is given, so they
    // show what it leaves behind.
    if (format != ledgers::ThreeColumn && p) ledgersui::auxModeOff(*p, app::state());
    if (p) ledgersui::showOptionCaptions(*p, o);
}

// Only the app state holds this choice; no setting is written.
void Form9070::multiColumnPick(int mode) { app::state().ledger.g_multiColumnMode = mode; }

void Form9070::Command1_Click() { Unload(); }

void Form9070::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    // This also runs when open() has failed and the form was never shown, so the panel returns in
    // that case too.
    app::LedgerPage* p = page();
    if (!p) return;
    p->showPanel();
    p->setPanelTopmost(true);
}

void toggleFormatDialog(app::LedgerPage& page) {
    // isLoaded is asked first so that the visibility test does not load a form just to look at it.
    if (ui::isLoaded<Form9070>() && ui::form<Form9070>().isVisible()) {
        ui::form<Form9070>().Unload();
        return;
    }
    Form9070& f = ui::form<Form9070>();
    if (!f.open(page)) {
        f.Unload();
        return;
    }
    f.Show(ui::vbModeless);
}

} // namespace ledgersui
