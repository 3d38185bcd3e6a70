#include "workbook/vouchers/bands.h"

#include "app/core/cells.h"
#include "app/core/macros.h"
#include "platform/ui/core/errortrap.h"
#include "workbook/layout/layout.h"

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

bool startsVoucher(int month, const CellValue& number, int monthAbove, const CellValue& numberAbove) {
    return month < 0 || month != monthAbove || !(number == numberAbove);
}

std::vector<signed char> bandSigns(const sheet::Block& ab) {
    std::vector<signed char> signs(std::size_t(std::max(0, ab.rows())));
    signed char sign = 1;
    int monthAbove = 0;
    for (int i = 1; i <= ab.rows(); ++i) {
        const int month = lineMonth(ab(i, 1), ab.isDate(i, 1));
        if (i > 1 && startsVoucher(month, ab(i, 2), monthAbove, ab(i - 1, 2))) sign = static_cast<signed char>(-sign);
        signs[std::size_t(i - 1)] = sign;
        monthAbove = month;
    }
    return signs;
}

int lastLineRow(sheet::Worksheet& ws) {
    const int used = ws.UsedRange().RowsCount();
    if (used < layout::kFirstDataRow) return layout::kHeaderRow;
    const sheet::Block b = Range(&ws, Area{layout::kFirstDataRow, layout::vcDate, used, layout::vcCode}).Values();
    for (int i = b.rows(); i >= 1; --i)
        for (int c = 1; c <= b.cols(); ++c)
            if (!app::isBlank(b(i, c))) return i + layout::kFirstDataRow - 1;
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
    const std::vector<signed char> signs =
        bandSigns(Range(&ws, Area{first, layout::vcDate, last, layout::vcNumber}).Values());
    // runs of rows that need the same new fill
    auto paint = [&](int r1, int r2, bool band) {
        sheet::Interior in = Range(&ws, Area{r1, layout::vcDate, r2, layout::vcFormatFlag}).Interior();
        if (band) in.setColor(kBandFill);
        else in.setColorIndex(sheet::xlColorIndexNone);
    };
    int runStart = 0;
    bool runBand = false;
    for (int r = first; r <= last + 1; ++r) {
        bool repaint = false, band = false;
        if (r <= last) {
            band = signs[std::size_t(r - first)] < 0;
            const Fill now = fillOf(ws, r);
            repaint = now != Fill::Other && (now == Fill::Band) != band;
        }
        if (runStart && (!repaint || band != runBand)) {
            paint(runStart, r - 1, runBand);
            runStart = 0;
        }
        if (repaint && !runStart) {
            runStart = r;
            runBand = band;
        }
    }
}

void registerBandMacro(sheet::Application& application) {
    app::registerWorkbookMacro(application, kBandMacro, [](sheet::Application& a) {
        sheet::Workbook* wb = a.ActiveWorkbook();
        sheet::Worksheet* ws = wb ? wb->findSheet(layout::kVoucherSheet) : nullptr;
        if (ws) paintBands(*ws);
    });
}

} // namespace vouchers
