#pragma once
// The one program-wide state record. Fields are grouped by what they carry from one
// procedure to the next; scratch values stay local to the procedures that use them.
// It includes no area's header: records of one storage (the database account set's
// settings) stay with that storage's code.

#include "platform/vb/vb.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace sheet {
class Application;
class Workbook;
class Worksheet;
}

namespace store {
struct AccountSetSettings;
}

namespace app {

// The link to the spreadsheet application and the attached account-set workbook.
struct SpreadsheetLink {
    sheet::Application* g_spreadsheetApp = nullptr;
    QString g_appCaption;
    sheet::Workbook* g_workbook = nullptr;
    sheet::Worksheet* g_activeSheet = nullptr;
    std::int32_t g_selFirstRow = 0;
    std::int32_t g_selLastRow = 0;
    std::int32_t g_selColumn = 0;
    std::int32_t g_voucherUsedRows = 0;
    std::int32_t g_lastVoucherRow = 0;
    std::int32_t g_firstVoucherYear = 0;
    std::int32_t g_firstVoucherMonth = 0;
    std::int32_t g_lastVoucherYear = 0;
    std::int32_t g_lastVoucherMonth = 0;
};

// Parameters of the open account set.
struct AccountSetParams {
    QString g_unitName;
    std::int32_t g_accountingSystem = 0;   // workbook 0/10/20/30, database 1/10/20/30
    QString g_codeStructure = QStringLiteral("422222");
    QString g_voucherWord = QStringLiteral("记-");
    std::int16_t g_voucherPaperStyle = 0;  // voucher print paper style 1-7 (序号 20)
    QString g_mdbPath;                     // the database account set in use
    QString g_workDrive;
    QString g_openFilePath;                // the workbook account set just created
    // The account-code structure as tables keyed by cumulative code length.
    QMap<int, int> g_dicLevelDigits;       // digits of the level ending at that length
    QMap<int, int> g_dicNextLevelDigits;   // digits of the next level, 0 after the last
    QMap<int, int> g_dicLevelNumber;       // level number 1, 2, 3 ...
    // Account code text -> name, alive only while the category refresh runs.
    QHash<QString, QString> g_dicAccountName;
    // The database account set's voucher signatures (财务主管, 记账, 复核, 出纳, 制单), as its
    // settings loader read them.
    std::array<QString, 5> g_signatories;
};

// The report period chosen on the main panel.
struct ReportPeriod {
    std::int32_t g_reportYear = 0;
    std::int32_t g_reportStartMonth = 1;
    std::int32_t g_reportEndMonth = 1;
    std::int16_t g_reportQuarter = 0;      // 0 month mode, 1-4 quarter
};

// Ledger range, format and the request another window hands to the ledger builder.
struct LedgerRequest {
    std::int32_t g_ledgerStartYear = 0;
    std::int32_t g_ledgerEndYear = 0;
    std::int32_t g_ledgerFormat = 1;       // 1 三栏式, 2 数量金额式, 3 外币金额式, 4 多栏式
    std::int32_t g_auxMode = 0;            // 1 none, 2 one item, 3 comprehensive
    std::int32_t g_auxCategory = 0;
    double g_auxItemCode = 0;
    QString g_auxItemName;
    std::int32_t g_ledgerRequested = 0;    // -1 while a caller asks for one account's ledger
    QString g_ledgerRequestAccount;        // code, ten blanks, name
    std::int32_t g_multiColumnMode = 0;    // columns of the multi-column ledger: 1, 2 or 3
    std::int32_t g_usedAccountsOnly = 0;   // 1: the ledger list shows the used accounts only
    // What the ledger tab's option labels show; the labels are written from these.
    std::int32_t g_shownLedgerType = 1;    // 1 明细账, 2 总账
    std::int32_t g_shownLedgerFormat = 1;  // as g_ledgerFormat
    std::int32_t g_shownAuxMode = 1;       // as g_auxMode
};

// Run-mode flags shared between commands.
struct RunFlags {
    std::int32_t g_batchCheck = 0;         // -1 while checks run one after another
    std::int32_t g_importRunning = 0;
    std::int32_t g_exportingLedgers = 0;
    std::int32_t g_refreshingGrid = 0;
    std::int32_t g_showAuxDetail = 0;     // 0 at start; the report tab sets 1 (item rows)
    std::int32_t g_stepFailed = 0;        // 1 when a step found too little to work on
    std::int32_t g_crossYearTotals = 0;
    std::int32_t g_keepEmptyRows = 0;
    std::int32_t g_statementRun = 0;      // -1 while a statement or export runs the balance engine
    std::int32_t g_balanceEngineFailed = 0;   // -1 when the database balance engine stopped on bad data
};

// The voucher a window asks the voucher viewer to show, filled before the viewer opens.
struct VoucherViewRequest {
    QString g_viewVoucherYearMonth;        // yyyy-mm
    double g_viewVoucherDate = 0;          // VB date
    std::int16_t g_viewVoucherYear = 0;
    std::int16_t g_viewVoucherMonth = 0;
    QString g_viewVoucherNo;               // 凭证号 as the line holds it
};

struct AppState {
    SpreadsheetLink link;
    AccountSetParams params;
    ReportPeriod period;
    LedgerRequest ledger;
    RunFlags flags;
    VoucherViewRequest viewer;
};

// The program's one instance.
AppState& state();
// What a database run read of its file and the program keeps: the accounting system and the
// code structure with its tables.
void keepDatabaseSettings(AppState& as, const store::AccountSetSettings& settings);
// Back to a fresh record (tests, and closing an account set).
void resetState();

} // namespace app
