// Cell looks, sizes, page layout and outline groups: the computing side of the window.

#include "fixtures.h"
#include "platform/sheetwindow/celllook.h"
#include "platform/sheetwindow/outline.h"
#include "platform/sheetwindow/pagination.h"

#include <gtest/gtest.h>

using namespace sheet;
using namespace sheetwindow;
using namespace sheetwindowtest;

namespace {

// Members are initialised in the order they are declared, so app must stay first: wb is made from
// it, and both sheets are then added to wb. Each test builds its own Books, so formats and hidden
// rows set in one test never reach another.
struct Books {
    Application app;
    Workbook* wb = app.Add();
    Worksheet* vouchers = addVoucherSheet(wb);
    Worksheet* balance = addBalanceSheet(wb);
};

TEST(CellLook, DisplayTextsFollowNumberFormats) {
    Books b;
    struct Case { Worksheet* ws; int r, c; const char* text; };
    const Case cases[] = {
        {b.vouchers, 1, 1, "凭证录入表"},
        {b.vouchers, 3, 1, "2024/1/1"},
        {b.vouchers, 3, 6, "1,234.50"},
        {b.vouchers, 3, 7, ""},
        {b.vouchers, 4, 7, "2,469.00"},
        {b.balance, 5, 6, "-1,200.00"},
        {b.balance, 4, 7, "12,500.25"},
        {b.balance, 3, 4, "贷方"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(displayText(c.ws, c.r, c.c), QString::fromUtf8(c.text)) << c.r << "," << c.c;
    // the grid shows what the layer's Range.Text gives
    EXPECT_EQ(displayText(b.vouchers, 3, 1), b.vouchers->Cells(3, 1).Text());
}

TEST(CellLook, FontsFillsBordersAndAlignment) {
    Books b;
    LookCache looks(b.wb);
    // Lookup takes two steps: styleAt gives the cell's style index and the cache turns that index
    // into a CellLook.
    const CellLook& title = looks.look(styleAt(b.vouchers, 1, 1));
    EXPECT_TRUE(title.font.bold());
    EXPECT_DOUBLE_EQ(title.font.pointSizeF(), 16);
    EXPECT_EQ(title.hAlign, xlHAlignCenter);

    // head is read again after two more lookups, so this test relies on a look staying in place
    // while the cache takes in others.
    const CellLook& head = looks.look(styleAt(b.balance, 2, 3));
    EXPECT_EQ(head.fill, QColor(0xDA, 0xE6, 0xF2));   // BGR F2E6DA
    EXPECT_EQ(looks.look(styleAt(b.balance, 2, 1)).left.width, 1);
    EXPECT_EQ(looks.look(styleAt(b.balance, 8, 2)).bottom.width, 1);
    EXPECT_EQ(head.vAlign, xlVAlignCenter);

    // theme accent with a tint: lighter than the accent itself
    const CellLook& vh = looks.look(styleAt(b.vouchers, 2, 2));
    ASSERT_TRUE(vh.fill.isValid());
    EXPECT_GT(vh.fill.lightness(), QColor(0x44, 0x72, 0xC4).lightness());

    // General: text left, numbers right, booleans centred
    const CellLook& plain = looks.look(0);
    b.vouchers->Cells(20, 1).setValue(CellValue::boolean(true));
    // The result is tested with & because it is a set of flags, in which a vertical flag may stand
    // beside the horizontal one.
    EXPECT_TRUE(effectiveAlignment(plain, b.vouchers, 3, 3) & Qt::AlignLeft);
    EXPECT_TRUE(effectiveAlignment(plain, b.vouchers, 3, 6) & Qt::AlignRight);
    EXPECT_TRUE(effectiveAlignment(plain, b.vouchers, 20, 1) & Qt::AlignHCenter);
}

TEST(CellLook, LooksFollowNewFormats) {
    Books b;
    LookCache looks(b.wb);
    (void)looks.look(styleAt(b.vouchers, 5, 3));
    b.vouchers->Cells(5, 3).Font().setItalic(true);   // adds a format
    // The style index is asked for again since the cell now has another format. The lookup before
    // the change makes sure the cache was already in use when that format was added.
    EXPECT_TRUE(looks.look(styleAt(b.vouchers, 5, 3)).font.italic());
}

TEST(Sizes, ColumnsAndRowsInPixels) {
    struct Case { double chars; int px; };
    // The widths agree with 7 pixels a character plus 5 of padding, rounded: 8.38 * 7 + 5 = 63.66
    // gives 64, and 13 * 7 + 5 gives 96. Width 0 is a case of its own and gives 0, not the bare
    // padding.
    for (const Case& c : {Case{8.38, 64}, Case{0, 0}, Case{1, 12}, Case{13, 96}})
        EXPECT_EQ(columnPixels(c.chars), c.px) << c.chars;
    // Points become pixels at dpi / 72: 14.25 * 96 / 72 = 19 without a second argument, and 15 *
    // 192 / 72 = 40 below.
    EXPECT_EQ(rowPixels(14.25), 19);
    EXPECT_EQ(rowPixels(0), 0);
    EXPECT_EQ(rowPixels(15, 192), 40);

    Books b;
    EXPECT_DOUBLE_EQ(columnWidthChars(b.vouchers, 3), 24);
    // A column with no width of its own falls back to the sheet's standard width.
    EXPECT_DOUBLE_EQ(columnWidthChars(b.vouchers, 2), b.vouchers->StandardWidth());
    EXPECT_DOUBLE_EQ(rowHeightPoints(b.balance, 1), 28);
    b.vouchers->Rows(4).setHidden(true);
    b.vouchers->Columns(8).setHidden(true);
    EXPECT_TRUE(rowHidden(b.vouchers, 4));
    EXPECT_TRUE(columnHidden(b.vouchers, 8));
    EXPECT_FALSE(rowHidden(b.vouchers, 5));
}

TEST(Sizes, MergesAreFound) {
    Books b;
    // Column 4 is not the merge's first column: a hit on any of its cells must give the whole
    // area.
    const Area* m = mergeAt(b.balance, 2, 4);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->c1, 3);
    EXPECT_EQ(m->c2, 4);
    EXPECT_EQ(mergeAt(b.balance, 4, 4), nullptr);
}

// The index must answer as the plain scan does, on merges that cross its bands of rows,
// touch one another and change after it was first asked.
TEST(Sizes, MergeIndexAgreesWithTheScanAndFollowsChanges) {
    Application app;
    Worksheet* ws = app.Add()->Sheets(1);
    for (const char* a : {"A1:C1", "B15:B18", "D16:E17", "F3:F40", "A100:Z100", "G31:H33", "C5000:D5001"})
        ws->RangeA1(QString::fromLatin1(a)).Merge();
    // Built once and never rebuilt here, so the later checks pass only if the index notices
    // changes to the sheet by itself.
    SheetIndex index(ws);
    auto agree = [&] {
        // The rows lie on the edges of the merges and just outside them, such as 14, 15, 18 and 19
        // for B15:B18. Column 27 is one past Z, where A100:Z100 ends.
        for (int r : {1, 2, 14, 15, 16, 17, 18, 19, 31, 32, 33, 34, 40, 41, 99, 100, 101, 4999, 5000, 5001, 5002, 70000})
            for (int c = 1; c <= 27; ++c) {
                const Area* want = mergeAt(ws, r, c);
                const Area* got = index.mergeAt(r, c);
                // This must come before the fields are compared, as it guarantees got is not null
                // when want is set. A failed ASSERT leaves only the lambda, not the whole test.
                ASSERT_EQ(want == nullptr, got == nullptr) << r << "," << c;
                if (want) {
                    EXPECT_EQ(got->r1, want->r1);
                    EXPECT_EQ(got->c1, want->c1);
                    EXPECT_EQ(got->r2, want->r2);
                    EXPECT_EQ(got->c2, want->c2);
                }
            }
    };
    agree();
    ws->RangeA1(QStringLiteral("F3:F40")).UnMerge();
    ws->RangeA1(QStringLiteral("B20:C20")).Merge();
    agree();
    // Row 20 is not among the rows agree() visits. Column 6 lay in F3:F40 until it was unmerged,
    // and column 3 is the second cell of the new B20:C20.
    EXPECT_EQ(index.mergeAt(20, 6), nullptr);
    ASSERT_NE(index.mergeAt(20, 3), nullptr);

    EXPECT_FALSE(index.hasComment(4, 3));
    ws->AddComment(4, 3, QStringLiteral("附发票"));
    ws->AddComment(70000, 2, QStringLiteral("核对"));
    EXPECT_TRUE(index.hasComment(4, 3));
    EXPECT_TRUE(index.hasComment(70000, 2));
    // Row and column swapped, to catch a key that mixes them up.
    EXPECT_FALSE(index.hasComment(3, 4));
    ws->ClearComments();
    EXPECT_FALSE(index.hasComment(4, 3));
}

TEST(Pagination, AutomaticBreaksFollowRowHeights) {
    Application app;
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    for (int r = 1; r <= 200; ++r) ws->Cells(r, 1).setValue(double(r));
    // A4 portrait, 0.75 inch margins: (842 - 108) points = 978.7 px of rows of 19 px
    const PageLayout L = layoutPages(ws);
    ASSERT_GE(L.rowPages.size(), 3u);
    EXPECT_EQ(L.rowPages[0].first, 1);
    // 978.7 / 19 = 51.5, and only whole rows go on a page, so row 52 starts the next one.
    EXPECT_EQ(L.rowPages[0].last, 51);
    EXPECT_EQ(L.rowPages[1].first, 52);
    // A break is named by the first row after it, not by the last row before it.
    EXPECT_EQ(horizontalPageBreaks(ws).front(), 52);

    // taller rows: fewer per page; a hidden row takes no room
    ws->RowsRange(1, 10).setRowHeight(30);
    ws->Rows(20).setHidden(true);
    const PageLayout T = layoutPages(ws);
    EXPECT_LT(T.rowPages[0].last, 51);

    // landscape: less room down the page
    ws->PageSetup().setOrientation(xlLandscape);
    // Compared with T, which has the same row heights and hidden row, so only the turned page can
    // make the difference.
    EXPECT_LT(layoutPages(ws).rowPages[0].last, T.rowPages[0].last);
}

TEST(Pagination, ManualBreaksAreKeptAndReported) {
    Application app;
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    for (int r = 1; r <= 40; ++r) ws->Cells(r, 1).setValue(double(r));
    ws->PageSetup().addHPageBreak(16);
    ws->PageSetup().addHPageBreak(31);
    const PageLayout L = layoutPages(ws);
    // Forty rows of 19 px take 760 px and would fit one page, so the three pages (1-15, 16-30,
    // 31-40) come from the manual breaks alone.
    ASSERT_EQ(L.rowPages.size(), 3u);
    EXPECT_EQ(L.rowPages[1].first, 16);
    EXPECT_EQ(L.rowPages[2].first, 31);
    EXPECT_EQ(horizontalPageBreaks(ws), (std::vector<int>{16, 31}));
    // a break below the printed area still counts as the sheet's break
    ws->PageSetup().setPrintArea(QStringLiteral("$A$1:$A$20"));
    EXPECT_EQ(horizontalPageBreaks(ws), (std::vector<int>{16, 31}));
    EXPECT_EQ(layoutPages(ws).rowPages.back().last, 20);
}

TEST(Pagination, PrintAreaSelectionAndFitToPage) {
    Books b;
    Worksheet* ws = b.vouchers;
    ws->PageSetup().setPrintArea(QStringLiteral("$A$1:$E$8"));
    PageLayout L = layoutPages(ws);
    EXPECT_EQ(L.area.r1, 1);
    EXPECT_EQ(L.area.c2, 5);
    EXPECT_EQ(L.pageCount(), 1);
    // The fields run r1, c1, r2, c2: rows 3 to 5 of columns A to C. A selection passed in takes
    // the place of the print area, which is still set and ends at row 8.
    const Area sel{3, 1, 5, 3};
    EXPECT_EQ(layoutPages(ws, &sel).area.r2, 5);
    // wide columns on A5 need two pages across at 100 %, one when fitted to one page wide
    ws->PageSetup().setPaperSize(xlPaperA5);
    // Each column becomes 30 * 7 + 5 = 215 px, 1075 px for the five, while A5 is only about 559 px
    // wide even before its margins.
    ws->ColumnsRange(1, 5).setColumnWidth(30);
    EXPECT_GT(layoutPages(ws).colPages.size(), 1u);
    ws->PageSetup().setFitToPagesWide(1);
    ws->PageSetup().setFitToPagesTall(1);
    L = layoutPages(ws);
    EXPECT_EQ(L.colPages.size(), 1u);
    EXPECT_LT(L.scale, 1.0);
    EXPECT_GE(L.scale, 0.1);
    // title rows are taken from the page setup
    ws->PageSetup().setPrintTitleRows(QStringLiteral("$1:$2"));
    EXPECT_EQ(layoutPages(ws).titleLast, 2);
}

TEST(Outline, CollapseAndExpandGroups) {
    Application app;
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    ws->RowsRange(3, 8).Group();
    // Grouping rows already inside a group nests them: 5 and 6 go to level 2, the rest of 3-8 stay
    // at level 1.
    ws->RowsRange(5, 6).Group();
    // Row 4 is in the outer group only, yet the group found must run on across the nested rows to
    // row 8.
    auto g = groupAt(ws, 4);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->first, 3);
    EXPECT_EQ(g->last, 8);
    EXPECT_EQ(g->summaryRow, 9);
    // the summary row finds its group too
    auto s = groupAt(ws, 9);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->first, 3);
    EXPECT_FALSE(groupAt(ws, 12));

    // Row 5 belongs to both groups, and the innermost one is returned.
    auto inner = groupAt(ws, 5);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->level, 2);
    EXPECT_EQ(inner->last, 6);
    // The inner group is collapsed first so that its state has to survive both the collapse and
    // the expansion of the outer one.
    setGroupCollapsed(ws, *inner, true);
    setGroupCollapsed(ws, *g, true);
    for (int r = 3; r <= 8; ++r) EXPECT_TRUE(rowHidden(ws, r)) << r;
    EXPECT_FALSE(rowHidden(ws, 9));
    // expanding the outer group keeps the collapsed inner one hidden
    setGroupCollapsed(ws, *g, false);
    EXPECT_FALSE(rowHidden(ws, 4));
    EXPECT_TRUE(rowHidden(ws, 5));
    EXPECT_TRUE(rowHidden(ws, 6));
    // Row 7 comes after the inner group, so it must show again although the rows just above it
    // stay hidden.
    EXPECT_FALSE(rowHidden(ws, 7));
    EXPECT_EQ(maxRowOutlineLevel(ws), 2);
}

} // namespace
