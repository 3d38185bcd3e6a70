// Look edits made in one pass (alone when large, or gathered in a LookSeries) against the same
// edits made one after the other cell by cell: the same cell formats in the styles in the same
// order, the same cells with the same looks, the same column formats.
#include "platform/sheet/lookedits.h"
#include "platform/sheet/model.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace sheet;

namespace {

using Edit = std::function<void(XfSpec&)>;
// An edit that holds its own data, made for the table of the workbook it goes to.
using EditOf = std::function<Edit(StyleTable&)>;

EditOf fill(std::uint32_t rgb) {
    return [rgb](StyleTable& st) -> Edit {
        return [&st, rgb](XfSpec& x) {
            FillSpec f;
            f.pattern = QStringLiteral("solid");
            f.fg = ColorSpec::rgb(rgb);
            x.fillId = st.addFill(f);
        };
    };
}
EditOf lines(const char* style) {
    return [style](StyleTable& st) -> Edit {
        return [&st, style](XfSpec& x) {
            BorderSpec b = st.border(x.borderId);
            for (int side : {kLeft, kRight, kTop, kBottom}) b.sides[std::size_t(side)].style = QString::fromLatin1(style);
            x.borderId = st.addBorder(b);
        };
    };
}
EditOf format(const char* code) {
    return [code](StyleTable& st) -> Edit {
        const int id = st.addNumFmt(QString::fromLatin1(code));
        return [id](XfSpec& x) { x.numFmtId = id; };
    };
}
// a look that depends on the look it edits: bold only over a fill
EditOf boldOverFill() {
    return [](StyleTable& st) -> Edit {
        return [&st](XfSpec& x) {
            if (x.fillId == 0) return;
            FontSpec f = st.font(x.fontId);
            f.bold = true;
            x.fontId = st.addFont(f);
        };
    };
}

struct Step { Area area; EditOf edit; };

Area columns(int c1, int c2) { return Area{1, c1, kMaxRows, c2}; }

// A sheet of some thousands of rows with gaps, cells of several looks, column formats and
// rows that hold nothing; `formattedRow` gives one row a format of its own.
void build(Worksheet& ws, bool formattedRow, int rows) {
    StyleTable& st = ws.styles();
    const std::uint32_t dated = st.addXf([&] { XfSpec x; x.numFmtId = 14; return x; }());
    const std::uint32_t boxed = st.addXf([&] { XfSpec x; x.borderId = st.addBorder([] { BorderSpec b; b.sides[kLeft].style = QStringLiteral("thick"); return b; }()); return x; }());
    ws.cols[2].style = dated;
    ws.cols[7].style = boxed;
    for (int r = 1; r <= rows; ++r) {
        if (r % 97 == 0) continue;                       // a row with nothing
        for (int c : {1, 2, 3, 5, 9}) {
            if ((r + c) % 5 == 0) continue;               // a cell missing
            Cell& cell = ws.cells.obtainCell(r, c);
            cell.type = CellType::Number;
            cell.num = r;
            cell.style = (r % 11 == 0) ? boxed : (c == 2 ? dated : 0);
        }
    }
    ws.maxCol = 9;
    if (formattedRow) {
        Row& row = ws.cells.obtainRow(40);
        row.customFormat = true;
        row.style = boxed;
    }
}

// Everything a look edit can change, as text, to compare two sheets.
QString looksOf(Worksheet& ws) {
    QString out;
    StyleTable& st = ws.styles();
    for (std::size_t i = 0; i < st.xfCount(); ++i) out += st.xf(std::uint32_t(i)).key() + '|' + st.font(st.xf(std::uint32_t(i)).fontId).key() + '|' +
                                                        st.fill(st.xf(std::uint32_t(i)).fillId).key() + '|' + st.border(st.xf(std::uint32_t(i)).borderId).key() + '\n';
    for (const auto& [c, p] : ws.cols) out += QStringLiteral("col %1 %2\n").arg(c).arg(p.style);
    ws.cells.forEachRow([&](int r, const Row& row) {
        out += QStringLiteral("row %1 %2 %3:").arg(r).arg(row.customFormat).arg(row.style);
        for (const Cell& c : row.cells) out += QStringLiteral(" %1/%2/%3").arg(c.col).arg(c.style).arg(int(c.type));
        out += '\n';
    });
    return out + QStringLiteral("maxCol %1").arg(ws.maxCol);
}

struct SeriesCase {
    const char* what;
    bool formattedRow;
    bool gathered;   // in a LookSeries, else each edit alone (in one pass when large)
    std::vector<Step> steps;
    int rows = 6000;
};

std::vector<SeriesCase> seriesCases() {
    const std::vector<Step> repair = {
        {columns(1, 8), lines("")},                            // whole columns, wider than the blocks
        {columns(1, 8), fill(0xEEEEEE)},
        {Area{3, 1, 6100, 6}, fill(0x000000)},                 // a block past the last row: cells made
        {Area{1, 1, 1, 6}, fill(0x00B0F0)},
        {Area{2, 1, 2, 6}, fill(0x92D050)},
        {Area{2, 1, 6100, 6}, lines("thin")},                   // overlapping the blocks before
        {Area{5000, 2, 5003, 3}, boldOverFill()},
        {columns(2, 3), format("0.00")},
    };
    return {
        {"the repair's edits gathered", false, true, repair},
        {"the repair's edits alone", false, false, repair},
        {"a row with a format of its own", true, true, repair},
        {"one whole column edit", false, true, {{columns(2, 2), format("0.0")}}},
        {"a block inside the rows", false, false, {{Area{100, 2, 5999, 4}, boldOverFill()}, {Area{10, 3, 5000, 5}, fill(0x123456)}}},
        {"a sheet walked in slices side by side", false, true, repair, 40000},
    };
}

TEST(LookSeries, MakesWhatTheEditsOneAfterTheOtherMake) {
    for (const SeriesCase& c : seriesCases()) {
        SCOPED_TRACE(c.what);
        Application app;
        Worksheet& one = *app.Add()->Sheets(1);
        Worksheet& each = *app.Add()->Sheets(1);
        build(one, c.formattedRow, c.rows);
        build(each, c.formattedRow, c.rows);
        {
            std::optional<LookSeries> series;
            if (c.gathered) series.emplace(one);
            for (const Step& s : c.steps) Range(&one, s.area).editXfOwned(s.edit(one.styles()));
            if (series) series->finish();
        }
        for (const Step& s : c.steps) applyXfEdit(each, {s.area}, s.edit(each.styles()));
        EXPECT_EQ(looksOf(one), looksOf(each));
    }
}

// A look read while edits are gathered shows them; a second edit that does not hold its own
// data is made after the gathered ones, in order.
TEST(LookSeries, ReadsAndOtherEditsSeeTheGatheredEdits) {
    Application app;
    Worksheet& ws = *app.Add()->Sheets(1);
    for (int r = 1; r <= 5000; ++r) ws.Cells(r, 1).setValue(double(r));
    LookSeries series(ws);
    ws.RangeA1("A1:C5000").Interior().setColor(0x0000FF);
    EXPECT_EQ(ws.RangeA1("B4000").Interior().Color(), 0x0000FF);
    ws.RangeA1("A1:A5000").editXf([&](XfSpec& x) { x.numFmtId = 2; });
    ws.RangeA1("A1:C5000").Interior().setColor(0x00FF00);
    series.finish();
    EXPECT_EQ(ws.RangeA1("A4000").Interior().Color(), 0x00FF00);
    EXPECT_EQ(ws.RangeA1("A4000").NumberFormat(), QStringLiteral("0.00"));
}

// The facing side of a cell across a table's edge is cleared wherever that cell takes its look
// from: its own, its row's or its column's.
TEST(LookSeries, AFacingLineIsClearedWhereverTheCellTakesItsLook) {
    for (int from = 0; from < 3; ++from) {
        SCOPED_TRACE(from);
        Application app;
        Worksheet& ws = *app.Add()->Sheets(1);
        StyleTable& st = ws.styles();
        BorderSpec dashed;
        dashed.sides[kLeft].style = QStringLiteral("dashed");
        XfSpec x;
        x.borderId = st.addBorder(dashed);
        const std::uint32_t look = st.addXf(x);
        if (from == 0) ws.cells.obtainCell(5000, 4).style = look;
        if (from == 1) ws.cols[4].style = look;
        if (from == 2) {
            Row& row = ws.cells.obtainRow(5000);
            row.customFormat = true;
            row.style = look;
        }
        const Range right = ws.RangeA1("D5000");
        ASSERT_EQ(right.Borders(xlEdgeLeft).LineStyle(), xlDash);
        ws.RangeA1("A1:C6000").Borders().setLines(xlContinuous, xlThin, 0);
        EXPECT_EQ(ws.styles().border(right.firstXf().borderId).sides[kLeft].style, QString());
    }
}

// An edit of many blocks one below the other (the bands of a long table) makes what the blocks
// edited one by one make, whether every row holds its cells (one pass) or one lacks a cell.
TEST(LookSeries, ManyBlocksMakeWhatEachBlockMakes) {
    for (const bool gap : {false, true}) {
        SCOPED_TRACE(gap);
        Application app;
        Worksheet& one = *app.Add()->Sheets(1);
        Worksheet& each = *app.Add()->Sheets(1);
        std::vector<Area> blocks;
        for (int r = 1; r <= 40000; r += 3) blocks.push_back(Area{r, 1, r + (r % 2), 4});
        for (Worksheet* ws : {&one, &each}) {
            build(*ws, false, 40001);
            for (int r = 1; r <= 40001; ++r)
                for (int c = 1; c <= 4; ++c) ws->cells.obtainCell(r, c);
            if (gap) ws->cells.row(30001)->erase(2);
        }
        Range(&one, blocks).Interior().setColor(0x00FF00);
        for (const Area& b : blocks) Range(&each, b).Interior().setColor(0x00FF00);
        EXPECT_EQ(looksOf(one), looksOf(each));
    }
}

} // namespace
