// The checks of a voucher that need no file: numbers in cells, the date and number boxes,
// the run of lines, texts and amounts, the balance; and the voucher rule.

#include "database/vouchers/closingrule.h"
#include "database/vouchers/save.h"
#include "fixture.h"

#include <gtest/gtest.h>

using namespace dbvouchers;
using namespace dbvoucherstest;

// An accepted text must give exactly its number and a refused one an empty optional, so a text
// wrongly read as 0 fails as well. Outer spaces are trimmed, and commas are dropped wherever they
// stand: "1,2,3" gives 123. A line break inside the number is dropped too ("2,000.\r\n00" gives
// 2000), but an inner space refuses the text, as in "1 000". Exponents, currency signs, brackets
// and full-width digits are refused, not partly read.
TEST(CellNumber, DecimalsWithGroupingOnly) {
    struct Case { const char* text; std::optional<double> value; };
    const Case cases[] = {
        {"1,000.00", 1000}, {"1000", 1000}, {"-0.5", -0.5}, {"+3", 3}, {".5", 0.5}, {"5.", 5},
        {" 12 ", 12}, {"1,2,3", 123}, {"2,000.\r\n00", 2000}, {"-0", 0}, {"007", 7},
        {"", std::nullopt}, {"abc", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt},
        {"1e5", std::nullopt}, {"¥5", std::nullopt}, {"$5", std::nullopt}, {"(12)", std::nullopt},
        {"1.2.3", std::nullopt}, {"--1", std::nullopt}, {"12-", std::nullopt}, {"1 000", std::nullopt},
        {"0x10", std::nullopt}, {"１２", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both sides are optionals, so one comparison covers the value and the refusal. The texts
        // go through fromUtf8 because the table holds characters outside ASCII, such as the
        // full-width digits.
        EXPECT_EQ(cellNumber(QString::fromUtf8(c.text)), c.value);
    }
    // The loop can't see this: -0.0 == 0.0 is true, so the row for "-0" passes with either zero.
    // Only the sign bit shows that the result is a plain zero.
    EXPECT_FALSE(std::signbit(*cellNumber(QStringLiteral("-0"))));
}

TEST(VoucherBoxes, NumberAndDate) {
    struct NumberCase { const char* text; std::optional<qint32> value; };
    // The number box is stricter than a number cell: "+1" and "1.0" are refused here, though a
    // cell takes "+3" and "5.". Leading zeros and outer spaces are accepted, so "05" is 5. The
    // range runs from 1 to the largest qint32, and 2147483648, one beyond it, must be refused, not
    // wrapped to a negative number.
    const NumberCase numbers[] = {{"5", 5}, {"05", 5}, {" 7 ", 7}, {"2147483647", 2147483647},
                                  {"", std::nullopt}, {"abc", std::nullopt}, {"0", std::nullopt}, {"-1", std::nullopt},
                                  {"+1", std::nullopt}, {"1.0", std::nullopt}, {"2147483648", std::nullopt},
                                  {"12345678901", std::nullopt}, {"记-5", std::nullopt}};
    for (const NumberCase& c : numbers) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(voucherNumber(QString::fromUtf8(c.text)), c.value);
    }
    // The year, month and day are compared only for accepted dates; in refused rows the zeros are
    // not read.
    struct DateCase { const char* text; Refusal refusal; int year, month, day; };
    // Both ends of the range belong to it: 1980-01-01 and 2101-12-31 pass, and the days just
    // outside give DateRange. NotADate is for text that can't be read as a date at all, such as
    // month 13. A bare time like "10:20" does count as a date value, but one outside the range,
    // hence DateRange.
    const DateCase dates[] = {
        {"1980-01-01", Refusal::None, 1980, 1, 1},     {"2101-12-31", Refusal::None, 2101, 12, 31},
        {"2024/3/5", Refusal::None, 2024, 3, 5},       {"2024-3-5", Refusal::None, 2024, 3, 5},
        {"1979-12-31", Refusal::DateRange, 0, 0, 0},   {"2102-01-01", Refusal::DateRange, 0, 0, 0},
        {"abc", Refusal::NotADate, 0, 0, 0},           {"", Refusal::NotADate, 0, 0, 0},
        {"2024-13-01", Refusal::NotADate, 0, 0, 0},    {"10:20", Refusal::DateRange, 0, 0, 0},
    };
    for (const DateCase& c : dates) {
        SCOPED_TRACE(c.text);
        const DateCheck d = checkVoucherDate(QString::fromUtf8(c.text));
        EXPECT_EQ(d.refusal, c.refusal);
        if (d.ok()) {
            // The comparison is by calendar day, so the separator and missing leading zeros of the
            // typed text make no difference to the result.
            EXPECT_EQ(vb::toQDate(d.date), QDate(c.year, c.month, c.day));
        }
    }
    EXPECT_EQ(dateMessage(Refusal::NotADate),
              QStringLiteral("无效的日期格式，请按 yyyy-mm-dd 格式重新录入时间，可以在文本框内直接修改，或使用显示窗体选择。"));
    EXPECT_EQ(dateMessage(Refusal::DateRange),
              QStringLiteral("无效的日期格式或输入超限，请按 yyyy-mm-dd 格式重新录入时间，可以在文本框内直接修改，或使用显示窗体选择。"));
}

namespace {

// These two rows balance at 100.00 and make the smallest voucher that passes. A case that changes
// or adds one row therefore owes its refusal to that row alone.
const DraftRow kDebit = row(QStringLiteral("付款"), QStringLiteral("5602"), QStringLiteral("管理费用"), QStringLiteral("100.00"));
const DraftRow kCredit = row(QStringLiteral("付款"), QStringLiteral("1002"), QStringLiteral("银行存款"), QString(), QStringLiteral("100.00"));

// Lets a case that needs only the outcome leave out the checked voucher.
SaveOutcome check(const VoucherDraft& d, CheckedVoucher* out = nullptr) { return checkDraft(d, out); }

} // namespace

// Which rows form the voucher, and what is refused because it would be lost.
TEST(CheckDraft, RunOfLines) {
    // Each of these rows lacks a part of a full line, which needs a summary, a code and a debit or
    // credit amount. They differ in what would be lost if the row were dropped: a summary alone
    // may be left behind, while a code or an amount may not.
    const DraftRow summaryOnly = row(QStringLiteral("下一行的摘要"), QString(), QString(), QString());
    const DraftRow codeOnly = row(QString(), QStringLiteral("1001"), QString(), QString());
    // Has a summary, a code and a foreign amount, but a foreign amount doesn't stand in for the
    // debit or credit, so the row is still incomplete.
    const DraftRow foreignOnly = with(row(QStringLiteral("外币"), QStringLiteral("1002"), QString(), QString()), ecForeignDebit, QStringLiteral("10"));
    const DraftRow amountNoSummary = row(QString(), QStringLiteral("1001"), QString(), QStringLiteral("5.00"));
    struct Case {
        const char* name;
        std::vector<DraftRow> rows;
        Refusal refusal;
        // row counts from 1, and 0 in row and column means the refusal points at no cell. lines is
        // compared only when the draft passes.
        int row, column, lines;
    };
    // The run of lines ends at the first incomplete row. With rows 1 and 2 full, row 3 empty and a
    // code in row 4, the run is two lines and the refusal points at row 4. This check comes before
    // the line count: an empty row 1 gives a run of none, yet the answer is ContentBelow at row 2.
    // An amount without a summary in row 3 is refused at that row, because the two lines above it
    // balance and would otherwise pass without the 5.00.
    const Case cases[] = {
        {"two lines, a gap, a summary", {kDebit, kCredit, DraftRow{}, summaryOnly}, Refusal::None, 0, 0, 2},
        {"two lines, a gap, a code", {kDebit, kCredit, DraftRow{}, codeOnly}, Refusal::ContentBelow, 4, ecCode, 0},
        {"a code right below an empty row 1", {DraftRow{}, kDebit, kCredit}, Refusal::ContentBelow, 2, ecCode, 0},
        {"one valid line", {kDebit}, Refusal::LineCount, 0, 0, 0},
        {"amounts only in 外币借方", {kDebit, foreignOnly}, Refusal::LineCount, 0, 0, 0},
        {"an amount without summary", {kDebit, kCredit, amountNoSummary}, Refusal::IncompleteAmount, 3, ecDebit, 0},
        {"0.00 counts as filled", {kDebit, kCredit, row(QStringLiteral("零"), QStringLiteral("1001"), QString(), QStringLiteral("0.00"))},
         Refusal::None, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckedVoucher v;
        const SaveOutcome o = check(draft(QStringLiteral("2025-03-31"), QStringLiteral("5"), c.rows), &v);
        EXPECT_EQ(o.refusal, c.refusal) << o.message.toStdString();
        EXPECT_EQ(o.row, c.row);
        EXPECT_EQ(o.column, c.column);
        // saved() here means only that the checks passed: checkDraft gets the draft and no file to
        // write to.
        if (o.saved()) {
            EXPECT_EQ(int(v.lines.size()), c.lines);
        }
    }
    // The message names two rows, the incomplete row 3 that ends the run and row 4 whose content
    // would be dropped, while the outcome's row holds only the 4.
    EXPECT_EQ(check(draft(QStringLiteral("2025-03-31"), QStringLiteral("5"), {kDebit, kCredit, DraftRow{}, codeOnly})).message,
              QStringLiteral("异常提示：第3行不是完整的凭证行（每行至少录入摘要、科目代码、借方或贷方金额），其下第4行【科目代码】"
                             "的内容不会保存。请补全第3行，或删除多余的内容后再保存。"));
    EXPECT_EQ(check(draft(QStringLiteral("2025-03-31"), QStringLiteral("5"), {kDebit})).message,
              QStringLiteral("录入的有效凭证小于两行，不能保存。请每行凭证至少录入摘要、科目代码、借方或贷方金额。"));
    EXPECT_EQ(check(draft(QStringLiteral("2025-03-31"), QStringLiteral("5"), {kDebit, kCredit, amountNoSummary})).message,
              QStringLiteral("异常提示：第3行【借方金额】有金额，但缺少摘要，请补全后再保存。"));
}

// The balance on the cents the lines store; more than two decimals are refused first.
TEST(CheckDraft, Balance) {
    // tail is the expected end of the message; an empty one means that only the refusal is
    // compared.
    struct Case { const char* debit; const char* credit; Refusal refusal; const char* tail; };
    // The difference is debit minus credit in whole cents: 100 against 100.5 is 10000 - 10050 =
    // -50, shown as -0.5 without a trailing zero. Decimals are checked first, so 1.005 on both
    // sides is refused although it balances, while 1.500 passes because its third decimal is zero.
    // Refusal::Decimals also covers amounts out of range: 1,000,000,000,000 is refused as such,
    // but -999,999,999,999.99 is still an amount and fails only on the balance.
    const Case cases[] = {
        {"1,000.00", "1000", Refusal::None, ""},
        {"100.01", "100", Refusal::Balance, "差额：  0.01"},
        {"100", "100.5", Refusal::Balance, "差额：  -0.5"},
        {"200", "100", Refusal::Balance, "差额：  100"},
        {"123,456,789,012.45", "0.01", Refusal::Balance, "差额：  123456789012.44"},
        {"1.005", "1.005", Refusal::Decimals, "第1行【借方金额】1.005的小数超过两位，请修改后再保存。"},
        // a difference of 0.004 needs a third decimal, which no stored amount has
        {"100.004", "100", Refusal::Decimals, "第1行【借方金额】100.004的小数超过两位，请修改后再保存。"},
        {"1.500", "1.5", Refusal::None, ""},
        {"99999999999999999999", "1", Refusal::Decimals, "超出了金额的范围，请修改后再保存。"},
        // one limit with the workbook's: the readers of either format take no amount beyond it
        {"1,000,000,000,000", "1", Refusal::Decimals, "【借方金额】1,000,000,000,000超出了金额的范围，请修改后再保存。"},
        {"-999,999,999,999.99", "1", Refusal::Balance, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.debit);
        const VoucherDraft d = draft(QStringLiteral("2025-03-31"), QStringLiteral("5"),
                                     {row(QStringLiteral("a"), QStringLiteral("5602"), QString(), QString::fromUtf8(c.debit)),
                                      row(QStringLiteral("b"), QStringLiteral("1002"), QString(), QString(), QString::fromUtf8(c.credit))});
        const SaveOutcome o = check(d);
        EXPECT_EQ(o.refusal, c.refusal) << o.message.toStdString();
        if (*c.tail) {
            EXPECT_TRUE(o.message.endsWith(QString::fromUtf8(c.tail))) << o.message.toStdString();
        }
    }
    // The loop compares only the end of each message; this fixes the whole sentence, including the
    // two spaces before the difference.
    EXPECT_EQ(check(draft(QStringLiteral("2025-03-31"), QStringLiteral("5"),
                          {row(QStringLiteral("a"), QStringLiteral("5602"), QString(), QStringLiteral("100.01")), kCredit}))
                  .message,
              QStringLiteral("凭证借贷方不平，请检查后再保存。差额：  0.01"));
}

// The boxes, texts and number cells, each refusal naming its place; and what a passing draft
// becomes.
TEST(CheckDraft, BoxesTextsAndNumbers) {
    // One character over the limit. It is not an ASCII character, so together with the row of 200
    // below it shows that the limit counts characters, not UTF-8 bytes.
    const QString longSummary(201, QChar(0x6458));
    struct Case {
        const char* name;
        QString date, number;
        std::vector<DraftRow> rows;
        Refusal refusal;
        // Null where only the kind of refusal matters.
        const char* message;
    };
    // Each row spoils one box or cell of the balanced pair. Foreign and quantity cells must hold
    // numbers because they are stored with the line, even though they play no part in the balance.
    // The rate is not stored, so "abc" there doesn't stop the save.
    const Case cases[] = {
        {"date", QStringLiteral("abc"), QStringLiteral("5"), {kDebit, kCredit}, Refusal::NotADate, nullptr},
        {"date range", QStringLiteral("1979-12-31"), QStringLiteral("5"), {kDebit, kCredit}, Refusal::DateRange, nullptr},
        {"empty number", QStringLiteral("2025-03-31"), QString(), {kDebit, kCredit}, Refusal::Number,
         "异常提示：凭证号为空，请录入大于等于1的整数后再保存。"},
        {"abc", QStringLiteral("2025-03-31"), QStringLiteral("abc"), {kDebit, kCredit}, Refusal::Number,
         "异常提示：凭证号“abc”无效，凭证号应为大于等于1的整数，请修改后再保存。"},
        {"zero", QStringLiteral("2025-03-31"), QStringLiteral("0"), {kDebit, kCredit}, Refusal::Number, nullptr},
        {"long summary", QStringLiteral("2025-03-31"), QStringLiteral("5"),
         {kDebit, with(kCredit, ecSummary, longSummary)}, Refusal::TextLength,
         "异常提示：第2行【摘要】超过200个字符（现有201个），请缩短后再保存。"},
        {"long code", QStringLiteral("2025-03-31"), QStringLiteral("5"),
         {with(kDebit, ecCode, QString(101, QLatin1Char('1'))), kCredit}, Refusal::TextLength, nullptr},
        {"long item", QStringLiteral("2025-03-31"), QStringLiteral("5"),
         {with(kDebit, ecItem, QString(201, QLatin1Char('1'))), kCredit}, Refusal::TextLength, nullptr},
        {"foreign text", QStringLiteral("2025-03-31"), QStringLiteral("5"),
         {kDebit, with(kCredit, ecForeignCredit, QStringLiteral("abc"))}, Refusal::NotANumber,
         "异常提示：第2行【外币贷方】“abc”不是数字，请修改后再保存。"},
        {"quantity text", QStringLiteral("2025-03-31"), QStringLiteral("5"),
         {with(kDebit, ecQuantityDebit, QStringLiteral("1.2.3")), kCredit}, Refusal::NotANumber, nullptr},
        {"amount text", QStringLiteral("2025-03-31"), QStringLiteral("5"),
         {with(kDebit, ecDebit, QStringLiteral("一百")), kCredit}, Refusal::NotANumber, nullptr},
        {"a rate is not stored, so not read", QStringLiteral("2025-03-31"), QStringLiteral("5"),
         {with(kDebit, ecRate, QStringLiteral("abc")), kCredit}, Refusal::None, nullptr},
        {"200 characters fit", QStringLiteral("2025-03-31"), QStringLiteral("5"),
         {with(kDebit, ecSummary, QString(200, QChar(0x6458))), kCredit}, Refusal::None, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SaveOutcome o = check(draft(c.date, c.number, c.rows));
        EXPECT_EQ(o.refusal, c.refusal) << o.message.toStdString();
        if (c.message) {
            EXPECT_EQ(o.message, QString::fromUtf8(c.message));
        }
    }

    CheckedVoucher v;
    // 3 at 33.33 makes 99.99, while the debit set below is 1,000.00: the check doesn't compare
    // quantity times price with the amount.
    DraftRow first = with(with(with(kDebit, ecQuantityDebit, QStringLiteral("3")), ecUnitPrice, QStringLiteral("33.33")), ecItem,
                          QStringLiteral("3003"));
    first.cell(ecDebit) = QStringLiteral("1,000.00");
    DraftRow second = with(kCredit, ecForeignCredit, QStringLiteral("150.5"));
    second.cell(ecCredit) = QStringLiteral("1000");
    // The debit "1,000.00" and the credit "1000" differ as text but are both 100000 cents, so they
    // balance. This must be an ASSERT, since the lines below read what only a passing check is
    // expected to fill.
    ASSERT_TRUE(check(draft(QStringLiteral("2024/3/5"), QStringLiteral("05"), {first, second}), &v).saved());
    // The key is built from the parsed values, not the typed texts: "2024/3/5" gives year 2024 and
    // month 3, and "05" becomes 记-5 without its zero. The day is not part of the key.
    EXPECT_EQ(v.key, (VoucherKey{2024, 3, QStringLiteral("记-5")}));
    EXPECT_EQ(v.number, 5);
    ASSERT_EQ(v.lines.size(), 2u);
    EXPECT_EQ(v.lines[0].debit, common::Amount::fromCents(100000));
    // An empty cell stays without a value instead of becoming zero, so a line still tells "no
    // credit" from a credit of 0.00.
    EXPECT_FALSE(v.lines[0].credit);
    EXPECT_EQ(v.lines[0].quantityDebit, 3.0);
    EXPECT_EQ(v.lines[0].unitPrice, 33.33);
    EXPECT_EQ(v.lines[0].item, QStringLiteral("3003"));
    EXPECT_EQ(v.lines[1].foreignCredit, 150.5);
    EXPECT_FALSE(v.lines[1].foreignDebit);
}

// The 本年利润 table in every system, and the closings of systems 10, 20 and 30.
TEST(ClosingRule, TableAndSystems) {
    using S = common::AccountingSystem;
    // A null category becomes an empty optional, meaning an account whose class is unknown, which
    // is not the same as a class with an empty name.
    auto l = [](const char* name, const char* category) {
        return RuleLine{QString::fromUtf8(name), category ? std::optional<QString>(QString::fromUtf8(category)) : std::nullopt};
    };
    // Systems 10, 20 and 30 have result accounts of their own: 非限定性净资产 or 限定性净资产, 本期盈余 and 本年收益.
    // There a closing needs such a line and at least one line of an income or expense class, and a
    // line outside these, such as a bank account, makes the voucher Ordinary rather than refused.
    // System 1 doesn't know these accounts, so 非限定性净资产 is Ordinary there.
    struct Case {
        const char* name;
        S system;
        std::vector<RuleLine> lines;
        ClosingRule rule;
    };
    // Beside 本年利润 or its sub-account, 损益类 lines alone make a Closing, asset or cost lines alone
    // ProfitAgainstBalance, and both kinds together ProfitMixed. Equity depends on its company:
    // 利润分配 against 本年利润 is Ordinary, but with a 损益类 line added it is ProfitMixed. A line of
    // unknown or other class is passed over. The last row shows that these refusals hold in system
    // 20 as well.
    const Case cases[] = {
        {"ordinary", S::SmallEnterprise, {l("银行存款", "资产类"), l("主营业务收入", "损益类")}, ClosingRule::Ordinary},
        {"closing", S::SmallEnterprise, {l("主营业务收入", "损益类"), l("管理费用", "损益类"), l("本年利润", "权益类")}, ClosingRule::Closing},
        {"sub-account of 本年利润", S::SmallEnterprise, {l("本年利润-本月", "权益类"), l("主营业务收入", "损益类")}, ClosingRule::Closing},
        {"against assets", S::SmallEnterprise, {l("本年利润", "权益类"), l("银行存款", "资产类")}, ClosingRule::ProfitAgainstBalance},
        {"against costs", S::SmallEnterprise, {l("本年利润", "权益类"), l("制造费用", "成本类")}, ClosingRule::ProfitAgainstBalance},
        {"mixed", S::SmallEnterprise, {l("本年利润", "权益类"), l("主营业务收入", "损益类"), l("应交税费", "负债类")}, ClosingRule::ProfitMixed},
        {"mixed with equity", S::SmallEnterprise, {l("本年利润", "权益类"), l("主营业务收入", "损益类"), l("利润分配", "权益类")}, ClosingRule::ProfitMixed},
        {"to 利润分配", S::SmallEnterprise, {l("本年利润", "权益类"), l("利润分配-未分配利润", "权益类")}, ClosingRule::Ordinary},
        {"unknown code has no class", S::SmallEnterprise, {l("本年利润", "权益类"), l("无此科目", nullptr)}, ClosingRule::Ordinary},
        {"其他 class counts as none", S::SmallEnterprise, {l("本年利润", "权益类"), l("收入", "损益类（限定性）"), l("主营业务收入", "损益类")}, ClosingRule::Closing},
        {"system 10", S::NonProfit, {l("捐赠收入", "损益类"), l("业务活动成本", "损益类"), l("非限定性净资产", "权益类")}, ClosingRule::Closing},
        {"system 10 restricted", S::NonProfit, {l("捐赠收入-限定性", "损益类（限定性）"), l("限定性净资产", "权益类")}, ClosingRule::Closing},
        {"system 10 result lines alone", S::NonProfit, {l("非限定性净资产", "权益类"), l("限定性净资产", "权益类")}, ClosingRule::Ordinary},
        {"system 10 with a bank line", S::NonProfit, {l("捐赠收入", "损益类"), l("非限定性净资产", "权益类"), l("银行存款", "资产类")}, ClosingRule::Ordinary},
        {"system 20", S::Government, {l("事业收入", "收入类"), l("业务活动费用", "费用类"), l("本期盈余", "净资产类")}, ClosingRule::Closing},
        {"system 20 budget class", S::Government, {l("财政拨款预算收入", "预算收入类"), l("本期盈余", "净资产类")}, ClosingRule::Ordinary},
        {"system 30", S::VillageCollective, {l("经营收入", "损益类"), l("本年收益", "权益类")}, ClosingRule::Closing},
        {"system 30 result line alone", S::VillageCollective, {l("本年收益", "权益类"), l("本年收益", "权益类")}, ClosingRule::Ordinary},
        {"system 30 profit only", S::VillageCollective, {l("经营收入", "损益类"), l("经营支出", "损益类")}, ClosingRule::Ordinary},
        {"system 1 keeps to its table", S::SmallEnterprise, {l("主营业务收入", "收入类"), l("非限定性净资产", "权益类")}, ClosingRule::Ordinary},
        {"the table refuses in system 20 too", S::Government, {l("本年利润", "权益类"), l("银行存款", "资产类")}, ClosingRule::ProfitAgainstBalance},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order of the lines doesn't matter: the result line stands last in "closing" and
        // first in "against assets".
        EXPECT_EQ(closingRule(c.lines, c.system), c.rule);
    }
    // Only the beginning and the end of this message are fixed here; the wording between them is
    // not compared.
    EXPECT_TRUE(closingRuleMessage(ClosingRule::ProfitAgainstBalance)
                    .startsWith(QStringLiteral("异常提示：发现当前凭证分录使用了本年利润科目，但对方科目不是损益科目")));
    EXPECT_TRUE(closingRuleMessage(ClosingRule::ProfitAgainstBalance).endsWith(QStringLiteral("其他情况请勿使用本年利润科目。 保存暂停，请修改凭证后重新保存。")));
    EXPECT_TRUE(closingRuleMessage(ClosingRule::ProfitMixed).endsWith(QStringLiteral("请勿将不是损益结转的其他业务做到同一张凭证中。保存暂停，请修改凭证后重新保存。")));
    // A closing is allowed, so it has no message.
    EXPECT_TRUE(closingRuleMessage(ClosingRule::Closing).isEmpty());
}
