#include "main/wiring.h"

#include "app/core/accountsets.h"
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "app/core/ledgerpage.h"
#include "app/ui/form9000.h"
#include "app/ui/form9001.h"
#include "app/ui/form9002.h"
#include "app/ui/form9003.h"
#include "app/ui/opening.h"
#include "database/store/settings.h"
#include "database/store/signatories.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/sys/shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "workbook/balances/commands.h"
#include "workbook/balances/hooks.h"
#include "workbook/balances/ui/form9026.h"
#include "workbook/balances/ui/tablecommands.h"
#include "workbook/check/frame.h"
#include "workbook/check/ui/form9200.h"
#include "workbook/check/ui/run.h"
#include "sheetlayout/macros.h"
#include "workbook/ledgers/accounts.h"
#include "workbook/ledgers/auxledger.h"
#include "workbook/ledgers/builder.h"
#include "workbook/ledgers/counteraccounts.h"
#include "workbook/ledgers/export.h"
#include "workbook/ledgers/ui/form9060.h"
#include "workbook/ledgers/ui/form9061.h"
#include "workbook/ledgers/ui/form9070.h"
#include "workbook/ledgers/ui/form9400.h"
#include "workbook/ledgers/ui/form9410.h"
#include "workbook/ledgers/ui/handlers.h"
#include "workbook/statements/cashflow.h"
#include "workbook/statements/cashflowitems.h"
#include "workbook/statements/export.h"
#include "workbook/statements/incomestatement.h"
#include "workbook/statements/incomevariants.h"
#include "workbook/statements/ui/balancesheetrun.h"
#include "workbook/statements/ui/form9080.h"
#include "workbook/statements/ui/form9082.h"
#include "workbook/statements/ui/form9420.h"
#include "workbook/statements/ui/reportcommands.h"

#ifdef ZT_HAVE_SHEETWINDOW
#include "platform/sheetwindow/sheetwindow.h"
#include "platform/sheetwindow/workbookmanager.h"
#include "workbook/vouchers/bands.h"
#include "workbook/vouchers/entry.h"
#include "workbook/vouchers/ui/printrun.h"
#include "workbook/vouchers/ui/entryshow.h"
#include "workbook/vouchers/ui/accounthint.h"
#include "workbook/vouchers/ui/form9090.h"
#include "workbook/vouchers/ui/form9098.h"
#include "workbook/vouchers/ui/form9100.h"
#include "workbook/vouchers/ui/form9110.h"
#include "workbook/vouchers/ui/closinghooks.h"
#include "workbook/vouchers/ui/form9028.h"
#include "workbook/vouchers/ui/form9902.h"
#include "workbook/vouchers/ui/optionswindow.h"
#include <QCoreApplication>
#endif
#ifdef ZT_HAVE_SETUP_UI
#include "workbook/setup/hooks.h"
#include "workbook/setup/upgrade.h"
#include "workbook/setup/ui/form9900.h"
#include "workbook/setup/ui/form9911.h"
#include "workbook/setup/namerefresh.h"
#include "workbook/setup/reportlines.h"
#include "workbook/setup/usedmarks.h"
#include "workbook/setup/ui/commands.h"
#include "workbook/setup/ui/form9500.h"
#include "workbook/setup/ui/form9904.h"
#include "workbook/setup/ui/form9906.h"
#include "workbook/setup/ui/form9914.h"
#endif
#ifdef ZT_HAVE_DBSTORE_UI
#include "database/store/ui/form8026.h"
#include "database/store/ui/form8054.h"
#include "database/store/ui/hooks.h"
#endif
#ifdef ZT_HAVE_DBWINDOW_UI
#include "database/window/ui/form8001.h"
#include "database/window/ui/window.h"
#endif
#ifdef ZT_HAVE_SETUP_UI
#include "workbook/setup/ui/form9040.h"
#endif
#ifdef ZT_HAVE_DBVOUCHERS_UI
#include "database/books/ui/edge.h"
#include "database/vouchers/ui/entrypage.h"
#include "database/vouchers/ui/hooks.h"
#endif
#ifdef ZT_HAVE_DBCHART_UI
#include "database/chart/ui/pages.h"
#endif
#ifdef ZT_HAVE_DBSTATEMENTS_UI
#include "database/statements/ui/balancesheetpage.h"
#include "database/statements/ui/cashflowpage.h"
#include "database/statements/ui/form8046.h"
#include "database/statements/ui/incomepage.h"
#endif
#ifdef ZT_HAVE_DBBOOKS_UI
#include "database/books/ui/balancepage.h"
#include "database/books/ui/ledgerpage.h"
#endif
#if defined(ZT_HAVE_DBBOOKS_UI) && defined(ZT_HAVE_DBVOUCHERS_UI)
#include "database/vouchers/ui/form8110.h"
#endif
#ifdef ZT_HAVE_SERVICE_UI
#include "service/ui/launchers.h"
#include "app/ui/form9006.h"
#include "service/hooks.h"
#include "service/ui/pages.h"
#endif
#ifdef ZT_HAVE_AUDIT_UI
#include "audit/hooks.h"
#include "audit/ui/form6000.h"
#include "platform/ui/form6036.h"
#endif
#ifdef ZT_HAVE_CONVERT_UI
#include "convert/ui/form8018.h"
#include "convert/ui/form8022.h"
#include "convert/ui/form8000.h"
#endif
#ifdef ZT_HAVE_IMPORT_UI
#include "import/fullimport.h"
#include "import/ui/form9032.h"
#include "import/ui/form9915.h"
#include "import/ui/runcommands.h"
#include "import/ui/stagingrun.h"
#include "import/tidyup.h"
#endif

namespace app {

namespace {

// The program title, the start-up macros and what a link opened too late says.
void wireBasics() {
    ui::setProgramTitle(QStringLiteral("墨枢小灵雀财务软件"));
    layout::registerStartupMacros(spreadsheetApplication());
    // a link whose opener found no program only after it was handed on
    sys::setLateOpenFailureHandler([](const QString& target) {
        ui::MsgBox(notOpenedText(target), ui::vbOKOnly | ui::vbExclamation);
    });
}

#ifdef ZT_HAVE_SHEETWINDOW
// The sheet windows and the account-set workbook's own procedures.
void wireSheetWindows() {
    // The sheet window shows the workbooks of the program's spreadsheet application.
    auto* manager = new sheetwindow::WorkbookManager(&spreadsheetApplication(), QCoreApplication::instance());
    manager->start();
    // The sheet windows go while the window system still stands: left to QApplication's own
    // teardown, their deletion crashed the program on its way out.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [manager] {
        hooks().showWorkbookWindow = hooks().raiseWorkbookWindow = nullptr;
        hooks().bringSpreadsheetToFront = nullptr;
        hooks().setSpreadsheetVisible = nullptr;
        ui::setDialogOwnerFallback({});
        delete manager;
    });
    // a box whose asking window hid itself comes over the account set the command works on
    ui::setDialogOwnerFallback([manager]() -> QWidget* { return manager->windowFor(state().link.g_workbook); });
    // a workbook a command made or wrote comes in front of the other sheet windows
    hooks().showWorkbookWindow = [manager](sheet::Workbook* wb) { manager->bringToFront(wb); };
    hooks().bringSpreadsheetToFront = [manager] { manager->bringToFront(state().link.g_workbook); };
    hooks().raiseWorkbookWindow = [manager](sheet::Workbook* wb) { manager->bringToFront(wb); };
    // The spreadsheet application's Visible: every sheet window, and the windows still to come.
    hooks().setSpreadsheetVisible = [manager](bool on) {
        manager->showWindows = on;
        sheet::Application& xl = spreadsheetApplication();
        for (int i = 1; i <= xl.WorkbooksCount(); ++i)
            if (QWidget* w = manager->windowFor(xl.Workbooks(i))) w->setVisible(on);
    };
    // The account-set workbook's own procedures: 凭证表 while typing, the backup before a
    // save, the live account hint and the voucher-sheet options ("gengduoxuanxiang", which
    // 8、凭证表选项 of the panel runs).
    vouchers::registerProcedures(spreadsheetApplication(), [] {
        // the panel made way for the window and comes back with its close
        vouchers::ui::showVoucherOptions(state().link.g_workbook, [] {
            if (hooks().showMainWindow) hooks().showMainWindow();
        });
    }, vouchers::ui::entryShow());
    // the colour bands of 凭证表 ("fensexiufu"), which typing a line and the voucher-table
    // repair run
    vouchers::registerBandMacro(spreadsheetApplication());
    // the counter-account column of 明细账, filled when I4 is selected
    ledgers::registerCounterAccountProcedure(spreadsheetApplication());
    vouchers::ui::installAccountHint(manager);
    // the panel stays up while the user brings another account set to the front
    QObject::connect(manager, &sheetwindow::WorkbookManager::workbookActivated, manager, [](sheet::Workbook*) {
        if (ui::isLoaded<Form9000>()) ui::form<Form9000>().followActiveAccountSet();
    });
#ifdef ZT_HAVE_SERVICE_UI
    service::hooks().showActiveCell = [manager] { manager->showActiveCell(state().link.g_workbook); };
#endif
}
#endif

// The balance tables of the report tab.
void wireBalanceTables() {
    auto& panel = panelHooks();
    panel.balanceTable = [] { balances::runAccountBalanceTable(app::state()); };
    panel.monthlyBalanceTable = [] { balances::runMonthlyBalanceTable(app::state()); };
    panel.quantityBalanceTable = [] { balances::runQuantityBalanceTable(app::state()); };
    panel.summaryTable = [] { balances::runAccountSummaryTable(app::state()); };
}

// The statements of the report tab, the item window and the report export windows.
void wireStatements() {
    auto& panel = panelHooks();
    // The balance sheets of the report tab.
    panel.balanceSheet = [] { statements::runBalanceSheet(app::state()); };
    panel.balanceSheetOldFormat = [] { statements::runBalanceSheetOldFormat(app::state()); };
    panel.balanceSheetSmallEnterprise = [] { statements::runBalanceSheetSmallEnterprise(app::state()); };
    // The cash-flow statements and the items of 凭证表 alone.
    panel.cashFlowStatement = [] { statements::runCashFlowStatement(app::state()); };
    panel.nonProfitCashFlowStatement = [] { statements::runNonProfitCashFlowStatement(app::state()); };
    panel.cashFlowItems = [] { statements::runCashFlowItems(app::state().link.g_workbook); };
    panel.incomeStatement = [] { statements::runIncomeStatement(app::state()); };
    panel.incomeDetail = [] { statements::runIncomeDetail(app::state()); };
    panel.incomeStatementSecondFormat = [] { statements::runIncomeStatementOldFormat(app::state()); };
    panel.incomeStatementSmallEnterprise = [] { statements::runIncomeStatementSmallEnterprise(app::state()); };
    panel.incomeStatement04 = [] { statements::runIncomeStatement04(app::state()); };
    // The item window and the 小企业准则 statement reach the panel's item label through these.
    auto& income = statements::incomePanelHooks();
    income.itemCaption = [] { return ui::form<Form9000>().Label84->text(); };
    income.setItemCaption = [](const QString& caption) { ui::form<Form9000>().Label84->setText(caption); };
    dbstatementsui::workbookItemCaptionHook() = income.setItemCaption;
    income.restorePanel = [] {
        Form9000& main = ui::form<Form9000>();
        if (!main.isVisible()) main.Show();
        main.setWindowState(main.windowState() & ~Qt::WindowMinimized);
    };
    income.setPanelWidth = [](int twips) {
        Form9000& main = ui::form<Form9000>();
        // the panel's sizes are of its inside: its height stays as it is
        main.resize(ui::twips(twips), main.height());
    };
    panel.auxiliaryItemChoice = [] {
        statements::Form9420& f = ui::form<statements::Form9420>();
        f.Show(ui::vbModeless);
        f.raise();
    };
    // The report export and the indicator table: modeless windows over the hidden panel, which
    // comes back minimised with the floating button when they close.
    panel.reportExport = [] {
        statements::Form9080& f = ui::form<statements::Form9080>();
        f.Show(ui::vbModeless);
        f.raise();
    };
    panel.financialIndicators = [] {
        statements::Form9082& f = ui::form<statements::Form9082>();
        f.Show(ui::vbModeless);
        f.raise();
    };
    statements::exportWindowHooks().returnToPanel = [] {
        Form9000& main = ui::form<Form9000>();
        main.setWindowState(main.windowState() | Qt::WindowMinimized);
        main.Show();
        ui::form<Form9001>().Show();
    };
}

#ifdef ZT_HAVE_SHEETWINDOW
void wireVoucherWindows() {
    auto& panel = panelHooks();
    // The account tree windows beside 凭证表; closing one shows the panel again.
    panel.accountTree = [] { vouchers::ui::showAccountPicker(); };
    panel.switchLedgerView = [] { vouchers::ui::showLedgerView(); };
    // The voucher list, the viewer every voucher line opens, and the search of 凭证表.
    panel.voucherList = [] { vouchers::ui::showVoucherList(); };
    panel.searchVoucherTable = [](const QString& key, bool numberRule) { vouchers::ui::searchVoucherTable(key, numberRule); };
    hooks().showVoucherViewer = [] { vouchers::ui::showVoucherViewer(); };
    // The print-format vouchers of the rows selected in 凭证表: 凭证打印 left for the sheet
    // window's preview, or printed at once on the default printer.
    panel.printPreviewVouchers = [] { vouchers::runPrintPreview(app::state()); };
    panel.printVouchers = [] { vouchers::runPrintNow(app::state()); };
    // The period-end tools: the closing window and the depreciation window, which shows the
    // floating button when it closes.
    panel.periodEndClosing = [] { vouchers::ui::showPeriodEndClosing(); };
    panel.depreciationVoucher = [] { vouchers::ui::showDepreciationWindow(); };
    vouchers::periodEndHooks().showFloatingButton = [] { ui::form<Form9001>().Show(); };
    hooks().showMainWindow = [] {
        Form9000& main = ui::form<Form9000>();
        main.Show();
        main.setWindowState(main.windowState() & ~Qt::WindowMinimized);
        main.raise();
    };
}
#endif

// The ledger page of the panel, its dialogs and the ledger export.
void wireLedgers() {
    auto& panel = panelHooks();
    panel.ledgerPage = [](app::LedgerPage& page) { ledgersui::openLedgerPage(app::state(), page); };
    panel.buildLedger = [](app::LedgerPage& page) { ledgersui::listClick(app::state(), page); };
    panel.buildLegacyLedger = [](app::LedgerPage& page, const QString& builder) {
        ledgersui::buildLegacyLedger(app::state(), page, builder);
    };
    panel.switchUsedAccounts = [](app::LedgerPage& page) { ledgersui::switchUsedAccounts(app::state(), page); };
    panel.searchAccounts = [](app::LedgerPage& page, const QString& text) { ledgersui::searchAccounts(app::state(), page, text); };
    panel.switchLedgerType = [](app::LedgerPage& page) { ledgersui::switchLedgerType(app::state(), page); };
    panel.yearDialog = [](app::LedgerPage& page) { ledgersui::toggleYearDialog(page); };
    panel.formatDialog = [](app::LedgerPage& page) { ledgersui::toggleFormatDialog(page); };
    panel.auxModeDialog = [](app::LedgerPage& page) { ledgersui::toggleAuxModeDialog(page); };
    ledgersui::itemPicker() = [] { ledgersui::pickItem(); };
    // The year dialog opened from an account tree window writes that window's year label.
    hooks().showLedgerYears = [](const app::YearLabelLink& link) {
        struct Label : app::PickerYearLabel {
            app::YearLabelLink link;
            void setCaption(const QString& text) override { if (link.setCaption) link.setCaption(text); }
            double left() const override { return link.left ? link.left() : 0; }
        };
        static Label label;   // the dialog keeps it while it is open; one picker at a time
        label.link = link;
        ledgersui::openYearDialogForPicker(ui::form<Form9000>(), label);
    };
    panel.exportLedgers = [](app::LedgerPage& page) { ledgersui::exportLedgers(app::state(), page); };
    ledgersui::installExportNotice();
    ledgers::registerExportMacros(spreadsheetApplication());
}

// The balance tables' options window and the way they put the panel aside.
void wireBalanceWindows() {
    auto& panel = panelHooks();
    panel.balanceTableOptions = [] {
        balances::Form9026::setMainWindow(&ui::form<Form9000>());
        balances::toggleOptionsWindow();
    };
    auto& bal = balances::hooks();
    bal.minimisePanel = [] {
        Form9000& main = ui::form<Form9000>();
        main.setWindowState(main.windowState() | Qt::WindowMinimized);
        ui::form<Form9001>().Show();
    };
    bal.hidePanel = [] { ui::form<Form9000>().Hide(); };
    statements::incomePanelHooks().minimisePanel = bal.minimisePanel;
#ifdef ZT_HAVE_SHEETWINDOW
    vouchers::printHooks().minimisePanel = bal.minimisePanel;
#endif
}

void wireDataCheck() {
    auto& panel = panelHooks();
    auto& bal = balances::hooks();
    // The data-check window of the panel's link, and the check block the balance tables and
    // the small-enterprise balance sheet run when their totals disagree.
    panel.dataCheck = [] { checkui::showDataCheckWindow(); };
    bal.runDataChecks = [] { checkui::runDataCheckBlock(); };
    statements::balanceSheetHooks() = {bal.minimisePanel, bal.runDataChecks};
    check::hooks().environmentCheck = [] { ui::form<Form9002>().Label7_Click(); };
    // The closing window's first button runs the data checks of a closing.
    vouchers::periodEndHooks().runClosingChecks = [](const std::function<void(const QString&)>& progress) {
        check::runClosingChain(app::state(), progress);
    };
}

#ifdef ZT_HAVE_DBSTORE_UI
// The start window and the storage windows of the database format.
void wireDatabaseStorage() {
    auto& db = dbstoreui::hooks();
    db.showStartWindow = [] {
        Form9002& start = ui::form<Form9002>();
        start.Form_Load();
        start.Show();
    };
    db.showWorkbookWizard = [] { ui::form<Form9003>().Show(); };
    db.workbookWizardLoaded = [] { return ui::isLoaded<Form9003>(); };
    // The storage's windows see the program state only through these.
    db.accountSetPath = [] { return app::state().params.g_mdbPath; };
    db.settingsLoaded = takeDatabaseSettings;
    db.systemChosen = [](int system) { app::state().params.g_accountingSystem = system; };
    db.structureChanged = [](const QString& structure) { app::state().params.g_codeStructure = structure; };
    db.gridsOutdated = [] { app::state().flags.g_refreshingGrid = -1; };
    hooks().showFormatChoice = [] { ui::form<Form8026>().Show(); };
}
#endif

#ifdef ZT_HAVE_SETUP_UI
void wireSetup() {
    auto& panel = panelHooks();
    auto& bal = balances::hooks();
    // The options window of 软件设置 and the upgrade window that the start window, the
    // balance tables and the data check offer; the workbook's upgrade macro "shengji".
    panel.optionsWindow = [] { setupui::showOptionsWindow(); };
    auto showUpgrade = [] {
        setupui::Form9911& f = ui::form<setupui::Form9911>();
        f.Show();
        f.raise();
    };
    hooks().showUpgradeWindow = showUpgrade;
    bal.showUpgradeWindow = showUpgrade;
    setup::registerUpgradeMacro(spreadsheetApplication(), app::defaultMainCaption(), ui::facadeTalk());
    setup::hooks().hideOptionsWindow = [] { ui::form<setupui::Form9900>().Hide(); };
    if (!setup::hooks().showFloatingWindow) setup::hooks().showFloatingWindow = [] { ui::form<Form9001>().Show(); };
    // 新建账套 and the tools of the options window.
    panel.newAccountSetConfirmation = [] { setupui::showNewAccountSet(); };
    auto& tools = setup::hooks();
    tools.hideMainWindow = [] { ui::form<Form9000>().Hide(); };
    tools.reloadMainWindowSettings = [] { ui::form<Form9000>().reloadSettingsBoxes(); };
    tools.showVoucherProtection = [] { setupui::showVoucherProtection(); };
    tools.showNameRefresh = [] { setupui::showNameRefresh(); };
    tools.showNumberTidy = [] { setupui::showNumberTidy(); };
    tools.showCodeReplacement = [] { importui::showCodeReplacement(); };
    tools.resetReportLines = [] { setup::resetReportLines(app::state()); };
    tools.markUsedAccounts = [] { setup::markUsedAccounts(app::state()); };
    // The upgrade window's "如有必要，升级前请先进行数据检查。" leads to the data check.
    tools.showDataCheck = [] { checkui::showDataCheckWindow(); };
}
#endif

#if defined(ZT_HAVE_DBWINDOW_UI) && defined(ZT_HAVE_DBSTORE_UI)
void wireDatabaseWindow() {
    // The database main window opened from the start window; closing it asks about the
    // workbooks the program holds open first. While its working window is loaded the paper
    // style goes into the database.
    hooks().showDatabaseWindow = [] { dbwindowui::showDatabaseWindow(); };
    hooks().askToSaveOpenWorkbooks = [] { return app::askToSaveOpenWorkbooks(); };
    auto& nav = dbwindowui::hooks();
    nav.showVoucherSettings = [] { ui::form<Form8054>().Show(ui::vbModal); };
    nav.showCopyToWorkbook = [] { convertui::showCopyToWorkbookWindow(); };
#ifdef ZT_HAVE_DBVOUCHERS_UI
    // The working window's pages of the database vouchers: 凭证录入, 凭证查询, with their
    // template and closing windows.
    dbvouchersui::registerVoucherPages();
    // the closing window's balances: the database engine through its edge
    dbvouchersui::hooks().runBalances = [] { return dbbooks::runDbAccountBalances().report; };
#endif
#ifdef ZT_HAVE_DBCHART_UI
    // 会计科目 and 项目核算; the code-length window rebuilds the chart through the page refresh.
    dbchartui::registerChartPages();
    dbstoreui::hooks().rebuildChartGrid = [] { dbchartui::refreshChartPage(); };
#endif
#ifdef ZT_HAVE_DBSTATEMENTS_UI
    // 资产负债表 of both forms (tabs 29 and 33).
    dbstatementsui::registerBalanceSheetPages();
    dbstatementsui::registerCashFlowPages();
    // 利润表 (tab 37) and 业务活动表 in both layouts (tabs 41 and 42).
    dbstatementsui::registerIncomeStatementPages();
#endif
#ifdef ZT_HAVE_DBBOOKS_UI
    // 科目余额表, 明细账三栏式 and 明细账数量外币; a ledger line's double-click opens the voucher viewer.
    dbbooksui::registerBalancePage();
    dbbooksui::registerLedgerPages();
#ifdef ZT_HAVE_DBVOUCHERS_UI
    dbbooksui::hooks().showVoucherView = [] { dbvouchersui::showVoucherView(); };
#endif
#endif
#ifdef ZT_HAVE_SETUP_UI
    setup::hooks().databaseFormLoaded = [] { return ui::isLoaded<Form8001>(); };
    setup::hooks().databasePaperStyle = [] {
        store::AccountSetSettings s;
        store::LoadAccountSetSettings(app::state().params.g_mdbPath, s);
        return int(s.voucherPaperStyle);
    };
    setup::hooks().saveDatabasePaperStyle = [](int style) { return store::savePaperStyle(app::state().params.g_mdbPath, style); };
    nav.showPaperStyle = [] { ui::form<setupui::Form9040>().Show(ui::vbModal); };
#endif
}
#endif

#ifdef ZT_HAVE_SERVICE_UI
void wireService() {
    auto& panel = panelHooks();
    // The help and service pages: 软件问题处理流程 and 帮 助 of the panel, 常用资料 and
    // 首次使用功能导航 of the panel and the start window.
    panel.serviceWindow = [] { serviceui::showSupportPage(); };
    panel.controlDownload = [] { serviceui::showControlDownload(true); };
    hooks().showHelpDownloads = [] { serviceui::showHelpDownloads(); };
    hooks().showFirstUseGuide = [] { serviceui::showFirstUseGuide(); };
    auto& pages = service::hooks();
    pages.hidePanel = [] { ui::form<Form9000>().Hide(); };
    pages.panelShown = [] { return ui::isLoaded<Form9000>() && ui::form<Form9000>().isVisible(); };
    pages.showLedgerTab = [] {
        if (hooks().showMainWindow) hooks().showMainWindow();
        ui::form<Form9000>().Label7_Click();
    };
    pages.showReportTab = [] {
        if (hooks().showMainWindow) hooks().showMainWindow();
        ui::form<Form9000>().Label6_Click();
    };
    pages.showFloatingButton = [] { ui::form<Form9001>().Show(); };
    pages.showMacroHint = [] { ui::form<Form9006>().Show(); };
#ifdef ZT_HAVE_SETUP_UI
    pages.runUpgrade = [](const QString& notice) { setup::runUpgradeWizard(notice); };
#endif
    // The support tools beyond the panel's width, the e-mail tool of the start and options
    // windows, and the promotion pages (the panel hid itself for them).
    panel.diagnostics = [] { serviceui::showDiagnostics(); };
    panel.printerTest = [] { serviceui::showPrinterTest(); };
    panel.cloudAccountingPage = [] { serviceui::showCloudAccountingPage(); };
    panel.cloudAccountingPage2 = [] { serviceui::showCloudAccountingPictures(); };
    hooks().showEmailTool = [] { serviceui::showEmailTool(); };
    auto& service = service::hooks();
    service.minimisePanel = [] {
        Form9000& main = ui::form<Form9000>();
        main.setWindowState(main.windowState() | Qt::WindowMinimized);
        main.Show();
    };
    service.showPanel = [] {
        Form9000& main = ui::form<Form9000>();
        main.Show();
        main.setWindowState(main.windowState() & ~Qt::WindowMinimized);
        main.raise();
    };
}
#endif

#ifdef ZT_HAVE_CONVERT_UI
void wireConversion() {
    auto& panel = panelHooks();
    // 账套格式转换 of the help tab: the conversion window in the panel's place.
    panel.convertToDatabase = [] { convertui::showConversionWindow(); };
    // access测试: the developers' test bench in the panel's place.
    panel.databaseTestBench = [] { convertui::showTestBench(); };
}
#endif

#ifdef ZT_HAVE_AUDIT_UI
void wireAudit() {
    auto& panel = panelHooks();
    auto& bal = balances::hooks();
    // 根据当前账套生成审计底稿 of the help tab: the audit window in the panel's place.
    panel.auditPapers = [] { auditui::showAuditWindow(); };
    // The paper runs' progress line in the small "运行提示：" popup, and the way back to the
    // panel: the floating button.
    auto& aud = audit::hooks();
    aud.showProgress = [] { Form6036::showStep(QString()); };
    aud.progressText = [](const QString& text) { Form6036::writeStep(text); };
    aud.hideProgress = [] { Form6036::hideStep(); };
    aud.minimisePanel = bal.minimisePanel;
}
#endif

#ifdef ZT_HAVE_IMPORT_UI
void wireImport() {
    auto& panel = panelHooks();
    // 7、其他财务软件导入: the import window in the panel's place.
    panel.importFromOtherSoftware = [] { importui::showImportWindow(); };
    importui::ImportCommands& imp = importui::importCommands();
    imp.startImport = [] {
        ui::form<importui::Form9032>().Hide();
        importui::startImport(import::fullImportParts({{}, import::importTidyUp()}));
    };
    imp.testJournalColumns = [] { importui::testJournalColumns(); };
    imp.copyJournal = [] { importui::copyStagingSheet(import::StagingKind::Journal); };
    imp.copyBalanceTable = [] { importui::copyStagingSheet(import::StagingKind::Balance); };
}
#endif

} // namespace

void wireProgram() {
    wireBasics();
#ifdef ZT_HAVE_SHEETWINDOW
    wireSheetWindows();
#endif
    wireBalanceTables();
    wireStatements();
#ifdef ZT_HAVE_SHEETWINDOW
    wireVoucherWindows();
#endif
    wireLedgers();
    wireBalanceWindows();
    wireDataCheck();
#ifdef ZT_HAVE_DBSTORE_UI
    wireDatabaseStorage();
#endif
#ifdef ZT_HAVE_SETUP_UI
    wireSetup();
#endif
#if defined(ZT_HAVE_DBWINDOW_UI) && defined(ZT_HAVE_DBSTORE_UI)
    wireDatabaseWindow();
#endif
#ifdef ZT_HAVE_SERVICE_UI
    wireService();
#endif
#ifdef ZT_HAVE_CONVERT_UI
    wireConversion();
#endif
#ifdef ZT_HAVE_AUDIT_UI
    wireAudit();
#endif
#ifdef ZT_HAVE_IMPORT_UI
    wireImport();
#endif
}

} // namespace app
