/*
 * Finds the user's rows in the asset register, then reads or clears them. Both operations take
 * their rows from assetRows and their columns from kTypedColumns, so they cover the same cells and
 * skip the formula columns between the two spans.
 */
#include "sheetlayout/assetregister.h"

#include "platform/sheet/model.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"

namespace layout {

namespace {

// The columns the user types; N-R between them are the register's formulas.
struct Span {
    int first, last;
};
constexpr Span kTypedColumns[] = {{faNumber, faLocation}, {faDebitName, faUserLast}};

} // namespace

int assetTotalRow(const sheet::Worksheet& ws) {
    const int last = ws.cells.maxRow();
    // Starts below the first asset row, so that row is never taken for the total.
    for (int r = kAssetCarrierRow + 1; r <= last; ++r) {
        const sheet::CellValue v = ws.valueAt(r, faName);
        if (v.isText() && v.asText().trimmed() == QStringLiteral("合计")) return r;
    }
    return 0;
}

AssetRows assetRows(const sheet::Worksheet& ws) {
    const int total = assetTotalRow(ws);
    // With 合计 in row 20 the last asset row is 19.
    return {kAssetCarrierRow, total ? total - 1 : ws.cells.maxRow()};
}

AssetRegister readAssetRegister(const sheet::Worksheet& ws) {
    AssetRegister out;
    const AssetRows rows = assetRows(ws);
    for (int r = rows.first; r <= rows.last; ++r) {
        bool typed = false;
        for (const Span& s : kTypedColumns)
            for (int c = s.first; c <= s.last && !typed; ++c) typed = !isBlank(ws.valueAt(r, c));
        if (typed) out.rows.push_back(r);
    }
    out.date = ws.valueAt(kAssetDateRow, kAssetDateColumn);
    return out;
}

void clearAssetRegister(sheet::Worksheet& ws) {
    const sheet::Protection kept = ws.protection();
    if (kept.on) ws.Unprotect(kFixedAssetPassword);
    struct Reprotect {
        sheet::Worksheet& ws;
        const sheet::Protection& p;
        // Runs on every way out, an exception while clearing included, so a register that was
        // protected does not stay open. A sheet that had no protection gets none.
        ~Reprotect() {
            if (p.on) ws.restoreProtection(p);
        }
    } reprotect{ws, kept};
    const AssetRows rows = assetRows(ws);
    if (rows.last >= rows.first)
        for (const Span& s : kTypedColumns) sheet::Range(&ws, {rows.first, s.first, rows.last, s.last}).ClearContents();
    ws.Cells(kAssetDateRow, kAssetDateColumn).ClearContents();
}

} // namespace layout
