/*
 * Keeps the open workbooks of an application and, for each workbook, its sheets, defined names,
 * calculation engine and file state. Application owns the books and a Workbook owns its sheets,
 * while callers get raw pointers to both. Structural edits keep names, formulas and the engine in
 * step, then mark the book as changed so that the next save writes them. Opening takes the file
 * lock before it reads, and saving runs its refusals before it writes and moves the book to its
 * new path only after the write has succeeded. Cell changes are gathered by nested ChangeScope
 * objects and reported once the outermost one ends.
 */
#include "platform/sheet/model.h"
#include "platform/sheet/templatefiles.h"

#include "platform/sheet/calc.h"
#include "platform/sheet/filelock.h"
#include "platform/sheet/formula/formula.h"
#include "platform/sheet/package.h"
#include "platform/sheet/savedhook.h"
#include "platform/sheet/xlsx.h"

#include <pugixml.hpp>

#include <QFileInfo>
#include <QDir>
#include <algorithm>
#include <exception>

namespace sheet {

// ---- Workbook ----------------------------------------------------------------------------

Workbook::Workbook(Application* app) : app_(app), styles_(std::make_unique<StyleTable>()) {}
Workbook::~Workbook() = default;

// The engine is built on first use, so a book that nothing calculates or edits by name goes
// without one. Callers must come through here rather than read calc_, which may still be null.
CalcEngine& Workbook::calc() {
    if (!calc_) calc_ = std::make_unique<CalcEngine>(*this);
    return *calc_;
}

void Workbook::Calculate() { calc().recalcAll(); }

// A missing sheet is an error while DisplayAlerts is on and a plain false when it is off. The
// setting does not soften deleteSheet: removing the last visible sheet throws either way.
bool Workbook::deleteSheetIfExists(const QString& name) {
    Worksheet* ws = findSheet(name);
    if (!ws) {
        if (app_->DisplayAlerts)
            throw SheetError(QStringLiteral("工作簿“%1”中没有名为“%2”的工作表").arg(Name(), name));
        return false;
    }
    deleteSheet(ws);
    return true;
}

// A book without a file goes by the name Add() gave it; once it has a path, the file name takes
// over.
QString Workbook::Name() const { return fullName_.isEmpty() ? newName_ : QFileInfo(fullName_).fileName(); }

QString Workbook::Path() const {
    return fullName_.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(fullName_).absolutePath());
}

// The index counts from 1 as in the spreadsheet object model, so Sheets(1) is sheets_[0]; 0 and
// SheetCount() + 1 both throw.
Worksheet* Workbook::Sheets(int index) const {
    if (index < 1 || index > SheetCount())
        throw SheetError(QStringLiteral("工作簿“%1”没有第 %2 张工作表").arg(Name()).arg(index));
    return sheets_[index - 1].get();
}

Worksheet* Workbook::Sheets(const QString& name) const {
    Worksheet* ws = findSheet(name);
    if (!ws) throw SheetError(QStringLiteral("工作簿“%1”中没有名为“%2”的工作表").arg(Name(), name));
    return ws;
}

Worksheet* Workbook::findSheet(const QString& name) const {
    // names of another length never compare equal: a book holding a bulk export's two thousand
    // ledgers is looked through many times per ledger
    for (const auto& s : sheets_)
        if (s->Name().size() == name.size() && s->Name().compare(name, Qt::CaseInsensitive) == 0) return s.get();
    return nullptr;
}

// Compares addresses and never reads through ws, so a pointer to a sheet that has left the book
// can be passed and gives -1.
int Workbook::indexOf(const Worksheet* ws) const {
    for (std::size_t i = 0; i < sheets_.size(); ++i) if (sheets_[i].get() == ws) return int(i);
    return -1;
}

void Workbook::setActiveSheet(Worksheet* ws) {
    // only the sheets whose tab selection differs from their part are rewritten by a save,
    // which compares each part's tabSelected with the active sheet: a large sheet that was not
    // selected and is not now keeps its stored bytes
    if (active_ != ws) {
        active_ = ws;
        structureDirty = true;
    }
}

QString Workbook::uniqueCopyName(const QString& base) const {
    // "名称 (2)", "(3)" ...: a name that already ends in " (n)" counts on from its stem
    QString stem = base;
    int n = 2;
    const int open = base.lastIndexOf(QStringLiteral(" ("));
    if (open > 0 && base.endsWith(')')) {
        bool ok = false;
        const int k = base.mid(open + 2, base.size() - open - 3).toInt(&ok);
        // "Report (2)" has its " (" at 6, so k is 2, the stem becomes "Report" and counting starts
        // at 3. "Report (1)" or "Report (x)" is kept whole as the stem and gets " (2)" added.
        if (ok && k >= 2) { stem = base.left(open); n = k + 1; }
    }
    for (;; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        // The stem is cut so that the whole name fits in 31 characters: " (2)" leaves 27 for the
        // stem and " (10)" leaves 26. The cut is redone for each n because the suffix grows.
        const QString candidate = stem.left(31 - suffix.size()) + suffix;
        if (!findSheet(candidate)) return candidate;
    }
}

// Inserts in front of before if that sheet is in this book, else behind after, else at the end; a
// sheet of another book counts as not given. A taken name throws before anything is changed.
Worksheet* Workbook::addSheet(const QString& nameIn, Worksheet* before, Worksheet* after) {
    QString name = nameIn;
    if (name.isEmpty()) {
        // With two sheets the search starts at "Sheet3" and counts up past names already in use.
        for (int n = SheetCount() + 1;; ++n) { name = QStringLiteral("Sheet%1").arg(n); if (!findSheet(name)) break; }
    } else if (findSheet(name)) {
        throw SheetError(QStringLiteral("工作表名称“%1”已被占用，请换一个名称").arg(name));
    }
    // The sheet starts under a placeholder that renameInNames ignores as an old name, so giving it
    // its real name below cannot rewrite defined names.
    auto ws = std::make_unique<Worksheet>(this, QStringLiteral("\x01"));
    Worksheet* raw = ws.get();
    std::size_t pos = sheets_.size();
    if (before && indexOf(before) >= 0) pos = std::size_t(indexOf(before));
    else if (after && indexOf(after) >= 0) pos = std::size_t(indexOf(after)) + 1;
    sheets_.insert(sheets_.begin() + long(pos), std::move(ws));
    raw->setName(name);
    xlsx::initSheetDom(*raw);
    structureDirty = true;
    touch();
    // A book's first sheet becomes active at once; later ones leave the active sheet as it was.
    if (!active_) active_ = raw;
    return raw;
}

// True when some visible sheet other than ws remains. Whether ws itself is visible plays no part.
bool Workbook::canDeleteSheet(const Worksheet* ws) const {
    for (const auto& s : sheets_)
        if (s->Visible() == xlSheetVisible && s.get() != ws) return true;
    return false;
}

// Must be asked while ws is still in sheets_, since it works out the order that will hold after
// the removal. Deleting a sheet that is not active leaves the active one unchanged.
Worksheet* Workbook::activeSheetAfterDeleting(const Worksheet* ws) const {
    const int idx = indexOf(ws);
    if (active_ != ws || idx < 0) return active_;
    // the nearest visible sheet at the place it leaves or before it, else the first visible one
    auto at = [&](int i) { return sheets_[std::size_t(i)].get(); };   // index once ws is gone
    // Maps an index in the shortened list to the present one: with the sheet at 1 leaving, 0 stays
    // 0 and 1 means the present 2.
    auto gone = [&](int i) { return at(i < idx ? i : i + 1); };
    const int count = SheetCount() - 1;
    // Of A, B, C with B leaving, i starts at 1 and tries C, which moves into B's place, then A.
    // With C leaving, min(2, 1) starts at B.
    for (int i = std::min(idx, count - 1); i >= 0; --i)
        if (gone(i)->Visible() == xlSheetVisible) return gone(i);
    for (int i = 0; i < count; ++i)
        if (gone(i)->Visible() == xlSheetVisible) return gone(i);
    return nullptr;
}

// The order matters: both checks throw before any change, the next active sheet is chosen while ws
// still has its index, and names and formulas are mended while the sheet can still be looked up by
// name. Only then does it leave sheets_.
void Workbook::deleteSheet(Worksheet* ws) {
    const int idx = indexOf(ws);
    if (idx < 0) throw SheetError(QStringLiteral("工作表不属于工作簿“%1”").arg(Name()));
    if (!canDeleteSheet(ws)) throw SheetError(QStringLiteral("不能删除工作表“%1”：工作簿至少要保留一张可见的工作表").arg(ws->Name()));
    Worksheet* const activeAfter = activeSheetAfterDeleting(ws);
    const QString name = ws->Name();
    CalcScope scope(this);   // the formulas that read the sheet show the error at once
    // names scoped to the sheet go with it; references to it become #REF!
    const std::size_t namesBefore = names_.size();
    // A scoped name holds a raw pointer to its sheet, so it must not stay behind once the sheet
    // has gone.
    names_.erase(std::remove_if(names_.begin(), names_.end(), [&](const DefinedName& n) { return n.scope == ws; }), names_.end());
    bool namesMoved = names_.size() != namesBefore;
    for (DefinedName& n : names_) {
        const QString was = n.refersTo;
        n.refersTo.replace(quoteSheetName(name) + '!', QStringLiteral("#REF!"));
        if (n.refersTo != was) namesMoved = true;
    }
    CalcEngine& engine = calc();
    // The engine hears of the names before the formulas are refreshed below, so that they are not
    // worked out against the old definitions.
    if (namesMoved) engine.namesChanged();
    // formulas that read the sheet lose their reference
    for (const auto& s : sheets_) {
        if (s.get() == ws) continue;
        for (const CellRef p : engine.formulasNaming(s.get(), name)) {
            const std::uint32_t slot = s->cells.formulaOf(p.row, p.col);
            // Slots count from 1 and 0 means no formula, hence the - 1 when indexing the vector.
            if (!slot || slot > s->formulas.size()) continue;
            FormulaRec& f = s->formulas[slot - 1];
            if (f.text.isEmpty()) { engine.refresh(s.get(), p); continue; }   // a shared child follows its master
            // Renaming to a placeholder is both test and marker: an unchanged text has no
            // reference to the sheet, and in a changed one the placeholder shows exactly which
            // parts to turn into #REF!. A string that merely contains the sheet's name is thus not
            // hit by a blind text replacement.
            const QString t = formula::renameSheetInFormula(f.text, formula::Notation::A1, name, QStringLiteral("\x03"));
            if (t == f.text) continue;
            // as spreadsheets show it: the sheet part becomes #REF!
            f.text = QString(t).replace(formula::quoteSheetName(QStringLiteral("\x03")) + u'!', QStringLiteral("#REF!"));
            s->formulasChanged = true;
            engine.refresh(s.get(), p);
        }
    }
    // Ownership moves out before the slot is erased, so ws stays valid for sheetRemoved and for
    // the raw pointer put in removedSheets. The graveyard then keeps the object alive for as long
    // as the book holds it.
    std::unique_ptr<Worksheet> gone = std::move(sheets_[std::size_t(idx)]);
    sheets_.erase(sheets_.begin() + idx);
    active_ = activeAfter;
    removedSheets.push_back(gone.get());
    engine.sheetRemoved(ws);
    // The object outlives the sheet for pointers still held to it and for the next save, which
    // drops its part; its cells go now, or a book that builds and deletes sheets all day (the
    // bulk ledger export moves two thousand) would keep every one of them.
    gone->cells.clear();
    // Swapping with an empty vector gives the memory back; clear() alone would keep the capacity.
    std::vector<FormulaRec>().swap(gone->formulas);
    graveyard_.push_back(std::move(gone));
    structureDirty = true;
    touch();
}

namespace {

// Formulas of the carried sheets that read a sheet left behind keep the value they show.
void freezeLeftBehind(Workbook& from, const std::vector<Worksheet*>& list, Workbook& to) {
    QStringList behind;
    for (int i = 1; i <= from.SheetCount(); ++i) {
        Worksheet* s = from.Sheets(i);
        if (std::find(list.begin(), list.end(), s) == list.end()) behind << s->Name();
    }
    // When the whole book is carried, each reference finds its sheet in the target and nothing has
    // to be frozen.
    if (behind.isEmpty()) return;
    for (Worksheet* src : list) {
        Worksheet* ws = to.findSheet(src->Name());
        if (!ws || ws->formulas.empty()) continue;
        // A shared child has an empty text, which the name search below could not match, so
        // formulas are given their own text first.
        ws->unshareFormulas();
        // Cells are noted first and written after the walk, because setValue during forEachRow
        // would change the rows being walked.
        std::vector<std::pair<int, int>> frozen;
        ws->cells.forEachRow([&](int r, const Row& row) {
            for (const Cell& c : row.cells) {
                const std::uint32_t slot = row.formulaOf(c.col);
                if (!slot) continue;
                const QString& text = ws->formulas[slot - 1].text;
                for (const QString& name : behind) {
                    // A cheap text search first; just the formulas that contain the name go
                    // through the costlier rename, which tells a real reference from a chance
                    // match.
                    if (!text.contains(name, Qt::CaseInsensitive)) continue;
                    if (formula::renameSheetInFormula(text, formula::Notation::A1, name, QStringLiteral("\x03")) != text) {
                        frozen.emplace_back(r, int(c.col));
                        break;
                    }
                }
            }
        });
        for (const auto& [r, c] : frozen) {
            // Writing the value just read over the cell turns the formula into a constant.
            const CellValue v = ws->Cells(r, c).Value();
            ws->Cells(r, c).setValue(v);
        }
    }
}

} // namespace

// Shared by moving and copying. The checks on the list come before Add(), so a refused request
// leaves neither a new workbook nor a half-emptied source.
Workbook* Workbook::carryOut(const std::vector<Worksheet*>& list, bool move) {
    if (list.empty()) throw SheetError(move ? QStringLiteral("没有要移动的工作表") : QStringLiteral("没有要复制的工作表"));
    for (Worksheet* ws : list)
        if (indexOf(ws) < 0)
            throw SheetError(QStringLiteral("要%1的工作表不属于工作簿“%2”").arg(move ? QStringLiteral("移动") : QStringLiteral("复制"), Name()));
    for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j)
            if (list[i] == list[j]) throw SheetError(QStringLiteral("工作表“%1”在列表中出现了两次").arg(list[i]->Name()));
    if (move) {
        // Counts the visible sheets that would stay. Checking the whole list here keeps
        // deleteSheet from refusing partway, after some sheets have already gone.
        int visibleLeft = 0;
        for (const auto& s : sheets_)
            if (s->Visible() == xlSheetVisible && std::find(list.begin(), list.end(), s.get()) == list.end()) ++visibleLeft;
        if (visibleLeft == 0)
            throw SheetError(QStringLiteral("不能移动这些工作表：工作簿“%1”至少要保留一张可见的工作表").arg(Name()));
    }
    bool anyVisible = false;
    for (Worksheet* ws : list) if (ws->Visible() == xlSheetVisible) anyVisible = true;
    if (!anyVisible) throw SheetError(QStringLiteral("要%1的工作表全部处于隐藏状态，新工作簿将没有可见的工作表").arg(move ? QStringLiteral("移动") : QStringLiteral("复制")));
    Workbook* target = app_->Add();
    // Add() made one blank sheet; the carried sheets replace it
    Worksheet* blank = target->Sheets(1);
    // Frees the name "Sheet1", which a carried sheet may need.
    blank->setName(QStringLiteral("\x02tmp"));
    for (Worksheet* ws : list) {
        Worksheet* copy = ws->CopyTo(target);
        // The copy takes the source's exact name, by which freezeLeftBehind finds it again.
        copy->setName(ws->Name());
        copy->setVisible(ws->Visible());
    }
    // The blank sheet can go only now: deleteSheet needs another visible sheet, which the
    // anyVisible check has guaranteed among the copies.
    target->deleteSheet(blank);
    // The blank sheet was never in a file, so there is no part for the next save to drop.
    target->removedSheets.clear();
    // Must run before a move deletes the source sheets, as it looks them up by name and compares
    // them with the rest of the source book.
    freezeLeftBehind(*this, list, *target);
    if (move) for (Worksheet* ws : list) deleteSheet(ws);
    for (const auto& s : target->sheets_) if (s->Visible() == xlSheetVisible) { target->setActiveSheet(s.get()); break; }
    target->calc().invalidate();
    app_->setActiveWorkbook(target);
    return target;
}

Workbook* Workbook::MoveSheets(const std::vector<Worksheet*>& list) { return carryOut(list, true); }
Workbook* Workbook::CopySheets(const std::vector<Worksheet*>& list) { return carryOut(list, false); }

// Resolves the whole list before anything is carried, so one unknown name stops the request with
// nothing changed. A name given twice passes here and is refused by carryOut.
std::vector<Worksheet*> Workbook::sheetsNamed(const QStringList& names) const {
    std::vector<Worksheet*> list;
    for (const QString& n : names) {
        Worksheet* ws = findSheet(n);
        if (!ws) throw SheetError(QStringLiteral("工作簿“%1”中没有工作表“%2”").arg(Name(), n));
        list.push_back(ws);
    }
    return list;
}
Workbook* Workbook::MoveSheetsNamed(const QStringList& names) { return carryOut(sheetsNamed(names), true); }
Workbook* Workbook::CopySheetsNamed(const QStringList& names) { return carryOut(sheetsNamed(names), false); }

// Adds or replaces a name; a null scope makes it valid for the whole book. The text is stored
// without a leading "=", so "=Data!A1" becomes "Data!A1".
void Workbook::addName(const QString& name, const QString& refersToIn, Worksheet* scope, bool r1c1) {
    if (name.isEmpty() || name.contains(' ') || name[0].isDigit())
        throw SheetError(QStringLiteral("名称“%1”无效").arg(name));
    QString refersTo = refersToIn.startsWith('=') ? refersToIn.mid(1) : refersToIn;
    if (r1c1) {
        QString a1;
        // Relative R1C1 parts are resolved from row 1, column 1. A failed conversion throws before
        // the old name is deleted, which therefore survives.
        if (!r1c1ToA1(refersTo, 1, 1, &a1)) throw SheetError(QStringLiteral("名称“%1”的引用“%2”无效").arg(name, refersToIn));
        refersTo = a1;
    }
    deleteName(name, scope);
    DefinedName n;
    n.name = name;
    n.scope = scope;
    n.refersTo = refersTo;
    names_.push_back(n);
    structureDirty = true;
    calc().namesChanged();
    touch();
}

// A name scoped to the given sheet hides a book-wide one of the same name; with a null scope just
// book-wide names are searched. The pointer leads into names_ and must not be kept across addName,
// deleteName or deleteSheet.
const DefinedName* Workbook::findName(const QString& name, const Worksheet* scope) const {
    for (const DefinedName& n : names_) if (n.scope == scope && scope && n.name.compare(name, Qt::CaseInsensitive) == 0) return &n;
    for (const DefinedName& n : names_) if (!n.scope && n.name.compare(name, Qt::CaseInsensitive) == 0) return &n;
    return nullptr;
}

// Matches the scope exactly, unlike findName: deleting a sheet's name never falls back to the
// book-wide one. A name that does not exist is no error and leaves the book unmarked.
void Workbook::deleteName(const QString& name, const Worksheet* scope) {
    const std::size_t before = names_.size();
    names_.erase(std::remove_if(names_.begin(), names_.end(), [&](const DefinedName& n) {
        return n.scope == scope && n.name.compare(name, Qt::CaseInsensitive) == 0; }), names_.end());
    if (names_.size() == before) return;
    structureDirty = true;
    calc().namesChanged();
}

// Returns whether a reference changed and does nothing more; marking the book and telling the
// engine are left to the caller.
bool Workbook::renameInNames(const QString& oldName, const QString& newName) {
    if (oldName == QStringLiteral("\x01")) return false;
    bool changed = false;
    const QString from = quoteSheetName(oldName) + '!', to = quoteSheetName(newName) + '!';
    for (DefinedName& n : names_) {
        QString& r = n.refersTo;
        int pos = 0;
        while ((pos = r.indexOf(from, pos)) >= 0) {
            // only whole sheet names: the previous character must not extend the name
            const bool boundary = pos == 0 || QStringLiteral("=,(:+-*/&^<> ").contains(r[pos - 1]);
            // Searching for "Data!" in "OldData!A1" hits at 3, but the "d" before it is no
            // boundary, so the text stays. Skipping past the inserted text keeps a new name that
            // contains the old one from being replaced again.
            if (boundary) { r.replace(pos, from.size(), to); pos += to.size(); changed = true; }
            else pos += from.size();
        }
    }
    return changed;
}

namespace {
// The lock of a file opened or saved for editing: FileInUseError when another program holds it.
std::unique_ptr<FileLock> lockForEditing(const QString& file) {
    FileLock::Attempt a = FileLock::take(file);
    if (a.heldBy) throw FileInUseError(QFileInfo(file).fileName(), *a.heldBy);
    return std::move(a.lock);
}
} // namespace

// Takes the stamp of the file as it is now; Open replaces it with the stamp of what was read.
void Workbook::setFullName(const QString& f) {
    fullName_ = f;
    onDisk_ = f.isEmpty() ? FileStamp() : FileStamp::of(f);
}

FileStamp Workbook::readStamp() const { return package ? package->sourceStamp() : FileStamp(); }

// Equal text settles it even if the file no longer exists. Otherwise canonical paths are compared,
// so a link or another spelling of the path is recognised too.
bool Workbook::ownFile(const QString& absolutePath) const {
    if (fullName_.isEmpty()) return false;
    if (absolutePath == fullName_) return true;
    const QString a = QFileInfo(absolutePath).canonicalFilePath();
    // canonicalFilePath() is empty for a missing file; without this test two missing files would
    // count as the same one.
    return !a.isEmpty() && a == QFileInfo(fullName_).canonicalFilePath();
}

bool Workbook::changedOnDisk() const { return !fullName_.isEmpty() && FileStamp::of(fullName_) != onDisk_; }

void Workbook::Save(IfChanged ifChanged) {
    if (fullName_.isEmpty())
        throw SheetError(QStringLiteral("工作簿“%1”还没有文件名，请用“另存为”保存").arg(Name()));
    SaveAs(fullName_, ifChanged);
}

// Saves and moves the book to the new path. The refusals and the lock come first, then the
// onBeforeSave hook, then the write; an exception from any of them leaves name, stamp and saved
// flag as they were.
void Workbook::SaveAs(const QString& path, IfChanged ifChanged) {
    if (isTemplateFile(path))
        throw SheetError(QStringLiteral("“%1”是程序的模板文件，不能保存到这里，请用“另存为”保存到其他位置").arg(QDir::toNativeSeparators(path)));
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("xlsx") && suffix != QLatin1String("xlsm"))
        throw SheetError(QStringLiteral("只能保存为 .xlsx 或 .xlsm 文件：%1").arg(path));
    const QString full = QFileInfo(path).absoluteFilePath();
    const bool own = ownFile(full);
    if (own && readOnly_) throw ReadOnlyError(Name());
    // before anything runs for the save (the backup of an account set among it)
    refuseReadOnlyTarget(full);
    // asked before the backup and the write; the write asks again right before the rename
    const bool guard = own && ifChanged == IfChanged::Refuse;
    if (guard && changedOnDisk()) throw FileChangedError(Name(), !FileStamp::of(fullName_).exists());
    // Held locally until the write succeeds. If the save throws, the new lock is released and the
    // book keeps the one on its old file.
    std::unique_ptr<FileLock> newLock;
    if (forEditing_ && !own) {
        newLock = lockForEditing(full);
    } else if (!own || !lock_) {
        // nothing writes over a workbook another program has open for editing
        if (const std::optional<LockOwner> holder = lockHolder(full)) throw FileInUseError(QFileInfo(full).fileName(), *holder);
    }
    if (app_ && app_->EnableEvents && app_->onBeforeSave) app_->onBeforeSave(*this, full);
    const FileStamp expected = onDisk_;
    xlsx::save(*this, path, guard ? &expected : nullptr);
    fullName_ = full;
    // The stamp comes from the package rather than from a fresh look at the disk, so a change made
    // by another program right after the write is still noticed next time.
    onDisk_ = readStamp();
    saved_ = true;
    // Under a new path the book is no longer read-only. Assigning the new lock also lets go of the
    // one on the former file.
    if (!own) {
        readOnly_ = false;
        if (forEditing_) lock_ = std::move(newLock);
    }
    notifySaved(fullName_);
}

// With saveChanges, a failing save, such as for a book without a file name, throws and leaves the
// book open. closeWorkbook destroys this object, so nothing may touch it afterwards.
void Workbook::Close(bool saveChanges) {
    if (saveChanges && !saved_) Save();
    app_->closeWorkbook(this);
}

void Workbook::Activate() { app_->setActiveWorkbook(this); }

bool Workbook::dropMacroProject() { return xlsx::dropMacroProject(*this); }

// ---- Application -------------------------------------------------------------------------

Application::Application() = default;
Application::~Application() = default;

Workbook* Application::Workbooks(int index) const {
    if (index < 1 || index > WorkbooksCount()) throw SheetError(QStringLiteral("没有第 %1 个打开的工作簿").arg(index));
    return books_[std::size_t(index - 1)].get();
}

// Returns null for an unknown name, whereas the lookup by index throws.
Workbook* Application::Workbooks(const QString& name) const {
    for (const auto& b : books_) if (b->Name().compare(name, Qt::CaseInsensitive) == 0) return b.get();
    return nullptr;
}

// A file that is already open is activated and returned as it is; mode is then ignored, so a book
// opened read-only stays so.
Workbook* Application::Open(const QString& path, OpenMode mode) {
    const QString full = QFileInfo(path).absoluteFilePath();
    for (const auto& b : books_)
        if (!b->FullName().isEmpty() && QFileInfo(b->FullName()).absoluteFilePath() == full) { active_ = b.get(); return b.get(); }
    Workbook* wb = OpenAs(full, full, mode);
    // a save must find the file as it was read, not as it may be a moment later
    wb->onDisk_ = wb->readStamp();
    wb->readOnly_ = mode == OpenMode::ReadOnly;
    return wb;
}

// Reads source but gives the book the path of target, which is also the file that gets locked. The
// book joins books_ only after loading, so a failed load destroys it together with its lock.
Workbook* Application::OpenAs(const QString& source, const QString& target, OpenMode mode) {
    const QString full = QFileInfo(target).absoluteFilePath();
    for (const auto& b : books_)
        if (b->Name().compare(QFileInfo(full).fileName(), Qt::CaseInsensitive) == 0)
            throw SheetError(QStringLiteral("已打开一个同名的工作簿“%1”，不能同时打开两个同名工作簿").arg(b->Name()));
    auto wb = std::make_unique<Workbook>(this);
    // taken before reading, so that what is read is what nobody else is changing
    if (mode == OpenMode::Locked) wb->lock_ = lockForEditing(full);
    xlsx::load(*wb, QFileInfo(source).absoluteFilePath());
    wb->setFullName(full);
    // Also true for read-only books: saving one under another path then takes a lock on the new
    // file.
    wb->forEditing_ = mode != OpenMode::Plain;
    wb->setSaved(true);
    Workbook* raw = wb.get();
    books_.push_back(std::move(wb));
    active_ = raw;
    return raw;
}

Workbook* Application::Add() {
    auto wb = std::make_unique<Workbook>(this);
    wb->newName_ = QStringLiteral("工作簿%1").arg(nextBookNumber());
    Workbook* raw = wb.get();
    books_.push_back(std::move(wb));
    raw->addSheet(QStringLiteral("Sheet1"));
    // addSheet has marked the book as changed; resetting the flag here lets an untouched new book
    // close without a save.
    raw->setSaved(true);
    active_ = raw;
    return raw;
}

// The hooks run while the book is still listed and complete. It is then taken out and active_
// moved to the last remaining book, or null, before the object is destroyed on return. An unknown
// pointer does nothing.
void Application::closeWorkbook(Workbook* wb) {
    for (auto it = books_.begin(); it != books_.end(); ++it) {
        if (it->get() != wb) continue;
        if (onBeforeClose) onBeforeClose(*wb);
        if (windowCloser) windowCloser(*wb);
        std::unique_ptr<Workbook> gone = std::move(*it);
        books_.erase(it);
        if (active_ == wb) active_ = books_.empty() ? nullptr : books_.back().get();
        return;
    }
}

Application::CalculationProperty& Application::CalculationProperty::operator=(int mode) {
    if (mode != xlCalculationAutomatic && mode != xlCalculationManual && mode != xlCalculationSemiautomatic)
        throw SheetError(QStringLiteral("计算方式 %1 无效：应为自动（%2）、手动（%3）或除模拟运算表外自动（%4）")
                             .arg(mode).arg(int(xlCalculationAutomatic)).arg(int(xlCalculationManual))
                             .arg(int(xlCalculationSemiautomatic)));
    const bool wasManual = mode_ == xlCalculationManual;
    mode_ = mode;
    if (wasManual && mode != xlCalculationManual) {
        // what changed while calculation was manual is brought up to date now
        for (const auto& b : app_->books_) {
            CalcEngine& e = b->calc();
            // A book with a calculation scope still open (depth above 0) is passed over.
            if (e.depth == 0 && e.hasDirty()) e.recalcDirty();
        }
    }
    return *this;
}

void Application::Calculate() {
    for (const auto& b : books_) b->Calculate();
}

bool Application::holdsSheet(const Worksheet* ws) const {
    for (const auto& b : books_)
        if (b->indexOf(ws) >= 0) return true;
    return false;
}

Range Application::Selection() const {
    Worksheet* ws = ActiveSheet();
    if (!ws) throw SheetError(QStringLiteral("没有活动的工作表"));
    return ws->Selection();
}

// Without a sheet, an application or a change handler the scope stays inactive and its destructor
// does nothing. Otherwise it adds its area to the pending change of that sheet, one entry per
// sheet.
ChangeScope::ChangeScope(Worksheet* ws, const Area& area) {
    if (!ws) return;
    Application* app = ws->application();
    if (!app || !app->onSheetChange) return;
    app_ = app;
    // Remembered so that the destructor can tell an exception thrown inside this scope from one
    // already under way when it began.
    uncaught_ = std::uncaught_exceptions();
    bool joined = false;
    for (Application::PendingChange& p : app->pendingChanges)
        if (p.ws == ws) {
            // Grows to the bounding rectangle: a change at row 1, column 1 and one at row 3,
            // column 2 give rows 1 to 3, columns 1 to 2, so the handler may be told of cells that
            // did not change.
            p.area = {std::min(p.area.r1, area.r1), std::min(p.area.c1, area.c1), std::max(p.area.r2, area.r2),
                      std::max(p.area.c2, area.c2)};
            joined = true;
            break;
        }
    if (!joined) app->pendingChanges.push_back({ws, area});
    ++app->changeDepth;
}

ChangeScope::~ChangeScope() {
    // Inner scopes just count down; the outermost one reports for them all.
    if (!app_ || --app_->changeDepth > 0) return;
    std::vector<Application::PendingChange> done;
    // Taken out before any handler runs, so changes a handler makes gather in a fresh list with
    // their own scopes. The list is also emptied when the events are then dropped.
    done.swap(app_->pendingChanges);
    if (std::uncaught_exceptions() > uncaught_ || !app_->EnableEvents || !app_->onSheetChange) return;
    for (const Application::PendingChange& p : done) {
        // An earlier handler, or the change itself, may have removed the sheet.
        if (!app_->holdsSheet(p.ws)) continue;
        try {
            app_->onSheetChange(*p.ws, p.area);
        } catch (const std::exception& e) {
            qWarning("change event of %s: %s", qUtf8Printable(p.ws->Name()), e.what());
        } catch (...) {
            qWarning("change event of %s failed", qUtf8Printable(p.ws->Name()));
        }
    }
}

// A handler's exception is logged and goes no further, so a failing handler cannot break the
// selecting code.
void Application::raiseSelectionChange(Worksheet& ws, const Area& selection) {
    if (!EnableEvents || !onSelectionChange || !holdsSheet(&ws)) return;
    try {
        onSelectionChange(ws, selection);
    } catch (const std::exception& e) {
        qWarning("selection event of %s: %s", qUtf8Printable(ws.Name()), e.what());
    } catch (...) {
        qWarning("selection event of %s failed", qUtf8Printable(ws.Name()));
    }
}

void Application::setCaption(const QString& c) {
    QString clean = c;
    clean.remove(QStringLiteral("WPS"), Qt::CaseInsensitive);
    caption_ = clean.trimmed();
}

// Keys are lower case to make Run ignore case; registering a name again replaces the earlier
// procedure.
void Application::registerProcedure(const QString& name, Procedure p) { procs_.insert(name.toLower(), std::move(p)); }

CellValue Application::Run(const QString& nameIn, const std::vector<CellValue>& args) {
    // "Book.xlsm!name" and "'Book.xlsm'!name" name the same procedure
    QString name = nameIn;
    const int bang = name.lastIndexOf('!');
    // Cuts at the last "!", so a book name that itself contains one is dropped whole. The book
    // part is not checked: procedures are shared by the whole application.
    if (bang >= 0) name = name.mid(bang + 1);
    auto it = procs_.constFind(name.toLower());
    if (it == procs_.constEnd()) throw SheetError(QStringLiteral("找不到宏“%1”，或者此工作簿中的宏已被禁用").arg(nameIn));
    return (*it)(*this, args);
}

} // namespace sheet
