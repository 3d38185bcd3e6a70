/*
 * Runs the modeless dialog that sets the year range of the ledgers. An opener calls open(), which
 * reads the stored years, fills both lists with the voucher span and selects a row in each; those
 * selections pass through the same handlers as a user's pick. A handler puts its year in the
 * shared app state, keeps it in the settings and, if the range would be reversed, moves the other
 * end through the other list. Unloading gives the ledger tab its panel back unless the dialog
 * stands over a picker.
 */
#include "workbook/ledgers/ui/form9060.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/ledgerpage.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/ledgers/accounts.h"
#include "sheetlayout/readers/cells.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace ledgersui {

namespace S = layout::settings;

namespace {

QLabel* label(QWidget* parent, const QString& name, const QString& text, double l, double t, double w, double h) {
    auto* x = new QLabel(text, parent);
    x->setObjectName(name);
    ui::placeTwips(x, l, t, w, h);
    return x;
}

// 凭证表 A8 filled: the account set holds vouchers, so the picks are kept in C33/C34.
bool keepsYears(sheet::Workbook& wb) {
    sheet::Worksheet* v = wb.findSheet(layout::kVoucherSheet);
    return v && !layout::isBlank(v->RangeA1(QStringLiteral("A8")).Value());
}

// A stored year: 0 or empty gives none; text that is no whole number stops naming the cell.
int storedYear(sheet::Workbook& wb, int setting, const QString& cell) {
    const sheet::CellValue v = S::setting(wb, setting);
    if (layout::isBlank(v)) return 0;
    double d = 0;
    // The throw ends open()'s runCommand before a list or a year in the app state is touched: 2023
    // passes, 2023.5 or text stops here.
    if (!readers::cellNumber(v, &d) || d != std::floor(d))
        throw ui::CommandStop(QStringLiteral("    提示：账套基础信息表 %1 单元格的明细账年度“%2”不是有效的年份（四位数字），请改正后再选择起止年度。")
                                  .arg(cell, readers::codeText(v)));
    return int(d);
}

void selectYear(QListWidget* list, int year) {
    if (list->count() == 0) return;
    // A year outside the list is taken as the nearest listed one.
    const int first = list->item(0)->text().toInt();
    // The lists hold consecutive rising years, so the row is the distance from the first. With
    // 2021 to 2024 listed, 2019 gives -2 and is clamped to row 0 (2021), while 2030 gives 9 and
    // lands on row 3 (2024). An empty list must have returned above, since its upper bound would
    // be -1.
    const int row = std::clamp(year - first, 0, list->count() - 1);
    list->setCurrentRow(row);
}

} // namespace

Form9060::Form9060() : ui::Form(QStringLiteral("Form9060")) {
    setCaption(QStringLiteral("选择明细账  起止年度"));
    setTwipsSize(4200, 2900);
    Label1 = label(this, QStringLiteral("Label1"), QStringLiteral("开始年度："), 240, 120, 1200, 255);
    Label2 = label(this, QStringLiteral("Label2"), QStringLiteral("结束年度："), 1560, 120, 1200, 255);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    ui::placeTwips(List1, 240, 420, 1200, 2100);
    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    ui::placeTwips(List2, 1560, 420, 1200, 2100);
    Command1 = new QPushButton(QStringLiteral("确 定"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    ui::placeTwips(Command1, 2940, 420, 1000, 495);
    // A selection from code runs the same steps as the user's pick.
    connect(List1, &QListWidget::currentRowChanged, this, [this] { List1_Click(); });
    connect(List2, &QListWidget::currentRowChanged, this, [this] { List2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

// The QPointer is null both for a destroyed window and for a page that is no QObject;
// pageIsWindow_ tells the two apart. Use this instead of page_, and expect null.
app::LedgerPage* Form9060::page() const { return pageIsWindow_ && pageObject_.isNull() ? nullptr : page_; }

bool Form9060::open(app::LedgerPage& page, PickerYearLabel* picker) {
    // These fields are set first because the list handlers read them during the selections below,
    // and Form_Unload reads them even when opening fails.
    page_ = &page;
    pageObject_ = dynamic_cast<QObject*>(&page);
    pageIsWindow_ = pageObject_ != nullptr;
    picker_ = picker;
    dk9100 = picker ? -1 : 0;
    int start = 0, end = 0;
    app::AppState& as = app::state();
    const bool ok = ui::runCommand([&] {
        app::AttachSpreadsheet();
        sheet::Workbook& wb = *as.link.g_workbook;
        start = storedYear(wb, S::LedgerStartYear, QStringLiteral("C33"));
        end = storedYear(wb, S::LedgerEndYear, QStringLiteral("C34"));
    });
    if (!ok) return false;
    List1->clear();
    List2->clear();
    for (int y = as.link.g_firstVoucherYear; y <= as.link.g_lastVoucherYear; ++y) {
        List1->addItem(QString::number(y));
        List2->addItem(QString::number(y));
    }
    // A stored 0 means no year, so that end falls back to the last voucher year.
    as.ledger.g_ledgerStartYear = start ? start : as.link.g_lastVoucherYear;
    as.ledger.g_ledgerEndYear = end ? end : as.link.g_lastVoucherYear;
    // This selection can raise the end year, and the next line reads it only afterwards: 2023 and
    // 2022 stored in a span of 2021 to 2024 open as 2023 to 2023.
    selectYear(List1, as.ledger.g_ledgerStartYear);
    selectYear(List2, as.ledger.g_ledgerEndYear);
    if (picker) {
        move(ui::twips(picker->left()), ui::twips(1280));
    } else {
        const QPoint at = page.dialogPlace(app::LedgerPage::OptionLabel::Years);
        move(ui::twips(at.x()), ui::twips(at.y()));
        page.setPanelTopmost(false);
    }
    return true;
}

void Form9060::showCaptions() {
    const app::LedgerRequest& o = app::state().ledger;
    const QString text = ledgers::yearsCaption(o.g_ledgerStartYear, o.g_ledgerEndYear);
    if (app::LedgerPage* p = page()) p->setOptionCaption(app::LedgerPage::OptionLabel::Years, text);
    if (dk9100 == -1 && picker_) picker_->setCaption(text);
}

void Form9060::List1_Click() {
    app::LedgerRequest& o = app::state().ledger;
    sheet::Workbook* wb = app::state().link.g_workbook;
    // Clearing a list that had a current row also lands here, without a current item: the years
    // stay and only the captions are set again.
    if (const QListWidgetItem* item = List1->currentItem()) {
        o.g_ledgerStartYear = item->text().toInt();
        const bool keep = wb && keepsYears(*wb);
        if (keep) ui::tryStep([&] { S::setSetting(*wb, S::LedgerStartYear, double(o.g_ledgerStartYear)); });
        if (o.g_ledgerEndYear < o.g_ledgerStartYear) {
            // The end year changes before List2 is touched, so the List2_Click this sets off finds
            // both years equal and does not push back.
            o.g_ledgerEndYear = o.g_ledgerStartYear;
            if (keep) ui::tryStep([&] { S::setSetting(*wb, S::LedgerEndYear, double(o.g_ledgerEndYear)); });
            selectYear(List2, o.g_ledgerEndYear);
        }
    }
    showCaptions();
}

void Form9060::List2_Click() {
    app::LedgerRequest& o = app::state().ledger;
    sheet::Workbook* wb = app::state().link.g_workbook;
    if (const QListWidgetItem* item = List2->currentItem()) {
        o.g_ledgerEndYear = item->text().toInt();
        const bool keep = wb && keepsYears(*wb);
        if (keep) ui::tryStep([&] { S::setSetting(*wb, S::LedgerEndYear, double(o.g_ledgerEndYear)); });
        // The mirror case: picking 2021 as the end while the start is 2023 pulls the start down to
        // 2021.
        if (o.g_ledgerEndYear < o.g_ledgerStartYear) {
            o.g_ledgerStartYear = o.g_ledgerEndYear;
            if (keep) ui::tryStep([&] { S::setSetting(*wb, S::LedgerStartYear, double(o.g_ledgerStartYear)); });
            selectYear(List1, o.g_ledgerStartYear);
        }
    }
    showCaptions();
}

void Form9060::Command1_Click() { Unload(); }

void Form9060::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    app::LedgerPage* p = page();
    // Opened over a picker (-1), the dialog never took the panel's topmost place, so there is
    // nothing to restore.
    if (dk9100 == 0 && p) {
        p->showPanel();
        p->setPanelTopmost(true);
    }
}

void toggleYearDialog(app::LedgerPage& page) {
    if (ui::isLoaded<Form9060>() && ui::form<Form9060>().isVisible()) {
        ui::form<Form9060>().Unload();
        return;
    }
    Form9060& f = ui::form<Form9060>();
    if (!f.open(page, nullptr)) {
        f.Unload();
        return;
    }
    f.Show(ui::vbModeless);
}

// Unlike the toggle, a call while the dialog is already shown opens it again for this picker, with
// the lists refilled.
void openYearDialogForPicker(app::LedgerPage& page, PickerYearLabel& label) {
    Form9060& f = ui::form<Form9060>();
    if (!f.open(page, &label)) {
        f.Unload();
        return;
    }
    f.Show(ui::vbModeless);
}

} // namespace ledgersui
