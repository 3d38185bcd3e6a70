/*
 * Chooses the period of a report: year and end month, or a quarter where the selected page offers
 * quarters. Loading rereads the settings, fits the layout to the page and fills the lists from the
 * voucher span. The click handlers write straight to the shared period state and refill the lists
 * that depend on them, with filling_ muting the signals meanwhile. The button completes missing
 * values, updates the page's label, closes the dialog and then has the page write its report.
 */
#include "database/window/ui/form8012.h"

#include "app/core/appstate.h"
#include "database/store/ui/hooks.h"
#include "database/window/periods.h"
#include "database/window/ui/state.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/mdiform7000.h"
#include "database/window/ui/placement.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"

#include <QDate>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace dbwindow;

namespace {

// Used for the first size and for the horizontal placement, although loading then gives the dialog
// another width.
constexpr double kDesignedWidth = 6660;

QListWidget* periodList(QWidget* parent, double left, double width) {
    auto* list = new QListWidget(parent);
    ui::placeTwips(list, left, 700, width, 2550);
    list->setFont(QFont(QStringLiteral("宋体"), 10.5));
    return list;
}

// The report page selected in the working window and its row of the dialog's table.
struct CurrentReport {
    // Empty when periodPage has no entry for the tab or the working window is not loaded; the
    // button then just closes the dialog.
    std::optional<PeriodPage> row;
    dbwindowui::WorkingPage* page = nullptr;
};
CurrentReport currentReport() {
    if (!ui::isLoaded<Form8001>()) return {};
    Form8001& work = ui::form<Form8001>();
    return {periodPage(work.Tab()), work.currentPage()};
}

// A failure is reported and swallowed, so both callers carry on with the values already in the
// state.
void reloadSettings() {
    try {
        dbstoreui::loadSettings();
    } catch (const db::Error& e) {
        // the span read last stays in force
        ui::MsgBox(QStringLiteral("读取账套设置失败：") + e.message(), ui::vbOKOnly | ui::vbSystemModal);
    }
}

} // namespace

Form8012::Form8012() : ui::Form(QStringLiteral("Form8012")) {
    setCaption(QStringLiteral("选择报表截止年度、月份"));
    setTwipsSize(kDesignedWidth, 3945);
    auto label = [this](const char* text, double left) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        ui::placeTwips(l, left, 285, 1095, 255);
        return l;
    };
    Label1 = label("截止年度：", 600);
    List1 = periodList(this, 600, 1200);
    Label2 = label("截止月份：", 2280);
    List2 = periodList(this, 2280, 1200);
    Label3 = label("季度报表：", 3600);
    List3 = periodList(this, 3600, 1000);
    List3->addItems(kQuarterItems);
    Label3->hide();
    List3->hide();
    Command1 = new QPushButton(QStringLiteral("确 定"), this);
    ui::placeTwips(Command1, 3840, 960, 1095, 345);
    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!filling_ && row >= 0) List1_Click();
    });
    connect(List2, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!filling_ && row >= 0) List2_Click();
    });
    connect(List3, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!filling_ && row >= 0) List3_Click();
    });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

// Replaces the items without running a click handler. The list ends up with no selection and the
// stored period is untouched, so a caller that wants a row chosen must call select afterwards.
void Form8012::fill(QListWidget* list, const QStringList& items) {
    filling_ = true;
    list->clear();
    list->addItems(items);
    filling_ = false;
}

// Unlike fill, this lets the handler run, so a successful selection that changes the row also
// writes to the period state.
bool Form8012::select(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    list->setCurrentItem(found.first());
    return true;
}

void Form8012::Form_Load() {
    auto& as = app::state();
    centreOnScreen();
    // Comes before the defaults below, which take year and month from the voucher span that the
    // settings refresh.
    reloadSettings();
    // Zero stands for a period not chosen yet; a choice made earlier in the run is kept.
    if (as.period.g_reportYear == 0) as.period.g_reportYear = as.link.g_lastVoucherYear;
    if (as.period.g_reportEndMonth == 0) as.period.g_reportEndMonth = as.link.g_lastVoucherMonth;

    // under the period label, by the width the dialog had before its layout
    const CurrentReport current = currentReport();
    if (current.page)
        if (QLabel* label = current.page->periodLabel()) {
            // Centres the designed width under the label's middle. With a panel of 2000 and a
            // label at 3000 that is 1200 wide, the left edge is 5000 + 600 - 3330 = 2270 twips.
            // The label's width is in pixels and must be converted first.
            const QPointF at = ui::form<Form8001>().placeInTabControl(label);
            dbwindowui::placeOnMainWindow(this,
                                          at.x() + ui::form<MDIForm7000>().panelWidth() + ui::toTwips(label->width()) / 2 -
                                              kDesignedWidth / 2,
                                          dbwindowui::kTabControlTop + at.y() + 800);
        }
    if (current.row && current.row->quarters) {
        setTwipsSize(kPeriodDialogQuarterWidth, 3945);
        // Makes room for the third column: the first two lists shrink from 1200 to 1000 and the
        // months move from 2280 to 2080.
        for (QWidget* w : {static_cast<QWidget*>(List1), static_cast<QWidget*>(List2)}) w->resize(ui::twips(1000), w->height());
        Label2->move(ui::twips(2080), Label2->y());
        List2->move(ui::twips(2080), List2->y());
        Label3->show();
        List3->show();
        // The quarter list covers 3600 to 4600, which would overlap the button at its usual 3840.
        Command1->move(ui::twips(4950), Command1->y());
        fill(List3, kQuarterItems);
    } else {
        setTwipsSize(kPeriodDialogWidth, 3945);
    }

    const VoucherSpan span = voucherSpan(as.link);
    if (as.link.g_lastVoucherRow != 0) {
        // The year goes before the month: selecting a year runs List1_Click, which refills the
        // months and would drop a month selected earlier.
        fill(List1, yearItems(span.firstYear, span.lastYear));
        // a report year outside the span (it changed since): the last year, as if clicked
        if (!select(List1, QString::number(as.period.g_reportYear)) && List1->count() > 0)
            List1->setCurrentRow(List1->count() - 1);
        const auto chosen = List1->currentItem() ? listNumber(List1->currentItem()->text()) : std::nullopt;
        // Replaces the months that List1_Click put in, as the opening has its own rule for which
        // ones to offer.
        fill(List2, monthsOnOpening(chosen.value_or(span.lastYear), span));
        select(List2, monthItem(as.period.g_reportEndMonth));
    } else {
        ui::MsgBox(QStringLiteral("当前账套尚未录入过凭证，录入凭证后，有关的凭证选择期间会在本页显示"),
                   ui::vbOKOnly | ui::vbSystemModal);
        const QDate today = QDate::currentDate();
        as.link.g_lastVoucherYear = as.link.g_firstVoucherYear = today.year();
        as.link.g_lastVoucherMonth = today.month();
        fill(List1, {QString::number(today.year())});
        // These twelve months survive the year selection below, because List1_Click leaves the
        // month list alone while g_lastVoucherRow is 0.
        fill(List2, monthItems(1, 12));
        select(List1, QString::number(as.period.g_reportYear));
        select(List2, monthItem(as.period.g_reportEndMonth));
    }
    // A quarter from an earlier showing is not carried over; the quarter list opens without a
    // selection too.
    as.period.g_reportQuarter = 0;
}

// Also called by List3_Click. The refill leaves no month selected, while the stored months stay as
// they were until a month or a quarter is clicked.
void Form8012::List1_Click() {
    auto& as = app::state();
    // a text that is no number changes no year
    if (const auto y = List1->currentItem() ? listNumber(List1->currentItem()->text()) : std::nullopt)
        as.period.g_reportYear = *y;
    if (as.link.g_lastVoucherRow > 0) fill(List2, monthsOfYear(as.period.g_reportYear, voucherSpan(as.link)));
}

void Form8012::List2_Click() {
    auto& p = app::state().period;
    if (const auto m = List2->currentItem() ? listNumber(List2->currentItem()->text()) : std::nullopt) {
        // A month click makes a period of one month: "05" stores start 5, end 5 and quarter 0.
        p.g_reportEndMonth = *m;
        p.g_reportStartMonth = *m;
        p.g_reportQuarter = 0;
    }
    // no quarter stays selected
    fill(List3, kQuarterItems);
}

// Emptying and refilling the months takes away their selection, so a month and a quarter are never
// highlighted together. Since fill is silent, List2_Click does not run and cannot reset the
// quarter. A quarter from month 4 to 6 stores 4 and 6, where a click on month 6 would store 6
// twice.
void Form8012::List3_Click() {
    fill(List2, {});
    List1_Click();
    const auto q = List3->currentItem() ? quarterOf(List3->currentItem()->text()) : std::nullopt;
    if (!q) return;
    auto& p = app::state().period;
    p.g_reportQuarter = std::int16_t(q->quarter);
    p.g_reportStartMonth = q->startMonth;
    p.g_reportEndMonth = q->endMonth;
}

void Form8012::Command1_Click() {
    auto& as = app::state();
    // Taken into a local copy up front, because the page and its row are still needed after the
    // dialog has unloaded.
    const CurrentReport current = currentReport();
    reloadSettings();
    if (!current.row) {
        Unload();
        return;
    }
    // Must be set before writeReport runs, so that the flag matches the page being written.
    as.flags.g_showAuxDetail = current.row->showAuxDetail;
    if (as.period.g_reportYear == 0) as.period.g_reportYear = as.link.g_lastVoucherYear;
    if (as.period.g_reportEndMonth == 0) as.period.g_reportEndMonth = as.link.g_lastVoucherMonth;
    dbwindowui::WorkingPage* page = current.page;
    if (page)
        if (QLabel* label = page->periodLabel())
            label->setText(periodText(current.row->text, as.period.g_reportYear, as.period.g_reportEndMonth));
    // The dialog goes before the report is written; nothing below touches its members, and the
    // lambda holds its own copy of the page pointer.
    Unload();
    if (!page) return;
    ui::runCommand([page] { page->writeReport(); });
    if (current.row->focusGrid)
        if (QWidget* grid = page->focusTarget()) grid->setFocus();
}
