/*
 * Finds the accounts of the chart sheet that are in use and writes the result to its mark column.
 * writeUsedMarks loads the code structure, reads both sheets, gathers the voucher codes with
 * usedCodes and passes them to decideUsedMarks, which builds the column before and after without
 * touching a sheet. Codes are compared through readers::codeKey, and the level lengths from the
 * structure decide which ancestors are marked, so the structure must be loaded first.
 */
#include "workbook/setup/usedmarks.h"

#include "sheetlayout/codestructure.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"

namespace setup {

using sheet::CellValue;

const QString kUsedMarksNotice = QStringLiteral("本功能是对科目设置表中已使用过的科目进行标记，方便用户知道哪些科目已经使用过不可以删除或修改，哪些科目一直未使用过可以删除。") + QStringLiteral("\r\n") + QStringLiteral("检测结果将标记在科目设置表的AA列中。");
const QString kUsedMarksHeader = QStringLiteral("当前科目是否已使用") + QStringLiteral("\r\n") + QStringLiteral("（请使用软件刷新）");

QSet<QString> usedCodes(const readers::SheetColumns& vouchers, int first, int last) {
    QSet<QString> keys;
    // Both ends are included; a last row below the first gives an empty set.
    for (int r = first; r <= last; ++r) {
        const CellValue& code = vouchers.at(r, layout::vcCode);
        if (!layout::isBlank(code)) keys.insert(readers::codeKey(code));
    }
    return keys;
}

ColumnEdit decideUsedMarks(const readers::SheetColumns& chart, const QSet<QString>& used, const QMap<int, int>& levelNumbers) {
    ColumnEdit e;
    e.column = layout::ccUsedNote;
    const int first = layout::kFirstDataRow;
    for (int r = first; r <= chart.rows(); ++r) e.before.push_back(chart.at(r, layout::ccUsedNote));
    // Starting from a copy lets skipped rows keep their mark. Index 0 stands for the first data
    // row in both lists.
    e.after = e.before;

    auto skipped = [](const CellValue& code) {
        if (layout::isBlank(code)) return true;
        double n = 0;
        return readers::cellNumber(code, &n) && n == 0;
    };
    // accounts used themselves, and every ancestor of theirs by the code's level lengths
    QSet<QString> marked;
    for (int r = first; r <= chart.rows(); ++r) {
        const CellValue& code = chart.at(r, layout::ccCode);
        if (skipped(code)) continue;
        const bool direct = used.contains(readers::codeKey(code)) || !layout::isBlank(chart.at(r, layout::ccOpenDebit)) ||
                            !layout::isBlank(chart.at(r, layout::ccOpenCredit));
        if (!direct) continue;
        const QString text = readers::codeText(code).trimmed();
        marked.insert(readers::codeKey(text));
        // The map iterates its lengths in ascending order and stops before the code's own length.
        // With lengths 4, 6 and 8, the code 10010203 adds 1001 and 100102.
        for (auto it = levelNumbers.constBegin(); it != levelNumbers.constEnd() && it.key() < text.size(); ++it)
            marked.insert(readers::codeKey(text.left(it.key())));
    }
    // A second pass is needed because a parent usually stands above the child that marks it. Rows
    // not in the set get an empty cell, which removes an outdated mark.
    for (int r = first; r <= chart.rows(); ++r) {
        const CellValue& code = chart.at(r, layout::ccCode);
        if (skipped(code)) continue;
        e.after[std::size_t(r - first)] = marked.contains(readers::codeKey(code)) ? CellValue::text(kUsedMark) : CellValue();
    }
    return e;
}

UsedMarksResult writeUsedMarks(const UsedMarksRequest& request) {
    UsedMarksResult res;
    res.lastVoucherRow = request.lastVoucherRow;
    try {
        if (!request.workbook) throw ui::CommandStop(QStringLiteral("提示：没有打开的账套文件。"));
        sheet::Workbook* wb = request.workbook;
        sheet::Worksheet* chart = &requiredSheet(*wb, layout::kChartSheet);
        chart->Activate();
        sheet::Worksheet* vouchers = &requiredSheet(*wb, layout::kVoucherSheet);
        if (res.lastVoucherRow < layout::kFirstDataRow) res.lastVoucherRow = layout::kFirstDataRow;
        // The structure is placed in the result before it is filled, so the caller receives it
        // even if a later step stops.
        layout::readCodeStructure(*wb, res.codeStructure.emplace());
        const readers::SheetColumns lines(*vouchers, {layout::vcCode});
        const readers::SheetColumns accounts(*chart, {layout::ccCode, layout::ccOpenDebit, layout::ccOpenCredit, layout::ccUsedNote});
        const ColumnEdit marks =
            decideUsedMarks(accounts, usedCodes(lines, layout::kFirstDataRow, res.lastVoucherRow), res.codeStructure->levelNumber);
        writeChanged(*chart, layout::kFirstDataRow, marks);
        const sheet::Range head = chart->Cells(layout::kHeaderRow, layout::ccUsedNote);
        if (head.Value2() != CellValue::text(kUsedMarksHeader)) head.setValue(CellValue::text(kUsedMarksHeader));
    } catch (...) {
        // The message is for display, while the exception itself is kept so the caller can raise
        // it again.
        res.stop = ui::caughtStop().message;
        res.error = std::current_exception();
    }
    return res;
}

} // namespace setup
