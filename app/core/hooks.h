#pragma once
// Windows and services of other areas that start-up reaches, hung in here by the program
// when they exist (the sheet window, the database main window, the upgrade window ...).
// An empty hook means the piece is not part of this build; callers then say so plainly.

#include "platform/net/net.h"
#include "platform/sys/installed.h"
#include "platform/ui/core/talk.h"

#include <QList>
#include <QString>
#include <functional>

namespace sheet {
class Workbook;
}

namespace app {

class LedgerPage;

// What the ledger-years dialog writes back to the year label of an account tree window: the
// label's caption and its left edge in twips (the dialog places itself under it).
struct YearLabelLink {
    std::function<void(const QString&)> setCaption;
    std::function<double()> left;
};

struct Hooks {
    // Shows a workbook of the running spreadsheet application in the sheet window, in front of
    // the other sheet windows (a workbook a command made or wrote comes into view).
    std::function<void(sheet::Workbook*)> showWorkbookWindow;
    // Raises the sheet window of the attached workbook (a sheet just activated comes into view).
    std::function<void()> bringSpreadsheetToFront;
    // The new-account-set format choice (Form8026).
    std::function<void()> showFormatChoice;
    // The main window of a database account set (MDIForm7000) for g_mdbPath.
    std::function<void()> showDatabaseWindow;
    // The data-file upgrade window (Form9911).
    std::function<void()> showUpgradeWindow;
    // The first-use guide (Form9007), the help downloads page (Form9005), the e-mail tool (Form9908).
    std::function<void()> showFirstUseGuide;
    std::function<void()> showHelpDownloads;
    std::function<void()> showEmailTool;
    // The installed programs (tests give their own list).
    std::function<QList<sys::InstalledProgram>()> installedPrograms;
    // Ends the program (tests record the call instead).
    std::function<void()> endProgram;
    // Shows the main window (Form9000) again, modeless, for a window that hid it.
    std::function<void()> showMainWindow;
    // The voucher viewer (Form9110) on the request in AppState::viewer.
    std::function<void()> showVoucherViewer;
    // The ledger-years dialog (Form9060), modeless, for the year label of a tree window.
    std::function<void(const YearLabelLink&)> showLedgerYears;
    // Raises a workbook's sheet window (shown first when it has none yet).
    std::function<void(sheet::Workbook*)> raiseWorkbookWindow;
    // Hides and shows the sheet windows (the spreadsheet application's Visible).
    std::function<void(bool)> setSpreadsheetVisible;
    // Asks, for every modified open workbook, whether to save it; false when the user
    // cancelled or a save failed (the database main window stays open then).
    std::function<bool()> askToSaveOpenWorkbooks;
};

Hooks& hooks();

// The main panel's commands that other areas supply. A control whose hook is empty stays
// on its page, disabled, with the tooltip kNotAvailableTip; wiring one in is one line in the
// program's wiring. The panel hides or minimises itself as each launcher should before it
// calls the hook.
struct PanelHooks {
    // Report page, balance tables.
    std::function<void()> balanceTable;                   // Command2 科目余额表
    std::function<void()> summaryTable;                   // Command8 科目汇总表
    std::function<void()> monthlyBalanceTable;            // Command19 逐月余额表 (科目余额表02)
    std::function<void()> quantityBalanceTable;           // Command25 数量余额表 (科目余额表03)
    std::function<void()> balanceTableOptions;            // Image3: the options window Form9026
    // Report page, statements.
    std::function<void()> balanceSheet;                   // Command4
    std::function<void()> balanceSheetOldFormat;          // Command9 原制度格式
    std::function<void()> balanceSheetSmallEnterprise;    // Command13 小企业准则
    std::function<void()> incomeStatement;                // Command6
    std::function<void()> incomeStatementSecondFormat;    // Command10 原制度格式 / 民非格式2
    std::function<void()> incomeStatementSmallEnterprise; // Command14 小企业准则
    std::function<void()> incomeStatement04;              // Command22 利润表04
    std::function<void()> incomeDetail;                   // Command16 收支明细表 (a hidden button)
    std::function<void()> auxiliaryItemChoice;            // Label84: Form9420
    std::function<void()> cashFlowStatement;              // Command1
    std::function<void()> nonProfitCashFlowStatement;     // Command12
    std::function<void()> cashFlowItems;                  // Command20 自动设置现金流量
    std::function<void()> reportExport;                   // Command15: Form9080
    std::function<void()> financialIndicators;            // Command17: Form9082
    // Voucher page.
    std::function<void()> optionsWindow;                  // Label5, Command5: Form9900
    std::function<void()> printPreviewVouchers;           // Label41
    std::function<void()> accountTree;                    // Label42: Form9098
    std::function<void()> periodEndClosing;               // Label53: Form9902
    std::function<void()> dataCheck;                      // Label58: Form9200
    std::function<void()> printVouchers;                  // Label71
    std::function<void()> importFromOtherSoftware;        // Label77: Form9032
    std::function<void()> cloudAccountingPage;            // Label81: Form9016
    std::function<void()> cloudAccountingPage2;           // Image6: Form9010
    std::function<void()> voucherList;                    // Label82: Form9090
    // Label78 (numberRule true: a key that reads as a number matches equal numbers) and
    // Enter in Text6 (false: always the text pattern).
    std::function<void(const QString& key, bool numberRule)> searchVoucherTable;
    std::function<void()> serviceWindow;                  // Label60: Form9912
    std::function<void()> controlDownload;                // Label70 and failed guarded launches: Form9030
    // Ledger page: the page itself and the ledger builder List1_Click, both on the page the
    // panel offers.
    std::function<void(LedgerPage&)> ledgerPage;
    std::function<void(LedgerPage&)> buildLedger;
    // The older builders kept as public entries of the panel (List1Clickbeifen): the ledger of
    // the selected line by the named builder's policy. No control calls them.
    std::function<void(LedgerPage&, const QString& builder)> buildLegacyLedger;
    std::function<void()> switchLedgerView;               // Label1: Form9100
    std::function<void(LedgerPage&)> switchUsedAccounts;  // Label64: all or used accounts
    std::function<void(LedgerPage&, const QString&)> searchAccounts; // Text8
    std::function<void(LedgerPage&)> switchLedgerType;    // Label52: 明细账 / 总账
    std::function<void(LedgerPage&)> yearDialog;          // Label49: opens or closes Form9060
    std::function<void(LedgerPage&)> formatDialog;        // Label50: opens or closes Form9070
    std::function<void(LedgerPage&)> auxModeDialog;       // Label59: opens or closes Form9400
    std::function<void(LedgerPage&)> exportLedgers;       // Label69: every listed ledger into one file
    // Settings, fixed-asset and help pages.
    std::function<void()> newAccountSetConfirmation;      // Command7: Form9500
    std::function<void()> depreciationVoucher;            // Label57: Form9028
    std::function<void()> auditPapers;                    // Command27: Form6000
    std::function<void()> convertToDatabase;              // Command29: Form8018
    // Development commands beyond the panel's width.
    std::function<void()> databaseTestBench;              // Command23: Form8000
    std::function<void()> diagnostics;                    // Command26: Form9050
    std::function<void()> printerTest;                    // Command30: Form5000
};

PanelHooks& panelHooks();

inline const QString kNotAvailableTip = QStringLiteral("该功能尚未提供");

// Runs a hook, or tells the user through `talk` that this part of the program is not
// available yet.
void runHook(const ui::Talk& talk, const std::function<void()>& hook, const QString& what);

// The download of a server file into localPath (the installed template folder first, then
// the download server): whether the file arrived, and why not.
net::FetchResult fetchFile(const QString& serverPath, const QString& localPath);

QList<sys::InstalledProgram> installedPrograms();

// Raises the sheet window when the program has one.
void bringSpreadsheetToFront();

// Ends the program at once.
void endProgram();

// Addresses of the maker's sites (none is fixed yet; empty means none is set, and the links
// then say so).
QString downloadServer();
QString helpSite();
QString makerSite();         // the maker's home page
QString userGroupPage();     // the join page of the user group
QString installerShareLink(); // the share link of the office-suite installer
QString howToSite();         // the public how-to site of the auxiliary-accounting article
QString shopPage();          // the shop page on the voucher attachment pictures
QString supportContact();    // who answers the support line (shown after step 六)
QString wechatAccount();     // the maker's WeChat public account

// The local help (sys::helpFolder()) stands in for the maker's pages while no site is set:
// a server path, or kShopPageLink for the shop page whose whole address is a setting, names
// the local page that tells the same.
struct LocalHelpLink {
    QString key;
    QString page;   // file name in the help folder
};
inline const QString kShopPageLink = QStringLiteral("shop-page");
const QList<LocalHelpLink>& localHelpLinks();
QString localHelpPage(const QString& key);   // empty when no page stands in for it

// What the user is told when nothing on the computer opens `target`, an address or a file.
// A page of the local help says where it lies, so that it can be read elsewhere.
QString notOpenedText(const QString& target);

// Opens a path of one of the sites in the default browser. Without an address the local help
// page that stands in for the path is opened; without one either the user is told so, naming
// `what` the link leads to (never the path: a file name says nothing to him). What cannot be
// opened is named in a message, told through `talk`.
void openSiteLink(const ui::Talk& talk, const QString& site, const QString& path, const QString& what = QString());
// The same for a link whose whole address is a setting; `localKey` finds its local page.
void openConfiguredLink(const ui::Talk& talk, const QString& address, const QString& localKey, const QString& what = QString());

} // namespace app
