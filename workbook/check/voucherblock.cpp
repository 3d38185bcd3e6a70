/*
 * Reads the voucher sheet for the check steps, either straight from the stored cells or, for
 * displayed values, through a small cache of row slices. A read by row and column tests the bounds
 * and then takes one of these two ways; the text, blank, month and same-voucher questions are
 * built on such reads. Though const, they may reorder slices and fill the day memo, so one block
 * must not be shared between threads. StoredRows serves parallel passes instead: its date flags
 * are filled once, in the constructor.
 */
#include "workbook/check/voucherblock.h"

#include "platform/sheet/dates.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "workbook/vouchers/bands.h"

#include <algorithm>
#include <cmath>

namespace check {

using sheet::CellValue;

// place_ is indexed by column number, entry 0 unused, and gives the column's position in only_.
// With lastColumn 17 and only {4, 1, 4, 20}, the repeated 4 and the 20 are dropped: only_ becomes
// {4, 1}, place_[4] is 0 and place_[1] is 1.
VoucherBlock::VoucherBlock(sheet::Worksheet& ws, int lastColumn, Read how, std::vector<int> only)
    : ws_(&ws), columns_(lastColumn), how_(how), rows_(ws.usedRowCount()),
      only_(std::move(only)) {
    if (only_.empty()) return;
    place_.assign(std::size_t(std::max(columns_, 0)) + 1, -1);
    std::vector<int> fetched;
    for (int c : only_) {
        if (c < 1 || c > columns_ || place_[std::size_t(c)] >= 0) continue;
        place_[std::size_t(c)] = int(fetched.size());
        fetched.push_back(c);
    }
    only_ = std::move(fetched);
}

// Row 5000 has index 4999 / 4096 = 1, the slice of rows 4097 to 8192, cut at rows_; callers find
// it there as row 4999 % 4096 + 1 = 904.
const VoucherSlice* VoucherBlock::slice(int row) const {
    if (row < 1 || row > rows_) return nullptr;
    const int index = (row - 1) / kSlice;
    if (!slices_.empty() && slices_.front().index == index) return &slices_.front();
    for (std::size_t i = 1; i < slices_.size(); ++i)
        if (slices_[i].index == index) {
            // Moves the slice found to the front and keeps the order of the others, so that the
            // last is the one unused longest. Pointers handed out earlier now address another
            // slice's contents.
            std::rotate(slices_.begin(), slices_.begin() + std::ptrdiff_t(i), slices_.begin() + std::ptrdiff_t(i) + 1);
            return &slices_.front();
        }
    // a voucher scanned across a slice's edge needs two; a third one covers the walk back. The
    // slice let go lends its storage to the next: a fresh block per slice costs its pages
    // again, more than reading the cells
    constexpr std::size_t kKept = 3;
    VoucherSlice s;
    if (slices_.size() >= kKept) {
        s = std::move(slices_.back());
        slices_.pop_back();
    }
    s.index = index;
    const int first = index * kSlice + 1;
    const int last = std::min(rows_, first + kSlice - 1);
    // slices hold values as displayed only: values as stored are read in place
    auto read = [&](const sheet::Range& r, sheet::Block& into) { into = r.ValuesAsDisplayed(); };
    // Both are tested because a list with no valid column leaves only_ empty but place_ filled;
    // such a slice fetches nothing and its cells read as empty.
    if (only_.empty() && place_.empty()) {
        read(sheet::Range(ws_, sheet::Area{first, 1, last, columns_}), s.block);
    } else {
        s.columns.resize(only_.size());
        for (std::size_t i = 0; i < only_.size(); ++i)
            read(sheet::Range(ws_, sheet::Area{first, only_[i], last, only_[i]}), s.columns[i]);
    }
    slices_.insert(slices_.begin(), std::move(s));
    return &slices_.front();
}

const CellValue& VoucherBlock::cellOf(const VoucherSlice& s, int row, int column) const {
    static const CellValue empty;
    if (column < 1 || column > columns_) return empty;
    if (place_.empty()) return s.block(row, column);
    const int at = place_[std::size_t(column)];
    return at < 0 ? empty : s.columns[std::size_t(at)](row, 1);
}

bool VoucherBlock::dateOf(const VoucherSlice& s, int row, int column) const {
    if (column < 1 || column > columns_) return false;
    if (place_.empty()) return s.block.isDate(row, column);
    const int at = place_[std::size_t(column)];
    return at >= 0 && s.columns[std::size_t(at)].isDate(row, 1);
}

const sheet::Cell* VoucherBlock::storedCell(const sheet::Row* row, int column) const {
    if (!row || column < 1 || column > columns_) return nullptr;
    if (!place_.empty() && place_[std::size_t(column)] < 0) return nullptr;
    // a line with every cell from A on (as the format repair leaves it) holds column c at c - 1
    const sheet::CellVec& cells = row->cells;
    if (std::size_t(column) <= cells.size() && cells[std::size_t(column) - 1].col == column) return &cells[std::size_t(column) - 1];
    return row->find(column);
}

bool VoucherBlock::storedDate(const sheet::Cell* cell) const {
    return cell && cell->type == sheet::CellType::Number && ws_->styles().isDateStyle(cell->style);
}

CellValue VoucherBlock::at(int row, int column) const {
    if (column < 1 || column > columns_ || row < 1 || row > rows_) return CellValue();
    if (how_ == Read::AsStored) return ws_->valueOfStored(storedCell(ws_->cells.row(row), column));
    const VoucherSlice* s = slice(row);
    return s ? cellOf(*s, (row - 1) % kSlice + 1, column) : CellValue();
}

VoucherBlock::Line VoucherBlock::line(int row) const {
    Line l;
    l.owner_ = this;
    // A row outside the block, or one the sheet does not store, leaves both pointers null, and the
    // line then reads as empty.
    if (how_ == Read::AsStored) l.stored_ = row >= 1 && row <= rows_ ? ws_->cells.row(row) : nullptr;
    else l.slice_ = slice(row);
    l.row_ = (row - 1) % kSlice + 1;
    return l;
}

CellValue VoucherBlock::Line::operator()(int column) const {
    if (stored_) return owner_->ws_->valueOfStored(owner_->storedCell(stored_, column));
    return slice_ ? owner_->cellOf(*slice_, row_, column) : CellValue();
}

bool VoucherBlock::Line::isDate(int column) const {
    if (stored_) return owner_->storedDate(owner_->storedCell(stored_, column));
    return slice_ && owner_->dateOf(*slice_, row_, column);
}

bool VoucherBlock::isDate(int row, int column) const {
    if (column < 1 || column > columns_ || row < 1 || row > rows_) return false;
    if (how_ == Read::AsStored) return storedDate(storedCell(ws_->cells.row(row), column));
    const VoucherSlice* s = slice(row);
    return s && dateOf(*s, (row - 1) % kSlice + 1, column);
}

QString VoucherBlock::text(int row, int column) const { return layout::cellText(at(row, column), isDate(row, column)); }

bool VoucherBlock::blank(int row, int column) const { return layout::isBlank(at(row, column)); }

bool VoucherBlock::yearMonth(int row, int* year, int* month) const {
    const CellValue v = at(row, layout::vcDate);
    if (v.isNumber()) {
        const double day = std::floor(v.asNumber());
        // Only from 0 up does floor name the day: a negative VB date counts its time away from its
        // day, so -1.25 lies in day -1 while floor gives -2. The upper bound keeps the key well
        // inside qint64.
        if (day >= 0 && day < 1e7) {
            const auto it = days_.constFind(qint64(day));
            if (it != days_.constEnd()) {
                *year = it->first;
                *month = it->second;
                return true;
            }
        }
    }
    if (!cellYearMonth(v, isDate(row, layout::vcDate), year, month)) return false;
    // The first line read of a day answers for the later ones: 45356.25 and 45356.75 share the
    // entry 45356.
    if (v.isNumber() && v.asNumber() >= 0 && v.asNumber() < 1e7) days_.insert(qint64(std::floor(v.asNumber())), {*year, *month});
    return true;
}

int VoucherBlock::month(int row) const {
    if (blank(row, layout::vcDate)) return 0;
    int y = 0, m = 0;
    return yearMonth(row, &y, &m) ? m : -1;
}

bool VoucherBlock::sameVoucher(int r, int k) const {
    const int mr = month(r), mk = month(k);
    return vouchers::sameVoucher(mr, at(r, layout::vcNumber), mk, at(k, layout::vcNumber));
}

// Walks up from the last used row, so trailing rows with nothing in A to D do not count. The
// header row returned for an empty sheet is a smaller number than kFirstDataRow, which is what
// callers test.
int VoucherBlock::lastLineRow() const {
    for (int r = rows_; r >= layout::kFirstDataRow; --r)
        for (int c = layout::vcDate; c <= layout::vcCode; ++c)
            if (!blank(r, c)) return r;
    return layout::kHeaderRow;
}

bool numberYearMonth(double vbDate, int* year, int* month) {
    // layout::cellDate of a number: the number itself while VB's calendar holds it
    try {
        *year = vb::Year(vbDate);
        *month = vb::Month(vbDate);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool cellYearMonth(const CellValue& v, bool isDate, int* year, int* month) {
    if (layout::isBlank(v)) return false;
    // A number is read as a date whatever its format, so isDate matters for the other values
    // alone.
    if (v.isNumber()) return numberYearMonth(v.asNumber(), year, month);
    try {
        const vb::DateValue d = layout::cellDate(v, isDate, QString());
        *year = vb::Year(d);
        *month = vb::Month(d);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// True within the last half second of a day: 45000.999995 gives about 86399.57 seconds, rounded to
// 86400, while 45000.99999 gives about 86399.14 and stays in its day.
bool roundsToNextDay(double vbDate) {
    return vbDate >= 0 && vbDate < 1e7 && std::llround((vbDate - std::trunc(vbDate)) * 86400.0) >= 86400;
}

StoredRows::StoredRows(const sheet::Worksheet& ws)
    : ws_(&ws), wb_(ws.Parent()), date1904_(ws.Parent()->Date1904()) {
    // the style table keeps its date flags in a cache it fills as it is asked: asked here,
    // once, the passes read a copy
    const sheet::StyleTable& st = ws.styles();
    dates_.resize(st.xfCount());
    for (std::size_t i = 0; i < dates_.size(); ++i) dates_[i] = st.isDateStyle(std::uint32_t(i));
}

// The date system matters because one serial names days 1462 apart in the 1900 and 1904 systems; a
// number without a date format passes unchanged.
double StoredRows::number(const sheet::Cell& c) const {
    return isDate(c) ? sheet::serialToVbDate(c.num, date1904_) : c.num;
}

bool isNumeric(const CellValue& v, bool isDate) {
    if (v.isNumber()) return !isDate;
    // Blank takes in an empty text too, which VB's IsNumeric would refuse, so it must be answered
    // before the call below.
    if (layout::isBlank(v)) return true;
    return vb::IsNumeric(layout::toVariant(v, isDate));
}

} // namespace check
