#pragma once
// The sheets the balance engines read, each fetched once as blocks of values, and the
// voucher lines with their dates taken apart. Internal to the engines and the summary table.

#include "workbook/layout/layout.h"
#include "platform/sheet/model.h"
#include "workbook/balances/keys.h"

#include <QHash>
#include <cmath>
#include <QMap>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace balances::detail {

// Columns of one sheet's used range, each read as one block (rows from 1, so a block row
// is the sheet row). Only the columns asked for are fetched.
class SheetColumns {
public:
    SheetColumns() = default;
    SheetColumns(sheet::Worksheet& ws, const std::vector<int>& columns);
    int rows() const { return rows_; }
    const sheet::CellValue& at(int row, int column) const;
    bool isDate(int row, int column) const;
private:
    int rows_ = 0;
    QHash<int, int> slot_;
    std::vector<sheet::Block> blocks_;
};

// The attached workbook, with the account-code structure loaded if it was not yet.
sheet::Workbook& attachWithCodeStructure();

// The attached workbook's sheet, or a SheetError naming it when missing.
sheet::Worksheet& requireSheet(sheet::Workbook& wb, const QString& name);
// The columns of a sheet that may be missing; none when it is, or when it does not read.
SheetColumns optionalColumns(sheet::Workbook& wb, const QString& name, const std::vector<int>& columns);

// Shows a data-error message; false, for the engines to return.
bool stopWith(const QString& text);
// The failure of an opening figure of 科目设置表 (the month-by-month and quantity engines).
QString badOpeningMessage(int row, int column, const sheet::CellValue& v);

// The account key of row `row` of 科目设置表 (column A). False where the account rows end: at
// a blank code, and at a code that does not convert or whose key `known` holds already, which
// shows the duplicate-code message and sets *repeated.
bool chartKey(const SheetColumns& chart, int row, const QHash<QString, int>& known, QString* key,
              bool* repeated = nullptr);

// The roll-up of voucher codes, cached per distinct code cell.
class Rollup {
public:
    explicit Rollup(const QMap<int, int>& levelDigits) : digits_(levelDigits) {}
    // Level keys of the code, its own account key. False when the code does not convert.
    struct Entry {
        QStringList levels;
        QString own;
        bool ok = false;
        // Filled by the engine on first use: its table indices of the levels and of own.
        std::vector<int> levelIndex;
        int ownIndex = -2;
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

// One line of 凭证表 as the balance passes take it.
struct VoucherLine {
    int row = 0;
    int year = 0, month = 0;
    Rollup::Entry* code = nullptr;   // column D rolled up
    double amounts[4] = {};          // the amount columns asked for, in their order, as read
};

// The cell a voucher pass stopped at; none when it read every line.
struct BadCell {
    int row = 0, column = 0;
    explicit operator bool() const { return row > 0; }
};

// The largest amount or quantity a voucher cell may hold: sums of many lines stay exact in
// cents, far beyond what a small organisation books.
constexpr double kMaxVoucherAmount = 1e12;

// The failure of a voucher cell: the row, the cell and its content, and what is wrong with it.
QString badCellMessage(const SheetColumns& vouchers, const BadCell& bad);

// Whether a line's account is one of 科目设置表 (`isChartKey(key)`): the deepest level its code
// rolls up to (a code of a length outside the structure counts to the next shorter level). A
// line without a code passes only when its amounts are all zero.
template <class IsChartKey>
bool lineAccountKnown(const VoucherLine& line, int amountCount, IsChartKey&& isChartKey) {
    if (line.code->own.isEmpty()) {
        for (int i = 0; i < amountCount; ++i)
            if (line.amounts[i] != 0) return false;
        return true;
    }
    return !line.code->levels.isEmpty() && isChartKey(line.code->levels.constFirst());
}
// The line whose account is not in 科目设置表, by row and code as the cell holds it.
QString unknownAccountMessage(const SheetColumns& vouchers, int row);

// Lines up to the end of a report month: the earlier years' and the report year's.
struct UpToMonth {
    int year, month;
    bool operator()(int y, int m) const { return y < year || (y == year && m <= month); }
};

enum class LineDate { End, Bad, Read };
// The date of row `row` of 凭证表 (column A): End at a blank cell, which ends the lines.
LineDate voucherDate(const SheetColumns& vouchers, int row, int* year, int* month);

// Runs the lines of 凭证表 from the first data row to the first one without a date, wherever
// they stand. `wanted(year, month)` picks the lines; of those the code and `amountColumns`
// (at most four) must read, and `use(line)` returns 0, or the column of a cell of its own that
// does not read. Returns the first cell that did not read.
template <class Wanted, class Use>
BadCell forEachVoucherLine(const SheetColumns& vouchers, Rollup& rollup, std::initializer_list<int> amountColumns,
                           Wanted&& wanted, Use&& use) {
    Q_ASSERT(amountColumns.size() <= std::size(VoucherLine().amounts));
    VoucherLine line;
    for (int i = layout::kFirstDataRow; i <= vouchers.rows(); ++i) {
        const LineDate date = voucherDate(vouchers, i, &line.year, &line.month);
        if (date == LineDate::End) break;
        if (date == LineDate::Bad) return {i, 1};
        if (!wanted(line.year, line.month)) continue;
        line.row = i;
        line.code = &rollup.of(vouchers.at(i, 4));
        if (!line.code->ok) return {i, 4};
        double* amount = line.amounts;
        for (int column : amountColumns) {
            if (!cellNumber(vouchers.at(i, column), amount) || !(std::fabs(*amount) < kMaxVoucherAmount)) return {i, column};
            ++amount;
        }
        if (const int column = use(line)) return {i, column};
    }
    return {};
}

// Whether row `row` of 项目核算表 is an item the accounts of auxiliary class `cls` take: marked
// "是" in column D, or of the class (its code starting with the class digit) without
// sub-items (the last row, or the next row no deeper).
bool itemTaken(const SheetColumns& items, int row, QChar cls);
// The opening of an account's item in 项目核算科目期初余额表 (columns H and I), left as it is when
// the pair is not there. False when the pair stands twice or an amount does not read; the
// first row's amounts are kept then.
bool itemOpening(const SheetColumns& openings, const sheet::CellValue& code, const sheet::CellValue& item, double* dr,
                 double* cr);
// The item key of a voucher line's item cell (column M): `unclassified` for no item. False
// when the cell holds something that is no item code.
bool voucherItemKey(const sheet::CellValue& item, const QString& unclassified, QString* key);

// The duplicate-item failure: its text for sheet row `row` of 项目核算表, and pointing the
// user at that row (the sheet shown and activated, its cell A selected).
QString duplicateItemMessage(int row);
void pointAtItemRow(sheet::Workbook& wb, int row);

} // namespace balances::detail
