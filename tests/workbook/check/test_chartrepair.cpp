// 格式修复1 on small charts: one seeded fault per action, after which the chart passes the
// check; rows with openings survive; long and zero-led codes stay text; a locked or missing
// sheet is left as it was; the table, borders, alignments and formats; 项目核算表's levels.

#include "book.h"

#include "app/core/appstate.h"
#include "platform/sheet/model.h"
#include "workbook/check/frame.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"

#include <functional>

using namespace checktest;
using check::MessageKind;
using check::StepId;
using sheet::CellValue;

namespace {

// Each test puts a workbook into a known state, runs the repair step through the fixture, and
// reads back cells, formats and messages. Seeding follows fresh(), and the repair follows the
// seeding. Two records are consulted afterwards: rec holds what the step reported, by kind, and
// answers holds the message boxes shown. Message lists are mostly compared whole, so an extra box
// fails a test just as a missing one does.
const QString kDone = QStringLiteral("科目设置表 格式修复 完成。");

struct ChartRepair : ChartTest {
    // The defaults stand for a run started by the user; either flag set to true silences the
    // completion message.
    void repair(bool batch = false, bool importing = false) { step(StepId::ChartRepair, batch, importing); }
    // The check after the repair: nothing to report.
    void expectPasses() {
        // What the repair itself reported is dropped first, so that only findings of the check can
        // fail the expectation.
        rec.all.clear();
        step(StepId::ChartCheck);
        EXPECT_TRUE(rec.findings().isEmpty()) << rec.findings().join(QStringLiteral(" | ")).toStdString();
    }
    sheet::Block values() const { return chart().UsedRange().Values(); }
};

// Blocks are indexed from 1. Two blocks without cells count as equal, since the loops then compare
// nothing.
bool sameBlock(const sheet::Block& a, const sheet::Block& b) {
    // The sizes are compared first, because the loops take their limits from a and would otherwise
    // read outside a smaller b.
    if (a.rows() != b.rows() || a.cols() != b.cols()) return false;
    for (int r = 1; r <= a.rows(); ++r)
        for (int c = 1; c <= a.cols(); ++c)
            if (!(a(r, c) == b(r, c))) return false;
    return true;
}

} // namespace

TEST_F(ChartRepair, EachFaultIsPutRightAndTheChartThenPassesTheCheck) {
    // seed needs only the workbook, while expect gets the fixture, because it reads the repaired
    // chart and may tidy a cell before the check runs.
    struct Case {
        const char* name;
        std::function<void(Book&)> seed;
        std::function<void(ChartRepair&)> expect;
    };
    const Case cases[] = {
        {"an error text in a name and in a formula",
         [](Book& b) {
             // Only the error text is cut out and what surrounds it is joined: 建#NUM!行 becomes 建行,
             // and 工行#REF! becomes 工行.
             b.cell(5, 3, txt(QStringLiteral("工行#REF!")));
             // The formula is repaired as text too: =#REF!+B3 loses #REF! and keeps the plus sign,
             // giving =+B3.
             b.chart().Cells(5, 28).setFormula(QStringLiteral("=#REF!+B3"));
             b.cell(6, 3, txt(QStringLiteral("建#NUM!行")));
         },
         [](ChartRepair& t) {
             EXPECT_EQ(t.chart().Cells(5, 3).Value(), txt(QStringLiteral("工行")));
             EXPECT_EQ(t.chart().Cells(5, 28).Formula(), QStringLiteral("=+B3"));
             EXPECT_EQ(t.chart().Cells(6, 3).Value(), txt(QStringLiteral("建行")));
         }},
        {"codes typed as text become numbers with their levels and indents",
         [](Book& b) {
             b.cell(4, 1, txt(QStringLiteral("1002")));
             // The leading blank must go before the code can turn into the number 100201.
             b.cell(5, 1, txt(QStringLiteral(" 100201")));
             // A wrong level is seeded, so that reading 2 afterwards proves existing levels are
             // overwritten, not just empty ones filled.
             b.cell(5, 2, num(5));
         },
         [](ChartRepair& t) {
             EXPECT_EQ(t.chart().Cells(4, 1).Value(), num(1002));
             EXPECT_EQ(t.chart().Cells(4, 2).Value(), num(1));
             EXPECT_EQ(t.chart().Cells(5, 1).Value(), num(100201));
             EXPECT_EQ(t.chart().Cells(5, 2).Value(), num(2));
             // The indent is one less than the level: 100201 at level 2 is indented by 1, and 1002
             // at level 1 by 0.
             EXPECT_EQ(t.chart().Cells(5, 3).IndentLevel(), 1);
             EXPECT_EQ(t.chart().Cells(4, 3).IndentLevel(), 0);
         }},
        {"names lose their outer blanks only",
         [](Book& b) { b.cell(5, 3, txt(QStringLiteral(" 工 行 "))); },
         [](ChartRepair& t) { EXPECT_EQ(t.chart().Cells(5, 3).Value(), txt(QStringLiteral("工 行"))); }},
        {"empty rows go, a row with a name stays",
         [](Book& b) {
             b.chart().Rows(6).Insert();   // rows 6 and 7: empty
             b.chart().Rows(6).Insert();
             // Two blanks in an opening do not keep a row alive: row 7 counts as empty and is
             // deleted like row 6.
             b.cell(7, 16, txt(QStringLiteral("  ")));
         },
         [](ChartRepair& t) {
             // The two inserted rows had pushed 100202 down to row 8. Finding it in row 6 again
             // shows that both went; had one stayed, it would be in row 7.
             EXPECT_EQ(t.chart().Cells(6, 1).Value(), num(100202));
             EXPECT_EQ(t.chart().Cells(8, 1).Value(), num(2001));
         }},
        {"openings of one or two blanks are emptied, three stay",
         [](Book& b) {
             b.cell(3, 17, txt(QStringLiteral(" ")));
             b.cell(7, 16, txt(QStringLiteral("  ")));
             b.cell(7, 17, txt(QStringLiteral("   ")));
         },
         [](ChartRepair& t) {
             EXPECT_TRUE(t.chart().Cells(3, 17).Value().isEmpty());
             EXPECT_TRUE(t.chart().Cells(7, 16).Value().isEmpty());
             EXPECT_EQ(t.chart().Cells(7, 17).Value(), txt(QStringLiteral("   ")));
             t.chart().Cells(7, 17).ClearContents();   // for the check that follows
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new chart for each case keeps one seeded fault from hiding or causing another.
        fresh();
        c.seed(*book);
        repair();
        EXPECT_EQ(answers.messages(), QStringList{kDone});
        // This comes before expectPasses(), which clears rec and checks the chart as expect left
        // it.
        c.expect(*this);
        expectPasses();
    }
}

TEST_F(ChartRepair, RowsWithoutCodeAreDeletedOnlyWhenNothingElseIsThere) {
    // The two accounts take rows 3 and 4, which leaves the rows from 5 on free for the seeded
    // ones.
    fresh(0, {{"1001", "库存现金", 100}, {"2001", "短期借款", 0, 100, QStringLiteral("负债类")}});
    sheet::Worksheet& c = chart();
    // row 5: nothing; row 6: a name; row 7: code 0 and nothing else; row 8: an opening only;
    // row 9: a code
    c.Cells(6, 3).setValue(txt(QStringLiteral("备注行")));
    // A code of 0 counts as no code, so this row is deleted together with the empty row 5.
    c.Cells(7, 1).setValue(num(0));
    c.Cells(8, 16).setValue(num(5));
    c.Cells(9, 1).setValue(num(1122));
    c.Cells(9, 3).setValue(txt(QStringLiteral("应收账款")));
    repair();
    // Rows 5 and 7 are gone, so the expectations read shifted rows: the name moves from 6 to 5,
    // the opening from 8 to 6 and code 1122 from 9 to 7.
    EXPECT_EQ(text(c, 5, 3), QStringLiteral("备注行"));
    EXPECT_EQ(c.Cells(6, 16).Value(), num(5));   // kept, though code and name are empty
    EXPECT_EQ(c.Cells(7, 1).Value(), num(1122));
    EXPECT_TRUE(c.Cells(8, 1).Value().isEmpty());
}

TEST_F(ChartRepair, CodesThatWouldLoseDigitsStayTextAndAreListedOnce) {
    fresh(0, {{"1001", "库存现金"}, {"1002", "银行存款"}, {"1003", "甲"}});
    // As a number this would become 101 and lose its leading zero.
    book->cell(3, 1, txt(QStringLiteral("0101")));
    // Sixteen digits are more than the fifteen a spreadsheet number keeps exactly. The trailing
    // blank is still removed, so the text is trimmed even where it is not converted.
    book->cell(4, 1, txt(QStringLiteral("1234567890123456 ")));
    book->cell(5, 1, txt(QStringLiteral("abc")));
    repair();
    EXPECT_EQ(chart().Cells(3, 1).Value(), txt(QStringLiteral("0101")));
    EXPECT_EQ(chart().Cells(4, 1).Value(), txt(QStringLiteral("1234567890123456")));
    EXPECT_EQ(chart().Cells(5, 1).Value(), txt(QStringLiteral("abc")));
    const QStringList info = rec.texts(MessageKind::Information);
    // One message has to carry all three rows; a message per code would make the size 3.
    ASSERT_EQ(info.size(), 1);
    EXPECT_TRUE(info[0].contains(QStringLiteral("第 3 行：0101\r\n    第 4 行：1234567890123456\r\n    第 5 行：abc")))
        << info[0].toStdString();
    // the repair still ran to its end
    EXPECT_EQ(answers.lastMessage(), kDone);

    // a code as long as a cell holds is listed by its start and length
    fresh(0, {{"1001", "库存现金"}, {"1002", "银行存款"}});
    book->cell(4, 1, txt(QString(32767, u'1')));
    repair();
    const QStringList longOne = rec.texts(MessageKind::Information);
    ASSERT_EQ(longOne.size(), 1);
    // The first 40 characters stand for the code, followed by its full length.
    EXPECT_TRUE(longOne[0].contains(QStringLiteral("第 4 行：") + QString(40, u'1') + QStringLiteral("…（共 32767 个字符）"))) << longOne[0].toStdString();
    // The bound rules out the full 32767 characters turning up elsewhere in the message.
    EXPECT_LT(longOne[0].size(), 400);
}

TEST_F(ChartRepair, TableBordersAlignmentsAndFormatsCoverTheChartAndFiveRowsMore) {
    std::vector<Acc> rows;
    // Codes 5001 to 5118 fill rows 3 to 120, so the formatted area has to end at row 120 + 5 =
    // 125.
    for (int i = 0; i < 118; ++i) rows.push_back({QString::number(5001 + i), QStringLiteral("成本%1").arg(i)});
    fresh(0, rows);   // the last code in row 120
    sheet::Worksheet& c = chart();
    // The table starts out too short, ending at row 10, so the repair has to stretch it to row
    // 125; column AC is number 29.
    c.addTable(QStringLiteral("科目表"), c.RangeA1(QStringLiteral("A2:AC10")));
    // A diagonal line is no part of the chart's grid; it is seeded here to show that the repair
    // removes it.
    c.RangeA1(QStringLiteral("D4")).Borders(sheet::xlDiagonalUp).setLineStyle(sheet::xlContinuous);
    repair();
    EXPECT_EQ(c.ListObjects()[0].ref.r2, 125);
    EXPECT_EQ(c.ListObjects()[0].ref.c2, 29);
    struct Cell { const char* a1; int index; };
    // The cells sample the outer edges of A2:AC125 and one inner line, so a range that is a row or
    // column short fails.
    for (const Cell& k : {Cell{"A2", sheet::xlEdgeTop}, Cell{"AC125", sheet::xlEdgeBottom}, Cell{"AC125", sheet::xlEdgeRight},
                          Cell{"N60", sheet::xlEdgeLeft}, Cell{"A125", sheet::xlEdgeLeft}}) {
        const sheet::Border b = c.RangeA1(QString::fromLatin1(k.a1)).Borders(k.index);
        EXPECT_EQ(b.LineStyle(), sheet::xlContinuous) << k.a1;
        EXPECT_EQ(b.Weight(), sheet::xlThin) << k.a1;
        // The colour value keeps red in its lowest byte, so 0x33 is the red part and 0xFF the
        // blue.
        EXPECT_EQ(b.Color(), 0xFF9933) << k.a1;   // red 51, green 153, blue 255
    }
    EXPECT_EQ(c.RangeA1(QStringLiteral("D4")).Borders(sheet::xlDiagonalUp).LineStyle(), sheet::xlLineStyleNone);
    // Row 126 is the first one beyond the five spare rows and must stay without a border.
    EXPECT_EQ(c.RangeA1(QStringLiteral("A126")).Borders(sheet::xlEdgeBottom).LineStyle(), sheet::xlLineStyleNone);
    EXPECT_EQ(c.RangeA1(QStringLiteral("A125")).HorizontalAlignment(), sheet::xlHAlignLeft);
    EXPECT_EQ(c.RangeA1(QStringLiteral("B3")).HorizontalAlignment(), sheet::xlHAlignCenter);
    EXPECT_EQ(c.RangeA1(QStringLiteral("Q125")).NumberFormatLocal(), QStringLiteral("#,##0.00_ "));
    // The cursor ends in the first free code cell, one row below the last code in row 120.
    EXPECT_EQ(c.Selection().Address(), QStringLiteral("$A$121"));
    EXPECT_EQ(book->wb->ActiveSheet(), &c);
}

TEST_F(ChartRepair, ItemLevelsComeFromTheCodeLength) {
    sheet::Worksheet& items = book->items();
    // Hidden beforehand, so that the visibility expected at the end can only come from the repair.
    items.setVisible(sheet::xlSheetHidden);
    items.Cells(3, 1).setValue(num(1));
    items.Cells(4, 1).setValue(num(1001));
    items.Cells(5, 1).setValue(num(1001001));
    // The level is (length + 2) / 3: lengths 1, 4 and 7 give 1, 2 and 3. Length 2 fits no level
    // and gives 4/3, which is stored unrounded.
    items.Cells(6, 1).setValue(num(12));
    repair();
    EXPECT_EQ(items.Cells(3, 2).Value(), num(1));
    EXPECT_EQ(items.Cells(4, 2).Value(), num(2));
    EXPECT_EQ(items.Cells(5, 2).Value(), num(3));
    EXPECT_DOUBLE_EQ(items.Cells(6, 2).Value().asNumber(), 4.0 / 3);
    EXPECT_EQ(items.Visible(), sheet::xlSheetVisible);
}

TEST_F(ChartRepair, LevelsFollowTheStoredCodeStructure) {
    layout::settings::setSetting(*book->wb, layout::settings::CodeStructure, QStringLiteral("4322"));
    fresh();
    // The setting belongs to the workbook that book points to at this moment, so it is stored
    // again once fresh() has run.
    layout::settings::setSetting(*book->wb, layout::settings::CodeStructure, QStringLiteral("4322"));
    // Structure 4322 adds up to code lengths 4, 7, 9 and 11, so a code of seven digits is at level
    // 2.
    book->cell(5, 1, num(1002001));
    book->cell(6, 1, num(1002002));
    const check::StepResult done = step(StepId::ChartRepair);
    // An assertion, because the next line dereferences the structure.
    ASSERT_TRUE(done.codeStructure);
    EXPECT_EQ(done.codeStructure->levelNumber.value(7), 2);
    EXPECT_EQ(chart().Cells(5, 2).Value(), num(2));
    EXPECT_TRUE(text(chart(), 2, 1).startsWith(QStringLiteral("科目编码")));
    // The repair also publishes the length-to-level map in the shared state, which must agree with
    // the one it returns.
    EXPECT_EQ(app::state().params.g_dicLevelNumber.value(7), 2);
}

TEST_F(ChartRepair, ALockedOrMissingSheetIsLeftAsItWas) {
    struct Case { const char* name; std::function<void(Book&)> seed; QString message; };
    const Case cases[] = {
        {"科目设置表 locked", [](Book& b) { b.chart().Protect(QStringLiteral("x")); },
         QStringLiteral("错误提示：  科目设置表 工作表处于保护状态，格式修复无法修改它。请先撤销此表的工作表保护，再运行格式修复。")},
        {"项目核算表 locked", [](Book& b) { b.items().Protect(); },
         QStringLiteral("错误提示：  项目核算表 工作表处于保护状态，格式修复无法修改它。请先撤销此表的工作表保护，再运行格式修复。")},
        {"科目设置表 missing", [](Book& b) { b.wb->deleteSheet(&b.chart()); }, check::missingChartText()},
    };
    for (const Case& c : cases)
        for (bool batch : {false, true}) {
            SCOPED_TRACE(c.name);
            fresh();
            // A code typed as text is something the repair would change, so an unchanged sheet
            // proves that it did not start.
            book->cell(5, 1, txt(QStringLiteral("100201")));
            book->items().Cells(3, 1).setValue(num(1001));
            // The lock or deletion comes last, after the faults are in place.
            c.seed(*book);
            // Looked up after seeding: the result is null in the case that deletes the chart, and
            // the comparisons below are then skipped.
            sheet::Worksheet* chartSheet = book->wb->findSheet(layout::kChartSheet);
            const sheet::Block before = chartSheet ? chartSheet->UsedRange().Values() : sheet::Block();
            // Comparing values would not show changed borders or formats, so the sheet's change
            // counter is compared as well.
            const std::uint64_t looks = chartSheet ? chartSheet->changeCount : 0;
            repair(batch, false);
            // one message, shown in batch mode too, and no 完成
            EXPECT_EQ(answers.messages(), QStringList{c.message});
            EXPECT_EQ(rec.count(MessageKind::Failure), 1);
            if (chartSheet) {
                EXPECT_TRUE(sameBlock(chartSheet->UsedRange().Values(), before));
                EXPECT_EQ(chartSheet->changeCount, looks);
            }
            // Code 1001 would get level 2 here. The cell stays empty even when only 科目设置表 is
            // locked, and the chart stays unchanged when only 项目核算表 is: both are tested before
            // either is written.
            EXPECT_TRUE(book->items().Cells(3, 2).Value().isEmpty());
        }
}

TEST_F(ChartRepair, ARepairStoppedHalfWaySaysSo) {
    // a code structure that cannot be loaded stops the repair after the chart's pass
    layout::settings::setSetting(*book->wb, layout::settings::CodeStructure, QStringLiteral("42x2"));
    repair();
    // An assertion, since the next line reads the first failure text.
    ASSERT_EQ(rec.count(MessageKind::Failure), 1);
    // Only the start is compared, because the cause of the stop follows the colon.
    EXPECT_TRUE(rec.texts(MessageKind::Failure)[0].startsWith(QStringLiteral("错误提示：  科目设置表 格式修复 中途停止：")));
    EXPECT_FALSE(answers.messages().contains(kDone));
}

TEST_F(ChartRepair, CompletionOnlyOutsideBatchAndImport) {
    for (bool batch : {false, true})
        for (bool import : {false, true}) {
            answers.clear();
            repair(batch, import);
            // Of the four combinations only false/false expects the message; the other three
            // expect an empty list. The same workbook is repaired each time, so running the repair
            // again does no harm to the outcome.
            EXPECT_EQ(answers.messages(), batch || import ? QStringList() : QStringList{kDone});
        }
}
