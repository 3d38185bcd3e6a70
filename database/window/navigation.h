#pragma once
// The navigation of the database main window: the caption, the six entries of the side panel
// and the seven hover pages they open, each a list of up to six rows with what a row opens.
// Data only: the windows lay it out.

#include "common/accountingsystem.h"

#include <QString>
#include <array>
#include <optional>

namespace dbwindow {

// "墨枢财务软件  \账套名称：甲公司.mdb  \单位名称：甲公司": the file name is the text after
// the last "/" or "\" (the whole path when there is none), " [只读]" after it for a set that
// can only be viewed; the unit only when it is set.
QString mainWindowCaption(const QString& mdbPath, const QString& unitName, bool viewOnly = false);

// The navigation pages, in the order the windows hide them.
enum class NavPage { Vouchers, Accounts, Books, Reports, Settings, ReportsCopy, Service };
inline constexpr int kNavPageCount = 7;
inline constexpr NavPage kNavPages[kNavPageCount] = {NavPage::Vouchers, NavPage::Accounts, NavPage::Books,
                                                     NavPage::Reports,  NavPage::Settings, NavPage::ReportsCopy,
                                                     NavPage::Service};

// Panel geometry in twips.
inline constexpr int kPanelExpanded = 1500;
inline constexpr int kPanelCollapsed = 300;
inline constexpr int kPanelStep = kPanelExpanded - kPanelCollapsed;
inline constexpr int kEntryTop = 2200;
inline constexpr int kEntryHeight = 700;

// One entry of the side panel: its background and caption labels, its text and its page.
struct PanelEntry {
    const char* background;   // "Label1"
    const char* captionLabel; // "Label5"
    const char* caption;      // "凭 证"
    NavPage page;
};
inline constexpr PanelEntry kPanelEntries[6] = {
    {"Label1", "Label5", "凭 证", NavPage::Vouchers}, {"Label2", "Label6", "科 目", NavPage::Accounts},
    {"Label3", "Label7", "账 簿", NavPage::Books},    {"Label4", "Label8", "报 表", NavPage::Reports},
    {"Label10", "Label12", "设 置", NavPage::Settings}, {"Label11", "Label13", "服 务", NavPage::Service},
};

// The dialogs a navigation row opens.
enum class NavDialog { None, PeriodEndClosing, CopyToWorkbook, PaperStyle, VoucherSettings };

struct NavRow {
    QString caption;            // empty: a row without an entry
    QString toolTip;
    int tab = -1;               // the working window's page the row opens, -1 none
    NavDialog dialog = NavDialog::None;   // shown modally (after the tab, when both)
    bool renamesTab = false;    // the tab takes kQuantityLedgerCaption once selected
    bool visible = true;        // strip and caption shown
    bool hasEntry() const { return tab >= 0 || dialog != NavDialog::None; }
};

struct NavPageData {
    QString name;               // Form8020 …
    int width = 3000;           // twips
    std::array<NavRow, 6> rows;
    std::array<int, 6> captionWidths{};   // twips
    int captionHeight = 230;
};

// What the service page tells about this installation (rows 1-4 and 6 of its static text).
struct ServiceFacts {
    QString programName;
    QString programFolder;
    QString helpSite;           // empty: none is set
};

// A page's data; the reports page names the small-enterprise forms on a non-profit set.
NavPageData navPageData(NavPage page, std::optional<common::AccountingSystem> system,
                        const ServiceFacts& service = {});

} // namespace dbwindow
