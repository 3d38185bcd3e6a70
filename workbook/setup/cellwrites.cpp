/*
 * Helpers for commands that change an account set: find a sheet, refuse locked rows, and write
 * back only what differs. The refusals throw ui::CommandStop with a message saying nothing was
 * changed, so a command has to call them before its first write. writeChanged() then compares the
 * values read with those wanted and touches only the differing cells.
 */
#include "workbook/setup/cellwrites.h"

#include "platform/ui/core/errortrap.h"

#include "platform/vb/vb.h"


namespace setup {

sheet::Worksheet& requiredSheet(sheet::Workbook& wb, const QString& name) {
    sheet::Worksheet* ws = wb.findSheet(name);
    if (!ws) throw ui::CommandStop(QStringLiteral("提示：当前账套文件中找不到工作表【%1】，未作任何改变。").arg(name));
    return *ws;
}

int writeChanged(sheet::Worksheet& ws, int firstRow, const ColumnEdit& e) {
    int written = 0;
    // Rows that only one of the two vectors holds are left alone.
    const int n = int(std::min(e.before.size(), e.after.size()));
    for (int i = 0; i < n;) {
        if (e.before[std::size_t(i)] == e.after[std::size_t(i)]) { ++i; continue; }
        // Extends the run from i to the last differing neighbour j. With firstRow 3, before 1, 2,
        // 3, 4 and after 1, 5, 6, 4, i is 1 and j is 2: sheet rows 4 and 5 go out as one block and
        // count as 2.
        int j = i;
        while (j + 1 < n && !(e.before[std::size_t(j + 1)] == e.after[std::size_t(j + 1)])) ++j;
        if (i == j) {
            // a changed cell standing alone (most of them): one value costs far less than a block
            ws.Cells(firstRow + i, e.column).setValue(e.after[std::size_t(i)]);
        } else {
            sheet::Block b(j - i + 1, 1);
            for (int k = i; k <= j; ++k) b(k - i + 1, 1) = e.after[std::size_t(k)];
            ws.RangeOf(ws.Cells(firstRow + i, e.column), ws.Cells(firstRow + j, e.column)).setValues(b);
        }
        written += j - i + 1;
        i = j + 1;
    }
    return written;
}

int writeChanged(sheet::Worksheet& ws, int firstRow, const std::vector<ColumnEdit>& edits) {
    int written = 0;
    for (const ColumnEdit& e : edits) written += writeChanged(ws, firstRow, e);
    return written;
}

double leadingNumber(const sheet::CellValue& v) {
    if (v.isNumber()) return v.asNumber();
    if (v.isText()) return vb::Val(v.asText());
    return 0;
}

} // namespace setup

#include "platform/ui/core/errortrap.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/voucherprotection.h"

namespace setup {

void refuseLockedVoucherRows(sheet::Workbook& wb, const std::vector<int>& rows, int column, const QString& what) {
    if (rows.empty()) return;
    const layout::protection::State state = layout::protection::readState(wb);
    // The rows ascend, so the first one alone decides whether any lies in the protected part. For
    // the message, the loop keeps the last row still inside: rows 5, 9 and 40 with an end row of
    // 20 are reported as 5 to 9.
    if (state.flagged && rows.front() <= state.endRow) {
        int last = rows.front();
        for (int r : rows) if (r <= state.endRow) last = r;
        throw ui::CommandStop(QStringLiteral("提示：凭证表第 1 至 %1 行设置了数据保护，%2要修改的第 %3 至 %4 行在保护区域内，"
                                             "凭证表未作任何修改。请先在 软件设置 › 凭证表保护 中取消保护后再操作。")
                                  .arg(state.endRow)
                                  .arg(what)
                                  .arg(rows.front())
                                  .arg(last));
    }
    sheet::Worksheet* ws = wb.findSheet(layout::kVoucherSheet);
    // Without the sheet, or without protection on it, there is no lock to check and the command
    // goes on.
    if (!ws || !ws->ProtectContents()) return;
    // Looks at each target cell, since locked and unlocked cells can alternate in a column; the
    // first locked one stops the command.
    for (int r : rows)
        if (ws->Cells(r, column).Locked())
            throw ui::CommandStop(QStringLiteral("提示：凭证表已被保护，%1要修改的 %2%3 单元格处于锁定状态，凭证表未作任何修改。"
                                                 "请先撤销凭证表的工作表保护后再操作。")
                                      .arg(what, sheet::columnName(column))
                                      .arg(r));
}

} // namespace setup
