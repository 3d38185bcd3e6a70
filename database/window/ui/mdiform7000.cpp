#include "database/window/ui/mdiform7000.h"

#include "app/core/appstate.h"
#include "app/core/hooks.h"
#include "database/window/ui/state.h"
#include "database/window/ui/controls.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/navpages.h"
#include "database/window/ui/window.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/twips.h"

#include <QFrame>
#include <QLabel>

using namespace dbwindow;
using dbwindowui::EventLabel;
using dbwindowui::EventPanel;

namespace {

constexpr qint64 kPanelColour = 0xE0E0E0;
constexpr qint64 kEntryHighlight = 0x8000000E;   // highlighted text
constexpr qint64 kCaptionPlain = 0x80000012;     // button text
constexpr qint64 kCaptionHighlight = 0xFF0000;   // blue
constexpr qint64 kLineColour = 0x80000005;       // window background

} // namespace

MDIForm7000::MDIForm7000() : ui::Form(QStringLiteral("MDIForm7000")) {
    setTwipsSize(15000, 10000);
    Picture1 = new EventPanel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    dbwindowui::setBackColor(Picture1, kPanelColour);
    Picture1->onMouseMove = [this] { Picture1_MouseMove(); };
    for (int k = 0; k < 6; ++k) {
        auto* bg = new EventLabel(Picture1);
        bg->setObjectName(QString::fromUtf8(kPanelEntries[k].background));
        bg->onMouseMove = [this, k] { entryMouseMove(k); };
        backgrounds[std::size_t(k)] = bg;
    }
    for (int k = 0; k < 7; ++k) {
        auto* line = new QFrame(Picture1);
        line->setObjectName(QStringLiteral("Line%1").arg(k + 1));
        dbwindowui::setBackColor(line, kLineColour);
        lines[std::size_t(k)] = line;
    }
    // the captions lie over the backgrounds and leave the pointer to them
    for (int k = 0; k < 6; ++k) {
        auto* caption = new QLabel(QString::fromUtf8(kPanelEntries[k].caption), Picture1);
        caption->setObjectName(QString::fromUtf8(kPanelEntries[k].captionLabel));
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);
        caption->setFont(QFont(QStringLiteral("宋体"), 12));
        caption->adjustSize();
        captions[std::size_t(k)] = caption;
    }
    Label9 = new EventLabel(Picture1);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setText(QStringLiteral("《《"));
    Label9->setCursor(Qt::PointingHandCursor);
    Label9->onClick = [this] { Label9_Click(); };
    dbwindowui::setTransparent(Label9);
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("clientArea"));
    // the client area's own grey shows only where no child covers it
    QPalette workspace = client_->palette();
    workspace.setColor(QPalette::Window, QColor(171, 171, 171));
    client_->setPalette(workspace);
    client_->setAutoFillBackground(true);
}

double MDIForm7000::panelWidth() const { return panelWidth_; }

void MDIForm7000::layoutPanel() {
    panelWidth_ = kPanelExpanded;
    double top = kEntryTop;
    for (int k = 0; k < 6; ++k) {
        EventLabel* bg = backgrounds[std::size_t(k)];
        bg->clear();
        ui::placeTwips(bg, 0, top, panelWidth_, kEntryHeight);
        dbwindowui::setBackColor(bg, kPanelColour);
        QLabel* caption = captions[std::size_t(k)];
        const double ch = dbwindowui::heightOf(caption), cw = dbwindowui::widthOf(caption);
        ui::placeTwips(caption, (panelWidth_ - cw) / 2, top + (kEntryHeight - ch) / 2, cw, ch);
        dbwindowui::setTransparent(caption);
        dbwindowui::setForeColor(caption, kCaptionPlain);
        top += kEntryHeight;
    }
    // separators at each entry's top, below the fifth and below the last
    const double at[7] = {kEntryTop, kEntryTop + kEntryHeight, kEntryTop + 2.0 * kEntryHeight, kEntryTop + 3.0 * kEntryHeight,
                          kEntryTop + 4.0 * kEntryHeight, kEntryTop + 5.0 * kEntryHeight, kEntryTop + 6.0 * kEntryHeight};
    for (int k = 0; k < 7; ++k) {
        lines[std::size_t(k)]->setGeometry(0, ui::twips(at[k]), ui::twips(panelWidth_), 1);
        lines[std::size_t(k)]->raise();
    }
    for (QLabel* c : captions) c->raise();
    Label9->adjustSize();
    Label9->move(ui::twips(480), ui::twips(480));
    Label9->raise();
    placeClient();
}

void MDIForm7000::placeClient() {
    const int panel = ui::twips(panelWidth_);
    Picture1->setGeometry(0, 0, panel, height());
    client_->setGeometry(panel, 0, std::max(0, width() - panel), height());
    // the working window fills the client area (the window's own frames are not part of it)
    if (ui::isLoaded<Form8001>()) ui::form<Form8001>().setGeometry(client_->rect());
}

void MDIForm7000::resizeEvent(QResizeEvent* e) {
    ui::Form::resizeEvent(e);
    placeClient();
}

void MDIForm7000::Form_Load() {
    try {
        // a database account set opens once in a run: the periods start unchosen
        auto& as = app::state();
        as.period.g_reportYear = as.period.g_reportStartMonth = as.period.g_reportEndMonth = 0;
        as.period.g_reportQuarter = 0;
        as.ledger.g_ledgerStartYear = as.ledger.g_ledgerEndYear = 0;
        dbwindow::resetState();
        layoutPanel();
        setWindowState(windowState() | Qt::WindowMaximized);
        // the working window's load reads the account set's settings (the unit name among
        // them) first; nothing changes them before the caption, so they are not read twice
        Form8001& work = ui::form<Form8001>();
        work.setGeometry(client_->rect());
        work.Show();
        setCaption(QStringLiteral("墨枢财务软件"));
        // a set no save can go into is said so now, not after a voucher was typed
        const QString viewOnly = db::Connection::viewOnlyReason(as.params.g_mdbPath);
        setCaption(mainWindowCaption(as.params.g_mdbPath, as.params.g_unitName, !viewOnly.isEmpty()));
        if (!viewOnly.isEmpty()) ui::MsgBox(viewOnly, ui::vbOKOnly | ui::vbInformation | ui::vbSystemModal);
    } catch (const db::Error& e) {
        loadFailed_ = true;
        ui::MsgBox(QStringLiteral("打开数据库格式账套失败：") + e.message(), ui::vbOKOnly | ui::vbSystemModal);
    } catch (const std::exception& e) {
        loadFailed_ = true;
        ui::MsgBox(QStringLiteral("打开数据库格式账套失败：") + ui::failureMessage(e), ui::vbOKOnly | ui::vbSystemModal);
    }
}

void MDIForm7000::setEntryColours(int k, bool highlighted) {
    dbwindowui::setBackColor(backgrounds[std::size_t(k)], highlighted ? kEntryHighlight : kPanelColour);
    dbwindowui::setForeColor(captions[std::size_t(k)], highlighted ? kCaptionHighlight : kCaptionPlain);
}

void MDIForm7000::entryMouseMove(int k) {
    for (int j = 0; j < 6; ++j) setEntryColours(j, j == k);
    const NavPage shown = kPanelEntries[k].page;
    dbwindowui::NavigationPage& page = dbwindowui::navigationPage(shown);
    // 350 above the entry's top edge: its top less half its height
    const double top = kEntryTop + k * kEntryHeight - kEntryHeight / 2.0;
    page.move(0, ui::twips(top));
    page.Show();
    page.raise();
    for (NavPage p : kNavPages)
        if (p != shown) dbwindowui::navigationPage(p).Hide();
}

void MDIForm7000::Picture1_MouseMove() {
    for (int j = 0; j < 6; ++j) setEntryColours(j, false);
    hideNavigationPages();
}

void MDIForm7000::tabControlHover() {
    // 设 置 and 服 务 keep their colours until the pointer passes the panel again
    for (int j = 0; j < 4; ++j) setEntryColours(j, false);
    hideNavigationPages();
}

void MDIForm7000::hideNavigationPages() {
    for (NavPage p : kNavPages) dbwindowui::navigationPage(p).Hide();
}

dbwindowui::NavigationPage& MDIForm7000::navigationPage(NavPage page) { return dbwindowui::navigationPage(page); }

void MDIForm7000::Label9_Click() {
    const bool expanded = panelWidth_ == kPanelExpanded;
    Form8001* work = ui::isLoaded<Form8001>() ? &ui::form<Form8001>() : nullptr;
    dbwindowui::WorkingPage* page = work ? work->currentPage() : nullptr;
    ui::FlexGrid* grid = page ? page->panelGrid() : nullptr;
    panelWidth_ = expanded ? kPanelCollapsed : kPanelExpanded;
    Label9->setText(expanded ? QStringLiteral(" 》") : QStringLiteral("《《"));
    Label9->adjustSize();
    Label9->move(ui::twips(expanded ? 0 : 100), Label9->y());
    // the working window takes the client area's new width
    placeClient();
    if (grid) dbwindowui::setWidth(grid, dbwindowui::widthOf(grid) + (expanded ? kPanelStep : -kPanelStep));
}

void MDIForm7000::Form_QueryUnload(int& cancel, int unloadMode) {
    Q_UNUSED(unloadMode);
    if (discarding_) return;
    // the workbooks the program holds open, then each page's unsaved work; 取消 keeps the window
    if (app::hooks().askToSaveOpenWorkbooks && !app::hooks().askToSaveOpenWorkbooks()) {
        cancel = 1;
        return;
    }
    if (ui::isLoaded<Form8001>() && !ui::form<Form8001>().askUnsavedWork()) cancel = 1;
}

void MDIForm7000::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    if (discarding_) return;
    app::endProgram();
}

void MDIForm7000::discard() {
    discarding_ = true;
    for (NavPage p : kNavPages)
        if (dbwindowui::navigationPageLoaded(p)) dbwindowui::navigationPage(p).Unload();
    if (ui::isLoaded<Form8001>()) ui::form<Form8001>().Unload();
    Unload();
}
