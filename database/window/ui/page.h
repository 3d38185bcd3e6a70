#pragma once
// The page interface of the working window (Form8001): each function of the database format
// is one tab page, built by the area that owns it and registered from the program's wiring.
// Form8001 creates every registered page when it loads, on the page's tab, so its controls
// exist from then on; the page lays them out in build(). The dispatcher (SSTab1_Click) runs
// on every change of the selected tab:
//   1. tabChanging() on every page (page 1 hides its calendar and empties its cell editor);
//   2. with repainting paused: when the new page is not laidOut() (page 2 also while
//      g_voucherSaved is -1, which it then clears), the report period's defaults for the
//      statement pages, the report date in the balance sheets' periodLabel(), and build();
//   3. the focus to focusTarget(), whether built or not.
// A page left unregistered keeps its tab and shows "该功能尚未提供".

#include "database/window/ledgeryears.h"

#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QWidget;

namespace ui {
class FlexGrid;
}

namespace dbwindowui {

class WorkingPage {
public:
    virtual ~WorkingPage() = default;

    // The page's layout builder (kuaijikemu, yuebiaobq …); a failure escaping it is shown as
    // the failed command's message and leaves the page as the builder left it.
    virtual void build() = 0;
    // Whether what build() leaves behind is there, so a visit only moves the focus. A page
    // whose builder runs on every visit (or returns early by itself) answers false.
    virtual bool laidOut() const = 0;

    // The grid that grows and shrinks by the panel's step when the side panel collapses and
    // expands while this page is selected.
    virtual ui::FlexGrid* panelGrid() { return nullptr; }
    // Given the focus after every visit.
    virtual QWidget* focusTarget() { return nullptr; }

    // Report pages (tabs 23, 29, 33, 37, 41, 42, 46, 47): the period label, which the period
    // dialog opens from, writes its period text into and the working window writes the
    // balance sheets' report date into; and the writer the dialog's 确 定 runs.
    virtual QLabel* periodLabel() { return nullptr; }
    virtual void writeReport() {}

    // Ledger pages (tabs 14, 18): the year label the ledger year dialog writes and places
    // itself under, the account caption it reads back, and the rebuild it asks for.
    virtual QLabel* yearLabel() { return nullptr; }
    virtual QString accountCaption() const { return QString(); }
    virtual void rebuildLedger(const dbwindow::LedgerRequest& request) { (void)request; }

    // The grid that carries the page's hint on young account sets; quxiaotishi empties it.
    virtual ui::FlexGrid* hintGrid() { return nullptr; }

    // Asked before the main window closes, once the modified workbooks were asked about:
    // false keeps the window open (the user went back to the unsaved work).
    virtual bool askUnsavedWork() { return true; }

    // The chart page's search hint (its Text1), hidden by Esc in the entry page's editor and
    // account list.
    virtual void hideSearchHint() {}

    // A first sub-account takes over the voucher lines of its parent `account`. Before: the
    // refusal when the page holds unsaved work on those lines that the move would strand, empty
    // to go on. After (moved to `to`): the page shows the lines as they now are and returns what
    // the message of the add should say of it, empty when it showed none of them.
    virtual QString accountLinesMoveRefusal(const QString& account) {
        (void)account;
        return QString();
    }
    virtual QString accountLinesMoved(const QString& from, const QString& to) {
        (void)from;
        (void)to;
        return QString();
    }

    // Runs on every page whenever the selected tab changes, before the new page is built.
    virtual void tabChanging(int previousPage, int newPage) {
        (void)previousPage;
        (void)newPage;
    }
};

// Makes the page for its tab (the widget the page's controls go on).
using PageFactory = std::function<std::unique_ptr<WorkingPage>(QWidget* tab)>;

// Registers the page of a tab number (a later registration replaces an earlier one); takes
// effect the next time Form8001 loads.
void registerPage(int page, PageFactory factory);
void unregisterPages();
bool pageRegistered(int page);
const PageFactory* pageFactory(int page);

} // namespace dbwindowui
