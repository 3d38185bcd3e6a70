/*
 * Reads an exported balance table cell by cell as text and reshapes it in place: finding its
 * bounds, trimming names, dropping rows without amounts, inserting a column, writing levels and
 * formatting by them. The bound finders return 0 when they find nothing, and cellText reads row or
 * column 0 as empty, so an unfound column can be passed on. Row deletions and column insertions go
 * into a SheetMoves in the order made, which shownCell and shownRow undo to name the user's own
 * cell. writeLevels has to run before indentAndPaint, which reads the levels back from the sheet.
 */
#include "import/tablesteps.h"

#include "import/amountcell.h"
#include "import/totalrows.h"
#include "platform/sheet/address.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/readers/cells.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace import {

namespace {

constexpr int kNoLine = sheet::xlLineStyleNone;
constexpr int kYellow = 65535;

bool hasBorder(const sheet::Worksheet& ws, int row, int col, int index) {
    auto* w = const_cast<sheet::Worksheet*>(&ws);
    return w->Cells(row, col).Borders(index).LineStyle() != kNoLine;
}

// A level typed as text counts too: " 2 " gives 2. An empty cell, or text that is no whole number,
// gives 0, which indentAndPaint neither indents nor paints.
int levelOf(const sheet::Worksheet& ws, int row, int levelCol) {
    const sheet::CellValue v = ws.valueAt(row, levelCol);
    if (v.isNumber()) return int(v.asNumber());
    if (v.isText()) {
        bool ok = false;
        const int n = v.asText().trimmed().toInt(&ok);
        return ok ? n : 0;
    }
    return 0;
}

} // namespace

QString cellText(const sheet::Worksheet& ws, int row, int col) {
    if (row < 1 || col < 1) return QString();
    bool isDate = false;
    const sheet::CellValue v = ws.valueAt(row, col, &isDate);
    if (v.isEmpty()) return QString();
    return layout::cellText(v, isDate);
}

QString rowText(const sheet::Worksheet& ws, int row, int c1, int c2) {
    QString out;
    // With no separator, a word split over neighbouring cells still matches: 合 in A and 计 in B
    // read as 合计.
    for (int c = std::max(c1, 1); c <= c2; ++c) out += cellText(ws, row, c);
    return out;
}

QString noSpaces(QString text) {
    text.remove(QLatin1Char(' '));
    return text;
}

// One upward pass gathers all candidates, so the first hit of a kind is its lowest row. The choice
// is made after the scan: a 总计 in row 40 wins over a 合计 in row 52.
int closingRow(const sheet::Worksheet& ws, int usedRows, int usedCols, bool findHeader, int* header) {
    int last = 0, total = 0, nonEmpty = 0, head = 0;
    for (int r = usedRows; r >= 1; --r) {
        QString t = rowText(ws, r, 1, usedCols);
        // Taken before blanks and 本币 are removed, so a row holding nothing but those still counts
        // as filled.
        if (!nonEmpty && !t.isEmpty()) nonEmpty = r;
        t = noSpaces(t).remove(QStringLiteral("本币"));
        if (!last && t.contains(QStringLiteral("总计"))) last = r;
        if (!total && t.contains(QStringLiteral("合计"))) total = r;
        if (findHeader && !head && t.contains(QStringLiteral("科目")) && t.contains(QChar(u'初')) && t.contains(QChar(u'末')))
            head = r;
    }
    if (header) *header = head;
    if (last) return last;
    return total ? total : nonEmpty;
}

int lastColumnByContent(const sheet::Worksheet& ws, int headerRow, int usedCols) {
    // With usedCols 12, columns 9 to 32 are tried; if 14 is the first blank one the answer is 13,
    // and if 9 is blank it is 8.
    for (int c = 9; c <= std::max(usedCols, 9) + 20; ++c) {
        QString t;
        for (int r = headerRow; r <= headerRow + 10; ++r) t += cellText(ws, r, c);
        if (noSpaces(t).isEmpty()) return c - 1;
    }
    return 0;
}

int lastColumnByBorders(const sheet::Worksheet& ws) {
    // If column 5 already lacks the border the answer is 4, so 0 is left to mean that all 26 cells
    // tried are ruled.
    for (int c = 5; c <= 30; ++c)
        if (!hasBorder(ws, 15, c, sheet::xlEdgeRight)) return c - 1;
    return 0;
}

void rowsByBorders(const sheet::Worksheet& ws, int usedRows, int* headerRow, int* lastRow) {
    // F20 is the test for a ruled table: without its bottom border both rows stay as they came in,
    // even when they are 0.
    if ((*headerRow && *lastRow) || !hasBorder(ws, 20, 6, sheet::xlEdgeBottom)) return;
    if (!*headerRow) {
        // The row above a ruled table shows the table's top line as its own bottom border: if that
        // is row 3, the header is row 4.
        for (int r = 1; r <= 6000; ++r)
            if (!hasBorder(ws, r, 6, sheet::xlEdgeTop) && hasBorder(ws, r, 6, sheet::xlEdgeBottom)) {
                *headerRow = r + 1;
                break;
            }
    }
    if (!*lastRow) {
        // Starts one row below the used ones, since the row under the table shows the table's last
        // line as its top border: found in row 51, it gives a closing row of 50.
        for (int r = usedRows + 1; r >= 3; --r)
            if (hasBorder(ws, r, 6, sheet::xlEdgeTop) && !hasBorder(ws, r, 6, sheet::xlEdgeBottom)) {
                *lastRow = r - 1;
                break;
            }
    }
}

void setRowHeights(sheet::Worksheet& ws, int first, int last, double height, QStringList* notes) {
    if (first < 1 || last < first) return;
    formatting(notes, [&] { ws.RowsRange(first, last).setRowHeight(height); });
}

// Codes go first, paths second: with code 1002.01 the name 1002.01银行存款\工行 becomes 银行存款\工行 and then
// 工行. Starting at lastRow - 1 leaves the closing row out, and an unfound column makes the call do
// nothing.
void cutNamePrefixes(sheet::Worksheet& ws, int headerRow, int lastRow, int codeCol, int nameCol) {
    if (codeCol < 1 || nameCol < 1) return;
    for (int r = lastRow - 1; r >= headerRow + 1; --r) {
        // a blank after the code ("1002.01 ", as some exports pad) is no part of it
        const QString code = cellText(ws, r, codeCol).trimmed();
        const QString name = cellText(ws, r, nameCol);
        // An empty code has to be excluded, because startsWith is true for it and the name would
        // be written back for nothing.
        if (!code.isEmpty() && name.startsWith(code)) ws.Cells(r, nameCol).setValue(sheet::CellValue::text(name.mid(code.size())));
    }
    for (int r = lastRow - 1; r >= headerRow + 1; --r) {
        const QString name = cellText(ws, r, nameCol);
        const qsizetype at = name.lastIndexOf(QLatin1Char('\\'));
        if (at >= 0) ws.Cells(r, nameCol).setValue(sheet::CellValue::text(name.mid(at + 1)));
    }
}

// The moves are undone last first, as each was recorded in the numbering of its own moment. After
// deleting row 3 and then row 1, the present row 1 goes back to 2 and stays 2, while the present
// row 2 goes to 3 and then to 4.
int SheetMoves::originalRow(int row) const {
    for (auto m = moves_.rbegin(); m != moves_.rend(); ++m)
        if (m->kind == Move::RowsDeleted && row >= m->at) row += m->count;
    return row;
}

int SheetMoves::originalColumn(int column) const {
    for (auto m = moves_.rbegin(); m != moves_.rend(); ++m) {
        if (m->kind == Move::ColumnsDeleted && column >= m->at) column += m->count;
        else if (m->kind == Move::ColumnInserted) {
            // With a column inserted at 3, the present column 3 did not exist before and column 5
            // was 4. The 0 returns at once, as earlier moves have nothing to undo for it.
            if (column == m->at) return 0;
            if (column > m->at) --column;
        }
    }
    return column;
}

QString shownCell(const SheetMoves* moves, int column, int row) {
    const QString now = sheet::cellAddress(row, column);
    if (!moves) return now;
    // a column the import inserted was never the user's: named as it stands
    const int original = moves->originalColumn(column);
    const QString given = sheet::cellAddress(moves->originalRow(row), original > 0 ? original : column);
    return moves->keptAfterStop() && given != now ? QStringLiteral("%1（整理后为 %2）").arg(given, now) : given;
}

QString shownRow(const SheetMoves* moves, int row) {
    const int given = moves ? moves->originalRow(row) : row;
    if (moves && moves->keptAfterStop() && given != row) return QStringLiteral("第 %1 行（整理后为第 %2 行）").arg(given).arg(row);
    return QStringLiteral("第 %1 行").arg(given);
}

int currencyColumn(const sheet::Worksheet& ws, int top, int bottom, int lastCol) {
    // Columns form the outer loop, so the leftmost match wins even if a column further right has
    // the word in a higher row.
    for (int c = 1; c <= lastCol; ++c)
        for (int r = std::max(top, 1); r <= bottom; ++r)
            if (const QString t = noSpaces(cellText(ws, r, c)); t.contains(QStringLiteral("币种")) || t.contains(QStringLiteral("币别"))) return c;
    return 0;
}

// Works in two phases, judging the rows and then deleting them, so all reads use one row
// numbering. With firstCol 0 the row is judged from column 1, where a code or a name is enough to
// keep it. The closing row is judged too and can go.
int deleteRowsWithoutAmounts(sheet::Worksheet& ws, int headerRow, int* lastRow, int firstCol, int lastCol, SheetMoves& moves, int codeCol) {
    const int from = firstCol >= 1 ? firstCol : 1;
    // Each row is judged on its own cells, so the rows can be found first and deleted in runs.
    std::vector<int> gone;
    // a zero printed as a dash (-, －) is no amount either
    auto empty = [&](int r) {
        for (int c = from; c <= lastCol; ++c)
            if (const QString t = cellText(ws, r, c); !t.isEmpty() && !dashes(t.trimmed())) return false;
        return true;
    };
    // Collected from the bottom up, so `gone` descends; the run search and the order of deletion
    // below both rely on that.
    for (int r = *lastRow; r >= headerRow + 1; --r)
        if (empty(r)) gone.push_back(r);
    // Must come before the deletion, while the numbers in `gone` still point at these cells.
    // Walking the list backwards gives sheet order.
    if (codeCol >= 1)
        for (auto r = gone.rbegin(); r != gone.rend(); ++r)
            if (const sheet::CellValue code = ws.valueAt(*r, codeCol); holdsDigit(readers::codeText(code))) moves.codeDropped(code);
    std::size_t i = 0;
    // For `gone` = 12, 11, 10, 7 this deletes three rows at 10 and then one at 7. Going upwards
    // keeps the remaining row numbers valid, and each run is noted in the numbering it was deleted
    // in.
    while (i < gone.size()) {
        std::size_t j = i;
        while (j + 1 < gone.size() && gone[j + 1] == gone[j] - 1) ++j;
        ws.deleteRows(gone[j], gone[i] - gone[j] + 1);
        moves.rowsDeleted(gone[j], gone[i] - gone[j] + 1);
        i = j + 1;
    }
    *lastRow -= int(gone.size());
    return int(gone.size());
}

void insertColumnAt(sheet::Worksheet& ws, int at, std::initializer_list<int*> fields, QStringList* notes, SheetMoves& moves) {
    ws.insertColumns(at, 1, sheet::xlFormatFromLeftOrAbove);
    moves.columnInserted(at);
    if (at >= 2 && at <= 6) formatting(notes, [&] { ws.Columns(at).setColumnWidth(6); });
    // Inserting at 2 moves a name column from 2 to 3 and leaves a code column at 1. An unfound
    // field stays 0 because `at` is 1 or more.
    for (int* f : fields)
        if (*f >= at) ++*f;
}

// Levels come from the dots in a code or from the rank of its length among the lengths present. A
// row the chosen rule does not reach, such as a total row under the length ranks, keeps what its
// level cell held.
void writeLevels(sheet::Worksheet& ws, int headerRow, int first, int last, int codeCol, int levelCol, LevelRule rule, bool dotted) {
    if (codeCol < 1 || levelCol < 1 || last < first) return;
    auto put = [&](int r, int level) { ws.Cells(r, levelCol).setValue(double(level)); };
    if (rule == LevelRule::Prepare && dotted) {
        // 1002.01.03 has two dots and gets level 3.
        for (int r = first; r <= last; ++r) put(r, int(cellText(ws, r, codeCol).count(QLatin1Char('.'))) + 1);
        return;
    }
    // the codes read once, from the first row either rule looks at
    const int top = std::max(1, std::min(first, headerRow + 2));
    std::vector<QString> codes;
    for (int r = top; r <= last; ++r) codes.push_back(cellText(ws, r, codeCol));
    // Valid for rows top to last alone, since index 0 is row `top`.
    auto rawCode = [&](int r) -> const QString& { return codes[std::size_t(r - top)]; };
    // the length rules leave out empty codes and total rows (合计, 小计)
    std::vector<std::pair<int, int>> rows;   // row, code length
    int l1 = INT_MAX;
    for (int r = first; r <= last; ++r) {
        const QString code = noSpaces(rawCode(r));
        if (code.isEmpty() || code.contains(QChar(u'计'))) continue;
        rows.emplace_back(r, int(code.size()));
        l1 = std::min(l1, int(code.size()));
    }
    if (rows.empty()) return;
    for (const auto& [r, len] : rows)
        if (len == l1) put(r, 1);
    if (rule == LevelRule::Tidy) {
        bool separated = false;
        // The first code longer than level 1's settles the whole table: after 1001 and 1002, a
        // 1002.01 turns the dots on and gets level 2 itself. The raw text is measured here, blanks
        // included.
        for (int r = std::max(1, headerRow + 2); r <= last; ++r) {
            const QString& raw = rawCode(r);
            if (raw.size() > l1) {
                separated = raw.contains(QLatin1Char('.'));
                break;
            }
        }
        if (separated) {
            for (const auto& [r, len] : rows) {
                const QString& raw = rawCode(r);
                if (raw.size() > l1 && raw.contains(QLatin1Char('.'))) put(r, int(raw.count(QLatin1Char('.'))) + 1);
            }
            return;
        }
    }
    // Each round takes the next longer length present, so lengths 4, 6 and 9 become levels 1, 2
    // and 3 whatever the steps between them. Level 7 is the last one given; rows with still longer
    // codes are left as they were.
    int prev = l1;
    for (int k = 2; k <= 7; ++k) {
        int lk = INT_MAX;
        for (const auto& [r, len] : rows)
            if (len > prev) lk = std::min(lk, len);
        if (lk == INT_MAX) break;
        for (const auto& [r, len] : rows)
            if (len == lk) put(r, k);
        prev = lk;
    }
}

// Finds out by converting the one code point with ICU. ASCII is answered without the converter,
// and if the converter could not be set up nothing beyond ASCII counts as writable.
bool gbkWritable(char32_t cp) {
    struct Closer {
        void operator()(UConverter* c) const { ucnv_close(c); }
    };
    // A converter carries conversion state and must not be used by two threads at once, so each
    // thread keeps its own, closed when the thread ends.
    thread_local std::unique_ptr<UConverter, Closer> conv = [] {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* c = ucnv_open("GBK", &status);
        // By default ICU writes a substitute for a character the code page lacks and reports
        // success. The STOP callback makes the conversion fail instead, and that failure is the
        // answer wanted here.
        if (U_SUCCESS(status)) ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        return std::unique_ptr<UConverter, Closer>(U_SUCCESS(status) ? c : nullptr);
    }();
    if (cp < 0x80) return true;
    if (!conv) return false;
    UChar src[2];
    int32_t n = 0;
    // Above U+FFFF a code point takes two UTF-16 units: U+20000 becomes D840 DC00.
    if (cp > 0xFFFF) {
        src[0] = UChar(0xD800 + ((cp - 0x10000) >> 10));
        src[1] = UChar(0xDC00 + ((cp - 0x10000) & 0x3FF));
        n = 2;
    } else {
        src[0] = UChar(cp);
        n = 1;
    }
    char out[8];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(conv.get());
    ucnv_fromUChars(conv.get(), out, sizeof out, src, n, &status);
    return U_SUCCESS(status);
}

QString cleanName(const QString& name) {
    QString t = vb::Trim(name);
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    t.remove(QChar(0x07));
    t.remove(QChar(0xA0));
    t.remove(QChar(0xE9));
    t.remove(QLatin1Char('?'));
    // Stops at the first character GBK can write, so an unwritable one further inside the name
    // stays. U+1F600 uses one of the six turns although two UTF-16 units go.
    for (int i = 0; i < 6 && !t.isEmpty(); ++i) {
        const char32_t cp = t.at(0).isHighSurrogate() && t.size() > 1 ? QChar::surrogateToUcs4(t.at(0), t.at(1)) : t.at(0).unicode();
        if (cp != U'?' && gbkWritable(cp)) break;
        t.remove(0, cp > 0xFFFF ? 2 : 1);
    }
    return t;
}

void indentAndPaint(sheet::Worksheet& ws, int first, int last, int levelCol, int nameCol, int lastCol, bool clean, QStringList* notes) {
    if (last < first || levelCol < 1) return;
    std::vector<int> levels;   // read once: the indent and the paint both go by them
    for (int r = first; r <= last; ++r) levels.push_back(levelOf(ws, r, levelCol));
    auto levelAt = [&](int r) { return levels[std::size_t(r - first)]; };
    if (nameCol >= 1) {
        // InsertIndent adds to the indent a cell already has, so starting from 0 keeps a second
        // run from indenting twice.
        formatting(notes, [&] { ws.RangeOf(ws.Cells(first, nameCol), ws.Cells(last, nameCol)).setIndentLevel(0); });
        for (int r = first; r <= last; ++r) {
            const int level = levelAt(r);
            if (level <= 1) continue;
            QString name = cellText(ws, r, nameCol);
            // Cleaning comes before the blank test, so a name spaced by hand loses its leading
            // spaces and gets the indent instead. Without `clean` such a name keeps its spaces and
            // gets no indent.
            if (clean) {
                const QString cleaned = cleanName(name);
                if (cleaned != name) ws.Cells(r, nameCol).setValue(sheet::CellValue::text(cleaned));
                name = cleaned;
            }
            if (!name.startsWith(QLatin1Char(' ')) && !name.startsWith(QChar(0x3000)))
                formatting(notes, [&] { ws.Cells(r, nameCol).InsertIndent(level - 1); });
        }
    }
    if (lastCol < 1) return;
    for (int r = first; r <= last; ++r)
        if (levelAt(r) == 1)
            formatting(notes, [&] { ws.RangeOf(ws.Cells(r, 1), ws.Cells(r, lastCol)).Interior().setColor(kYellow); });
}

} // namespace import
