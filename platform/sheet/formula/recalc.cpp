// Recalculation order: a dependency graph between formula cells, ordered by an iterative
// strongly-connected-components walk so that chains of any length and cycles are handled without
// recursion.

#include "platform/sheet/formula/program.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace sheet::formula {

namespace {

// Formula cells of one sheet by column, each column sorted by row.
struct SheetIndex {
    // Row comes first in the pair, so a plain sort orders the column by row and a lower_bound on
    // (row, -1) can search it.
    std::map<int, std::vector<std::pair<int, int>>> byCol; // col -> (row, cell index)
};

// Appends the valid ranges the formula reads, first its own references, then by recursion those
// inside the defined names it uses. Duplicates and overlaps stay in, since the caller copes with
// repeated edges.
void collectRanges(const Formula& f, const CellPos& at, EvalContext& ctx, int depth, std::vector<Range>* out) {
    for (const Ref& r : f.references()) {
        const Range rg = resolveRef(r, at, ctx);
        if (rg.isValid()) out->push_back(rg);
    }
    // Names may refer to each other in a ring, so the descent stops here; at depth 16 a formula's
    // direct references are still gathered, its names are not followed.
    if (depth >= 16) return;
    for (const QString& qualified : f.names()) {
        int sheet = at.sheet;
        QString name = qualified;
        const int bang = static_cast<int>(qualified.lastIndexOf(u'!'));
        if (bang >= 0) {
            sheet = ctx.findSheet(qualified.left(bang));
            name = qualified.mid(bang + 1);
            if (sheet < 0) continue;
        }
        // The name's formula is resolved from the reading cell `at`, not from a place of its own,
        // so relative references in it shift with the reader.
        if (const Formula* nf = ctx.definedName(name, sheet)) collectRanges(*nf, at, ctx, depth + 1, out);
    }
}

} // namespace

// Every cell's index lands in `order` exactly once, precedents before their readers. With A1
// reading B1, B1 reading A1 and C1 reading A1, the first two form one component marked in inCycle;
// C1 follows them unmarked, as it only reads the cycle.
RecalcPlan planRecalc(const std::vector<FormulaCell>& cells, EvalContext& ctx) {
    const int n = static_cast<int>(cells.size());
    std::unordered_map<int, SheetIndex> sheets;
    for (int i = 0; i < n; ++i) sheets[cells[i].pos.sheet].byCol[cells[i].pos.col].push_back({cells[i].pos.row, i});
    for (auto& [s, idx] : sheets)
        for (auto& [c, v] : idx.byCol) std::sort(v.begin(), v.end());

    // Edges i -> j: cell i reads formula cell j. Built as (from, to) pairs, then packed.
    std::vector<std::pair<int, int>> edges;
    // A cell reading itself forms a component of one, which would pass for acyclic, so it is noted
    // apart from the edges.
    std::vector<char> selfLoop(static_cast<size_t>(n), 0);
    std::vector<Range> ranges;
    for (int i = 0; i < n; ++i) {
        if (!cells[i].formula) continue;
        ranges.clear();
        collectRanges(*cells[i].formula, cells[i].pos, ctx, 0, &ranges);
        for (const Range& r : ranges) {
            auto sit = sheets.find(r.sheet);
            if (sit == sheets.end()) continue;
            auto& byCol = sit->second.byCol;
            for (auto cit = byCol.lower_bound(r.col1); cit != byCol.end() && cit->first <= r.col2; ++cit) {
                const auto& col = cit->second;
                // Cell indices start at 0, so -1 sorts before every entry of row1 and none of that
                // row is skipped.
                auto it = std::lower_bound(col.begin(), col.end(), std::make_pair(r.row1, -1));
                for (; it != col.end() && it->first <= r.row2; ++it) {
                    if (it->second == i) selfLoop[static_cast<size_t>(i)] = 1;
                    else edges.push_back({i, it->second});
                }
            }
        }
    }
    // Counts are kept one place up, then summed. Edges (0,1), (0,2), (2,1) over three cells give
    // 0,2,0,1 and then 0,2,2,3: cell 0 owns adj[0..1], cell 1 nothing, cell 2 adj[2].
    std::vector<int> start(static_cast<size_t>(n) + 1, 0);
    for (const auto& e : edges) ++start[static_cast<size_t>(e.first) + 1];
    for (int i = 0; i < n; ++i) start[static_cast<size_t>(i) + 1] += start[static_cast<size_t>(i)];
    std::vector<int> adj(edges.size());
    {
        // A copy moves forward as edges are placed; `start` itself must stay intact for the walk
        // below.
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (const auto& e : edges) adj[static_cast<size_t>(fill[static_cast<size_t>(e.first)]++)] = e.second;
    }
    edges.clear();
    edges.shrink_to_fit();

    // Tarjan's algorithm with an explicit stack. Components come out precedents first.
    RecalcPlan plan;
    plan.order.reserve(static_cast<size_t>(n));
    plan.inCycle.assign(static_cast<size_t>(n), 0);
    std::vector<int> index(static_cast<size_t>(n), -1), low(static_cast<size_t>(n), 0);
    std::vector<char> onStack(static_cast<size_t>(n), 0);
    std::vector<int> sccStack;
    std::vector<std::pair<int, int>> work; // (node, next edge position)
    int counter = 0;
    for (int root = 0; root < n; ++root) {
        if (index[static_cast<size_t>(root)] >= 0) continue;
        work.push_back({root, start[static_cast<size_t>(root)]});
        index[static_cast<size_t>(root)] = low[static_cast<size_t>(root)] = counter++;
        sccStack.push_back(root);
        onStack[static_cast<size_t>(root)] = 1;
        while (!work.empty()) {
            // Both names refer into `work`, and the push_back below may reallocate it. So pos is
            // advanced before the push, and neither is used after it until the next turn fetches
            // them again.
            auto& [v, pos] = work.back();
            const size_t sv = static_cast<size_t>(v);
            if (pos < start[sv + 1]) {
                const int w = adj[static_cast<size_t>(pos++)];
                const size_t sw = static_cast<size_t>(w);
                if (index[sw] < 0) {
                    index[sw] = low[sw] = counter++;
                    sccStack.push_back(w);
                    onStack[sw] = 1;
                    work.push_back({w, start[sw]});
                } else if (onStack[sw]) {
                    // A cell off the stack belongs to a component already put in the order;
                    // letting it lower `low` would merge separate components.
                    low[sv] = std::min(low[sv], index[sw]);
                }
                continue;
            }
            // Nothing below v reaches an earlier cell still on the stack, so v and all above it
            // there form one component.
            if (low[sv] == index[sv]) {
                const size_t first = sccStack.size();
                size_t k = first;
                int w;
                do {
                    w = sccStack[--k];
                    onStack[static_cast<size_t>(w)] = 0;
                } while (w != v);
                const bool cyclic = first - k > 1 || selfLoop[sv];
                for (size_t j = k; j < first; ++j) {
                    plan.order.push_back(sccStack[j]);
                    if (cyclic) plan.inCycle[static_cast<size_t>(sccStack[j])] = 1;
                }
                sccStack.resize(k);
            }
            // v refers to the entry about to be popped, so its value is copied first.
            const int done = v;
            work.pop_back();
            if (!work.empty()) {
                const size_t parent = static_cast<size_t>(work.back().first);
                // Does what a return from recursion would: the parent can reach whatever its
                // finished child reached.
                low[parent] = std::min(low[parent], low[static_cast<size_t>(done)]);
            }
        }
    }
    return plan;
}

// Each value is stored before the next cell is evaluated, so later cells can read it if `store`
// writes where ctx looks. Cells in a cycle get kCircularError without being evaluated, and cells
// without a formula get the Name error.
void recalculate(const std::vector<FormulaCell>& cells, EvalContext& ctx,
                 const std::function<void(int index, const CellValue& value)>& store) {
    const RecalcPlan plan = planRecalc(cells, ctx);
    for (int i : plan.order) {
        const FormulaCell& c = cells[static_cast<size_t>(i)];
        if (plan.inCycle[static_cast<size_t>(i)] || !c.formula) {
            store(i, CellValue::error(c.formula ? kCircularError : ErrorCode::Name));
            continue;
        }
        store(i, evaluate(*c.formula, c.pos, ctx));
    }
}

} // namespace sheet::formula
