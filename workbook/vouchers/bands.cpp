#include "workbook/vouchers/bands.h"

#include "platform/ui/core/errortrap.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/macros.h"

#include <QHash>

namespace vouchers {

using sheet::Area;
using sheet::CellValue;
using sheet::Range;

int lineMonth(const CellValue& date, bool isDate) {
    if (layout::isBlank(date)) return 0;
    try {
        return vb::Month(layout::cellDate(date, isDate, QString()));
    } catch (const std::exception&) {
        return -1;
    }
}

bool sameVoucher(int month, const CellValue& number, int monthOther, const CellValue& numberOther) {
    return month > 0 && month == monthOther && number == numberOther;
}

namespace {

// The signs of lines 1..n from each line's date (dateOf(i) sets *isDate) and whether its
// voucher number equals the one of the line above (sameNumber(i), i > 1).
template <class DateOf, class SameNumber>
std::vector<signed char> signsOf(int n, DateOf&& dateOf, SameNumber&& sameNumber) {
    std::vector<signed char> signs(std::size_t(std::max(0, n)));
    signed char sign = 1;
    int monthAbove = 0;
    // the month by day number: a book's lines share a few hundred dates
    QHash<qint64, int> months;
    for (int i = 1; i <= n; ++i) {
        bool isDate = false;
        const CellValue date = dateOf(i, &isDate);
        int month = 0;
        const bool day = date.isNumber() && date.asNumber() >= 0 && date.asNumber() < 1e7;
        const auto it = day ? months.constFind(qint64(date.asNumber())) : months.constEnd();
        if (it != months.constEnd()) {
            month = *it;
        } else {
            month = lineMonth(date, isDate);
            if (day) months.insert(qint64(date.asNumber()), month);
        }
        // sameVoucher's rule, the numbers compared last
        if (i > 1 && !(month > 0 && month == monthAbove && sameNumber(i))) sign = static_cast<signed char>(-sign);
        signs[std::size_t(i - 1)] = sign;
        monthAbove = month;
    }
    return signs;
}

// The signs of rows first..last of 凭证表 read where the sheet keeps them: a copy of columns A
// and B of a million lines costs more than the walk.
std::vector<signed char> sheetSigns(const sheet::Worksheet& ws, int first, int last) {
    const sheet::Workbook& wb = *ws.Parent();
    auto dateOf = [&](int i, bool* isDate) { return ws.valueAt(first + i - 1, layout::vcDate, isDate); };
    auto sameNumber = [&](int i) {
        const int r = first + i - 1;
        const sheet::Cell* now = ws.cells.cell(r, layout::vcNumber);
        const sheet::Cell* above = ws.cells.cell(r - 1, layout::vcNumber);
        if (now && above && now->type == sheet::CellType::String && above->type == sheet::CellType::String)
            return now->str == above->str || wb.stringView(now->str) == wb.stringView(above->str);
        return ws.valueAt(r, layout::vcNumber) == ws.valueAt(r - 1, layout::vcNumber);
    };
    return signsOf(last - first + 1, dateOf, sameNumber);
}

} // namespace

std::vector<signed char> bandSigns(const sheet::Block& ab) {
    return signsOf(
        ab.rows(),
        [&](int i, bool* isDate) {
            *isDate = ab.isDate(i, 1);
            return ab(i, 1);
        },
        [&](int i) { return ab(i, 2) == ab(i - 1, 2); });
}

int lastLineRow(sheet::Worksheet& ws) {
    // from the bottom in slices: the last line is near the last row the sheet keeps (found
    // from the bottom, where a used range walks every row)
    const int used = ws.cells.maxRow();
    constexpr int kSlice = 4096;
    for (int to = used; to >= layout::kFirstDataRow; to -= kSlice) {
        const int from = std::max(layout::kFirstDataRow, to - kSlice + 1);
        const sheet::Block b = Range(&ws, Area{from, layout::vcDate, to, layout::vcCode}).Values();
        for (int i = b.rows(); i >= 1; --i)
            for (int c = 1; c <= b.cols(); ++c)
                if (!layout::isBlank(b(i, c))) return from + i - 1;
    }
    return layout::kHeaderRow;
}

namespace {

enum class Fill { None, Band, Other };

Fill fillOf(sheet::Worksheet& ws, int row) {
    const sheet::Interior in = ws.Cells(row, layout::vcDate).Interior();
    if (in.ColorIndex() == sheet::xlColorIndexNone) return Fill::None;
    return in.Color() == kBandFill ? Fill::Band : Fill::Other;
}

// fillOf of many rows: it follows from the look column A shows, judged once per look
class Fills {
public:
    explicit Fills(sheet::Worksheet& ws) : ws_(ws) {}
    Fill of(int row) {
        const std::uint32_t look = ws_.styleAt(row, layout::vcDate);
        if (look >= known_.size()) known_.resize(std::size_t(look) + 1, -1);
        signed char& k = known_[look];
        if (k < 0) k = static_cast<signed char>(fillOf(ws_, row));
        return static_cast<Fill>(k);
    }
private:
    sheet::Worksheet& ws_;
    std::vector<signed char> known_;   // by look: -1 not judged yet
};

// A line's place among the vouchers as the rule reads it, read where the sheet keeps it.
class LineRule {
public:
    explicit LineRule(const sheet::Worksheet& ws) : ws_(ws), wb_(*ws.Parent()) {}
    // Row r begins a voucher: the first line, or one that is not of the voucher above.
    bool starts(int r) {
        if (r <= layout::kFirstDataRow) return true;
        const int month = monthOf(r);
        return !(month > 0 && month == monthOf(r - 1) && sameNumber(r));
    }

    // Nothing in columns A to D (as lastLineRow reads a line).
    bool blank(int r) const {
        if (!ws_.cells.row(r)) return true;
        for (int c = layout::vcDate; c <= layout::vcCode; ++c)
            if (!layout::isBlank(ws_.valueAt(r, c))) return false;
        return true;
    }

private:
    int monthOf(int r) {
        bool isDate = false;
        const CellValue date = ws_.valueAt(r, layout::vcDate, &isDate);
        return lineMonth(date, isDate);
    }
    bool sameNumber(int r) const {
        const sheet::Cell* now = ws_.cells.cell(r, layout::vcNumber);
        const sheet::Cell* above = ws_.cells.cell(r - 1, layout::vcNumber);
        if (now && above && now->type == sheet::CellType::String && above->type == sheet::CellType::String)
            return now->str == above->str || wb_.stringView(now->str) == wb_.stringView(above->str);
        return ws_.valueAt(r, layout::vcNumber) == ws_.valueAt(r - 1, layout::vcNumber);
    }
    const sheet::Worksheet& ws_;
    const sheet::Workbook& wb_;
};

// Rows whose fill is to change, gathered in runs and written one range per new fill.
struct FillRuns {
    std::vector<Area> band, plain;
    void add(int r, bool banded) {
        std::vector<Area>& runs = banded ? band : plain;
        if (!runs.empty() && runs.back().r2 == r - 1) runs.back().r2 = r;
        else runs.push_back(Area{r, layout::vcDate, r, layout::vcFormatFlag});
    }
    void write(sheet::Worksheet& ws) const {
        if (!band.empty()) Range(&ws, band).Interior().setColor(kBandFill);
        if (!plain.empty()) Range(&ws, plain).Interior().setColorIndex(sheet::xlColorIndexNone);
    }
};

// Looking further up than this for a fill to follow is left to the whole-sheet repaint.
constexpr int kLongestWalk = 20000;

} // namespace

void paintBands(sheet::Worksheet& ws) {
    const int last = lastLineRow(ws);
    if (last < layout::kFirstDataRow) return;
    const int first = layout::kFirstDataRow;
    const std::vector<signed char> signs = sheetSigns(ws, first, last);
    // the rows whose fill is not what their voucher asks for, in runs, one range per new fill
    FillRuns runs;
    Fills fills(ws);
    for (int r = first; r <= last; ++r) {
        const bool banded = signs[std::size_t(r - first)] < 0;
        const Fill now = fills.of(r);
        if (now == Fill::Other || (now == Fill::Band) == banded) continue;
        runs.add(r, banded);
    }
    runs.write(ws);
}

void paintBandsAround(sheet::Worksheet& ws, int first, int last) {
    first = std::max(first, int(layout::kFirstDataRow));
    const int end = lastLineRow(ws);
    if (last < first) return;
    FillRuns runs;
    // rows below the last line down to the changed ones (a voucher cleared or moved up) lose
    // their band
    for (int r = end + 1; r <= last; ++r)
        if (ws.cells.row(r) && fillOf(ws, r) == Fill::Band) runs.add(r, false);
    if (first > end) return runs.write(ws);
    LineRule rule(ws);
    // from the first line of the voucher the rows begin in, and over the blank rows above it:
    // rows below the last line that a new line brings inside are banded as lines of their own
    int from = first;
    while (from > layout::kFirstDataRow && (!rule.starts(from) || rule.blank(from - 1))) {
        if (first - from > kLongestWalk) return paintBands(ws);
        --from;
    }
    // the sign of the line above, from the nearest fill above that is a band or none
    bool bandedAbove = true;   // row 3 starts unbanded, as below an imagined banded row
    if (from > layout::kFirstDataRow) {
        bool flip = false;
        int r = from - 1;
        for (; r >= layout::kFirstDataRow; --r) {
            if (from - r > kLongestWalk) return paintBands(ws);
            const Fill f = fillOf(ws, r);
            if (f != Fill::Other) {
                bandedAbove = (f == Fill::Band) != flip;
                break;
            }
            if (rule.starts(r)) flip = !flip;
        }
        // only finding marks above: row 3's sign, carried down
        if (r < layout::kFirstDataRow) bandedAbove = !flip;
    }
    bool banded = bandedAbove;
    for (int r = from; r <= end; ++r) {
        const bool starts = rule.starts(r);
        if (starts) banded = !banded;
        const Fill now = fillOf(ws, r);
        // below the changed rows, a voucher already filled as it should be ends the walk: the
        // fills from there on alternate as before
        if (r > last && starts && now != Fill::Other && (now == Fill::Band) == banded) break;
        if (now == Fill::Other || (now == Fill::Band) == banded) continue;
        runs.add(r, banded);
    }
    runs.write(ws);
}

bool bandsKept(sheet::Application& application) {
    return layout::workbookMacroNames(application).contains(kBandMacro, Qt::CaseInsensitive);
}

void registerBandMacro(sheet::Application& application) {
    layout::registerWorkbookMacro(application, kBandMacro, [](sheet::Application& a) {
        sheet::Workbook* wb = a.ActiveWorkbook();
        sheet::Worksheet* ws = wb ? wb->findSheet(layout::kVoucherSheet) : nullptr;
        if (ws) paintBands(*ws);
    });
}

} // namespace vouchers
