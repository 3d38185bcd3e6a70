// The income statements' computing core over small books held in memory: the level-1 check,
// the account table with its repeated-code end, closing-voucher recognition and its warnings,
// and the period and year-to-date line sums.
#include "workbook/statements/income.h"
#include "workbook/statements/incomevariants.h"

#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "sheetlayout/layout.h"

#include <gtest/gtest.h>

using namespace statements;
using sheet::CellValue;
namespace L = ::layout;

namespace {

CellValue n(double v) { return CellValue::number(v); }
CellValue t(const char* s) { return CellValue::text(QString::fromUtf8(s)); }

// The code and line are cell values, so a row can hold a number, a text or, with {}, an empty
// cell. An empty category or direction string tells IncomeBook to leave that cell untouched.
struct ChartRow {
    CellValue code;
    const char* category;
    const char* direction;
    CellValue line;
};

// The date is a text such as "2025-01-05" and is written as text, not as a date number. The code
// is a cell value so that tests can enter it as a number, as a text or not at all.
struct VoucherRow {
    const char* date;
    double number;
    const char* summary;
    CellValue code;
    const char* name;
    // Zero means that the cell stays empty, not that 0 is written. Negative amounts are kept as
    // they are, as in a closing row that credits -100.
    double debit, credit;
};

// 科目设置表 and 凭证表 of one workbook, read as the run reads them.
class IncomeBook {
public:
    // Chart and voucher rows are both written from L::kFirstDataRow down in list order, so a test
    // can work out the row or cell a message must name. The first voucher lands in row 3 and the
    // sixth chart row in row 8.
    IncomeBook(std::initializer_list<ChartRow> chart, std::initializer_list<VoucherRow> vouchers) {
        wb_ = app::spreadsheetApplication().Add();
        sheet::Worksheet* v = wb_->Sheets(1);
        v->setName(L::kVoucherSheet);
        sheet::Worksheet* c = wb_->addSheet(L::kChartSheet, nullptr, v);
        c->Cells(1, 1).setValue(t("科目设置表"));
        v->Cells(1, 1).setValue(t("凭证表"));
        int r = L::kFirstDataRow;
        for (const ChartRow& a : chart) {
            c->Cells(r, L::ccCode).setValue(a.code);
            if (*a.category) c->Cells(r, L::ccCategory).setValue(t(a.category));
            if (*a.direction) c->Cells(r, L::ccDirection).setValue(t(a.direction));
            // Column 22 is V, the line column the new-format messages name. A test whose run reads
            // its lines from another column has to fill that column itself after construction.
            c->Cells(r, 22).setValue(a.line);
            ++r;
        }
        r = L::kFirstDataRow;
        for (const VoucherRow& x : vouchers) {
            if (*x.date) v->Cells(r, L::vcDate).setValue(t(x.date));
            v->Cells(r, L::vcNumber).setValue(n(x.number));
            v->Cells(r, L::vcSummary).setValue(t(x.summary));
            v->Cells(r, L::vcCode).setValue(x.code);
            v->Cells(r, L::vcName).setValue(t(x.name));
            if (x.debit) v->Cells(r, L::vcDebit).setValue(n(x.debit));
            if (x.credit) v->Cells(r, L::vcCredit).setValue(n(x.credit));
            ++r;
        }
    }
    // Each book adds a workbook of its own to the application, so it has to close it again. The
    // references handed out by chartSheet() and voucherSheet() are of no use after that.
    ~IncomeBook() { wb_->Close(false); }
    sheet::Worksheet& chartSheet() { return *wb_->Sheets(L::kChartSheet); }
    sheet::Worksheet& voucherSheet() { return *wb_->Sheets(L::kVoucherSheet); }
    // The columns are built anew on each call, so cells and digits_ changed after construction
    // count in the next sum. The run decides which chart columns are read, while the voucher
    // columns are the same for every run.
    IncomeSums sum(const IncomeRun& run, IncomePeriod period) {
        const readers::SheetColumns chart(chartSheet(), incomeChartColumns(run));
        const readers::SheetColumns vouchers(voucherSheet(), incomeVoucherColumns());
        return sumIncome(run, chart, vouchers, digits_, period);
    }
    // Maps the length of a code to its level: 4 digits are level 1, 6 are level 2, and so on. It
    // is public so that a test can put in another structure before it calls sum().
    QMap<int, int> digits_{{4, 1}, {6, 2}, {8, 3}, {10, 4}, {12, 5}, {14, 6}};   // "422222"
private:
    sheet::Workbook* wb_ = nullptr;
};

// Shared by most tests and constant, so a test that needs another button changes a copy.
const IncomeRun kRun = newFormatRun(common::AccountingSystem::SmallEnterprise);

// Income 6001 (with a sub-account of its own line), cost 6401, a balance-sheet account and the
// profit account.
std::initializer_list<ChartRow> chart() {
    // The list has to be static: an initializer_list only points at its rows, and returning a
    // local one would leave the caller with rows that no longer exist.
    static const std::initializer_list<ChartRow> rows = {
        {n(1001), "资产类", "借", n(9)},
        {n(4103), "所有者权益类", "贷", n(20)},
        {n(6001), "损益类", "贷", n(1)},
        {n(600101), "损益类", "贷", t("3")},
        {n(600102), "损益类", "贷", {}},
        {n(6401), "损益类", "借", n(2)},
    };
    return rows;
}

// Gives -999 for a line that has no entry at all, which keeps "nothing was summed here" apart from
// an entry whose sum is 0.
double period(const IncomeSums& s, double line) { return s.lines.count(line) ? s.lines.at(line).period.toDouble() : -999; }
double year(const IncomeSums& s, double line) { return s.lines.count(line) ? s.lines.at(line).year.toDouble() : -999; }

} // namespace

// Each case puts one row under a complete 1001 row, so any message must come from the second row.
// The category is tested before the direction and the direction before the line; with all three
// missing, only the category is reported. Codes of three or five characters pass however empty
// their row is.
TEST(IncomeLevelOne, FirstFailingTestOfTheFirstFailingRow) {
    struct Case {
        const char* what;
        IncomeButton button;
        ChartRow row;
        const char* message;   // "" for none
    };
    const Case cases[] = {
        {"category first", IncomeButton::NewFormat, {n(6001), "", "", {}}, "6001的科目的第四列（D列） 科目类别"},
        {"direction before line", IncomeButton::NewFormat, {n(6001), "损益类", "", {}}, "6001的科目的第五列（E列） 余额方向"},
        {"line column of V", IncomeButton::NewFormat, {n(6001), "损益类", "贷", {}}, "6001的科目的第22列(V列） 所属报表项目行次"},
        {"a blank counts as filled", IncomeButton::NewFormat, {n(6001), " ", " ", t(" ")}, ""},
        {"five characters untested", IncomeButton::NewFormat, {n(60011), "", "", {}}, ""},
        {"three characters untested", IncomeButton::NewFormat, {t("600"), "", "", {}}, ""},
        {"detail texts without the column letter", IncomeButton::Detail, {n(6001), "", "", {}}, "6001的科目的第四列 科目类别"},
        {"detail line", IncomeButton::Detail, {n(6001), "损益类", "贷", {}}, "6001的科目的第22列 所属报表项目行次"},
        {"form 04 passes other categories", IncomeButton::Form04, {n(6601), "费用类", "借", {}}, ""},
        {"form 04 stops 损益类", IncomeButton::Form04, {n(6601), "损益类", "借", {}}, "6601的科目的第28列（AB列）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IncomeRun run = kRun;
        run.button = c.button;
        // Form 04 reads its line from column 28, AB, which IncomeBook never fills. Both form 04
        // rows therefore lack a line, and the category alone decides: 损益类 stops and 费用类 passes.
        if (c.button == IncomeButton::Form04) run.reportLineColumn = 28;
        IncomeBook book({{n(1001), "资产类", "借", n(1)}, c.row}, {});
        const readers::SheetColumns cols(book.chartSheet(), incomeChartColumns(run));
        const auto message = levelOneCheck(run, cols);
        if (!*c.message) {
            EXPECT_FALSE(message) << message->toStdString();
            continue;
        }
        ASSERT_TRUE(message);
        // Only the start and the end of the message are compared. The start carries the code and
        // the column at fault, which is what differs from case to case.
        EXPECT_TRUE(message->startsWith(QStringLiteral("提示：发现 科目设置表中 科目代码为：") + QString::fromUtf8(c.message)))
            << message->toStdString();
        EXPECT_TRUE(message->endsWith(QStringLiteral("列填完整。）")));
    }
}

TEST(IncomeLevelOne, BlankCodeEndsTheCheckButNotTheAccountPass) {
    IncomeBook book({{n(6001), "损益类", "贷", n(1)}, {{}, "", "", {}}, {n(6401), "", "", {}}, {n(6402), "损益类", "借", n(2)}},
                    {{"2025-01-05", 1, "销售", n(6402), "其他业务成本", 30, 0}});
    const IncomeSums s = book.sum(kRun, {2025, 1, 1});
    ASSERT_FALSE(s.stop);
    EXPECT_EQ(period(s, 2), 30);
}

// Two questions are kept apart: whether a row's account name marks a closing, and whether its
// summary then deserves a warning. For most variants the name alone decides the first, but
// NonProfitNet also wants 结转 in the summary. The name has to match without a code in front:
// 4103本年利润 is refused.
TEST(IncomeClosing, ResultAccountAndWarningByVariant) {
    struct Case {
        ClosingVariant variant;
        const char* name;
        const char* summary;
        bool result;
        ClosingWarning warning;
    };
    // The same summary can be judged differently: 转出 on 本年利润 draws the three-rule warning in the
    // old format but none for the small enterprise, where 调整 draws the four-rule one. 本期盈余 and
    // 本年收益 are closings under Profit without a warning, whatever the summary says.
    const Case cases[] = {
        {ClosingVariant::Profit, "本年利润", "结转损益", true, ClosingWarning::None},
        {ClosingVariant::Profit, "本年利润", "调整", true, ClosingWarning::ThreeRule},
        {ClosingVariant::Profit, "本期盈余", "调整", true, ClosingWarning::None},
        {ClosingVariant::Profit, "本年收益", "", true, ClosingWarning::None},
        {ClosingVariant::Profit, "4103本年利润", "结转", false, ClosingWarning::None},
        {ClosingVariant::NonProfitNet, "非限定性净资产", "调整", false, ClosingWarning::None},
        {ClosingVariant::NonProfitNet, "非限定性净资产", "期末结转", true, ClosingWarning::None},
        {ClosingVariant::NonProfitNet, "本年利润", "结转", false, ClosingWarning::None},
        {ClosingVariant::OldFormat, "事业结转结余", "", true, ClosingWarning::None},
        {ClosingVariant::OldFormat, "经营结转结余", "", true, ClosingWarning::None},
        {ClosingVariant::OldFormat, "限定性净资产", "", true, ClosingWarning::None},
        {ClosingVariant::OldFormat, "本年利润", "转出", true, ClosingWarning::ThreeRule},
        {ClosingVariant::SmallEnterprise, "本年利润", "转出", true, ClosingWarning::None},
        {ClosingVariant::SmallEnterprise, "本年利润", "调整", true, ClosingWarning::FourRule},
        {ClosingVariant::SmallEnterprise, "本期盈余", "", false, ClosingWarning::None},
        {ClosingVariant::Form04, "本年利润", "调整", true, ClosingWarning::None},
        {ClosingVariant::VillageDetail, "本年利润", "结转", false, ClosingWarning::None},
        {ClosingVariant::VillageDetail, "本年收益", "", true, ClosingWarning::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.summary + "/" + std::to_string(int(c.variant)));
        const QString name = QString::fromUtf8(c.name), summary = QString::fromUtf8(c.summary);
        EXPECT_EQ(isResultRow(c.variant, name, summary), c.result);
        // The warning is asked for only where the row is a result row; for other rows the table's
        // None is a filler and is not compared.
        if (c.result) {
            EXPECT_EQ(warningOf(c.variant, name, summary), c.warning);
        }
    }
    // The button alone does not settle the variant: the same new-format button gives NonProfitNet
    // for a non-profit set and Profit for a government one.
    EXPECT_EQ(closingVariantOf(IncomeButton::NewFormat, common::AccountingSystem::NonProfit), ClosingVariant::NonProfitNet);
    EXPECT_EQ(closingVariantOf(IncomeButton::NewFormat, common::AccountingSystem::Government), ClosingVariant::Profit);
}

// The tax-filing forms and the detail statement also know a closing by the set's own result
// account (本年收益 of a village set, 本期盈余 of a government one), and only by that one.
TEST(IncomeClosing, TheSetsOwnResultAccount) {
    using common::AccountingSystem;
    const struct {
        ClosingVariant variant;
        AccountingSystem system;
        const char* name;
        bool result;
    } cases[] = {
        {ClosingVariant::SmallEnterprise, AccountingSystem::VillageCollective, "本年收益", true},
        {ClosingVariant::SmallEnterprise, AccountingSystem::VillageCollective, "本期盈余", false},
        {ClosingVariant::SmallEnterprise, AccountingSystem::VillageCollective, "本年利润", true},
        {ClosingVariant::SmallEnterprise, AccountingSystem::SmallEnterprise, "本年收益", false},
        {ClosingVariant::Form04, AccountingSystem::VillageCollective, "本年收益", true},
        {ClosingVariant::Form04, AccountingSystem::Government, "本期盈余", true},
        {ClosingVariant::VillageDetail, AccountingSystem::Government, "本期盈余", true},
        {ClosingVariant::VillageDetail, AccountingSystem::VillageCollective, "本期盈余", false},
    };
    // The summary is left empty on purpose, so only the account name and the set's own result
    // account can decide. 本年利润 still counts for a village set under SmallEnterprise, next to its
    // own 本年收益.
    for (const auto& c : cases)
        EXPECT_EQ(isResultRow(c.variant, QString::fromUtf8(c.name), QString(), ownResultAccount(c.system)), c.result)
            << c.name << " " << int(c.variant) << " " << int(c.system);
    // An empty name says that the set adds no result account of its own to those the variant
    // already knows.
    EXPECT_TRUE(ownResultAccount(AccountingSystem::NonProfit).isEmpty());
}

// The number passed in is the row of 凭证表 that the text names. The last argument adds the remark
// 没发现摘要中有结转字样 to the four-rule text only; the three-rule text lacks it even when the argument is
// true.
TEST(IncomeClosing, WarningTexts) {
    const QString three = closingWarningText(ClosingWarning::ThreeRule, 12, true);
    EXPECT_TRUE(three.startsWith(QStringLiteral("  异常提示：\r\n\r\n      凭证表第 12 行的凭证中包含 本年利润 科目")));
    EXPECT_TRUE(three.endsWith(QStringLiteral("3、损益结转凭证和非损益结转的其他业务凭证请分开凭证号填写。")));
    EXPECT_FALSE(three.contains(QStringLiteral("没发现")));
    const QString up = closingWarningText(ClosingWarning::FourRule, 7, true);
    const QString down = closingWarningText(ClosingWarning::FourRule, 7, false);
    EXPECT_TRUE(up.contains(QStringLiteral("可能不是损益结转凭证（没发现摘要中有结转字样）。\r\n")));
    EXPECT_FALSE(down.contains(QStringLiteral("没发现")));
    for (const QString& s : {up, down}) EXPECT_TRUE(s.endsWith(QStringLiteral("\r\n\r\n         4、损益结转凭证请保证包含结转二字。")));
    EXPECT_TRUE(closingWarningText(ClosingWarning::None, 7, true).isEmpty());
}

TEST(IncomeSumsTest, PeriodAndYearToDateByLine) {
    // Each voucher of two rows; the closing vouchers carry 本年利润 above or below the income.
    IncomeBook book(chart(), {
        {"2024-12-30", 9, "上年", n(6001), "主营业务收入", 0, 1000},
        {"2025-01-05", 1, "销售", n(6001), "主营业务收入", 0, 100},
        {"2025-01-05", 1, "销售", n(1001), "库存现金", 100, 0},
        {"2025-01-31", 2, "结转损益", n(4103), "本年利润", 100, 0},
        {"2025-01-31", 2, "结转损益", n(6001), "主营业务收入", 0, -100},
        {"2025-04-03", 1, "销售", n(600101), "甲产品", 0, 40},          // after the period: skipped
        {"2025-04-03", 1, "销售", n(1001), "库存现金", 40, 0},
        {"2025-02-10", 1, "销售", n(600101), "甲产品", 10, 60},          // out of order, counted
        {"2025-02-10", 1, "销售", n(600102), "乙产品", 0, 5},
        {"2025-03-02", 1, "成本", n(6401), "主营业务成本", 30, 0},
        {"2025-03-02", 1, "成本", n(1001), "库存现金", 0, 30},
        {"2025-03-31", 2, "结转", n(6401), "主营业务成本", 0, 30},        // mixed closing voucher: lost whole
        {"2025-03-31", 2, "结转", n(6001), "主营业务收入", 0, 7},
        {"2025-03-31", 2, "结转", n(4103), "本年利润", 30, 0},
    });
    struct Case {
        int start, end;
        double p1, y1, p2, y2, p3, y3;
    };
    const Case cases[] = {
        {1, 1, 100, 100, 0, 0, 0, 0},
        {2, 2, 55, 155, 0, 0, 50, 50},
        {1, 3, 155, 155, 30, 30, 50, 50},
        {3, 3, 0, 155, 30, 30, 0, 50},
    };
    for (const Case& c : cases) {
        // Start and end month read as one number: 103 is January to March.
        SCOPED_TRACE(c.start * 100 + c.end);
        const IncomeSums s = book.sum(kRun, {2025, c.start, c.end});
        ASSERT_FALSE(s.stop) << s.stop->toStdString();
        // Every closing voucher here has 结转 in its summary, so none of them may draw a warning.
        EXPECT_TRUE(s.notices.isEmpty());
        EXPECT_EQ(period(s, 1), c.p1);
        EXPECT_EQ(year(s, 1), c.y1);
        EXPECT_EQ(period(s, 2), c.p2);
        EXPECT_EQ(year(s, 2), c.y2);
        EXPECT_EQ(period(s, 3), c.p3);   // the sub-account's own line, also in line 1 through 6001
        EXPECT_EQ(year(s, 3), c.y3);
        EXPECT_EQ(period(s, 20), -999);  // 本年利润 is no income account
    }
}

TEST(IncomeSumsTest, StructureWithThreeDigitSecondLevel) {
    IncomeBook book({{n(6001), "损益类", "贷", n(1)}, {n(6001001), "收入类", "贷", n(3)}},
                    {{"2025-05-05", 1, "销售", t("600100101"), "明细", 0, 9}});
    // Must be set before sum(). In the default structure neither seven nor nine digits is the
    // length of a level.
    book.digits_ = {{4, 1}, {7, 2}, {9, 3}, {11, 4}};   // "432222"
    const IncomeSums s = book.sum(kRun, {2025, 4, 6});
    ASSERT_FALSE(s.stop);
    EXPECT_EQ(period(s, 1), 9);
    EXPECT_EQ(period(s, 3), 9);
}

// Voucher 1 is a closing because of 本年利润 in row 4, although its summary lacks 结转: it is warned
// about and still left out. Voucher 2 has the same summary but no result account, so it is
// ordinary business.
TEST(IncomeSumsTest, WarningOncePerClosingVoucherWithItsFoundRow) {
    IncomeBook book(chart(), {
        {"2025-01-05", 1, "调整", n(6001), "主营业务收入", 0, 8},
        {"2025-01-05", 1, "调整", n(4103), "本年利润", 8, 0},
        {"2025-01-06", 2, "调整", n(6001), "主营业务收入", 0, 1},
        {"2025-01-06", 2, "调整", n(6401), "主营业务成本", 1, 0},
    });
    const IncomeSums s = book.sum(kRun, {2025, 1, 1});
    ASSERT_FALSE(s.stop);
    ASSERT_EQ(s.notices.size(), 1);
    // The row named is the one that holds 本年利润, row 4, not row 3 where the voucher begins.
    EXPECT_TRUE(s.notices[0].contains(QStringLiteral("凭证表第 4 行的凭证")));
    EXPECT_EQ(period(s, 1), 1);
    EXPECT_EQ(period(s, 2), 1);
}

// Each case spoils one cell, either in the extra chart row or in the single voucher row. An empty
// code stops the run only in the report year; the same row dated 2024 passes.
TEST(IncomeSumsTest, StopsFoundBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        ChartRow extra;
        VoucherRow voucher;
        const char* stop;   // "" for none
    };
    const Case cases[] = {
        {"empty code in the report year", {n(9999), "资产类", "借", n(9)}, {"2025-01-05", 1, "x", {}, "", 1, 0},
         "提示：    凭证表第  3  行，科目代码 未录入，运行结束。请补充完整后再次运行。"},
        {"empty code of an earlier year", {n(9999), "资产类", "借", n(9)}, {"2024-01-05", 1, "x", {}, "", 1, 0}, ""},
        {"line that is no number", {n(6602), "损益类", "借", t("五")}, {"2025-01-05", 1, "x", n(6001), "", 1, 0},
         "提示：科目设置表第 9 行 V9 单元格"},
        {"error value in a category", {n(6602), "", "借", n(3)}, {"2025-01-05", 1, "x", n(6001), "", 1, 0}, "D9"},
        {"date that is no date", {n(9999), "资产类", "借", n(9)}, {"2025-02-30", 1, "x", n(6001), "", 1, 0}, "A3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ChartRow> rows(chart());
        // The book starts with an empty chart and the rows are written below, because a ChartRow's
        // category is a plain string and cannot carry an error value.
        IncomeBook book({}, {c.voucher});
        int r = L::kFirstDataRow;
        for (const ChartRow& a : rows) {
            book.chartSheet().Cells(r, L::ccCode).setValue(a.code);
            book.chartSheet().Cells(r, L::ccCategory).setValue(t(a.category));
            book.chartSheet().Cells(r, L::ccDirection).setValue(t(a.direction));
            book.chartSheet().Cells(r++, 22).setValue(a.line);
        }
        // The six common rows fill rows 3 to 8, so the extra account is in row 9; the expected V9
        // and D9 rest on that.
        book.chartSheet().Cells(r, L::ccCode).setValue(c.extra.code);
        // Here an empty category stands for the #N/A error value, unlike in IncomeBook's
        // constructor, where it leaves the cell empty.
        if (*c.extra.category) book.chartSheet().Cells(r, L::ccCategory).setValue(t(c.extra.category));
        else book.chartSheet().Cells(r, L::ccCategory).setValue(CellValue::error(sheet::ErrorCode::NA));
        book.chartSheet().Cells(r, L::ccDirection).setValue(t(c.extra.direction));
        book.chartSheet().Cells(r, 22).setValue(c.extra.line);
        const IncomeSums s = book.sum(kRun, {2025, 1, 1});
        if (!*c.stop) {
            // The streamed text is evaluated only when the expectation fails, so an empty stop is
            // not dereferenced when the case passes.
            EXPECT_FALSE(s.stop) << s.stop->toStdString();
            continue;
        }
        ASSERT_TRUE(s.stop);
        // Some cases expect just the cell's address, so the text is searched for and not compared
        // whole.
        EXPECT_TRUE(s.stop->contains(QString::fromUtf8(c.stop))) << s.stop->toStdString();
    }
}

// A code no account can have (a letter, a blank inside, full-width digits, a grouping comma or
// a decimal point, as a hand-edited sheet holds) stops the statement naming its cell, as the
// balance sheet stops, by the one rule of a line's code; blanks around the digits are none of it.
TEST(IncomeSumsTest, ACodeThatIsNotDigitsStopsNamingItsCell) {
    // The code is in the first voucher row, hence D3 in each message. The 1001 row below it is
    // valid, so nothing else can cause the stop.
    for (const char* code : {"6001x", "6001 01", "６００１", "6,001", "6001.0"}) {
        SCOPED_TRACE(code);
        IncomeBook book(chart(), {{"2025-01-05", 1, "x", t(code), "", 0, 5}, {"2025-01-05", 1, "x", n(1001), "", 5, 0}});
        const IncomeSums s = book.sum(kRun, {2025, 1, 1});
        ASSERT_TRUE(s.stop) << "left the line out";
        EXPECT_TRUE(s.stop->contains(QStringLiteral("凭证表第 3 行 D3 单元格"))) << s.stop->toStdString();
        EXPECT_TRUE(s.stop->contains(QStringLiteral("不是有效的科目代码"))) << s.stop->toStdString();
    }
    IncomeBook book(chart(), {{"2025-01-05", 1, "x", t(" 6001 "), "", 0, 5}, {"2025-01-05", 1, "x", n(1001), "", 5, 0}});
    const IncomeSums s = book.sum(kRun, {2025, 1, 1});
    ASSERT_FALSE(s.stop) << s.stop->toStdString();
    EXPECT_EQ(period(s, 1), 5);
}

// 利润表模板03's line 19, 其中：利息费用（收入以“-”号填列）: interest income (a 贷 account under
// 财务费用) counts against interest expense there, as on line 18 财务费用.
TEST(IncomeSumsTest, InterestIncomeCountsAgainstInterestExpenseOnTheSmallEnterpriseForm) {
    IncomeBook book({{n(5603), "损益类", "借", {}}, {n(560301), "损益类", "贷", {}}, {n(560303), "损益类", "借", {}}},
                    {{"2025-03-05", 1, "利息", n(560303), "利息支出", 1500, 0},
                     {"2025-03-05", 1, "利息", n(1001), "库存现金", 0, 1500},
                     {"2025-03-20", 2, "利息", n(560301), "利息收入", 0, 123.45},
                     {"2025-03-20", 2, "利息", n(1001), "库存现金", 123.45, 0}});
    // IncomeBook fills column 22 only, while the small-enterprise run takes its lines from
    // ccReportLine3. Rows 3 to 5 are the three accounts in the order given above.
    for (const auto& [row, line] : {std::pair{3, 18}, std::pair{4, 19}, std::pair{5, 19}})
        book.chartSheet().Cells(row, L::ccReportLine3).setValue(n(line));
    const IncomeSums s = book.sum(smallEnterpriseRun(), {2025, 3, 3});
    ASSERT_FALSE(s.stop) << s.stop->toStdString();
    EXPECT_DOUBLE_EQ(period(s, 18), 1376.55);
    EXPECT_DOUBLE_EQ(period(s, 19), 1376.55);
    EXPECT_DOUBLE_EQ(year(s, 19), 1376.55);
}

TEST(IncomeSumsTest, AmountThatIsNoNumberNamesItsCell) {
    // Both amounts are 0, so the constructor leaves the two cells empty and the text put into the
    // credit cell, G3, is the only content at fault.
    IncomeBook book(chart(), {{"2025-01-05", 1, "x", n(6001), "", 0, 0}});
    book.voucherSheet().Cells(3, L::vcCredit).setValue(t("十元"));
    const IncomeSums s = book.sum(kRun, {2025, 1, 1});
    ASSERT_TRUE(s.stop);
    EXPECT_TRUE(s.stop->contains(QStringLiteral("G3"))) << s.stop->toStdString();
}

// The second 6001, in row 5, ends the table. 6601 below it never becomes an account and its 5
// reaches no line, while 6401 above it keeps its 6. The repeat gives a notice and not a stop, so
// the sums are still returned.
TEST(IncomeSumsTest, RepeatedCodeEndsTheAccountTableWithANotice) {
    IncomeBook book({{n(6001), "损益类", "贷", n(1)}, {n(6401), "损益类", "借", n(2)}, {n(6001), "损益类", "贷", n(1)},
                     {n(6601), "损益类", "借", n(4)}, {n(1001), "资产类", "借", n(9)}, {n(1001), "资产类", "借", n(9)}},
                    {{"2025-01-05", 1, "x", n(6601), "管理费用", 5, 0}, {"2025-01-05", 1, "x", n(6401), "成本", 6, 0}});
    const IncomeSums s = book.sum(kRun, {2025, 1, 1});
    ASSERT_FALSE(s.stop);
    ASSERT_EQ(s.notices.size(), 1);   // the repeated balance-sheet account draws none
    EXPECT_EQ(s.notices[0], QStringLiteral("提示，计算过程遇到错误，可能以下科目代码 在科目设置表中的第一列 有重复：    6001"));
    EXPECT_EQ(s.accounts.size(), 2u);
    EXPECT_EQ(period(s, 4), -999);
    EXPECT_EQ(period(s, 2), 6);
}

// The new format takes 收入类 and 费用类 as whole names, so 事业收入类 does not pass there. 损益类 also counts
// inside a longer name such as 损益类（限定性）, for both runs.
TEST(IncomeSumsTest, CategoriesByRun) {
    struct Case {
        const char* category;
        bool newFormat, detail;
    };
    const Case cases[] = {
        {"损益类", true, true}, {"收入类", true, false}, {"费用类", true, false}, {"事业收入类", false, true},
        {"经营支出类", false, true}, {"预算收入类", false, false}, {"损益类（限定性）", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        EXPECT_EQ(kRun.categories(QString::fromUtf8(c.category)), c.newFormat);
        EXPECT_EQ(detailRun(common::AccountingSystem::VillageCollective).categories(QString::fromUtf8(c.category)), c.detail);
    }
}

TEST(IncomeSumsTest, ZeroLeavesTheTemplateCell) {
    // One cent either way is already an amount to write; only an exact zero leaves the cell as the
    // template has it.
    const std::pair<qint64, bool> cases[] = {{0, false}, {1, true}, {-1, true}, {1250, true}};
    for (const auto& [cents, written] : cases) EXPECT_EQ(writesAmount(common::Amount::fromCents(cents)), written) << cents;
}

// Each line's amount is taken to the cent and the sums are exact: sums of cell doubles such as
// 0.1 + 0.2 would write 0.30000000000000004, and residues that cancel would leave 1e-17.
TEST(IncomeSumsTest, SumsAreExactCents) {
    IncomeBook book(chart(), {
                                 {"2025-03-01", 1, "销售", n(6001), "主营业务收入", 0, 0.1},
                                 {"2025-03-02", 2, "销售", n(6001), "主营业务收入", 0, 0.2},
                                 {"2025-03-03", 3, "销售", n(6401), "主营业务成本", 819196.80, 0},
                                 {"2025-03-04", 4, "销售", n(6401), "主营业务成本", 0.05, 0},
                                 {"2025-03-05", 5, "销售", n(6401), "主营业务成本", 0.004, 0},   // a residue of no cent
                                 {"2025-03-06", 6, "调整", n(6001), "主营业务收入", 0.3, 0},
                             });
    const IncomeSums s = book.sum(kRun, {2025, 3, 3});
    ASSERT_FALSE(s.stop);
    // The line has an entry whose amount is zero, which differs from a line without an entry: at()
    // would throw for the latter.
    EXPECT_EQ(s.lines.at(1).period, common::Amount()) << "0.1 + 0.2 - 0.3 cancels out exactly";
    EXPECT_FALSE(writesAmount(s.lines.at(1).year));
    // 81919680 + 5 + 0 cents: the 0.004 is rounded to nothing before it is added.
    EXPECT_EQ(s.lines.at(2).period, common::Amount::fromCents(81919685));
    EXPECT_EQ(s.lines.at(2).year.toDouble(), 819196.85);
}
