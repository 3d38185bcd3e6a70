// Summary and voucher templates on new account sets: the period variables, the summary
// checks and writes (rows found by their number and text as bound values), the template
// list, preview rows, the write into the entry grid and the save from a grid or a stored
// voucher.

#include "database/vouchers/query.h"
#include "database/vouchers/templates.h"
#include "fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace dbvoucherstest;
using dbvouchers::Summary;
using dbvouchers::TemplateLine;

// Each case feeds a voucher date and a text to bianliangtihuan. The step back runs over the year's
// end: for 2024-01-15 the month before is 上年12月份 and the quarter before is 上年四季度. For 2024-03-31
// the month before is simply 2月份, although February has no 31st.
TEST(PeriodVariables, MonthAndQuarterOfTheVoucherDate) {
    const QString all = QStringLiteral("（x）月份|（x-1）月份|（x）季度|（x-1）季度");
    struct Case {
        const char* date;
        const char* text;
        const char* expected;
    };
    // Months come out as digits, quarters as Chinese numerals. Dates need no leading zeros:
    // 2024-5-1 lies in 二季度. A variable counts only when spelled exactly, with full-width brackets
    // and a small x.
    const Case cases[] = {
        {"2024-01-15", "支付（x-1）月份工资", "支付上年12月份工资"},
        {"2024-01-15", "（x-1）季度增值税", "上年四季度增值税"},
        {"2024-03-31", "（x）月份|（x-1）月份|（x）季度|（x-1）季度", "3月份|2月份|一季度|上年四季度"},
        {"2024-10-08", "（x）季度|（x-1）季度", "四季度|三季度"},
        {"2024-5-1", "（x）季度|（x-1）季度", "二季度|一季度"},
        {"2024-8-1", "（x）季度|（x-1）季度", "三季度|二季度"},
        {"2024-03-31", "（x）月份与（x）月份", "3月份与3月份"},            // a token twice
        {"2024-03-31", "（X）月份 (x)月份 （x) 月份", "（X）月份 (x)月份 （x) 月份"},   // capital X, half-width
        {"无效日期", "（x）月份", "（x）月份"},                             // no date: the variables stay
    };
    for (const Case& c : cases)
        EXPECT_EQ(dbvouchers::bianliangtihuan(QString::fromUtf8(c.text), QString::fromUtf8(c.date)), QString::fromUtf8(c.expected))
            << c.date << " " << c.text;
    EXPECT_TRUE(dbvouchers::hasPeriodVariable(all));
    EXPECT_FALSE(dbvouchers::hasPeriodVariable(QStringLiteral("（X）月份")));
}

// The number is checked before the text: with both empty the message asks for the number, and only
// a valid number with no text gets the message about the missing text.
TEST(SummaryTemplates, InputChecksInOrder) {
    const QString empty = QStringLiteral("异常提示：请在序号位置录入要增加的常用摘要的序号，（数值在1-999之间，后续会按序号顺序显示在列表中）");
    const QString range = QStringLiteral("异常提示：序号录入超范围，请重新录入1-999之间的数值。");
    const QString noText = QStringLiteral("异常提示：请在摘要位置录入要增加的摘要内容后再使用当前增加功能。");
    struct Case {
        const char* number;
        const char* text;
        QString refusal;
        qint64 taken;
    };
    // Both ends, 1 and 999, are accepted. Trailing letters are dropped, so 12abc is taken as 12,
    // but 5.5 is refused rather than cut to 5. A number field with letters only counts as out of
    // range, not as empty.
    const Case cases[] = {
        {"1", "提现", {}, 1},     {"999", "提现", {}, 999}, {"12abc", "提现", {}, 12}, {"0", "提现", range, 0},
        {"1000", "提现", range, 0}, {"-5", "提现", range, 0}, {"abc", "提现", range, 0}, {"5.5", "提现", range, 0},
        {"", "", empty, 0},       {"5", "", noText, 0},
    };
    for (const Case& c : cases) {
        // The number is declared inside the loop, so no case can pass on a value left by the one
        // before. It is compared only where the input is accepted.
        qint64 n = 0;
        EXPECT_EQ(dbvouchers::summaryInputRefusal(QString::fromUtf8(c.number), QString::fromUtf8(c.text), &n), c.refusal)
            << c.number;
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(n, c.taken) << c.number;
        }
    }
}

// Lists the summaries as the window shows them, so one comparison covers the stored rows, their
// order and the item format: the number padded to three digits, three blanks, then the text.
QStringList items(const QString& path) {
    QStringList out;
    for (const Summary& s : dbvouchers::listSummaries(path)) out << dbvouchers::summaryItemText(s);
    return out;
}

TEST(SummaryTemplates, AddReplaceAndDeleteByNumberAndText) {
    zt::test::ScratchDir dir;
    const QString path = newAccountSet(dir, 1);
    // Emptying the table lets the lists below be compared in full, whatever rows a new account set
    // starts with.
    db::Connection(path).execute(QStringLiteral("DELETE FROM 常用摘要表"));
    dbvouchers::addSummary(path, {5, QStringLiteral("提现")});
    dbvouchers::addSummary(path, {12, QStringLiteral("三个   空格")});
    dbvouchers::addSummary(path, {3, QStringLiteral("带\"引号")});
    dbvouchers::addSummary(path, {5, QStringLiteral("提现")});   // the same number twice: two rows
    // addSummary itself sets no limit: 1000 would be refused by summaryInputRefusal but is stored
    // here, so callers must run that check first. The padding to three digits leaves a longer
    // number whole.
    dbvouchers::addSummary(path, {1000, QStringLiteral("长号")});
    EXPECT_EQ(items(path), (QStringList{"003   带\"引号", "005   提现", "005   提现", "012   三个   空格", "1000   长号"}));

    // (5, 提现) to (7, 取现), then a second 保存修改 from the remembered new pair replaces again.
    db::Connection(path).execute(QStringLiteral("DELETE FROM 常用摘要表 WHERE 序号=5 AND rowid=(SELECT max(rowid) FROM 常用摘要表)"));
    dbvouchers::replaceSummary(path, {5, QStringLiteral("提现")}, {7, QStringLiteral("取现")});
    // The first argument after the path is the pair to replace, so this call must name (7, 取现),
    // which the call before wrote. The pair (5, 提现) is gone by then.
    dbvouchers::replaceSummary(path, {7, QStringLiteral("取现")}, {8, QStringLiteral("取现金")});
    EXPECT_EQ(items(path), (QStringList{"003   带\"引号", "008   取现金", "012   三个   空格", "1000   长号"}));
    db::Connection c(path);
    // A replaced row carries no usage count: the column is null, not zero.
    EXPECT_TRUE(c.scalar(QStringLiteral("SELECT 使用次数 FROM 常用摘要表 WHERE 序号=8")).isNull());

    // Texts the list item cannot give back whole are found by the pair.
    dbvouchers::replaceSummary(path, {12, QStringLiteral("三个   空格")}, {12, QStringLiteral("三个 空格")});
    // The result is the number of rows deleted. Deleting the same pair again finds nothing and
    // returns 0, without an error.
    EXPECT_EQ(dbvouchers::deleteSummary(path, {3, QStringLiteral("带\"引号")}), 1);
    EXPECT_EQ(dbvouchers::deleteSummary(path, {3, QStringLiteral("带\"引号")}), 0);
    EXPECT_EQ(items(path), (QStringList{"008   取现金", "012   三个 空格", "1000   长号"}));
}

// Zero and no amount are different things throughout: zero is shown as 0.00, a missing amount as
// an empty text. Amounts are built from cents, so 150000 is 1,500.00.
TEST(VoucherTemplates, AmountsAndTheWriteIntoTheGrid) {
    const common::Amount a1500 = common::Amount::fromCents(150000), zero;
    EXPECT_EQ(dbvouchers::templateAmountText(a1500), QStringLiteral("1,500.00"));
    EXPECT_EQ(dbvouchers::templateAmountText(zero), QStringLiteral("0.00"));
    EXPECT_EQ(dbvouchers::templateAmountText(std::nullopt), QString());
    const std::vector<TemplateLine> lines = {
        {QStringLiteral("计提（x-1）月份工资"), "5602", "管理费用", a1500, std::nullopt},
        {QStringLiteral("计提（x-1）月份工资"), "2211", "应付职工薪酬", std::nullopt, zero},
    };
    // The variables are replaced here, with the voucher date passed in: January 2024 turns （x-1）月份
    // into 上年12月份. The template lines themselves keep their variables.
    const auto rows = dbvouchers::templateEntryRows(lines, QStringLiteral("2024-01-20"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cell(dbvouchers::ecSummary), QStringLiteral("计提上年12月份工资"));
    EXPECT_EQ(rows[0].cell(dbvouchers::ecDebit), QStringLiteral("1,500.00"));
    // The first line has no credit, so its cell stays empty, while the zero credit of the second
    // line is written as 0.00.
    EXPECT_EQ(rows[0].cell(dbvouchers::ecCredit), QString());
    EXPECT_EQ(rows[1].cell(dbvouchers::ecCredit), QStringLiteral("0.00"));
    EXPECT_EQ(rows[1].cell(dbvouchers::ecName), QStringLiteral("应付职工薪酬"));
}

// The refusal names the first gap, going through summary, code and name in row one and then in row
// two. A grid without rows reads as a missing summary in row one, and a single complete row as one
// in row two, so a template needs two complete rows.
TEST(VoucherTemplates, GridChecksInOrder) {
    const DraftRow full = row("提现", "1001", "库存现金", "100");
    struct Case {
        std::vector<DraftRow> rows;
        const char* message;
    };
    const Case cases[] = {
        {{}, "第一行摘要"},
        {{with(full, dbvouchers::ecSummary, {}), full}, "第一行摘要"},
        {{with(full, dbvouchers::ecCode, {}), full}, "第一行科目代码"},
        {{with(full, dbvouchers::ecName, {}), full}, "第一行科目名称"},
        {{full}, "第二行摘要"},
        {{full, with(full, dbvouchers::ecCode, {})}, "第二行科目代码"},
        {{full, with(full, dbvouchers::ecName, {})}, "第二行科目名称"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dbvouchers::gridTemplateRefusal(c.rows),
                  QStringLiteral("异常提示：当前凭证录入界面数据录入不全，") + QString::fromUtf8(c.message) + QStringLiteral("列未录入。"));
    EXPECT_EQ(dbvouchers::gridTemplateRefusal({full, full}), QString());
    // amounts play no part
    EXPECT_EQ(dbvouchers::gridTemplateRefusal({row("a", "1001", "库存现金", ""), row("b", "1002", "银行存款", "")}), QString());
}

// The refusals follow the order number, name, amounts. The last argument has three states: no
// choice yet is refused, whereas false is a valid answer meaning that amounts are not kept.
TEST(VoucherTemplates, SaveChecksInOrder) {
    EXPECT_EQ(dbvouchers::saveTemplateRefusal(std::nullopt, {}, std::nullopt), QStringLiteral("请选择凭证模板序号"));
    EXPECT_EQ(dbvouchers::saveTemplateRefusal(3, {}, std::nullopt), QStringLiteral("请先输入凭证模板名称"));
    EXPECT_EQ(dbvouchers::saveTemplateRefusal(3, "工资", std::nullopt), QStringLiteral("请先选择是否保存金额信息在凭证模板中"));
    EXPECT_EQ(dbvouchers::saveTemplateRefusal(3, "工资", false), QString());
}

TEST(VoucherTemplates, SaveFromTheGridListPreviewAndDelete) {
    zt::test::ScratchDir dir;
    const QString path = newAccountSet(dir, 20);   // no preset templates
    // three complete lines and a fourth with a summary only
    const std::vector<DraftRow> grid = {
        row("计提（x）月份工资", "5001", "业务活动费用", "1,500.00"),
        row("计提", "1122", "应收账款【某客户】", "0.00"),
        row("计提", "2201", "应付职工薪酬", "", "1,500.00"),
        row("只有摘要", "", "", ""),
    };
    // The fourth row has a summary but no code or name, so four grid rows give three template
    // lines.
    const std::vector<TemplateLine> lines = dbvouchers::gridTemplateLines(grid);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].debit, common::Amount::fromCents(150000));
    // The text 0.00 is read as an amount of zero and an empty cell as no amount, which keeps the
    // two apart up to the stored row.
    EXPECT_EQ(lines[1].debit, common::Amount());
    EXPECT_EQ(lines[1].credit, std::nullopt);
    // an amount beyond the amounts the system computes with is left off, never wrapped
    const std::vector<TemplateLine> huge = dbvouchers::gridTemplateLines({row("大额", "1001", "库存现金", "99999999999999999999")});
    // Only the amount is dropped; the line itself is still part of the template.
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_EQ(huge[0].debit, std::nullopt);
    // Fills the numbers 1 to 11, so that 12 is the lowest free one. With 999 numbers in all, 999 -
    // 11 leaves the 988 expected below.
    for (int n = 1; n <= 11; ++n) dbvouchers::saveTemplate(path, n, QStringLiteral("占用%1").arg(n), {lines[0]}, false);
    const std::vector<int> free = dbvouchers::freeTemplateNumbers(path);
    ASSERT_EQ(free.front(), 12);
    EXPECT_EQ(free.size(), 988u);
    dbvouchers::saveTemplate(path, 12, QStringLiteral("工资"), lines, true);
    dbvouchers::saveTemplate(path, 13, QStringLiteral("工资无金额"), lines, false);

    db::Connection c(path);
    db::Recordset t(c, QStringLiteral("SELECT * FROM 凭证模板表 WHERE 凭证号码=12 ORDER BY 凭证行号"));
    ASSERT_EQ(t.RecordCount(), 3);
    for (int i = 1; !t.Eof(); t.MoveNext(), ++i) {
        // saveTemplate is given no date. The rows carry this fixed one, with year and month to
        // match, and the template number shows up in the voucher number instead, as 记-12.
        EXPECT_EQ(t.Field("日期"), Variant::date(vb::DateSerial(2024, 3, 3)));
        EXPECT_EQ(t.Field("凭证号"), Variant("记-12"));
        EXPECT_EQ(t.Field("年"), Variant(2024));
        EXPECT_EQ(t.Field("月"), Variant(3));
        EXPECT_EQ(t.Field("凭证字"), Variant("记"));
        EXPECT_EQ(t.Field("凭证行号"), Variant(i));
        // Only the first line holds the template's number and name; on the other lines both are
        // null. A query for a whole template has to go by 凭证号码, as the one above does.
        EXPECT_EQ(t.Field("模板序号"), i == 1 ? Variant(12) : Variant::null());
        EXPECT_EQ(t.Field("模板名称"), i == 1 ? Variant("工资") : Variant::null());
    }
    // The part in 【】 after the account name in the grid is cut off before the line is stored.
    EXPECT_EQ(c.scalar("SELECT 科目名称 FROM 凭证模板表 WHERE 凭证号码=12 AND 凭证行号=2"), Variant("应收账款"));
    EXPECT_EQ(c.scalar("SELECT 本币借方 FROM 凭证模板表 WHERE 凭证号码=12 AND 凭证行号=2"), Variant(0.0));
    EXPECT_TRUE(c.scalar("SELECT 本币贷方 FROM 凭证模板表 WHERE 凭证号码=12 AND 凭证行号=2").isNull());
    // Template 13 was saved from the same lines with false as the last argument, so even the zero
    // debit of its second line is stored as null.
    EXPECT_EQ(c.scalar("SELECT count(*) FROM 凭证模板表 WHERE 凭证号码=13 AND (本币借方 IS NOT NULL OR 本币贷方 IS NOT NULL)"), Variant(0));

    const auto listed = dbvouchers::listTemplates(path);
    // Eleven filler templates plus 12 and 13 make 13. The list runs by number, which puts template
    // 12 at index 11.
    ASSERT_EQ(listed.size(), 13u);
    EXPECT_EQ(dbvouchers::templateItemText(listed[11]), QStringLiteral("012   工资"));
    const auto preview = dbvouchers::templateLines(path, 12);
    ASSERT_EQ(preview.size(), 3u);
    EXPECT_EQ(preview[0].summary, QStringLiteral("计提（x）月份工资"));   // stored unreplaced
    // The count returned is that of the deleted lines, three here, not of templates. The number is
    // free again at once.
    EXPECT_EQ(dbvouchers::deleteTemplate(path, 12), 3);
    EXPECT_EQ(dbvouchers::listTemplates(path).size(), 12u);
    EXPECT_EQ(dbvouchers::freeTemplateNumbers(path).front(), 12);
}

TEST(VoucherTemplates, AStoredVoucherUpToItsFirstLineWithoutSummary) {
    zt::test::ScratchDir dir;
    const QString path = sampleCopy(dir);
    dbvouchers::VoucherKey key;
    // The key is filled from the date text and the voucher number. The test stops here if that
    // fails, because the key is used in each step below.
    ASSERT_TRUE(dbvouchers::voucherOfRow(QStringLiteral("2025-01-31"), QStringLiteral("记-1"), &key));
    // Shows that the voucher has more than one line before the change, so the single line found
    // later must come from the emptied summary.
    EXPECT_GT(dbvouchers::storedTemplateLines(path, key).size(), 1u);
    db::Connection(path).execute(QStringLiteral("UPDATE 凭证表 SET 摘要='' WHERE 年=2025 AND 月=1 AND 凭证号='记-1' AND 凭证行号=2"));
    const auto lines = dbvouchers::storedTemplateLines(path, key);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0].summary.isEmpty());
    EXPECT_TRUE(lines[0].debit || lines[0].credit);
}

} // namespace
