/*
 * Lets the user pick a start and an end year for the ledger, keeps both in the shared application
 * state and has the open ledger page rebuilt. Loading reads the voucher years, fills the two lists
 * and selects the stored years. A row change in either list goes through yearClick, which applies
 * the range rule, stores the result, moves the other list when its year changed and refreshes the
 * page's label. The button turns the page's account caption into a rebuild request.
 */
#include "database/window/ui/form8010.h"

#include "app/core/appstate.h"
#include "database/window/ledgeryears.h"
#include "database/window/pages.h"
#include "database/window/periods.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/mdiform7000.h"
#include "database/window/ui/placement.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace dbwindow;

namespace {

QLabel* blueLabel(QWidget* parent, const char* text, double left) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    ui::placeTwips(l, left, 285, 1095, 255);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, ui::vbColor(0xFF0000));
    l->setPalette(p);
    return l;
}

QListWidget* yearList(QWidget* parent, double left) {
    auto* list = new QListWidget(parent);
    ui::placeTwips(list, left, 800, 1200, 2130);
    list->setFont(QFont(QStringLiteral("宋体"), 10.5));
    return list;
}

// The ledger page selected in the working window (14 or 18), else null.
dbwindowui::WorkingPage* ledgerPage(int* tab = nullptr) {
    // Checked first, because asking for the form would create the working window when it is not
    // loaded.
    if (!ui::isLoaded<Form8001>()) return nullptr;
    Form8001& work = ui::form<Form8001>();
    const int n = work.Tab();
    // Reported even when the tab is no ledger page and the result is null; left untouched when the
    // working window is not loaded.
    if (tab) *tab = n;
    return n == kLedgerPage || n == kQuantityLedgerPage ? work.page(n) : nullptr;
}

} // namespace

Form8010::Form8010() : ui::Form(QStringLiteral("Form8010")) {
    setCaption(QStringLiteral("选择明细账  起止年度"));
    setTwipsSize(5475, 3615);
    Label1 = blueLabel(this, "开始年度：", 600);
    Label2 = blueLabel(this, "结束年度：", 2280);
    List1 = yearList(this, 600);
    List2 = yearList(this, 2280);
    Command1 = new QPushButton(QStringLiteral("确 定"), this);
    ui::placeTwips(Command1, 3840, 960, 1095, 345);
    setTabOrder(List1, List2);
    setTabOrder(List2, Command1);
    // The signal follows the current row, so keyboard moves and selections made by code run the
    // rule as a mouse click does. A row of -1 means no current item and is ignored.
    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!filling_ && row >= 0) List1_Click();
    });
    connect(List2, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!filling_ && row >= 0) List2_Click();
    });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void Form8010::Form_Load() {
    auto& as = app::state();
    centreOnScreen();
    std::optional<YearRange> years;
    try {
        // A failed read leaves years empty, so loading goes on exactly as for a set without
        // vouchers, after the message.
        years = voucherYears(as.params.g_mdbPath);
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("读取凭证年度失败：") + e.message(), ui::vbOKOnly | ui::vbSystemModal);
    }
    // no voucher: empty lists, the range as it was
    if (years) {
        as.link.g_lastVoucherYear = years->end;
        as.link.g_firstVoucherYear = years->start;
        const QStringList items = yearItems(years->start, years->end);
        filling_ = true;
        List1->addItems(items);
        List2->addItems(items);
        filling_ = false;
        auto& l = as.ledger;
        // Zero means no year was chosen yet, and the last voucher year stands in. A stored year
        // missing from the list selects nothing and stays stored.
        if (l.g_ledgerStartYear != 0) {
            select(List1, l.g_ledgerStartYear);
        } else {
            select(List1, years->end);
            // The selection above has already run the click rule; this settles the start year on
            // the last voucher year whatever the rule stored.
            l.g_ledgerStartYear = years->end;
        }
        // Tested after List1 was handled, since the rule run by that selection may already have
        // set the end year.
        if (l.g_ledgerEndYear != 0) {
            select(List2, l.g_ledgerEndYear);
        } else {
            select(List2, years->end);
            l.g_ledgerEndYear = years->end;
        }
    }
    if (dbwindowui::WorkingPage* page = ledgerPage())
        if (QLabel* label = page->yearLabel()) {
            const QPointF at = ui::form<Form8001>().placeInTabControl(label);
            // Replaces the centred position: the dialog's middle goes to the label's left edge.
            // With a panel of 2000, a label at 4000 and a dialog 5475 wide, the left edge is 6000
            // - 2737.5 = 3262.5 twips.
            dbwindowui::placeOnMainWindow(this, at.x() + ui::form<MDIForm7000>().panelWidth() - twipsWidth() / 2,
                                          dbwindowui::kTabControlTop + at.y() + 1200);
        }
}

// Selecting the row that is already current emits no signal, so the click rule does not run again;
// yearClick relies on this when the lists move each other.
bool Form8010::select(QListWidget* list, int year) {
    const auto found = list->findItems(QString::number(year), Qt::MatchExactly);
    if (found.isEmpty()) return false;
    list->setCurrentItem(found.first());
    return true;
}

void Form8010::List1_Click() { yearClick(true); }

void Form8010::List2_Click() { yearClick(false); }

// Can nest once the other list follows. Say the range is 2020 to 2021 and 2023 is picked as start:
// if the rule answers 2023 to 2023, that is stored, List2 moves to 2023 and its own call starts
// from the stored range. The chain ends when a call leaves the other year alone.
void Form8010::yearClick(bool start) {
    auto& l = app::state().ledger;
    QListWidget* list = start ? List1 : List2;
    const YearRange before{l.g_ledgerStartYear, l.g_ledgerEndYear};
    YearRange r = before;
    // a text that is no number changes no year; the rest of the rule still runs
    if (const auto y = listNumber(list->currentItem() ? list->currentItem()->text() : QString())) (start ? r.start : r.end) = *y;
    r = start ? startYearChosen(r, r.start) : endYearChosen(r, r.end);
    // Both years must be stored before the other list is moved, because the nested call reads its
    // range from the state.
    l.g_ledgerStartYear = r.start;
    l.g_ledgerEndYear = r.end;
    // the other year moved: its list follows, running its own rule
    if (start && r.end != before.end) select(List2, r.end);
    if (!start && r.start != before.start) select(List1, r.start);
    showRange();
}

// Takes the range from the state instead of a parameter, so an outer yearClick shows what a nested
// one settled on.
void Form8010::showRange() {
    const auto& l = app::state().ledger;
    if (dbwindowui::WorkingPage* page = ledgerPage())
        if (QLabel* label = page->yearLabel()) label->setText(yearLabelText({l.g_ledgerStartYear, l.g_ledgerEndYear}));
}

void Form8010::Command1_Click() {
    int tab = -1;
    // The tab decides which parser reads the account caption, since the two ledger pages have
    // separate request functions.
    dbwindowui::WorkingPage* page = ledgerPage(&tab);
    if (page) {
        // before an account is chosen there is nothing to rebuild: 确 定 only closes
        const std::optional<LedgerRequest> request = tab == kLedgerPage ? ledgerCaptionRequest(page->accountCaption())
                                                                         : quantityCaptionRequest(page->accountCaption());
        if (request) ui::runCommand([&] { page->rebuildLedger(*request); });
    }
    Unload();
}
