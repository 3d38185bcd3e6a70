/*
 * Implements the pop-up pages beside the main window's navigation panel, with six rows of a
 * background strip and a caption. Constructing a page wires the labels; loading it fetches the row
 * data for the open accounting system and lays the rows out. Hovering a strip recolours the rows,
 * and clicking a row unloads the page before opening a working tab, a dialog or both. The free
 * functions at the end map a page value to its window class, for fetching the page or asking
 * whether it is loaded.
 */
#include "database/window/ui/navpages.h"

#include "app/core/appstate.h"
#include "app/core/hooks.h"
#include "database/window/pages.h"
#include "database/window/ui/controls.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/mdiform7000.h"
#include "database/window/ui/window.h"
#include "platform/sys/paths.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/twips.h"

namespace dbwindowui {

namespace {

constexpr qint64 kPageBack = 0x80000002;       // active window caption
constexpr qint64 kStripPointed = 0x8000000F;   // button face
constexpr qint64 kCaptionPlain = 0x80000012;   // button text
constexpr qint64 kCaptionPointed = 0xFF0000;   // blue

// Looked up at each load, so the row data follows the set that is open then; empty when the code
// matches no system.
std::optional<common::AccountingSystem> openSystem() {
    return common::systemOfStoreCode(app::state().params.g_accountingSystem);
}

} // namespace

// Just the form's name is needed here, so no system is passed; the real row data comes with
// Form_Load. The parent is the main window's client area, which places the page beside the panel.
NavigationPage::NavigationPage(dbwindow::NavPage which)
    : ui::Form(dbwindow::navPageData(which, std::nullopt).name, ui::form<MDIForm7000>().clientArea()), which_(which) {
    // Hovering an entry must not take the keyboard focus from the working window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    for (int k = 0; k < 6; ++k) {
        auto* strip = new EventLabel(this);
        strip->setObjectName(QStringLiteral("Label%1").arg(k + 1));
        strip->onMouseMove = [this, k] { stripMouseMove(k); };
        strip->onClick = [this, k] { rowClick(k); };
        strips[std::size_t(k)] = strip;
    }
    // the captions lie in front of the strips
    for (int k = 0; k < 6; ++k) {
        auto* caption = new EventLabel(this);
        // Continues the strips' numbering: row 2 has the strip Label3 and the caption Label9.
        caption->setObjectName(QStringLiteral("Label%1").arg(k + 7));
        caption->onClick = [this, k] { rowClick(k); };
        captions[std::size_t(k)] = caption;
    }
    // A child widget not hidden explicitly would appear together with its parent.
    hide();
}

void NavigationPage::Form_Load() {
    const dbwindow::ServiceFacts facts{ui::programTitle(), sys::programFolder(), app::helpSite()};
    data_ = dbwindow::navPageData(which_, openSystem(), facts);
    const int height = 4000;
    const int width = data_.width;
    resize(ui::twips(width), ui::twips(height));
    setBackColor(this, kPageBack);
    // Eight parts of 500 for six rows: the strips start at 500, 1000 and so on to 3000, leaving
    // 500 free above and below.
    const double stripHeight = height / 8.0;
    const double stripWidth = width - 600;   // 2400, the service page 7400
    double top = 500;
    for (int k = 0; k < 6; ++k) {
        const dbwindow::NavRow& row = data_.rows[std::size_t(k)];
        EventLabel* strip = strips[std::size_t(k)];
        EventLabel* caption = captions[std::size_t(k)];
        strip->clear();
        ui::placeTwips(strip, 300, top, stripWidth, stripHeight);
        setBackColor(strip, kPageBack);
        const double captionHeight = data_.captionHeight;
        // Centres the caption in its strip: a caption 200 high in the first row sits at (500 -
        // 200) / 2 + 500 = 650.
        ui::placeTwips(caption, 700, (stripHeight - captionHeight) / 2 + top, data_.captionWidths[std::size_t(k)], captionHeight);
        setTransparent(caption);
        caption->setText(row.caption);
        caption->setToolTip(row.toolTip);
        setForeColor(caption, kCaptionPlain);
        // A hidden row keeps its slot, as top advances either way; the rows after it do not move
        // up.
        strip->setVisible(row.visible);
        caption->setVisible(row.visible);
        top += stripHeight;
    }
    highlighted_ = -1;
}

// Repaints all six rows instead of tracking the previous one, so exactly one is highlighted
// afterwards.
void NavigationPage::stripMouseMove(int k) {
    for (int j = 0; j < 6; ++j) {
        setBackColor(strips[std::size_t(j)], j == k ? kStripPointed : kPageBack);
        setForeColor(captions[std::size_t(j)], j == k ? kCaptionPointed : kCaptionPlain);
    }
    highlighted_ = k;
}

void NavigationPage::rowClick(int k) {
    // A copy, not a reference, because the row is still read after Unload.
    const dbwindow::NavRow row = data_.rows[std::size_t(k)];
    // A row without an entry does nothing, and the page stays open.
    if (!row.hasEntry()) return;
    // the page goes; its next showing lays it out again with no row highlighted
    Unload();
    // Tab and dialog are independent: a row may open a tab, then also start a dialog below.
    if (row.tab >= 0) {
        Form8001& work = ui::form<Form8001>();
        work.openPage(row.tab);
        if (row.renamesTab) work.setTabCaption(row.tab, dbwindow::kQuantityLedgerCaption);
    }
    const Hooks& h = hooks();
    // A new NavDialog value needs its own case; without one, the click closes the page and starts
    // no dialog.
    switch (row.dialog) {
    case dbwindow::NavDialog::None: break;
    case dbwindow::NavDialog::PeriodEndClosing: app::runHook(ui::facadeTalk(), h.showPeriodEndClosing, row.caption); break;
    case dbwindow::NavDialog::CopyToWorkbook: app::runHook(ui::facadeTalk(), h.showCopyToWorkbook, row.caption); break;
    case dbwindow::NavDialog::PaperStyle: app::runHook(ui::facadeTalk(), h.showPaperStyle, row.caption); break;
    case dbwindow::NavDialog::VoucherSettings: app::runHook(ui::facadeTalk(), h.showVoucherSettings, row.caption); break;
    }
}

namespace {

// Runs visit.operator()<T>() for the window class T of a page.
template <class Visit>
auto visitPage(dbwindow::NavPage page, Visit visit) {
    using P = dbwindow::NavPage;
    // The return type is deduced, so visit must give the same type for every window class; this is
    // why navigationPage's lambda names NavigationPage* explicitly.
    switch (page) {
    case P::Vouchers: return visit.template operator()<Form8020>();
    case P::Accounts: return visit.template operator()<Form8040>();
    case P::Books: return visit.template operator()<Form8060>();
    case P::Reports: return visit.template operator()<Form8080>();
    case P::Settings: return visit.template operator()<Form8082>();
    case P::ReportsCopy: return visit.template operator()<Form8084>();
    case P::Service: break;
    }
    // Service is handled after the switch, so that every path returns a value.
    return visit.template operator()<Form8090>();
}

} // namespace

// Creates the page when it is not loaded yet.
NavigationPage& navigationPage(dbwindow::NavPage page) {
    return *visitPage(page, []<class T>() -> NavigationPage* { return &ui::form<T>(); });
}

// Asks without creating anything, which lets the main window's discard unload just the pages that
// exist.
bool navigationPageLoaded(dbwindow::NavPage page) {
    return visitPage(page, []<class T>() { return ui::isLoaded<T>(); });
}

} // namespace dbwindowui
