/*
 * Builds the account picker list in two stages: pickerEntries turns a block of chart cells into
 * entries without touching the workbook, and rebuildPickerList reads that block, clears the old
 * list and writes the entries. Position carries meaning throughout: entry i stands for chart row i
 * + 3 and goes to list row i + 2. A chart row without a usable level therefore stays as an empty
 * slot instead of being dropped.
 */
#include "workbook/setup/pickerlist.h"

#include "accounting/chart.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"

#include <algorithm>
#include <cmath>

namespace setup {

using sheet::CellValue;

namespace {

// The level of a B cell: a whole number (or text spelling one), else 0.
int levelOf(const CellValue& v) {
    double d = 0;
    // The bound of 99 keeps the conversion to int in range; 2.5, 0 and text that is no number all
    // give 0.
    if (layout::isBlank(v) || !readers::cellNumber(v, &d) || d != std::floor(d) || d < 1 || d > 99) return 0;
    return int(d);
}

// The old list is cleared down to this row at least.
constexpr int kListClearRow = 6000;

} // namespace

std::vector<std::optional<PickerEntry>> pickerEntries(const sheet::Block& chart, const PickerListOptions& options) {
    std::vector<std::pair<int, QString>> levels;
    std::vector<CellValue> codes;
    const int last = std::min(chart.rows(), options.lastChartRow);
    for (int r = layout::kFirstDataRow; r <= last; ++r) {
        const CellValue& code = chart(r, layout::ccCode);
        if (layout::isBlank(code)) break;
        int level = levelOf(chart(r, layout::ccLevel));
        // A level that is too deep is carried on as 0, not skipped, so levels, codes and chart
        // rows keep the same index.
        if (level > options.maxLevel) level = 0;
        levels.emplace_back(level, layout::cellText(chart(r, layout::ccName)));
        codes.push_back(code);
    }
    const std::vector<std::optional<QString>> full = accounting::fullNames(levels);
    std::vector<std::optional<PickerEntry>> out(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (!full[i]) continue;
        PickerEntry e;
        e.code = codes[i];
        e.name = levels[i].second;
        e.fullName = *full[i];
        e.codeAndFullName = accounting::codeWithFullName(readers::codeText(codes[i]), e.fullName);
        out[i] = std::move(e);
    }
    return out;
}

int rebuildPickerList(sheet::Workbook& wb, const PickerListOptions& options) {
    sheet::Worksheet* chart = wb.findSheet(layout::kChartSheet);
    if (!chart) throw sheet::SheetError(QStringLiteral("找不到工作表【%1】，无法生成科目选择列表。").arg(layout::kChartSheet));
    sheet::Worksheet* list = wb.findSheet(layout::kLookupSheet);
    if (!list) throw sheet::SheetError(QStringLiteral("找不到工作表【%1】（科目选择列表），请先修复账套文件。").arg(layout::kLookupSheet));
    const int chartRows = std::min(chart->UsedRange().RowsCount(), options.lastChartRow);
    // The range starts at row 1 so that block rows equal sheet rows, as pickerEntries expects.
    const sheet::Block block = chart->RangeOf(chart->Cells(1, 1), chart->Cells(std::max(chartRows, 1), layout::ccName)).Values();
    const std::vector<std::optional<PickerEntry>> entries = pickerEntries(block, options);

    // Clearing waits until the entries are decided, so an exception while reading the chart leaves
    // the old list in place.
    const int clearTo = std::max(kListClearRow, list->UsedRange().RowsCount());
    list->RangeOf(list->Cells(2, 1), list->Cells(clearTo, 4)).ClearContents();
    if (entries.empty()) return 0;
    sheet::Block out(int(entries.size()), 4);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i]) continue;
        const int r = int(i) + 1;
        out(r, 1) = entries[i]->code;
        out(r, 2) = CellValue::text(entries[i]->name);
        out(r, 3) = CellValue::text(entries[i]->fullName);
        out(r, 4) = CellValue::text(entries[i]->codeAndFullName);
    }
    list->RangeOf(list->Cells(2, 1), list->Cells(1 + out.rows(), 4)).setValues(out);
    // The count includes the rows left empty for unusable levels.
    return out.rows();
}

} // namespace setup
