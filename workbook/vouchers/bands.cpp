#include "workbook/vouchers/bands.h"

#include "app/core/cells.h"
#include "app/core/macros.h"
#include "platform/ui/core/errortrap.h"
#include "workbook/layout/layout.h"

#include <QHash>

namespace vouchers {

using sheet::Area;
using sheet::CellValue;
using sheet::Range;

int lineMonth(const CellValue& date, bool isDate) {
    if (app::isBlank(date)) return 0;
    try {
        return vb::Month(app::cellDate(date, isDate, QString()));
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
    const int used = ws.UsedRange().RowsCount();
    // from the bottom in slices: the last line is near the end of the used range
    constexpr int kSlice = 4096;
    for (int to = used; to >= layout::kFirstDataRow; to -= kSlice) {
        const int from = std::max(layout::kFirstDataRow, to - kSlice + 1);
        const sheet::Block b = Range(&ws, Area{from, layout::vcDate, to, layout::vcCode}).Values();
        for (int i = b.rows(); i >= 1; --i)
            for (int c = 1; c <= b.cols(); ++c)
                if (!app::isBlank(b(i, c))) return from + i - 1;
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

} // namespace

void paintBands(sheet::Worksheet& ws) {
    const int last = lastLineRow(ws);
    if (last < layout::kFirstDataRow) return;
    const int first = layout::kFirstDataRow;
    const std::vector<signed char> signs = sheetSigns(ws, first, last);
    // the rows whose fill is not what their voucher asks for, in runs, one range per new fill
    std::vector<Area> band, plain;
    for (int r = first; r <= last; ++r) {
        const bool banded = signs[std::size_t(r - first)] < 0;
        const Fill now = fillOf(ws, r);
        if (now == Fill::Other || (now == Fill::Band) == banded) continue;
        std::vector<Area>& runs = banded ? band : plain;
        if (!runs.empty() && runs.back().r2 == r - 1) runs.back().r2 = r;
        else runs.push_back(Area{r, layout::vcDate, r, layout::vcFormatFlag});
    }
    if (!band.empty()) Range(&ws, band).Interior().setColor(kBandFill);
    if (!plain.empty()) Range(&ws, plain).Interior().setColorIndex(sheet::xlColorIndexNone);
}

void registerBandMacro(sheet::Application& application) {
    app::registerWorkbookMacro(application, kBandMacro, [](sheet::Application& a) {
        sheet::Workbook* wb = a.ActiveWorkbook();
        sheet::Worksheet* ws = wb ? wb->findSheet(layout::kVoucherSheet) : nullptr;
        if (ws) paintBands(*ws);
    });
}

} // namespace vouchers
