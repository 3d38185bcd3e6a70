/*
 * Adds and changes a sheet's conditional formats and works out which fill they give a cell. The
 * Worksheet methods edit the stored list. ConditionalFills compiles that list into rules sorted by
 * priority, then evaluates them cell by cell through SheetContext, which lets the formula engine
 * read the workbook. Answers are remembered per cell until the sheet's change count or the number
 * of formats differs, at which point rules and answers are rebuilt together.
 */
#include "platform/sheet/condformat.h"

#include "platform/sheet/formula/formula.h"
#include "platform/sheet/styles.h"

#include <algorithm>

namespace sheet {

// Returns the new format's index, which the two setters below take. It gets the weakest priority,
// one past the highest number in use: after 1 and 4 comes 5. The formula is stored without its
// '=', which sync() puts back for parsing.
int Worksheet::addExpressionCondition(const Range& where, const QString& formula) {
    CondFormat cf;
    cf.sqref = where.Address(false, false);
    cf.formula = formula.startsWith('=') ? formula.mid(1) : formula;
    cf.expression = true;
    int prio = 0;
    for (const CondFormat& c : condFormats_) prio = std::max(prio, c.priority);
    cf.priority = prio + 1;
    condFormats_.push_back(cf);
    condDirty = true;
    touch();
    return int(condFormats_.size()) - 1;
}

void Worksheet::setConditionFirstPriority(int i) {
    if (i < 0 || i >= int(condFormats_.size())) return;
    const int was = condFormats_[std::size_t(i)].priority;
    // Formats that ranked ahead move back by one and the others keep their number: priorities 1,
    // 2, 3 become 2, 3, 1 when the third is put first.
    for (CondFormat& c : condFormats_)
        if (c.priority < was) ++c.priority;
    condFormats_[std::size_t(i)].priority = 1;
    condDirty = true;
    touch();
}

void Worksheet::setConditionThemeFill(int i, int themeColor, double tint) {
    if (i < 0 || i >= int(condFormats_.size())) return;
    CondFormat& c = condFormats_[std::size_t(i)];
    c.hasFill = true;
    c.themeColor = themeColor;
    c.tint = tint;
    // A dxfId of 0 or more would win over the theme colour in sync(), so it has to be cleared.
    c.dxfId = -1;
    condDirty = true;
    touch();
}

namespace {

// Reads the cells of the workbook as they stand (formula cells by their calculated value).
class SheetContext : public formula::EvalContext {
public:
    explicit SheetContext(const Workbook* wb) : wb_(wb) {}
    CellValue cell(int sheet, int row, int col) override {
        // The engine counts sheets from 0 and Sheets() from 1. A sheet outside the workbook reads
        // as an empty value.
        if (!wb_ || sheet < 0 || sheet >= wb_->SheetCount()) return {};
        Worksheet* ws = wb_->Sheets(sheet + 1);
        return ws->Cells(row, col).Value2();
    }
    int findSheet(const QString& name) override {
        const Worksheet* ws = wb_ ? wb_->findSheet(name) : nullptr;
        return ws ? wb_->indexOf(ws) : -1;
    }
    void usedExtent(int sheet, int* lastRow, int* lastCol) override {
        *lastRow = *lastCol = 0;
        if (!wb_ || sheet < 0 || sheet >= wb_->SheetCount()) return;
        Worksheet* ws = wb_->Sheets(sheet + 1);
        const Range u = ws->UsedRange();
        const Area a = u.area();
        *lastRow = a.r2;
        *lastCol = a.c2;
    }
    // Visits the stored cells of the area and skips the gaps, so a formula over whole columns
    // costs what the sheet holds. The callback returns false to stop.
    void forEachCell(const formula::Range& r, const std::function<bool(int, int, const CellValue&)>& f) override {
        if (!wb_ || r.sheet < 0 || r.sheet >= wb_->SheetCount()) return;
        const Worksheet* ws = wb_->Sheets(r.sheet + 1);
        ws->cells.forEachCellIn(r.row1, r.col1, r.row2, r.col2, [&](int row, const Cell& c) { return f(row, c.col, ws->valueOf(c)); });
    }

private:
    const Workbook* wb_;
};

// A condition holds for TRUE or a number other than 0; a result that is neither, such as text,
// does not apply the format.
bool truthy(const CellValue& v) {
    if (v.isBoolean()) return v.asBoolean();
    if (v.isNumber()) return v.asNumber() != 0;
    return false;
}

} // namespace

// One format made ready for evaluation. top and left are the first area's corner, the cell its
// formula is written for.
struct ConditionalFills::Rule {
    std::vector<Area> areas;
    int top = 1, left = 1, priority = 1;
    formula::Formula f;
    std::uint32_t rgb = 0;
    bool fill = false;
};

ConditionalFills::ConditionalFills(const Worksheet* ws) : ws_(ws) {}
// Defined here because destroying the rules needs the complete Rule type.
ConditionalFills::~ConditionalFills() = default;

void ConditionalFills::sync() {
    const std::vector<CondFormat>& all = ws_->FormatConditions();
    // Called for every cell asked about, so the unchanged case must stay cheap.
    if (seen_ == ws_->changeCount && rulesSeen_ == all.size()) return;
    seen_ = ws_->changeCount;
    rulesSeen_ = all.size();
    memo_.clear();
    rules_.clear();
    const Workbook* wb = ws_->Parent();
    for (const CondFormat& c : all) {
        if (!c.expression || c.formula.isEmpty()) continue;
        auto r = std::make_unique<Rule>();
        for (const QString& part : c.sqref.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            Area a;
            if (parseArea(part, &a)) r->areas.push_back(a);
        }
        if (r->areas.empty()) continue;
        r->top = r->areas.front().r1;
        r->left = r->areas.front().c1;
        r->priority = c.priority;
        // Anchored at the first area's corner: A2>10 on B2:C5 is parsed for B2, and so tests B3
        // when evaluated for C3.
        r->f = formula::Formula::parse(QLatin1Char('=') + c.formula, formula::Notation::A1, r->top, r->left);
        if (!r->f.isValid()) continue;
        // The fill is taken from the dxf style first, then the theme colour, then the plain
        // colour. A dxf without a fill does not fall through to the other two.
        if (c.dxfId >= 0 && wb) {
            r->fill = const_cast<Workbook*>(wb)->styles().dxfFillRgb(c.dxfId, &r->rgb);
        } else if (c.hasFill && c.themeColor >= 0 && wb) {
            ColorSpec s;
            s.kind = ColorSpec::Theme;
            s.theme = c.themeColor;
            s.tint = c.tint;
            r->rgb = const_cast<Workbook*>(wb)->styles().resolveRgb(s, 0xFFFFFF) & 0xFFFFFFu;
            r->fill = true;
        } else if (c.hasFill) {
            r->rgb = c.fillRgb & 0xFFFFFFu;
            r->fill = true;
        }
        // A rule without a fill is left out, so it cannot stop fillAt() from reaching a later rule
        // that has one.
        if (r->fill) rules_.push_back(std::move(r));
    }
    // Stable, so formats of equal priority keep their order in the sheet's list.
    std::stable_sort(rules_.begin(), rules_.end(), [](const auto& a, const auto& b) { return a->priority < b->priority; });
}

// Returns true and sets rgb when a rule fills the cell; otherwise rgb is left untouched.
bool ConditionalFills::fillAt(int row, int col, std::uint32_t* rgb) {
    sync();
    if (rules_.empty()) return false;
    // The column takes the low 20 bits and the row the bits above: row 3, column 2 gives 3 *
    // 1048576 + 2 = 3145730. Columns must stay below 1048576 for keys to be distinct.
    const quint64 key = (quint64(quint32(row)) << 20) | quint64(quint32(col));
    if (const auto it = memo_.constFind(key); it != memo_.constEnd()) {
        // A negative entry records that no rule fills the cell, which saves evaluating them all
        // again.
        if (*it < 0) return false;
        *rgb = std::uint32_t(*it);
        return true;
    }
    const Workbook* wb = ws_->Parent();
    SheetContext ctx(wb);
    const int sheet = wb ? wb->indexOf(ws_) : 0;
    // The rules are in priority order, so the first one that holds decides the colour.
    for (const auto& r : rules_) {
        const bool inside = std::any_of(r->areas.begin(), r->areas.end(), [&](const Area& a) {
            return row >= a.r1 && row <= a.r2 && col >= a.c1 && col <= a.c2;
        });
        if (!inside) continue;
        // the formula reads as written for the top-left cell and moves with the cell
        if (truthy(formula::evaluate(r->f, formula::CellPos{sheet, row, col}, ctx))) {
            memo_.insert(key, qint64(r->rgb));
            *rgb = r->rgb;
            return true;
        }
    }
    memo_.insert(key, -1);
    return false;
}

} // namespace sheet
