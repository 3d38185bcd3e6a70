// Reading big sheets: cells cut into pieces parsed on several threads, parts inflated in
// parallel at flush points, rows kept in shared pages.
#include "platform/sheet/cellstore.h"
#include "platform/sheet/model.h"
#include "platform/sheet/package.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

using namespace sheet;

namespace {

const char* const kCt =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "</Types>";
const char* const kRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
const char* const kWb =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"凭证表\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const char* const kWbRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";

constexpr int kRows = 120000;   // enough for many pieces and several flush points

// A sheet whose rows exercise everything a piece keeps to itself: rows without r (numbered
// from the row before, possibly in another piece), texts outside the shared table, formulas,
// raw attributes of rows and cells.
QByteArray bigSheet(int sstCount, int badSstRow = 0) {
    std::string x = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (int r = 1; r <= kRows; ++r) {
        const bool bare = r % 7 == 0;
        x += bare ? "<row" : "<row r=\"" + std::to_string(r) + "\"";
        if (r % 1000 == 0) x += " x14ac:dyDescent=\"0.25\"";
        x += ">";
        const std::string ref = bare ? std::string() : " r=\"A" + std::to_string(r) + "\"";
        x += "<c" + ref + "><v>" + std::to_string(r * 37 % 100003) + ".5</v></c>";
        const int sst = r == badSstRow ? sstCount : r % sstCount;
        x += "<c t=\"s\"><v>" + std::to_string(sst) + "</v></c>";
        if (r % 3 == 0) x += "<c t=\"inlineStr\"><is><t>行" + std::to_string(r) + "</t></is></c>";
        else x += "<c t=\"str\"><f>A" + std::to_string(r) + "&amp;\"x\"</f><v>v" + std::to_string(r) + "</v></c>";
        if (r % 500 == 0) x += "<c foo=\"" + std::to_string(r) + "\"/>";
        x += "</row>";
    }
    x += "</sheetData></worksheet>";
    return QByteArray::fromStdString(x);
}

QByteArray sharedStrings(int n) {
    std::string x = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (int i = 0; i < n; ++i) x += "<si><t>摘要" + std::to_string(i) + "</t></si>";
    x += "</sst>";
    return QByteArray::fromStdString(x);
}

QString writeBook(const QString& path, int sstCount, int badSstRow = 0) {
    Package p;
    p.put(QStringLiteral("[Content_Types].xml"), kCt);
    p.put(QStringLiteral("_rels/.rels"), kRels);
    p.put(QStringLiteral("xl/workbook.xml"), kWb);
    p.put(QStringLiteral("xl/_rels/workbook.xml.rels"), kWbRels);
    p.put(QStringLiteral("xl/worksheets/sheet1.xml"), bigSheet(sstCount, badSstRow));
    p.put(QStringLiteral("xl/sharedStrings.xml"), sharedStrings(sstCount));
    p.write(path);
    return path;
}

class ReadBig : public ::testing::Test {
protected:
    zt::test::ScratchDir dir;
};

TEST_F(ReadBig, PiecesJoinInFileOrder) {
    const QString path = writeBook(dir.file("big.xlsx"), 40000);
    Application app;
    Workbook* wb = app.Open(path);
    Worksheet* ws = wb->Sheets(1);
    EXPECT_EQ(ws->cells.maxRow(), kRows);
    std::size_t formulas = 0;
    for (int r : {1, 2, 6, 7, 13, 14, 999, 1000, 1001, 59999, 60000, 60001, kRows - 1, kRows}) {
        SCOPED_TRACE(r);
        const Row* row = ws->cells.row(r);
        ASSERT_TRUE(row);
        EXPECT_EQ(ws->Cells(r, 1).Value2(), CellValue::number(r * 37 % 100003 + 0.5));
        EXPECT_EQ(ws->Cells(r, 2).Value2().asText(), QStringLiteral("摘要%1").arg(r % 40000));
        if (r % 3 == 0) {
            EXPECT_EQ(ws->Cells(r, 3).Value2().asText(), QStringLiteral("行%1").arg(r));
        } else {
            EXPECT_EQ(ws->Cells(r, 3).Formula(), QStringLiteral("=A%1&\"x\"").arg(r));
            ++formulas;
        }
        EXPECT_EQ(ws->cellExtras.contains(Worksheet::key(r, 4)), r % 500 == 0);
        EXPECT_EQ(row->extra != 0, r % 1000 == 0);
        if (row->extra) { EXPECT_EQ(ws->rowExtras[row->extra - 1], " x14ac:dyDescent=\"0.25\""); }
    }
    EXPECT_GT(formulas, 0u);
    EXPECT_EQ(ws->maxCol, 4);
}

TEST_F(ReadBig, SavedBookReadsBackTheSame) {
    const QString path = writeBook(dir.file("big.xlsx"), 5000);
    Application app;
    Workbook* wb = app.Open(path);
    wb->Sheets(1)->touch();
    wb->SaveAs(dir.file("again.xlsx"));
    Application app2;
    Workbook* back = app2.Open(dir.file("again.xlsx"));
    Worksheet* a = wb->Sheets(1);
    Worksheet* b = back->Sheets(1);
    ASSERT_EQ(a->cells.cellCount(), b->cells.cellCount());
    for (int r = 1; r <= kRows; r += 997) {
        for (int c = 1; c <= 4; ++c) { EXPECT_EQ(a->Cells(r, c).Value2(), b->Cells(r, c).Value2()) << r << ',' << c; }
    }
}

TEST_F(ReadBig, StringIndexPastTheTableIsRefusedWhereverItIs) {
    const QString path = writeBook(dir.file("bad.xlsx"), 100, kRows - 5);
    Application app;
    try {
        app.Open(path);
        FAIL() << "opened";
    } catch (const SheetError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("共享字符串 100"))) << e.message().toStdString();
    }
}

TEST_F(ReadBig, DamagedBigPartIsRefused) {
    const QString path = writeBook(dir.file("damaged.xlsx"), 100);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // somewhere inside the compressed cells, well away from the headers
    const qint64 at = bytes.size() / 2;
    bytes[at] = char(bytes[at] ^ 0x5A);
    f.seek(0);
    f.write(bytes);
    f.close();
    Application app;
    EXPECT_THROW(app.Open(path), SheetError);
}

TEST(CellVecTest, RowsFromSharedPagesGrowCopyAndOutliveTheirStore) {
    Row kept;
    Row copy;
    {
        CellStore store;
        CellSlabs slabs;
        Cell cells[3];
        for (int i = 0; i < 3; ++i) { cells[i].col = std::uint16_t(2 * i + 1); cells[i].num = i; cells[i].type = CellType::Number; }
        for (int r = 1; r <= 300; ++r) slabs.assign(store.obtainRow(r).cells, cells, 3);
        Row& grown = *store.row(5);
        grown.obtain(4).num = 44;                    // leaves the shared page
        grown.obtain(9).num = 99;
        ASSERT_EQ(grown.cells.size(), 5u);
        EXPECT_EQ(grown.find(4)->num, 44);
        EXPECT_EQ(grown.find(5)->num, 2);
        store.row(6)->erase(3);
        EXPECT_EQ(store.row(6)->cells.size(), 2u);
        copy = *store.row(7);
        kept = std::move(*store.row(8));
        EXPECT_TRUE(store.row(8)->cells.empty());
    }
    // the store and the allocator are gone; the moved row still holds its page
    ASSERT_EQ(kept.cells.size(), 3u);
    EXPECT_EQ(kept.cells[2].num, 2);
    EXPECT_EQ(copy.cells[1].col, 3);
    kept.cells.insert(kept.cells.begin(), kept.cells[2]);
    EXPECT_EQ(kept.cells.front().col, 5);
    EXPECT_EQ(kept.cells.size(), 4u);
}

// Whether the mapping holding p was asked for huge pages ("hg" among its flags).
bool hugeAdvised(const void* p) {
    std::ifstream f("/proc/self/smaps");
    std::string line;
    bool inside = false;
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    while (std::getline(f, line)) {
        unsigned long long lo = 0, hi = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> lo >> dash >> hi && dash == '-') { inside = at >= lo && at < hi; continue; }
        if (inside && line.rfind("VmFlags:", 0) == 0) return (line + ' ').find(" hg ") != std::string::npos;
    }
    return false;
}

// A huge page is resident as a whole once touched: the few cells of a small sheet must not
// cost 2 MiB, while the pages a big sheet fills still get huge pages.
TEST(CellVecTest, OnlyPagesTheCellsFillAreHugePages) {
    Cell cells[3];
    for (int i = 0; i < 3; ++i) { cells[i].col = std::uint16_t(i + 1); cells[i].type = CellType::Number; }
    Row small, tail, big;
    {
        CellSlabs slabs(CellSlabs::bytesFor(3));
        slabs.assign(small.cells, cells, 3);
    }
    {
        CellSlabs slabs(3u << 20);
        slabs.assign(big.cells, cells, 3);
        for (int i = 0; i < 40000; ++i) { Row r; slabs.assign(r.cells, cells, 3); }   // about 2.2 MB: the first page is full
        slabs.assign(tail.cells, cells, 3);
    }
    EXPECT_FALSE(hugeAdvised(small.cells.data()));
    EXPECT_FALSE(hugeAdvised(tail.cells.data()));
    if (!QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"))) GTEST_SKIP() << "no huge pages here";
    EXPECT_TRUE(hugeAdvised(big.cells.data()));
}

// Every sheet is read into pages of its own: the small sheets of an account set beside its
// voucher sheet must not each hold a huge page.
TEST(CellVecTest, SmallSheetOfAWorkbookGetsNoHugePage) {
    zt::test::ScratchDir dir;
    const QString path = dir.file("small.xlsx");
    {
        Application app;
        Workbook* wb = app.Add();
        wb->Sheets(1)->RangeA1("A1").setValue(1.5);
        wb->Sheets(1)->RangeA1("B2").setValue(QStringLiteral("摘要"));
        wb->SaveAs(path);
    }
    Application app;
    const Worksheet* ws = app.Open(path)->Sheets(1);
    ASSERT_NE(ws->cells.cell(1, 1), nullptr);
    EXPECT_FALSE(hugeAdvised(ws->cells.cell(1, 1)));
    EXPECT_FALSE(hugeAdvised(ws->cells.cell(2, 2)));
}

} // namespace
