#pragma once
// Where a period-end voucher goes in 凭证表 and the one insertion both period-end commands
// use. The rows of 凭证表 are read once (dates and numbers); the new voucher comes right after
// the last line of its month (or of the last month before it), and is inserted whole or not
// at all: a failure after the rows went in takes them out again.

#include "common/amount.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace sheet {
class Workbook;
class Worksheet;
}

namespace vouchers {

// Column A and B of 凭证表's voucher lines, rows 3 to `lastRow`.
class VoucherRows {
public:
    // Reads the rows in one block. A filled A cell that is no date stops with a message
    // naming the cell (ui::CommandStop); empty A cells are passed over.
    static VoucherRows read(sheet::Worksheet& vouchers, int lastRow);
    // The row of the first empty A cell from row 3, less one: the end of the voucher lines as
    // the depreciation finds it (2 when row 3 is empty).
    static int firstGapRow(sheet::Worksheet& vouchers);

    int lastRow() const { return last_; }
    // The anchor walking up from the last row: the first row of `year` whose month is not
    // after `month` (the closing), or is `month` itself (`exactMonth`, the depreciation);
    // 0 when there is none.
    int anchor(int year, int month, bool exactMonth) const;
    // The 凭证号 texts of the month's lines, in sheet order.
    QStringList monthNumbers(int year, int month) const;
    int month(int row) const;
    int year(int row) const;
    QString number(int row) const;

    // The number of a new voucher of `word` placed after `anchorRow` in (year, month): the
    // anchor's number + 1 when the anchor lies in that month (1 otherwise), never one the
    // month already holds under that word.
    int nextNumber(const QString& word, int anchorRow, int year, int month) const;

private:
    struct Line {
        int year = 0, month = 0;
        QString number;
    };
    int last_ = 2;
    std::vector<Line> lines_;   // index = row - 3; year 0 for an empty A
};

// One line of a new voucher.
struct NewLine {
    QString summary;                      // C
    QString code;                         // D, written as a number when it is a plain number
    std::optional<common::Amount> debit, credit;  // F, G; none leaves the cell empty
    QString item;                         // M (written only when the voucher carries items)
    QString name;                         // E (written only when the names are given)
};

struct NewVoucher {
    int anchor = 0;        // the lines go right below this row
    double date = 0;       // VB date of column A
    QString number;        // 凭证号 of column B
    std::vector<NewLine> lines;
    bool items = false;    // write column M
    // Given: E is written from the lines. Otherwise D is written once more with events on,
    // so that 凭证表's change procedure fills E as it does for typed codes.
    bool namesGiven = true;
};

// Inserts the voucher: n whole rows below the anchor in one insertion, the table grown over
// them, the lines written as one block with events off, the band formula in every new row and
// in the row below. The protected rows of 凭证表 (settings C24 set, rows up to C26) are
// refused with a message; below them the protection is lifted for the insertion and put back.
// Any failure after the insertion takes the rows out again and restores the row below, so
// 凭证表 is as before, and stops with a message naming the cause (ui::CommandStop). At the
// end A of the first new row is selected; the caller raises the spreadsheet window when the
// result asks for it. `afterWrite` runs once the lines are written (tests make the insertion
// fail there).
struct Inserted {
    int firstRow = 0;               // the first new row; 0 when nothing was inserted
    bool raiseSpreadsheet = false;  // the spreadsheet window comes to the front, on 凭证表
};
Inserted insertVoucher(sheet::Workbook& wb, const NewVoucher& voucher, const std::function<void()>& afterWrite = {});

// The message of an anchor within the protected rows.
QString protectedRowsMessage(int anchor, int endRow);

// Account names for E: the full names of the hidden list kemushaixuan (A code, C full name)
// and, for codes it lacks, the full names built from 科目设置表's levels and names.
class AccountNames {
public:
    static AccountNames read(sheet::Workbook& wb);
    // "" when neither knows the code.
    QString of(const QString& code) const;
private:
    QHash<QString, QString> list_, chart_;
};

} // namespace vouchers
