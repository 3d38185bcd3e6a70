// 数据检查1 on small charts: one seeded fault per case, with the finding's text and kind and
// the cell it marks; the roll-up, the clearing of repeated report lines, the opening totals,
// the item-opening pairs, the header and column tests and the bottom-up order.

#include "book.h"

#include "app/core/appstate.h"
#include "platform/sheet/model.h"
#include "workbook/check/frame.h"
#include "workbook/check/runners.h"
#include "sheetlayout/layout.h"

#include <functional>

using namespace checktest;
using check::MessageKind;
using check::StepId;
using sheet::CellValue;

namespace {

// The closing question of a prompt. prompt() appends it unless a case passes another tail, so a
// change in its wording shows up in most of the expected texts at once.
const QString kShort = QStringLiteral("\r\n\r\n    是否继续进行后续检查？");
// Ends with kShort, so the long tail explains the choice first and then asks the same question.
// Only the prompt for an empty code expects it.
const QString kLong = QStringLiteral("\r\n\r\n    如需继续检查请选择是，如需中断检查对错误位置进行修改，请选择否，修改后请重新运行本检查功能以完成全部数据检查。") + kShort;
const QString kDone = QStringLiteral("完成检查，如有其他问题提示，请按提示处理，没有问题提示说明未发现问题。");

// The text stops right after the row number, so each finding passed in has to start with 行. The
// row is filled in before the finding is appended, so a percent sign in the finding is never taken
// for a placeholder.
QString prompt(int row, const QString& finding, const QString& tail = kShort) {
    return QStringLiteral("    发现 科目设置表 中第 %1").arg(row) + finding + tail;
}
QString info(int row, const QString& finding) { return QStringLiteral("错误提示：发现 科目设置表 中第 %1").arg(row) + finding; }
// The row goes in first; the two-argument arg() then fills %2 and %3 in one pass, so a code that
// held a placeholder would not be filled by the name.
QString rollUp(int row, const QString& code, const QString& name) {
    return QStringLiteral("  错误提示：  科目设置表 第 %1 行，科目代码 %2, 科目名称 %3 的期初余额与其下级科目期初余额合计值不一致，请检查处理。")
        .arg(row)
        .arg(code, name);
}

struct Finding {
    MessageKind kind;
    QString text;
};

// run() returns the messages in the order they were given, without the completion, which
// completed() tests separately. It does not clear rec.all, so messages already recorded count as
// findings too; start from fresh(), or clear rec.all, before a second run.
struct ChartCheck : ChartTest {
    std::vector<Finding> run(bool batch = false) {
        step(StepId::ChartCheck, batch);
        std::vector<Finding> out;
        for (const auto& m : rec.all)
            if (m.kind != MessageKind::Completion) out.push_back({m.kind, m.text});
        return out;
    }
    // Exactly one completion is wanted: a step that reported it twice would fail here just as one
    // that never did.
    bool completed() const { return rec.count(MessageKind::Completion) == 1; }
};

} // namespace

// The counterpart of the fault cases: the sound chart must draw the completion message alone. If
// baseChart() itself drew a finding, the counts expected in the later tests would no longer hold,
// so look here first when many of them fail together.
TEST_F(ChartCheck, AChartInShapeHasNoFindingAndKeepsEveryValue) {
    const sheet::Block before = chart().UsedRange().Values();
    EXPECT_TRUE(run().empty()) << answers.lastMessage().toStdString();
    EXPECT_TRUE(completed());
    EXPECT_EQ(answers.messages(), QStringList{kDone});
    const sheet::Block after = chart().UsedRange().Values();
    // The loop below indexes both blocks by the size of the later one, so a changed row count has
    // to end the test before any cell is compared.
    ASSERT_EQ(after.rows(), before.rows());
    for (int r = 1; r <= after.rows(); ++r)
        for (int c = 1; c <= after.cols(); ++c) EXPECT_EQ(after(r, c), before(r, c)) << r << "," << c;
    EXPECT_EQ(book->wb->ActiveSheet(), &chart());
    EXPECT_EQ(check::stepInfo(StepId::ChartCheck).caption, QStringLiteral("数据检查1"));
}

// Each case puts one fault into a fresh chart. The first finding is compared in full, and later
// ones are only counted, because one bad cell can draw further findings from other tests of the
// same step.
TEST_F(ChartCheck, EachFieldFaultIsFoundAtItsCell) {
    struct Case {
        const char* name;
        std::function<void(Book&)> seed;
        Finding first;
        int row, col;      // the marked cell
        double width;      // the marked column's width after the check, 0: not widened
        int findings;      // how many in all
    };
    // Shared by two cases: a code cell with an error value is reported in the same words as an
    // empty one. The same holds for the name in column C.
    const QString aEmpty = QStringLiteral("行 A列【科目编码】为空白，此处为必填项，请补充完整。另外科目表数据中间不可以留有空行，如有空行请及时删除。");
    // The seeds are functions because the book they change does not exist yet: fresh() builds a
    // new one for each case. In the foreign-currency and quantity columns R to U the kind depends
    // on the content: an error value expects a Stop with a tail of two line breaks and no
    // question, while plain text expects a Prompt. The last case shows that a trailing blank in
    // "1122 " does not keep the row from being treated as level 1.
    const Case cases[] = {
        {"1 code empty", [](Book& b) { b.cell(6, 1, CellValue()); }, {MessageKind::Prompt, prompt(6, aEmpty, kLong)}, 6, 1, 0, -1},
        {"1 code an error value", [](Book& b) { b.cell(6, 1, err("#N/A")); }, {MessageKind::Prompt, prompt(6, aEmpty, kLong)}, 6, 1, 0, -1},
        {"2 name empty", [](Book& b) { b.cell(5, 3, txt("")); },
         {MessageKind::Prompt, prompt(5, QStringLiteral("行 C列【科目名称】为空白，此处为必填项，请补充完整。"))}, 5, 3, 0, 1},
        {"2 name an error value", [](Book& b) { b.cell(5, 3, err("#REF!")); },
         {MessageKind::Prompt, prompt(5, QStringLiteral("行 C列【科目名称】为空白，此处为必填项，请补充完整。"))}, 5, 3, 0, 1},
        {"3 category empty", [](Book& b) { b.cell(5, 4, CellValue()); },
         {MessageKind::Prompt, prompt(5, QStringLiteral("行 D列【科目类别】为空白，此处为必填项，请补充完整。"))}, 5, 4, 0, 1},
        {"4 direction empty", [](Book& b) { b.cell(5, 5, CellValue()); },
         {MessageKind::Prompt, prompt(5, QStringLiteral("行 E列【余额方向】为空白，此处为必填项，请补充完整。"))}, 5, 5, 0, 1},
        {"5 是 with a blank", [](Book& b) { b.cell(5, 6, txt(QStringLiteral("是 "))); },
         {MessageKind::Prompt, prompt(5, QStringLiteral("行 F列【是否辅助核算科目】内容录入有问题，此列不是时可以填否或不填，是辅助核算科目是填是，不可录入其他内容。"))}, 5, 6, 6.89, 1},
        {"6 class not starting with a digit", [](Book& b) { b.cell(5, 7, txt(QStringLiteral("客户"))); },
         {MessageKind::Prompt, prompt(5, QStringLiteral("行 G列【辅助核算类别选择】内容录入有问题，此列只能在录入前列内容后选择本列然后使用窗体选择录入，不可手动录入其他内容。"))}, 5, 7, 9.56, 1},
        {"7 quantity flag", [](Book& b) { b.cell(5, 11, txt(QStringLiteral("Y"))); },
         {MessageKind::Prompt, prompt(5, QStringLiteral("行 K列【是否数量核算科目】内容录入有问题，此列不是时可以填否或不填，是数量核算科目是填是，不可录入其他内容。"))}, 5, 11, 9.56, 1},
        {"8 debit not a number", [](Book& b) { b.cell(3, 16, txt(QStringLiteral("1,0a"))); },
         {MessageKind::Prompt, prompt(3, QStringLiteral("行 P列【年初余额借方】输入的内容为非数值，此处应输入数值型数据，请检查。"))}, 3, 16, 16, -1},
        {"9 credit not a number", [](Book& b) { b.cell(6, 17, txt(QStringLiteral("abc"))); },
         {MessageKind::Prompt, prompt(6, QStringLiteral("行 Q列【年初余额贷方】输入的内容为非数值，此处应输入数值型数据，请检查。"))}, 6, 17, 16, 2},
        {"10a foreign debit an error value", [](Book& b) { b.cell(5, 18, err("#N/A")); },
         {MessageKind::Stop, prompt(5, QStringLiteral("行 R列【年初余额(外币借方）】输入的内容为非法值，此处应输入数值型数据，请检查处理后重新运行当前检查过程。"), QStringLiteral("\r\n\r\n"))}, 5, 18, 16, 1},
        {"11b foreign credit text", [](Book& b) { b.cell(5, 19, txt(QStringLiteral("一百"))); },
         {MessageKind::Prompt, prompt(5, QStringLiteral("行 S列【年初余额(外币贷方）】输入的内容为非数值，此处应输入数值型数据，请检查。"))}, 5, 19, 16, 1},
        {"12a quantity debit an error value", [](Book& b) { b.cell(5, 20, err("#DIV/0!")); },
         {MessageKind::Stop, prompt(5, QStringLiteral("行 T列【年初余额(数量借方）】输入的内容为非法值，此处应输入数值型数据，请检查处理后重新运行当前检查过程。"), QStringLiteral("\r\n\r\n"))}, 5, 20, 16, 1},
        {"13b quantity credit text", [](Book& b) { b.cell(5, 21, txt(QStringLiteral("x"))); },
         {MessageKind::Prompt, prompt(5, QStringLiteral("行 U列【年初余额(数量贷方）】输入的内容为非数值，此处应输入数值型数据，请检查。"))}, 5, 21, 16, 1},
        {"15 level-1 line empty", [](Book& b) { b.cell(7, 24, CellValue()); },
         {MessageKind::Information, info(7, QStringLiteral("行 X列【归属报表项目2】为空白，此处为必填项，请补充完整。"))}, 7, 24, 12, 1},
        {"15 a level-1 code with a trailing blank", [](Book& b) { b.cell(7, 1, txt(QStringLiteral("1122 "))); b.cell(7, 22, CellValue()); },
         {MessageKind::Information, info(7, QStringLiteral("行 V列【归属报表项目1】为空白，此处为必填项，请补充完整。"))}, 7, 22, 12, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        c.seed(*book);
        const std::vector<Finding> got = run();
        // Guards got[0] below. A failed ASSERT leaves the whole test body, so the remaining cases
        // are then not run; the trace name tells which case stopped it.
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0].kind, c.first.kind);
        EXPECT_EQ(got[0].text, c.first.text);
        // A count of -1 leaves the number of findings open; the first finding and the marked cell
        // are still tested.
        if (c.findings >= 0) {
            EXPECT_EQ(int(got.size()), c.findings);
        }
        EXPECT_TRUE(yellow(chart(), c.row, c.col));
        // A width of 0 skips the test, so it does not prove that the column kept its width.
        if (c.width > 0) {
            EXPECT_DOUBLE_EQ(chart().Columns(c.col).ColumnWidth(), c.width);
        }
        // a finding ends nothing: the completion message follows, also after a stop
        EXPECT_TRUE(completed());
        EXPECT_EQ(book->wb->ActiveSheet(), &chart());
    }
}

TEST_F(ChartCheck, StopAndNoEndTheStepWhereTheyStand) {
    // a stop at row 5 leaves rows 4 and 3 unexamined
    book->cell(5, 18, err("#N/A"));
    // The witness for the early end: the rows are walked upwards, so this empty name in row 3
    // would add a second finding if the Stop at row 5 did not end the walk.
    book->cell(3, 3, CellValue());
    std::vector<Finding> got = run();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, MessageKind::Stop);
    EXPECT_TRUE(completed());

    // a No ends it too, in batch mode without the completion message
    fresh();
    book->cell(6, 3, CellValue());
    book->cell(3, 3, CellValue());
    // Queued before the run, so it answers the first prompt, the one for row 6. The empty name in
    // row 3 must then stay unreported. Where no answer is queued, as in the next part, the prompts
    // let the walk go on.
    answers.pushMessage(ui::vbNo);
    got = run(true);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(completed());

    // the findings come from the bottom up
    fresh();
    std::vector<Acc> rows = baseChart();
    // baseChart() fills rows 3 to 8, so these accounts take rows 9 to 48; row 40 is i = 31, code
    // 5032. Their openings are zero and leave the totals in balance.
    for (int i = 0; i < 40; ++i) rows.push_back({QStringLiteral("%1").arg(5001 + i), QStringLiteral("成本%1").arg(i), 0, 0, QStringLiteral("成本类")});
    fresh(0, rows);
    // Both rows lack the balance direction in column E. Row 40 is seeded second but must be
    // reported first, which shows the order of the walk rather than that of the seeding.
    book->cell(4, 5, CellValue());
    book->cell(40, 5, CellValue());
    got = run();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].text.contains(QStringLiteral("中第 40行")));
    EXPECT_TRUE(got[1].text.contains(QStringLiteral("中第 4行")));
    // a row far down is brought into view: C40 ends up selected
    EXPECT_EQ(chart().Selection().Address(), QStringLiteral("$C$4"));
}

TEST_F(ChartCheck, TextThatIsANumberPassesAndOpeningsReadAsTheBalanceEngineReadsThem) {
    // P of a level-1 row as "1,000.00": the totals take 1000, not the leading 1
    fresh(0, {{"1001", "库存现金"}, {"2001", "短期借款", 0, 1000, "负债类"}});
    book->cell(3, 16, txt(QStringLiteral("1,000.00")));
    // Column G accepts a class that starts with a digit; the same word without the leading "1 " is
    // the failing case 6 above.
    book->cell(3, 7, txt(QStringLiteral("1 客户")));
    EXPECT_TRUE(run().empty());

    // a blank inside an opening is removed before the numbers are tested (only down to the
    // last code row), and joins the digits
    fresh(0, {{"1001", "库存现金"}, {"2001", "短期借款", 0, 1000, "负债类"}});
    // With the blank removed, P3 reads 1000 and matches Q4. Read as 1, the totals would differ by
    // 999 and draw a finding.
    book->cell(3, 16, txt(QStringLiteral("1 000")));
    // The last code stands in row 4, so row 9 lies below the range that is cleaned: its blank must
    // survive and its text must not be reported as a non-number.
    book->cell(9, 21, txt(QStringLiteral("a b")));
    EXPECT_TRUE(run().empty());
    // The cleaned opening is written back to the sheet, and as a number: the cell was seeded with
    // text and must now equal the numeric 1000.
    EXPECT_EQ(chart().Cells(3, 16).Value(), num(1000));
    EXPECT_EQ(chart().Cells(9, 21).Value(), txt(QStringLiteral("a b")));
}

// Row 5 (410101) is the account judged and row 4 (4101) its parent. The name rule has to tell 限定性
// from 非限定性, although the first is contained in the second. The parent rule looks at the category
// of the account above. When both apply, the same hint is given twice for the one row.
TEST_F(ChartCheck, TheNonProfitHintOnlyInItsSystem) {
    const QString hint = prompt(5, QStringLiteral("行 D列【科目类别】当前选择内容为 损益类，程序判断当前科目（也包含其下级科目）的科目类别可能是 损益类（限定性），请检查（如需修改可以清空当前科目类别后，重新选中科目类别位置，然后从下拉列表中选择最后一项即可（如有下级科目也需要同时按上级科目的科目类别进行修改）。"),
                                QStringLiteral("\r\n\r\n    对损益类科目，在科目类别列进行限定与非限定的区分后，程序在生成业务活动表时，可以自动按不同类别的损益收支，生成对应的限定性收支和非限定性收支数据。") + kShort);
    const QString income = QStringLiteral("损益类");
    struct Case { const char* name; int system; QString name5; QString category4; int hints; };
    const Case cases[] = {
        {"限定性 in the name", 10, QStringLiteral("限定性收入"), income, 1},
        {"非限定性 in the name", 10, QStringLiteral("非限定性收入"), income, 0},
        {"below a 限定性 account with a shorter code", 10, QStringLiteral("捐赠"), QStringLiteral("损益类（限定性）"), 1},
        {"both rules", 10, QStringLiteral("限定性捐赠"), QStringLiteral("损益类（限定性）"), 2},
        {"another system", 0, QStringLiteral("限定性收入"), QStringLiteral("损益类（限定性）"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A parent of 损益类（限定性） over a child of 损益类 draws no category finding of its own, because
        // the two count as one category. The last case, with no findings at all, depends on that.
        fresh(c.system, {{"1001", "库存现金"}, {"4101", "捐赠收入", 0, 0, c.category4}, {"410101", c.name5, 0, 0, income}});
        const std::vector<Finding> got = run();
        ASSERT_EQ(int(got.size()), c.hints);
        for (const Finding& f : got) EXPECT_EQ(f.text, hint);
    }
}

// Only X and Z are emptied; V keeps the 1 that a level-1 row gets by default. System 0 requires
// both columns, while systems 10 and 20 accept the row without them. The test says nothing about
// an empty V in those two systems.
TEST_F(ChartCheck, ReportLinesOfLevelOneRowsBySystem) {
    struct Case { int system; QStringList columns; };
    const Case cases[] = {{0, {"X", "Z"}}, {10, {}}, {20, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        fresh(c.system, {{"1001", "库存现金"}});
        book->cell(3, 24, CellValue());
        book->cell(3, 26, CellValue());
        QStringList got;
        // Takes the column letter out of the message: in "中第 3行 X列" the letter is the character
        // two places after the start of "行 ". The findings are compared in the order given, X
        // before Z.
        for (const Finding& f : run()) got << f.text.mid(f.text.indexOf(QStringLiteral("行 ")) + 2, 1);
        EXPECT_EQ(got, c.columns);
    }
}

// Each lower-level row is compared with the row directly above it. Under the structure 4-2-2-2-2-2
// a code of 4 digits is level 1, 6 digits level 2, 8 digits level 3 and 10 digits level 4. Moving
// down may take one level at a time, while moving up may skip levels, as from 1002010101 back to
// 100202.
TEST_F(ChartCheck, RowToRowTestsOfLowerLevelAccounts) {
    const QString cat = QStringLiteral("行 D列【科目类别】 与 上行科目类别不一致，请检查。同一一级科目下科目类别应相同。");
    // Hides the function step() inside this test body. run() is a member of the fixture and still
    // calls the function.
    const QString step = QStringLiteral("行 B列【科目级次】 与 上行科目级次顺序有问题，请检查。科目级次应该连续不可以间隔。");
    // t3 is for a row one level below the row above, t4 for two rows of the same level, and t5 for
    // a differing level-1 account in either case. 100201 below 1001 has 1002 as its parent, not
    // 1001, so t3 and t5 come together. 112201 below 100201 has the parent 1122 against 1002, so
    // t4 and t5 come together.
    const QString t3 = QStringLiteral("行 A列【科目编码】 与 上行科目的科目编码 的上下级关系有问题，请检查本行编码是否有录入错误。");
    const QString t4 = QStringLiteral("行 A列【科目编码】 与 上行科目的【科目编码】 的上级科目不一致，请检查本行编码是否有录入错误。");
    const QString t5 = QStringLiteral("行 A列【科目编码】 与 上行科目的【科目编码】 的一级科目不一致，请检查本行编码是否有录入错误。");
    struct Case {
        const char* name;
        std::vector<Acc> rows;
        std::vector<std::pair<int, QString>> findings;   // row, text after the row number
        int markedCol;
    };
    const Case cases[] = {
        {"100201 below 1002 passes", {{"1002", "银行存款"}, {"100201", "工行"}}, {}, 0},
        {"100201 below 1001: tests 3 and 5", {{"1001", "库存现金"}, {"100201", "工行"}}, {{4, t3}, {4, t5}}, 1},
        {"100202 below 100201 passes", {{"1002", "银行存款"}, {"100201", "工行"}, {"100202", "建行"}}, {}, 0},
        {"112201 below 100201: tests 4 and 5",
         {{"1002", "银行存款"}, {"100201", "工行"}, {"112201", "甲公司"}}, {{5, t4}, {5, t5}}, 1},
        {"a jump from level 1 to 3", {{"1002", "银行存款"}, {"10020101", "工行一部"}}, {{4, step}}, 2},
        {"a step back from 4 to 2 passes",
         {{"1002", "银行存款"}, {"100201", "工行"}, {"10020101", "一部"}, {"1002010101", "一组"}, {"100202", "建行"}}, {}, 0},
        {"a category change", {{"1002", "银行存款"}, {"100201", "工行", 0, 0, QStringLiteral("负债类")}}, {{4, cat}}, 4},
        {"损益类 and 损益类（限定性） are one category",
         {{"4101", "捐赠收入", 0, 0, QStringLiteral("损益类")}, {"410101", "甲", 0, 0, QStringLiteral("损益类（限定性）")}}, {}, 0},
        {"a level held as text that is no number", {{"1002", "银行存款"}, {"100201", "工行", 0, 0, QStringLiteral("资产类"), 2}}, {}, 0},
        {"a lower level in row 3 is reported once",
         {{"100201", "工行"}, {"100202", "建行"}},
         {{3, QStringLiteral("行 A列【科目编码】 上方没有所属的一级科目，科目设置表的第一个科目应为一级科目，请检查。")}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(0, c.rows);
        // This case is picked by the start of its name, so the two must change together. B4 can be
        // overwritten only once the chart exists, and its one expected finding is given here, not
        // in the table, where the list is empty.
        if (QString::fromUtf8(c.name).startsWith(QStringLiteral("a level held"))) {
            book->cell(4, 2, txt(QStringLiteral("二")));
            const std::vector<Finding> got = run();
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].text, info(4, step));
            continue;
        }
        const std::vector<Finding> got = run();
        // Equal sizes are needed before the loop indexes both lists, and before findings[0] is
        // read for the marked cell. Cases without findings carry a markedCol of 0 and skip that
        // last test.
        ASSERT_EQ(got.size(), c.findings.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, MessageKind::Information);
            EXPECT_EQ(got[i].text, info(c.findings[i].first, c.findings[i].second));
        }
        if (c.markedCol) {
            EXPECT_TRUE(yellow(chart(), c.findings[0].first, c.markedCol));
        }
    }
}

// A parent is compared with the sum of its direct children only. In the level-3 case row 3 holds
// 100 and its child row 4 holds 100, which agrees; row 4 against 70 + 20 = 90 does not, so row 4
// alone is reported. Had row 3 also taken in the level-3 rows, it would see 190 and be reported
// too. Each chart has level-1 openings that balance, which keeps the totals finding out of the
// lists.
TEST_F(ChartCheck, OpeningsRollUpToTheirDirectParents) {
    struct Case {
        const char* name;
        std::vector<Acc> rows;
        std::vector<int> reported;   // rows
    };
    const QString liab = QStringLiteral("负债类");
    const Case cases[] = {
        {"60 + 40 under 100", {{"1002", "银行存款", 100}, {"100201", "工行", 60}, {"100202", "建行", 40}, {"2001", "借款", 0, 100, liab}}, {}},
        {"60 + 30 under 100", {{"1002", "银行存款", 100}, {"100201", "工行", 60}, {"100202", "建行", 30}, {"2001", "借款", 0, 100, liab}}, {3}},
        {"signed nets",
         {{"1002", "银行存款", 100}, {"2001", "借款", 0, 150, liab}, {"200101", "甲", 0, 50, liab}, {"200102", "乙", 0, 100, liab}, {"1001", "现金", 50}},
         {}},
        {"a level-3 fault is reported at its level-2 row",
         {{"1002", "银行存款", 100}, {"100201", "工行", 100}, {"10020101", "一部", 70}, {"10020102", "二部", 20}, {"2001", "借款", 0, 100, liab}},
         {4}},
        {"a difference that vanishes at 2 decimals",
         {{"1002", "银行存款", 100.004}, {"100201", "工行", 100.001}, {"2001", "借款", 0, 100.004, liab}}, {}},
        {"a leaf and the last row are never compared", {{"1002", "银行存款", 5}, {"100201", "工行", 5}, {"2001", "借款", 0, 5, liab}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(0, c.rows);
        std::vector<int> got;
        for (const Finding& f : run()) {
            EXPECT_EQ(f.kind, MessageKind::Information);
            // Reads the row back from the text: of "第 4 行，…" what follows "第 " up to the next
            // blank is "4". A finding without that pattern gives 0, which matches no expected row.
            const int r = f.text.section(QStringLiteral("第 "), 1).section(QLatin1Char(' '), 0, 0).toInt();
            got.push_back(r);
            EXPECT_EQ(f.text, rollUp(r, text(chart(), r, 1), text(chart(), r, 3)));
            EXPECT_TRUE(yellow(chart(), r, 1) && yellow(chart(), r, 2));
        }
        EXPECT_EQ(got, c.reported);
    }
}

TEST_F(ChartCheck, RepeatedReportLinesBelowALevelOneAccountAreEmptied) {
    fresh(0, {{"1002", "银行存款", 100}, {"100201", "工行", 100}, {"2001", "借款", 0, 100, QStringLiteral("负债类")}});
    // Row 3 ends up with 5 in V and the default 1 in X and Z. Row 4, a level-2 account, gets no
    // report lines by default, so just the three values set below are compared with it.
    book->cell(3, 22, num(5));
    book->cell(4, 22, num(5));      // same as its level-1 account: emptied
    book->cell(4, 24, num(7));      // different: kept
    book->cell(4, 26, num(1));      // Z of 1002 is 1 too: emptied
    const std::vector<Finding> got = run();
    ASSERT_EQ(got.size(), 2u);
    // The V and Z texts differ slightly (自动清空 and 已自动清空), so each is written out in full rather
    // than built from one pattern.
    EXPECT_EQ(got[0].text, QStringLiteral("科目设置表第 4 行V列,明细科目所属报表行次，与一级科目相同时，不需要重复填写，自动清空。明细科目的报表行次默认自动按一级科目。"));
    EXPECT_EQ(got[1].text, QStringLiteral("科目设置表第 4 行Z列,明细科目所属报表行次，与一级科目相同时，不需要重复填写，已自动清空。明细科目的报表行次默认自动按一级科目。"));
    EXPECT_TRUE(chart().Cells(4, 22).Value().isEmpty());
    EXPECT_EQ(chart().Cells(4, 24).Value(), num(7));
    EXPECT_TRUE(chart().Cells(4, 26).Value().isEmpty());
    // The emptied cell is not marked: the step has already dealt with it and leaves nothing to
    // correct there.
    EXPECT_FALSE(yellow(chart(), 4, 22));
}

// The totals take level-1 rows only. The roll-up test above shows it: 100 with children of 60 and
// 40 passes against a credit of 100, although column P adds up to 200. A difference of 0.004 is
// let through here.
TEST_F(ChartCheck, TheLevelOneOpeningsMustBalance) {
    const QString liab = QStringLiteral("负债类");
    fresh(0, {{"1001", "现金", 100.004}, {"2001", "借款", 0, 100, liab}});
    EXPECT_TRUE(run().empty());

    fresh(0, {{"1001", "现金", 1500}, {"2001", "借款", 0, 500, liab}});
    const std::vector<Finding> got = run();
    ASSERT_EQ(got.size(), 1u);
    // 1500 - 500 gives the difference of 1,000.00; the three amounts are expected with thousands
    // separators and two decimals.
    EXPECT_EQ(got[0].text, QStringLiteral("  错误提示：\r\n\r\n发现科目设置表中 年初余额列：\r\n\r\nP列年初余额借方合计值为： 1,500.00 \r\n\r\n"
                                          "Q列年初余额贷方合计值为： 500.00 \r\n\r\n借贷方合计值不平，差额：  1,000.00 \r\n\r\n需要检查。"));
    EXPECT_TRUE(completed());
}

// These findings end the step for good: no completion message follows, unlike the Stop of the row
// walk above, after which it still comes.
TEST_F(ChartCheck, DuplicateCodesAndItemPairsEndTheStepWithoutCompletion) {
    struct Case { const char* name; QString first, second; bool duplicate; };
    // A leading apostrophe is this table's own sign for a text cell and is not written to the
    // sheet. Equal codes must match whether number or text, with a leading zero or with blanks
    // around them. Long codes must stay apart: as doubles, the two 20-digit codes would be the
    // same value, since neighbouring doubles of that size are 2048 apart.
    const Case cases[] = {
        {"a number and the same code as text", QStringLiteral("5101"), QStringLiteral("'5101"), true},
        {"a leading zero", QStringLiteral("5101"), QStringLiteral("'05101"), true},
        {"blanks around a text code", QStringLiteral("5101"), QStringLiteral("' 5101 "), true},
        {"16-digit codes one apart", QStringLiteral("'1234567890123456"), QStringLiteral("'1234567890123457"), false},
        {"20-digit codes one apart", QStringLiteral("'12345678901234567890"), QStringLiteral("'12345678901234567891"), false},
        {"a code with a letter", QStringLiteral("'5101A"), QStringLiteral("5101"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(0, {{"1001", "库存现金"}, {"1002", "银行存款"}, {"1003", "甲"}, {"1004", "乙"}, {"1005", "丙"}, {"1006", "丁"}, {"1007", "戊"}});
        // Strips the apostrophe and writes text, or else leaves the choice between number and text
        // to code(). "5101" thus becomes a number and "'05101" the text 05101.
        auto put = [&](int r, const QString& t) { book->cell(r, 1, t.startsWith('\'') ? txt(t.mid(1)) : code(t)); };
        put(5, c.first);
        put(9, c.second);
        const std::vector<Finding> got = run();
        // Only a Stop in first place counts as a duplicate. In the cases without one, the odd
        // codes may draw other findings, which are not looked at here.
        const bool stopped = !got.empty() && got[0].kind == MessageKind::Stop;
        EXPECT_EQ(stopped, c.duplicate);
        if (!c.duplicate) continue;
        EXPECT_EQ(got.size(), 1u);
        // The message names the code as row 9 shows it, not row 5. In the case with the leading
        // zero that is 05101, although row 5 holds 5101.
        EXPECT_EQ(got[0].text, QStringLiteral(" 错误提示：\r\n\r\n       科目设置表中科目代码： %1 在第 5 行和第 9 行有重复，请检查处理后重新运行数据检查过程。")
                                   .arg(text(chart(), 9, 1)));
        EXPECT_TRUE(yellow(chart(), 5, 1) && yellow(chart(), 9, 1));
        EXPECT_FALSE(completed());
    }

    // 项目核算科目期初余额表: the pair (1122, 101) twice
    fresh();
    // Starts hidden to show that a duplicate brings the sheet into view and leaves it visible, so
    // that the marked rows can be found. The chart is still the active sheet at the end.
    book->itemOpenings().setVisible(sheet::xlSheetHidden);
    // The pair is a number in row 5 and text in row 9, so the match must not depend on the cell
    // type, just as for the chart's codes. Row 7 in between has no account and must not count as
    // part of a pair.
    book->itemOpening(5, num(1122), num(101));
    book->itemOpening(7, CellValue(), num(101));    // no account: ignored
    book->itemOpening(9, txt(QStringLiteral("1122")), txt(QStringLiteral("101")));
    std::vector<Finding> got = run();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, QStringLiteral(" 错误提示：\r\n\r\n       <项目核算科目期初余额表> 中科目代码： 1122 及辅助核算项目代码 101 在第 5 行和第 9 行有重复，请检查处理后重新运行数据检查过程。"));
    // The whole entry is marked, columns A to F in both rows, not just the two code cells.
    for (int col = 1; col <= 6; ++col) EXPECT_TRUE(yellow(book->itemOpenings(), 5, col) && yellow(book->itemOpenings(), 9, col));
    EXPECT_FALSE(completed());
    EXPECT_EQ(book->wb->ActiveSheet(), &chart());
    EXPECT_EQ(book->itemOpenings().Visible(), sheet::xlSheetVisible);

    // two rows of one account without item codes are one pair; without a duplicate the
    // sheet is hidden again
    fresh();
    book->itemOpening(3, num(1122), CellValue());
    book->itemOpening(4, num(1122), CellValue());
    EXPECT_EQ(run().size(), 1u);
    fresh();
    book->itemOpenings().setVisible(sheet::xlSheetHidden);
    book->itemOpening(3, num(1122), num(101));
    book->itemOpening(4, num(1122), num(102));
    EXPECT_TRUE(run().empty());
    EXPECT_EQ(book->itemOpenings().Visible(), sheet::xlSheetHidden);
    // a book without the sheet skips the test
    fresh();
    book->wb->deleteSheet(&book->itemOpenings());
    EXPECT_TRUE(run().empty());
    EXPECT_TRUE(completed());
}

// A2 may carry more than the title: 科目代码 followed by a line break and the structure passes. The
// column finding needs both Z2 and AA2 to be off. In the third case Z2 is wrong, so passing rests
// on AA2, whose longer text must therefore be accepted.
TEST_F(ChartCheck, HeaderAndColumnTests) {
    const QString header = QStringLiteral("错误提示：当前科目设置表，第二行第一列位置内容不是【科目编码】或【科目代码】，请检查是否在【科目设置表】标题行之前插入或删除了行，如有请恢复原状。（标题行及之前位置禁止插入或删除行）");
    const QString columns = QStringLiteral("错误提示：请检查是否在列表中插入了列，如有请恢复原状。（科目设置表禁止插入或删除列）");
    struct Case { const char* name; CellValue a2, z2, aa2; QStringList messages; };
    const Case cases[] = {
        {"科目代码 passes", txt(QStringLiteral("科目代码\n4-2-2")), txt(QStringLiteral("归属报表项目3")), txt(QStringLiteral("科目说明")), {}},
        {"a code in A2", num(1001), txt(QStringLiteral("归属报表项目3")), txt(QStringLiteral("科目说明")), {header}},
        {"only Z2 moved", txt(QStringLiteral("科目编码")), txt(QStringLiteral("x")), txt(QStringLiteral("科目说明（是否已使用）")), {}},
        {"both moved", txt(QStringLiteral("科目编码")), CellValue(), CellValue(), {columns}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        book->cell(2, 1, c.a2);
        book->cell(2, 26, c.z2);
        book->cell(2, 27, c.aa2);
        QStringList got;
        for (const Finding& f : run()) got << f.text;
        EXPECT_EQ(got, c.messages);
    }
}

TEST_F(ChartCheck, WithoutTheChartTheStepSaysSo) {
    // The chart is gone from here on, so the test looks at the recorded messages only and must not
    // call chart().
    book->wb->deleteSheet(&book->chart());
    step(StepId::ChartCheck);
    EXPECT_EQ(rec.texts(MessageKind::Failure), QStringList{check::missingChartText()});
    EXPECT_FALSE(completed());
}

TEST_F(ChartCheck, TheStructureIsReadFromTheWorkbookNotFromWhatTheProgramLoadedBefore) {
    // the panel loads the structure before any account set is open: its tables are empty
    app::state().params.g_dicLevelDigits.clear();
    app::state().params.g_dicLevelNumber.clear();
    EXPECT_TRUE(run().empty());
    // Read after the check and before the repair, so the comparison at the end covers what the
    // repair does to A2.
    const QString header = text(chart(), 2, 1);
    // the check writes no header of its own
    rec.all.clear();
    step(StepId::ChartRepair);
    // The repair, too, has to know the account levels to set this indent, although the tables were
    // emptied at the start of the test.
    EXPECT_EQ(chart().Cells(5, 3).IndentLevel(), 1);
    EXPECT_EQ(text(chart(), 2, 1), header);
}
