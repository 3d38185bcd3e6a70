#pragma once
// The protection of 凭证表 from its first row down to a chosen row (凭证表 数据保护设置): the
// default period, the search of a period's last voucher line, the input checks, the Locked
// flags with the sheet protection and the settings rows C24-C26, and the removal. The
// password's stored form and the protection options are those of app/core/voucherprotection.h,
// so the data check lifts and restores exactly what is set here.

#include "platform/ui/core/talk.h"

#include <QList>
#include <QString>

namespace sheet {
class Workbook;
class Worksheet;
}

namespace setup {

// The year and month the window offers at first: the only voucher year with the last voucher
// month (or the month before when the first line is of another month), else December of the
// year before the last voucher year.
struct ProtectionPeriod {
    QList<int> years;      // first to last voucher year
    int year = 0;
    int month = 0;
};
ProtectionPeriod defaultPeriod(int firstYear, int lastYear, int lastMonth, int firstLineMonth);
// The month of 凭证表 A3, 0 when it holds no date.
int firstLineMonth(sheet::Worksheet& vouchers);

// "提示：当前保护区域至 r 行。", with " （至yyyy年m月份）" when A of that row holds a date.
QString stateLine(sheet::Worksheet& vouchers, int endRow);
inline const QString kNotProtectedLine = QStringLiteral("提示：当前工作表未设置保护。");

// The last voucher line of the period: from the used range's last row up to row 10, the
// first row whose A is a date of that year and month; 0 when there is none.
int periodEndRow(sheet::Worksheet& vouchers, int year, int month);

enum class ProtectChoice { None, Period, Row, Remove };
struct ProtectRequest {
    ProtectChoice choice = ProtectChoice::None;
    int year = 0, month = 0;      // Period
    QString rowText;              // Row: Text2 as typed
    QString password;             // Text1 as typed
    sheet::Workbook* workbook = nullptr;   // the attached account set, nullptr: none is open
    // The checks' and the completion's messages (OK only, system-modal); the window passes the
    // message boxes. Empty: unsaid.
    ui::Talk talk;
};
struct ProtectResult {
    bool done = false;            // protected or removed
    int endRow = 0;               // the row protected down to
};

// Command1_Click's checks and work on g_workbook, with its messages (its talk; a stop of the work
// is shown by the command frame): the row and password
// checks, the period search (no line of the period: a message, nothing changed), a sheet
// protected outside the window while C24 is not 1 (a message, nothing changed), then the
// protection or its removal.
ProtectResult applyProtection(const ProtectRequest& request);

// The work itself: every cell of 凭证表 unlocked, rows 1..endRow locked (by column and row
// formats), the sheet protected with the password, C24 = 1, C25 the stored password or
// empty, C26 = endRow.
void protectVoucherSheet(sheet::Workbook& wb, int endRow, const QString& password);
// Unprotects 凭证表 with the password and empties C24 and C25; false (nothing changed) when
// the password does not open it.
bool unprotectVoucherSheet(sheet::Workbook& wb, const QString& password);

// The messages of the window.
inline const QString kAlreadyProtected = QStringLiteral("提示： 当前工作表已经处于保护状态。");
inline const QString kNotProtected = QStringLiteral("提示： 当前工作表未设置保护。");
inline const QString kPasswordForm = QStringLiteral("密码输入要求为：四位数字，首位非0.");
inline const QString kWrongPassword = QStringLiteral("提示： 密码输入不正确。");

} // namespace setup
