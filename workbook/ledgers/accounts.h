#pragma once
// The account list of the ledger page: the list lines (all accounts or the used ones) and the
// options the account set keeps for the ledgers, read from cells; the page's handlers are in
// ui/handlers.

#include "sheetlayout/readers/sheets.h"

#include <QStringList>

namespace ledgers {

// The separator of a quantity account's line ("    ≡    ") and of any other (ten blanks).
QString lineSeparator(bool quantityAccount);

// The columns of 科目设置表 the list reads.
std::vector<int> listChartColumns();

// The lines of the list, in sheet order up to the first empty code: every account, or with
// `usedOnly` those used in 凭证表 (rows 3 to lastVoucherRow, column D) or holding an opening
// (a 0 typed counts), with every account above them. Codes are compared as code text, so
// 1002 typed as text and as a number are one account. Stops with a message naming the cell
// when a voucher code is no number or a level of 科目设置表 does not read.
// A voucher code that is no number: the tab's own fill stops with the message, the all/used
// switch ends the voucher scan there without one.
enum class BadVoucherCode { Stop, EndScan };
QStringList accountLines(const readers::SheetColumns& chart, const readers::SheetColumns& vouchers, int lastVoucherRow,
                         bool usedOnly, BadVoucherCode bad = BadVoucherCode::Stop);
// Every account's line up to the first empty code, whatever the used-accounts setting.
QStringList allAccountLines(const readers::SheetColumns& chart);
// The lines whose code or name (columns A and C) holds `text` (plain, case-sensitive; empty
// text finds every row), up to the first empty code, the typed account code first
// (accounting::putTypedCodeFirst). Item lines (项目核算表) carry no mark and keep their order.
QStringList searchLines(const readers::SheetColumns& block, const QString& text, bool items);

// The year range the account set keeps (C33, C34): C33 empty gives the voucher span, C34
// empty the last voucher year. Stops naming the cell when one is no year.
struct YearRange {
    int start = 0, end = 0;
};
YearRange ledgerYears(const sheet::CellValue& c33, const sheet::CellValue& c34, int firstVoucherYear, int lastVoucherYear);
// "年度： 2025" or "年度： 2024-2025".
QString yearsCaption(int start, int end);
// The format of C35 (1-4; anything else 1) and its name.
int ledgerFormatOf(const sheet::CellValue& c35);
QString formatName(int format);
// Whether C38 asks for the used accounts only (the number 1, or 1 typed as text).
bool usedAccountsOnly(const sheet::CellValue& c38);
// The marks of Label64: used only "              //", all "             ////".
QString usedMarks(bool usedOnly);

} // namespace ledgers
