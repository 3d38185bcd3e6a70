/*
 * Runs the modeless dialog that chooses how auxiliary items enter the ledgers: not at all, under
 * one account, or across all accounts. A picked option only records the wanted mode in the app
 * state; Command1_Click applies it by comparing it with the mode last shown. Crossing into or out
 * of mode 3 swaps the ledger tab's list between accounts and items. Modes 2 and 3 then bring the
 * detail sheet forward, and mode 3 also fixes the three-column format.
 */
#include "workbook/ledgers/ui/handlers.h"
#include "workbook/ledgers/ui/form9400.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/ledgerpage.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/ledgers/accounts.h"
#include "workbook/ledgers/output.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/chart.h"
#include "sheetlayout/readers/sheets.h"

#include <QPushButton>
#include <QRadioButton>

namespace ledgersui {

namespace L = ::layout;
namespace S = layout::settings;
using C = app::LedgerPage::OptionLabel;

namespace {

const QString kAllAccounts = QStringLiteral("辅助核算： 全部科目");

QRadioButton* option(QWidget* parent, const QString& name, const QString& text, const QString& tip, double t) {
    auto* b = new QRadioButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    ui::placeTwips(b, 240, t, 3800, 300);
    return b;
}

// Attaches on first need. The result can still be null when attaching fails, so callers test it.
sheet::Workbook* attached() {
    app::AppState& as = app::state();
    if (!as.link.g_workbook) ui::tryStep([] { app::AttachSpreadsheet(); });
    return as.link.g_workbook;
}

} // namespace

// Gives one line per item, the code, ten spaces and the name, for the ledger tab's list. Without a
// workbook or an item sheet the result is empty.
QStringList itemListLines() {
    QStringList lines;
    sheet::Workbook* wb = attached();
    if (!wb) return lines;
    sheet::Worksheet* ws = wb->findSheet(L::kItemSheet);
    if (!ws) return lines;
    const readers::SheetColumns items(*ws, {readers::icCode, readers::icName});
    for (int r = L::kFirstDataRow; r <= items.rows(); ++r) {
        const QString code = readers::codeText(items.at(r, readers::icCode));
        // The first empty code ends the list: with codes in the first two data rows, a blank third
        // and a filled fourth, two lines come back.
        if (code.isEmpty()) break;
        lines << code + QString(10, QLatin1Char(' ')) + readers::codeText(items.at(r, readers::icName));
    }
    return lines;
}

Form9400::Form9400() : ui::Form(QStringLiteral("Form9400")) {
    setCaption(QStringLiteral("辅助核算明细账 选项："));
    setTwipsSize(6000, 1700);
    Option1 = option(this, QStringLiteral("Option1"), QStringLiteral("  不显示辅助核算 "),
                     QStringLiteral("（选择此项后，查看明细账时不提示辅助核算有关明细选择。）"), 180);
    Option2 = option(this, QStringLiteral("Option2"), QStringLiteral("  单科目下辅助核算明细账"),
                     QStringLiteral(" （选择此项后，选择明细账科目后会有相应辅助核算科目选择界面。）"), 540);
    Option3 = option(this, QStringLiteral("Option3"), QStringLiteral("  综合辅助核算明细账"),
                     QStringLiteral("不需要选择科目，直接选择辅助核算明细项目，包含所有科目下的对应辅助核算项目的明细账。"), 900);
    Command1 = new QPushButton(QStringLiteral("确  定"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    ui::placeTwips(Command1, 4300, 180, 1400, 495);
    const QRadioButton* options[] = {Option1, Option2, Option3};
    for (int m = 1; m <= 3; ++m)
        connect(options[m - 1], &QRadioButton::toggled, this, [this, m](bool on) { if (on) optionPick(m); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

// Null once a page that is a window has been destroyed, so each user of the page tests the result.
app::LedgerPage* Form9400::page() const { return pageIsWindow_ && pageObject_.isNull() ? nullptr : page_; }

// Needs only the app state and no workbook, so it has no failure to report. Checking the button of
// the current mode sends that same mode through optionPick(), which changes nothing.
void Form9400::open(app::LedgerPage& page) {
    page_ = &page;
    pageObject_ = dynamic_cast<QObject*>(&page);
    pageIsWindow_ = pageObject_ != nullptr;
    switch (app::state().ledger.g_auxMode) {
    case 1: Option1->setChecked(true); break;
    case 2: Option2->setChecked(true); break;
    case 3: Option3->setChecked(true); break;
    default: break;
    }
    const QPoint at = page.dialogPlace(C::AuxMode);
    move(ui::twips(at.x()), ui::twips(at.y()));
    page.setPanelTopmost(false);
}

// The list, the captions and g_shownAuxMode wait for Command1_Click.
void Form9400::optionPick(int mode) { app::state().ledger.g_auxMode = mode; }

void Form9400::Command1_Click() {
    app::AppState& as = app::state();
    app::LedgerRequest& o = as.ledger;
    app::LedgerPage* p = page();
    const int mode = o.g_auxMode;
    if (p && (mode == 1 || mode == 2)) {
        // Only mode 3 puts items in the list. Between modes 1 and 2 the accounts are already
        // there, and just the caption changes.
        if (o.g_shownAuxMode == 3) {
            p->clearList();
            // the switch inverts the setting back, so it ends as it was and the accounts return
            o.g_usedAccountsOnly = o.g_usedAccountsOnly == 0 ? 1 : 0;
            ui::tryStep([&] { ledgersui::switchUsedAccounts(app::state(), *p); });
        }
        o.g_shownAuxMode = mode;
        p->setOptionCaption(C::AuxMode, mode == 1 ? QStringLiteral("辅助核算： 无") : QStringLiteral("辅助核算： 单科目"));
    } else if (p && mode == 3) {
        sheet::Workbook* wb = attached();
        // The item sheet is looked for before the list is cleared, so a refusal leaves the tab
        // intact. With mode 3 already shown, this test is skipped.
        if (o.g_shownAuxMode != 3 && (!wb || !wb->findSheet(L::kItemSheet))) {
            // no items to list: the mode and the list stay as they were
            o.g_auxMode = o.g_shownAuxMode;
            ui::MsgBox(QStringLiteral("    提示：当前账套文件中找不到工作表【%1】，无法列示辅助核算项目，辅助核算方式没有改变。").arg(L::kItemSheet),
                       ui::vbOKOnly);
            Unload();
            return;
        }
        // Confirming mode 3 again does not refill the list, but the format and sheet steps below
        // still run.
        if (o.g_shownAuxMode != 3) {
            p->clearList();
            ui::tryStep([&] { p->fillList(itemListLines()); });
            o.g_shownAuxMode = 3;
            p->setOptionCaption(C::AuxMode, kAllAccounts);
        }
    }
    // These steps do not need the page: if its window is gone, the state, the setting and the
    // sheets are still brought in line with the mode.
    if (mode > 1) {
        sheet::Workbook* wb = attached();
        if (mode == 3) {
            o.g_ledgerFormat = ledgers::ThreeColumn;
            o.g_shownLedgerFormat = ledgers::ThreeColumn;
            // The stored format follows the app state, so the format dialog next opens on 三栏式.
            if (wb) ui::tryStep([&] { S::setSetting(*wb, S::LedgerFormat, 1.0); });
            if (p) p->setOptionCaption(C::Format, QStringLiteral("格式： ") + QStringLiteral("三栏式"));
        }
        if (wb) {
            // Hiding and showing are two separate steps, so a failure with the quantity sheet does
            // not keep the detail sheet from coming forward.
            ui::tryStep([&] { wb->Sheets(ledgers::kQuantitySheet)->setVisible(sheet::xlSheetHidden); });
            ui::tryStep([&] {
                sheet::Worksheet* ws = wb->Sheets(ledgers::kDetailSheet);
                // Visible before active: Excel does not activate a hidden sheet.
                ws->setVisible(sheet::xlSheetVisible);
                ws->Activate();
            });
        }
        // Type 1 is the detail ledger, as the caption set below says; a general ledger chosen
        // earlier gives way to it.
        o.g_shownLedgerType = 1;
        if (p) p->setOptionCaption(C::Type, QStringLiteral("类型： 明细账"));
    }
    Unload();
}

// Undoes the setPanelTopmost(false) of open(), on the refusal path of mode 3 as well as after a
// normal confirm.
void Form9400::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    app::LedgerPage* p = page();
    if (!p) return;
    p->showPanel();
    p->setPanelTopmost(true);
}

// A second call while the dialog is visible closes it without running Command1_Click, so the
// picked mode is not applied to the list.
void toggleAuxModeDialog(app::LedgerPage& page) {
    if (ui::isLoaded<Form9400>() && ui::form<Form9400>().isVisible()) {
        ui::form<Form9400>().Unload();
        return;
    }
    Form9400& f = ui::form<Form9400>();
    f.open(page);
    f.Show(ui::vbModeless);
}

} // namespace ledgersui
