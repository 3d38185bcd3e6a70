#include "platform/sheet/calc.h"

#include "platform/sheet/model.h"

#include <QHash>
#include <QSet>
#include <QStringMatcher>
#include <algorithm>
#include <bit>
#include <map>
#include <optional>
#include <set>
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
// Dead nodes kept before the graph is built afresh (each costs its entry and its bucket entries).
constexpr std::size_t kMaxDeadNodes = 1000000;
// A sheet with at least this many formulas whose formulas read only its own cells gets its nodes
// when something on it is written, not when the graph is first built: a write elsewhere after
// opening does not pay for a long filled-down column.
constexpr std::size_t kDetachFormulas = 4096;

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

// Where the formulas of one sheet name other sheets: a rename, a deletion or a structural edit
// visits these cells instead of reading every formula of the book. It may list cells that no
// longer name the sheet (a later write replaced the formula); it never misses one.
// The cells are found only when a name some record holds is asked for: a long column whose
// records name no other sheet is not gone through when a sheet is added or renamed.
struct RefIndex {
    bool valid = false;
    QSet<QString> recordNames;                     // case-folded sheet names the formula records hold
    bool anyUnread = false;                        // a record's text did not lex
    int namesHeld = -1;                            // a record holds (or held) a defined name's text: 1, none: 0, not looked: -1
    bool cellsRead = false;                        // byName and unread hold every formula cell
    QHash<QString, std::vector<CellRef>> byName;   // case-folded sheet name -> formula cells
    std::vector<CellRef> unread;                   // texts that did not lex: they may name any sheet
};

struct SheetCache {
    std::vector<Slot> parsedSlots;
    std::unordered_map<int, Slot> lastInColumn;  // the formula parsed last in each column
    std::unordered_map<int, int> masterRec;     // si -> index into Worksheet::formulas
    std::size_t mastersFor = std::size_t(-1);   // formulas.size() when masterRec was built
    std::unordered_map<int, SharedMaster> masters;
    RefIndex refs;
    // A detached sheet: the columns of its own that its formulas read, rows aside, so that a
    // write to a column none of them reads leaves it without nodes. Found when first asked.
    struct {
        bool valid = false;
        bool all = false;                        // a defined name or a whole row is read
        std::vector<std::pair<int, int>> spans;  // sorted column spans, overlapping ones joined
    } reach;
    QSet<QString> namesAbsent;                  // defined names no formula text of the sheet holds
};

struct Entry { int r1, r2, node; };
struct Bucket {
    std::vector<Entry> e;   // sorted by r1
    int maxLen = 0;         // longest r2 - r1 in the bucket
};

QString foldedSheetName(const QString& name) { return name.toCaseFolded(); }

// Whether a recalculated cell holds what it held: the same type and the same bits.
bool sameValue(const Cell& a, const Cell& b) {
    if (a.type != b.type) return false;
    if (a.type == CellType::String) return a.str == b.str;
    return std::bit_cast<std::uint64_t>(a.num) == std::bit_cast<std::uint64_t>(b.num);
}

bool asciiDigit(QChar ch) { return ch >= u'0' && ch <= u'9'; }

// Whether two texts differ only in the digits of their runs of digits.
bool sameButDigits(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (asciiDigit(a[i]) && asciiDigit(b[j])) {
            while (i < a.size() && asciiDigit(a[i])) ++i;
            while (j < b.size() && asciiDigit(b[j])) ++j;
            continue;
        }
        if (a[i] != b[j]) return false;
        ++i;
        ++j;
    }
    return i == a.size() && j == b.size();
}

// The formula records' texts a name's text is looked for in. A name without digits lies
// between a text's digits, so of the records that differ from the one before only in their
// digits (a filled-down column's row numbers) the first stands for the rest.
class RecordTexts {
public:
    explicit RecordTexts(const std::vector<FormulaRec>& formulas) : formulas_(formulas) {
        const QString* last = nullptr;
        for (const FormulaRec& f : formulas) {
            if (f.text.isEmpty() || (last && sameButDigits(*last, f.text))) continue;
            shapes_.push_back(&f.text);
            last = &f.text;
        }
    }
    bool hold(const QString& name) const {
        const QStringMatcher matcher(name, Qt::CaseInsensitive);
        if (std::any_of(name.begin(), name.end(), asciiDigit))
            return std::any_of(formulas_.begin(), formulas_.end(), [&](const FormulaRec& f) { return !f.text.isEmpty() && matcher.indexIn(f.text) >= 0; });
        return std::any_of(shapes_.begin(), shapes_.end(), [&](const QString* t) { return matcher.indexIn(*t) >= 0; });
    }

private:
    const std::vector<FormulaRec>& formulas_;
    std::vector<const QString*> shapes_;
};

} // namespace

struct CalcEngine::Impl {
    explicit Impl(Workbook& w) : wb(w) {}
    Workbook& wb;
    formula::FormulaCache cache;
    std::unordered_map<const Worksheet*, SheetCache> sheets;
    QHash<QString, std::shared_ptr<const formula::Formula>> names;

    // The graph numbers sheets by id, not by position: inserting, moving or deleting a sheet
    // leaves the nodes of the others as they are.
    std::unordered_map<const Worksheet*, int> ids;
    std::vector<Worksheet*> byId;                 // nullptr once the sheet is gone

    // dependency graph
    bool graphValid = false;
    std::vector<FormulaCell> cells;                               // dead when formula == nullptr
    std::size_t dead = 0;
    std::vector<std::map<int, std::vector<std::pair<int, int>>>> nodeByCol;   // sheet: col -> (row, node)
    std::vector<std::map<int, Bucket>> byCol;                    // sheet: col -> precedent bucket
    std::vector<std::vector<std::pair<formula::Range, int>>> wide;  // sheet: long ranges
    std::vector<int> nameUsers;                                  // nodes whose formulas read defined names
    std::vector<char> detached;                                  // sheet: its nodes are not built yet
    std::vector<char> outwardPending;                            // detached sheet: not even those that read other sheets

    // changes since the last recalculation
    std::vector<std::pair<const Worksheet*, Area>> dirty;
    std::vector<std::pair<const Worksheet*, Area>> forced;       // nodes read again and recalculated
    std::vector<const Worksheet*> staleSheets;                   // sheets whose nodes are rebuilt
    std::vector<std::pair<const Worksheet*, Area>> settled;      // calculated in place: only their readers wait
    bool namesStale = false;
    bool allDirty = false;
    bool formulasTouched = false;   // formulas written or removed since the graph was last brought up to date

    // queue marks of recalcDirty, kept so that a small recalculation does not clear a large array
    std::vector<std::uint32_t> mark;
    std::uint32_t epoch = 0;

    int idOf(const Worksheet* ws);
    Worksheet* sheetAt(int id) const { return id >= 0 && id < int(byId.size()) ? byId[std::size_t(id)] : nullptr; }
    const formula::Formula* parsed(const Worksheet* ws, int r, int c);
    void buildGraph(bool lazy = false);
    // folded: the book's names case-folded, in order (foldedNames()), made once for a walk over the sheets
    bool outwardCells(const Worksheet* ws, const std::vector<QString>& folded, std::vector<CellRef>* out);
    // Kept from one call to the next and folded again only where a name differs: a bulk ledger
    // export changes its book's names with every ledger, two thousand names of which stay.
    const std::vector<QString>& foldedNames() {
        const std::vector<DefinedName>& names = wb.Names();
        namesFolded.resize(names.size());
        namesFoldedFrom.resize(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (namesFoldedFrom[i] == names[i].name) continue;
            namesFoldedFrom[i] = names[i].name;
            namesFolded[i] = names[i].name.toCaseFolded();
        }
        return namesFolded;
    }
    std::vector<QString> namesFolded, namesFoldedFrom;
    bool mayRead(const Worksheet* ws, const Worksheet* other);
    bool holdsNames(const Worksheet* ws);
    void buildOutward(int from, formula::EvalContext& ctx);
    void attach(int sheet, formula::EvalContext& ctx);
    bool anyDetached() const { return std::find(detached.begin(), detached.end(), 1) != detached.end(); }
    int addNode(int sheet, int r, int c, const formula::Formula* f, formula::EvalContext& ctx);
    void killNode(int node);
    void clearSheetNodes(int sheet);
    void refreshArea(int sheet, const Area& a, bool force, formula::EvalContext& ctx);
    void addDeps(int node, formula::EvalContext& ctx);
    template <class F> void dependents(int sheet, const Area& a, F&& f) const;
    template <class F> void nodesIn(int sheet, const Area& a, F&& f) const;
    void run(const std::vector<FormulaCell>& list);
    bool keepsItsValues(int sheet, const Area& a, formula::EvalContext& ctx);
    bool unreadOnItsSheet(int sheet, const Area& a, formula::EvalContext& ctx);
    bool readOnItsSheet(int sheet, const Area& a, formula::EvalContext& ctx);
    void forgetReach() { for (auto& [ws, sc] : sheets) sc.reach.valid = false; }
    RefIndex& refIndex(const Worksheet* ws);
    RefIndex& refCells(const Worksheet* ws);
    void indexFormula(RefIndex& ix, int r, int c, const QString& text);
    static void indexRecord(RefIndex& ix, const QString& text);
    bool pending() const { return !forced.empty() || !staleSheets.empty() || namesStale || !settled.empty(); }
    bool readsOnlyBefore(const Worksheet* ws, int sheet, const Area& a, int r, int c, const formula::Formula& f, formula::EvalContext& ctx) const;
    bool readFromOutside(const Worksheet* ws, int sheet, const Area& a, formula::EvalContext& ctx);
};

namespace {

class BookContext : public formula::EvalContext {
public:
    BookContext(Workbook& wb, CalcEngine::Impl& impl) : wb_(wb), impl_(impl) {}

    CellValue cell(int sheet, int row, int col) override {
        const Worksheet* ws = impl_.sheetAt(sheet);
        if (!ws) return {};
        const Cell* c = ws->cells.cell(row, col);
        return c ? ws->valueOf(*c) : CellValue();
    }
    int findSheet(const QString& name) override {
        Worksheet* ws = wb_.findSheet(name);
        return ws ? impl_.idOf(ws) : -1;
    }
    void usedExtent(int sheet, int* lastRow, int* lastCol) override {
        const Worksheet* ws = impl_.sheetAt(sheet);
        if (!ws) { *lastRow = *lastCol = 0; return; }
        if (extents_.size() <= std::size_t(sheet)) extents_.resize(std::size_t(sheet) + 1, {-1, -1});
        auto& e = extents_[std::size_t(sheet)];
        if (e.first < 0) {
            int lr = 0, lc = 0;
            ws->cells.forEachRow([&](int r, const Row& row) {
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
        const Worksheet* ws = impl_.sheetAt(r.sheet);
        if (!ws) return;
        ws->cells.forEachCellIn(r.row1, r.col1, r.row2, r.col2, [&](int row, const Cell& c) { return f(row, c.col, ws->valueOf(c)); });
    }
    const formula::Formula* definedName(const QString& name, int sheet) override {
        const DefinedName* n = wb_.findName(name, impl_.sheetAt(sheet));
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
            if (last.f && last.row != r && formula::isRowShiftedCopy(last.text, rec.text, r - last.row)) s.f = last.f;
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

int CalcEngine::Impl::idOf(const Worksheet* ws) {
    auto it = ids.find(ws);
    if (it != ids.end()) return it->second;
    const int id = int(byId.size());
    byId.push_back(const_cast<Worksheet*>(ws));
    ids.emplace(ws, id);
    nodeByCol.resize(byId.size());
    byCol.resize(byId.size());
    wide.resize(byId.size());
    detached.resize(byId.size(), 0);
    outwardPending.resize(byId.size(), 0);
    return id;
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
            const std::vector<QString> used = f->names();
            if (depth == 0 && !used.empty()) nameUsers.push_back(node);
            for (const QString& q : used) {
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

int CalcEngine::Impl::addNode(int sheet, int r, int c, const formula::Formula* f, formula::EvalContext& ctx) {
    const int node = int(cells.size());
    cells.push_back({formula::CellPos{sheet, r, c}, f});
    auto& col = nodeByCol[std::size_t(sheet)][c];
    const std::pair<int, int> key{r, node};
    if (col.empty() || col.back().first < r) col.push_back(key);
    else col.insert(std::lower_bound(col.begin(), col.end(), key), key);
    addDeps(node, ctx);
    return node;
}

// The node stays in its column list until the caller takes it out; its bucket entries are
// skipped from now on.
void CalcEngine::Impl::killNode(int node) {
    FormulaCell& fc = cells[std::size_t(node)];
    if (!fc.formula) return;
    fc.formula = nullptr;
    ++dead;
}

void CalcEngine::Impl::clearSheetNodes(int sheet) {
    for (auto& [c, col] : nodeByCol[std::size_t(sheet)])
        for (const auto& [r, node] : col) killNode(node);
    nodeByCol[std::size_t(sheet)].clear();
    // precedent entries of dead nodes in this sheet's buckets go now, so that a sheet rebuilt
    // again and again does not pile them up
    auto live = [&](int node) { return cells[std::size_t(node)].formula != nullptr; };
    for (auto it = byCol[std::size_t(sheet)].begin(); it != byCol[std::size_t(sheet)].end();) {
        auto& e = it->second.e;
        e.erase(std::remove_if(e.begin(), e.end(), [&](const Entry& x) { return !live(x.node); }), e.end());
        it = e.empty() ? byCol[std::size_t(sheet)].erase(it) : std::next(it);
    }
    auto& w = wide[std::size_t(sheet)];
    w.erase(std::remove_if(w.begin(), w.end(), [&](const auto& x) { return !live(x.second); }), w.end());
}

// The formula cells of the sheet that may read another sheet: those that name a sheet and those
// whose text holds a defined name's. False when the sheet cannot be told apart so (array
// formulas and data tables). A name found in no text is remembered, so it costs one look.
bool CalcEngine::Impl::outwardCells(const Worksheet* ws, const std::vector<QString>& folded, std::vector<CellRef>* out) {
    QHash<int, QString> masterText;
    for (const FormulaRec& f : ws->formulas) {
        if (f.kind == FormulaRec::Array || f.kind == FormulaRec::DataTable) return false;
        if (f.kind == FormulaRec::Shared && !f.text.isEmpty() && !masterText.contains(f.si)) masterText.insert(f.si, f.text);
    }
    const RefIndex& ix = refCells(ws);
    *out = ix.unread;
    for (auto it = ix.byName.constBegin(); it != ix.byName.constEnd(); ++it) out->insert(out->end(), it->begin(), it->end());
    SheetCache& sc = sheets[ws];
    QSet<QString> seen;
    std::optional<RecordTexts> texts;
    for (std::size_t i = 0; i < wb.Names().size() && i < folded.size(); ++i) {
        const DefinedName& n = wb.Names()[i];
        const QString& key = folded[i];
        if (sc.namesAbsent.contains(key) || seen.contains(key)) continue;
        seen.insert(key);
        bool found = false;
        const QStringMatcher matcher(n.name, Qt::CaseInsensitive);
        // every cell's text is a record's own or its master's: a name no record holds is in no
        // cell, and a long shared column is not gone through for it
        if (!texts) texts.emplace(ws->formulas);
        if (!texts->hold(n.name)) {
            sc.namesAbsent.insert(key);
            continue;
        }
        // a shared child holds what its master holds
        auto ownOrMasterText = [&](const FormulaRec& f) -> QString {
            return f.text.isEmpty() && f.kind == FormulaRec::Shared ? masterText.value(f.si) : f.text;
        };
        ws->cells.forEachRow([&](int r, const Row& row) {
            for (const RowFormulas::Entry& e : row.formulas)
                if (e.slot && e.slot <= ws->formulas.size() && matcher.indexIn(ownOrMasterText(ws->formulas[e.slot - 1])) >= 0) {
                    out->push_back({r, e.col});
                    found = true;
                }
        });
        if (!found) sc.namesAbsent.insert(key);
    }
    std::sort(out->begin(), out->end(), [](const CellRef& x, const CellRef& y) { return x.row != y.row ? x.row < y.row : x.col < y.col; });
    out->erase(std::unique(out->begin(), out->end(), [](const CellRef& x, const CellRef& y) { return x.row == y.row && x.col == y.col; }), out->end());
    return true;
}

// Whether a formula of the sheet may read the other one: a record names it, a record did not
// lex, or a record holds a defined name's text.
bool CalcEngine::Impl::mayRead(const Worksheet* ws, const Worksheet* other) {
    return refIndex(ws).recordNames.contains(foldedSheetName(other->Name())) || holdsNames(ws);
}

// Whether a formula record of the sheet holds a defined name's text, or did since the names
// last changed, or did not lex.
bool CalcEngine::Impl::holdsNames(const Worksheet* ws) {
    RefIndex& ix = refIndex(ws);
    if (ix.anyUnread) return true;
    if (ix.namesHeld < 0) {
        ix.namesHeld = 0;
        const RecordTexts texts(ws->formulas);
        for (const DefinedName& n : wb.Names()) {
            if (texts.hold(n.name)) {
                ix.namesHeld = 1;
                break;
            }
        }
    }
    return ix.namesHeld == 1;
}

// The nodes of the formulas that may read sheet `from` on the detached sheets that have none yet.
void CalcEngine::Impl::buildOutward(int from, formula::EvalContext& ctx) {
    const Worksheet* other = sheetAt(from);
    if (!other) return;
    const std::vector<QString>* folded = nullptr;
    for (std::size_t s = 0; s < outwardPending.size(); ++s) {
        const Worksheet* ws = byId[s];
        if (!outwardPending[s] || int(s) == from || !ws || !mayRead(ws, other)) continue;
        outwardPending[s] = 0;
        std::vector<CellRef> outward;
        if (!folded) folded = &foldedNames();
        if (!outwardCells(ws, *folded, &outward)) attach(int(s), ctx);
        else
            for (const CellRef p : outward) refreshArea(int(s), Area{p.row, p.col, p.row, p.col}, false, ctx);
    }
}

void CalcEngine::Impl::attach(int sheet, formula::EvalContext& ctx) {
    if (std::size_t(sheet) >= detached.size() || !detached[std::size_t(sheet)]) return;
    detached[std::size_t(sheet)] = 0;
    outwardPending[std::size_t(sheet)] = 0;
    refreshArea(sheet, Area{1, 1, kMaxRows, kMaxCols}, false, ctx);   // the nodes there stay
}

namespace {

// Whether the sheet holds enough formula cells to be worth detaching. A shared column keeps
// one record for many cells, so the records alone undercount it.
bool manyFormulaCells(const Worksheet* ws) {
    if (ws->formulas.size() >= kDetachFormulas) return true;
    std::size_t n = 0;
    ws->cells.forEachRowWhile([&](int, const Row& row) {
        n += row.formulas.size();
        return n < kDetachFormulas;
    });
    return n >= kDetachFormulas;
}

} // namespace

void CalcEngine::Impl::buildGraph(bool lazy) {
    formulasTouched = false;
    forced.clear();
    staleSheets.clear();
    namesStale = false;
    names.clear();
    cells.clear();
    nameUsers.clear();
    dead = 0;
    ids.clear();
    byId.clear();
    nodeByCol.clear();
    byCol.clear();
    wide.clear();
    detached.clear();
    outwardPending.clear();
    forgetReach();
    for (const auto& sp : wb.sheets_) idOf(sp.get());
    for (std::size_t s = 0; s < wb.sheets_.size(); ++s) {
        const Worksheet* ws = wb.sheets_[s].get();
        if (ws->formulas.empty()) continue;
        if (lazy && manyFormulaCells(ws) &&
            std::none_of(ws->formulas.begin(), ws->formulas.end(), [](const FormulaRec& f) { return f.kind == FormulaRec::Array || f.kind == FormulaRec::DataTable; })) {
            // the formulas that may read other sheets get nodes once one of those sheets changes
            detached[s] = 1;
            outwardPending[s] = 1;
            continue;
        }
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

// The nodes of the formula cells in the area follow the cells: a node whose cell lost or
// changed its formula goes (with force, every node there), a formula cell without one gets one.
void CalcEngine::Impl::refreshArea(int sheet, const Area& a, bool force, formula::EvalContext& ctx) {
    const Worksheet* ws = sheetAt(sheet);
    if (!ws) return;
    std::vector<std::pair<int, int>> keep;   // (row, col) of nodes that stay
    std::vector<std::pair<int, int>> gone;
    nodesIn(sheet, a, [&](int node) {
        const formula::CellPos p = cells[std::size_t(node)].pos;
        if (!force && parsed(ws, p.row, p.col) == cells[std::size_t(node)].formula) keep.push_back({p.row, p.col});
        else gone.push_back({p.row, p.col});
    });
    auto& byc = nodeByCol[std::size_t(sheet)];
    for (const auto& [r, c] : gone) {
        auto it = byc.find(c);
        if (it == byc.end()) continue;
        auto& col = it->second;
        auto p = std::lower_bound(col.begin(), col.end(), std::make_pair(r, -1));
        while (p != col.end() && p->first == r) { killNode(p->second); p = col.erase(p); }
        if (col.empty()) byc.erase(it);
    }
    std::sort(keep.begin(), keep.end());
    const int last = std::min(a.r2, ws->cells.maxRow());
    for (int r = a.r1; r <= last; ++r) {
        const Row* row = ws->cells.row(r);
        if (!row || row->formulas.empty()) continue;
        for (const RowFormulas::Entry& e : row->formulas) {
            if (e.col < a.c1 || e.col > a.c2) continue;
            if (std::binary_search(keep.begin(), keep.end(), std::make_pair(r, int(e.col)))) continue;
            if (const formula::Formula* f = parsed(ws, r, e.col)) addNode(sheet, r, e.col, f, ctx);
        }
    }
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
    std::vector<Worksheet*> touched(byId.size(), nullptr);
    formula::recalculate(list, ctx, [&](int i, const CellValue& v) {
        const FormulaCell& fc = list[std::size_t(i)];
        Worksheet* ws = sheetAt(fc.pos.sheet);
        if (!ws) return;
        Cell* c = ws->cells.cell(fc.pos.row, fc.pos.col);
        if (!c) return;
        const Cell before = *c;
        switch (v.type()) {
        case CellValue::Type::Number: c->type = CellType::Number; c->num = v.asNumber(); break;
        case CellValue::Type::Text: c->type = CellType::String; c->str = wb.intern(v.asText()); break;
        case CellValue::Type::Boolean: c->type = CellType::Boolean; c->num = v.asBoolean() ? 1 : 0; break;
        case CellValue::Type::Error: c->type = CellType::Error; c->num = double(v.asError()); break;
        case CellValue::Type::Empty: c->type = CellType::Number; c->num = 0; break;  // a formula shows 0 for an empty result
        }
        // a sheet whose values all came out as they were keeps its stored part on the next save
        if (sameValue(before, *c)) return;
        if (std::size_t(fc.pos.sheet) < touched.size()) touched[std::size_t(fc.pos.sheet)] = ws;
    });
    for (Worksheet* ws : touched) if (ws) { ws->dirty = true; ws->changeCount = nextChangeStamp(); }
}

// The formulas of the area, read again on a detached sheet (the names or a sheet name they
// hold changed), when they still give the values their cells hold: then nothing that reads
// them changes, and the sheet stays detached. A long voucher table whose heading reads a
// name is not read whole for a rename elsewhere.
bool CalcEngine::Impl::keepsItsValues(int sheet, const Area& a, formula::EvalContext& ctx) {
    const Worksheet* ws = sheetAt(sheet);
    if (!ws) return false;
    refreshArea(sheet, a, true, ctx);
    std::vector<FormulaCell> list;
    nodesIn(sheet, a, [&](int node) { list.push_back(cells[std::size_t(node)]); });
    bool same = true;
    for (const FormulaCell& fc : list) {
        const Cell* c = ws->cells.cell(fc.pos.row, fc.pos.col);
        if (!c) return false;
        CellValue now = ws->valueOf(*c);
        formula::recalculate({fc}, ctx, [&](int, const CellValue& v) {
            // a formula shows 0 for an empty result
            same = same && (v.isEmpty() ? now == CellValue::number(0) : v == now);
        });
        if (!same) return false;
    }
    return true;
}

// Whether a write to the area of a detached sheet reaches none of the sheet's own formulas:
// the area holds no formula cell and no formula of the sheet reads one of its columns (by the
// same references the nodes would be built from). What other sheets read is found as ever.
bool CalcEngine::Impl::unreadOnItsSheet(int sheet, const Area& a, formula::EvalContext& ctx) {
    const Worksheet* ws = sheetAt(sheet);
    if (!ws) return false;
    const int last = std::min(a.r2, ws->cells.maxRow());
    for (int r = a.r1; r <= last; ++r) {
        const Row* row = ws->cells.row(r);
        if (!row) continue;
        for (const RowFormulas::Entry& e : row->formulas)
            if (e.col >= a.c1 && e.col <= a.c2) return false;
    }
    return !readOnItsSheet(sheet, a, ctx);
}

// Whether a formula of the detached sheet may read a cell of the area, by the columns its
// formulas read.
bool CalcEngine::Impl::readOnItsSheet(int sheet, const Area& a, formula::EvalContext& ctx) {
    const Worksheet* ws = sheetAt(sheet);
    if (!ws) return true;
    auto& reach = sheets[ws].reach;
    if (!reach.valid) {
        reach.all = false;
        reach.spans.clear();
        // a shared child reads what its master reads; a copy parsed once serves its column
        std::set<std::pair<const formula::Formula*, int>> seen;
        std::vector<const formula::Formula*> bySlot(ws->formulas.size(), nullptr);
        // a cell's own formula filled down from the one above shares its parse, kept only here
        std::unordered_map<int, Slot> above;
        ws->cells.forEachRowWhile([&](int r, const Row& row) {
            for (const RowFormulas::Entry& e : row.formulas) {
                const std::size_t slot = e.slot;
                if (slot == 0 || slot > ws->formulas.size()) continue;
                const FormulaRec& rec = ws->formulas[slot - 1];
                const bool child = rec.kind == FormulaRec::Shared && rec.text.isEmpty();
                const formula::Formula* f = nullptr;
                if (child && bySlot[slot - 1]) f = bySlot[slot - 1];
                else if (rec.kind == FormulaRec::Normal && !rec.text.isEmpty()) {
                    Slot& last = above[e.col];
                    if (!(last.f && formula::isRowShiftedCopy(last.text, rec.text, r - last.row)))
                        last.f = cache.get(rec.text, formula::Notation::A1, r, e.col);
                    last.text = rec.text;
                    last.row = r;
                    f = last.f.get();
                } else f = parsed(ws, r, e.col);
                if (!f) continue;
                if (child) bySlot[slot - 1] = f;
                if (!seen.insert({f, e.col}).second) continue;
                if (!f->names().empty()) { reach.all = true; return false; }
                for (const formula::Ref& ref : f->references()) {
                    if (ref.hasSheet && ctx.findSheet(ref.sheet) != sheet) continue;
                    auto at = [&](const formula::RefCoord& k) { return k.absolute ? k.value : e.col + k.value; };
                    int c1 = 1, c2 = kMaxCols;
                    switch (ref.kind) {
                    case formula::Ref::Kind::Cell: c1 = c2 = at(ref.col1); break;
                    case formula::Ref::Kind::Area:
                    case formula::Ref::Kind::Cols: c1 = at(ref.col1); c2 = at(ref.col2); break;
                    case formula::Ref::Kind::Rows: break;
                    }
                    if (c1 > c2) std::swap(c1, c2);
                    reach.spans.push_back({std::max(1, c1), std::min(kMaxCols, c2)});
                }
            }
            return true;
        });
        std::sort(reach.spans.begin(), reach.spans.end());
        std::vector<std::pair<int, int>> joined;
        for (const auto& sp : reach.spans) {
            if (!joined.empty() && sp.first <= joined.back().second + 1) joined.back().second = std::max(joined.back().second, sp.second);
            else joined.push_back(sp);
        }
        reach.spans = std::move(joined);
        reach.valid = true;
    }
    if (reach.all) return true;
    for (const auto& [c1, c2] : reach.spans)
        if (c1 <= a.c2 && c2 >= a.c1) return true;
    return false;
}

void CalcEngine::Impl::indexFormula(RefIndex& ix, int r, int c, const QString& text) {
    if (!text.contains(u'!')) return;
    std::vector<QString> named;
    if (!formula::sheetsNamedIn(text, formula::Notation::A1, &named)) { ix.unread.push_back({r, c}); return; }
    QString previous;
    for (const QString& n : named) {
        const QString key = foldedSheetName(n);
        if (key == previous) continue;
        previous = key;
        auto& list = ix.byName[key];
        if (list.empty() || list.back().row != r || list.back().col != c) list.push_back({r, c});
    }
}

void CalcEngine::Impl::indexRecord(RefIndex& ix, const QString& text) {
    if (!text.contains(u'!')) return;
    std::vector<QString> named;
    if (!formula::sheetsNamedIn(text, formula::Notation::A1, &named)) { ix.anyUnread = true; return; }
    for (const QString& n : named) ix.recordNames.insert(foldedSheetName(n));
}

RefIndex& CalcEngine::Impl::refIndex(const Worksheet* ws) {
    RefIndex& ix = sheets[ws].refs;
    if (ix.valid) return ix;
    ix = RefIndex();
    ix.valid = true;
    // a shared child's record has no text of its own: it names what its master's record names
    for (const FormulaRec& f : ws->formulas) indexRecord(ix, f.text);
    return ix;
}

RefIndex& CalcEngine::Impl::refCells(const Worksheet* ws) {
    RefIndex& ix = refIndex(ws);
    if (ix.cellsRead) return ix;
    ix.cellsRead = true;
    ix.byName.clear();
    ix.unread.clear();
    if (ws->formulas.empty() || (ix.recordNames.isEmpty() && !ix.anyUnread)) return ix;
    // The text each record gives its cells when it may name a sheet (a shared child names
    // what its master names), so that the cells of a long column that names none cost a look.
    QHash<int, const QString*> masterText;
    for (const FormulaRec& f : ws->formulas)
        if (f.kind == FormulaRec::Shared && !f.text.isEmpty() && !masterText.contains(f.si)) masterText.insert(f.si, &f.text);
    std::vector<const QString*> naming(ws->formulas.size(), nullptr);
    for (std::size_t i = 0; i < naming.size(); ++i) {
        const FormulaRec& f = ws->formulas[i];
        const QString* t = !f.text.isEmpty() ? &f.text : f.kind == FormulaRec::Shared ? masterText.value(f.si) : nullptr;
        if (t && t->contains(u'!')) naming[i] = t;
    }
    ws->cells.forEachRow([&](int r, const Row& row) {
        for (const RowFormulas::Entry& e : row.formulas)
            if (e.slot != 0 && e.slot <= naming.size() && naming[e.slot - 1]) indexFormula(ix, r, e.col, *naming[e.slot - 1]);
    });
    return ix;
}

// Whether the formula at (r, c) inside `a` reads only cells without formulas and cells of the
// area before it in row order, so that calculating the area row by row gives what the graph
// would. Long ranges and other sheets are not looked through.
bool CalcEngine::Impl::readsOnlyBefore(const Worksheet* ws, int sheet, const Area& a, int r, int c, const formula::Formula& f,
                                       formula::EvalContext& ctx) const {
    if (f.hasUnknownFunction() || !f.names().empty()) return false;
    for (const formula::Ref& ref : f.references()) {
        const formula::Range g = formula::resolveRef(ref, formula::CellPos{sheet, r, c}, ctx);
        if (!g.isValid()) continue;
        if (g.sheet != sheet) return false;
        const bool inside = g.row1 >= a.r1 && g.row2 <= a.r2 && g.col1 >= a.c1 && g.col2 <= a.c2;
        if (inside) {
            if (g.row2 < r || (g.row1 == r && g.row2 == r && g.col2 < c)) continue;
            return false;
        }
        if (g.row1 <= a.r2 && g.row2 >= a.r1 && g.col1 <= a.c2 && g.col2 >= a.c1) return false;
        if (g.row2 - g.row1 >= kLongRows) return false;
        for (int row = g.row1; row <= g.row2; ++row)
            if (const Row* cells = ws->cells.row(row))
                for (const RowFormulas::Entry& e : cells->formulas)
                    if (e.col >= g.col1 && e.col <= g.col2) return false;
    }
    return true;
}

// Whether a formula of the sheet outside the area may read the area.
bool CalcEngine::Impl::readFromOutside(const Worksheet* ws, int sheet, const Area& a, formula::EvalContext& ctx) {
    bool reads = false;
    ws->cells.forEachRowWhile([&](int r, const Row& row) {
        for (const RowFormulas::Entry& e : row.formulas) {
            if (r >= a.r1 && r <= a.r2 && e.col >= a.c1 && e.col <= a.c2) continue;
            const formula::Formula* f = parsed(ws, r, e.col);
            if (!f) continue;
            if (!f->names().empty()) reads = true;
            for (const formula::Ref& ref : f->references())
                if (intersects(formula::resolveRef(ref, formula::CellPos{sheet, r, e.col}, ctx), a)) reads = true;
            if (reads) return false;
        }
        return true;
    });
    return reads;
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
    d->forgetReach();
    d->names.clear();
    for (auto& [ws, sc] : d->sheets) sc.refs.valid = false;
}

void CalcEngine::sheetChanged(const Worksheet* ws) {
    auto it = d->sheets.find(ws);
    if (it != d->sheets.end()) { it->second.refs.valid = false; it->second.reach.valid = false; }
    if (d->graphValid) d->staleSheets.push_back(ws);
}

void CalcEngine::sheetRemoved(const Worksheet* ws) {
    d->sheets.erase(ws);
    d->staleSheets.erase(std::remove(d->staleSheets.begin(), d->staleSheets.end(), ws), d->staleSheets.end());
    auto drop = [ws](auto& v) { v.erase(std::remove_if(v.begin(), v.end(), [ws](const auto& x) { return x.first == ws; }), v.end()); };
    drop(d->dirty);
    drop(d->forced);
    drop(d->settled);
    auto it = d->ids.find(ws);
    if (it == d->ids.end()) return;
    const int id = it->second;
    d->clearSheetNodes(id);
    d->byCol[std::size_t(id)].clear();
    d->wide[std::size_t(id)].clear();
    d->byId[std::size_t(id)] = nullptr;
    d->ids.erase(it);
}

void CalcEngine::namesChanged() {
    d->names.clear();
    d->forgetReach();
    for (auto& [ws, sc] : d->sheets)
        if (sc.refs.namesHeld == 0) sc.refs.namesHeld = -1;   // one that held a name's text is looked at again as before
    if (d->graphValid) d->namesStale = true;
}

void CalcEngine::refresh(const Worksheet* ws, const Area& a) {
    d->forgetReach();
    d->forced.push_back({ws, a});
}

void CalcEngine::formulaWritten(const Worksheet* ws, int r, int c, const QString& text) {
    auto it = d->sheets.find(ws);
    if (it == d->sheets.end() || !it->second.refs.valid) return;
    RefIndex& ix = it->second.refs;
    if (ix.namesHeld == 0) ix.namesHeld = -1;
    // the cells not read yet are found through the records' names when asked for
    if (ix.cellsRead) d->indexFormula(ix, r, c, text);
    else Impl::indexRecord(ix, text);
}

std::vector<CellRef> CalcEngine::formulasNaming(const Worksheet* ws, const QString& sheetName) {
    if (ws->formulas.empty()) return {};
    const QString key = foldedSheetName(sheetName);
    if (const RefIndex& names = d->refIndex(ws); !names.cellsRead && !names.anyUnread && !names.recordNames.contains(key)) return {};
    RefIndex& ix = d->refCells(ws);
    std::vector<CellRef> out = ix.unread;
    auto it = ix.byName.constFind(key);
    if (it != ix.byName.constEnd()) out.insert(out.end(), it->begin(), it->end());
    if (ix.unread.empty()) return out;
    std::sort(out.begin(), out.end(), [](const CellRef& x, const CellRef& y) { return x.row != y.row ? x.row < y.row : x.col < y.col; });
    out.erase(std::unique(out.begin(), out.end(), [](const CellRef& x, const CellRef& y) { return x.row == y.row && x.col == y.col; }), out.end());
    return out;
}

void CalcEngine::formulaChanged() {
    d->formulasTouched = true;
    d->forgetReach();
}

void CalcEngine::markAll() {
    d->allDirty = true;
    d->dirty.clear();
}

std::size_t CalcEngine::nodeCount() const { return d->cells.size() - d->dead; }

bool CalcEngine::hasDirty() const { return d->allDirty || !d->dirty.empty() || d->pending(); }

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

void CalcEngine::recalcSheet(const Worksheet* ws) {
    // the backlog first, then every formula of the sheet read again with what reads them; a
    // long column elsewhere that nothing here reaches keeps its values and its part
    refresh(ws, Area{1, 1, kMaxRows, kMaxCols});
    recalcDirty();
}

void CalcEngine::recalcAll() {
    d->dirty.clear();
    d->settled.clear();
    d->allDirty = false;
    if (!d->graphValid || d->formulasTouched || d->pending() || d->anyDetached()) d->buildGraph();
    std::vector<FormulaCell> live;
    live.reserve(d->cells.size());
    for (const FormulaCell& c : d->cells) if (c.formula) live.push_back(c);
    d->run(live);
}

bool CalcEngine::calculateInOrder(const Worksheet* ws, const Area& a) {
    Impl& m = *d;
    if (depth != 1 || m.wb.Parent()->Calculation == xlCalculationManual || m.allDirty || !m.forced.empty() ||
        !m.staleSheets.empty() || m.namesStale || !m.settled.empty())
        return false;
    for (const auto& [dws, da] : m.dirty)
        if (dws != ws || da.r1 < a.r1 || da.r2 > a.r2 || da.c1 < a.c1 || da.c2 > a.c2) return false;
    // only a sheet the graph would leave without nodes
    if (!manyFormulaCells(ws) || std::any_of(ws->formulas.begin(), ws->formulas.end(), [](const FormulaRec& f) {
            return f.kind == FormulaRec::Array || f.kind == FormulaRec::DataTable;
        }))
        return false;
    const int sheet = m.idOf(ws);
    BookContext ctx(m.wb, m);
    if (m.readFromOutside(ws, sheet, a, ctx)) return false;
    Worksheet* target = m.sheetAt(sheet);
    // a filled-down column shares one parse, without a slot kept per cell; a shared group's
    // cells read their master's
    std::shared_ptr<const formula::Formula> last;
    QString lastText;
    int lastRow = 0, lastCol = 0;
    for (int r = a.r1; r <= a.r2; ++r)
        for (int c = a.c1; c <= a.c2; ++c) {
            const std::uint32_t slot = ws->cells.formulaOf(r, c);
            if (!slot) continue;
            if (slot > ws->formulas.size()) return false;
            const FormulaRec& rec = ws->formulas[slot - 1];
            const formula::Formula* f = nullptr;
            if (rec.kind == FormulaRec::Shared) {
                f = m.parsed(ws, r, c);
            } else if (rec.kind == FormulaRec::Normal) {
                if (!(last && c == lastCol && formula::isRowShiftedCopy(lastText, rec.text, r - lastRow)))
                    last = m.cache.get(rec.text, formula::Notation::A1, r, c);
                lastText = rec.text;
                lastRow = r;
                lastCol = c;
                f = last.get();
            }
            if (!f || !m.readsOnlyBefore(ws, sheet, a, r, c, *f, ctx)) return false;
            Cell* cell = target->cells.cell(r, c);
            if (!cell) return false;
            const CellValue v = formula::evaluate(*f, formula::CellPos{sheet, r, c}, ctx);
            switch (v.type()) {
            case CellValue::Type::Number: cell->type = CellType::Number; cell->num = v.asNumber(); break;
            case CellValue::Type::Text: cell->type = CellType::String; cell->str = m.wb.intern(v.asText()); break;
            case CellValue::Type::Boolean: cell->type = CellType::Boolean; cell->num = v.asBoolean() ? 1 : 0; break;
            case CellValue::Type::Error: cell->type = CellType::Error; cell->num = double(v.asError()); break;
            case CellValue::Type::Empty: cell->type = CellType::Number; cell->num = 0; break;  // a formula shows 0 for an empty result
            }
        }
    m.dirty.clear();
    if (m.graphValid) {
        m.clearSheetNodes(sheet);
        m.detached[std::size_t(sheet)] = 1;
        m.outwardPending[std::size_t(sheet)] = 1;
    }
    m.settled.push_back({ws, a});
    target->dirty = true;
    target->changeCount = nextChangeStamp();
    return true;
}

void CalcEngine::recalcDirty() {
    if (!hasDirty()) return;
    if (d->allDirty) { recalcAll(); return; }
    if (d->graphValid && d->dead > kMaxDeadNodes && d->dead > d->cells.size() / 2) d->graphValid = false;
    auto dirty = std::move(d->dirty);
    d->dirty.clear();
    auto forced = std::move(d->forced);
    d->forced.clear();
    if (!d->graphValid) d->buildGraph(true);
    BookContext ctx(d->wb, *d);
    if (++d->epoch == 0) { d->mark.assign(d->mark.size(), 0); d->epoch = 1; }
    std::vector<int> queue;
    auto add = [&](int node) {
        if (std::size_t(node) >= d->mark.size()) d->mark.resize(d->cells.size() + d->cells.size() / 4 + 16, 0);
        if (d->mark[std::size_t(node)] == d->epoch) return;
        d->mark[std::size_t(node)] = d->epoch;
        queue.push_back(node);
    };
    // sheets whose cells moved: their nodes are read again
    const auto stale = std::move(d->staleSheets);
    d->staleSheets.clear();
    // a sheet that is not (or no longer) in the workbook has no nodes
    auto sheetId = [&](const Worksheet* ws) { return ws && d->wb.indexOf(ws) >= 0 ? d->idOf(ws) : -1; };
    for (const Worksheet* ws : stale) {
        const int s = sheetId(ws);
        if (s < 0) continue;
        d->detached[std::size_t(s)] = 0;
        d->outwardPending[std::size_t(s)] = 0;
        d->clearSheetNodes(s);
        d->refreshArea(s, Area{1, 1, kMaxRows, kMaxCols}, true, ctx);
    }
    // the names changed: the formulas that read names find their cells again, and so do those
    // of a sheet left without nodes whose texts hold a name
    if (d->namesStale) {
        d->namesStale = false;
        // the names folded once for all the sheets: a book of many sheets and names (a bulk
        // ledger export) folded every name again for every sheet
        const std::vector<QString>* folded = nullptr;
        for (std::size_t s = 0; s < d->detached.size(); ++s) {
            if (!d->detached[s] || !d->byId[s]) continue;
            // without nodes yet and no name in its texts: the names do not reach it
            if (d->outwardPending[s] && !d->holdsNames(d->byId[s])) continue;
            std::vector<CellRef> outward;
            if (!folded) folded = &d->foldedNames();
            if (!d->outwardCells(d->byId[s], *folded, &outward)) { d->attach(int(s), ctx); continue; }
            for (const CellRef p : outward) forced.push_back({d->byId[s], Area{p.row, p.col, p.row, p.col}});
        }
        std::vector<int> users;
        users.swap(d->nameUsers);
        for (int node : users) {
            const FormulaCell fc = d->cells[std::size_t(node)];
            if (fc.formula) forced.push_back({d->sheetAt(fc.pos.sheet), Area{fc.pos.row, fc.pos.col, fc.pos.row, fc.pos.col}});
        }
    }
    auto visit = [&](const Worksheet* ws, const Area& a, bool force) {
        const int s = sheetId(ws);
        if (s < 0) return;
        if (force && d->detached[std::size_t(s)] && d->keepsItsValues(s, a, ctx)) return;
        if (!force && d->detached[std::size_t(s)] && d->unreadOnItsSheet(s, a, ctx)) {
            d->dependents(s, a, add);       // other sheets' formulas that read it
            return;
        }
        d->attach(s, ctx);
        d->refreshArea(s, a, force, ctx);
        d->nodesIn(s, a, add);
        d->dependents(s, a, add);
    };
    // the detached sheets that read a changed sheet get those nodes first
    std::vector<char> outwardBuilt(d->byId.size(), 0);
    auto outward = [&](int s) {
        if (s < 0) return;
        if (std::size_t(s) >= outwardBuilt.size()) outwardBuilt.resize(std::size_t(s) + 1, 0);
        if (outwardBuilt[std::size_t(s)]) return;
        outwardBuilt[std::size_t(s)] = 1;
        d->buildOutward(s, ctx);
    };
    for (const auto& [ws, a] : forced) outward(sheetId(ws));
    for (const auto& [ws, a] : dirty) outward(sheetId(ws));
    // areas calculated in place: what reads them on other sheets
    const auto settled = std::move(d->settled);
    d->settled.clear();
    for (const auto& [ws, a] : settled) {
        const int s = sheetId(ws);
        if (s < 0) continue;
        outward(s);
        d->dependents(s, a, add);
    }
    for (const auto& [ws, a] : forced) visit(ws, a, true);
    for (const auto& [ws, a] : dirty) visit(ws, a, false);
    for (std::size_t k = 0; k < queue.size(); ++k) {
        const formula::CellPos p = d->cells[std::size_t(queue[k])].pos;
        // before the cell's dependents are looked up: a sheet's first recalculated cell
        outward(p.sheet);
        // what reads a recalculated cell may not have its node yet; on a detached sheet whose
        // formulas read none of its column there is none to find
        if (std::size_t(p.sheet) < d->detached.size() && d->detached[std::size_t(p.sheet)] &&
            !d->readOnItsSheet(p.sheet, Area{p.row, p.col, p.row, p.col}, ctx)) {
            d->dependents(p.sheet, Area{p.row, p.col, p.row, p.col}, add);
            continue;
        }
        d->attach(p.sheet, ctx);
        d->dependents(p.sheet, Area{p.row, p.col, p.row, p.col}, add);
    }
    d->formulasTouched = false;     // the nodes of the dirty areas are up to date now
    if (queue.empty()) return;
    std::sort(queue.begin(), queue.end());
    std::vector<FormulaCell> list;
    list.reserve(queue.size());
    for (int node : queue) if (d->cells[std::size_t(node)].formula) list.push_back(d->cells[std::size_t(node)]);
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
