// Reading big sheets: cells cut into pieces parsed on several threads, parts inflated in
// parallel at flush points, rows kept in shared pages.
#include "platform/sheet/cellstore.h"
#include "platform/sheet/celldump.h"
#include "platform/sheet/model.h"
#include "platform/sheet/package.h"
#include "platform/sheet/xlsx_internal.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QProcess>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <pthread.h>
#include <set>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>
#include <zlib.h>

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

// A row's one formula lives in the row itself; a second moves both to a block, and every way
// back (removal, erased columns, remapped columns, copies and moves) keeps the slots by column.
TEST(CellVecTest, RowFormulasKeepTheirSlotsHoweverTheyAreHeld) {
    auto entries = [](const RowFormulas& f) {
        std::vector<std::pair<int, std::uint32_t>> out;
        for (const RowFormulas::Entry& e : f) out.push_back({e.col, e.slot});
        return out;
    };
    using Entries = std::vector<std::pair<int, std::uint32_t>>;
    RowFormulas f;
    EXPECT_TRUE(f.empty());
    EXPECT_EQ(f.memoryBytes(), 0u);
    f.set(21, 7);                               // a voucher line's band formula
    EXPECT_EQ(entries(f), (Entries{{21, 7}}));
    EXPECT_EQ(f.memoryBytes(), 0u);             // held in the row
    EXPECT_EQ(f.get(21), 7u);
    EXPECT_EQ(f.get(20), 0u);
    f.set(21, 0xFFFFFFFFu);                     // any slot, even one with every bit set
    EXPECT_EQ(f.get(21), 0xFFFFFFFFu);
    f.set(3, 5);                                // before it: both go to a block, in column order
    EXPECT_EQ(entries(f), (Entries{{3, 5}, {21, 0xFFFFFFFFu}}));
    EXPECT_GT(f.memoryBytes(), 0u);
    f.set(65535, 9);
    RowFormulas copy(f);
    f.eraseColumns(4, 65535);
    EXPECT_EQ(entries(f), (Entries{{3, 5}}));
    f.set(3, 0);
    EXPECT_TRUE(f.empty());
    EXPECT_EQ(entries(copy), (Entries{{3, 5}, {21, 0xFFFFFFFFu}, {65535, 9}}));
    for (RowFormulas::Entry& e : copy) e.slot += 1;
    copy.remap([](int c) { return c == 21 ? 0 : c == 3 ? 40 : 2; });
    EXPECT_EQ(entries(copy), (Entries{{2, 10}, {40, 6}}));
    RowFormulas one;
    one.set(8, 1);
    for (RowFormulas::Entry& e : one) e.slot += 4;
    RowFormulas moved(std::move(one));
    EXPECT_TRUE(one.empty());
    EXPECT_EQ(entries(moved), (Entries{{8, 5}}));
    moved.remap([](int c) { return c + 1; });
    EXPECT_EQ(entries(moved), (Entries{{9, 5}}));
    copy = moved;
    EXPECT_EQ(entries(copy), (Entries{{9, 5}}));
    moved.eraseColumns(9, 9);
    EXPECT_TRUE(moved.empty());
    moved.set(9, 0);
    EXPECT_TRUE(moved.empty());
    copy.remap([](int) { return 0; });
    EXPECT_TRUE(copy.empty());
    // a row keeps its formula through the row's own moves
    CellStore store;
    store.obtainCell(4, 21).num = 1;
    store.setFormulaOf(4, 21, 3);
    Row taken = std::move(*store.row(4));
    EXPECT_EQ(taken.formulaOf(21), 3u);
    EXPECT_EQ(store.formulaOf(4, 21), 0u);
    taken.erase(21);
    EXPECT_TRUE(taken.formulas.empty());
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

// What a figures sheet holds beside its figures.
struct Shape {
    bool comments = false;      // XML comments among the cells
    bool prefixed = false;      // the main namespace under a prefix
    bool longRow = false;       // a row longer than a block
    bool repeats = false;       // rows given again further on, after others
    auto operator<=>(const Shape&) const = default;
};

// A sheet part of random figures (so that it stays large compressed), with rows without r,
// texts of several bytes a character, a column filled down with one formula and raw
// attributes, and what the shape asks for.
std::string figuresSheet(Shape shape = {}) {
    const bool comments = shape.comments, prefixed = shape.prefixed, longRow = shape.longRow;
    const std::string x = prefixed ? "x:" : "";
    std::string s = "<" + x + "worksheet xmlns" + (prefixed ? ":x" : "") + "=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<" + x + "cols><" + x + "col min=\"1\" max=\"2\" width=\"12\"/></" + x + "cols><" + x + "sheetData>";
    std::uint64_t seed = 88172645463325252ull;
    auto next = [&]() { seed ^= seed << 13; seed ^= seed >> 7; seed ^= seed << 17; return seed; };
    for (int r = 1; r <= 25000; ++r) {
        const bool bare = r % 11 == 0;
        s += "<" + x + "row" + (bare ? std::string() : " r=\"" + std::to_string(r) + "\"") + (r % 700 == 0 ? " x14ac:dyDescent=\"0.25\"" : "") + ">";
        for (int c = 0; c < 6; ++c) s += "<" + x + "c><" + x + "v>" + std::to_string(next() % 1000000000000000ull) + "." + std::to_string(next() % 100) + "</" + x + "v></" + x + "c>";
        s += "<" + x + "c t=\"inlineStr\"><" + x + "is><" + x + "t>行" + std::to_string(next() % 1000) + "摘要</" + x + "t></" + x + "is></" + x + "c>";
        if (!bare) s += "<" + x + "c r=\"H" + std::to_string(r) + "\"><" + x + "f>A" + std::to_string(r) + "+B" + std::to_string(r) + "</" + x + "f><" + x + "v>1</" + x + "v></" + x + "c>";
        // shared groups of 500 rows as another writer saves them, children in other blocks
        // than their first cell
        if (!bare) {
            const std::string R = std::to_string(r), si = std::to_string((r - 2) / 500);
            const std::string f = (r - 2) % 500 == 0
                ? "<" + x + "f t=\"shared\" ref=\"I" + R + ":I" + std::to_string(r + 499) + "\" si=\"" + si + "\">A" + R + "*2</" + x + "f>"
                : "<" + x + "f t=\"shared\" si=\"" + si + "\"/>";
            if (r >= 2) s += "<" + x + "c r=\"I" + R + "\">" + f + "<" + x + "v>2</" + x + "v></" + x + "c>";
        }
        if (r % 900 == 0) s += "<" + x + "c r=\"J" + std::to_string(r) + "\" foo=\"1\"/>";
        if (comments && r % 300 == 0) s += "<!-- <row r=\"1\"> -->";
        // a row longer than a block: some blocks hold no row tag at all (its texts in four cells,
        // each within what a cell holds)
        if (longRow && r == 9000) {
            for (const char* col : {"K", "L", "M", "N"}) {
                s += "<" + x + "c r=\"" + col + std::to_string(r) + "\" t=\"inlineStr\"><" + x + "is><" + x + "t>";
                for (int i = 0; i < 10000; ++i) s += std::to_string(next() % 10) + "账";
                s += "</" + x + "t></" + x + "is></" + x + "c>";
            }
        }
        s += "</" + x + "row>";
        // an earlier row again: its A is replaced, its L added
        if (shape.repeats && r % 3001 == 0)
            s += "<" + x + "row r=\"" + std::to_string(r - 1500) + "\"><" + x + "c r=\"A" + std::to_string(r - 1500) + "\"><" + x + "v>" + std::to_string(r) + "</" + x + "v></" + x + "c><" + x + "c r=\"L" + std::to_string(r - 1500) + "\"><" + x + "v>1</" + x + "v></" + x + "c></" + x + "row>";
    }
    s += "</" + x + "sheetData><" + x + "pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/></" + x + "worksheet>";
    return s;
}

// A book of one sheet whose part is stored as the deflated bytes given.
QString writeSheetBook(const QString& path, const QByteArray& packed, quint32 crc, qint64 size) {
    Package p;
    p.put(QStringLiteral("[Content_Types].xml"), kCt);
    p.put(QStringLiteral("_rels/.rels"), kRels);
    p.put(QStringLiteral("xl/workbook.xml"), kWb);
    p.put(QStringLiteral("xl/_rels/workbook.xml.rels"),
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    p.putDeflated(QStringLiteral("xl/worksheets/sheet1.xml"), packed, crc, size);
    p.write(path);
    return path;
}

// A book whose sheet part is deflated in blocks joined by full flushes, each block ending at
// `at(text, about)`; no seams gives one block.
QString writeBlocked(const QString& path, const std::string& sheet, const std::function<std::size_t(const std::string&, std::size_t)>& at) {
    std::vector<std::size_t> seams;
    if (at) {
        for (std::size_t about = 50000; about < sheet.size(); about += 50000) {
            const std::size_t s = at(sheet, about);
            if (s < sheet.size() && (seams.empty() || s > seams.back())) seams.push_back(s);
        }
    }
    seams.push_back(sheet.size());
    QByteArray packed;
    quint32 crc = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i < seams.size(); ++i) {
        const char* b = sheet.data() + from;
        const auto n = qint64(seams[i] - from);
        packed += Package::deflatePiece(b, n, i + 1 == seams.size());
        crc = i == 0 ? Package::checksum(b, n) : Package::joinChecksums(crc, Package::checksum(b, n), n);
        from = seams[i];
    }
    return writeSheetBook(path, packed, crc, qint64(sheet.size()));
}

// Every seam where it falls, in tags, texts and characters alike.
std::size_t anywhere(const std::string&, std::size_t about) { return about + 17; }

// Every seam just past `into` bytes of the next `token` after the place asked for.
std::function<std::size_t(const std::string&, std::size_t)> seamIn(const char* token, std::size_t into) {
    return [token, into](const std::string& s, std::size_t about) {
        const std::size_t at = s.find(token, about);
        return at == std::string::npos ? s.size() : at + into;
    };
}

QString cellsOf(const QString& path) {
    Application app;
    Worksheet* ws = app.Open(path)->Sheets(1);
    return QString::number(ws->cells.cellCount()) + '\n' + cellLines(*ws, [](const QString& f) { return f; });
}

// A sheet part inflated in blocks is read block by block: wherever the blocks end (between
// rows, inside a tag, a value or a character) the cells are those of the part read whole.
TEST_F(ReadBig, PartReadInBlocksEqualsThePartReadWhole) {
    using At = std::function<std::size_t(const std::string&, std::size_t)>;
    struct Case { const char* name; Shape shape; At at; };
    const Case cases[] = {
        {"between rows", {}, seamIn("<row", 0)},
        {"inside a row tag", {}, seamIn("<row", 2)},
        {"inside a value", {}, seamIn("<v>", 4)},
        {"inside a character", {}, seamIn("行", 1)},
        {"inside an end tag", {}, seamIn("</row>", 3)},
        {"inside an opened comment", {.comments = true}, seamIn("<!--", 2)},
        {"inside a prefixed row tag", {.prefixed = true}, seamIn("<x:row", 3)},
        {"anywhere, a row longer than a block", {.longRow = true}, anywhere},
        {"rows given again in other blocks", {.repeats = true}, seamIn("<row", 0)},
        // one seam: the last block lacks the end of the cells
        {"inside the cells' end tag", {}, seamIn("</sheetData>", 5)},
        {"after the cells' end tag", {}, seamIn("<pageMargins", 1)},
    };
    std::map<Shape, std::pair<std::string, QString>> whole;     // text and cells
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& [sheet, expected] = whole[c.shape];
        if (sheet.empty()) {
            sheet = figuresSheet(c.shape);
            expected = cellsOf(writeBlocked(dir.file("whole.xlsx"), sheet, nullptr));
        }
        const QString blocked = writeBlocked(dir.file("blocked.xlsx"), sheet, c.at);
        // the part is large enough to be inflated in pieces
        ASSERT_GT(Package::read(blocked)->getPieces(QStringLiteral("xl/worksheets/sheet1.xml")).size(), 1u);
        ASSERT_GT(Package::read(blocked, Package::kMaxTotal, true)->blockCount(QStringLiteral("xl/worksheets/sheet1.xml")), 1);
        EXPECT_EQ(cellsOf(blocked), expected);
        {
            // a shared group's children share records instead of one each
            Application app;
            Worksheet* ws = app.Open(blocked)->Sheets(1);
            EXPECT_EQ(ws->Cells(20002, 9).Formula(), QStringLiteral("=A20002*2"));
            EXPECT_EQ(ws->Cells(20301, 9).Formula(), QStringLiteral("=A20301*2"));
            EXPECT_EQ(ws->Cells(20301, 8).Formula(), QStringLiteral("=A20301+B20301"));
            std::set<std::uint32_t> records;
            ws->cells.forEachRow([&](int, const Row& row) { if (const auto slot = row.formulaOf(9)) records.insert(slot); });
            EXPECT_LT(records.size(), 500u);
        }
        if (c.shape.repeats) {
            // the row given again keeps its other cells, its A the later value
            Application app;
            Worksheet* ws = app.Open(blocked)->Sheets(1);
            EXPECT_EQ(ws->Cells(1501, 1).Value2(), CellValue::number(3001));
            EXPECT_EQ(ws->Cells(1501, 12).Value2(), CellValue::number(1));
            EXPECT_EQ(ws->Cells(1501, 8).Formula(), QStringLiteral("=A1501+B1501"));
        }
    }
}

// The part's blocks as inflateBlocks hands them, joined in their order (each at most `most`
// bytes when given); afterwards the part reads the same whole and is no longer kept in blocks.
std::string blocksJoined(Package& pkg, const QString& part, qint64 most = 0) {
    std::vector<std::string> blocks(static_cast<std::size_t>(pkg.blockCount(part)));
    EXPECT_TRUE(pkg.inflateBlocks(part, [&](int k, const char* b, std::size_t len) {
        if (most) {
            EXPECT_LE(qint64(len), most);
        }
        blocks[std::size_t(k)].assign(b, len);
    }));
    std::string joined;
    for (const std::string& b : blocks) joined += b;
    EXPECT_EQ(pkg.blockCount(part), 0);
    EXPECT_EQ(pkg.get(part), QByteArray::fromStdString(joined));
    return joined;
}

// The file at `path` with one byte in its middle changed, at `to`: its part is then refused
// however it is read (gone through in blocks, then whole; whole; settled at the end).
void expectDamageRefused(const QString& path, const QString& to, const QString& part) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    const qint64 at = bytes.size() / 2;
    bytes[at] = char(bytes[at] ^ 0x5A);
    QFile d(to);
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write(bytes);
    d.close();
    const std::vector<std::function<void(Package&)>> reads = {
        [&](Package& p) { EXPECT_FALSE(p.inflateBlocks(part, [](int, const char*, std::size_t) {})); p.get(part); },
        [&](Package& p) { p.get(part); },
        [&](Package& p) { p.checkDeferred(); },
    };
    for (std::size_t i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE(i);
        const auto pkg = Package::read(to, Package::kMaxTotal, true);
        EXPECT_THROW(reads[i](*pkg), SheetError);
    }
}

// A part kept in blocks is checked when gone through, read whole, or settled at the end;
// blocks that do not add up to the part leave it to be read whole, which refuses it.
TEST_F(ReadBig, BlocksKeptCompressedAreCheckedHoweverTheyAreRead) {
    const std::string sheet = figuresSheet();
    const QString path = writeBlocked(dir.file("blocked.xlsx"), sheet, seamIn("<c>", 1));
    const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
    {
        const auto pkg = Package::read(path, Package::kMaxTotal, true);
        ASSERT_GT(pkg->blockCount(part), 1);
        EXPECT_EQ(pkg->blockCount(QStringLiteral("xl/workbook.xml")), 0);
        EXPECT_EQ(blocksJoined(*pkg, part), sheet);
    }
    expectDamageRefused(path, dir.file("damaged.xlsx"), part);
}

// The sheet deflated as one stream, as other writers deflate a part (zlib's default, no
// flush inside).
QString writeOneStream(const QString& path, const std::string& sheet) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray packed(qsizetype(deflateBound(&zs, uLong(sheet.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(sheet.data()));
    zs.avail_in = uInt(sheet.size());
    zs.next_out = reinterpret_cast<Bytef*>(packed.data());
    zs.avail_out = uInt(packed.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    packed.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return writeSheetBook(path, packed, Package::checksum(sheet.data(), qint64(sheet.size())), qint64(sheet.size()));
}

// A large part deflated as one stream is inflated in order, piece by piece, while the pieces
// are gone through on other threads: never held whole, read as the same part in blocks is;
// a damaged stream is refused however it is read.
TEST_F(ReadBig, APartDeflatedAsOneStreamIsGoneThroughInPieces) {
    const std::string sheet = figuresSheet({.longRow = true});
    const QString path = writeOneStream(dir.file("stream.xlsx"), sheet);
    const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
    {
        const auto pkg = Package::read(path, Package::kMaxTotal, true);
        const int n = pkg->blockCount(part);
        ASSERT_EQ(n, int((qint64(sheet.size()) + Package::kStreamPiece - 1) / Package::kStreamPiece));
        ASSERT_GT(n, 1);
        EXPECT_EQ(blocksJoined(*pkg, part, Package::kStreamPiece), sheet);
    }
    EXPECT_EQ(cellsOf(path), cellsOf(writeBlocked(dir.file("blocked.xlsx"), sheet, seamIn("<row", 0))));
    expectDamageRefused(path, dir.file("damaged.xlsx"), part);
    Application app;
    EXPECT_THROW(app.Open(dir.file("damaged.xlsx")), SheetError);
}

// A reader that finds the pieces do not suit it (a prefixed namespace, a comment) stops the
// inflating: the rest of the stream is not inflated for nothing before the part is read
// whole, which still gives it as it is.
TEST_F(ReadBig, AReaderThatStopsEndsTheInflatingOfAStream) {
    std::string bytes;
    std::uint64_t seed = 2463534242ull;
    while (bytes.size() < std::size_t(6 * Package::kStreamPiece)) {
        seed ^= seed << 13; seed ^= seed >> 7; seed ^= seed << 17;
        bytes += std::to_string(seed % 1000000007ull);
    }
    const QString path = writeOneStream(dir.file("stream.xlsx"), bytes);
    const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
    const auto pkg = Package::read(path, Package::kMaxTotal, true);
    ASSERT_GE(pkg->blockCount(part), 6);
    std::atomic<bool> stop{false};
    std::atomic<int> taken{0};
    EXPECT_FALSE(pkg->inflateBlocks(part, [&](int k, const char*, std::size_t) {
        ++taken;
        if (k == 0) stop = true;
    }, &stop));
    // the piece being inflated as the reader stopped may still reach it, nothing after it
    EXPECT_LE(taken.load(), 2);
    EXPECT_EQ(pkg->get(part), QByteArray::fromStdString(bytes));
}

// A part deflated as one stream is gone through in pieces however long the text around its
// cells: a section after them longer than the last piece, a head longer than a piece, either
// tag of the cells across the seam of two pieces. Only a comment among the cells sends the
// part to be read whole.
TEST_F(ReadBig, TheTextAroundTheCellsOfAOneStreamPartMayCrossItsPieces) {
    const std::string cells = figuresSheet();
    const std::size_t open = cells.find("<sheetData>"), close = cells.find("</sheetData>");
    // about 300 KB after the cells, as other writers save a sheet with many merged cells
    std::string merges = "<mergeCells count=\"12000\">";
    for (int r = 1; r <= 12000; ++r) merges += "<mergeCell ref=\"K" + std::to_string(r) + ":L" + std::to_string(r) + "\"/>";
    merges += "</mergeCells>";
    constexpr auto kPiece = std::size_t(Package::kStreamPiece);
    // the sheet with the cells' start tag at `openAt` and their end tag at `closeAt` (blanks
    // before each), the merges after them
    auto sheetWith = [&](std::size_t openAt, std::size_t closeAt) {
        const std::string head = cells.substr(0, open) + std::string(openAt - open, ' ');
        const std::string body = cells.substr(open, close - open);
        return head + body + std::string(closeAt - openAt - body.size(), '\n') + "</sheetData>" + merges + cells.substr(close + 12);
    };
    const std::size_t seam = (close / kPiece + 1) * kPiece;     // the first seam after the cells
    const struct {
        const char* name;
        std::size_t openAt, closeAt;
    } cases[] = {
        {"a last piece of the text after the cells alone", open, seam - 100000},
        {"the cells' end tag across a seam", open, seam - 5},
        {"a head longer than a piece", kPiece + 1000, kPiece + 1000 + close - open},
        {"the cells' start tag across a seam", kPiece - 4, kPiece - 4 + close - open},
    };
    const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
    // the same cells read whole: a comment among them leaves the part no other way
    int wholeBefore = xlsx::sheetPartsReadWhole();
    const QString expected = cellsOf(writeOneStream(dir.file("whole.xlsx"), figuresSheet({.comments = true})));
    ASSERT_EQ(xlsx::sheetPartsReadWhole(), wholeBefore + 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sheet = sheetWith(c.openAt, c.closeAt);
        ASSERT_EQ(sheet.find("<sheetData>"), c.openAt);
        ASSERT_EQ(sheet.find("</sheetData>"), c.closeAt);
        const QString path = writeOneStream(dir.file("stream.xlsx"), sheet);
        ASSERT_GT(Package::read(path, Package::kMaxTotal, true)->blockCount(part), 2);
        wholeBefore = xlsx::sheetPartsReadWhole();
        EXPECT_EQ(cellsOf(path), expected);
        EXPECT_EQ(xlsx::sheetPartsReadWhole(), wholeBefore) << "read whole";
        Application app;
        Worksheet* ws = app.Open(path)->Sheets(1);
        EXPECT_TRUE(ws->Cells(12000, 11).MergeCells());
        EXPECT_EQ(ws->Cells(12000, 12).MergeArea().Address(), QStringLiteral("$K$12000:$L$12000"));
    }
    EXPECT_LT(sheetWith(open, seam - 100000).size() % kPiece, merges.size()) << "the last piece holds nothing of the cells";
    // a row element of another namespace after the cells (the tags are looked for only before
    // a piece's first row and after its last): the same cells, however the part is read
    std::string foreign = sheetWith(open, seam - 100000);
    foreign.insert(foreign.rfind("</worksheet>"), "<extLst><ext uri=\"{0}\"><x xmlns=\"urn:other\"><row r=\"5\"><c r=\"A5\"><v>7</v></c></row></x></ext></extLst>");
    EXPECT_EQ(cellsOf(writeOneStream(dir.file("foreign.xlsx"), foreign)), expected);
}

// The child of the test below: goes through a part deflated as one stream with the room of
// the process's address space held to a little more than it has, so that the threads going
// through the pieces or the buffers they are inflated into cannot all be had.
TEST(ReadBigChild, GoesThroughAStreamWithoutRoom) {
    const QString path = qEnvironmentVariable("ZT_TEST_ONE_STREAM_BOOK");
    if (path.isEmpty()) GTEST_SKIP() << "run by ReadBig.AStreamGoneThroughWithoutRoomFailsAndWaitsForItsThreads";
    const auto pkg = Package::read(path, Package::kMaxTotal, true);
    // Threads that ended leave their stacks for new ones to take, as many as the reading
    // before had processors: new threads get a larger stack than those, so that each needs
    // fresh room, and the room holds one of them and not two, on any count of processors.
    constexpr std::size_t stack = std::size_t(24) << 20;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, stack) != 0
        || pthread_setattr_default_np(&attr) != 0)
        std::_Exit(2);
    pthread_attr_destroy(&attr);
    long kb = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:")) kb = line.mid(7).trimmed().split(' ').value(0).toLong();
    const rlimit room{rlim_t(kb) * 1024 + stack + stack / 2, RLIM_INFINITY};
    if (kb == 0 || ::setrlimit(RLIMIT_AS, &room) != 0) std::_Exit(2);
    try {
        pkg->inflateBlocks(QStringLiteral("xl/worksheets/sheet1.xml"), [](int, const char*, std::size_t) {});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "refused: %s\n", e.what());
        std::_Exit(0);
    }
    std::_Exit(3);      // everything was had: the room was not held as meant
}

// A thread or a buffer that cannot be had while a stream is gone through in pieces fails the
// reading, after the threads already started are told to stop and waited for: it no longer
// ends the program (a thread left running as the reading unwound did).
TEST_F(ReadBig, AStreamGoneThroughWithoutRoomFailsAndWaitsForItsThreads) {
    if (usableProcessors() < 2) GTEST_SKIP() << "one thread goes through the pieces";
    const QString path = writeOneStream(dir.file("stream.xlsx"), figuresSheet());
    QProcess child;
    zt::test::startChildTest(child, QStringLiteral("ReadBigChild.GoesThroughAStreamWithoutRoom"), {{QStringLiteral("ZT_TEST_ONE_STREAM_BOOK"), path}});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}

TEST_F(ReadBig, PiecesOfAPartJoinToItsBytes) {
    const std::string sheet = figuresSheet();
    const QString path = writeBlocked(dir.file("blocked.xlsx"), sheet, seamIn("<c>", 1));
    const auto pkg = Package::read(path);
    const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
    const std::vector<QByteArray> pieces = pkg->getPieces(part);
    ASSERT_GT(pieces.size(), 1u);
    QByteArray joined;
    for (const QByteArray& b : pieces) joined += b;
    EXPECT_EQ(joined, QByteArray::fromStdString(sheet));
    EXPECT_EQ(pkg->get(part), joined);
    // a small part is one piece
    EXPECT_EQ(pkg->getPieces(QStringLiteral("xl/workbook.xml")), std::vector<QByteArray>{QByteArray(kWb)});
}

} // namespace

namespace {

// A package of many small parts is mostly headers: its file is far larger than the bound on
// what its parts inflate to, and is read from the file instead of from memory, to the same end.
TEST(PackageRead, FileLargerThanTheBoundOnItsPartsReadsTheSame) {
    zt::test::ScratchDir dir;
    const QString path = dir.file("many.xlsx");
    Package p;
    qint64 total = 0;
    for (int i = 0; i < 300; ++i) {
        const QByteArray bytes = QByteArray::number(i * 7919);
        p.put(QStringLiteral("xl/media/part-with-a-rather-long-name-%1.bin").arg(i), bytes);
        total += bytes.size();
    }
    p.write(path);
    ASSERT_GT(QFile(path).size(), total * 2);
    for (const qint64 bound : {Package::kMaxTotal, total}) {
        SCOPED_TRACE(bound);
        const auto back = Package::read(path, bound);
        ASSERT_EQ(back->names().size(), 300);
        EXPECT_EQ(back->get(QStringLiteral("xl/media/part-with-a-rather-long-name-299.bin")), QByteArray::number(299 * 7919));
    }
    EXPECT_THROW(Package::read(path, total - 1), SheetError);
}

} // namespace

namespace {

// A raw deflate stream of head then rest, the head ended by `flush`.
QByteArray deflateTwo(const QByteArray& head, const QByteArray& rest, int flush) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray out(int(deflateBound(&zs, uLong(head.size() + rest.size())) + 64), '\0');
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(head.constData()));
    zs.avail_in = uInt(head.size());
    deflate(&zs, flush);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rest.constData()));
    zs.avail_in = uInt(rest.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(int(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// The rows of a sheet part after its head: 20,000 rows of one number each.
QByteArray twentyThousandRows() {
    QByteArray rows;
    for (int r = 1; r <= 20000; ++r) rows += "<row r=\"" + QByteArray::number(r) + "\"><c><v>" + QByteArray::number(r * 7) + "</v></c></row>";
    return rows;
}

} // namespace

// The head of a part kept as stored is replaced only where the rest stands on its own: after
// a full flush, never after a sync flush (the rest may read back into the head) nor in a
// stream without one.
TEST_F(ReadBig, AHeadIsReplacedOnlyWhereTheRestStandsAlone) {
    const QByteArray head = "<worksheet><sheetViews><sheetView tabSelected=\"1\"/></sheetViews><sheetData>";
    QByteArray rest = twentyThousandRows();
    rest += "</sheetData><sheetViews>repeated after the rows</sheetViews></worksheet>";
    const QByteArray whole = head + rest;
    const QByteArray replaced = "<worksheet><sheetViews><sheetView/></sheetViews><sheetData>";
    struct Case {
        const char* what;
        QByteArray stream;
        bool accept;      // what the edit says
        bool replacedIt;
    };
    const Case cases[] = {
        {"pieces joined by a full flush", Package::deflatePiece(head.constData(), head.size(), false) +
                                              Package::deflatePiece(rest.constData(), rest.size(), true), true, true},
        {"the edit declines", deflateTwo(head, rest, Z_FULL_FLUSH), false, false},
        {"a sync flush", deflateTwo(head, rest, Z_SYNC_FLUSH), true, false},
        {"one stream", Package::deflatePiece(whole.constData(), whole.size(), true), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
        const QString path = dir.file("head.xlsx");
        {
            Package p;
            p.put(QStringLiteral("[Content_Types].xml"), kCt);
            p.putDeflated(part, c.stream, Package::checksum(whole.constData(), whole.size()), whole.size());
            p.write(path);
        }
        const auto pkg = Package::read(path);
        QByteArray seen;
        const bool done = pkg->replaceHead(part, [&](const QByteArray& old, QByteArray* out) {
            seen = old;
            *out = replaced;
            return c.accept;
        });
        EXPECT_EQ(done, c.replacedIt);
        if (c.replacedIt) { EXPECT_EQ(seen, head); }
        EXPECT_EQ(pkg->get(part), c.replacedIt ? replaced + rest : whole);
        pkg->write(dir.file("again.xlsx"));
        EXPECT_EQ(Package::read(dir.file("again.xlsx"))->get(part), c.replacedIt ? replaced + rest : whole);
    }
}

// A part left in the source file gets its new head in front of the rest as read, whether the
// new head is shorter or far longer than the old one, and is written and read back whole.
TEST_F(ReadBig, AHeadReplacedInAPartLeftInTheFile) {
    const QByteArray head = "<worksheet><sheetViews><sheetView tabSelected=\"1\"/></sheetViews><sheetData>";
    QByteArray rest = twentyThousandRows();
    rest += "</sheetData></worksheet>";
    const QByteArray whole = head + rest;
    // a head whose deflated form is longer than any room kept before the rest
    QByteArray noise;
    quint32 x = 12345;
    for (int i = 0; i < 300000; ++i) {
        x = x * 1103515245u + 12345u;
        noise += char('A' + (x >> 16) % 26);
    }
    const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
    for (const QByteArray& next : {QByteArray("<worksheet><sheetViews><sheetView/></sheetViews><sheetData>"),
                                  "<worksheet><sheetViews><sheetView name=\"" + noise + "\"/></sheetViews><sheetData>"}) {
        SCOPED_TRACE(next.size());
        const QString path = dir.file("infile.xlsx");
        {
            Package p;
            p.put(QStringLiteral("[Content_Types].xml"), kCt);
            p.putDeflated(part, Package::deflatePiece(head.constData(), head.size(), false) + Package::deflatePiece(rest.constData(), rest.size(), true),
                          Package::checksum(whole.constData(), whole.size()), whole.size());
            p.write(path);
        }
        const auto pkg = Package::read(path);
        pkg->release(part);
        ASSERT_TRUE(pkg->replaceHead(part, [&](const QByteArray& old, QByteArray* out) {
            EXPECT_EQ(old, head);
            *out = next;
            return true;
        }));
        EXPECT_EQ(pkg->get(part), next + rest);
        pkg->write(dir.file("infile-again.xlsx"));
        EXPECT_EQ(Package::read(dir.file("infile-again.xlsx"))->get(part), next + rest);
    }
}

// A part in pieces deflated apart, told where they start: its head is replaced again and
// again without going through the rest, and a start that does not add up to the part is not
// trusted (the rest is then gone through as before).
TEST_F(ReadBig, AHeadReplacedTwiceKeepsThePiecesAfterIt) {
    const QByteArray head = "<worksheet><sheetViews><sheetView tabSelected=\"1\"/></sheetViews><sheetData>";
    std::vector<QByteArray> pieces;
    for (int k = 0; k < 3; ++k) {
        QByteArray p;
        for (int r = 1; r <= 3000; ++r) p += "<row r=\"" + QByteArray::number(k * 3000 + r) + "\"><c><v>" + QByteArray::number(r * 13 + k) + "</v></c></row>";
        pieces.push_back(p);
    }
    pieces.back() += "</sheetData></worksheet>";
    const QByteArray rest = pieces[0] + pieces[1] + pieces[2];
    const QByteArray whole = head + rest;
    QByteArray stream = Package::deflatePiece(head.constData(), head.size(), false);
    std::vector<Package::SoundStart> starts;
    qint64 at = head.size();
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        starts.push_back({stream.size(), at, 0});
        at += pieces[k].size();
        stream += Package::deflatePiece(pieces[k].constData(), pieces[k].size(), k + 1 == pieces.size());
    }
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const QByteArray tail = whole.mid(starts[k].inflated);
        starts[k].crc = Package::checksum(tail.constData(), tail.size());
    }
    std::vector<Package::SoundStart> wrong = starts;
    wrong[0].crc ^= 1;
    std::vector<Package::SoundStart> later(starts.begin() + 1, starts.end());   // a gap after the head
    const struct {
        const char* what;
        std::vector<Package::SoundStart> starts;
    } cases[] = {{"every start", starts}, {"from the second piece", later}, {"a wrong checksum", wrong}, {"none", {}}};
    const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Package p;
        p.put(QStringLiteral("[Content_Types].xml"), kCt);
        p.putDeflated(part, stream, Package::checksum(whole.constData(), whole.size()), whole.size(), c.starts);
        QByteArray current = head;
        for (const QByteArray& next : {QByteArray("<worksheet><sheetViews><sheetView/></sheetViews><sheetData>"),
                                      QByteArray("<worksheet><sheetViews><sheetView tabSelected=\"1\" zoomScale=\"85\"/></sheetViews><sheetData>")}) {
            QByteArray seen;
            ASSERT_TRUE(p.replaceHead(part, [&](const QByteArray& old, QByteArray* out) {
                seen = old;
                *out = next;
                return true;
            }));
            EXPECT_EQ(seen, current);
            current = next;
            EXPECT_EQ(p.get(part), current + rest);
        }
        p.write(dir.file("pieces.xlsx"));
        EXPECT_EQ(Package::read(dir.file("pieces.xlsx"))->get(part), current + rest);
    }
}

// A part read in blocks and left in its file gets a new head without its rest being read
// again: the rest is copied from the file when written, so the part reads back whole (saved
// elsewhere or over the file itself) and, once saved, comes from the file just written.
TEST_F(ReadBig, AHeadOverTheRestLeftInTheFile) {
    const QByteArray head = "<worksheet><sheetViews><sheetView tabSelected=\"1\"/></sheetViews><sheetData>";
    // rows of figures that compress poorly, in pieces deflated apart: kept in blocks when read
    std::vector<QByteArray> pieces(6);
    quint32 x = 2463534242u;
    int row = 0;
    for (QByteArray& p : pieces)
        while (p.size() < (2 << 20)) {
            x ^= x << 13; x ^= x >> 17; x ^= x << 5;
            p += "<row r=\"" + QByteArray::number(++row) + "\"><c><v>" + QByteArray::number(x) + "</v></c></row>";
        }
    pieces.back() += "</sheetData></worksheet>";
    QByteArray rest;
    for (const QByteArray& p : pieces) rest += p;
    const QByteArray whole = head + rest;
    QByteArray stream = Package::deflatePiece(head.constData(), head.size(), false);
    for (std::size_t k = 0; k < pieces.size(); ++k)
        stream += Package::deflatePiece(pieces[k].constData(), pieces[k].size(), k + 1 == pieces.size());
    ASSERT_GT(stream.size(), 2 << 20);
    const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
    const QString source = dir.file("source.xlsx");
    {
        Package p;
        p.put(QStringLiteral("[Content_Types].xml"), kCt);
        p.putDeflated(part, stream, Package::checksum(whole.constData(), whole.size()), whole.size());
        p.write(source);
    }
    auto touch = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("changed");
    };
    for (const bool overItself : {false, true}) {
        SCOPED_TRACE(overItself ? "saved over its file" : "saved elsewhere");
        const QString from = dir.file("from.xlsx");
        QFile::remove(from);
        ASSERT_TRUE(QFile::copy(source, from));
        const auto pkg = Package::read(from, Package::kMaxTotal, true);
        ASSERT_TRUE(pkg->inflateBlocks(part, [](int, const char*, std::size_t) {}));
        pkg->release(part);
        const QByteArray next = "<worksheet><sheetViews><sheetView/></sheetViews><sheetData>";
        ASSERT_TRUE(pkg->replaceHead(part, [&](const QByteArray& old, QByteArray* out) {
            EXPECT_EQ(old, head);
            *out = next;
            return true;
        }));
        EXPECT_EQ(pkg->get(part), next + rest);
        const QString to = overItself ? from : dir.file("to.xlsx");
        pkg->write(to);
        EXPECT_EQ(Package::read(to)->get(part), next + rest);
        // the part comes from the file written now, not from the one it was read from
        if (!overItself) touch(from);
        EXPECT_EQ(pkg->get(part), next + rest);
        touch(to);
        EXPECT_THROW(pkg->get(part), SheetError);
    }
}

// Another sheet taking the selected tab: the big sheet saved before keeps its rows and loses
// the selection, and the book reads back the same.
TEST_F(ReadBig, AnotherTabSelectedLeavesTheBigSheetsRowsAsTheyWere) {
    Application app;
    Workbook* wb = app.Open(writeBook(dir.file("big.xlsx"), 5000));
    wb->SaveAs(dir.file("first.xlsx"));   // written with its head apart
    Application app2;
    Workbook* first = app2.Open(dir.file("first.xlsx"));
    Worksheet* other = first->addSheet(QStringLiteral("另一"));
    other->Cells(1, 1).setValue(CellValue::number(5));
    other->Activate();
    first->SaveAs(dir.file("second.xlsx"));
    const auto pkg = Package::read(dir.file("second.xlsx"));
    const QByteArray big = pkg->get(QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_FALSE(big.contains("tabSelected=\"1\""));
    const QByteArray before = Package::read(dir.file("first.xlsx"))->get(QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(before.contains("tabSelected=\"1\""));
    EXPECT_EQ(big.mid(big.indexOf("<sheetData>")), before.mid(before.indexOf("<sheetData>")));
    Application app3;
    Workbook* back = app3.Open(dir.file("second.xlsx"));
    EXPECT_EQ(back->ActiveSheet()->Name(), QStringLiteral("另一"));
    Worksheet* a = wb->Sheets(1);
    Worksheet* b = back->Sheets(1);
    ASSERT_EQ(a->cells.cellCount(), b->cells.cellCount());
    for (int r = 1; r <= kRows; r += 997)
        for (int c = 1; c <= 4; ++c) EXPECT_EQ(a->Cells(r, c).Value2(), b->Cells(r, c).Value2()) << r << ',' << c;
}

// A stream handed over in pieces is written as the joined stream would be, reads back whole
// before and after the write, and its head can still be replaced while it is held so.
TEST_F(ReadBig, AStreamInPiecesIsWrittenAsJoined) {
    const QByteArray head = "<worksheet><sheetViews><sheetView tabSelected=\"1\"/></sheetViews><sheetData>";
    const QByteArray rows = twentyThousandRows();
    const QByteArray tail = "</sheetData></worksheet>";
    const QByteArray whole = head + rows + tail;
    const std::vector<QByteArray> pieces = {Package::deflatePiece(head.constData(), head.size(), false),
                                            Package::deflatePiece(rows.constData(), rows.size(), false),
                                            Package::deflatePiece(tail.constData(), tail.size(), true)};
    const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
    const quint32 crc = Package::checksum(whole.constData(), whole.size());
    auto fileBytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    {
        Package p;
        p.put(QStringLiteral("[Content_Types].xml"), kCt);
        p.putDeflated(part, pieces[0] + pieces[1] + pieces[2], crc, whole.size());
        p.write(dir.file("joined.xlsx"));
    }
    Package p;
    p.put(QStringLiteral("[Content_Types].xml"), kCt);
    p.putDeflated(part, pieces, crc, whole.size());
    EXPECT_EQ(p.get(part), whole);
    p.write(dir.file("pieces.xlsx"));
    EXPECT_EQ(fileBytes(dir.file("pieces.xlsx")), fileBytes(dir.file("joined.xlsx")));
    EXPECT_EQ(p.get(part), whole);
    EXPECT_EQ(Package::read(dir.file("pieces.xlsx"))->get(part), whole);

    const QByteArray next = "<worksheet><sheetViews><sheetView/></sheetViews><sheetData>";
    ASSERT_TRUE(p.replaceHead(part, [&](const QByteArray& old, QByteArray* out) {
        EXPECT_EQ(old, head);
        *out = next;
        return true;
    }));
    EXPECT_EQ(p.get(part), next + rows + tail);
    p.write(dir.file("pieces-again.xlsx"));
    EXPECT_EQ(Package::read(dir.file("pieces-again.xlsx"))->get(part), next + rows + tail);
}

namespace {

// What a piece deflated whole comes to: one level-1 raw stream ended by a full flush, or
// finished when it is the last.
QByteArray deflatedWhole(const QByteArray& text, bool last) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray out(qsizetype(deflateBound(&zs, uLong(text.size())) + 16), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    zs.avail_in = uInt(text.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&zs, last ? Z_FINISH : Z_FULL_FLUSH), last ? Z_STREAM_END : Z_OK);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

QByteArray inflatedRaw(const QByteArray& piece, qsizetype size) {
    z_stream zs{};
    EXPECT_EQ(inflateInit2(&zs, -15), Z_OK);
    QByteArray out(size + 1, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.constData()));
    zs.avail_in = uInt(piece.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    inflate(&zs, Z_SYNC_FLUSH);
    EXPECT_EQ(zs.avail_in, 0u);
    out.resize(qsizetype(zs.total_out));
    inflateEnd(&zs);
    return out;
}

QByteArray noise(qsizetype n) {
    QByteArray b(n, Qt::Uninitialized);
    std::uint32_t x = 12345;
    for (qsizetype i = 0; i < n; ++i) b[i] = char((x = x * 1103515245u + 12345u) >> 24);
    return b;
}

} // namespace

// A piece fed a stretch at a time is the piece deflated whole, byte for byte, however the
// stretches fall: none, inside a character, one byte each, or more than the room the
// deflater starts with; and a deflater goes on to the next piece as a fresh one would.
TEST(PieceDeflater, FedInStretchesIsThePieceDeflatedWhole) {
    QByteArray chinese;
    for (int i = 0; i < 1000; ++i) chinese += QStringLiteral("摘要：收到货款%1；").arg(i).toUtf8();
    const QByteArray rows = QByteArray("<row r=\"1\"><c r=\"A1\" s=\"5\"/></row>").repeated(20000);
    struct Case { const char* name; QByteArray text; qsizetype stretch; bool last; };
    const std::vector<Case> cases = {
        {"empty", QByteArray(), 0, false},
        {"empty, the last", QByteArray(), 0, true},
        {"whole at once", rows, rows.size(), false},
        {"borders inside characters", chinese, 7, false},
        {"borders inside characters, the last", chinese, 7, true},
        {"one byte at a time", chinese.left(5000), 1, false},
        {"more than the room, many stretches", noise(3 << 20), 100000, false},
        {"more than the room, the last", noise(3 << 20), 1 << 20, true},
        {"more than the room, at once", noise(3 << 20), 3 << 20, false},
    };
    Package::PieceDeflater reused;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray want = deflatedWhole(c.text, c.last);
        auto feed = [&](Package::PieceDeflater& d) {
            for (qsizetype at = 0; at < c.text.size(); at += c.stretch)
                d.add(c.text.constData() + at, std::min(c.stretch, c.text.size() - at));
            EXPECT_EQ(d.size(), c.text.size());
            EXPECT_EQ(d.checksum(), Package::checksum(c.text.constData(), c.text.size()));
            return d.finish(c.last);
        };
        Package::PieceDeflater fresh;
        const QByteArray piece = feed(fresh);
        EXPECT_EQ(piece, want);
        EXPECT_EQ(feed(reused), want);
        EXPECT_EQ(fresh.size(), 0);
        EXPECT_EQ(Package::deflatePiece(c.text.constData(), c.text.size(), c.last), want);
        EXPECT_EQ(inflatedRaw(piece, c.text.size()), c.text);
    }
    // one left half way does not pass what it held to the next on the thread
    {
        Package::PieceDeflater dropped;
        dropped.add(rows.constData(), rows.size());
    }
    EXPECT_EQ(Package::deflatePiece(chinese.constData(), chinese.size(), false), deflatedWhole(chinese, false));
}

// A rewritten sheet's rows are written a few at a time: every row comes out once and in
// order, across the borders of those few and of the stretches deflated apart, past rows and
// whole stretches with nothing in them.
TEST_F(ReadBig, RowsWrittenAFewAtATimeComeOutOnceEachInOrder) {
    std::vector<int> filled;
    for (int r = 1; r <= 600; ++r) if (r % 5 != 0) filled.push_back(r);
    for (int r : {1023, 1024, 1025, 8191, 8192, 8193, 16385, 16386, 16640, 16641, 16642, 24576, 24577, 40000})
        filled.push_back(r);
    Application app;
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    for (int r : filled) {
        ws->Cells(r, 1).setValue(CellValue::number(r));
        ws->Cells(r, 3).setValue(CellValue::text(QStringLiteral("摘要%1").arg(r)));
    }
    wb->SaveAs(dir.file("rows.xlsx"));
    const QByteArray text = Package::read(dir.file("rows.xlsx"))->get(QStringLiteral("xl/worksheets/sheet1.xml"));
    std::vector<int> written;
    for (qsizetype at = text.indexOf("<row r=\""); at >= 0; at = text.indexOf("<row r=\"", at + 1))
        written.push_back(text.mid(at + 8, text.indexOf('"', at + 8) - at - 8).toInt());
    EXPECT_EQ(written, filled);
    Application app2;
    Worksheet* back = app2.Open(dir.file("rows.xlsx"))->Sheets(1);
    for (int r : filled) {
        EXPECT_EQ(back->Cells(r, 1).Value2(), CellValue::number(r)) << r;
        EXPECT_EQ(back->Cells(r, 3).Value2().asText(), QStringLiteral("摘要%1").arg(r)) << r;
    }
    EXPECT_EQ(back->cells.cellCount(), 2 * filled.size());
}

// A part whose stored bytes are large enough to be read into memory faulted in on several
// threads reads back as written, beside a small one.
TEST_F(ReadBig, ALargeStoredPartReadsBackAsWritten) {
    const QByteArray big = noise(9 << 20), small = "<a/>";
    Package p;
    p.put(QStringLiteral("[Content_Types].xml"), kCt);
    p.put(QStringLiteral("xl/media/big.bin"), big);
    p.put(QStringLiteral("xl/small.xml"), small);
    p.write(dir.file("large.xlsx"));
    const auto back = Package::read(dir.file("large.xlsx"));
    EXPECT_EQ(back->get(QStringLiteral("xl/media/big.bin")), big);
    EXPECT_EQ(back->get(QStringLiteral("xl/small.xml")), small);
}
