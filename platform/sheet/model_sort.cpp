// Sort, automatic filter, SpecialCells, Replace and FindNext.

#include "platform/sheet/calc.h"
#include "platform/sheet/formula/formula.h"
#include "platform/sheet/model.h"
#include "platform/sheet/filestate.h"
#include "platform/sheet/numfmt.h"

#include <pugixml.hpp>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <numeric>

namespace sheet {

namespace {

// Chinese text order of a spreadsheet program: pinyin through ICU's "zh" collation.
class PinyinOrder {
public:
    explicit PinyinOrder(bool matchCase) {
        UErrorCode status = U_ZERO_ERROR;
        coll_.reset(icu::Collator::createInstance(icu::Locale("zh"), status));
        if (U_FAILURE(status)) coll_.reset();
        else coll_->setStrength(matchCase ? icu::Collator::TERTIARY : icu::Collator::SECONDARY);
    }
    int compare(const QString& a, const QString& b) const {
        if (!coll_) return QString::compare(a, b, Qt::CaseInsensitive);
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString ua(reinterpret_cast<const UChar*>(a.utf16()), int32_t(a.size()));
        const icu::UnicodeString ub(reinterpret_cast<const UChar*>(b.utf16()), int32_t(b.size()));
        return int(coll_->compare(ua, ub, status));
    }
private:
    std::unique_ptr<icu::Collator> coll_;
};

struct SortValue {
    int rank = 4;      // 0 number, 1 text, 2 boolean, 3 error, 4 blank
    double num = 0;
    QString text;
};

SortValue sortValue(const Worksheet* ws, int r, int c, bool textAsNumber) {
    SortValue v;
    const Cell* cell = ws->cells.cell(r, c);
    if (!cell) return v;
    const CellValue x = ws->valueOf(*cell);
    switch (x.type()) {
    case CellValue::Type::Number: v.rank = 0; v.num = x.asNumber(); break;
    case CellValue::Type::Text:
        if (x.asText().isEmpty()) break;
        if (textAsNumber && formula::parseNumberText(x.asText(), &v.num)) { v.rank = 0; break; }
        v.rank = 1; v.text = x.asText(); break;
    case CellValue::Type::Boolean: v.rank = 2; v.num = x.asNumber(); break;
    case CellValue::Type::Error: v.rank = 3; v.num = x.asNumber(); break;
    case CellValue::Type::Empty: break;
    }
    return v;
}

// Displayed text of a cell, as the filter compares it.
QString shownText(Worksheet* ws, int r, int c) { return Range(ws, {r, c, r, c}).Text(); }

bool criterionMatches(const QString& crit, const QString& shown) {
    if (crit.isEmpty() || crit == QLatin1String("=")) return shown.isEmpty();
    if (crit == QLatin1String("<>")) return !shown.isEmpty();
    QString want = crit;
    bool negate = false;
    if (want.startsWith(QLatin1String("<>"))) { negate = true; want = want.mid(2); }
    else if (want.startsWith('=')) want = want.mid(1);
    const bool hit = wildcardRegex(want, true, false).match(shown).hasMatch();
    return negate ? !hit : hit;
}

// Cells of an area grouped into rectangles: runs along each row, joined with equal runs below.
std::vector<Area> rectangles(const std::vector<std::pair<int, int>>& cellsByRow) {
    std::vector<Area> runs;
    for (const auto& [r, c] : cellsByRow) {
        if (!runs.empty() && runs.back().r1 == r && runs.back().c2 + 1 == c) runs.back().c2 = c;
        else runs.push_back({r, c, r, c});
    }
    std::vector<Area> out;
    std::map<std::pair<int, int>, std::size_t> open;   // (c1, c2) -> index of the area ending on the row above
    for (const Area& run : runs) {
        auto it = open.find({run.c1, run.c2});
        if (it != open.end() && out[it->second].r2 + 1 == run.r1) { out[it->second].r2 = run.r1; continue; }
        open[{run.c1, run.c2}] = out.size();
        out.push_back(run);
    }
    return out;
}

} // namespace

// ---- Sort -------------------------------------------------------------------------------

void Range::Sort(const std::vector<SortKey>& keys, int header, bool matchCase) const {
    if (keys.empty()) throw SheetError(QStringLiteral("排序至少需要一个关键字"));
    Area a = a_;
    if (wholeColumns(a)) a.r2 = std::max(1, ws_->cells.maxRow());
    if (header == xlYes) ++a.r1;
    if (a.r1 >= a.r2) return;
    for (const SortKey& k : keys)
        if (k.column < a.c1 || k.column > a.c2)
            throw SheetError(QStringLiteral("排序关键字列 %1 不在排序区域 %2 内").arg(columnName(k.column), formatArea(a, false, false)));
    ws_->checkWritable(a, false);
    Workbook* wb = ws_->Parent();
    CalcScope scope(wb);
    // rows move one by one: a shared formula group cannot stay shared
    ws_->unshareFormulas();
    const PinyinOrder order(matchCase);
    const int n = a.r2 - a.r1 + 1;
    std::vector<std::vector<SortValue>> vals(keys.size(), std::vector<SortValue>(std::size_t(n)));
    for (std::size_t k = 0; k < keys.size(); ++k)
        for (int i = 0; i < n; ++i)
            vals[k][std::size_t(i)] = sortValue(ws_, a.r1 + i, keys[k].column, keys[k].dataOption == xlSortTextAsNumbers);
    std::vector<int> perm(static_cast<std::size_t>(n));
    std::iota(perm.begin(), perm.end(), 0);
    std::stable_sort(perm.begin(), perm.end(), [&](int x, int y) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const SortValue& p = vals[k][std::size_t(x)];
            const SortValue& q = vals[k][std::size_t(y)];
            // blanks go last whichever the direction
            if (p.rank == 4 || q.rank == 4) {
                if (p.rank == q.rank) continue;
                return q.rank == 4;
            }
            int c = 0;
            if (p.rank != q.rank) c = p.rank < q.rank ? -1 : 1;
            else if (p.rank == 1) c = order.compare(p.text, q.text);
            else if (p.rank != 3) c = p.num < q.num ? -1 : (p.num > q.num ? 1 : 0);
            if (c == 0) continue;
            return keys[k].order == xlDescending ? c > 0 : c < 0;
        }
        return false;
    });
    // lift the cells of the area out row by row, then put each row back at its new place
    struct Lifted { Cell cell; std::uint32_t formula; };
    std::vector<std::vector<Lifted>> lifted(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        ::sheet::Row* row = ws_->cells.row(a.r1 + i);
        if (!row) continue;
        auto& v = row->cells;
        auto lo = std::lower_bound(v.begin(), v.end(), a.c1, [](const Cell& c, int col) { return c.col < col; });
        auto hi = std::upper_bound(lo, v.end(), a.c2, [](int col, const Cell& c) { return col < c.col; });
        for (auto it = lo; it != hi; ++it) lifted[std::size_t(i)].push_back({*it, row->formulaOf(it->col)});
        row->eraseColumns(a.c1, a.c2);
    }
    for (int i = 0; i < n; ++i) {
        const int from = perm[std::size_t(i)];
        const int r = a.r1 + i;
        const int d = i - from;
        for (const Lifted& l : lifted[std::size_t(from)]) {
            const Cell& c = l.cell;
            ws_->cells.obtainCell(r, c.col) = c;
            if (!l.formula) continue;
            ws_->cells.setFormulaOf(r, c.col, l.formula);
            if (d != 0) {
                FormulaRec& f = ws_->formulas[l.formula - 1];
                if (!f.text.isEmpty()) f.text = formula::translateFormula(f.text, formula::Notation::A1, a.r1 + from, c.col, d, 0);
            }
        }
    }
    ws_->formulasChanged = true;
    // only the area's cells moved: the sheet's nodes are read again and what reads the area,
    // the area's own formulas among it, is recalculated
    wb->calc().sheetChanged(ws_);
    wb->calc().markDirty(ws_, a);
    ws_->touch();
}

// ---- automatic filter -------------------------------------------------------------------

namespace {
const pugi::xml_node fileFilter(const Worksheet* ws) {
    return xlsx::fileOf(*ws).dom ? xlsx::fileOf(*ws).dom->child("worksheet").child("autoFilter") : pugi::xml_node();
}

// The hidden name spreadsheet programs keep for a sheet's filter range.
void setFilterName(Worksheet* ws, bool on) {
    auto& names = ws->Parent()->Names();
    const QString name = QStringLiteral("_xlnm._FilterDatabase");
    names.erase(std::remove_if(names.begin(), names.end(), [&](const DefinedName& n) { return n.scope == ws && n.name == name; }), names.end());
    if (on) {
        DefinedName n;
        n.name = name;
        n.scope = ws;
        n.hidden = true;
        n.refersTo = quoteSheetName(ws->Name()) + '!' + formatArea(ws->autoFilter_.range);
        names.push_back(n);
    }
    xlsx::fileOf(*ws->Parent()).structureDirty = true;
}
} // namespace

void Worksheet::adoptFileFilter() {
    if (autoFilter_.on) return;
    const pugi::xml_node f = fileFilter(this);
    Area a;
    if (!f || !parseArea(QString::fromUtf8(f.attribute("ref").value()), &a)) return;
    autoFilter_.on = true;
    autoFilter_.range = a;
    // rows hidden inside the range are taken as the filter's
    for (int r = a.r1 + 1; r <= std::min(a.r2, cells.maxRow()); ++r)
        if (const Row* row = cells.row(r); row && row->hidden) autoFilter_.hiddenRows.push_back(r);
}

bool Worksheet::AutoFilterMode() const { return autoFilter_.on || (!filterDirty && fileFilter(this)); }

bool Worksheet::FilterMode() {
    adoptFileFilter();
    return autoFilter_.on && !autoFilter_.hiddenRows.empty();
}

void Range::AutoFilter(int field, const QString& criteria1) const {
    ws_->adoptFileFilter();
    AutoFilterState& af = ws_->autoFilter_;
    if (field == 0) { ws_->setAutoFilterMode(false); return; }
    ws_->filterDirty = true;
    if (!af.on) {
        af = AutoFilterState();
        af.on = true;
        af.range = a_;
        if (a_.r1 == a_.r2 && a_.c1 == a_.c2) af.range = ws_->UsedRange().area();
        if (wholeColumns(af.range)) af.range.r2 = std::max(af.range.r1 + 1, ws_->cells.maxRow());
        setFilterName(ws_, true);
    }
    const int cols = af.range.c2 - af.range.c1 + 1;
    if (field < 1 || field > cols)
        throw SheetError(QStringLiteral("筛选字段 %1 超出筛选区域 %2 的列数").arg(field).arg(formatArea(af.range, false, false)));
    af.criteria[field] = criteria1;
    // show what the filter hid, then hide the rows that fail any criterion
    for (int r : af.hiddenRows) if (::sheet::Row* row = ws_->cells.row(r)) row->hidden = false;
    af.hiddenRows.clear();
    for (int r = af.range.r1 + 1; r <= af.range.r2; ++r) {
        bool keep = true;
        for (const auto& [f, crit] : af.criteria)
            if (!criterionMatches(crit, shownText(ws_, r, af.range.c1 + f - 1))) { keep = false; break; }
        if (keep) continue;
        ::sheet::Row& row = ws_->cells.obtainRow(r);
        if (row.hidden) continue;     // hidden before: not the filter's to show again
        row.hidden = true;
        af.hiddenRows.push_back(r);
    }
    ws_->outlineDirty = true;
    ws_->touch();
}

void Worksheet::ShowAllData() {
    adoptFileFilter();
    filterDirty = true;
    for (int r : autoFilter_.hiddenRows) if (Row* row = cells.row(r)) row->hidden = false;
    autoFilter_.hiddenRows.clear();
    autoFilter_.criteria.clear();
    touch();
}

void Worksheet::setAutoFilterMode(bool on) {
    if (on) { if (!autoFilter_.on) throw SheetError(QStringLiteral("请用区域的 AutoFilter 打开筛选")); return; }
    adoptFileFilter();
    if (!autoFilter_.on) return;
    ShowAllData();
    autoFilter_ = AutoFilterState();
    filterDirty = true;
    setFilterName(this, false);
}

// ---- SpecialCells -----------------------------------------------------------------------

Range Range::SpecialCells(int type, int value) const {
    std::vector<Area> found;
    std::vector<Area> areas{a_};
    areas.insert(areas.end(), more_.begin(), more_.end());
    const int maxRow = ws_->cells.maxRow();
    if (type == xlCellTypeLastCell) {
        const Area used = ws_->UsedRange().area();
        return Range(ws_, Area{used.r2, used.c2, used.r2, used.c2});
    }
    for (Area a : areas) {
        if (type == xlCellTypeVisible) {
            if (wholeColumns(a)) a.r2 = std::max(1, maxRow);
            // runs of columns that are not hidden
            std::vector<std::pair<int, int>> colRuns;
            int c0 = a.c1;
            for (auto it = ws_->cols.lower_bound(a.c1); it != ws_->cols.end() && it->first <= a.c2; ++it) {
                if (!it->second.hidden) continue;
                if (it->first > c0) colRuns.push_back({c0, it->first - 1});
                c0 = it->first + 1;
            }
            if (c0 <= a.c2) colRuns.push_back({c0, a.c2});
            // runs of rows that are not hidden; rows past the last one hold nothing hidden
            int start = -1;
            auto close = [&](int end) {
                for (const auto& [c1, c2] : colRuns) found.push_back({start, c1, end, c2});
                start = -1;
            };
            const int scanTo = std::min(a.r2, maxRow);
            for (int r = a.r1; r <= scanTo; ++r) {
                const ::sheet::Row* row = ws_->cells.row(r);
                const bool visible = !(row && row->hidden);
                if (visible && start < 0) start = r;
                if (!visible && start >= 0) close(r - 1);
            }
            if (a.r2 > scanTo && start < 0) start = std::max(a.r1, scanTo + 1);
            if (start >= 0) close(a.r2);
            continue;
        }
        // constants, formulas, blanks: within the used part of the area
        const Area used = ws_->UsedRange().area();
        const Area b{a.r1, a.c1, std::min(a.r2, used.r2), std::min(a.c2, used.c2)};
        std::vector<std::pair<int, int>> hits;
        for (int r = b.r1; r <= b.r2; ++r) {
            const ::sheet::Row* row = ws_->cells.row(r);
            if (type == xlCellTypeBlanks) {
                for (int c = b.c1; c <= b.c2; ++c) {
                    const Cell* cell = row ? row->find(c) : nullptr;
                    if (!cell || (cell->type == CellType::Empty && !row->formulaOf(c))) hits.push_back({r, c});
                }
                continue;
            }
            if (!row) continue;
            for (const Cell& c : row->cells) {
                if (c.col < b.c1 || c.col > b.c2) continue;
                const bool isFormula = row->formulaOf(c.col) != 0;
                if ((type == xlCellTypeFormulas) != isFormula) continue;
                if (!isFormula && c.type == CellType::Empty) continue;
                int kind = xlTextValues;
                switch (c.type) {
                case CellType::Number: kind = xlNumbers; break;
                case CellType::Boolean: kind = xlLogical; break;
                case CellType::Error: kind = xlErrors; break;
                default: break;
                }
                if (value & kind) hits.push_back({r, int(c.col)});
            }
        }
        const std::vector<Area> rects = rectangles(hits);
        found.insert(found.end(), rects.begin(), rects.end());
    }
    if (found.empty()) throw SheetError(QStringLiteral("区域 %1 中没有找到符合条件的单元格").arg(Address(false, false)));
    return Range(ws_, found);
}

// ---- Replace and FindNext ---------------------------------------------------------------

namespace {

// One search and replace of Range::Replace: which cells it may change, told from the cell as it
// is stored (cheaply, and never wrongly no), and what it makes of a cell.
class Replacement {
public:
    Replacement(Worksheet* ws, const QString& what, const QString& replacement, XlLookAt lookAt, bool matchCase)
        : ws_(ws), styles_(ws->styles()), replacement_(replacement), whole_(lookAt == xlWhole),
          re_(wildcardRegex(what, lookAt == xlWhole, matchCase)), cs_(matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) {
        // The literal runs between the wildcards: a cell's text holds each of them or cannot
        // match, and a number's text (digits, point, sign, exponent) holds no other character.
        QStringList runs{QString()};
        for (int i = 0; i < what.size(); ++i) {
            const QChar ch = what[i];
            if (ch == '~' && i + 1 < what.size()) runs.back() += what[++i];
            else if (ch == '*' || ch == '?') runs << QString();
            else runs.back() += ch;
        }
        for (const QString& run : runs) {
            if (run.size() > longest_.size()) longest_ = run;
            for (QChar ch : run)
                if (!QStringLiteral("0123456789.-+Ee").contains(ch)) numbersCanMatch_ = false;
        }
        // A character of the run without another case ("#" of "#REF!"): a text without it cannot
        // hold the run, and looking for one character is far cheaper than a caseless search.
        for (QChar ch : longest_)
            if (ch.unicode() < 128 && !ch.isLetter()) {
                probe_ = ch;
                break;
            }
        // A shared group's children differ from their master only in their references, which are
        // made of letters, digits, "$" and ":" or become "#REF!"; a reference is valid at every
        // child when it is at the group's far corner. So when neither the master nor its text
        // moved to the far corner holds the probe, no child in the group's area does, and the
        // children are passed over without their texts being made (a million-line band column).
        equalsSign_ = longest_.contains('=');
        groupsCanSkip_ = !probe_.isNull() && !QStringLiteral("0123456789$:").contains(probe_) && !equalsSign_;
        after_ = replacement;
        after_.replace('\\', QStringLiteral("\\\\"));
    }

    // False when the cell cannot change.
    bool mayChange(const ::sheet::Row& row, int r, const Cell& c) {
        const bool isFormula = row.formulaOf(c.col) != 0;
        if (isFormula) return !childSkipped(row, r, c.col);
        if (c.type == CellType::Empty) return false;
        if (c.type == CellType::Number) {
            if (!numbersCanMatch_) return false;
            // a date keeps its value: its shown text is no text to edit ("." in 2024.3.5)
            if (styles_.isDateStyle(c.style)) return false;
        }
        // a text cell's own text, looked at in the string table before it is copied out, once
        // per entry: a column repeats a few thousand texts a million times
        if (c.type == CellType::String && !equalsSign_) {
            if (c.str >= textHeld_.size()) textHeld_.resize(std::size_t(c.str) + 1, -1);
            signed char& held = textHeld_[c.str];
            if (held < 0) held = mayHold(ws_->Parent()->stringView(c.str)) ? 1 : 0;
            if (!held) return false;
        }
        return true;
    }

    struct Change { int r, c; QString text; bool formula; };
    // The cell's change, if any, for a cell mayChange let pass.
    void judge(const ::sheet::Row& row, int r, int col, std::vector<Change>& changes) const {
        const bool isFormula = row.formulaOf(col) != 0;
        QString old = isFormula ? ws_->formulaText(r, col) : Range(ws_, {r, col, r, col}).Formula();
        // a formula's "=" comes in only when the text can match
        if (!equalsSign_ && !mayHold(old)) return;
        if (isFormula) old.prepend('=');
        if (!re_.match(old).hasMatch()) return;
        QString now = old;
        if (whole_) now = replacement_;
        else now.replace(re_, after_);
        if (now != old) changes.push_back({r, col, now, isFormula});
    }

private:
    bool mayHold(QStringView text) const { return (probe_.isNull() || text.contains(probe_)) && text.contains(longest_, cs_); }
    // by the children's record, which they share: nothing is looked up per child
    bool childSkipped(const ::sheet::Row& row, int r, int c) {
        if (!groupsCanSkip_) return false;
        const std::uint32_t slot = row.formulaOf(c);
        if (slot != lastSlot_ || !lastGroup_) {
            auto it = groups_.constFind(slot);
            if (it == groups_.constEnd()) {
                Area g;
                const FormulaRec* m = ws_->sharedMasterOf(r, c, &g);
                const bool skip = m && !m->text.contains(probe_) &&
                                  !formula::translateFormula(m->text, formula::Notation::A1, g.r1, g.c1, g.r2 - g.r1, g.c2 - g.c1)
                                       .contains(probe_);
                it = groups_.insert(slot, {g, skip});
            }
            lastSlot_ = slot;
            lastGroup_ = &*it;
        }
        const Area& a = lastGroup_->area;
        return lastGroup_->skip && r >= a.r1 && r <= a.r2 && c >= a.c1 && c <= a.c2;
    }

    Worksheet* ws_;
    const StyleTable& styles_;
    QString replacement_, after_, longest_;
    bool whole_;
    QRegularExpression re_;
    Qt::CaseSensitivity cs_;
    QChar probe_;
    bool numbersCanMatch_ = true, equalsSign_ = false, groupsCanSkip_ = false;
    std::vector<signed char> textHeld_;   // by string table entry: -1 not looked at yet
    struct GroupSkip { Area area; bool skip; };
    QHash<std::uint32_t, GroupSkip> groups_;
    std::uint32_t lastSlot_ = 0;           // the record asked last, and its answer
    const GroupSkip* lastGroup_ = nullptr;
};

} // namespace

bool Range::Replace(const QString& what, const QString& replacement, XlLookAt lookAt, XlSearchOrder order, bool matchCase) const {
    return ReplaceEach({{what, replacement}}, lookAt, order, matchCase);
}

bool Range::ReplaceEach(const std::vector<std::pair<QString, QString>>& pairs, XlLookAt lookAt, XlSearchOrder, bool matchCase) const {
    std::vector<Replacement> each;
    for (const auto& [what, replacement] : pairs)
        if (!what.isEmpty()) each.emplace_back(ws_, what, replacement, lookAt, matchCase);
    if (each.empty()) return true;
    if (each.size() > 32) {
        for (const auto& [what, replacement] : pairs) Replace(what, replacement, lookAt, xlByRows, matchCase);
        return true;
    }
    std::vector<Area> areas{a_};
    areas.insert(areas.end(), more_.begin(), more_.end());
    if (more_.empty() && a_.r1 == a_.r2 && a_.c1 == a_.c2) areas = {ws_->UsedRange().area()};
    Area bounds = areas.front();
    for (const Area& a : areas)
        bounds = {std::min(bounds.r1, a.r1), std::min(bounds.c1, a.c1), std::max(bounds.r2, a.r2), std::max(bounds.c2, a.c2)};
    // one walk over the cells: those each replacement may change
    struct Seen { int r, c; std::uint32_t may; bool written; };
    std::vector<Seen> seen;
    for (const Area& a : areas) {
        const int last = std::min(a.r2, ws_->cells.maxRow());
        for (int r = a.r1; r <= last; ++r) {
            const ::sheet::Row* row = ws_->cells.row(r);
            if (!row) continue;
            const Cell* c = std::lower_bound(row->cells.begin(), row->cells.end(), a.c1, [](const Cell& x, int col) { return x.col < col; });
            for (; c != row->cells.end() && c->col <= a.c2; ++c) {
                // an empty cell without a formula holds nothing to replace (the cells a table's
                // looks made are most of a long sheet's)
                if (c->type == CellType::Empty && (row->formulas.empty() || !row->formulaOf(c->col))) continue;
                std::uint32_t may = 0;
                for (std::size_t k = 0; k < each.size(); ++k)
                    if (each[k].mayChange(*row, r, *c)) may |= 1u << k;
                if (may) seen.push_back({r, c->col, may, false});
            }
        }
    }
    // Each replacement in turn, as a Replace of its own: over the cells it may change and those
    // an earlier one wrote (only they are no longer what the walk saw).
    for (std::size_t k = 0; k < each.size(); ++k) {
        CalcScope scope(ws_->Parent());
        ChangeScope change(ws_, bounds);
        std::vector<Replacement::Change> changes;
        std::vector<std::size_t> at;   // the change's cell among those seen
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const Seen& s = seen[i];
            if (!(s.may >> k & 1) && !s.written) continue;
            const ::sheet::Row* row = ws_->cells.row(s.r);
            const Cell* cell = row ? row->find(s.c) : nullptr;
            if (!cell || (s.written && !each[k].mayChange(*row, s.r, *cell))) continue;
            const std::size_t before = changes.size();
            each[k].judge(*row, s.r, s.c, changes);
            if (changes.size() > before) at.push_back(i);
        }
        for (std::size_t j = 0; j < changes.size(); ++j) {
            const Replacement::Change& ch = changes[j];
            Range cell(ws_, {ch.r, ch.c, ch.r, ch.c});
            ws_->checkWritable(cell.area(), false);
            if (ch.text.startsWith('=') && ch.text.size() > 1) ws_->setFormulaCell(ch.r, ch.c, ch.text.mid(1));
            else if (ch.text.isEmpty()) cell.ClearContents();
            else cell.setValue(ch.text);      // read again as typed: "2024-3-5" becomes a date
            seen[at[j]].written = true;
        }
    }
    return true;
}

std::optional<Range> Range::FindNext(std::optional<Range> after) const {
    const Application::FindParams p = ws_->application()->lastFind;
    if (!p.set) throw SheetError(QStringLiteral("还没有查找过，不能查找下一个"));
    return Find(p.what, after, p.lookIn, p.lookAt, p.order, xlNext, p.matchCase);
}

} // namespace sheet
