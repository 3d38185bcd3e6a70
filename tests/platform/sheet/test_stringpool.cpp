// The workbook's string pool: entries in file order with their repeats, lookups that find
// the first plain entry, and a few bytes per entry beside the characters.
#include "platform/sheet/model.h"
#include "platform/sheet/stringpool.h"
#include "tests/platform/sheet/fixture.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <malloc.h>

using namespace sheet;
using namespace sheettest;

namespace {

TEST(StringPool, KeepsFileOrderAndFindsTheFirstPlainEntry) {
    StringPool pool;
    // a file's table: a repeat, a rich entry with the text of a later plain one, an empty text
    struct Add { const char16_t* text; bool findable; std::uint32_t index; };
    const Add table[] = {{u"甲", true, 0}, {u"乙", false, 1}, {u"甲", true, 2}, {u"乙", true, 3}, {u"", true, 4},
                         {u"𠀀 surrogate", true, 5}};
    for (const Add& a : table) EXPECT_EQ(pool.append(QStringView(a.text), a.findable), a.index);
    struct Look { const char16_t* text; std::uint32_t index; };
    const Look looks[] = {{u"甲", 0}, {u"乙", 3}, {u"", 4}, {u"𠀀 surrogate", 5}, {u"丙", 6}, {u"丙", 6}, {u"甲乙", 7}};
    for (const Look& l : looks) EXPECT_EQ(pool.intern(QStringView(l.text)), l.index) << QString::fromUtf16(l.text).toStdString();
    // entries added after the first lookup: a repeat stays behind the first, a new text is found
    EXPECT_EQ(pool.append(u"丙"), 8u);
    EXPECT_EQ(pool.append(u"丁", false), 9u);
    EXPECT_EQ(pool.append(u"戊"), 10u);
    EXPECT_EQ(pool.intern(u"丙"), 6u);
    EXPECT_EQ(pool.intern(u"丁"), 11u);
    EXPECT_EQ(pool.intern(u"戊"), 10u);
    ASSERT_EQ(pool.size(), 12u);
    EXPECT_EQ(pool.at(1), QStringLiteral("乙"));
    EXPECT_EQ(pool.at(2), QStringLiteral("甲"));
    EXPECT_TRUE(pool.at(4).isEmpty());
    EXPECT_EQ(pool.at(7), QStringLiteral("甲乙"));
}

// A run of lookups numbers its new texts as one lookup after another would: the numbers are
// the file's string table order. From a fresh pool (scanned, then indexed part way through),
// after a file's table with a rich entry and repeats, and through the index's growth.
TEST(StringPool, ARunOfLookupsNumbersAsLookupsOneByOne) {
    const auto table = [](StringPool& pool) {
        pool.append(u"甲");
        pool.append(u"乙", false);
        pool.append(u"甲");
        pool.append(u"丙");
    };
    QStringList many;
    for (int i = 0; i < 100000; ++i) many << QStringLiteral("金额%1").arg(i % 3 ? i : i / 3);
    QStringList past;                            // new texts and repeats beyond the scanned few
    for (int i = 0; i < 30; ++i) past << QStringLiteral("摘要%1").arg(i % 7 == 6 ? 0 : i);
    struct Case { const char* name; bool fromFile; QStringList texts; };
    const Case cases[] = {
        {"empty run", true, {}},
        {"few, scanned", false, {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("甲"), QString()}},
        {"past the scans", false, past},
        {"after a file's table", true, {QStringLiteral("乙"), QStringLiteral("丁"), QStringLiteral("甲"), QStringLiteral("丁"), QStringLiteral("丙"), QStringLiteral("乙")}},
        {"through growth", true, many},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringPool byRun, oneByOne;
        if (c.fromFile) {
            table(byRun);
            table(oneByOne);
        }
        std::vector<QStringView> views(c.texts.begin(), c.texts.end());
        std::vector<std::uint32_t> ids(views.size(), 12345);
        byRun.internAll(views.data(), views.size(), ids.data());
        for (std::size_t i = 0; i < views.size(); ++i) ASSERT_EQ(ids[i], oneByOne.intern(views[i])) << i;
        ASSERT_EQ(byRun.size(), oneByOne.size());
        for (std::uint32_t e = 0; e < byRun.size(); ++e) ASSERT_EQ(byRun.view(e), oneByOne.view(e)) << e;
        // and lookups after the run find what it added
        if (!views.empty()) {
            EXPECT_EQ(byRun.intern(views.back()), ids.back());
        }
    }
}

TEST(StringPool, ManyEntriesSurviveGrowthAndSqueeze) {
    StringPool pool;
    pool.reserve(1000, 100);                     // an estimate far too small
    const int n = 60000;
    for (int i = 0; i < n; ++i) ASSERT_EQ(pool.intern(QStringLiteral("摘要%1").arg(i)), std::uint32_t(i));
    pool.squeeze();
    for (int i = 0; i < n; i += 7) {
        EXPECT_EQ(pool.intern(QStringLiteral("摘要%1").arg(i)), std::uint32_t(i));
        EXPECT_EQ(pool.view(std::uint32_t(i)), QStringLiteral("摘要%1").arg(i));
    }
    EXPECT_EQ(pool.size(), std::size_t(n));
    // an entry's own text added again (a rich copy) while the buffer has to grow: squeezing
    // keeps some room, so copies go on until it is used up
    pool.squeeze();
    for (int k = 0; k < 6000; ++k) {
        const std::uint32_t copy = pool.append(pool.view(12345), false);
        ASSERT_EQ(pool.view(copy), QStringLiteral("摘要12345")) << k;
    }
    pool.clear();
    EXPECT_TRUE(pool.empty());
    EXPECT_EQ(pool.intern(u"甲"), 0u);
}

// Real books hold about one text of their own per voucher line: an entry must cost little
// more than its characters (a QString per entry with a hash node cost over 120 bytes).
TEST(StringPool, DistinctTextsCostFewBytesBeyondTheirCharacters) {
    Application app;
    Workbook* wb = app.Add();
    const int n = 50000;
    auto text = [](int i) { return QStringLiteral("收到货款 票号%1").arg(100000 + i); };   // 14 characters
    // heap blocks in use, the large ones the allocator maps on their own among them
    auto inUse = [] { const struct mallinfo2 m = mallinfo2(); return m.uordblks + m.hblkhd; };
    const std::size_t before = inUse();
    for (int i = 0; i < n; ++i) wb->intern(text(i));
    const double perEntry = double(inUse() - before) / n;
    EXPECT_LT(perEntry, 28 + 48) << perEntry;
    EXPECT_EQ(wb->string(wb->intern(text(777))), text(777));
}

// A file's table read into the pool: repeats and rich entries keep their numbers, a typed
// text finds the first plain entry, a copy into another book keeps the runs of a rich text,
// and a round trip writes the table back as it was.
TEST(StringPool, FileTableWithRepeatsAndRichText) {
    zt::test::ScratchDir dir;
    const QString in = dir.file("in.xlsx"), out = dir.file("out.xlsx");
    const QByteArray sst =
        "<si><t>甲</t></si>"
        "<si><r><rPr><b/></rPr><t>乙</t></r></si>"
        "<si><t>甲</t></si>"
        "<si><t>乙</t></si>"
        "<si><t xml:space=\"preserve\"> 丙_x000D_</t></si>";
    const QByteArray body =
        "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>"
        "<c r=\"D1\" t=\"s\"><v>3</v></c><c r=\"E1\" t=\"s\"><v>4</v></c></row></sheetData>";
    writeZip(in, basicWorkbook({body}, sst));
    Application app;
    Workbook* wb = app.Open(in);
    Worksheet* ws = wb->Sheets(1);
    const QString expected[] = {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral(" 丙\r")};
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(ws->Cells(1, c).Value(), CellValue::text(expected[c - 1])) << c;
    EXPECT_TRUE(wb->isRich(1));
    EXPECT_EQ(wb->intern(QStringLiteral("甲")), 0u);
    EXPECT_EQ(wb->intern(QStringLiteral("乙")), 3u);
    EXPECT_EQ(wb->intern(QStringLiteral(" 丙\r")), 4u);
    wb->SaveAs(out);
    EXPECT_EQ(readZipEntry(out, "xl/sharedStrings.xml"), readZipEntry(in, "xl/sharedStrings.xml"));

    Workbook* other = app.Add();
    ws->CopyTo(other);
    Worksheet* copy = other->Sheets(other->SheetCount());
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(copy->Cells(1, c).Value(), CellValue::text(expected[c - 1])) << c;
    const Cell* rich = copy->cells.cell(1, 2);
    ASSERT_NE(rich, nullptr);
    EXPECT_TRUE(other->isRich(rich->str));
    EXPECT_FALSE(other->isRich(copy->cells.cell(1, 4)->str));
}

} // namespace

