/*
 * Carries out a worksheet's editing operations on its in-memory state: cells, formulas,
 * protection, links, tables, page setup, and copies within or between workbooks. Edits usually
 * check their arguments, change the state, set the flag of the part concerned and call touch(),
 * which passes the mark on to the workbook. Cell edits also tell the calc engine which position is
 * out of date. Cells hold indexes instead of content: texts live in the workbook's pool, looks in
 * its style table, and formulas in the sheet's own table under slots counted from 1. PageSetup
 * edits its sheet's page record, but keeps print area and print titles as sheet-scoped defined
 * names.
 */
#include "platform/sheet/model.h"
#include "platform/sheet/filestate.h"

#include "platform/sheet/calc.h"
#include "platform/sheet/celltext.h"
#include "platform/sheet/dates.h"
#include "platform/sheet/formula/formula.h"
#include "platform/sheet/numfmt.h"
#include "platform/sheet/xlsx.h"

#include <pugixml.hpp>

#include <QCryptographicHash>
#include <algorithm>
#include <atomic>

namespace sheet {

// Flags the overlong pool entries first and then looks for a cell using one, so a workbook without
// such a text returns before a cell is visited. With a sheet passed in, the other sheets are
// skipped.
OverlongText findOverlongText(const Workbook& wb, const Worksheet* only) {
    OverlongText found;
    const StringPool& pool = xlsx::fileOf(wb).strings_;
    std::vector<bool> tooLong(pool.size());
    bool any = false;
    for (std::uint32_t i = 0; i < pool.size(); ++i)
        if (pool.view(i).size() > kMaxCellText) tooLong[i] = any = true;
    if (!any) return found;
    // Sheets count from 1 here, and the loop ends once a sheet has yielded a hit.
    for (int i = 1; i <= wb.SheetCount() && !found; ++i) {
        const Worksheet* ws = wb.Sheets(i);
        if (only && ws != only) continue;
        ws->cells.forEachRowWhile([&](int r, const Row& row) {
            for (const Cell& c : row.cells) {
                // The index is compared with the flag table before it is used, so a cell pointing
                // past the pool is passed over.
                if (c.type != CellType::String || c.str >= tooLong.size() || !tooLong[c.str]) continue;
                // a text cut short as it was read keeps its whole length beside it
                found = {ws, {r, c.col}, qsizetype(xlsx::fileOf(wb).overlong_.value(c.str, pool.view(c.str).size()))};
                return false;
            }
            return true;
        });
    }
    return found;
}

QString legacyPasswordHash(const QString& password) {
    // The old 15-bit rotating hash that spreadsheet programs still honour for sheets.
    const QByteArray bytes = password.toLocal8Bit();
    // For "a" (0x61) the loop gives 0x61 shifted by one, 0xC2. The length 1 turns that into 0xC3,
    // and the constant turns it into 0xCE88, returned as "CE88".
    unsigned hash = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        // The inner cast matters where char is signed: a byte above 0x7F would otherwise be
        // sign-extended and fill the high bits. The shift grows with the position, so the same
        // letters in another order hash differently.
        unsigned v = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << (i + 1);
        const unsigned rotated = v >> 15;
        // Bits pushed beyond the fifteenth come back at the low end through rotated, so they must
        // be cut off here.
        v &= 0x7FFF;
        hash ^= (v | rotated);
    }
    hash ^= static_cast<unsigned>(bytes.size());
    hash ^= 0xCE4B;
    return QString::number(hash, 16).toUpper().rightJustified(4, '0');
}

// One counter serves the whole process, so stamps taken by different sheets or workbooks do not
// coincide. The first one handed out is 1, which leaves 0 free to mean no change yet.
std::uint64_t nextChangeStamp() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

Worksheet::Worksheet(Workbook* wb, const QString& name) : wb_(wb), name_(name) {}
Worksheet::~Worksheet() = default;

Application* Worksheet::application() const { return wb_->Parent(); }
StyleTable& Worksheet::styles() const { return wb_->styles(); }

// Call this after a change to the sheet's content. The fresh stamp lets a holder of an earlier
// changeCount see that something has changed since.
void Worksheet::touch() {
    dirty = true;
    changeCount = nextChangeStamp();
    wb_->touch();
}

// indexOf counts from 0, while callers of the sheet interface count from 1.
int Worksheet::Index() const { return wb_->indexOf(this) + 1; }

namespace {
// Throws at the first broken rule and returns nothing. Whether the name is already in use is a
// separate question that setName answers.
void validateSheetName(const QString& name) {
    if (name.isEmpty()) throw SheetError(QStringLiteral("工作表名称不能为空"));
    // The limit counts UTF-16 units, so a character outside the basic plane uses two of the 31.
    if (name.size() > 31) throw SheetError(QStringLiteral("工作表名称“%1”超过 31 个字符").arg(name));
    static const QString bad = QStringLiteral("[]:*?/\\");
    for (QChar ch : name)
        if (bad.contains(ch)) throw SheetError(QStringLiteral("工作表名称“%1”含有不允许的字符 %2").arg(name, QString(ch)));
    if (name.startsWith('\'') || name.endsWith('\''))
        throw SheetError(QStringLiteral("工作表名称“%1”不能以单引号开头或结尾").arg(name));
}
}

// The name is validated and compared with the other sheets before anything changes, so a refused
// rename leaves the workbook as it was. After that the defined names follow, then formulas naming
// the old sheet, then formulas that already named the new one.
void Worksheet::setName(const QString& name) {
    // The comparison is exact, so changing just the letter case still counts as a rename. The loop
    // below leaves this sheet out and therefore does not refuse it.
    if (name == name_) return;
    validateSheetName(name);
    for (const auto& s : wb_->sheets_)
        if (s.get() != this && s->Name().size() == name.size() && s->Name().compare(name, Qt::CaseInsensitive) == 0)
            throw SheetError(QStringLiteral("工作表名称“%1”已被占用，请换一个名称").arg(name));
    const QString old = name_;
    name_ = name;
    CalcScope scope(wb_);    // formulas that waited for a sheet of this name read it at once
    CalcEngine& calc = wb_->calc();
    // Defined names are rewritten before the formulas are refreshed, so a formula that reads
    // through a name finds the new sheet name there.
    if (wb_->renameInNames(old, name)) calc.namesChanged();
    if (old != QStringLiteral("\x01")) {
        // formulas that name the sheet follow the new name
        for (const auto& s : wb_->sheets_)
            for (const CellRef p : calc.formulasNaming(s.get(), old)) {
                // Slots count from 1 into formulas and 0 means no formula, hence the test here and
                // the minus one below.
                const std::uint32_t slot = s->cells.formulaOf(p.row, p.col);
                if (!slot || slot > s->formulas.size()) continue;
                FormulaRec& f = s->formulas[slot - 1];
                if (f.text.isEmpty()) { calc.refresh(s.get(), p); continue; }   // a shared child follows its master
                const QString t = formula::renameSheetInFormula(f.text, formula::Notation::A1, old, name);
                // An unchanged text must not set the flags, or a sheet the rename does not affect
                // would be marked as edited.
                if (t == f.text) continue;
                f.text = t;
                s->formulasChanged = true;
                s->dirty = true;
                calc.formulaWritten(s.get(), p.row, p.col, t);
                calc.refresh(s.get(), p);
            }
    }
    // formulas that named a sheet of this name before there was one read it now
    for (const auto& s : wb_->sheets_)
        for (const CellRef p : calc.formulasNaming(s.get(), name)) calc.refresh(s.get(), p);
    wb_->structureDirty = true;
    wb_->touch();
}

// Refuses to hide the last visible sheet. When the active sheet is hidden, another visible one
// takes over, so the workbook is not left showing a hidden sheet.
void Worksheet::setVisible(XlSheetVisibility v) {
    if (v == visible_) return;
    if (v != xlSheetVisible) {
        int visibleCount = 0;
        for (const auto& s : wb_->sheets_) if (s->visible_ == xlSheetVisible) ++visibleCount;
        // The second condition lets a sheet that is already hidden move between the hidden states
        // even when a single visible sheet is left.
        if (visibleCount <= 1 && visible_ == xlSheetVisible)
            throw SheetError(QStringLiteral("不能隐藏工作表“%1”：工作簿至少要保留一张可见的工作表").arg(name_));
    }
    visible_ = v;
    if (v != xlSheetVisible && wb_->ActiveSheet() == this) {
        // as the spreadsheet program does: the next visible sheet, else the one before
        const int at = wb_->indexOf(this);
        const int n = int(wb_->sheets_.size());
        Worksheet* next = nullptr;
        // With sheets A, B, C, D, where B is being hidden and C is hidden already, this picks D.
        // If nothing visible follows, the second loop walks back from B and finds A.
        for (int i = at + 1; i < n && !next; ++i)
            if (wb_->sheets_[std::size_t(i)]->visible_ == xlSheetVisible) next = wb_->sheets_[std::size_t(i)].get();
        for (int i = at - 1; i >= 0 && !next; --i)
            if (wb_->sheets_[std::size_t(i)]->visible_ == xlSheetVisible) next = wb_->sheets_[std::size_t(i)].get();
        if (next) wb_->setActiveSheet(next);
    }
    wb_->structureDirty = true;
    wb_->touch();
}

// Rows and columns count from 1 and both limits are inclusive, so row 0 or column 0 throws instead
// of giving an empty range.
Range Worksheet::Cells(int r, int c) {
    if (r < 1 || r > kMaxRows || c < 1 || c > kMaxCols)
        throw SheetError(QStringLiteral("单元格位置无效：第 %1 行第 %2 列").arg(r).arg(c));
    return Range(this, {r, c, r, c});
}

// Tries a single address, then a comma list, then a defined name, and throws when none fits. Text
// that reads as an address therefore wins over a name spelled the same way.
Range Worksheet::RangeA1(const QString& a1) {
    Area a;
    if (parseArea(a1, &a)) return Range(this, a);
    if (a1.contains(QLatin1Char(','))) {
        // several areas by address ("E:E,H:H,L:L")
        std::vector<Area> areas;
        // One bad part fails the whole list, and the error quotes the complete text. Defined names
        // are not looked up inside a list.
        for (const QString& part : a1.split(QLatin1Char(','))) {
            if (!parseArea(part.trimmed(), &a)) throw SheetError(QStringLiteral("区域引用“%1”无效").arg(a1));
            areas.push_back(a);
        }
        return Range(this, areas);
    }
    // a defined name of this sheet or of the workbook
    if (const DefinedName* n = wb_->findName(a1, this)) {
        QString ref = n->refersTo;
        // The last '!' is the separator because a quoted sheet name may contain one itself:
        // 'a!b'!$C$3 splits into the sheet 'a!b' and the address $C$3.
        const int bang = ref.lastIndexOf('!');
        QString sheetPart = bang >= 0 ? ref.left(bang) : QString();
        // Removes the outer quotes and turns doubled ones back into single ones, so 'Q1''s' is
        // looked up as Q1's.
        if (sheetPart.startsWith('\'')) sheetPart = sheetPart.mid(1, sheetPart.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        // A reference without a sheet part is read on the sheet that was asked.
        Worksheet* target = sheetPart.isEmpty() ? this : wb_->findSheet(sheetPart);
        // A name standing for something other than one area, or for a sheet that does not exist,
        // falls through to the error below.
        if (target && parseArea(ref.mid(bang + 1).remove('$'), &a)) return Range(target, a);
    }
    throw SheetError(QStringLiteral("区域引用“%1”无效").arg(a1));
}

// Gives the smallest rectangle around both ranges, whichever corners they are: B5 and D2 give
// B2:D5. The result lies on this sheet, as the parents of the two ranges are not looked at.
Range Worksheet::RangeOf(const Range& c1, const Range& c2) {
    const Area a{std::min(c1.area().r1, c2.area().r1), std::min(c1.area().c1, c2.area().c1),
                 std::max(c1.area().r2, c2.area().r2), std::max(c1.area().c2, c2.area().c2)};
    return Range(this, a);
}

// Whole rows and columns are plain areas stretched to the sheet's limits. The print title code
// recognises them by exactly those limits.
Range Worksheet::Rows(int r) { return Range(this, {r, 1, r, kMaxCols}); }
Range Worksheet::Columns(int c) { return Range(this, {1, c, kMaxRows, c}); }
Range Worksheet::RowsRange(int r1, int r2) { return Range(this, {r1, 1, r2, kMaxCols}); }
Range Worksheet::ColumnsRange(int c1, int c2) { return Range(this, {1, c1, kMaxRows, c2}); }
Range Worksheet::AllCells() { return Range(this, {1, 1, kMaxRows, kMaxCols}); }

// The range starts at A1 even if the first filled cell lies further in, and an empty sheet gives
// A1 alone. A row without cells still counts when it has its own format or height or is hidden.
Range Worksheet::UsedRange() const {
    int lastRow = 0, lastCol = 0;
    cells.forEachRow([&](int r, const Row& row) {
        if (!row.cells.empty()) {
            lastRow = r;
            // Taking the last cell as the widest relies on a row's cells being kept in column
            // order.
            lastCol = std::max(lastCol, int(row.cells.back().col));
        } else if (row.customFormat || row.customHeight || row.hidden) {
            lastRow = r;
        }
    });
    lastRow = std::max(lastRow, 1);
    lastCol = std::max(lastCol, 1);
    return Range(const_cast<Worksheet*>(this), {1, 1, lastRow, lastCol});
}

// A hidden sheet is refused, so code that activates a sheet must make it visible first, as Copy
// does.
void Worksheet::Activate() {
    if (visible_ != xlSheetVisible)
        throw SheetError(QStringLiteral("工作表“%1”处于隐藏状态，不能激活").arg(name_));
    wb_->setActiveSheet(this);
    wb_->Parent()->setActiveWorkbook(wb_);
}

void Worksheet::Select() { Activate(); }

void Worksheet::Delete() { wb_->deleteSheet(this); }

// Moving the selection sets just viewDirty. It takes no change stamp and does not call touch(), so
// it does not count as an edit of the content.
void Worksheet::setSelection(const Area& sel, CellRef active) {
    selection_ = sel;
    activeCell_ = active;
    viewDirty = true;
}

// Throws when protection forbids the change and returns silently when it may go ahead. Callers
// should ask before the first write, so that a refusal leaves no half-done edit.
void Worksheet::checkWritable(const Area& a, bool formatOnly) const {
    if (!protection_.on) return;
    const QString where = formatArea(a, false, false);
    if (formatOnly) {
        auto it = protection_.options.find(QStringLiteral("formatCells"));
        // A stored false means the action is not protected: Protect turns AllowFormattingCells =
        // true into formatCells = false. An option that is absent refuses the change.
        if (it != protection_.options.end() && !it->second) return;
        throw SheetError(QStringLiteral("工作表“%1”受保护，不能修改单元格 %2 的格式").arg(name_, where));
    }
    const StyleTable& st = styles();
    auto lockedStyle = [&](std::uint32_t s) { return st.xf(s).locked; };
    // The leading 1LL makes the product 64 bits wide, since the rows and columns of a whole sheet
    // multiplied may not fit an int.
    const long long count = 1LL * (a.r2 - a.r1 + 1) * (a.c2 - a.c1 + 1);
    // Up to 200000 positions, such as A1:J20000, are asked one by one, which also covers cells
    // that do not exist yet and lets the error name the exact cell.
    if (count <= 200000) {
        for (int r = a.r1; r <= a.r2; ++r)
            for (int c = a.c1; c <= a.c2; ++c)
                if (Range(const_cast<Worksheet*>(this), {r, c, r, c}).Locked())
                    throw SheetError(QStringLiteral("工作表“%1”受保护，单元格 %2 已锁定，不能修改").arg(name_, columnName(c) + QString::number(r)));
        return;
    }
    // large areas: cells that exist, then the column defaults
    bool locked = false;
    cells.forEachRow([&](int r, const Row& row) {
        // This walk has no early exit, so once a locked cell is found the remaining rows return
        // here at once.
        if (locked || r < a.r1 || r > a.r2) return;
        for (const Cell& c : row.cells) if (c.col >= a.c1 && c.col <= a.c2 && lockedStyle(c.style)) { locked = true; return; }
    });
    for (int c = a.c1; c <= a.c2 && !locked; ++c) {
        auto it = cols.find(c);
        // A column without a record of its own has style 0, so that style decides whether its
        // empty cells are locked.
        if (lockedStyle(it == cols.end() ? 0 : it->second.style)) locked = true;
    }
    if (locked) throw SheetError(QStringLiteral("工作表“%1”受保护，区域 %2 含有锁定的单元格，不能修改").arg(name_, where));
}

QString Worksheet::textOf(const Cell& c) const { return wb_->string(c.str); }

// Booleans and errors have no field of their own: setCell stores them in num, as 0 or 1 and as the
// error code, and this reverses it. An empty cell gives an empty value.
CellValue Worksheet::valueOf(const Cell& c) const {
    switch (c.type) {
    case CellType::Number: return CellValue::number(c.num);
    case CellType::String: return CellValue::text(wb_->string(c.str));
    case CellType::Boolean: return CellValue::boolean(c.num != 0);
    case CellType::Error: return CellValue::error(static_cast<ErrorCode>(int(c.num)));
    default: return CellValue();
    }
}

// There is no date cell type. A date is a number whose style has a date format, so changing the
// format alone changes this answer.
bool Worksheet::isDateAt(int r, int c) const {
    const Cell* cell = cells.cell(r, c);
    return cell && cell->type == CellType::Number && styles().isDateStyle(cell->style);
}

namespace {

// Common ground of the value readers. The flag is written before the early return, so the caller
// gets a definite false for a missing cell too, and a null isDate means the caller does not want
// it.
CellValue plainValue(const Worksheet& ws, const Cell* cell, bool* isDate, bool date1904) {
    const bool date = cell && cell->type == CellType::Number && ws.styles().isDateStyle(cell->style);
    if (isDate) *isDate = date;
    if (!cell) return CellValue();
    // The same serial is a different day under the 1900 and 1904 date systems, so the workbook's
    // setting has to go along.
    if (date) return CellValue::number(serialToVbDate(cell->num, date1904));
    return ws.valueOf(*cell);
}

} // namespace

CellValue Worksheet::valueAt(int r, int c, bool* isDate) const {
    return plainValue(*this, cells.cell(r, c), isDate, wb_->Date1904());
}

CellValue Worksheet::valueOfStored(const Cell* cell, bool* isDate) const {
    return plainValue(*this, cell, isDate, wb_->Date1904());
}

// Like the shorter form, but with a cache owned by the caller and indexed by pool entry, so a text
// repeated in many cells is fetched from the workbook once. Use one cache per workbook, because
// the indexes have no meaning in another pool.
CellValue Worksheet::valueAt(int r, int c, bool* isDate, std::vector<QString>& texts) const {
    const Cell* cell = cells.cell(r, c);
    if (!cell || cell->type != CellType::String) return plainValue(*this, cell, isDate, wb_->Date1904());
    if (isDate) *isDate = false;
    if (cell->str >= texts.size()) texts.resize(std::size_t(cell->str) + 1);
    QString& t = texts[cell->str];
    // A null string marks an entry not fetched yet, which is why this does not test for empty.
    if (t.isNull()) t = wb_->string(cell->str);
    return CellValue::text(t);
}

// Returns the record holding the text for a shared child, and nullptr for a cell without a
// formula, with its own text, or whose master cannot be found. The pointer goes into formulas, so
// it must not be kept across a change that adds records.
const FormulaRec* Worksheet::sharedMasterOf(int r, int c, Area* group) const {
    const std::uint32_t slot = cells.formulaOf(r, c);
    if (!slot || slot > formulas.size()) return nullptr;
    const FormulaRec& f = formulas[slot - 1];
    // In a shared group the record with text is the master and those without are children, so a
    // master gets nullptr here as well.
    if (f.kind != FormulaRec::Shared || !f.text.isEmpty()) return nullptr;
    // The masters are indexed by si: a scan per child is quadratic when many children have no master.
    auto isMaster = [&](std::uint32_t i) {
        return i < formulas.size() && formulas[i].kind == FormulaRec::Shared && formulas[i].si == f.si && !formulas[i].text.isEmpty();
    };
    auto rebuild = [&]() {
        sharedMasters.clear();
        for (std::uint32_t i = 0; i < formulas.size(); ++i) {
            const FormulaRec& m = formulas[i];
            // When two masters carry the same si, the earlier record wins.
            if (m.kind == FormulaRec::Shared && !m.text.isEmpty() && !sharedMasters.contains(m.si)) sharedMasters.insert(m.si, i);
        }
        sharedMastersFor = formulas.size();
    };
    // A changed table size is the cheap sign that the index is stale. Records edited in place keep
    // the size, so the entry found is checked again below and the index rebuilt if it is no longer
    // a master.
    if (sharedMastersFor != formulas.size()) rebuild();
    auto it = sharedMasters.constFind(f.si);
    if (it != sharedMasters.constEnd() && !isMaster(*it)) { rebuild(); it = sharedMasters.constFind(f.si); }
    if (it == sharedMasters.constEnd()) return nullptr;
    const FormulaRec& m = formulas[*it];
    Area ref;
    // Without a readable group area there is no origin to move the master's text from, so the
    // child counts as having no master.
    if (!parseArea(m.ref, &ref)) return nullptr;
    if (group) *group = ref;
    return &m;
}

// Returns an empty string where there is no formula or a shared child lacks its master.
QString Worksheet::formulaText(int r, int c) const {
    const std::uint32_t slot = cells.formulaOf(r, c);
    if (!slot || slot > formulas.size()) return QString();
    const FormulaRec& f = formulas[slot - 1];
    if (f.kind != FormulaRec::Shared || !f.text.isEmpty()) return f.text;
    // a shared child: its master's text moved by the child's offset
    Area ref;
    const FormulaRec* m = sharedMasterOf(r, c, &ref);
    if (!m) return QString();
    // Offsets are measured from the top left of the group's area. With the master text A2*2 for
    // B2:B10, cell B5 is three rows down and gives A5*2.
    return formula::translateFormula(m->text, formula::Notation::A1, ref.r1, ref.c1, r - ref.r1, c - ref.c1);
}

// An existing cell comes back untouched, so its style survives the write. The row is created when
// missing, which means calling this changes the sheet even if nothing is then written.
Cell& Worksheet::obtainCellWithLook(int r, int c) {
    Row& row = cells.obtainRow(r);
    if (Cell* cell = row.find(c)) return *cell;
    // a new cell shows what it showed while empty: its row's format, else its column's
    std::uint32_t style = 0;
    // A row format goes before a column format, the same order as in styleAt. The two must agree,
    // or a cell would change its look on being written.
    if (row.customFormat) style = row.style;
    else if (auto it = cols.find(c); it != cols.end()) style = it->second.style;
    Cell& cell = row.obtain(c);
    cell.style = style;
    return cell;
}

// Prepares a cell for a new value. Normally the formula is dropped and the position marked for the
// engine; with keepFormula both are left alone, which suits storing a value beside a formula that
// stays.
Cell& Worksheet::cellToSet(int r, int c, bool keepFormula) {
    // This comes first, while the cell still has its formula slot and before a reference to the
    // cell is taken.
    if (!keepFormula) releaseSharedMaster(r, c);
    Cell& cell = obtainCellWithLook(r, c);
    if (!keepFormula && cells.formulaOf(r, c)) {
        cells.setFormulaOf(r, c, 0);
        formulasChanged = true;
        wb_->calc().formulaChanged();
    }
    if (!keepFormula) wb_->calc().markDirty(this, r, c);
    return cell;
}

// The entry must already be an index into this workbook's pool. It is stored as given, without the
// length check that setCell makes.
void Worksheet::setPooledText(int r, int c, std::uint32_t entry) {
    Cell& cell = cellToSet(r, c, false);
    cell.type = CellType::String;
    cell.str = entry;
    // clearCell does not lower maxCol again, so read it as an upper bound and not as the last
    // filled column.
    maxCol = std::max(maxCol, c);
    touch();
}

// Text is checked and interned before the cell is fetched, so a refusal leaves the old content,
// formula and style in place.
void Worksheet::setCell(int r, int c, const CellValue& v, bool keepFormula) {
    // a text too long for a cell is refused before the cell changes
    const std::uint32_t entry = v.isText() ? (checkCellText(name_, r, c, v.asText()), wb_->intern(v.asText())) : 0;
    Cell& cell = cellToSet(r, c, keepFormula);
    switch (v.type()) {
    case CellValue::Type::Number: cell.type = CellType::Number; cell.num = v.asNumber(); break;
    case CellValue::Type::Text: cell.type = CellType::String; cell.str = entry; break;
    case CellValue::Type::Boolean: cell.type = CellType::Boolean; cell.num = v.asBoolean() ? 1 : 0; break;
    case CellValue::Type::Error: cell.type = CellType::Error; cell.num = static_cast<double>(v.asError()); break;
    // Writing an empty value keeps the cell and its style. Use clearCell to have an unstyled cell
    // removed altogether.
    case CellValue::Type::Empty: cell.type = CellType::Empty; cell.num = 0; break;
    }
    maxCol = std::max(maxCol, c);
    touch();
}

// A nonzero record is the slot of an entry already in formulas, and the cell is simply pointed at
// it. With 0 the cell reuses its own normal record or gets a new one at the end of the table.
void Worksheet::setFormulaCell(int r, int c, const QString& formula, std::uint32_t record) {
    releaseSharedMaster(r, c);
    Cell& cell = obtainCellWithLook(r, c);
    const std::uint32_t slot = cells.formulaOf(r, c);
    if (record) {
        cells.setFormulaOf(r, c, record);
    } else if (slot && slot <= formulas.size() && formulas[slot - 1].kind == FormulaRec::Normal) {
        // the cell's own record takes the new text, so rewriting a formula does not grow the table
        FormulaRec& own = formulas[slot - 1];
        own.text = formula;
        // These attributes belonged to the earlier formula and would otherwise stay attached to
        // the new text.
        own.rawAttrs.clear();
    } else {
        FormulaRec rec;
        rec.text = formula;
        formulas.push_back(std::move(rec));
        // After the append the table size is the slot of the new record: with four records before,
        // the size is 5 and slot 5 means formulas[4].
        cells.setFormulaOf(r, c, std::uint32_t(formulas.size()));
    }
    // the cached value is unknown until the engine computes it
    cell.type = CellType::Empty;
    cell.num = 0;
    formulasChanged = true;
    wb_->calc().formulaWritten(this, r, c, formula);
    wb_->calc().formulaChanged();
    wb_->calc().markDirty(this, r, c);
    maxCol = std::max(maxCol, c);
    touch();
}

// Answers for empty positions too, from the row, then the column, then style 0, without creating
// anything.
std::uint32_t Worksheet::styleAt(int r, int c) const {
    if (const Row* row = cells.row(r)) {
        if (const Cell* cell = row->find(c)) return cell->style;
        if (row->customFormat) return row->style;
    }
    auto it = cols.find(c);
    return it != cols.end() ? it->second.style : 0;
}

// Edits the record in place where it can, so the kind of formula, its attributes and the cached
// value stay, whereas setFormulaCell resets the cached value.
void Worksheet::setFormulaText(int r, int c, const QString& formula) {
    const std::uint32_t slot = cells.formulaOf(r, c);
    if (!slot) { setFormulaCell(r, c, formula); return; }
    FormulaRec& rec = formulas[slot - 1];
    // A shared record must not be edited here. A child gets a record of its own from
    // setFormulaCell, since its kind is not Normal.
    if (rec.kind == FormulaRec::Shared) { setFormulaCell(r, c, formula); return; }
    rec.text = formula;
    formulasChanged = true;
    wb_->calc().formulaWritten(this, r, c, formula);
    wb_->calc().formulaChanged();
    wb_->calc().markDirty(this, r, c);
    touch();
}

// Clears the content but not the look: a cell with a style stays as an empty cell, and one with
// style 0 is erased. Clearing a position without a cell does not mark the sheet as changed.
void Worksheet::clearCell(int r, int c) {
    releaseSharedMaster(r, c);
    // Fetched after the shared-master step above, so the pointer is not held across a call that
    // may change the cells.
    Cell* cell = cells.cell(r, c);
    if (!cell) return;
    if (cells.formulaOf(r, c)) { formulasChanged = true; wb_->calc().formulaChanged(); }
    wb_->calc().markDirty(this, r, c);
    if (cell->style == 0) { cells.eraseCell(r, c); }
    else { cell->type = CellType::Empty; cell->num = 0; cells.setFormulaOf(r, c, 0); }
    touch();
}

// ---- protection --------------------------------------------------------------------------

void Worksheet::Protect(const QString& password, const std::map<QString, bool>& options) {
    // Starts from a blank record, so a password or options from an earlier call do not carry over.
    protection_ = Protection();
    protection_.on = true;
    if (!password.isEmpty()) protection_.legacyHash = legacyPasswordHash(password);
    // automation option names -> the file's attributes (in the file "1" means protected)
    static const std::pair<const char*, const char*> allow[] = {
        {"AllowFormattingCells", "formatCells"}, {"AllowFormattingColumns", "formatColumns"},
        {"AllowFormattingRows", "formatRows"}, {"AllowInsertingColumns", "insertColumns"},
        {"AllowInsertingRows", "insertRows"}, {"AllowInsertingHyperlinks", "insertHyperlinks"},
        {"AllowDeletingColumns", "deleteColumns"}, {"AllowDeletingRows", "deleteRows"},
        {"AllowSorting", "sort"}, {"AllowFiltering", "autoFilter"}, {"AllowUsingPivotTables", "pivotTables"}};
    for (const auto& [k, v] : options) {
        bool known = false;
        for (const auto& [api, attr] : allow) {
            // The sense is turned round because the option says allowed and the attribute says
            // protected: AllowSorting = true is stored as sort = false.
            if (k == QLatin1String(api)) { protection_.options[QString::fromLatin1(attr)] = !v; known = true; }
        }
        // These two options already say what is protected, so their values go in unchanged.
        if (k == QLatin1String("DrawingObjects")) { protection_.options[QStringLiteral("objects")] = v; known = true; }
        if (k == QLatin1String("Scenarios")) { protection_.options[QStringLiteral("scenarios")] = v; known = true; }
        // Accepted so that callers passing them do not fail, but nothing is stored for them.
        if (k == QLatin1String("Contents") || k == QLatin1String("UserInterfaceOnly")) known = true;
        if (!known) throw SheetError(QStringLiteral("未知的工作表保护选项“%1”").arg(k));
    }
    protDirty = true;
    touch();
}

bool Worksheet::protectedWithPassword() const {
    return protection_.on && (!protection_.legacyHash.isEmpty() || !protection_.hashValue.isEmpty());
}

// Does nothing on an unprotected sheet, whatever the password. A wrong password throws and leaves
// the protection as it was.
void Worksheet::Unprotect(const QString& password) {
    if (!protection_.on) return;
    if (!opensProtection(password)) throw SheetError(QStringLiteral("密码不正确，不能撤销工作表“%1”的保护").arg(name_));
    protection_ = Protection();
    protDirty = true;
    touch();
}

// Tests a password without changing the sheet. The answer is yes when protection is off or has no
// hash, and a legacy hash is consulted before the salted one.
bool Worksheet::opensProtection(const QString& password) const {
    if (!protection_.on) return true;
    bool ok = true;
    if (!protection_.legacyHash.isEmpty()) {
        ok = legacyPasswordHash(password).compare(protection_.legacyHash, Qt::CaseInsensitive) == 0;
    } else if (!protection_.hashValue.isEmpty()) {
        // SHA-512 also stands for an algorithm name other than the two tested below.
        QCryptographicHash::Algorithm alg = QCryptographicHash::Sha512;
        if (protection_.algorithm == QLatin1String("SHA-256")) alg = QCryptographicHash::Sha256;
        else if (protection_.algorithm == QLatin1String("SHA-1")) alg = QCryptographicHash::Sha1;
        // The hash runs over the password's UTF-16 code units, two bytes each, and not over an
        // 8-bit encoding. Another encoding would give another hash.
        QByteArray pw(reinterpret_cast<const char*>(password.utf16()), password.size() * 2);
        // The salt goes in front of the password; the order is part of the result.
        QByteArray h = QCryptographicHash::hash(QByteArray::fromBase64(protection_.salt.toLatin1()) + pw, alg);
        for (int i = 0; i < protection_.spinCount; ++i) {
            const quint32 it = quint32(i);
            QByteArray le(4, 0);
            // The round number is appended as four bytes, lowest first: round 258, which is
            // 0x0102, becomes 02 01 00 00. Counting starts at 0.
            for (int b = 0; b < 4; ++b) le[b] = char((it >> (8 * b)) & 0xFF);
            h = QCryptographicHash::hash(h + le, alg);
        }
        ok = h.toBase64() == protection_.hashValue.toLatin1();
    }
    return ok;
}

// Replaces the whole record, hashes included, so protection can be put back without knowing the
// password.
void Worksheet::restoreProtection(const Protection& p) {
    protection_ = p;
    protDirty = true;
    touch();
}

// Resets the level and the collapsed mark of rows and columns but not their hidden state, so what
// a collapsed group had hidden stays hidden.
void Worksheet::ClearOutline() {
    cells.forEachRowMutable([](int, Row& r) { r.outline = 0; r.collapsed = false; });
    for (auto& [c, p] : cols) { p.outline = 0; p.collapsed = false; }
    colsDirty = true;
    outlineDirty = true;
    touch();
}

// ---- hyperlinks, comments, conditional formats, shapes, tables --------------------------

void Worksheet::addHyperlink(const Range& anchor, const QString& address, const QString& subAddress, const QString& textToDisplay) {
    Hyperlink h;
    h.ref = anchor.area();
    h.address = address;
    h.location = subAddress;
    h.display = textToDisplay;
    // A link whose area starts at the same top-left cell is replaced, even if its size differs.
    // Links that merely overlap are kept.
    hyperlinks_.erase(std::remove_if(hyperlinks_.begin(), hyperlinks_.end(), [&](const Hyperlink& x) {
        return x.ref.r1 == h.ref.r1 && x.ref.c1 == h.ref.c1; }), hyperlinks_.end());
    hyperlinks_.push_back(h);
    // Given text is written into the top-left cell, replacing what is there. Without it a filled
    // cell keeps its content, and an empty one shows the address, or subAddress when there is no
    // address.
    if (!textToDisplay.isEmpty()) anchor.Cells(1, 1).setValue(CellValue::text(textToDisplay));
    else if (!anchor.Cells(1, 1).Value().isText() && anchor.Cells(1, 1).Value().isEmpty())
        anchor.Cells(1, 1).setValue(CellValue::text(address.isEmpty() ? subAddress : address));
    linksDirty = true;
    touch();
}

void Worksheet::deleteHyperlinks() { hyperlinks_.clear(); linksDirty = true; touch(); }

// A cell holds one comment, so a second is refused and does not overwrite the first.
void Worksheet::AddComment(int row, int col, const QString& text, const QString& author) {
    for (const Comment& c : comments_)
        if (c.row == row && c.col == col)
            throw SheetError(QStringLiteral("单元格 %1 已有批注").arg(columnName(col) + QString::number(row)));
    comments_.push_back({row, col, text, author});
    commentsDirty = true;
    touch();
}

void Worksheet::ClearComments() { comments_.clear(); commentsDirty = true; touch(); }

void Worksheet::addFormatCondition(const Range& where, const QString& formula, std::int64_t fillBgr) {
    CondFormat cf;
    cf.sqref = where.Address(false, false);
    // The formula is stored without its leading equals sign: "=A1>5" becomes "A1>5".
    cf.formula = formula.startsWith('=') ? formula.mid(1) : formula;
    cf.fillRgb = bgrToRgb(fillBgr);
    cf.hasFill = true;
    int prio = 0;
    for (const CondFormat& c : condFormats_) prio = std::max(prio, c.priority);
    // The new rule is numbered after the highest one in use, so existing priorities 1 and 4 lead
    // to 5. A lower number takes precedence in spreadsheets, which puts the new rule behind the
    // others.
    cf.priority = prio + 1;
    condFormats_.push_back(cf);
    condDirty = true;
    touch();
}

void Worksheet::deleteFormatConditions() { condFormats_.clear(); condDirty = true; touch(); }
void Worksheet::deleteShapes() { shapes_.clear(); shapesDirty = true; touch(); }

// Zero rows and zero columns remove the freeze. The new panes are built and checked in a local
// copy, so a refused position leaves the old ones standing. Inside this method the parameter cols
// hides the sheet's column map of that name.
void Worksheet::freezePanes(int rows, int cols, CellRef topLeft) {
    if (rows < 0 || cols < 0 || rows >= kMaxRows || cols >= kMaxCols)
        throw SheetError(QStringLiteral("工作表“%1”的冻结位置无效：冻结 %2 行、%3 列").arg(name_).arg(rows).arg(cols));
    FrozenPanes p;
    if (rows > 0 || cols > 0) {
        p.rows = rows;
        p.cols = cols;
        // A topLeft without a positive row and column means the first cell past the frozen part:
        // two rows and one column frozen give row 3, column 2, which is B3.
        p.topLeft = topLeft.row > 0 && topLeft.col > 0 ? topLeft : CellRef{rows + 1, cols + 1};
        if (p.topLeft.row <= rows || p.topLeft.col <= cols || p.topLeft.row > kMaxRows || p.topLeft.col > kMaxCols)
            throw SheetError(QStringLiteral("工作表“%1”冻结窗格的滚动区左上角 %2 不在冻结线之后")
                                 .arg(name_, formatArea({p.topLeft.row, p.topLeft.col, p.topLeft.row, p.topLeft.col}, false, false)));
    }
    panes_ = p;
    panesDirty = true;
    // The workbook is marked directly, so the sheet's own dirty flag and change stamp stay as they
    // are.
    wb_->touch();
}

namespace {

// Table names follow defined-name rules: a letter, underscore or backslash first, then
// letters, digits, underscores and periods, and nothing a cell reference could be.
bool validTableName(const QString& n) {
    if (n.isEmpty() || n.size() > 255) return false;
    if (!(n[0].isLetter() || n[0] == u'_' || n[0] == u'\\')) return false;
    for (QChar ch : n)
        if (!(ch.isLetterOrNumber() || ch == u'_' || ch == u'.' || ch == u'\\')) return false;
    Area a;
    if (parseArea(n, &a)) return false;
    // Row-column references are refused as well: R, C, R1C1 and rc5 match, while a word such as
    // Rate does not.
    static const QRegularExpression rc(QStringLiteral("^[Rr]\\d*([Cc]\\d*)?$|^[Cc]\\d*$"));
    return !rc.match(n).hasMatch();
}

// Bounds are inclusive, so A1:B2 and B2:C3 overlap in one cell, while A1:B2 and C1:D2 just touch
// and do not.
bool overlaps(const Area& a, const Area& b) { return !(a.r2 < b.r1 || a.r1 > b.r2 || a.c2 < b.c1 || a.c1 > b.c2); }

// Tables and defined names share one set of names across the workbook, compared without regard to
// case, so both are searched.
bool tableNameTaken(const Workbook& wb, const QString& name) {
    for (const auto& s : wb.sheets_)
        for (const TableInfo& t : s->ListObjects())
            if (t.name.compare(name, Qt::CaseInsensitive) == 0 || t.displayName.compare(name, Qt::CaseInsensitive) == 0)
                return true;
    for (const DefinedName& d : const_cast<Workbook&>(wb).Names())
        if (d.name.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The name a copied table takes: its own when the workbook does not use it yet, else its stem
// (trailing digits dropped) with the first free number from 2 ("凭证1" -> "凭证2").
QString freeTableName(const Workbook& wb, const QString& base) {
    if (!tableNameTaken(wb, base) && validTableName(base)) return base;
    QString stem = base;
    while (!stem.isEmpty() && stem.back().isDigit()) stem.chop(1);
    // A base made up of digits leaves no stem, and a table name may not begin with a digit.
    if (stem.isEmpty()) stem = QStringLiteral("表");
    for (int n = 2;; ++n) {
        QString candidate = stem + QString::number(n);
        // Stem and number together can read as a cell address. The base AB1 gives the stem AB, AB2
        // is refused as an address, and the result is AB_2.
        if (!validTableName(candidate)) candidate = stem + QLatin1Char('_') + QString::number(n);
        if (validTableName(candidate) && !tableNameTaken(wb, candidate)) return candidate;
    }
}

} // namespace

// Returns the new table's index in the sheet's list, counted from 0. The checks on name, area and
// protection come before the first header cell is written.
int Worksheet::addTable(const QString& name, const Range& range, bool hasHeaders) {
    if (range.Parent() != this)
        throw SheetError(QStringLiteral("表“%1”的区域不在工作表“%2”上").arg(name, name_));
    if (!validTableName(name))
        throw SheetError(QStringLiteral("表名“%1”无效：须以字母、汉字或下划线开头，只含字母、数字、下划线和句点，且不能是单元格地址").arg(name));
    for (const auto& s : wb_->sheets_)
        for (const TableInfo& t : s->tables_)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0 || t.displayName.compare(name, Qt::CaseInsensitive) == 0)
                throw SheetError(QStringLiteral("工作簿中已有名为“%1”的表（在工作表“%2”上）").arg(name, s->Name()));
    for (const DefinedName& d : wb_->Names())
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            throw SheetError(QStringLiteral("工作簿中已有名为“%1”的名称，不能再用作表名").arg(name));
    const Area a = range.area();
    // With headers the area needs two rows, one for the names and one for data; without headers
    // one row will do.
    if (a.r2 - a.r1 + 1 < (hasHeaders ? 2 : 1))
        throw SheetError(QStringLiteral("表“%1”的区域 %2 至少要有一行数据").arg(name, formatArea(a, false, false)));
    for (const TableInfo& t : tables_)
        if (overlaps(t.ref, a))
            throw SheetError(QStringLiteral("表“%1”的区域 %2 与工作表“%3”中的表“%4”重叠")
                                 .arg(name, formatArea(a, false, false), name_, t.name));
    // Header cells may be rewritten below, while the data rows are left as they are, so just the
    // header row has to be writable.
    if (hasHeaders) checkWritable(Area{a.r1, a.c1, a.r1, a.c2}, false);

    TableInfo t;
    t.name = t.displayName = name;
    t.ref = a;
    t.headerRow = hasHeaders;
    // Column names must differ regardless of case, so the lower-case forms are gathered here for
    // comparison.
    QStringList lower;
    CalcScope scope(wb_);
    for (int c = a.c1; c <= a.c2; ++c) {
        const int k = c - a.c1 + 1;
        QString col = hasHeaders ? Range(this, {a.r1, c, a.r1, c}).Text() : QString();
        if (col.isEmpty() || lower.contains(col.toLower())) {
            // as the spreadsheet does: 列N, or the header with a number behind it when repeated
            const QString stem = col.isEmpty() ? QStringLiteral("列") : col;
            // An empty header starts from its position and a repeated one from 2. The headers 数量,
            // empty, 数量 thus become 数量, 列2, 数量2.
            for (int n = col.isEmpty() ? k : 2;; ++n) {
                const QString candidate = stem + QString::number(n);
                if (!lower.contains(candidate.toLower())) { col = candidate; break; }
            }
        }
        lower << col.toLower();
        t.columns << col;
        // header cells hold their column's name as text
        if (hasHeaders) {
            const Cell* cell = cells.cell(a.r1, c);
            // A number or a formula showing the right text does not count as the same, so it is
            // replaced by plain text. A matching text cell is not written again.
            const bool sameText = cell && cell->type == CellType::String && !cells.formulaOf(a.r1, c) && textOf(*cell) == col;
            if (!sameText) setCell(a.r1, c, CellValue::text(col));
        }
    }
    tables_.push_back(std::move(t));
    tablesDirty = true;
    touch();
    return int(tables_.size()) - 1;
}

// The top-left corner must stay where it is, so a table can grow or shrink to the right and
// downwards but cannot be moved this way.
void Worksheet::resizeTable(int index, const Range& r) {
    if (index < 0 || std::size_t(index) >= tables_.size())
        throw SheetError(QStringLiteral("工作表“%1”没有第 %2 个表").arg(name_).arg(index + 1));
    TableInfo& t = tables_[index];
    if (r.area().r1 != t.ref.r1 || r.area().c1 != t.ref.c1)
        throw SheetError(QStringLiteral("表“%1”的新区域必须与原区域左上角相同").arg(t.name));
    if (r.RowsCount() < (t.headerRow ? 2 : 1))
        throw SheetError(QStringLiteral("表“%1”的新区域至少要有一行数据").arg(t.name));
    t.ref = r.area();
    t.dirty = true;
    tablesDirty = true;
    touch();
}

int Worksheet::tableRowCount(int index) const {
    const TableInfo& t = tables_.at(index);
    // The header row is not counted: A1:C10 with a header has 9 rows.
    return t.ref.r2 - t.ref.r1 + 1 - (t.headerRow ? 1 : 0);
}

// Passing this sheet makes the name local to it.
void Worksheet::addName(const QString& name, const QString& refersTo, bool r1c1) { wb_->addName(name, refersTo, this, r1c1); }

// ---- copy --------------------------------------------------------------------------------

static void copyContent(const Worksheet& src, Worksheet& dst) {
    // Expects a newly added dst, since rows, links and tables are put in without clearing what is
    // there. Name, visibility and sheet-scoped names are not copied here; the callers see to
    // those.
    Workbook* sb = src.Parent();
    Workbook* db = dst.Parent();
    // Within one workbook text and style indexes can be taken over as they are. Between workbooks
    // each has to be translated, because both tables belong to the workbook.
    const bool same = sb == db;
    QHash<std::uint32_t, std::uint32_t> memo;
    auto style = [&](std::uint32_t s) { return same ? s : db->styles().importXf(sb->styles(), s, memo); };
    src.cells.forEachRow([&](int r, const Row& row) {
        Row& nr = dst.cells.obtainRow(r);
        nr = row;
        nr.style = style(row.style);
        // The row still carries the source's 1-based extra index after the plain copy, so it is
        // pointed at the record just appended to this sheet's list.
        if (row.extra) { dst.rowExtras.push_back(src.rowExtras[row.extra - 1]); nr.extra = std::uint32_t(dst.rowExtras.size()); }
        for (Cell& c : nr.cells) {
            c.style = style(c.style);
            if (c.type == CellType::String && !same) {
                const std::uint32_t old = c.str;
                if (sb->isRich(old)) {
                    // keep the runs: a separate pool entry carrying them
                    c.str = xlsx::fileOf(*db).strings_.append(sb->stringView(old), false);
                    xlsx::fileOf(*db).richXml_.insert(c.str, xlsx::fileOf(*sb).richXml_.value(old));
                } else {
                    c.str = db->intern(sb->stringView(old));
                }
            }
        }
    });
    // The table is copied in full and in order, so a slot number means the same record in both
    // sheets.
    dst.formulas = src.formulas;
    dst.cellExtras = src.cellExtras;
    dst.cols = src.cols;
    for (auto& [c, p] : dst.cols) p.style = style(p.style);
    dst.merges = src.merges;
    dst.protection_ = src.protection_;
    dst.page_ = src.page_;
    dst.panes_ = src.panes_;
    dst.summaryBelow_ = src.summaryBelow_;
    dst.defaultColWidth_ = src.defaultColWidth_;
    dst.defaultRowHeight_ = src.defaultRowHeight_;
    dst.selection_ = src.selection_;
    dst.activeCell_ = src.activeCell_;
    dst.maxCol = src.maxCol;
    for (const Hyperlink& h : src.hyperlinks_) dst.hyperlinks_.push_back(h);
    dst.comments_ = src.comments_;
    // tables come along under a name the target workbook does not use; each is written as a
    // part of its own on the next save, from the source's part when it was read from a file
    for (const TableInfo& t : src.tables_) {
        TableInfo c = t;
        c.name = c.displayName = freeTableName(*db, t.displayName.isEmpty() ? t.name : t.displayName);
        c.part.clear();
        dst.tables_.push_back(std::move(c));
    }
    dst.condFormats_ = src.condFormats_;
    // in another workbook a rule's differential format is added afresh, its colour taken along
    if (!same)
        for (CondFormat& c : dst.condFormats_) {
            std::uint32_t rgb = 0;
            // A theme colour is kept as it stands; otherwise the fill is read from the source's
            // styles now, because the id that leads to it is dropped below.
            if (c.dxfId >= 0 && c.themeColor < 0 && src.Parent()->styles().dxfFillRgb(c.dxfId, &rgb)) {
                c.fillRgb = rgb;
                c.hasFill = true;
            }
            c.rawXml.clear();
            // The id counts in the source workbook's list and could name a different format in the
            // target.
            c.dxfId = -1;
        }
    WorksheetFileState& to = xlsx::fileOf(dst);
    // The copy gets a document of its own, so later edits of one sheet's document do not reach the
    // other.
    to.dom = std::make_unique<pugi::xml_document>();
    if (xlsx::fileOf(src).dom) {
        to.dom->reset(*xlsx::fileOf(src).dom);
        // parts hanging off the source sheet stay with it
        pugi::xml_node ws = to.dom->child("worksheet");
        for (const char* tag : {"drawing", "legacyDrawing", "legacyDrawingHF", "picture", "oleObjects", "controls", "tableParts"})
            while (pugi::xml_node n = ws.child(tag)) ws.remove_child(n);
        // The r:id attribute names a relationship of the source sheet's part, and the copy does
        // not have that relationship.
        if (pugi::xml_node ps = ws.child("pageSetup")) ps.remove_attribute("r:id");
        // A sheet marked as selected along with its source would open as a group, where typing
        // goes into both.
        if (pugi::xml_node sv = ws.child("sheetViews"))
            for (pugi::xml_node v : sv.children("sheetView")) v.remove_attribute("tabSelected");
    } else {
        xlsx::initSheetDom(dst);
    }
    // The copied document may be older than the source's fields, so these parts are marked for
    // writing from the fields.
    to.colsDirty = to.mergesDirty = to.protDirty = to.pageDirty = to.viewDirty = true;
    to.linksDirty = to.condDirty = to.outlineDirty = to.commentsDirty = true;
    to.tablesDirty = !dst.tables_.empty();
    to.formulasChanged = !dst.formulas.empty();
    // The engine is told last, when cells, formulas and styles are in place.
    dst.Parent()->calc().sheetChanged(&dst);
}

// Copies within the same workbook. With neither position given the copy goes to the end, and it
// becomes the active sheet.
Worksheet* Worksheet::Copy(Worksheet* before, Worksheet* after) {
    const QString name = wb_->uniqueCopyName(name_);
    Worksheet* ws = wb_->addSheet(name, before, after ? after : (before ? nullptr : wb_->sheets_.back().get()));
    copyContent(*this, *ws);
    // The copy of a hidden sheet is made visible, which the Activate call below requires.
    ws->visible_ = xlSheetVisible;
    // sheet-scoped names travel with the copy
    std::vector<DefinedName> local;
    // Gathered into a list first, because adding to Names() while walking it could invalidate the
    // loop.
    for (const DefinedName& n : wb_->Names()) if (n.scope == this) local.push_back(n);
    for (DefinedName n : local) {
        n.scope = ws;
        // References to the copied sheet now mean the copy, while references to other sheets stay
        // as they are.
        n.refersTo.replace(quoteSheetName(name_) + '!', quoteSheetName(ws->name_) + '!');
        wb_->Names().push_back(n);
    }
    if (!local.empty()) wb_->calc().namesChanged();
    ws->Activate();
    return ws;
}

// Copies into another workbook, and hands over to Copy when the target is the same one. The name
// is kept unless the target already has a sheet so called.
Worksheet* Worksheet::CopyTo(Workbook* target, Worksheet* before, Worksheet* after) {
    if (target == wb_) return Copy(before, after);
    // Both positions are checked before a sheet is added, so a wrong one leaves the target
    // unchanged.
    if ((before && target->indexOf(before) < 0) || (after && target->indexOf(after) < 0))
        throw SheetError(QStringLiteral("复制工作表“%1”的位置不在目标工作簿“%2”中").arg(name_, target->Name()));
    const QString name = target->findSheet(name_) ? target->uniqueCopyName(name_) : name_;
    if (!before && !after) after = target->sheets_.back().get();
    Worksheet* ws = target->addSheet(name, before, before ? nullptr : after);
    copyContent(*this, *ws);
    // Names are read from one workbook and added to another, so no separate list is needed as in
    // Copy.
    for (const DefinedName& n : wb_->Names()) if (n.scope == this) {
        DefinedName c = n;
        c.scope = ws;
        if (name != name_) c.refersTo.replace(quoteSheetName(name_) + '!', quoteSheetName(name) + '!');
        target->Names().push_back(c);
        target->calc().namesChanged();
    }
    ws->Activate();
    return ws;
}

void Worksheet::PrintOut(int copies) {
    Application* app = application();
    if (!app || !app->printProvider)
        throw SheetError(QStringLiteral("没有可用的打印机，无法打印工作表“%1”").arg(name_));
    // A copy count of zero or less prints one copy.
    app->printProvider(this, std::max(1, copies));
}

// ---- page setup --------------------------------------------------------------------------

namespace {
// Finds a built-in name scoped to this sheet. An unset one gives an empty string, which callers
// treat as not set.
QString localName(const Worksheet* ws, const char* builtin) {
    for (const DefinedName& n : ws->Parent()->Names())
        if (n.scope == ws && n.name == QLatin1String(builtin)) return n.refersTo;
    return QString();
}
// Replaces the sheet's built-in name, or just removes it when the text is empty. Each area gets
// the sheet name in front, as references in defined names need it.
void setLocalName(Worksheet* ws, const char* builtin, const QString& a1) {
    Workbook* wb = ws->Parent();
    wb->deleteName(QString::fromLatin1(builtin), ws);
    if (a1.isEmpty()) return;
    QStringList parts;
    for (const QString& p : a1.split(',')) {
        Area a;
        // Dollar signs are removed for parsing, so $A$1:$C$9 and A1:C9 are accepted alike.
        if (!parseArea(QString(p).remove('$'), &a)) throw SheetError(QStringLiteral("打印区域“%1”无效").arg(a1));
        parts << quoteSheetName(ws->Name()) + '!' + formatArea(a);
    }
    DefinedName n;
    n.name = QString::fromLatin1(builtin);
    n.scope = ws;
    n.refersTo = parts.join(',');
    wb->Names().push_back(n);
    xlsx::fileOf(*wb).structureDirty = true;
}
// The page record holds inches and the interface speaks points, 72 to the inch.
double toPoints(double inches) { return inches * 72.0; }
double toInches(double points) { return points / 72.0; }
}

QString PageSetup::PrintArea() const {
    QString r = localName(ws_, "_xlnm.Print_Area");
    const int bang = r.lastIndexOf('!');
    return bang >= 0 ? r.mid(bang + 1) : r;
}
void PageSetup::setPrintArea(const QString& a1) const { setLocalName(ws_, "_xlnm.Print_Area", a1); ws_->touch(); }
namespace {
// The two parts of the print titles as written ("$4:$5", "$A:$D"), each empty when not set.
struct PrintTitles {
    QString rows, columns;
};
PrintTitles printTitles(const Worksheet* ws) {
    PrintTitles t;
    const QString all = localName(ws, "_xlnm.Print_Titles");
    if (all.isEmpty()) return t;
    for (const QString& part : all.split(',')) {
        const int bang = part.lastIndexOf('!');
        const QString a1 = (bang >= 0 ? part.mid(bang + 1) : part).trimmed();
        Area a;
        // A part that is not an area is left out, and the other part is still returned.
        if (!parseArea(QString(a1).remove('$'), &a)) continue;
        // An area running from the first to the last row consists of whole columns, such as $A:$D.
        // What remains is taken as rows.
        if (a.r1 == 1 && a.r2 == kMaxRows) t.columns = a1;
        else t.rows = a1;
    }
    return t;
}
// Rows and columns share one defined name, columns first. With both empty the joined text is empty
// too, and setLocalName removes the name.
void setPrintTitles(Worksheet* ws, const PrintTitles& t) {
    QStringList parts;
    if (!t.columns.isEmpty()) parts << t.columns;
    if (!t.rows.isEmpty()) parts << t.rows;
    setLocalName(ws, "_xlnm.Print_Titles", parts.join(','));
    ws->touch();
}
// A title part must be whole rows (or whole columns) of one area.
void checkTitlePart(const QString& a1, bool columns) {
    // Empty is allowed because it clears this part of the titles.
    if (a1.isEmpty()) return;
    Area a;
    const bool whole = parseArea(QString(a1).remove('$'), &a) && !a1.contains(',') &&
                       (columns ? a.r1 == 1 && a.r2 == kMaxRows : a.c1 == 1 && a.c2 == kMaxCols);
    if (!whole) throw SheetError(QStringLiteral("打印标题“%1”无效").arg(a1));
}
} // namespace

QString PageSetup::PrintTitleRows() const { return printTitles(ws_).rows; }
// Reads both parts, replaces the rows and writes both back; otherwise setting the rows would lose
// the columns. The check comes first, so a bad address changes nothing.
void PageSetup::setPrintTitleRows(const QString& a1) const {
    checkTitlePart(a1, false);
    PrintTitles t = printTitles(ws_);
    t.rows = a1;
    setPrintTitles(ws_, t);
}
QString PageSetup::PrintTitleColumns() const { return printTitles(ws_).columns; }
void PageSetup::setPrintTitleColumns(const QString& a1) const {
    checkTitlePart(a1, true);
    PrintTitles t = printTitles(ws_);
    t.columns = a1;
    setPrintTitles(ws_, t);
}

// Generates a getter and setter for a page field stored as it is given, with the setter marking
// the page settings as changed.
#define ZT_PAGE_PROP(Get, Set, type, field)                                  \
    type PageSetup::Get() const { return ws_->page_.field; }                 \
    void PageSetup::Set(type v) const { ws_->page_.field = v; ws_->pageDirty = true; ws_->touch(); }
ZT_PAGE_PROP(Orientation, setOrientation, int, orientation)
ZT_PAGE_PROP(PaperSize, setPaperSize, int, paperSize)
QString PageSetup::CenterFooter() const { return ws_->page_.centerFooter; }
void PageSetup::setCenterFooter(const QString& v) const { ws_->page_.centerFooter = v; ws_->pageDirty = true; ws_->touch(); }
QString PageSetup::CenterHeader() const { return ws_->page_.centerHeader; }
void PageSetup::setCenterHeader(const QString& v) const { ws_->page_.centerHeader = v; ws_->pageDirty = true; ws_->touch(); }
#undef ZT_PAGE_PROP

// Margins are converted on the way in and out: 36 points are stored as 0.5 inch. Setting one also
// records that margins were chosen, and a negative value is refused.
#define ZT_MARGIN(Get, Set, field)                                                   \
    double PageSetup::Get() const { return toPoints(ws_->page_.field); }             \
    void PageSetup::Set(double v) const {                                            \
        if (v < 0) throw SheetError(QStringLiteral("页边距不能为负数"));               \
        ws_->page_.field = toInches(v); ws_->page_.marginsSet = true;                \
        ws_->pageDirty = true; ws_->touch(); }
ZT_MARGIN(LeftMargin, setLeftMargin, left)
ZT_MARGIN(RightMargin, setRightMargin, right)
ZT_MARGIN(TopMargin, setTopMargin, top)
ZT_MARGIN(BottomMargin, setBottomMargin, bottom)
ZT_MARGIN(HeaderMargin, setHeaderMargin, header)
ZT_MARGIN(FooterMargin, setFooterMargin, footer)
#undef ZT_MARGIN

int PageSetup::FitToPagesWide() const { return ws_->page_.fitToWidth < 0 ? 1 : ws_->page_.fitToWidth; }
// Giving a page count switches to fit-to-page mode, after which Zoom() reports 0.
void PageSetup::setFitToPagesWide(int v) const { ws_->page_.fitToWidth = v; ws_->page_.fitToPage = true; ws_->pageDirty = true; ws_->touch(); }
// A negative stored value means not set and reads as 1, while a stored 0 is returned as 0.
int PageSetup::FitToPagesTall() const { return ws_->page_.fitToHeight < 0 ? 1 : ws_->page_.fitToHeight; }
void PageSetup::setFitToPagesTall(int v) const { ws_->page_.fitToHeight = v; ws_->page_.fitToPage = true; ws_->pageDirty = true; ws_->touch(); }
bool PageSetup::CenterHorizontally() const { return ws_->page_.centerHorizontally; }
void PageSetup::setCenterHorizontally(bool v) const {
    ws_->page_.centerHorizontally = v;
    ws_->pageDirty = true;
    ws_->touch();
}
// Zero means that the sheet is scaled to fit pages. A percentage not set yet reads as 100.
int PageSetup::Zoom() const { return ws_->page_.fitToPage ? 0 : (ws_->page_.zoom ? ws_->page_.zoom : 100); }
// Zero turns fit-to-page on and leaves the stored percentage alone; a value from 10 to 400 is
// stored and turns it off.
void PageSetup::setZoom(int v) const {
    if (v == 0) { ws_->page_.fitToPage = true; }
    else {
        if (v < 10 || v > 400) throw SheetError(QStringLiteral("缩放比例 %1 超出范围 10-400").arg(v));
        ws_->page_.zoom = v; ws_->page_.fitToPage = false;
    }
    ws_->pageDirty = true; ws_->touch();
}
// Breaks are stored as the row above them: a break before row 5 is kept as 4, and
// manualHPageBreaks adds the one back. Row 1 is refused, as no row precedes it. A repeated break
// is not added twice.
void PageSetup::addHPageBreak(int beforeRow) const {
    auto& b = ws_->page_.rowBreaks;
    const int after = beforeRow - 1;
    if (after < 1) throw SheetError(QStringLiteral("分页符位置无效：第 %1 行").arg(beforeRow));
    if (std::find(b.begin(), b.end(), after) == b.end()) { b.push_back(after); std::sort(b.begin(), b.end()); }
    ws_->pageDirty = true; ws_->touch();
}
void PageSetup::clearHPageBreaks() const { ws_->page_.rowBreaks.clear(); ws_->pageDirty = true; ws_->touch(); }
std::vector<int> PageSetup::manualHPageBreaks() const {
    std::vector<int> out;
    for (int a : ws_->page_.rowBreaks) out.push_back(a + 1);
    return out;
}

// Joins the breaks set by hand with those the application's provider works out. Without a provider
// the manual ones are returned alone.
std::vector<int> PageSetup::HPageBreaks() const {
    // the sheet whose pages the provider is laying out on this thread, if any
    thread_local const Worksheet* laying = nullptr;
    std::vector<int> out = manualHPageBreaks();
    Application* app = ws_->application();
    // A provider that asks this same sheet for its breaks while laying it out gets the manual
    // ones, where calling it again would recurse without end.
    if (!app || !app->pageBreakProvider || laying == ws_) return out;
    std::vector<int> provided;
    {
        const Worksheet* outer = laying;
        laying = ws_;
        // The destructor puts the former sheet back even when the provider throws, so a failed
        // layout does not leave this sheet marked. Keeping the former value lets calls for
        // different sheets nest.
        struct Restore { const Worksheet*& at; const Worksheet* was; ~Restore() { at = was; } } restore{laying, outer};
        provided = app->pageBreakProvider(ws_);
    }
    for (int r : provided)
        if (r >= 2 && r <= kMaxRows) out.push_back(r);
    std::sort(out.begin(), out.end());
    // Sorting has brought equal rows together, so a break both set by hand and provided appears
    // once: 5 with 5 and 9 gives 5, 9.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Hands typed text to the application's input provider and returns its answer. Without a provider
// the text goes to the cell through setValue and the result is true, though setValue may still
// throw.
bool enterAsUser(Worksheet& ws, int row, int col, const QString& text) {
    Application* app = ws.application();
    if (app && app->userInputProvider) return app->userInputProvider(&ws, row, col, text);
    ws.Cells(row, col).setValue(text);
    return true;
}

} // namespace sheet
