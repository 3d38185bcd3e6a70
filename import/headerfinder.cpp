/*
 * Finds where a staged sheet's header stands and reads the captions in it. findHeader tries the
 * merged cells first, judged by acceptedMerged, then compares the distinct-cell counts of
 * neighbouring rows, and falls back on HeaderPlace's defaults when neither decides. The place it
 * returns is what directionColumnOf needs: it reads the captions in those rows and then the first
 * data cell below them. captionOver walks left along a header row, with captionSpansNext deciding
 * each step. The sheet is read and nothing is kept between calls.
 */
#include "import/headerfinder.h"

#include "import/tablesteps.h"
#include "import/wordtables.h"
#include "platform/sheet/model.h"
#include "sheetlayout/cells.h"

#include <algorithm>

namespace import {

namespace {

bool inMerge(const sheet::Worksheet& ws, int row, int col) {
    for (const sheet::Area& a : ws.merges)
        if (row >= a.r1 && row <= a.r2 && col >= a.c1 && col <= a.c2) return true;
    return false;
}

// Whether a cell's text is one of the journal's headings.
bool journalHeading(const sheet::Worksheet& ws, int row, int col) {
    const QString text = headerText(ws, row, col);
    if (text.isEmpty()) return false;
    auto heading = [&](const auto& rules) {
        for (const WordRule& rule : rules)
            if (matches(rule, text)) return true;
        return false;
    };
    return heading(journalFirstPass()) || heading(journalSecondPass()) || heading(journalLastPass());
}

// The journal's voucher cells merged down their lines (日期, 凭证号, 摘要) are data: a merged
// cell is a heading's where it holds a heading (日期 over two header rows, 金额 over 借方 and
// 贷方) or its row holds two.
bool journalHeadingMerge(const sheet::Worksheet& ws, int row, int col) {
    for (const sheet::Area& a : ws.merges)
        if (row >= a.r1 && row <= a.r2 && col >= a.c1 && col <= a.c2 && journalHeading(ws, a.r1, a.c1)) return true;
    int headings = 0;
    // Counting stops at two, which settles the question; one match may be a data text that happens
    // to read like a heading.
    for (int c = 1; c <= kHeaderSearchCols && headings < 2; ++c) headings += journalHeading(ws, row, c);
    return headings >= 2;
}

bool acceptedMerged(const sheet::Worksheet& ws, int row, int col, MergedRule rule) {
    if (!inMerge(ws, row, col)) return false;
    if (rule == MergedRule::AnyMerged) return journalHeadingMerge(ws, row, col);
    // For a balance table the merged cell must hold a value itself. In a merged range that is
    // normally the top left cell, so the range's empty cells are passed over.
    const sheet::CellValue v = ws.valueAt(row, col);
    if (layout::isBlank(v)) return false;
    const QString text = headerText(ws, row, col);
    for (const char16_t* word : {u"余额表", u"单位", u"期间"})
        if (text.contains(QStringView(word))) return false;
    return distinctCellCount(ws, row) > 7;
}

// A row of captions holds no figure; a row with one is data.
bool holdsNumber(const sheet::Worksheet& ws, int row) {
    for (int c = 1; c <= kHeaderSearchCols; ++c)
        if (ws.valueAt(row, c).isNumber()) return true;
    return false;
}

} // namespace

bool accountCodeHeading(const QString& t) {
    return t == QStringLiteral("科目编码") || t == QStringLiteral("科目编号") || t == QStringLiteral("科目代码") || t == QStringLiteral("代码") ||
           (t.contains(QStringLiteral("科目")) && t.contains(QChar(u'码')));
}

bool captionSpansNext(const sheet::Worksheet& ws, int row, int col) {
    if (ws.valueAt(row, col + 1) == ws.valueAt(row, col)) return true;
    for (const sheet::Area& a : ws.merges)
        if (row >= a.r1 && row <= a.r2 && col >= a.c1 && col + 1 <= a.c2) return true;
    return false;
}

QString captionOver(const sheet::Worksheet& ws, int row, int col) {
    QString t = headerText(ws, row, col);
    // With a caption merged over columns 3 to 5 and `col` 5, cell 5 is empty, the range joins 4 to
    // 5, cell 4 is empty too, the range joins 3 to 4, and the text of cell 3 is returned. The walk
    // ends at the first text or the first gap between captions.
    for (int k = col - 1; t.isEmpty() && k >= 1 && captionSpansNext(ws, row, k); --k) t = headerText(ws, row, k);
    return t;
}

int directionColumnOf(const sheet::Worksheet& ws, const HeaderPlace& place, int col, bool opening, int at) {
    const DirectionScope side = opening ? DirectionScope::Opening : DirectionScope::Closing;
    auto tells = [&](int d) {
        if (d < 1) return false;
        for (int r = std::max(1, place.topRow()); r <= place.bottomRow(); ++r) {
            const DirectionScope scope = directionHeading(headerText(ws, r, d));
            if (scope == DirectionScope::Any || scope == side) return true;
            // A caption for the other side rejects the column at once. Its data would read 借 or 贷
            // as well, so the test of the first data cell below must not be reached.
            if (scope != DirectionScope::None) return false;   // the other side's
        }
        const QString first = cellText(ws, place.firstDataRow, d);
        return first == QStringLiteral("借") || first == QStringLiteral("贷") || first == QStringLiteral("平");
    };
    if (at <= 0 && tells(col - 1)) return col - 1;
    if (at >= 0 && tells(col + 1)) return col + 1;
    return 0;
}

QString headerText(const sheet::CellValue& v) { return noSpaces(layout::cellText(v)); }

QString headerText(const sheet::Worksheet& ws, int row, int col) { return noSpaces(cellText(ws, row, col)); }

int distinctCellCount(const sheet::Worksheet& ws, int row) {
    int count = 0;
    sheet::CellValue left;
    for (int c = 1; c <= kHeaderSearchCols; ++c) {
        const sheet::CellValue v = ws.valueAt(row, c);
        // Compared with the cell directly to the left, blank or not: A, B, B, blank, B counts 3,
        // as the last B follows a blank.
        if (!layout::isBlank(v) && (c == 1 || v != left)) ++count;
        left = v;
    }
    return count;
}

HeaderPlace findHeader(const sheet::Worksheet& ws, MergedRule rule, int mergedColumns) {
    HeaderPlace place;
    if (!ws.merges.empty()) {
        // Searching upwards makes the lowest accepted row win, so under a two-row header the
        // result is its lower row and data starts at r + 1.
        for (int r = kHeaderSearchRows; r >= 1; --r)
            for (int c = 1; c <= mergedColumns; ++c)
                if (acceptedMerged(ws, r, c, rule)) {
                    place.firstDataRow = r + 1;
                    place.twoRowHeader = r > 1 ? 1 : 0;
                    return place;
                }
    }
    int below = distinctCellCount(ws, kHeaderSearchRows);
    for (int r = kHeaderSearchRows - 1; r >= 1; --r) {
        const int here = distinctCellCount(ws, r);
        // a balance row of zeros (one distinct 0) above a full row is data, not a title
        if (below - here > 6 && here <= 6 && (rule != MergedRule::BalanceHeading || !holdsNumber(ws, r + 1))) {
            // Row r is the title, r + 1 the header, r + 2 the first data. A title of 1 cell in row
            // 1 over 8 captions in row 2 differs by 7, which gives firstDataRow 3 and a one-row
            // header.
            place.firstDataRow = r + 2;
            return place;
        }
        below = here;
    }
    return place;
}

} // namespace import
