/*
 * Locks the voucher sheet from row 1 down to a chosen row, or lifts that lock, and keeps the
 * settings sheet in step. applyProtection is the entry for a request: it checks the typed input,
 * then works inside the command frame, where a period is turned into a row by periodEndRow before
 * protectVoucherSheet runs. Removal goes through unprotectVoucherSheet instead. The remaining
 * functions supply the suggested period and the status text. Dates that cannot be read are treated
 * as absent throughout.
 */
#include "workbook/setup/voucherlock.h"

#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/voucherprotection.h"
#include "workbook/setup/cellwrites.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace setup {

namespace S = layout::settings;
using sheet::CellValue;

namespace {

constexpr int kFirstSearchedRow = 10;
// Limits for a typed row number, both included.
constexpr int kLowestRow = 10, kHighestRow = 60000;

// The date of a cell of column A; nullopt for an empty cell or one that holds no date.
std::optional<double> dateIn(const sheet::Range& cell) {
    const CellValue v = cell.Value();
    if (layout::isBlank(v)) return std::nullopt;
    try {
        return layout::cellDate(v, cell.IsDate(), QString());
    } catch (const sheet::SheetError&) {
        return std::nullopt;
    }
}

sheet::Worksheet& voucherSheet(sheet::Workbook& wb) { return requiredSheet(wb, layout::kVoucherSheet); }

} // namespace

ProtectionPeriod defaultPeriod(int firstYear, int lastYear, int lastMonth, int firstLineMonthValue) {
    ProtectionPeriod p;
    for (int y = firstYear; y <= lastYear; ++y) p.years << y;
    if (firstYear == lastYear) {
        p.year = lastYear;
        // With last month 5, a first line in month 5 gives 5 and one in month 1 gives 4. The lower
        // bound of 1 keeps January from becoming month 0.
        p.month = firstLineMonthValue == lastMonth ? lastMonth : std::max(1, lastMonth - 1);
    } else {
        // Voucher years 2021 to 2023 give December 2022.
        p.year = lastYear - 1;
        p.month = 12;
    }
    return p;
}

int firstLineMonth(sheet::Worksheet& vouchers) {
    const std::optional<double> d = dateIn(vouchers.Cells(layout::kFirstDataRow, layout::vcDate));
    return d ? vb::Month(*d) : 0;
}

QString stateLine(sheet::Worksheet& vouchers, int endRow) {
    // The row is tested first, so no cell is requested for row 0.
    const std::optional<double> d = endRow >= 1 ? dateIn(vouchers.Cells(endRow, layout::vcDate)) : std::nullopt;
    if (!d) return QStringLiteral("提示：当前保护区域至 ") + QString::number(endRow) + QStringLiteral(" 行。");
    return QStringLiteral("提示：当前保护区域至 ") + QString::number(endRow) + QStringLiteral(" 行。 （至") + QString::number(vb::Year(*d)) +
           QStringLiteral("年") + QString::number(vb::Month(*d)) + QStringLiteral("月份）");
}

int periodEndRow(sheet::Worksheet& vouchers, int year, int month) {
    const int last = vouchers.UsedRange().RowsCount();
    // Without this exit the range below would run upwards from row 10.
    if (last < kFirstSearchedRow) return 0;
    const sheet::Range column = vouchers.RangeOf(vouchers.Cells(kFirstSearchedRow, layout::vcDate), vouchers.Cells(last, layout::vcDate));
    const sheet::Block dates = column.Values();
    // Searching from the bottom finds the last line of the period even when the lines are not in
    // date order.
    for (int r = last; r >= kFirstSearchedRow; --r) {
        // The block counts from 1, so sheet row 10 is index 1 and row 25 is index 16.
        const int i = r - kFirstSearchedRow + 1;
        const CellValue& v = dates(i, 1);
        if (layout::isBlank(v)) continue;
        double d = 0;
        try {
            d = layout::cellDate(v, dates.isDate(i, 1), QString());
        } catch (const sheet::SheetError&) {
            continue;   // no date: not a voucher line of any period
        }
        if (vb::Year(d) == year && vb::Month(d) == month) return r;
    }
    return 0;
}

void protectVoucherSheet(sheet::Workbook& wb, int endRow, const QString& password) {
    sheet::Worksheet& ws = voucherSheet(wb);
    S::settingsSheet(wb);
    // Locked flags take effect only once the sheet is protected, and cells are locked by default.
    // All cells are therefore released first, then the rows are locked, and protection comes last
    // because a protected sheet refuses format changes.
    ws.AllCells().setLocked(false);
    ws.RowsRange(1, endRow).setLocked(true);
    layout::protection::protectSheet(ws, password);
    // The settings follow the protection, so an exception while protecting leaves them unchanged.
    S::setSetting(wb, S::VoucherProtected, 1.0);
    S::setSetting(wb, S::VoucherPassword,
                  password.isEmpty() ? CellValue() : CellValue::number(layout::protection::encodePassword(password.toInt())));
    S::setSetting(wb, S::VoucherProtectedRow, double(endRow));
}

bool unprotectVoucherSheet(sheet::Workbook& wb, const QString& password) {
    sheet::Worksheet& ws = voucherSheet(wb);
    S::settingsSheet(wb);
    try {
        // A refused password ends here, before any setting is cleared. After success the stored
        // end row stays as it was; only the flag and the password are emptied.
        ws.Unprotect(password);
    } catch (const sheet::SheetError&) {
        return false;
    }
    S::setSetting(wb, S::VoucherProtected, CellValue());
    S::setSetting(wb, S::VoucherPassword, CellValue());
    return true;
}

ProtectResult applyProtection(const ProtectRequest& q) {
    ProtectResult result;
    if (q.choice == ProtectChoice::None) return result;
    auto tell = [&q](const QString& text) {
        q.talk.tell(text, ui::vbOKOnly | ui::vbSystemModal);
    };
    int row = 0;
    if (q.choice == ProtectChoice::Row) {
        double value = 0;
        if (!vb::parseNumber(q.rowText, &value)) {
            tell(QStringLiteral("行数输入值应为数值"));
            return result;
        }
        // Written as a negated range test so that a NaN is refused too. The check precedes
        // rounding, so 9.6 is rejected although it would round to 10.
        if (!(value >= kLowestRow && value <= kHighestRow)) {
            tell(QStringLiteral("行数输入值超限,太大或太小（数值范围要求10-60000之间。"));
            return result;
        }
        row = int(vb::Round(value));
    }
    if (!layout::protection::validPassword(q.password)) {
        tell(kPasswordForm);
        return result;
    }
    // A CommandStop thrown in here skips the remaining steps, so done stays false in the returned
    // result.
    ui::runCommand([&] {
        sheet::Workbook* wb = q.workbook;
        if (!wb) throw ui::CommandStop(QStringLiteral("提示：没有打开的账套文件。"));
        sheet::Worksheet& ws = voucherSheet(*wb);
        // Removal must leave before the ProtectContents check below, which would stop on the very
        // protection it is meant to lift.
        if (q.choice == ProtectChoice::Remove) {
            if (!unprotectVoucherSheet(*wb, q.password)) throw ui::CommandStop(kWrongPassword);
            result.done = true;
            tell(QStringLiteral("解除凭证表保护完成"));
            return;
        }
        if (q.choice == ProtectChoice::Period) {
            row = periodEndRow(ws, q.year, q.month);
            // Row 0 means no line was found; going on would ask for rows 1 to 0 to be locked.
            if (row == 0)
                throw ui::CommandStop(QStringLiteral("提示：凭证表第 10 行以下没有 %1年%2月 的凭证行，无法确定保护的结束行，未设置保护。"
                                                     "请选择有凭证的期间，或按行设置保护。")
                                          .arg(q.year)
                                          .arg(q.month));
        }
        if (ws.ProtectContents())
            throw ui::CommandStop(QStringLiteral("提示：凭证表已经设置了工作表保护（不是在本窗口设置的），无法更改其保护范围，未作任何改变。"
                                                 "请先撤销凭证表的工作表保护后再设置。"));
        protectVoucherSheet(*wb, row, q.password);
        result.done = true;
        result.endRow = row;
        tell(QStringLiteral("设置凭证表保护完成"));
    });
    return result;
}

} // namespace setup
