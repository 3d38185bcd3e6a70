#pragma once
// The lines of 凭证表 as every report reads them: dates taken apart, codes rolled up to
// every level, amounts checked, and the messages that name the cell a reading stopped at.

#include "common/amount.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace readers {

// The roll-up of voucher codes, cached per distinct code cell.
class Rollup {
public:
    explicit Rollup(const QMap<int, int>& levelDigits) : digits_(levelDigits) {}
    // Level keys of the code, its own account key. False when the code does not convert.
    struct Entry {
        QStringList levels;
        QString own;
        bool ok = false;
        // Filled by the engine on first use: its table indices of the levels, and an index
        // of its own for the code (-1 until it sets one).
        std::vector<int> levelIndex;
        int slot = -1;
        // The engine's indices of the levels, `resolve(levelKey)` asked once per distinct code.
        template <class Resolve>
        const std::vector<int>& indices(Resolve&& resolve) {
            if (levelIndex.size() != std::size_t(levels.size())) {
                levelIndex.clear();
                for (const QString& k : levels) levelIndex.push_back(resolve(k));
            }
            return levelIndex;
        }
    };
    Entry& of(const sheet::CellValue& code);
private:
    const QMap<int, int>& digits_;
    QHash<double, Entry> numbers_;
    QHash<QString, Entry> texts_;
    Entry empty_;
    Entry bad_;
};

// What a walk over 凭证表 reads of each line besides its date and code.
enum class LineAmounts {
    None,
    Money,             // 本币借方 and 本币贷方 (F, G)
    MoneyAndQuantity,  // those and 数量 借方 and 贷方 (J, K)
};

// One line of 凭证表 as the balance passes take it; what the walk did not read stays zero.
struct VoucherLine {
    int row = 0;
    int year = 0, month = 0;
    Rollup::Entry* code = nullptr;   // the code (column D) rolled up
    common::Amount debit, credit;    // the money columns, each rounded to the cent once
    double quantityDebit = 0, quantityCredit = 0;   // the quantity columns as read
    // Both money cells held nothing but zero, before any rounding: 0.004 rounds to no cent,
    // yet it is an amount on the line.
    bool noMoney = true;
};

// The cell a voucher pass stopped at; none when it read every line.
struct BadCell {
    int row = 0, column = 0;
    explicit operator bool() const { return row > 0; }
};

// The failure of a voucher cell: the row, the cell and its content, and what is wrong with it;
// for an empty date cell, the line whose date is missing.
QString badCellMessage(const SheetColumns& vouchers, const BadCell& bad);

// Whether a line's account is one of 科目设置表 (`isChartKey(key)`): the deepest level its code
// rolls up to (a code of a length outside the structure counts to the next shorter level). A
// line without a code passes only when its money cells hold nothing (a walk that reads them).
template <class IsChartKey>
bool lineAccountKnown(const VoucherLine& line, IsChartKey&& isChartKey) {
    if (line.code->own.isEmpty()) return line.noMoney;
    return !line.code->levels.isEmpty() && isChartKey(line.code->levels.constFirst());
}
// The line whose account is not in 科目设置表, by row and code as the cell holds it.
QString unknownAccountMessage(const SheetColumns& vouchers, int row);

// Lines up to the end of a report month: the earlier years' and the report year's.
struct UpToMonth {
    int year, month;
    bool operator()(int y, int m) const { return y < year || (y == year && m <= month); }
};

// The columns of 凭证表 that make a row a voucher line besides its date: 凭证号 to 本币贷方
// (B to G). A row whose date is empty while one of them is filled is a line without a date.
constexpr int kLineFirstColumn = layout::vcNumber, kLineLastColumn = layout::vcCredit;

// 凭证表 read in place for a walk over its lines: `columns` and the line columns B to G,
// which the walk needs to tell an empty row from a line without a date. The walk must not
// change 凭证表 while it holds the reader.
SheetColumns voucherColumns(sheet::Worksheet& vouchers, std::vector<int> columns);
// How many readers voucherColumns has made since the program started: the measure by which a
// command of many ledgers (a paper run) is held to one read of 凭证表.
long voucherTableReads();

// The last row of 凭证表 with a date (column A), 0 when there is none: the voucher lines end
// there. Rows after it are no lines, whatever they hold.
int lastDatedRow(const SheetColumns& vouchers);

// Empty: no date and nothing in B to G, a row skipped. Undated: no date, but B to G hold
// something, a line whose date is missing. Bad: a date that does not read.
enum class LineDate { Empty, Undated, Bad, Read };
// The date of row `row` of 凭证表 (column A).
LineDate voucherDate(const SheetColumns& vouchers, int row, int* year, int* month);

// The earliest and the latest line of 凭证表 met along a walk over its rows (`see` each row),
// wherever they stand: a ledger's opening row stands in the month of the earliest, its heading
// runs to the month of the latest, whatever the order the vouchers were typed in. A date that
// does not read is passed over; the walk's own reading names it.
class LineSpan : public layout::DateSpan {
public:
    using DateSpan::see;
    void see(const SheetColumns& vouchers, int row);
};

// A number of a voucher amount or quantity cell: false when it does not read or lies beyond
// the limit of a voucher amount (common::voucherAmountFits).
inline bool voucherNumber(const sheet::CellValue& cell, double* out) {
    return cellNumber(cell, out) && common::voucherAmountFits(*out);
}

// Runs the lines of 凭证表 in rows [from, to), skipping empty rows. `wanted(year, month)`
// picks the lines; of those the code and the columns `amounts` names must read, and
// `use(line)` returns 0, or the column of a cell of its own that does not read. Returns the
// first cell that did not read: a date that is missing or does not read stops the walk on
// every line, wanted or not.
template <class Wanted, class Use>
BadCell forEachVoucherLine(const SheetColumns& vouchers, Rollup& rollup, LineAmounts amounts, int from, int to,
                           Wanted&& wanted, Use&& use) {
    VoucherLine line;
    for (int i = from; i < to; ++i) {
        const LineDate date = voucherDate(vouchers, i, &line.year, &line.month);
        if (date == LineDate::Empty) continue;
        if (date != LineDate::Read) return {i, layout::vcDate};
        if (!wanted(line.year, line.month)) continue;
        line.row = i;
        line.code = &rollup.of(vouchers.at(i, layout::vcCode));
        if (!line.code->ok) return {i, layout::vcCode};
        if (amounts != LineAmounts::None) {
            double debit = 0, credit = 0;
            if (!voucherNumber(vouchers.at(i, layout::vcDebit), &debit)) return {i, layout::vcDebit};
            if (!voucherNumber(vouchers.at(i, layout::vcCredit), &credit)) return {i, layout::vcCredit};
            line.debit = common::Amount::of(debit);
            line.credit = common::Amount::of(credit);
            line.noMoney = debit == 0 && credit == 0;
        }
        if (amounts == LineAmounts::MoneyAndQuantity) {
            if (!voucherNumber(vouchers.at(i, layout::vcQuantityDebit), &line.quantityDebit)) return {i, layout::vcQuantityDebit};
            if (!voucherNumber(vouchers.at(i, layout::vcQuantityCredit), &line.quantityCredit)) return {i, layout::vcQuantityCredit};
        }
        if (const int column = use(line)) return {i, column};
    }
    return {};
}

// The same over every line, from the first data row to the last dated row, wherever they stand.
template <class Wanted, class Use>
BadCell forEachVoucherLine(const SheetColumns& vouchers, Rollup& rollup, LineAmounts amounts, Wanted&& wanted,
                           Use&& use) {
    return forEachVoucherLine(vouchers, rollup, amounts, layout::kFirstDataRow, lastDatedRow(vouchers) + 1,
                              std::forward<Wanted>(wanted), std::forward<Use>(use));
}

// The lines from the first data row to the last dated row, read in parts side by side, each
// with a reader of its own (SheetColumns::readInParts): `read(reader, from, to)` gives the
// result of rows [from, to); the results come in the parts' order.
template <class Part, class Read>
std::vector<Part> readLinesInParts(const SheetColumns& vouchers, Read&& read) {
    const int first = int(layout::kFirstDataRow);
    const int count = std::max(0, lastDatedRow(vouchers) - first + 1);
    const int parts = SheetColumns::partsFor(count);
    std::vector<Part> done(static_cast<std::size_t>(parts));
    vouchers.readInParts(first, count, parts, [&](const SheetColumns& reader, int k, int from, int to) {
        done[std::size_t(k)] = read(reader, from, to);
    });
    return done;
}


// The item key of a voucher line's item cell (column M): `unclassified` for no item. False
// when the cell holds something that is no item code.
bool voucherItemKey(const sheet::CellValue& item, const QString& unclassified, QString* key);

} // namespace readers
