// 平衡检查: the tolerance on amounts read as their cells show them, the report of the topmost
// unbalanced voucher with the count of the others, the completion only when nothing was found,
// vouchers under empty dates, a missing sheet and batch mode. The workbook's
// PrecisionAsDisplayed is never touched and no stored amount changes.

#include "voucherbook.h"

#include "app/core/appstate.h"
#include "platform/sheet/model.h"
#include "workbook/check/frame.h"
#include "workbook/check/rules.h"
#include "workbook/check/runners.h"
#include "sheetlayout/layout.h"

using namespace checktest;
using check::MessageKind;
using check::StepId;
using sheet::CellValue;

namespace {

const QString kDone = QStringLiteral("完成检查，未发现问题。");

QString report(int row, int others = 0) {
    QString t = QStringLiteral("     错误提示： 发现 凭证表 第 %1 行 所在的凭证组可能借贷不平，请检查确认。").arg(row);
    if (others)
        t += QStringLiteral("    \r\n \r\n     另外还有其他 %1 处有借贷不平问题，请先检查处理以上位置后再重新运行本过程。\r\n\r\n  ").arg(others);
    return t;
}

struct BalanceCheck : CheckTest {
    std::unique_ptr<Book> book;
    void fresh() {
        book.reset();
        resetAll();
        rec.all.clear();
        answers.clear();
        book = std::make_unique<Book>();
        voucherChart(*book);
    }
    void SetUp() override {
        CheckTest::SetUp();
        fresh();
    }
    void TearDown() override {
        book.reset();
        CheckTest::TearDown();
    }
    sheet::Worksheet& v() const { return book->vouchers(); }
    void run() { step(StepId::BalanceCheck); }
};

} // namespace

TEST_F(BalanceCheck, TheToleranceOnAmountsAsShown) {
    struct T { const char* name; double debit; const char* format; bool balanced; } const cases[] = {
        {"0.001 against 0 passes", 0.001, "General", true},
        {"0.0011 against 0", 0.0011, "General", false},
        {"100.001 against 100", 100.001, "General", false},
        {"100.004 shown as 100.00", 100.004, "#,##0.00_ ", true},
        {"100.006 shown as 100.01", 100.006, "#,##0.00_ ", false},
    };
    for (const T& t : cases) {
        SCOPED_TRACE(t.name);
        fresh();
        const bool againstZero = t.debit < 1;
        putLines(*book, {{"2025-03-05", "记-1", "1001", 1, 1}, {"2025-03-06", "记-2", "1001", t.debit, 0},
                         {"2025-03-06", "记-2", "5001", 0, againstZero ? 0.0 : 100.0}});
        v().Cells(4, 6).setNumberFormat(QString::fromUtf8(t.format));
        v().Cells(5, 7).setNumberFormat(QString::fromUtf8(t.format));
        run();
        if (t.balanced) {
            EXPECT_EQ(rec.texts(MessageKind::Completion), QStringList{kDone});
            EXPECT_TRUE(rec.findings().isEmpty());
        } else {
            EXPECT_EQ(rec.findings(), QStringList{report(4)});
            EXPECT_EQ(rec.count(MessageKind::Completion), 0);
            EXPECT_TRUE(yellow(v(), 4, 6));
        }
        EXPECT_DOUBLE_EQ(v().Cells(4, 6).Value2().asNumber(), t.debit);   // stored as it was
        EXPECT_FALSE(book->wb->PrecisionAsDisplayed());
    }
}

TEST_F(BalanceCheck, TheTopmostIsReportedWithTheOthersAndNoCompletionFollows) {
    // vouchers of two lines from row 3; those starting at rows 11, 21 and 31 are off by one
    std::vector<Ln> lines;
    for (int i = 0; i < 16; ++i) {
        const QByteArray n = QStringLiteral("记-%1").arg(i + 1).toUtf8();
        const int first = 3 + 2 * i;
        const bool off = first == 11 || first == 21 || first == 31;
        lines.push_back({"2025-03-05", n.constData(), "1001", 10, 0});
        lines.push_back({"2025-03-05", n.constData(), "5001", 0, off ? 9.0 : 10.0});
        lines.back().number = QString::fromUtf8(n);
        lines[lines.size() - 2].number = QString::fromUtf8(n);
    }
    putLines(*book, lines);
    run();
    EXPECT_EQ(rec.findings(), QStringList{report(11, 2)});
    EXPECT_TRUE(yellow(v(), 11, 6) && yellow(v(), 21, 6) && yellow(v(), 31, 6));
    EXPECT_FALSE(yellow(v(), 13, 6));
    EXPECT_EQ(v().Parent()->Parent()->Selection().Address(false, false), QStringLiteral("C11"));
    EXPECT_EQ(rec.count(MessageKind::Completion), 0);

    // in batch mode the same findings, and never a completion
    rec.all.clear();
    chain({StepId::BalanceCheck}, {});
    EXPECT_EQ(rec.findings(), QStringList{report(11, 2)});
    EXPECT_EQ(rec.count(MessageKind::Completion), 0);
}

TEST_F(BalanceCheck, RowThreeHasAMessageOfItsOwn) {
    std::vector<Ln> lines = {{"2025-03-05", "记-1", "1001", 10, 0}};
    for (int i = 0; i < 18; ++i) lines.push_back({"2025-03-06", "记-2", "5001", 0, i == 0 ? 5.0 : 0.0});
    putLines(*book, lines);   // 记-1 (row 3) alone off; 记-2 from row 4 off by 5
    run();
    EXPECT_EQ(rec.findings(), QStringList({QStringLiteral("错误提示： 发现 凭证表 第三行 所在的凭证组可能借贷不平，请检查确认。"), report(4)}));
    EXPECT_TRUE(yellow(v(), 3, 6) && yellow(v(), 4, 6));
}

TEST_F(BalanceCheck, EmptyDatesStartVouchersAndTheTopmostIsAlwaysTested) {
    // a line under an empty-dated line starts a voucher, even in December with the same number
    putLines(*book, {{"2024-12-01", "记-1", "1001", 100, 0}, {"", "记-1", "", 0, 0}, {"2024-12-02", "记-1", "5001", 0, 100}});
    run();
    EXPECT_EQ(rec.findings(), QStringList({QStringLiteral("错误提示： 发现 凭证表 第三行 所在的凭证组可能借贷不平，请检查确认。"), report(5)}));

    // A3 empty: the voucher from row 4 is tested and counted
    fresh();
    putLines(*book, {{"", "记-1", "1001", 0, 0}, {"2025-03-05", "记-2", "1001", 10, 0}, {"2025-03-05", "记-2", "5001", 0, 7}});
    run();
    EXPECT_EQ(rec.findings(), QStringList{report(4)});
}

TEST_F(BalanceCheck, NoLinesAndAMissingSheet) {
    run();
    EXPECT_EQ(rec.texts(MessageKind::Completion), QStringList{kDone});

    rec.all.clear();
    v().setName(QStringLiteral("凭证"));
    run();
    ASSERT_EQ(rec.count(MessageKind::Failure), 1);
    EXPECT_TRUE(rec.texts(MessageKind::Failure).front().contains(QStringLiteral("未找到 凭证表 工作表")));
    const sheet::Application& xl = *book->wb->Parent();
    EXPECT_TRUE(xl.DisplayAlerts && xl.EnableEvents && xl.ScreenUpdating);
}

// A long sheet is walked in chunks of rows: a voucher across a chunk's edge, one that covers a
// whole chunk, a line under an empty date and the last voucher are judged as by one walk, and
// the amounts are those the cells show.
TEST_F(BalanceCheck, VouchersAcrossTheChunksOfALongSheet) {
    const int last = putManyLines(*book, 100000);
    auto number = [&](int from, int to, const QString& n) {
        for (int r = from; r <= to; ++r) v().Cells(r, 2).setValue(txt(n));
    };
    auto add = [&](int r, int c, double x) { v().Cells(r, c).setValue(v().Cells(r, c).Value().asNumber() + x); };
    add(10, 7, 1);                                    // 记-4, rows 9-10
    number(32771, 32772, QStringLiteral("记-16384"));  // rows 32769-32772 across an edge, balanced
    add(32771, 6, 0.004);                             // shown as it was
    v().Cells(32771, 6).setNumberFormat(QStringLiteral("0.00"));
    v().Cells(50001, 1).ClearContents();              // 记-25000 keeps only its credit line
    number(65539, 65540, QStringLiteral("记-32768"));  // rows 65537-65540 across an edge
    add(65540, 7, 0.5);
    number(65541, 98400, QStringLiteral("记-9"));      // covers the chunk of rows 65539-98306
    add(80000, 6, 0.01);
    add(last, 7, 1);
    EXPECT_EQ(check::unbalancedVoucherRows(v()), (std::vector<int>{last - 1, 65541, 65537, 50002, 9}));
    run();
    EXPECT_EQ(rec.findings(), QStringList{report(9, 4)});
    for (int r : {last - 1, 65541, 65537, 50002, 9}) EXPECT_TRUE(yellow(v(), r, 6)) << r;
    EXPECT_FALSE(yellow(v(), 32769, 6));
}
