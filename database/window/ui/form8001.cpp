/*
 * Runs the tab control of the working window, from empty tabs to laid-out pages. The constructor
 * creates the tab widgets, Form_Load reads the settings and has the registered factories make the
 * page objects, and a page's contents are built by the dispatcher when its tab is first selected.
 * Factories must therefore be registered before the window loads. A change of selection passes
 * through SSTab1_Click, which tells the pages and then calls dispatch. The remaining methods
 * mostly pass a question or notice to the pages in number order.
 */
#include "database/window/ui/form8001.h"

#include "app/core/appstate.h"
#include "app/core/hooks.h"
#include "common/accountingsystem.h"
#include "database/store/ui/hooks.h"
#include "database/window/pages.h"
#include "database/window/periods.h"
#include "database/window/ui/state.h"
#include "database/window/ui/controls.h"
#include "database/window/ui/mdiform7000.h"
#include "platform/sys/paths.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"

#include <QEvent>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

using namespace dbwindow;

namespace dbwindowui {

namespace {
// The map is created on first use, so a registration made during static initialisation already
// finds it.
QMap<int, PageFactory>& registry() {
    static QMap<int, PageFactory> r;
    return r;
}
} // namespace

// A second registration for the same number replaces the first; page objects already made by a
// loaded window stay as they are.
void registerPage(int page, PageFactory factory) { registry().insert(page, std::move(factory)); }
void unregisterPages() { registry().clear(); }
bool pageRegistered(int page) { return registry().contains(page); }
// The pointer leads into the registry itself, so use it before the registry changes.
const PageFactory* pageFactory(int page) {
    auto it = registry().constFind(page);
    return it == registry().constEnd() ? nullptr : &it.value();
}

} // namespace dbwindowui

namespace {

// The tab strip above the pages holds the four test buttons.
constexpr double kStripHeight = 400;

QPushButton* button(QWidget* parent, const char* text, double left, double width) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    ui::placeTwips(b, left, 0, width, 375);
    return b;
}

} // namespace

Form8001::Form8001() : ui::Form(QStringLiteral("Form8001"), ui::form<MDIForm7000>().clientArea()) {
    // a form of its own colour (button face) over the client area's grey
    dbwindowui::setBackColor(this, 0x8000000F);
    Command4 = button(this, "关闭选项卡2", 5040, 1455);
    Command5 = button(this, "显示1", 7320, 1095);
    Command6 = button(this, "显示2", 8760, 1095);
    Command20 = button(this, "备用", 10320, 1095);
    // the captions alone do not say which tabs they mean
    Command4->setToolTip(QStringLiteral("隐藏或重新显示“凭证录入”选项卡"));
    Command5->setToolTip(QStringLiteral("显示并打开“凭证录入”选项卡"));
    Command6->setToolTip(QStringLiteral("显示并打开“凭证查询”选项卡，重新列出凭证"));
    Command20->setToolTip(QStringLiteral("备用按钮，本程序中没有功能"));
    Command20->setEnabled(false);
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->tabBar()->setFont(QFont(QStringLiteral("宋体"), 9.75));   // the tab captions
    SSTab1->tabBar()->setMouseTracking(true);
    SSTab1->tabBar()->installEventFilter(this);
    // The tab control owns the widgets once they are added; tabs_ only points at them. The index
    // in tabs_, the tab index and the page number are the same, so no tab may be inserted or
    // removed later.
    for (int n = 0; n < kPageCount; ++n) {
        auto* tab = new QWidget;
        tab->setObjectName(QStringLiteral("tab%1").arg(n));
        tab->setMouseTracking(true);
        tab->installEventFilter(this);
        tabs_[std::size_t(n)] = tab;
        SSTab1->addTab(tab, pageCaption(n, std::nullopt));
    }
    // Connected after the tabs are added, because adding the first one already emits
    // currentChanged. The signal carries only the new index, so current_ supplies the page
    // selected before.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int) { SSTab1_Click(current_); });
}

Form8001::~Form8001() = default;

void Form8001::Form_Load() {
    // a failure reaches the main window's load, which gives up on the account set
    dbstoreui::loadSettings();
    auto& as = app::state();
    const auto system = common::systemOfStoreCode(as.params.g_accountingSystem);
    // pages_ is still empty during this loop, so if hiding a tab moves the selection, the
    // dispatcher finds no page and does nothing.
    for (int n = 0; n < kPageCount; ++n) {
        SSTab1->setTabText(n, pageCaption(n, system));
        SSTab1->setTabVisible(n, pageShownAtStart(n, system));
    }
    // the pages of the areas, or the notice that a function is not there yet
    for (int n = 0; n < kPageCount; ++n) {
        // Hidden pages get their objects here too, so that openPage can show them later without
        // creating anything. A live page without a factory gets the notice, except the home page.
        if (const dbwindowui::PageFactory* make = dbwindowui::pageFactory(n)) {
            pages_[std::size_t(n)] = (*make)(tabs_[std::size_t(n)]);
        } else if (isLivePage(n) && n != kHomePage) {
            auto* notice = new QLabel(app::kNotAvailableTip, tabs_[std::size_t(n)]);
            notice->setObjectName(QStringLiteral("notAvailable"));
            ui::placeTwips(notice, 600, 600, 4000, 300);
        }
    }
    fitTabControl();
    // Raises the dispatcher only if another tab was selected, since Qt emits nothing when the
    // index stays the same.
    SSTab1->setCurrentIndex(kHomePage);
    as.params.g_workDrive = sys::programFolder();
    // With the limit at 40, a value of 39 still gets the hints and 40 does not.
    if (as.link.g_lastVoucherRow < kHintLineLimit) {
        for (int n = 0; n < kPageCount; ++n) {
            dbwindowui::WorkingPage* p = page(n);
            const QString hint = pageHint(n);
            if (!p || hint.isEmpty()) continue;
            if (ui::FlexGrid* g = p->hintGrid()) g->setToolTipText(hint);
        }
    }
}

void Form8001::resizeEvent(QResizeEvent* e) {
    ui::Form::resizeEvent(e);
    fitTabControl();
}

void Form8001::fitTabControl() {
    // The height is held at 0 or more for a window shorter than the button strip.
    SSTab1->setGeometry(0, ui::twips(kStripHeight), width(), std::max(0, height() - ui::twips(kStripHeight)));
}

int Form8001::Tab() const { return SSTab1->currentIndex(); }
void Form8001::setTab(int n) { SSTab1->setCurrentIndex(n); }
bool Form8001::TabVisible(int n) const { return SSTab1->isTabVisible(n); }
void Form8001::setTabVisible(int n, bool on) { SSTab1->setTabVisible(n, on); }
QString Form8001::TabCaption(int n) const { return SSTab1->tabText(n); }
void Form8001::setTabCaption(int n, const QString& caption) { SSTab1->setTabText(n, caption); }

// Opening the page that is already selected emits no change, so the dispatcher does not run again
// for it.
void Form8001::openPage(int n) {
    if (!TabVisible(n)) setTabVisible(n, true);
    setTab(n);
}

dbwindowui::WorkingPage* Form8001::page(int n) const {
    return n >= 0 && n < kPageCount ? pages_[std::size_t(n)].get() : nullptr;
}

QWidget* Form8001::tabPage(int n) const { return n >= 0 && n < kPageCount ? tabs_[std::size_t(n)] : nullptr; }

void Form8001::SSTab1_Click(int previous) {
    const int n = Tab();
    // Updated before the pages are called, so a selection change made by one of them sees the
    // right previous page.
    current_ = n;
    // Every existing page is told, not only the one being left, and each in a command of its own.
    for (const auto& p : pages_)
        if (p) ui::runCommand([&] { p->tabChanging(previous, n); });
    // no repainting of half-built grids; released however the builder ends
    ui::UpdatesPaused pause(this);
    ui::runCommand([&] { dispatch(n); });
}

void Form8001::dispatch(int n) {
    dbwindowui::WorkingPage* p = page(n);
    if (!p) return;
    auto& as = app::state();
    // A saved voucher forces a new build of the query page even though it is already laid out;
    // other pages are built only while laidOut is false.
    const bool querySaved = n == kVoucherQueryPage && dbwindow::state().g_voucherSaved == -1;
    if (!p->laidOut() || querySaved) {
        switch (n) {
        case kBalanceSheetPage:
        case kNonProfitBalanceSheetPage:
            // The settings are read again first, because the defaults below come from the voucher
            // span in as.link.
            dbstoreui::loadSettings();
            as.flags.g_showAuxDetail = 0;
            applyReportDefaults(as.period, voucherSpan(as.link), false);
            // The date uses the period just completed: year 2024 and end month 2 give 2024 年 2 月
            // 29 日.
            if (QLabel* label = p->periodLabel())
                label->setText(reportDateText(as.period.g_reportYear, as.period.g_reportEndMonth));
            break;
        case kIncomeStatementPage:
        case kActivityStatementPage:
        case kActivityStatement2Page:
        case kCashFlowPage:
        case kNonProfitCashFlowPage:
            dbstoreui::loadSettings();
            applyReportDefaults(as.period, voucherSpan(as.link), true);
            // Unlike the balance sheets, these pages also need a start month; a missing one
            // becomes the end month.
            break;
        default:
            break;
        }
        p->build();
        // Cleared only after the build, so a build that throws leaves the mark and the next visit
        // tries again.
        if (n == kVoucherQueryPage) dbwindow::state().g_voucherSaved = 0;
    }
    // Stands outside the condition, so a return to a page already laid out sets the focus as well.
    if (QWidget* target = p->focusTarget()) target->setFocus();
}

void Form8001::Command4_Click() {
    const bool shown = TabVisible(kVoucherEntryPage);
    const QString tab = TabCaption(kVoucherEntryPage).trimmed();
    // The message has only an OK button and its result is not used, so the tab is switched in
    // either case.
    ui::MsgBox(shown ? QStringLiteral("将隐藏“%1”选项卡，点“显示1”可重新显示。").arg(tab)
                     : QStringLiteral("将重新显示“%1”选项卡。").arg(tab),
               ui::vbOKOnly);
    setTabVisible(kVoucherEntryPage, !shown);
}

void Form8001::Command5_Click() { openPage(kVoucherEntryPage); }

void Form8001::Command6_Click() {
    openPage(kVoucherQueryPage);
    // Builds explicitly, because openPage alone would not list the vouchers again when the page is
    // already selected or laid out.
    if (dbwindowui::WorkingPage* p = page(kVoucherQueryPage)) ui::runCommand([p] { p->build(); });
}

void Form8001::quxiaotishi() {
    for (const auto& p : pages_)
        if (p)
            if (ui::FlexGrid* g = p->hintGrid()) g->setToolTipText(QString());
}

// Stops at the first page that objects; an empty result means that no page does.
QString Form8001::accountLinesMoveRefusal(const QString& account) const {
    for (const auto& p : pages_)
        if (p)
            if (QString refusal = p->accountLinesMoveRefusal(account); !refusal.isEmpty()) return refusal;
    return QString();
}

// Every page is called even after one has answered, since each may have its own data to bring up
// to date.
QString Form8001::accountLinesMoved(const QString& from, const QString& to) const {
    QStringList said;
    for (const auto& p : pages_)
        if (p)
            if (const QString s = p->accountLinesMoved(from, to); !s.isEmpty()) said << s;
    return said.join(QStringLiteral("\r\n"));
}

// Asks in page order and stops at the first page that says no, so later pages are not asked.
// mayClose starts false for each page, so an earlier yes never counts for the next one.
bool Form8001::askUnsavedWork() {
    for (const auto& p : pages_) {
        if (!p) continue;
        // a question that fails keeps the window, and the work with it
        bool mayClose = false;
        if (!ui::runCommand([&] { mayClose = p->askUnsavedWork(); }) || !mayClose) return false;
    }
    return true;
}

// The control must lie inside SSTab1, as mapTo works only towards a parent widget.
QPointF Form8001::placeInTabControl(const QWidget* control) const {
    const QPoint at = control->mapTo(SSTab1, QPoint(0, 0));
    return QPointF(ui::toTwips(at.x()), ui::toTwips(at.y()));
}

// Does nothing while the main window is not loaded.
void Form8001::SSTab1_MouseMove() {
    if (ui::isLoaded<MDIForm7000>()) ui::form<MDIForm7000>().tabControlHover();
}

// Only watches: the event still goes to the base class, whose answer decides whether it travels
// on. Moves without a button arrive here because the constructor turned on mouse tracking for the
// tab bar and the tab widgets.
bool Form8001::eventFilter(QObject* watched, QEvent* event) {
    // the pointer over the tab strip or a page's free area
    if (event->type() == QEvent::MouseMove) SSTab1_MouseMove();
    return ui::Form::eventFilter(watched, event);
}
