// A column filled down with one formula (a voucher table's band in U) is held as one shared
// group: a record with the text and one its other cells share, whatever the column's length.
// Everything else sees what a formula per cell would give: each cell's text and value, the
// saved bytes, and every edit (a cell written, rows inserted or deleted, a sort, a copy, a
// clear), compared with the same sheet built one formula at a time.
#include "platform/sheet/calc.h"
#include "platform/sheet/model.h"
#include "tests/platform/sheet/fixture.h"
#include "tests/support/test_env.h"

#include <QDate>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace sheet;

namespace {

// The band therefore has 199 formulas, U4 to U202; U3 holds the plain number they start from.
constexpr int kLast = 202;   // lines in rows 3..202, the band from row 4

// Row r negates the value above it when the month or the voucher differs from row r - 1, and
// otherwise repeats it. Row 4 reads A4, A3, B4, B3 and U3, so r must be at least 2.
QString bandFormula(int r) {
    return QStringLiteral("=IF(OR(MONTH(A%1)<>MONTH(A%2),B%1<>B%2)=TRUE,U%2*-1,U%2)").arg(r).arg(r - 1);
}

// PerCell is the reference the other two are compared with; AutoFill and Formulas are the two ways
// of writing a column at once.
enum class Build { PerCell, AutoFill, Formulas };

// Dates over three months, a voucher number every third line, C a key to sort by.
void fillLines(Worksheet* ws) {
    // Two rows share a date and three share a voucher, so the two conditions fire apart as well as
    // together: row 63 starts a voucher within a month, while row 65 (serial 45689, 1 February)
    // changes only the month.
    for (int r = 3; r <= kLast; ++r) {
        ws->Cells(r, 1).setValue(45658.0 + (r - 3) / 2);
        ws->Cells(r, 2).setValue(QStringLiteral("记-%1").arg((r - 3) / 3 + 1));
        // The keys repeat after 101 rows (rows 3 and 104 both get 10), so the sort case also meets
        // ties, which must fall the same way in every build.
        ws->Cells(r, 3).setValue(double((r * 37) % 101));
    }
    ws->Cells(3, 21).setValue(1.0);
}

void buildBand(Worksheet* ws, Build how) {
    fillLines(ws);
    switch (how) {
    case Build::PerCell:
        for (int r = 4; r <= kLast; ++r) ws->Cells(r, 21).setFormula(bandFormula(r));
        break;
    case Build::AutoFill:
        ws->Cells(4, 21).setFormula(bandFormula(4));
        // The destination includes the source cell U4, which keeps the record it got from
        // setFormula.
        ws->Cells(4, 21).AutoFill(ws->RangeOf(ws->Cells(4, 21), ws->Cells(kLast, 21)));
        break;
    case Build::Formulas:
        // The callback gets the sheet's row number, not an offset into the range, so bandFormula
        // can take it as it is.
        ws->RangeOf(ws->Cells(4, 21), ws->Cells(kLast, 21)).setFormulas([](int r, int, QString& t) { t = bandFormula(r); });
        break;
    }
}

// Records that some cell holds.
std::size_t heldRecords(const Worksheet* ws) {
    // A slot is the record's index plus one, with 0 for no formula. Marking the slots counts a
    // record once however many cells share it, and passes over records that no cell holds.
    std::vector<bool> held(ws->formulas.size());
    ws->cells.forEachRow([&](int, const Row& row) {
        for (const RowFormulas::Entry& e : row.formulas) if (e.slot) held[e.slot - 1] = true;
    });
    return std::size_t(std::count(held.begin(), held.end(), true));
}

// Every cell's formula (or shown text) and value over the sheet's used area.
QStringList contents(Worksheet* ws) {
    QStringList out;
    const Range used = ws->UsedRange();
    // The counts are sizes, not last positions: for a used area of 200 rows that begins at row 3,
    // the + 2 is what brings the loop to row 202.
    for (int r = 1; r <= used.RowsCount() + 2; ++r)
        for (int c = 1; c <= used.ColumnsCount() + 2; ++c) {
            const Range cell = ws->Cells(r, c);
            const CellValue v = cell.Value2();
            // A formula whose result is empty still has to be listed, or losing it in one build
            // would go unnoticed.
            if (v.isEmpty() && !cell.HasFormula()) continue;
            out << QStringLiteral("%1 %2 | %3").arg(cell.Address(false, false), cell.Formula(), cell.Text());
        }
    return out;
}

class BandTest : public ::testing::Test {
protected:
    zt::test::ScratchDir dir;
    Application app;
    // The sheet part as a save writes it.
    QByteArray saved(Workbook* wb, const QString& name) {
        // Saving again under the same name replaces the file, so a test that reuses a name must
        // take the bytes before the next save.
        const QString path = dir.file(name);
        wb->SaveAs(path);
        return sheettest::readZipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    }
};

TEST_F(BandTest, AFilledColumnIsHeldAsOneGroupAndSavedAsOneFormulaPerCell) {
    Workbook* plain = app.Add();
    buildBand(plain->Sheets(1), Build::PerCell);
    const QStringList expected = contents(plain->Sheets(1));
    const QByteArray bytes = saved(plain, QStringLiteral("plain.xlsx"));
    // Makes sure that the reference really spells out the last row's formula; without this, equal
    // bytes below could mean that both files lack the formulas.
    ASSERT_TRUE(bytes.contains("<f>IF(OR(MONTH(A202)&lt;&gt;MONTH(A201),B202&lt;&gt;B201)=TRUE,U201*-1,U201)</f>"));
    EXPECT_EQ(heldRecords(plain->Sheets(1)), std::size_t(kLast - 3));
    for (const Build how : {Build::AutoFill, Build::Formulas}) {
        SCOPED_TRACE(int(how));
        Workbook* wb = app.Add();
        Worksheet* ws = wb->Sheets(1);
        buildBand(ws, how);
        // U4 on its own from the fill's source, else one group: a master and its children's record
        EXPECT_LE(heldRecords(ws), std::size_t(3));
        // The count above covers only records in use; this one also catches records left behind in
        // the sheet's list after the group was formed.
        EXPECT_LE(ws->formulas.size(), std::size_t(3));
        EXPECT_EQ(contents(ws), expected);
        // Byte equality means the group is written out as a full formula in every cell, with no
        // trace of the sharing in the file.
        EXPECT_EQ(saved(wb, QStringLiteral("band%1.xlsx").arg(int(how))), bytes);
        // read back, and edited there: the same texts and values
        Application again;
        // A separate Application reads the file just saved, so these contents come from the file
        // and not from the model in memory.
        Worksheet* back = again.Open(dir.file(QStringLiteral("band%1.xlsx").arg(int(how))))->Sheets(1);
        EXPECT_EQ(contents(back), expected);
    }
}

TEST_F(BandTest, ALongBandIsCalculatedInRowOrderWithoutNodes) {
    constexpr int kLines = 6000;
    for (const Build how : {Build::AutoFill, Build::Formulas}) {
        SCOPED_TRACE(int(how));
        Workbook* wb = app.Add();
        Worksheet* ws = wb->Sheets(1);
        Block lines(kLines, 2);
        for (int i = 1; i <= kLines; ++i) {
            // Seven lines to a day and three to a voucher, again so that months and vouchers
            // change on different rows.
            lines(i, 1) = CellValue::number(45658.0 + (i - 1) / 7);
            lines(i, 2) = CellValue::text(QStringLiteral("记-%1").arg((i - 1) / 3 + 1));
        }
        ws->Cells(3, 1).Resize(kLines, 2).setValues(lines);
        ws->Cells(3, 21).setValue(1.0);
        const int last = kLines + 2;
        if (how == Build::AutoFill) {
            ws->Cells(4, 21).setFormula(bandFormula(4));
            ws->Cells(4, 21).AutoFill(ws->RangeOf(ws->Cells(4, 21), ws->Cells(last, 21)));
        } else {
            ws->RangeOf(ws->Cells(4, 21), ws->Cells(last, 21)).setFormulas([](int r, int, QString& t) { t = bandFormula(r); });
        }
        EXPECT_LE(heldRecords(ws), std::size_t(3));
        // No graph nodes may be built even for 5,999 formulas that each read the one above; going
        // down the rows is enough, since no formula reads below itself.
        EXPECT_EQ(wb->calc().nodeCount(), std::size_t(0));
        // the sign turns where the month or the voucher changes
        double sign = 1;
        // The expected signs are worked out from the input lines alone, so a mistake shared by all
        // ways of building the band would still show.
        int wrong = 0;
        for (int r = 4; r <= last; ++r) {
            const int i = r - 2;
            // Serials count days from 30 December 1899, which makes 45658 the 1st of January 2025.
            const bool newMonth = QDate(1899, 12, 30).addDays(qint64(lines(i, 1).asNumber())).month() !=
                                  QDate(1899, 12, 30).addDays(qint64(lines(i - 1, 1).asNumber())).month();
            if (newMonth || lines(i, 2) != lines(i - 1, 2)) sign = -sign;
            // Every mismatch is counted but only the first four are reported, as one wrong sign
            // would carry on down the column.
            if (ws->Cells(r, 21).Value2() != CellValue::number(sign) && ++wrong < 5) ADD_FAILURE() << "U" << r;
        }
        EXPECT_EQ(wrong, 0);
        wb->Close(false);
    }
}

TEST_F(BandTest, AShortRunGivesEachCellItsOwnRecord) {
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    fillLines(ws);
    ws->Cells(4, 21).setFormula(bandFormula(4));
    // With the source cell this makes kMinSharedRun - 1 cells, one short of the run that is
    // shared; if the limit were 8, the fill would cover rows 4 to 10.
    ws->Cells(4, 21).AutoFill(ws->RangeOf(ws->Cells(4, 21), ws->Cells(4 + kMinSharedRun - 2, 21)));
    EXPECT_EQ(heldRecords(ws), std::size_t(kMinSharedRun - 1));
    for (const FormulaRec& f : ws->formulas) EXPECT_NE(f.kind, FormulaRec::Shared);
    for (int r = 4; r <= 4 + kMinSharedRun - 2; ++r) EXPECT_EQ(ws->Cells(r, 21).Formula(), bandFormula(r)) << r;
}

TEST_F(BandTest, EditsBreakTheGroupWhereTheyMustAndLeaveWhatOneFormulaPerCellWouldGive) {
    // The same edit runs on the reference and on both shared builds, so it may depend on nothing
    // but the sheet it is given.
    struct Case {
        const char* name;
        std::function<void(Worksheet*)> edit;
    };
    const Case cases[] = {
        {"a value over a cell", [](Worksheet* ws) { ws->Cells(50, 21).setValue(5.0); }},
        {"another formula into a cell", [](Worksheet* ws) { ws->Cells(60, 21).setFormula(QStringLiteral("=U59+1")); }},
        {"the group's first cell overwritten", [](Worksheet* ws) { ws->Cells(5, 21).setValue(7.0); }},
        {"the first line's date changed", [](Worksheet* ws) { ws->Cells(3, 1).setValue(45700.0); }},
        {"a date in the middle changed", [](Worksheet* ws) { ws->Cells(90, 1).setValue(45800.0); }},
        {"cells cleared", [](Worksheet* ws) { ws->RangeA1(QStringLiteral("U100:U110")).ClearContents(); }},
        {"rows inserted", [](Worksheet* ws) { ws->insertRows(50, 3); }},
        {"rows inserted at the top", [](Worksheet* ws) { ws->insertRows(4, 2); }},
        {"rows deleted", [](Worksheet* ws) { ws->deleteRows(70, 6); }},
        {"the group's first row deleted", [](Worksheet* ws) { ws->deleteRows(5, 1); }},
        {"rows inserted then typed into",
         [](Worksheet* ws) {
             // The old row 120 moves to 121 and its formula still refers to row 119, so the
             // formula typed into the gap does not make the column uniform again.
             ws->insertRows(120, 1);
             ws->Cells(120, 21).setFormula(bandFormula(120));
         }},
        {"a sort", [](Worksheet* ws) { ws->RangeA1(QStringLiteral("A3:U202")).Sort({SortKey(3, xlDescending)}, xlNo); }},
        {"a copy elsewhere", [](Worksheet* ws) { ws->RangeA1(QStringLiteral("U40:U80")).Copy(ws->RangeA1(QStringLiteral("W10"))); }},
        {"a copy over the band", [](Worksheet* ws) { ws->RangeA1(QStringLiteral("U10:U12")).Copy(ws->RangeA1(QStringLiteral("U150"))); }},
        {"a fill down over part", [](Worksheet* ws) { ws->RangeA1(QStringLiteral("U30:U45")).FillDown(); }},
        {"a second fill over the band",
         [](Worksheet* ws) {
             // These formulas have the text the cells already hold, so only the way they are held
             // may change, not what the sheet shows or saves.
             ws->Cells(100, 21).setFormula(bandFormula(100));
             ws->Cells(100, 21).AutoFill(ws->RangeA1(QStringLiteral("U100:U202")));
         }},
        {"the whole workbook recalculated", [](Worksheet* ws) { ws->Parent()->Calculate(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workbook* plain = app.Add();
        buildBand(plain->Sheets(1), Build::PerCell);
        // The expected result is taken after the edit, from a sheet that never had a group to
        // break.
        c.edit(plain->Sheets(1));
        const QStringList expected = contents(plain->Sheets(1));
        const QByteArray bytes = saved(plain, QStringLiteral("plain.xlsx"));
        for (const Build how : {Build::AutoFill, Build::Formulas}) {
            SCOPED_TRACE(int(how));
            Workbook* wb = app.Add();
            buildBand(wb->Sheets(1), how);
            c.edit(wb->Sheets(1));
            EXPECT_EQ(contents(wb->Sheets(1)), expected);
            // Compared as well as the contents, because a wrongly split group could show the right
            // values and still be saved differently.
            EXPECT_EQ(saved(wb, QStringLiteral("band.xlsx")), bytes);
            wb->Close(false);
        }
        plain->Close(false);
    }
}

TEST_F(BandTest, AGroupReadFromAnotherProgramStaysSharedInItsFile) {
    // a shared formula as other programs write it: kept as such on a save
    const QString path = dir.file(QStringLiteral("other.xlsx"));
    QByteArray body = "<sheetData>";
    for (int r = 1; r <= 40; ++r) {
        const QByteArray n = QByteArray::number(r);
        body += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n + "\">";
        // Only B1 carries the text and the range; the other 39 cells name the group by its index,
        // and their formulas have to be derived from B1's.
        body += r == 1 ? QByteArray("<f t=\"shared\" ref=\"B1:B40\" si=\"0\">A1*2</f>") : QByteArray("<f t=\"shared\" si=\"0\"/>");
        body += "<v>" + QByteArray::number(2 * r) + "</v></c></row>";
    }
    body += "</sheetData>";
    sheettest::writeZip(path, sheettest::basicWorkbook({body}));
    Workbook* wb = app.Open(path);
    Worksheet* ws = wb->Sheets(1);
    // B40 is 39 rows below the master, so A1 in its text becomes A40.
    EXPECT_EQ(ws->Cells(40, 2).Formula(), QStringLiteral("=A40*2"));
    // Changing a cell that the group reads must recalculate B20 without taking it out of the
    // group; the save below checks that the range is still B1:B40.
    ws->Cells(20, 1).setValue(100.0);
    EXPECT_EQ(ws->Cells(20, 2).Value2(), CellValue::number(200));
    const QByteArray bytes = saved(wb, QStringLiteral("again.xlsx"));
    // Unlike a band filled here, which is saved as one formula per cell, a group that came from a
    // file goes back in its shared form.
    EXPECT_TRUE(bytes.contains("<f t=\"shared\" ref=\"B1:B40\" si=\"0\">A1*2</f>")) << bytes.left(600).constData();
    EXPECT_TRUE(bytes.contains("<f t=\"shared\" si=\"0\"/>"));
}

} // namespace
