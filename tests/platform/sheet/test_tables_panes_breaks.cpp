// Sheet parts beyond the cells: tables added by code, frozen panes and the page-break hook,
// each written, read back and kept through edits.
#include "platform/sheet/model.h"
#include "tests/platform/sheet/fixture.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace sheet;

namespace {

using SheetPartsTest = sheettest::SheetTest;

// ---- tables added by code ---------------------------------------------------------------

TEST_F(SheetPartsTest, AddedTablesAreWrittenReadBackAndResized) {
    zt::test::ScratchDir dir;
    const QString path = dir.file("tables.xlsx");
    // The header row is filled so that each column tests a different naming rule. A2 is plain
    // text, B2 holds a line break, C2 repeats A2, D2 stays empty and E2 is a number. The names
    // read back later are 日期, the text with its break, 日期2, 列4 (the fourth column) and 2024.
    at("A2").setValue(QStringLiteral("日期"));
    at("B2").setValue(QStringLiteral("核算项目2\r\n（暂不用）"));
    at("C2").setValue(QStringLiteral("日期"));          // repeated: gets a number behind it
    at("E2").setValue(2024.0);                          // a number: becomes its text
    at("A3").setValue(1.0);
    // The result is the zero-based index of the new table in the sheet's list, the same index that
    // resizeTable and tableRowCount take.
    EXPECT_EQ(ws->addTable(QStringLiteral("凭证"), at("A2:E4")), 0);
    Worksheet* second = wb->addSheet(QStringLiteral("第二"));
    // This table sits on another sheet because table ids must be unique in the whole workbook, so
    // numbering them per sheet would make the two ids collide.
    second->addTable(QStringLiteral("无表头"), second->RangeA1("B2:C3"), false);
    wb->SaveAs(path);

    // parts, ids, relationships and content types
    const QByteArray t1 = sheettest::readZipEntry(path, "xl/tables/table1.xml");
    const QByteArray t2 = sheettest::readZipEntry(path, "xl/tables/table2.xml");
    ASSERT_FALSE(t1.isEmpty());
    ASSERT_FALSE(t2.isEmpty());
    const QRegularExpression id(QStringLiteral("<table[^>]* id=\"(\\d+)\""));
    EXPECT_NE(id.match(QString::fromUtf8(t1)).captured(1), id.match(QString::fromUtf8(t2)).captured(1));
    // A raw line break inside an XML attribute is turned into spaces when parsed, so CR and LF
    // have to be written in the escaped _xHHHH_ form for the column name to survive.
    EXPECT_TRUE(t1.contains("_x000D__x000A_"));
    // A missing headerRowCount means one header row, so a table without headers has to write the
    // zero.
    EXPECT_TRUE(t2.contains("headerRowCount=\"0\""));
    EXPECT_TRUE(sheettest::readZipEntry(path, "[Content_Types].xml").contains("/xl/tables/table2.xml"));
    EXPECT_TRUE(sheettest::readZipEntry(path, "xl/worksheets/_rels/sheet1.xml.rels").contains("../tables/table1.xml"));
    EXPECT_TRUE(sheettest::readZipEntry(path, "xl/worksheets/sheet1.xml").contains("<tableParts count=\"1\"><tablePart r:id="));

    {
        // Reading through a separate Application means the expectations below can only be met from
        // the file, not from the model that wrote it.
        Application other;
        Workbook* back = other.Open(path);
        Worksheet* s1 = back->Sheets(1);
        ASSERT_EQ(s1->ListObjects().size(), 1u);
        const TableInfo& t = s1->ListObjects()[0];
        EXPECT_EQ(t.name, QStringLiteral("凭证"));
        EXPECT_EQ(formatArea(t.ref, false, false), "A2:E4");
        EXPECT_EQ(t.columns, QStringList({"日期", "核算项目2\r\n（暂不用）", "日期2", "列4", "2024"}));
        // The column names are also put into the header cells, since the file format expects the
        // cell text and the table's column names to agree.
        EXPECT_EQ(s1->RangeA1("C2").Value2(), CellValue::text("日期2"));
        EXPECT_EQ(s1->RangeA1("D2").Value2(), CellValue::text("列4"));
        EXPECT_EQ(s1->RangeA1("E2").Value2(), CellValue::text("2024"));
        EXPECT_FALSE(back->Sheets(2)->ListObjects().at(0).headerRow);
        // a table added to a read workbook takes a fresh id and part
        s1->addTable(QStringLiteral("另一个"), s1->RangeA1("H1:I5"));
        // Index 0 is still the first table, as the new one went behind it. The wider range takes
        // in column F, so the five columns become six although F2 was never filled.
        s1->resizeTable(0, s1->RangeA1("A2:F9"));
        back->Save();
    }
    Application third;
    Worksheet* s1 = third.Open(path)->Sheets(1);
    ASSERT_EQ(s1->ListObjects().size(), 2u);
    EXPECT_EQ(formatArea(s1->ListObjects()[0].ref, false, false), "A2:F9");
    EXPECT_EQ(s1->ListObjects()[0].columns.size(), 6);
    EXPECT_EQ(s1->ListObjects()[1].name, QStringLiteral("另一个"));
    // H1:I5 spans five rows and the first is the header, which leaves four.
    EXPECT_EQ(s1->tableRowCount(1), 4);
    QStringList ids;
    for (const char* part : {"xl/tables/table1.xml", "xl/tables/table2.xml", "xl/tables/table3.xml"})
        ids << id.match(QString::fromUtf8(sheettest::readZipEntry(path, part))).captured(1);
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 3);
}

TEST_F(SheetPartsTest, TableNamesAndRangesAreChecked) {
    ws->addTable(QStringLiteral("已有"), at("A1:B3"));
    // Tables and defined names share one set of names, so this name has to block a table of the
    // same name below.
    wb->addName(QStringLiteral("名称"), QStringLiteral("Sheet1!$A$1"));
    // Apart from the last two, the cases use the free range D1:E3, so only the name can be at
    // fault. B3:C5 meets the existing table in the single cell B3, and D1:E1 has a header row with
    // nothing under it.
    struct { const char* name; const char* range; bool headers; const char* message; } cases[] = {
        {"", "D1:E3", true, "无效"},
        {"1表", "D1:E3", true, "无效"},
        {"有 空格", "D1:E3", true, "无效"},
        {"AB12", "D1:E3", true, "无效"},           // a cell address
        {"R1C1", "D1:E3", true, "无效"},
        {"已有", "D1:E3", true, "已有名为“已有”的表"},
        {"名称", "D1:E3", true, "已有名为“名称”的名称"},
        {"新表", "B3:C5", true, "重叠"},
        {"新表", "D1:E1", true, "至少要有一行数据"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ws->addTable(QString::fromUtf8(c.name), at(c.range), c.headers);
            // Reached only when addTable did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "no error";
        } catch (const SheetError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
    // A refused call must leave no half-added table behind.
    EXPECT_EQ(ws->ListObjects().size(), 1u);
    // The range D1:E1 refused above is accepted without headers, because its one row then counts
    // as data. The name shows that a leading underscore, a dot and non-ASCII letters are allowed.
    EXPECT_EQ(ws->addTable(QStringLiteral("_ok.表1"), at("D1:E1"), false), 1);
}

// A sheet copied within its workbook keeps its table under a name of its own, over the
// same range, written as a part of its own; a copy of a table read from a file keeps what
// its part said (here the style), and LibreOffice reads both tables.
TEST_F(SheetPartsTest, CopiedSheetsKeepTheirTables) {
    zt::test::ScratchDir dir;
    const QString path = dir.file("copies.xlsx");
    ws->setName(QStringLiteral("模板"));
    at("A2").setValue(QStringLiteral("日期"));
    at("B2").setValue(QStringLiteral("凭证号"));
    ws->addTable(QStringLiteral("凭证1"), at("A2:B4"));
    ws->ListObjects()[0].styleName = QStringLiteral("TableStyleLight1");
    // The first argument is the sheet to insert before, so the copy lands in front of its source.
    // That is why 凭证2 comes before 凭证1 in the name list checked at the end.
    Worksheet* copy = ws->Copy(ws);
    ASSERT_EQ(copy->ListObjects().size(), 1u);
    EXPECT_EQ(copy->ListObjects()[0].name, QStringLiteral("凭证2"));
    EXPECT_EQ(formatArea(copy->ListObjects()[0].ref, false, false), "A2:B4");
    EXPECT_EQ(copy->ListObjects()[0].columns, QStringList({"日期", "凭证号"}));
    EXPECT_EQ(ws->ListObjects()[0].name, QStringLiteral("凭证1"));
    wb->SaveAs(path);

    {
        Application other;
        Workbook* back = other.Open(path);
        Worksheet* tpl = back->Sheets(QStringLiteral("模板"));
        tpl->resizeTable(0, tpl->RangeA1("A2:B6"));   // the copy takes the range the source has now
        Worksheet* again = tpl->Copy(nullptr, back->Sheets(back->SheetCount()));
        again->setName(QStringLiteral("副本"));
        ASSERT_EQ(again->ListObjects().size(), 1u);
        // The source is still 凭证1, but the first copy already holds 凭证2, so the number moves on to
        // 3.
        EXPECT_EQ(again->ListObjects()[0].name, QStringLiteral("凭证3"));
        back->Save();
    }
    Application third;
    Workbook* book = third.Open(path);
    QStringList names;
    for (int i = 1; i <= book->SheetCount(); ++i) {
        ASSERT_EQ(book->Sheets(i)->ListObjects().size(), 1u) << i;
        names << book->Sheets(i)->ListObjects()[0].name;
    }
    EXPECT_EQ(names, QStringList({"凭证2", "凭证1", "凭证3"}));
    const TableInfo& last = book->Sheets(QStringLiteral("副本"))->ListObjects()[0];
    EXPECT_EQ(formatArea(last.ref, false, false), "A2:B6");
    EXPECT_EQ(last.styleName, QStringLiteral("TableStyleLight1"));
    const QRegularExpression id(QStringLiteral("<table[^>]* id=\"(\\d+)\""));
    QStringList ids;
    for (const char* part : {"xl/tables/table1.xml", "xl/tables/table2.xml", "xl/tables/table3.xml"})
        ids << id.match(QString::fromUtf8(sheettest::readZipEntry(path, part))).captured(1);
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 3);

    // Skipping leaves the test body at once, so this part comes last and the checks above run with
    // or without LibreOffice.
    if (!zt::test::haveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QString log;
    // The fods format is a single plain XML file, so the table names can be searched as text
    // without unpacking anything.
    EXPECT_TRUE(zt::test::runLibreOffice(dir.path(), {"--convert-to", "fods", "--outdir", dir.path(), path}, &log))
        << log.toStdString();
    QFile out(dir.file("copies.fods"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << "LibreOffice wrote nothing";
    const QString fods = QString::fromUtf8(out.readAll());
    for (const char* name : {"凭证1", "凭证2", "凭证3"})
        EXPECT_TRUE(fods.contains(QStringLiteral("table:name=\"%1\"").arg(QString::fromUtf8(name)))) << name;
}

// ---- frozen panes ------------------------------------------------------------------------

TEST_F(SheetPartsTest, FrozenPanesAreWrittenAndReadBack) {
    // Rows and cols are counts of frozen lines, and a topLeft of {0, 0} means no scroll position
    // is given. The scrolling part then starts right after the frozen one: two frozen rows give
    // A3, read back as {3, 1}. The third case is scrolled down to B50 instead.
    struct { int rows, cols; CellRef topLeft; const char* pane; CellRef readTopLeft; } cases[] = {
        {2, 0, {0, 0}, "<pane ySplit=\"2\" topLeftCell=\"A3\" activePane=\"bottomLeft\" state=\"frozen\"/>", {3, 1}},
        {0, 3, {0, 0}, "<pane xSplit=\"3\" topLeftCell=\"D1\" activePane=\"topRight\" state=\"frozen\"/>", {1, 4}},
        {1, 1, {50, 2}, "<pane xSplit=\"1\" ySplit=\"1\" topLeftCell=\"B50\" activePane=\"bottomRight\" state=\"frozen\"/>", {50, 2}},
        {0, 0, {0, 0}, nullptr, {0, 0}},
    };
    zt::test::ScratchDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        const QString path = dir.file(QStringLiteral("p%1.xlsx").arg(++n));
        Workbook* book = app.Add();
        Worksheet* s = book->Sheets(1);
        // The selection is E5:F6 with E5 active. It has to survive freezing, and also the last
        // case, where no pane is written.
        s->setSelection({5, 5, 6, 6}, {5, 5});
        s->freezePanes(3, 3);              // replaced below
        s->freezePanes(c.rows, c.cols, c.topLeft);
        book->SaveAs(path);
        const QByteArray xml = sheettest::readZipEntry(path, "xl/worksheets/sheet1.xml");
        if (c.pane) {
            EXPECT_TRUE(xml.contains(c.pane)) << xml.toStdString();
            EXPECT_EQ(xml.count("<selection"), 1);
        } else {
            EXPECT_FALSE(xml.contains("<pane"));
        }
        EXPECT_TRUE(xml.contains("sqref=\"E5:F6\""));
        Application other;
        Worksheet* back = other.Open(path)->Sheets(1);
        EXPECT_EQ(back->frozenRows(), c.rows);
        EXPECT_EQ(back->frozenColumns(), c.cols);
        EXPECT_EQ(back->frozenPanes().topLeft.row, c.readTopLeft.row);
        EXPECT_EQ(back->frozenPanes().topLeft.col, c.readTopLeft.col);
        // a copy keeps them; unfreezing a read sheet removes the pane from the file
        EXPECT_EQ(back->Copy()->frozenRows(), c.rows);
        back->unfreezePanes();
        // Saving over the file that was read shows that the old pane element is not carried along
        // from it.
        back->Parent()->SaveAs(path);
        EXPECT_FALSE(sheettest::readZipEntry(path, "xl/worksheets/sheet1.xml").contains("<pane"));
        book->Close();
    }
    // Neither count may be negative.
    EXPECT_THROW(ws->freezePanes(-1, 0), SheetError);
    EXPECT_THROW(ws->freezePanes(2, 0, {2, 1}), SheetError);   // the scrolling part starts inside the frozen rows
}

// ---- the page-break hook ------------------------------------------------------------------

TEST_F(SheetPartsTest, PageBreaksComeFromTheProviderWithTheManualOnes) {
    ws->PageSetup().addHPageBreak(5);
    ws->PageSetup().addHPageBreak(30);
    EXPECT_EQ(ws->PageSetup().HPageBreaks(), (std::vector<int>{5, 30}));
    // The expected list is the union of provided and manual breaks, ascending and without repeats.
    // In the third case 0, 1 and -3 are dropped and 60 is kept once, leaving 12 and 60, which join
    // the manual 5 and 30 as 5, 12, 30, 60.
    struct { const char* what; std::vector<int> provided; std::vector<int> expected; } cases[] = {
        {"automatic breaks added", {21, 41}, {5, 21, 30, 41}},
        {"provider already counts the manual ones", {5, 25, 30, 50}, {5, 25, 30, 50}},
        {"nonsense dropped and order restored", {60, 0, 1, -3, 60, 12}, {5, 12, 30, 60}},
        {"nothing automatic", {}, {5, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> seenInside;
        // The lambda captures loop locals by reference, so it must not be called once its
        // iteration is over. The next pass replaces it, and it is cleared after the loop.
        app.pageBreakProvider = [&](Worksheet* s) {
            EXPECT_EQ(s, ws);
            seenInside = s->PageSetup().HPageBreaks();     // no recursion: the manual breaks
            return c.provided;
        };
        EXPECT_EQ(ws->PageSetup().HPageBreaks(), c.expected);
        EXPECT_EQ(seenInside, (std::vector<int>{5, 30}));
        // Merging must not write into the manual list, or the 21 and 41 of the first case would
        // turn up in the later ones.
        EXPECT_EQ(ws->PageSetup().manualHPageBreaks(), (std::vector<int>{5, 30}));
    }
    app.pageBreakProvider = nullptr;
    EXPECT_EQ(ws->PageSetup().HPageBreaks(), (std::vector<int>{5, 30}));
}

} // namespace
