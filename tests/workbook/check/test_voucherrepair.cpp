// 格式修复2 on small voucher sheets: the default-header rule, the header in row 3, the trimming
// of surplus rows (never a row with text in A-D), the table, fills, borders, bands and column
// U, typed dates and blanks; a second run changes nothing; a missing or locked sheet.

#include "voucherbook.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "workbook/check/frame.h"
#include "workbook/check/runners.h"
#include "sheetlayout/layout.h"
#include "workbook/vouchers/bands.h"
#include "support/test_env.h"
#include "tests/platform/sheet/fixture.h"

using namespace checktest;
using check::MessageKind;
using check::StepId;
using sheet::CellValue;

namespace {

// The comparison is on the complete list of completion messages, so a run that reports twice, or
// with different wording, fails as well.
const QString kDone = QStringLiteral("完成检查，如有其他问题提示，请按提示处理，没有问题提示说明未发现问题。");

// Fixture with a fresh book, its chart of accounts in place, for each test. The book is owned here
// and released before the base class tears down, the reverse of the order in SetUp.
struct VoucherRepair : CheckTest {
    std::unique_ptr<Book> book;
    void SetUp() override {
        CheckTest::SetUp();
        registerBands();
        book = std::make_unique<Book>();
        voucherChart(*book);
    }
    void TearDown() override {
        book.reset();
        CheckTest::TearDown();
    }
    // Asks the book again on each call instead of keeping a reference, because a test may close
    // the workbook and put another one in book->wb.
    sheet::Worksheet& v() const { return book->vouchers(); }
    void run() { step(StepId::VoucherRepair); }
    // Needs both a fill and the band colour; a cell with some other mark is neither banded nor
    // plain.
    bool banded(int r, int c = 1) const {
        const sheet::Interior in = v().Cells(r, c).Interior();
        return in.ColorIndex() != sheet::xlColorIndexNone && in.Color() == vouchers::kBandFill;
    }
    bool plain(int r, int c = 1) const { return v().Cells(r, c).Interior().ColorIndex() == sheet::xlColorIndexNone; }
};

// Everything the repair may change: values, formulas, fills and the table.
QStringList snapshot(sheet::Worksheet& ws) {
    QStringList out;
    // The row count serves as the number of the last row, which holds as long as the used range
    // begins in row 1. Borders are not recorded; the table test checks them directly.
    const int rows = ws.UsedRange().RowsCount();
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= layout::vcFormatFlag; ++c) {
            const sheet::Range cell = ws.Cells(r, c);
            // The entry starts with "row,column:", so a test can pick out one cell by its prefix.
            // Reading the formula instead of the value lets a changed formula show even where its
            // result stays the same.
            out << QStringLiteral("%1,%2:%3|%4|%5").arg(r).arg(c).arg(cell.Formula()).arg(cell.Interior().Color()).arg(cell.NumberFormat());
        }
    // Table lines follow the cells and hold just the first and last row of the table, not its
    // columns.
    for (const auto& t : ws.ListObjects()) out << QStringLiteral("table %1:%2").arg(t.ref.r1).arg(t.ref.r2);
    return out;
}

// The lines of two snapshots that differ.
std::string differences(const QStringList& now, const QStringList& before) {
    QStringList out;
    // Runs to the end of the longer list and treats a missing entry as empty. Each row adds the
    // same number of entries, so a position names the same cell in both snapshots; when the row
    // counts differ, it is the table lines that shift. An empty result means the snapshots are
    // equal.
    for (int i = 0; i < std::max(now.size(), before.size()); ++i) {
        const QString a = i < now.size() ? now[i] : QString(), b = i < before.size() ? before[i] : QString();
        if (a != b) out << QStringLiteral("now %1, before %2").arg(a, b);
    }
    return out.join(QLatin1Char('\n')).toStdString();
}

} // namespace

// The first case leaves the sheet alone and expects the default header. The other five each spoil
// one condition: A1 holding text, B3 filled, C3 not a number, D3 a number, A3 showing a year. One
// failed condition is enough to keep the header as typed.
TEST_F(VoucherRepair, TheDefaultHeaderComesBackOnlyWhenRowThreeLooksLikeALine) {
    struct Case {
        const char* name;
        std::function<void(sheet::Worksheet&)> change;
        bool rewritten;
    } const cases[] = {
        {"a line in row 3", [](sheet::Worksheet&) {}, true},
        {"A1 empty (counts as numeric)", [](sheet::Worksheet& ws) { ws.Cells(1, 1).ClearContents(); }, false},
        {"B3 empty", [](sheet::Worksheet& ws) { ws.Cells(3, 2).ClearContents(); }, false},
        {"C3 a number", [](sheet::Worksheet& ws) { ws.Cells(3, 3).setValue(7.0); }, false},
        {"D3 no number", [](sheet::Worksheet& ws) { ws.Cells(3, 4).setValue(txt(QStringLiteral("现金"))); }, false},
        {"A3 no year", [](sheet::Worksheet& ws) { ws.Cells(3, 1).setValue(txt(QStringLiteral("三月五日"))); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case on a new book, since the repair changes the sheet. Tearing down first
        // keeps the calls paired: this ends the fixture the framework set up, and the last SetUp
        // is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        putLines(*book, twoVouchers());
        // A marker with its own number goes into each header cell, so a kept header can be told
        // from a rewritten one. Columns 1, 14 and 21 are sampled below to catch a header rewritten
        // in part.
        for (int col = 1; col <= layout::vcFormatFlag; ++col) v().Cells(2, col).setValue(txt(QStringLiteral("列%1").arg(col)));
        c.change(v());
        run();
        EXPECT_EQ(text(v(), 2, 1), c.rewritten ? QStringLiteral("年-月-日") : QStringLiteral("列1"));
        // The default title of column 14 spans two lines, and its CR LF pair has to come back
        // exactly.
        EXPECT_EQ(v().Cells(2, 14).Value().asText(), c.rewritten ? QStringLiteral("核算项目2\r\n（暂不用）") : QStringLiteral("列14"));
        EXPECT_EQ(text(v(), 2, 21), c.rewritten ? QStringLiteral("格式标识") : QStringLiteral("列21"));
    }
}

TEST_F(VoucherRepair, AHeaderInRowThreeLosesOnlyItsErrorTextsAndIsReported) {
    const QStringList headers = layout::voucherHeaders();
    for (int col = 1; col <= headers.size(); ++col) v().Cells(3, col).setValue(txt(headers[col - 1]));
    // With the header in row 3 the lines start in row 4, so row 5, spoiled next, is the second
    // line.
    putLines(*book, twoVouchers(), 4);
    v().Cells(5, 3).setValue(txt(QStringLiteral("#REF!")));
    const QStringList before = snapshot(v());
    run();
    // The repair stops with one message and no completion, yet the error text in C5 is already
    // gone by then: the cleaning comes before the header test.
    ASSERT_EQ(rec.count(MessageKind::Stop), 1);
    EXPECT_TRUE(rec.texts(MessageKind::Stop).front().startsWith(QStringLiteral("错误提示：请检查是否在标题行之前插入了行，如有请恢复原状。\r\n\r\n凭证表中标题行的正确位置应该是第二行")));
    EXPECT_EQ(rec.count(MessageKind::Completion), 0);
    EXPECT_TRUE(v().Cells(5, 3).Value().isEmpty());
    QStringList after = snapshot(v());
    EXPECT_EQ(after.size(), before.size());
    // The size check above does not end the test, so the loop is bounded by the shorter list. The
    // prefix "5,3:" leaves out C5 alone; "15,3:" does not begin with it.
    for (int i = 0; i < std::min(after.size(), before.size()); ++i)
        if (!before[i].startsWith(QStringLiteral("5,3:"))) {
            EXPECT_EQ(after[i], before[i]);
        }
}

// In all three cases the used range must end five rows below the last line. For 2,500 lines that
// is row 2507, last being 2502. With the gap, rows 2503 to 2602 and on to 3102 stay empty, the
// later lines fill 3103 to 3110, and the sheet ends in row 3115. The short sheet has 900 lines and
// ends in row 907.
TEST_F(VoucherRepair, SurplusRowsGoButNoRowWithTextInAToD) {
    struct Case {
        const char* name;
        int gapLines;   // lines after a gap of 600 rows
        int strayTo;    // stray content beyond D down to this row
    } const cases[] = {{"2,500 lines, stray content to row 60,000", 0, 60000},
                       {"a 600-row gap keeps the later lines", 8, 60000},
                       {"a short sheet is not probed", 0, 1500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const bool longSheet = c.strayTo > 2000;
        const int lines = longSheet ? 2500 : 900;
        sheet::Block b(lines, 7);
        for (int i = 1; i <= lines; ++i) {
            b(i, 1) = num(45721 + i / 200);   // March 2025 onwards
            b(i, 2) = txt(QStringLiteral("记-%1").arg((i + 1) / 2));
            b(i, 3) = txt(QStringLiteral("摘要"));
            b(i, 4) = num(i % 2 ? 1001 : 100201);
            b(i, 5) = txt(QStringLiteral("库存现金"));
            b(i, i % 2 ? 6 : 7) = num(10);
        }
        v().Cells(3, 1).Resize(lines, 7).setValues(b);
        int last = lines + 2;
        if (c.gapLines) {
            // Leaves exactly 600 empty rows: with last at 2502 the later lines begin in row 3103.
            // A trim that took the first long gap for the end of the data would lose them.
            const int first = last + 601;
            putLines(*book, std::vector<Ln>(std::size_t(c.gapLines), Ln{"2025-12-01", "记-9000", "1001", 1, 1}), first);
            last = first + c.gapLines - 1;
        }
        // The step of 997 changes the last digit of the row each time, so the stray texts wander
        // over columns 8 to 17 and stay clear of A-D. In the short case just row 932 is hit before
        // the text in row 1500.
        for (int r = last + 30; r <= c.strayTo; r += 997) v().Cells(r, 8 + r % 10).setValue(txt(QStringLiteral("x")));
        v().Cells(c.strayTo, 12).setValue(txt(QStringLiteral("x")));
        run();
        EXPECT_EQ(rec.count(MessageKind::Failure), 0) << answers.lastMessage().toStdString();
        EXPECT_EQ(v().UsedRange().RowsCount(), last + 5);
        EXPECT_FALSE(v().Cells(last, 4).Value().isEmpty());
        if (c.gapLines) {
            EXPECT_EQ(text(v(), last - c.gapLines + 1, 2), QStringLiteral("记-9000"));
        }
        EXPECT_TRUE(v().Cells(last + 6, 12).Value().isEmpty());
    }
}

// A check with nothing to repair writes no sheet anew: a long voucher sheet checked once and
// saved (its last line two rows short of a thousand, so that the trim's probe meets the five
// formatted rows under it) keeps every sheet part as stored through a second one-click check,
// which says what the first one said.
TEST_F(VoucherRepair, ASecondCheckLeavesEverySheetAsStored) {
    const int lines = 2996;   // rows 3-2998, every voucher balanced
    sheet::Block b(lines, 7);
    for (int i = 1; i <= lines; ++i) {
        b(i, 1) = num(45721 + i / 200);
        b(i, 2) = txt(QStringLiteral("记-%1").arg((i + 1) / 2));
        b(i, 3) = txt(QStringLiteral("摘要"));
        b(i, 4) = num(i % 2 ? 1001 : 100201);
        b(i, 5) = txt(i % 2 ? QStringLiteral("库存现金") : QStringLiteral("银行存款"));
        b(i, i % 2 ? 6 : 7) = num(10);
    }
    v().Cells(3, 1).Resize(lines, 7).setValues(b);
    zt::test::ScratchDir dir;
    const QString first = dir.file(QStringLiteral("first.xlsx")), src = dir.file(QStringLiteral("src.xlsx")),
                  out = dir.file(QStringLiteral("out.xlsx"));
    chain(check::oneClickSteps());
    // Kept to compare with the second check, which has to give the same messages in the same
    // order.
    const QStringList said = answers.messages();
    ASSERT_EQ(rec.count(MessageKind::Failure), 0) << answers.lastMessage().toStdString();
    book->wb->SaveAs(first);
    sheettest::repack(first, src);
    sheet::Workbook* again = openBook(src);
    ASSERT_TRUE(again);
    answers.clear();
    chain(check::oneClickSteps());
    EXPECT_EQ(answers.messages(), said);
    again->SaveAs(out);
    int sheets = 0;
    for (const QString& part : sheettest::zipNames(src)) {
        // The prefix takes the sheet parts themselves and passes over their relationship files,
        // which lie in a _rels folder.
        if (!part.startsWith(QLatin1String("xl/worksheets/sheet"))) continue;
        ++sheets;
        // Compared inside EXPECT_TRUE, a mismatch prints the name of the part instead of the
        // contents of both.
        EXPECT_TRUE(sheettest::readZipEntry(out, part, true) == sheettest::readZipEntry(src, part, true)) << part.toStdString();
    }
    // Without this floor the test would pass with nothing compared if no part name matched the
    // prefix.
    EXPECT_GE(sheets, 5);
}

// The last line has no date in column A, but its voucher number and code still make it a line. The
// trim must therefore count its five spare rows from here, not from the last dated row.
TEST_F(VoucherRepair, ADatelessLastLineStays) {
    std::vector<Ln> lines = twoVouchers();
    lines.push_back({"", "记-3", "1001", 5, 0});
    const int last = putLines(*book, lines);
    run();
    EXPECT_EQ(text(v(), last, 2), QStringLiteral("记-3"));
    EXPECT_EQ(v().UsedRange().RowsCount(), last + 5);
    // and the check says what is missing
    rec.all.clear();
    // The repair leaves the empty date alone; naming it to the user is the job of this later step.
    step(StepId::VoucherCheck);
    ASSERT_FALSE(rec.findings().isEmpty());
    EXPECT_TRUE(rec.findings().front().startsWith(QStringLiteral("    发现 凭证表 中第 %1行 A列【年-月-日】为空白").arg(last)));
}

TEST_F(VoucherRepair, DatesBlanksBandsColumnUTableAndFormats) {
    // The table covers the header and a single line, so the repair has to stretch it to row last +
    // 5.
    v().addTable(QStringLiteral("表1"), v().RangeA1(QStringLiteral("A2:U3")));   // a fresh template's short table
    std::vector<Ln> lines = twoVouchers();
    lines.push_back({"", "记-3", "1001", 0, 0});
    lines.push_back({"", "记-3", "5001", 0, 0});
    const int last = putLines(*book, lines);
    // Two typed forms of one day, with and without the weekday. Both must become real dates shown
    // as 2025-03-09, with the month and day padded.
    v().Cells(7, 1).setValue(txt(QStringLiteral("2025.3.9 星期日")));
    v().Cells(8, 1).setValue(txt(QStringLiteral("2025.3.9")));
    // A blank inside an amount and, in column 17, one in front of a number: "1 000" must turn into
    // the number 1000 and " 11" into 11.
    v().Cells(7, 6).setValue(txt(QStringLiteral("1 000")));
    v().Cells(8, 7).setValue(txt(QStringLiteral("1 000")));
    v().Cells(8, 17).setValue(txt(QStringLiteral(" 11")));
    v().Cells(5, 21).setValue(txt(QStringLiteral("乱写")));             // U typed over
    v().Cells(4, 9).Interior().setColor(65535);                        // an old mark
    // This mark lies in the spare rows under the last line, which the repair has to clear of fills
    // too.
    v().Cells(last + 3, 2).Interior().setColor(255);
    run();
    EXPECT_EQ(rec.texts(MessageKind::Completion), QStringList{kDone});
    // dates and blanks
    for (int r : {7, 8}) {
        EXPECT_TRUE(v().Cells(r, 1).IsDate()) << r;
        EXPECT_EQ(v().Cells(r, 1).Text(), QStringLiteral("2025-03-09")) << r;
    }
    EXPECT_EQ(v().Cells(7, 6).Value(), num(1000));
    EXPECT_EQ(v().Cells(8, 7).Value(), num(1000));
    EXPECT_EQ(v().Cells(8, 17).Value(), num(11));
    // column U: 1, then the band formula on every line
    EXPECT_EQ(v().Cells(3, 21).Value(), num(1));
    for (int r = 4; r <= last; ++r) EXPECT_EQ(v().Cells(r, 21).Formula(), layout::voucherBandFormula(r)) << r;
    // The sign in column U goes with the band: row 3 holds 1 and stays plain, row 6 gives -1 and
    // is banded.
    EXPECT_EQ(v().Cells(6, 21).Value(), num(-1));
    // every second voucher banded, nothing else filled
    EXPECT_TRUE(plain(3));
    EXPECT_TRUE(plain(4, 9));
    EXPECT_TRUE(banded(5));
    EXPECT_TRUE(banded(6, 21));
    EXPECT_TRUE(plain(7));
    EXPECT_TRUE(plain(8, 15));
    EXPECT_TRUE(plain(last + 3, 2));
    // below the table the whole sheet's reset fill is white, not the theme's dark text colour
    for (int r : {last + 6, last + 200}) EXPECT_EQ(v().Cells(r, 3).Interior().Color(), 0xFFFFFF) << r;
    EXPECT_EQ(v().Cells(1, 5).Interior().Color(), 15773696);
    EXPECT_EQ(v().Cells(2, 21).Interior().Color(), 5296274);
    // the table and its borders: thin, the title's blue (the colour's top byte dropped)
    ASSERT_EQ(v().ListObjects().size(), 1u);
    EXPECT_EQ(v().ListObjects()[0].ref.r1, 2);
    EXPECT_EQ(v().ListObjects()[0].ref.r2, last + 5);
    EXPECT_EQ(v().ListObjects()[0].ref.c2, 21);
    for (int index : {sheet::xlEdgeTop, sheet::xlInsideHorizontal, sheet::xlInsideVertical, sheet::xlEdgeBottom}) {
        // The range runs from the header through the five spare rows, the same extent as the
        // table; the row below it must have no line.
        const sheet::Border b = v().RangeOf(v().Cells(2, 1), v().Cells(last + 5, 21)).Borders(index);
        EXPECT_EQ(b.LineStyle(), sheet::xlContinuous) << index;
        EXPECT_EQ(b.Weight(), sheet::xlThin) << index;
        EXPECT_EQ(b.Color(), 15773696) << index;
    }
    EXPECT_EQ(v().Cells(last + 6, 3).Borders(sheet::xlEdgeBottom).LineStyle(), sheet::xlLineStyleNone);
    // number formats
    EXPECT_EQ(v().Cells(3, 6).NumberFormat(), QStringLiteral("#,##0.00_ "));
    EXPECT_EQ(v().Cells(3, 12).NumberFormat(), QStringLiteral("#,##0.00_ "));
    // Unlike the two-decimal columns 6 and 12, column 10 shows four decimals and a dash for zero.
    EXPECT_EQ(v().Cells(3, 10).NumberFormat(), QStringLiteral("_ * #,##0.0000_ ;_ * -#,##0.0000_ ;_ * \"-\"??_ ;_ @_ "));

    // a second run finds everything in shape
    const QStringList once = snapshot(v());
    run();
    EXPECT_EQ(differences(snapshot(v()), once), "");
}

// A book read from a file holds a filled column U as one shared group, judged by the group
// once: a group in shape stays as it is, a group filled one row off is rewritten, and so is a
// line typed over inside a group.
TEST_F(VoucherRepair, ColumnUReadAsASharedGroupIsJudgedAsItsCellsAre) {
    // Two lines to a voucher make 80 lines. The date moves from March to April after voucher 20,
    // so the column is also judged across a change of month.
    constexpr int kVouchers = 40;
    std::vector<Ln> lines;
    for (int k = 1; k <= kVouchers; ++k)
        for (const char* code : {"1001", "5602"})
            lines.push_back({k <= kVouchers / 2 ? "2025-03-05" : "2025-04-02", QStringLiteral("记-%1").arg(k).toUtf8().constData(), code, 10, 0});
    const int last = putLines(*book, lines);
    zt::test::ScratchDir dir;
    // Saves the book and reads it back, since it is reading from a file that yields the shared
    // group. The new workbook must be attached and its code structure loaded again before the next
    // step runs.
    auto reopen = [&](const QString& name) {
        const QString path = dir.file(name);
        book->wb->SaveAs(path);
        book->wb->Close(false);
        book->wb = app::spreadsheetApplication().Open(path);
        app::attachWorkbook(book->wb);
        app::LoadCodeStructure(*book->wb);
    };
    run();                                   // column U filled as the repair fills it
    const QStringList repaired = snapshot(v());
    enum class Spoil { None, OneRowOff, TypedOver };
    // The cases share one book on purpose: each ends by proving that the sheet equals the repaired
    // snapshot, which is the state the next one starts from.
    for (Spoil spoil : {Spoil::None, Spoil::OneRowOff, Spoil::TypedOver}) {
        SCOPED_TRACE(int(spoil));
        if (spoil == Spoil::OneRowOff) {
            // Row 5 receives the formula meant for row 4 and is filled down, so row 6 holds the
            // one for row 5, and so on. This is done before saving, so that the file itself
            // carries the shifted group.
            v().Cells(5, 21).setFormula(layout::voucherBandFormula(4));
            v().Cells(5, 21).AutoFill(v().RangeOf(v().Cells(5, 21), v().Cells(last, 21)), sheet::xlFillValues);
        }
        reopen(QStringLiteral("book%1.xlsx").arg(int(spoil)));
        // Guards the premise: if the column were not held as a shared group after reading, the
        // checks below would pass without testing the group's judgement.
        ASSERT_NE(v().sharedMasterOf(last - 1, 21), nullptr);
        // Typed after reopening, so the text breaks into a group already in memory. Row 40 lies
        // well inside it.
        if (spoil == Spoil::TypedOver) v().Cells(40, 21).setValue(txt(QStringLiteral("乱写")));
        run();
        for (int r = 4; r <= last; ++r) ASSERT_EQ(v().Cells(r, 21).Formula(), layout::voucherBandFormula(r)) << r;
        EXPECT_EQ(differences(snapshot(v()), repaired), "");
    }
}

TEST_F(VoucherRepair, AMissingOrLockedSheetIsNamedAndNothingChanges) {
    putLines(*book, twoVouchers());
    v().Protect(QStringLiteral("x"));   // locked by someone else, not through the settings
    // Taken after the sheet is locked, so it shows the state the refused repair must leave behind.
    const QStringList before = snapshot(v());
    run();
    ASSERT_EQ(rec.count(MessageKind::Failure), 1);
    EXPECT_TRUE(rec.texts(MessageKind::Failure).front().contains(QStringLiteral("凭证表 工作表处于保护状态")));
    EXPECT_EQ(rec.count(MessageKind::Completion), 0);
    EXPECT_EQ(differences(snapshot(v()), before), "");

    // Drops the first failure, so that the list below can be compared as holding the missing-sheet
    // message alone.
    rec.all.clear();
    v().Unprotect(QStringLiteral("x"));
    v().setName(QStringLiteral("凭证"));
    run();
    EXPECT_EQ(rec.texts(MessageKind::Failure),
              QStringList{QStringLiteral("错误提示：  在当前excel账套文件中未找到 凭证表 工作表，请检查确认是否修改了工作表名称或删除了此表。此表不可以删除或修改名称，如果有修改请恢复。")});
    EXPECT_EQ(rec.count(MessageKind::Completion), 0);
}

// A band on row 5 proves that the repair could write, and the protection found afterwards proves
// that it was put back. The sheet locked directly in the test above is refused instead.
TEST_F(VoucherRepair, AVoucherSheetProtectedThroughTheSettingsIsRepairedAndProtectedAgain) {
    putLines(*book, twoVouchers());
    book->protectVouchers(QStringLiteral("1234"));
    run();
    EXPECT_EQ(rec.texts(MessageKind::Completion), QStringList{kDone});
    EXPECT_TRUE(banded(5));
    EXPECT_TRUE(v().ProtectContents());
}
