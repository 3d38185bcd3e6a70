/*
 * Converts between 1-based row and column numbers and the text of cell references. parseArea
 * splits at the colon and reads each side with parsePart, where a 0 marks a missing row or column;
 * it then widens such sides to the full sheet, and formatArea goes the other way. r1c1ToA1 takes
 * off the sheet prefix, resolves each cell against the base cell and puts the pieces together
 * again. Nothing is shared between calls, and the parsers report bad input through their return
 * value.
 */
#include "platform/sheet/address.h"

#include <QStringList>

namespace sheet {

QString cellAddress(int row, int col) { return columnName(col) + QString::number(row); }

QString columnName(int col) {
    QString s;
    while (col > 0) {
        // The letters stand for 1 to 26 with no zero, so 1 comes off before each division: 28
        // gives 'B' and leaves 1, which gives 'A', so "AB"; 52 gives 'Z', then 'A', so "AZ". A
        // column below 1 gives an empty name.
        const int rem = (col - 1) % 26;
        s.prepend(QChar('A' + rem));
        col = (col - 1) / 26;
    }
    return s;
}

char* putColumnName(char* out, int col) {
    // Letters are found last first, so they are buffered and copied out backwards. Three are
    // enough for kMaxCols, and no terminating zero is written.
    char buf[4];
    int n = 0;
    while (col > 0 && n < 4) {
        buf[n++] = static_cast<char>('A' + (col - 1) % 26);
        col = (col - 1) / 26;
    }
    while (n > 0) *out++ = buf[--n];
    return out;
}

void appendColumnName(std::string& out, int col) {
    char buf[4];
    out.append(buf, putColumnName(buf, col));
}

int columnNumber(const QString& letters) {
    // The length cap keeps n small, but three letters still reach 18278, hence the check against
    // kMaxCols at the end.
    if (letters.isEmpty() || letters.size() > 3) return 0;
    int n = 0;
    for (QChar ch : letters) {
        const ushort u = ch.toUpper().unicode();
        if (u < 'A' || u > 'Z') return 0;
        n = n * 26 + (u - 'A' + 1);
    }
    return n <= kMaxCols ? n : 0;
}

namespace {

// One side of an A1 area: letters, digits or both, each optionally after '$'.
bool parsePart(const QString& t, int* row, int* col) {
    int i = 0;
    const int n = t.size();
    if (i < n && t[i] == '$') ++i;
    const int ls = i;
    while (i < n && t[i].isLetter() && t[i].unicode() < 128) ++i;
    const QString letters = t.mid(ls, i - ls);
    if (i < n && t[i] == '$') {
        if (letters.isEmpty()) { ++i; } else { ++i; }
    }
    const int ds = i;
    while (i < n && t[i].isDigit()) ++i;
    // Leftover text fails the part, as the 'B' in "A1B" does.
    if (i != n) return false;
    const QString digits = t.mid(ds);
    *col = letters.isEmpty() ? 0 : columnNumber(letters);
    // Letters that columnNumber turned down must fail here: its 0 would read as "no column", and
    // "XFE5" would pass as row 5 alone.
    if (!letters.isEmpty() && *col == 0) return false;
    bool ok = true;
    *row = digits.isEmpty() ? 0 : digits.toInt(&ok);
    // A typed row 0 is refused because 0 stands for "no row"; ok is false when the digits overflow
    // an int.
    if (!ok || *row > kMaxRows || (!digits.isEmpty() && *row < 1)) return false;
    return !(letters.isEmpty() && digits.isEmpty());
}

} // namespace

bool parseArea(const QString& text, Area* out) {
    const QString t = text.trimmed();
    const int colon = t.indexOf(':');
    int r1, c1, r2, c2;
    if (colon < 0) {
        // Without a colon both row and column are needed, so "B" or "3" alone is no area.
        if (!parsePart(t, &r1, &c1) || r1 == 0 || c1 == 0) return false;
        *out = {r1, c1, r1, c1};
        return true;
    }
    if (!parsePart(t.left(colon), &r1, &c1) || !parsePart(t.mid(colon + 1), &r2, &c2)) return false;
    // "B:D" has no rows and becomes rows 1 to kMaxRows; a mixed form such as "A1:C" matches
    // neither case and is refused. Corners are sorted when stored, so "C4:A1" equals "A1:C4".
    const bool wholeCols = r1 == 0 && r2 == 0 && c1 > 0 && c2 > 0;
    const bool wholeRows = c1 == 0 && c2 == 0 && r1 > 0 && r2 > 0;
    if (wholeCols) { r1 = 1; r2 = kMaxRows; }
    else if (wholeRows) { c1 = 1; c2 = kMaxCols; }
    else if (r1 == 0 || r2 == 0 || c1 == 0 || c2 == 0) return false;
    *out = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
    return true;
}

QString formatArea(const Area& a, bool rowAbs, bool colAbs) {
    const QString cd = colAbs ? QStringLiteral("$") : QString();
    const QString rd = rowAbs ? QStringLiteral("$") : QString();
    // Whole rows are tested first, so an area covering the entire sheet is written as rows,
    // "$1:$1048576".
    if (a.c1 == 1 && a.c2 == kMaxCols)
        return rd + QString::number(a.r1) + ':' + rd + QString::number(a.r2);
    if (a.r1 == 1 && a.r2 == kMaxRows)
        return cd + columnName(a.c1) + ':' + cd + columnName(a.c2);
    const QString first = cd + columnName(a.c1) + rd + QString::number(a.r1);
    if (a.r1 == a.r2 && a.c1 == a.c2) return first;
    return first + ':' + cd + columnName(a.c2) + rd + QString::number(a.r2);
}

QString quoteSheetName(const QString& name) {
    bool plain = !name.isEmpty() && !name[0].isDigit();
    for (QChar ch : name) {
        if (!(ch.isLetterOrNumber() || ch == '_' || ch == '.')) { plain = false; break; }
    }
    // Names that look like a cell reference ("A1", "R1C1") also need quotes.
    Area dummy;
    if (plain && parseArea(name, &dummy)) plain = false;
    if (plain) return name;
    QString q = name;
    // A quote inside the name is doubled: It's becomes 'It''s'.
    q.replace('\'', QStringLiteral("''"));
    return '\'' + q + '\'';
}

namespace {

// "R2", "R[-1]", "R" (same row); returns false when the text does not start with R.
bool parseR1C1Part(const QString& t, int& i, QChar letter, int base, int* value, bool* abs) {
    // i is shared by both calls in convertCell: the row part leaves it at the letter of the column
    // part.
    if (i >= t.size() || t[i].toUpper() != letter) return false;
    ++i;
    if (i < t.size() && t[i] == '[') {
        const int close = t.indexOf(']', i);
        if (close < 0) return false;
        bool ok = false;
        const int off = t.mid(i + 1, close - i - 1).toInt(&ok);
        if (!ok) return false;
        *value = base + off;
        *abs = false;
        i = close + 1;
        return true;
    }
    const int ds = i;
    while (i < t.size() && t[i].isDigit()) ++i;
    // A bare letter means the base row or column itself. Digits too large for an int turn into 0
    // below, which convertCell's range check refuses.
    if (i == ds) { *value = base; *abs = false; return true; }
    *value = t.mid(ds, i - ds).toInt();
    *abs = true;
    return true;
}

bool convertCell(const QString& t, int baseRow, int baseCol, QString* out) {
    int i = 0, r = 0, c = 0;
    bool ra = false, ca = false;
    if (!parseR1C1Part(t, i, 'R', baseRow, &r, &ra)) return false;
    if (!parseR1C1Part(t, i, 'C', baseCol, &c, &ca)) return false;
    // The whole text must be used up and the result must lie on the sheet. From base row 5,
    // "R[-1]C2" gives row 4 and a fixed column 2, so "$B4"; from base row 1 it gives row 0 and
    // fails.
    if (i != t.size() || r < 1 || c < 1 || r > kMaxRows || c > kMaxCols) return false;
    *out = (ca ? "$" : "") + columnName(c) + (ra ? "$" : "") + QString::number(r);
    return true;
}

} // namespace

bool r1c1ToA1(const QString& r1c1, int baseRow, int baseCol, QString* a1) {
    QString t = r1c1.trimmed();
    if (t.startsWith('=')) t = t.mid(1);
    QString prefix;
    // The last '!' is the separator, since a quoted sheet name may hold one itself.
    const int bang = t.lastIndexOf('!');
    if (bang >= 0) {
        prefix = t.left(bang);
        t = t.mid(bang + 1);
        // The name is unquoted and quoted afresh, so doubled quotes are not doubled again and
        // quotes appear just where quoteSheetName wants them.
        QString bare = prefix;
        if (bare.startsWith('\'') && bare.endsWith('\'') && bare.size() >= 2)
            bare = bare.mid(1, bare.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        prefix = quoteSheetName(bare) + '!';
    }
    const QStringList parts = t.split(':');
    if (parts.size() > 2) return false;
    QStringList outParts;
    for (const QString& p : parts) {
        QString cell;
        if (!convertCell(p, baseRow, baseCol, &cell)) return false;
        outParts << cell;
    }
    *a1 = prefix + outParts.join(':');
    return true;
}

} // namespace sheet
