/*
 * Finds a run of grouped rows from any row in it or from its summary row, and hides or shows that
 * run. No group is stored: groupAt derives one each time from the rows' outline levels, and
 * setGroupCollapsed takes that result and records the state on the summary row.
 */
#include "platform/sheetwindow/outline.h"

#include <algorithm>

namespace sheetwindow {

using namespace sheet;

namespace {
// A row that is not stored counts as level 0, so it ends any group next to it.
int levelOf(const Worksheet* ws, int r) {
    const Row* row = ws->cells.row(r);
    return row ? row->outline : 0;
}
}

std::optional<OutlineGroup> groupAt(const Worksheet* ws, int row, int level) {
    if (row < 1 || row > kMaxRows) return std::nullopt;
    // With level 0 a grouped row yields its own group, even if it also summarises a deeper one; to
    // reach that one the caller passes the deeper level.
    int lv = level > 0 ? level : levelOf(ws, row);
    int probe = row;
    if (lv == 0 || levelOf(ws, row) < lv) {
        // the summary row next to a group
        const int next = ws->OutlineSummaryRowBelow() ? row - 1 : row + 1;
        if (next < 1 || next > kMaxRows) return std::nullopt;
        const int nl = levelOf(ws, next);
        // Only a neighbour deeper than this row makes it a summary row. With summaries below, rows
        // 2 to 4 at level 1 and row 5 at level 0, asking for row 5 probes row 4 and gives rows 2
        // to 4 with summary row 5.
        if (nl == 0 || nl <= levelOf(ws, row)) return std::nullopt;
        if (lv == 0) lv = levelOf(ws, row) + 1;
        if (nl < lv) return std::nullopt;
        probe = next;
    }
    OutlineGroup g;
    g.level = lv;
    g.first = g.last = probe;
    while (g.first > 1 && levelOf(ws, g.first - 1) >= lv) --g.first;
    while (g.last < kMaxRows && levelOf(ws, g.last + 1) >= lv) ++g.last;
    // Zero when the run reaches the edge of the sheet and leaves no room for a summary row;
    // callers test for it before using the row.
    g.summaryRow = ws->OutlineSummaryRowBelow() ? (g.last < kMaxRows ? g.last + 1 : 0) : (g.first > 1 ? g.first - 1 : 0);
    return g;
}

void setGroupCollapsed(Worksheet* ws, const OutlineGroup& g, bool collapsed) {
    if (collapsed) {
        for (int r = g.first; r <= g.last; ++r) ws->cells.obtainRow(r).hidden = true;
    } else {
        for (int r = g.first; r <= g.last; ++r) {
            Row& row = ws->cells.obtainRow(r);
            row.hidden = false;
            // a nested group marked collapsed keeps its rows hidden
            if (row.outline > g.level) {
                // For level 1 on rows 2 to 6, with rows 3 and 4 at level 2 and row 5 their
                // collapsed summary, expanding shows rows 2, 5 and 6 and leaves 3 and 4 hidden.
                auto inner = groupAt(ws, r, g.level + 1);
                if (inner && inner->summaryRow > 0) {
                    const Row* s = ws->cells.row(inner->summaryRow);
                    if (s && s->collapsed) row.hidden = true;
                }
            }
        }
    }
    if (g.summaryRow > 0) ws->cells.obtainRow(g.summaryRow).collapsed = collapsed;
    ws->markOutlineChanged();
}

int maxRowOutlineLevel(const Worksheet* ws) {
    int m = 0;
    // Gives 0 when no stored row is grouped.
    ws->cells.forEachRow([&](int, const Row& row) { m = std::max(m, int(row.outline)); });
    return m;
}

} // namespace sheetwindow
