#pragma once
// The hover navigation pages beside the main window's panel: one class, seven data sets
// (database/window/navigation.h). A page is a borderless child of the main window's client
// area with six row strips and their captions; pointing at a strip highlights its row, a
// click on a row with an entry unloads the page and opens the row's tab of Form8001 or its
// dialog.

#include "database/window/navigation.h"
#include "platform/ui/form.h"

#include <array>

namespace dbwindowui {

class EventLabel;

class NavigationPage : public ui::Form {
public:
    explicit NavigationPage(dbwindow::NavPage which);

    std::array<EventLabel*, 6> strips;     // Label1 … Label6
    std::array<EventLabel*, 6> captions;   // Label7 … Label12

    dbwindow::NavPage which() const { return which_; }
    // Strip k (0-5) pointed at.
    void stripMouseMove(int k);
    // A click on row k, on its strip or its caption.
    void rowClick(int k);
    // The row pointed at last, -1 for none.
    int highlightedRow() const { return highlighted_; }

protected:
    void Form_Load() override;

private:
    dbwindow::NavPage which_;
    dbwindow::NavPageData data_;
    int highlighted_ = -1;
};

#define ZT_NAV_PAGE(Name, Which)                                              \
    class Name : public NavigationPage {                                       \
    public:                                                                    \
        Name() : NavigationPage(dbwindow::NavPage::Which) {}                   \
    };
ZT_NAV_PAGE(Form8020, Vouchers)
ZT_NAV_PAGE(Form8040, Accounts)
ZT_NAV_PAGE(Form8060, Books)
ZT_NAV_PAGE(Form8080, Reports)
ZT_NAV_PAGE(Form8082, Settings)
ZT_NAV_PAGE(Form8084, ReportsCopy)
ZT_NAV_PAGE(Form8090, Service)
#undef ZT_NAV_PAGE

// The program-wide instance of a page, created on first use.
NavigationPage& navigationPage(dbwindow::NavPage page);
bool navigationPageLoaded(dbwindow::NavPage page);

} // namespace dbwindowui
