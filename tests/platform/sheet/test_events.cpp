// The worksheet change event: one event per outermost write with the written block, never
// while EnableEvents is off, none for a failed write, and handlers that write with events
// off raise nothing further.

#include "platform/sheet/model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sheet;

namespace {

// Watches the events a workbook raises by hooking callbacks on the application and recording what
// arrives. In the fixture every change event appends its sheet name and area to a shared list,
// which the tests clear, fill by writing through ranges, and then compare corner by corner. Two
// tests hang their own callbacks instead, one that writes back into the sheet and one that looks
// at the disk just before a save. The selection test builds its own application and list.
struct Seen {
    QString sheet;
    Area area;
};

class ChangeEvents : public ::testing::Test {
protected:
    void SetUp() override {
        wb = app.Add();
        ws = wb->Sheets(1);
        app.onSheetChange = [this](Worksheet& s, const Area& a) { seen.push_back({s.Name(), a}); };
    }
    Application app;
    Workbook* wb = nullptr;
    Worksheet* ws = nullptr;
    std::vector<Seen> seen;
};

bool same(const Area& a, const Area& b) { return a.r1 == b.r1 && a.c1 == b.c1 && a.r2 == b.r2 && a.c2 == b.c2; }

TEST_F(ChangeEvents, EachCodeWriteRaisesOneEventWithItsBlock) {
    struct Case {
        const char* what;
        std::function<void()> write;
        Area area;
    };
    // Areas are first row, first column, last row, last column, counted from 1. The copy case has
    // a 2 by 2 source landing on E7, so its event names the destination, rows 7 to 8 and columns 5
    // to 6, and not the source.
    const Case cases[] = {
        {"value", [&] { ws->RangeA1(QStringLiteral("B3")).setValue(5.0); }, {3, 2, 3, 2}},
        {"typed text", [&] { ws->RangeA1(QStringLiteral("B3:C4")).setValue(QStringLiteral("1021")); }, {3, 2, 4, 3}},
        {"formula", [&] { ws->RangeA1(QStringLiteral("D5")).setFormula(QStringLiteral("=1+1")); }, {5, 4, 5, 4}},
        {"block", [&] { ws->RangeA1(QStringLiteral("A1:C2")).setValues(Block(2, 3)); }, {1, 1, 2, 3}},
        {"clear", [&] { ws->RangeA1(QStringLiteral("A1:U9")).ClearContents(); }, {1, 1, 9, 21}},
        {"empty value clears once", [&] { ws->RangeA1(QStringLiteral("A1")).setValue(CellValue()); }, {1, 1, 1, 1}},
        {"fill down", [&] { ws->RangeA1(QStringLiteral("A1:A10")).FillDown(); }, {1, 1, 10, 1}},
        {"copy", [&] { ws->RangeA1(QStringLiteral("A1:B2")).Copy(ws->RangeA1(QStringLiteral("E7"))); }, {7, 5, 8, 6}},
    };
    for (const Case& c : cases) {
        // The sheet carries over from case to case, but the list must start empty or the count of
        // one would include earlier writes.
        seen.clear();
        c.write();
        // A fatal check, because the next line indexes the first entry.
        ASSERT_EQ(seen.size(), 1u) << c.what;
        EXPECT_TRUE(same(seen[0].area, c.area)) << c.what;
    }
}

TEST_F(ChangeEvents, NothingWhileEventsAreOffNorForAFailedWrite) {
    app.EnableEvents = false;
    ws->RangeA1(QStringLiteral("A1")).setValue(1.0);
    ws->RangeA1(QStringLiteral("A1:A3")).ClearContents();
    EXPECT_TRUE(seen.empty());
    app.EnableEvents = true;
    ws->Protect();
    // The refused write must throw and leave the list empty, with events switched on again so that
    // silence can't come from the switch.
    EXPECT_THROW(ws->RangeA1(QStringLiteral("A1")).setValue(2.0), SheetError);
    EXPECT_TRUE(seen.empty());
}

TEST_F(ChangeEvents, NestedWritesJoinTheOutermostScope) {
    {
        // The scope starts with A3, and each write to column D joins it. The area grows to the box
        // around both, A3:D10002, although columns B and C were not written.
        ChangeScope action(ws, {3, 1, 3, 1});
        for (int r = 3; r <= 10002; ++r) ws->Cells(r, 4).setValue(1001.0);
        EXPECT_TRUE(seen.empty());
    }
    // The event comes when the scope object is destroyed, so the count is taken after the closing
    // brace.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(same(seen[0].area, {3, 1, 10002, 4}));
}

TEST_F(ChangeEvents, AHandlerWritingWithEventsOffRaisesNothingFurther) {
    int calls = 0;
    app.onSheetChange = [&](Worksheet& s, const Area& a) {
        ++calls;
        // Switched off before the handler's own write to E3, which would otherwise raise a second
        // event from inside the first.
        app.EnableEvents = false;
        s.Cells(a.r1, a.c1 + 1).setValue(QStringLiteral("名称"));
        app.EnableEvents = true;
    };
    ws->RangeA1(QStringLiteral("D3")).setValue(1001.0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ws->RangeA1(QStringLiteral("E3")).Value2().asText(), QStringLiteral("名称"));
}

TEST_F(ChangeEvents, BeforeSaveSeesTheOldFileStillInPlace) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.xlsx"));
    wb->SaveAs(path);
    bool existed = false;
    QString target;
    // Hooked up after SaveAs, so the file is already there and only the later Save calls can reach
    // it.
    app.onBeforeSave = [&](Workbook&, const QString& p) { existed = QFile::exists(p); target = p; };
    wb->Save();
    EXPECT_TRUE(existed);
    EXPECT_EQ(target, QFileInfo(path).absoluteFilePath());
    app.EnableEvents = false;
    // Emptied so that a path left from the first save can't pass for a new call.
    target.clear();
    wb->Save();
    EXPECT_TRUE(target.isEmpty());
}

} // namespace

namespace {

// The selection change event: one per Range::Select with the new selection, never while
// EnableEvents is off, and only for sheets of open workbooks.
TEST(SelectionEvents, CodeSelectionRaisesOneEventWithTheNewSelection) {
    Application app;
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    std::vector<std::pair<QString, Area>> seen;
    app.onSelectionChange = [&](Worksheet& s, const Area& a) { seen.push_back({s.Name(), a}); };
    ws->RangeA1(QStringLiteral("I4")).Select();
    ws->RangeA1(QStringLiteral("B2:C5")).Select();
    app.EnableEvents = false;
    ws->RangeA1(QStringLiteral("D7")).Select();
    app.EnableEvents = true;
    // a write is no selection
    ws->RangeA1(QStringLiteral("A1")).setValue(1.0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(same(seen[0].second, {4, 9, 4, 9}));
    EXPECT_TRUE(same(seen[1].second, {2, 2, 5, 3}));
    EXPECT_EQ(seen[0].first, ws->Name());
}

} // namespace
