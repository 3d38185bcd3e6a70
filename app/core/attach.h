#pragma once
// Start-up and the link to the spreadsheet application: finding the account-set workbook
// among the open workbooks, recording the attachment in AppState, and AttachSpreadsheet,
// which every workbook command runs before it reads the workbook.

#include <QString>

namespace sheet {
class Application;
class Workbook;
}

namespace app {

// The program's one spreadsheet application; at start it holds no workbook.
sheet::Application& spreadsheetApplication();

// Whether the workbook has a sheet named 凭证表.
bool isAccountSetWorkbook(const sheet::Workbook* wb);
// The account-set workbook among the open ones: the active workbook when it has 凭证表,
// else the first in the application's order that has one, which is then activated.
// nullptr when none qualifies.
sheet::Workbook* findAccountSetWorkbook(sheet::Application& app);
// Whether the workbook is still open in the application.
bool isOpen(const sheet::Application& app, const sheet::Workbook* wb);
// The attached account-set workbook while it is still open in the program's spreadsheet
// application; nullptr when none is attached or the user closed it.
sheet::Workbook* attachedWorkbook();

enum class StartupResult { Attached, NoWorkbook };

// The start-up step up to the windows: asks for the application, finds the account-set
// workbook and records it, the ledger years and the voucher-table flag. With NoWorkbook
// the caller shows the start window.
StartupResult startupAttach();

// Refreshes the link and the attached workbook's parameters. The first steps never fail;
// from the voucher-range search on, a failure is thrown (sheet::SheetError) and the fields
// not written yet keep their values.
//
// The workbook attached is the account set kept in g_workbook while it is open: a workbook
// the system itself opened (an export, a print form) being active must not receive the
// commands' writes. When the user activates another account-set workbook, that one is taken.
void AttachSpreadsheet();

// Records a workbook just opened as the attached account set (start window and the
// opening of a new account set): application, workbook, its active sheet.
void attachWorkbook(sheet::Workbook* wb);

// Reads the voucher span of 凭证表 into AppState (steps 6-9 of the attachment): the first
// voucher year from the earliest date of column A, the last voucher year and month from the
// latest, wherever they stand; the last row with a date and the last filled row, which the
// commands append after. Throws when the first or the last dated row's date does not read.
void readVoucherSpan(sheet::Workbook& wb);

// The caption of the main window: 账套基础信息表 C91 when set, else the default; " [只读]"
// after it for a workbook opened read-only.
QString mainCaption(sheet::Workbook* wb);
QString defaultMainCaption();

// Hides 账套基础信息表 and the two chart templates when they are visible (very hidden stays).
void hideSettingsSheets(sheet::Workbook& wb);

// Housekeeping writes of start-up and load (flags, hidden settings sheets, the chart
// header) that must not by themselves make the user's workbook count as modified: a
// workbook saved before stays saved after.
class QuietChanges {
public:
    explicit QuietChanges(sheet::Workbook* wb);
    ~QuietChanges();
    QuietChanges(const QuietChanges&) = delete;
    QuietChanges& operator=(const QuietChanges&) = delete;
private:
    sheet::Workbook* wb_;
    bool wasSaved_;
};

// The floating button's position written into C101/C102 on closing.
void saveFloatingPosition(sheet::Workbook& wb, double top, double left);

} // namespace app
