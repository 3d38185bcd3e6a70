#pragma once
// Pieces the upgrade and the copy from an older workbook share: finding the last data row,
// reading a block as the cells display it, fitting the voucher table over the copied lines,
// the application's switches held off for a copy, and the totals a finished copy is checked by.

#include "common/amount.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace sheet {
class Application;
class Block;
class Range;
class Workbook;
class Worksheet;
}

namespace setup {

// Starting at the used range's last row and going up to row 3, the first row whose column A
// is not empty; 2 when there is none.
int lastDataRow(sheet::Worksheet& ws);
// The first row from `from` to `to` whose cell in column `col` shows no text; to + 1 when none.
int firstShownEmptyRow(sheet::Worksheet& ws, int col, int from, int to);
// The block as its cells display it: amounts at the precision their format shows. The
// workbook's own precision setting is never touched.
sheet::Block displayedBlock(const sheet::Range& r);
// Writes a block at the top-left cell of `at` (rows × cols of the block).
void writeBlock(sheet::Worksheet& ws, int row, int col, const sheet::Block& b);
// The voucher table of 凭证表 (the table whose header row starts at A2) over rows 2 to lastRow
// (at least one line); a sheet without one gets the table kVoucherTable over A2:U(lastRow).
inline const QString kVoucherTable = QStringLiteral("pingzhengbiao");
void fitVoucherTable(sheet::Worksheet& ws, int lastRow);
// The band formula of 凭证表's U4:U(lastRow): the template's table column carried it, and rows
// a copy inserts or writes come without it.
void fillVoucherBands(sheet::Worksheet& ws, int lastRow);

// DisplayAlerts, ScreenUpdating and EnableEvents off for the copy, and back as they were
// when the copy ends, however it ends.
class SwitchesOff {
public:
    explicit SwitchesOff(sheet::Application& app);
    ~SwitchesOff();
    SwitchesOff(const SwitchesOff&) = delete;
    SwitchesOff& operator=(const SwitchesOff&) = delete;
private:
    sheet::Application& app_;
    bool alerts_, screen_, events_;
};

// What a finished copy is checked by: voucher lines with their debit and credit sums, chart
// rows with their opening sums, and the copied settings cell by cell.
struct CopyTotals {
    int voucherLines = 0;
    common::Amount debit, credit;
    int accounts = 0;
    common::Amount openDebit, openCredit;
};
// Lines of rows 3..lastRow of a 凭证表 block whose first row is sheet row `firstRow`.
void addVoucherTotals(const sheet::Block& b, int firstRow, int lastRow, CopyTotals& t);

// An older 凭证表 as both copies read it: rows firstRow down to the end of its used range,
// columns A-R as displayed, and `last`, the last row whose A holds something (2 when none),
// wherever it lies: no bound of rows and no gap in column A ends the reading early. The lines
// of rows 3..last are added to `read`.
struct VoucherRows {
    sheet::Block block;   // block row i is sheet row firstRow + i - 1
    int last = 2;
    // The first row below `last` whose 借方 or 贷方 holds something: a line whose date is
    // missing after the last dated one, which no report reads; 0 when none.
    int undatedBelow = 0;
};
VoucherRows readVoucherRows(sheet::Worksheet& from, int firstRow, CopyTotals& read);
// The same for the lines of a 凭证表 itself (columns A, F and G only are read).
void addSheetVoucherTotals(sheet::Worksheet& ws, int lastRow, CopyTotals& t);
// Accounts (from sheet row 3) of a 科目设置表 block whose first row is sheet row `firstRow`, up to lastRow.
void addChartTotals(const sheet::Block& b, int firstRow, int lastRow, CopyTotals& t);
// The differences between what was read and what arrived, one line each (empty: none).
QStringList compareTotals(const CopyTotals& read, const CopyTotals& arrived);
// The settings C3..C(lastRow) read against the new sheet's, skipping `skipRow`; one line per
// differing cell (at most a few named).
QStringList compareSettings(const sheet::Block& read, sheet::Worksheet& settings, int lastRow, int skipRow);

// Runs the steps of a copy: a failing step is recorded with its reason and the next one runs.
class StepLog {
public:
    explicit StepLog(std::function<void(const QString&)> beforeStep = {}) : beforeStep_(std::move(beforeStep)) {}
    bool run(const QString& name, const std::function<void()>& body);
    void fail(const QString& line) { failures_ << line; }
    const QStringList& failures() const { return failures_; }
private:
    std::function<void(const QString&)> beforeStep_;
    QStringList failures_;
};

// The last step of a copy into `wb`: what arrived (凭证表's lines to voucherLast, 科目设置表's
// rows 3..chartLast, none when chartLast < 3, and the settings C3..C(settingsLast) but
// skipRow) checked against what was read; each difference is a failure of the log. The
// totals that arrived are added to `arrived`.
struct CopyRead {
    CopyTotals totals;
    const sheet::Block* settings = nullptr;   // none or empty: the settings were not copied
    int settingsLast = 0, settingsSkipRow = 0;
};
void checkCopy(StepLog& log, sheet::Workbook& wb, int voucherLast, int chartLast, const CopyRead& read, CopyTotals& arrived);

} // namespace setup
