#include "platform/sheet/calc.h"

#include "platform/sheet/model.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <unordered_map>

namespace sheet {

using formula::FormulaCell;

namespace {

// Ranges longer or wider than this are kept in a per-sheet list instead of the column buckets,
// so that a point query never walks a long stretch of rows.
constexpr int kLongRows = 64;
constexpr int kWideCols = 16;
// A manual-mode backlog longer than this is replaced by "everything is dirty".
constexpr std::size_t kMaxDirtyAreas = 100000;

struct Slot {
    QString text;
    int row = 0, col = 0;
    std::shared_ptr<const formula::Formula> f;
};

struct SharedMaster {
    QString text;
    int row = 0, col = 0;
    std::shared_ptr<const formula::Formula> f;
};

struct SheetCache {
    std::vector<Slot> parsedSlots;
    std::unordered_map<int, Slot> lastInColumn;  // the formula parsed last in each column
    std::unordered_map<int, int> masterRec;     // si -> index into Worksheet::formulas
    std::size_t mastersFor = std::size_t(-1);   // formulas.size() when masterRec was built
    std::unordered_map<int, SharedMaster> masters;
};

struct Entry { int r1, r2, node; };
struct Bucket {
    std::vector<Entry> e;   // sorted by r1
    int maxLen = 0;         // longest r2 - r1 in the bucket
};

} // namespace

struct CalcEngine::Impl {
    explicit Impl(Workbook& w) : wb(w) {}
    Workbook& wb;
    formula::FormulaCache cache;
    std::unordered_map<const Worksheet*, SheetCache> sheets;
    QHash<QString, std::shared_ptr<const formula::Formula>> names;

    // dependency graph
    bool graphValid = false;
    std::vector<FormulaCell> cells;                               // dead when formula == nullptr
    std::vector<std::map<int, std::vector<std::pair<int, int>>>> nodeByCol;   // sheet: col -> (row, node)
    std::vector<std::map<int, Bucket>> byCol;                    // sheet: col -> precedent bucket
    std::vector<std::vector<std::pair<formula::Range, int>>> wide;  // sheet: long ranges

    // changes since the last recalculation
    std::vector<std::pair<const Worksheet*, Area>> dirty;
    bool allDirty = false;
    bool formulasTouched = false;   // formulas written or removed since the graph was last brought up to date

    const formula::Formula* parsed(const Worksheet* ws, int r, int c);
    void buildGraph();
    void addNode(int sheet, int r, int c, const formula::Formula* f);
    void removeNode(int sheet, int r, int c);
    void addDeps(int node, formula::EvalContext& ctx);
    template <class F> void dependents(int sheet, const Area& a, F&& f) const;
    template <class F> void nodesIn(int sheet, const Area& a, F&& f) const;
    void run(const std::vector<FormulaCell>& list);
};

namespace {

class BookContext : public formula::EvalContext {
public:
    BookContext(Workbook& wb, CalcEngine::Impl& impl) : wb_(wb), impl_(impl), extents_(wb.sheets_.size(), {-1, -1}) {}

    CellValue cell(int sheet, int row, int col) override {
        if (sheet < 0 || sheet >= int(wb_.sheets_.size())) return {};
        const Worksheet* ws = wb_.sheets_[std::size_t(sheet)].get();
        const Cell* c = ws->cells.cell(row, col);
        return c ? ws->valueOf(*c) : CellValue();
    }
    int findSheet(const QString& name) override {
        Worksheet* ws = wb_.findSheet(name);
        return ws ? wb_.indexOf(ws) : -1;
    }
    void usedExtent(int sheet, int* lastRow, int* lastCol) override {
        if (sheet < 0 || sheet >= int(wb_.sheets_.size())) { *lastRow = *lastCol = 0; return; }
        auto& e = extents_[std::size_t(sheet)];
        if (e.first < 0) {
            int lr = 0, lc = 0;
            wb_.sheets_[std::size_t(sheet)]->cells.forEachRow([&](int r, const Row& row) {
                if (row.cells.empty()) return;
                lr = r;
                lc = std::max(lc, int(row.cells.back().col));
            });
            e = {lr, lc};
        }
        *lastRow = e.first;
        *lastCol = e.second;
    }
    void forEachCell(const formula::Range& r, const std::function<bool(int, int, const CellValue&)>& f) override {
        if (r.sheet < 0 || r.sheet >= int(wb_.sheets_.size())) return;
        const Worksheet* ws = wb_.sheets_[std::size_t(r.sheet)].get();
        ws->cells.forEachCellIn(r.row1, r.col1, r.row2, r.col2, [&](int row, const Cell& c) { return f(row, c.col, ws->valueOf(c)); });
    }
    const formula::Formula* definedName(const QString& name, int sheet) override {
        const Worksheet* scope = sheet >= 0 && sheet < int(wb_.sheets_.size()) ? wb_.sheets_[std::size_t(sheet)].get() : nullptr;
        const DefinedName* n = wb_.findName(name, scope);
        if (!n) return nullptr;
        auto it = impl_.names.constFind(n->refersTo);
        if (it == impl_.names.constEnd())
            it = impl_.names.insert(n->refersTo, std::make_shared<const formula::Formula>(
                                                     formula::Formula::parse('=' + n->refersTo, formula::Notation::A1, 1, 1)));
        return it.value().get();
    }
    bool date1904() const override { return wb_.Date1904(); }

private:
    Workbook& wb_;
    CalcEngine::Impl& impl_;
    std::vector<std::pair<int, int>> extents_;
};

bool intersects(const formula::Range& g, const Area& a) {
    return g.row1 <= a.r2 && g.row2 >= a.r1 && g.col1 <= a.c2 && g.col2 >= a.c1;
}

} // namespace

namespace {

bool isAsciiLetter(QChar ch) { return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z'); }
bool isIdentChar(QChar ch) { return ch.isLetterOrNumber() || ch == u'_' || ch == u'.'; }

// True when `cur` is `prev` with every relative row number moved by dr and everything else the
// same, so that both have one R1C1 form (a column filled down, read from a file). A plain text
// walk: anything it is not sure about answers false, and the formula is parsed as usual.
bool shiftedRowCopy(const QString& prev, const QString& cur, int dr) {
    const int n = int(prev.size()), m = int(cur.size());
    int i = 0, j = 0;
    bool quoted = false;
    while (i < n && j < m) {
        const QChar a = prev[i];
        if (a == u'"') quoted = !quoted;
        if (!quoted && a.isDigit() && i > 0 && (isAsciiLetter(prev[i - 1]) || prev[i - 1] == u'$')) {
            // the letters (and $) before the digits must be a column of 1-3 letters
            int k = i - 1;
            const bool absolute = prev[k] == u'$';
            if (absolute) --k;
            int letters = 0;
            while (k >= 0 && isAsciiLetter(prev[k])) { --k; ++letters; }
            if (k >= 0 && prev[k] == u'$') --k;
            if (letters < 1 || letters > 3 || (k >= 0 && (isIdentChar(prev[k]) || prev[k] == u'!' ))) return false;
            // a row has at most 7 digits: longer runs are no row, and are not summed
            int i2 = i, j2 = j;
            while (i2 < n && prev[i2].isDigit()) ++i2;
            while (j2 < m && cur[j2].isDigit()) ++j2;
            if (j2 == j || i2 - i > 7 || j2 - j > 7) return false;
            int x = 0, y = 0;
            for (int k = i; k < i2; ++k) x = x * 10 + prev[k].digitValue();
            for (int k = j; k < j2; ++k) y = y * 10 + cur[k].digitValue();
            if (i2 < n && (prev[i2] == u'(' || isIdentChar(prev[i2]))) return false;
            if (absolute ? x != y : y - x != dr) return false;
            i = i2;
            j = j2;
            continue;
        }
        if (a != cur[j]) return false;
        ++i;
        ++j;
    }
    return i == n && j == m;
}

} // namespace

const formula::Formula* CalcEngine::Impl::parsed(const Worksheet* ws, int r, int c) {
    const std::uint32_t slot = ws->cells.formulaOf(r, c);
    if (!slot || slot > ws->formulas.size()) return nullptr;
    const std::size_t idx = slot - 1;
    const FormulaRec& rec = ws->formulas[idx];
    if (rec.kind == FormulaRec::DataTable) return nullptr;
    SheetCache& sc = sheets[ws];
    if (!rec.text.isEmpty()) {
        if (sc.parsedSlots.size() <= idx) sc.parsedSlots.resize(ws->formulas.size());
        Slot& s = sc.parsedSlots[idx];
        if (!s.f || s.row != r || s.col != c || s.text != rec.text) {
            Slot& last = sc.lastInColumn[c];
            if (last.f && last.row != r && shiftedRowCopy(last.text, rec.text, r - last.row)) s.f = last.f;
            else s.f = cache.get(rec.text, formula::Notation::A1, r, c);
            s.text = rec.text;
            s.row = r;
            s.col = c;
            last = s;
        }
        return s.f.get();
    }
    if (rec.kind != FormulaRec::Shared) return nullptr;
    // a shared child: the master's formula, read at the master's cell
    if (sc.mastersFor != ws->formulas.size()) {
        sc.masterRec.clear();
        for (std::size_t i = 0; i < ws->formulas.size(); ++i) {
            const FormulaRec& m = ws->formulas[i];
            if (m.kind == FormulaRec::Shared && !m.text.isEmpty()) sc.masterRec[m.si] = int(i);
        }
        sc.mastersFor = ws->formulas.size();
    }
    auto mi = sc.masterRec.find(rec.si);
    if (mi == sc.masterRec.end()) return nullptr;
    const FormulaRec& m = ws->formulas[std::size_t(mi->second)];
    Area ref;
    if (!parseArea(m.ref, &ref)) return nullptr;
    SharedMaster& sm = sc.masters[rec.si];
    if (!sm.f || sm.text != m.text || sm.row != ref.r1 || sm.col != ref.c1) {
        sm.f = cache.get(m.text, formula::Notation::A1, ref.r1, ref.c1);
        sm.text = m.text;
        sm.row = ref.r1;
        sm.col = ref.c1;
    }
    return sm.f.get();
}

void CalcEngine::Impl::addDeps(int node, formula::EvalContext& ctx) {
    const FormulaCell& fc = cells[std::size_t(node)];
    std::vector<formula::Range> ranges;
    std::vector<const formula::Formula*> stack{fc.formula};
    // references of the formula and of the names it reads (names may nest)
    for (int depth = 0; !stack.empty() && depth < 16; ++depth) {
        std::vector<const formula::Formula*> next;
        for (const formula::Formula* f : stack) {
            for (const formula::Ref& r : f->references()) {
                const formula::Range g = formula::resolveRef(r, fc.pos, ctx);
                if (g.isValid()) ranges.push_back(g);
            }
            for (const QString& q : f->names()) {
                int sheet = fc.pos.sheet;
                QString name = q;
                const int bang = int(q.lastIndexOf(u'!'));
                if (bang >= 0) { sheet = ctx.findSheet(q.left(bang)); name = q.mid(bang + 1); }
                if (sheet < 0) continue;
                if (const formula::Formula* nf = ctx.definedName(name, sheet)) next.push_back(nf);
            }
        }
        stack.swap(next);
    }
    for (const formula::Range& g : ranges) {
        const std::size_t s = std::size_t(g.sheet);
        if (s >= byCol.size()) continue;
        if (g.row2 - g.row1 >= kLongRows || g.col2 - g.col1 >= kWideCols) {
            wide[s].push_back({g, node});
            continue;
        }
        for (int c = g.col1; c <= g.col2; ++c) {
            Bucket& b = byCol[s][c];
            const Entry e{g.row1, g.row2, node};
            if (b.e.empty() || b.e.back().r1 <= e.r1) b.e.push_back(e);
            else b.e.insert(std::upper_bound(b.e.begin(), b.e.end(), e, [](const Entry& x, const Entry& y) { return x.r1 < y.r1; }), e);
            b.maxLen = std::max(b.maxLen, g.row2 - g.row1);
        }
    }
}

void CalcEngine::Impl::addNode(int sheet, int r, int c, const formula::Formula* f) {
    const int node = int(cells.size());
    cells.push_back({formula::CellPos{sheet, r, c}, f});
    auto& col = nodeByCol[std::size_t(sheet)][c];
    const std::pair<int, int> key{r, node};
    if (col.empty() || col.back().first < r) col.push_back(key);
    else col.insert(std::lower_bound(col.begin(), col.end(), key), key);
    BookContext ctx(wb, *this);
    addDeps(node, ctx);
}

void CalcEngine::Impl::removeNode(int sheet, int r, int c) {
    auto& byc = nodeByCol[std::size_t(sheet)];
    auto it = byc.find(c);
    if (it == byc.end()) return;
    auto& col = it->second;
    auto p = std::lower_bound(col.begin(), col.end(), std::make_pair(r, -1));
    while (p != col.end() && p->first == r) {
        cells[std::size_t(p->second)].formula = nullptr;   // its bucket entries are skipped from now on
        p = col.erase(p);
    }
}

void CalcEngine::Impl::buildGraph() {
    formulasTouched = false;
    cells.clear();
    const std::size_t n = wb.sheets_.size();
    nodeByCol.assign(n, {});
    byCol.assign(n, {});
    wide.assign(n, {});
    for (std::size_t s = 0; s < n; ++s) {
        const Worksheet* ws = wb.sheets_[s].get();
        if (ws->formulas.empty()) continue;
        ws->cells.forEachRow([&](int r, const Row& row) {
            for (const RowFormulas::Entry& e : row.formulas) {
                if (const formula::Formula* f = parsed(ws, r, e.col)) {
                    const int node = int(cells.size());
                    cells.push_back({formula::CellPos{int(s), r, e.col}, f});
                    nodeByCol[s][e.col].push_back({r, node});   // rows come in order
                }
            }
        });
    }
    BookContext ctx(wb, *this);
    for (int i = 0; i < int(cells.size()); ++i) addDeps(i, ctx);
    graphValid = true;
}

template <class F> void CalcEngine::Impl::nodesIn(int sheet, const Area& a, F&& f) const {
    const auto& byc = nodeByCol[std::size_t(sheet)];
    for (auto it = byc.lower_bound(a.c1); it != byc.end() && it->first <= a.c2; ++it) {
        const auto& col = it->second;
        for (auto p = std::lower_bound(col.begin(), col.end(), std::make_pair(a.r1, -1)); p != col.end() && p->first <= a.r2; ++p)
            if (cells[std::size_t(p->second)].formula) f(p->second);
    }
}

template <class F> void CalcEngine::Impl::dependents(int sheet, const Area& a, F&& f) const {
    const auto& buckets = byCol[std::size_t(sheet)];
    for (auto it = buckets.lower_bound(a.c1); it != buckets.end() && it->first <= a.c2; ++it) {
        const Bucket& b = it->second;
        auto p = std::lower_bound(b.e.begin(), b.e.end(), a.r1 - b.maxLen, [](const Entry& x, int v) { return x.r1 < v; });
        for (; p != b.e.end() && p->r1 <= a.r2; ++p)
            if (p->r2 >= a.r1 && cells[std::size_t(p->node)].formula) f(p->node);
    }
    for (const auto& [g, node] : wide[std::size_t(sheet)])
        if (intersects(g, a) && cells[std::size_t(node)].formula) f(node);
}

void CalcEngine::Impl::run(const std::vector<FormulaCell>& list) {
    BookContext ctx(wb, *this);
    std::vector<Worksheet*> touched(wb.sheets_.size(), nullptr);
    formula::recalculate(list, ctx, [&](int i, const CellValue& v) {
        const FormulaCell& fc = list[std::size_t(i)];
        Worksheet* ws = wb.sheets_[std::size_t(fc.pos.sheet)].get();
        Cell* c = ws->cells.cell(fc.pos.row, fc.pos.col);
        if (!c) return;
        switch (v.type()) {
        case CellValue::Type::Number: c->type = CellType::Number; c->num = v.asNumber(); break;
        case CellValue::Type::Text: c->type = CellType::String; c->str = wb.intern(v.asText()); break;
        case CellValue::Type::Boolean: c->type = CellType::Boolean; c->num = v.asBoolean() ? 1 : 0; break;
        case CellValue::Type::Error: c->type = CellType::Error; c->num = double(v.asError()); break;
        case CellValue::Type::Empty: c->type = CellType::Number; c->num = 0; break;  // a formula shows 0 for an empty result
        }
        touched[std::size_t(fc.pos.sheet)] = ws;
    });
    for (Worksheet* ws : touched) if (ws) { ws->dirty = true; ++ws->changeCount; }
}

// ---- CalcEngine --------------------------------------------------------------------------

CalcEngine::CalcEngine(Workbook& wb) : d(std::make_unique<Impl>(wb)) {}
CalcEngine::~CalcEngine() = default;

void CalcEngine::markDirty(const Worksheet* ws, const Area& a) {
    if (d->allDirty || blockMarked) return;
    if (d->dirty.size() >= kMaxDirtyAreas) { d->allDirty = true; d->dirty.clear(); return; }
    // consecutive single cells of one column (a loop writing down a column) merge into one area
    if (!d->dirty.empty()) {
        auto& [lws, la] = d->dirty.back();
        if (lws == ws && la.c1 == a.c1 && la.c2 == a.c2 && a.r1 == la.r2 + 1) { la.r2 = a.r2; return; }
    }
    d->dirty.push_back({ws, a});
}

void CalcEngine::invalidate() {
    d->graphValid = false;
    d->names.clear();
}

void CalcEngine::formulaChanged() { d->formulasTouched = true; }

void CalcEngine::markAll() {
    d->allDirty = true;
    d->dirty.clear();
}

bool CalcEngine::hasDirty() const { return d->allDirty || !d->dirty.empty(); }

const formula::Formula* CalcEngine::formulaAt(const Worksheet* ws, int r, int c) { return d->parsed(ws, r, c); }

std::shared_ptr<const formula::Formula> CalcEngine::sharedFormulaAt(const Worksheet* ws, int r, int c) {
    const formula::Formula* f = d->parsed(ws, r, c);
    if (!f) return nullptr;
    SheetCache& sc = d->sheets[ws];
    const std::size_t idx = ws->cells.formulaOf(r, c) - 1;
    if (idx < sc.parsedSlots.size() && sc.parsedSlots[idx].f.get() == f) return sc.parsedSlots[idx].f;
    for (auto& [si, m] : sc.masters) if (m.f.get() == f) return m.f;
    return nullptr;
}

void CalcEngine::seed(const Worksheet* ws, std::size_t slot, int r, int c, const QString& text,
                      std::shared_ptr<const formula::Formula> f) {
    SheetCache& sc = d->sheets[ws];
    if (sc.parsedSlots.size() <= slot) sc.parsedSlots.resize(std::max(slot + 1, ws->formulas.size()));
    Slot& s = sc.parsedSlots[slot];
    s.text = text;
    s.row = r;
    s.col = c;
    s.f = std::move(f);
}

void CalcEngine::recalcAll() {
    d->dirty.clear();
    d->allDirty = false;
    if (!d->graphValid || d->formulasTouched) d->buildGraph();
    std::vector<FormulaCell> live;
    live.reserve(d->cells.size());
    for (const FormulaCell& c : d->cells) if (c.formula) live.push_back(c);
    d->run(live);
}

void CalcEngine::recalcDirty() {
    if (!hasDirty()) return;
    if (d->allDirty) { recalcAll(); return; }
    if (!d->graphValid) d->buildGraph();
    // formula cells written since the last run keep their graph node only if their formula is
    // the same parsed object; a changed formula replaces its node
    std::vector<char> in(d->cells.size(), 0);
    std::vector<int> queue;
    auto add = [&](int node) {
        if (std::size_t(node) >= in.size()) in.resize(d->cells.size(), 0);
        if (in[std::size_t(node)]) return;
        in[std::size_t(node)] = 1;
        queue.push_back(node);
    };
    const auto dirty = std::move(d->dirty);
    d->dirty.clear();
    for (const auto& [ws, a] : dirty) {
        const int s = d->wb.indexOf(ws);
        if (s < 0) continue;
        // refresh the nodes of formula cells in the area (new, changed or removed formulas)
        const Worksheet* sheet = ws;
        std::vector<std::pair<int, int>> have;
        d->nodesIn(s, a, [&](int node) { have.push_back({d->cells[std::size_t(node)].pos.row, d->cells[std::size_t(node)].pos.col}); });
        const long long area = 1LL * (a.r2 - a.r1 + 1) * (a.c2 - a.c1 + 1);
        if (area <= 4096) {
            for (const auto& [r, c] : have) {
                if (d->parsed(sheet, r, c) != nullptr) continue;
                d->removeNode(s, r, c);
            }
            for (int r = a.r1; r <= std::min(a.r2, sheet->cells.maxRow()); ++r) {
                const Row* row = sheet->cells.row(r);
                if (!row) continue;
                for (const Cell& c : row->cells) {
                    if (c.col < a.c1 || c.col > a.c2) continue;
                    const formula::Formula* f = row->formulaOf(c.col) ? d->parsed(sheet, r, c.col) : nullptr;
                    bool found = false;
                    d->nodesIn(s, Area{r, c.col, r, c.col}, [&](int node) {
                        if (d->cells[std::size_t(node)].formula == f) found = true;
                    });
                    if (found || !f) continue;
                    d->removeNode(s, r, c.col);
                    d->addNode(s, r, c.col, f);
                }
            }
        } else {
            // a large area: rebuilding is cheaper than comparing cell by cell, and needed only
            // when formulas were written or removed
            if (d->formulasTouched) d->buildGraph();
            recalcAll();
            return;
        }
        d->nodesIn(s, a, add);
        d->dependents(s, a, add);
    }
    for (std::size_t k = 0; k < queue.size(); ++k) {
        const formula::CellPos p = d->cells[std::size_t(queue[k])].pos;
        d->dependents(p.sheet, Area{p.row, p.col, p.row, p.col}, add);
    }
    d->formulasTouched = false;     // the nodes of the dirty areas are up to date now
    if (queue.empty()) return;
    std::sort(queue.begin(), queue.end());
    std::vector<FormulaCell> list;
    list.reserve(queue.size());
    for (int node : queue) list.push_back(d->cells[std::size_t(node)]);
    d->run(list);
}

// ---- scopes ------------------------------------------------------------------------------

CalcScope::CalcScope(Workbook* wb) : wb_(wb) { ++wb_->calc().depth; }

CalcScope::~CalcScope() {
    CalcEngine& e = wb_->calc();
    if (--e.depth > 0) return;
    if (wb_->Parent()->Calculation == xlCalculationManual || !e.hasDirty()) return;
    try {
        e.recalcDirty();
    } catch (...) {
        // a recalculation never takes an edit back; the values stay as they were
    }
}

void recalculateAll(Workbook& wb) { wb.calc().recalcAll(); }

void calculateUncached(Workbook& wb) {
    CalcEngine& e = wb.calc();
    for (const auto& ws : wb.sheets_) {
        if (ws->formulas.empty()) continue;
        ws->cells.forEachRow([&](int r, const Row& row) {
            for (const RowFormulas::Entry& entry : row.formulas) {
                const Cell* c = ws->cells.cell(r, entry.col);
                if (!c || c->type == CellType::Empty) e.markDirty(ws.get(), r, entry.col);
            }
        });
    }
    e.recalcDirty();
}

} // namespace sheet
