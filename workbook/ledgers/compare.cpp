/*
 * Computes each listed account's ledger under two policies from one reading of the sheets and
 * finds the first place where the results part. compareBuilders reads the blocks, starts each
 * account once and computes it twice; firstDifference then walks the two results, heading cells
 * before block cells, and compares them as display texts. When the policies open ledgers
 * differently, opening rows are judged by their balance, and the rows behind them are lined up
 * from the first row after each opening.
 */
#include "workbook/ledgers/compare.h"

#include "common/amount.h"
#include "platform/sheet/address.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"

#include <cmath>

namespace ledgers {

using sheet::CellValue;

namespace {

// The text also decides equality, because differ compares these strings: unequal values that show
// alike, such as two different errors, pass as equal. The quotes keep the text "5" apart from the
// number 5.
QString shown(const CellValue& v) {
    if (v.isEmpty()) return QStringLiteral("（空）");
    if (v.isText()) return QLatin1Char('"') + v.asText() + QLatin1Char('"');
    if (v.isNumber()) return vb::numberToString(v.asNumber());
    if (v.isBoolean()) return v.asBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return QStringLiteral("#错误");
}

QString cellName(int row, int col) { return sheet::columnName(col) + QString::number(row); }

bool openingRow(const sheet::Block& b, int r) {
    const CellValue& d = b(r, kSummaryColumn);
    return d.isText() && d.asText().trimmed() == QStringLiteral("期初余额");
}

// Numbers to 4 places: the quantities of the two openings are summed differently.
CellValue rounded(const CellValue& v) { return v.isNumber() ? CellValue::number(vb::Round(v.asNumber(), 4)) : v; }

// Where the direction, balance and amounts stand: 明细账 G, H, E, F; 数量金额明细账 K, N, G, J.
struct Columns {
    int direction, balance, debit, credit;
};
Columns columnsOf(const LedgerSheet& s) {
    if (s.columns == 14) return {11, 14, 7, 10};
    return {7, 8, 5, 6};
}

// Blank and text cells count as 0, so a row with only a debit still gives a movement.
double number(const CellValue& v) { return v.isNumber() ? v.asNumber() : 0; }

// The balance carried into row r: its balance less its own movement, by its direction.
common::Amount carriedInto(const sheet::Block& b, int r, const Columns& c) {
    using common::Amount;
    // Undoes the row's own movement. A debit balance of 150 after a debit of 50 came from 100; a
    // credit balance of 80 after a credit of 30 gives 80 + (0 - 30) = 50. A direction other than 贷
    // is treated as debit.
    const Amount balance = Amount::of(number(b(r, c.balance)));
    const Amount move = Amount::of(number(b(r, c.debit))) - Amount::of(number(b(r, c.credit)));
    const CellValue& dir = b(r, c.direction);
    const bool credit = dir.isText() && dir.asText() == QStringLiteral("贷");
    return credit ? balance + move : balance - move;
}

} // namespace

std::optional<BuilderDifference> firstDifference(const ComputedLedger& a, const ComputedLedger& b, bool byOpeningRule) {
    BuilderDifference d;
    // Fills d only when the texts differ, so in a chain of || the first difference is the one kept
    // and the later ones are not evaluated.
    auto differ = [&](const QString& cell, const QString& x, const QString& y) {
        if (x == y) return false;
        d.cell = cell;
        d.current = x;
        d.other = y;
        return true;
    };
    // Two stops agree when their messages match. A stop on one side is set against （生成）, and the
    // sheets are not looked at.
    if (a.stop || b.stop) {
        if (differ(QStringLiteral("停止"), a.stop ? a.stop->message : QStringLiteral("（生成）"),
                   b.stop ? b.stop->message : QStringLiteral("（生成）")))
            return d;
        return std::nullopt;
    }
    const LedgerSheet& x = a.sheet;
    const LedgerSheet& y = b.sheet;
    auto num = [](int n) { return QString::number(n); };
    // The column counts must agree before the blocks are compared: the opening rule below takes
    // its column places from x and uses them on y as well.
    if (differ(QStringLiteral("工作表"), x.sheetName, y.sheetName) || differ(kTitleCell, x.title, y.title) ||
        differ(kUnitCell, x.unit, y.unit) || differ(kAccountCell, x.account, y.account) ||
        differ(x.periodCell, x.period, y.period) || differ(QStringLiteral("期间单元格"), x.periodCell, y.periodCell) ||
        differ(kMeasureCell, x.measure, y.measure) || differ(kYearCell, x.year, y.year) ||
        differ(QStringLiteral("外币标题"), num(x.foreignCaptions), num(y.foreignCaptions)) ||
        differ(QStringLiteral("列数"), num(x.columns), num(y.columns)) ||
        differ(QStringLiteral("下级科目列数"), num(x.childColumns), num(y.childColumns)) ||
        differ(cellName(kHeadingRow, kFirstChildColumn), x.childCaption, y.childCaption))
        return d;
    // value(k) gives an empty string past the end of the shorter list, so a missing name differs
    // only from a name that is not empty.
    for (qsizetype k = 0; k < std::max(x.childNames.size(), y.childNames.size()); ++k)
        if (differ(cellName(kCaptionRow, kFirstChildColumn + int(k)), x.childNames.value(k), y.childNames.value(k))) return d;
    // Stands for a cell outside the smaller block, so a missing cell equals an empty one.
    static const CellValue kNone;
    if (byOpeningRule) {
        const Columns cx = columnsOf(x);
        const bool ox = x.block.rows() > 0 && openingRow(x.block, 1), oy = y.block.rows() > 0 && openingRow(y.block, 1);
        const int fx = ox ? 2 : 1, fy = oy ? 2 : 1;   // the first rows after the openings
        const QString where = cellName(kFirstEntryRow, cx.balance);
        if (ox && oy) {
            if (differ(cellName(kFirstEntryRow, cx.direction), shown(x.block(1, cx.direction)), shown(y.block(1, cx.direction))) ||
                differ(where, shown(rounded(x.block(1, cx.balance))), shown(rounded(y.block(1, cx.balance)))))
                return d;
        } else if (ox != oy) {
            const LedgerSheet& one = ox ? x : y;
            const LedgerSheet& other = ox ? y : x;
            const int first = ox ? fy : fx;
            const common::Amount opening = common::Amount::of(number(one.block(1, cx.balance)));
            const common::Amount carried =
                first <= other.block.rows() ? carriedInto(other.block, first, cx) : common::Amount();
            // An opening on one side must be 0 or equal what the other side carries into its first
            // row: an opening of 100 matches a first row with debit 50 and balance 150. If the
            // other side has no rows, the carried balance is 0.
            if (!opening.isZero() && opening != carried) {
                const QString o = shown(one.block(1, cx.balance)), c = QStringLiteral("带入 ") + vb::numberToString(carried.toDouble());
                // Keeps the current builder's value first, whichever side has the opening row.
                differ(where, ox ? o : c, ox ? c : o);
                return d;
            }
        }
        // The longer remainder after the openings: 10 rows with an opening and 9 without one both
        // leave 9, so row 2 of one is compared with row 1 of the other.
        const int rows = std::max(x.block.rows() - fx, y.block.rows() - fy) + 1;
        for (int k = 0; k < rows; ++k)
            for (int c = 1; c <= std::max(x.block.cols(), y.block.cols()); ++c) {
                const int rx = fx + k, ry = fy + k;
                const CellValue u = rounded(rx <= x.block.rows() && c <= x.block.cols() ? x.block(rx, c) : kNone);
                const CellValue v = rounded(ry <= y.block.rows() && c <= y.block.cols() ? y.block(ry, c) : kNone);
                // The cell is named by x's row, which can lie one row off the same line in y.
                if (u != v && differ(cellName(kFirstEntryRow + rx - 1, c), shown(u), shown(v))) return d;
            }
        return std::nullopt;
    }
    const int rows = std::max(x.block.rows(), y.block.rows()), cols = std::max(x.block.cols(), y.block.cols());
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            const CellValue& u = r <= x.block.rows() && c <= x.block.cols() ? x.block(r, c) : kNone;
            const CellValue& v = r <= y.block.rows() && c <= y.block.cols() ? y.block(r, c) : kNone;
            if (u != v && differ(cellName(kFirstEntryRow + r - 1, c), shown(u), shown(v))) return d;
        }
    // Needed after the cell loop, since extra rows of empty cells pass it unnoticed. The opening
    // rule returns before this, because its row counts may rightly differ.
    if (differ(QStringLiteral("行数"), num(x.block.rows()), num(y.block.rows())) ||
        differ(QStringLiteral("明细行数"), num(x.entries), num(y.entries)))
        return d;
    return std::nullopt;
}

BuilderComparison compareBuilders(sheet::Workbook& wb, const LedgerBuildRequest& base, const QStringList& accountLines,
                                  const LedgerPolicy& other) {
    BuilderComparison result;
    LedgerBlocks blocks;
    // A stop while reading ends the whole comparison; a stop of one account's build is only
    // compared as that account's result.
    result.stop = ui::stopOf([&] { blocks = readLedgerBlocks(wb, accountLines); });
    if (result.stop) return result;
    for (const QString& line : accountLines) {
        LedgerBuildRequest spec = base;
        spec.account = line;
        // the item is the caller's: no picker between the start and the build
        spec.requested = true;
        const LedgerStart start = startLedger(wb, spec, &blocks);
        const ComputedLedger mine = computeLedger(wb, spec, start);
        // Only the policy changes between the two computations; both go on from the same start,
        // which was made under base's policy.
        spec.policy = other;
        const ComputedLedger theirs = computeLedger(wb, spec, start);
        ++result.accounts;
        if (std::optional<BuilderDifference> d = firstDifference(mine, theirs, base.policy.opening != other.opening)) {
            // firstDifference does not know the list line, so it is filled in here.
            d->account = line;
            result.differences.push_back(std::move(*d));
        }
    }
    return result;
}

} // namespace ledgers
