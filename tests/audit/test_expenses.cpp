// The expense papers on runs built in the test: the listed sub-accounts, the month-by-month
// analysis from the multi-column ledger, the summary copied from it, the tables' growth, the
// audit-year test and the cut-off texts.
#include "papersfixture.h"

#include "audit/papers_expenses.h"

#include <gtest/gtest.h>

using namespace zt::test::audit;
namespace rep = zt::test::rep;

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

// An expense account and its rows (code, name, level), then 财务费用 ending it.
balances::BalanceReport expense(const QString& code, const QString& name, const std::vector<std::tuple<QString, QString, int>>& rows) {
    // The expense account is enclosed by other level-1 rows, 5401 before it and 5603 after it,
    // which end its block of sub-accounts.
    balances::BalanceReport r;
    r.rows.push_back(rep::row({QStringLiteral(" 5401"), QStringLiteral("主营业务成本"), 1}));
    // The amounts are placeholders: 10 here against 1 for each sub-account, whatever their number.
    // The figures the tests expect in the analysis come from the ledger lines instead.
    r.rows.push_back(rep::row({QStringLiteral(" ") + code, name, 1, QStringLiteral("借"), {0, 0, 10, 10, 10, 10, 0, 0}}));
    for (const auto& [c, n, level] : rows) r.rows.push_back(rep::row({QStringLiteral(" ") + c, n, level, QStringLiteral("借"), {0, 0, 1, 1, 1, 1, 0, 0}}));
    r.rows.push_back(rep::row({QStringLiteral(" 5603"), QStringLiteral("财务费用"), 1}));
    return r;
}

// `n` level-2 accounts 费用1 … 费用n under 5602.
std::vector<std::tuple<QString, QString, int>> numbered(int n) {
    std::vector<std::tuple<QString, QString, int>> rows;
    // The number is padded to two digits, so k = 7 gives 560207 and all the codes have the length
    // of a level-2 account.
    for (int k = 1; k <= n; ++k) rows.emplace_back(QStringLiteral("5602%1").arg(k, 2, 10, QLatin1Char('0')), QStringLiteral("费用%1").arg(k), 2);
    return rows;
}

// A voucher line with a debit and no credit. The analysis holds one amount per heading of the
// ledger, in the headings' order.
LedgerLine line(const char* month, const char* voucher, double debit, std::vector<double> analysis = {}) {
    return {q(month), q(voucher), QStringLiteral("报销费用"), debit, 0, std::move(analysis)};
}
// A month's total has no voucher number and is known by its indented summary. Its debit is the sum
// of the analysis, and the credit is set equal to it: {3000, 500} gives 3,500 on both sides.
LedgerLine monthTotal(const char* month, std::vector<double> analysis) {
    double debit = 0;
    for (double a : analysis) debit += a;
    return {q(month), QString(), QStringLiteral("                    本月合计"), debit, debit, std::move(analysis)};
}

// Three kinds of month in one ledger: January and October with amounts, February with a total of
// 0, and the others without any total. Over the year this makes 4,000 for 工资 and 500 for 差旅费.
std::pair<QStringList, std::vector<LedgerLine>> wagesAndTravel() {
    return {{QStringLiteral("工资"), QStringLiteral("差旅费")},
            {line("2025-01", "记-1", 1000, {1000, 0}), monthTotal("2025-01", {1000, 0}), line("2025-02", "记-3", 0, {}),
             monthTotal("2025-02", {0, 0}), line("2025-10", "记-9", 3500, {3000, 500}), monthTotal("2025-10", {3000, 500})}};
}

// One expense paper: the procedure, the account, the four sheets behind the lead, and the two
// cells of the fourth sheet that receive the cut-off texts.
struct Member {
    void (*fill)(audit::PaperRun&);
    const char* key;
    const char* code;
    const char *x1, *x2, *x3, *x4, *cutOff, *sampling;
};
// The two papers share their table rows, so one test serves both; the cells of the cut-off texts
// differ, A16 and A29 here against A20 and A33.
const Member kSelling{audit::FillPapersSellingExpenses, "销售费用", "5601", "SD1", "SD2", "SD3", "SD4", "A16", "A29"};
const Member kAdmin{audit::FillPapersAdminExpenses, "管理费用", "5602", "SE1", "SE2", "SE3", "SE4", "A20", "A33"};

TEST(ExpensePapers, MonthTotalsByHeadingIntoTheAnalysisAndTheSummary) {
    for (const Member* m : {&kSelling, &kAdmin}) {
        SCOPED_TRACE(m->key);
        PapersRun fx(tpl::auditequity::expensePapers());
        const QString code = q(m->code);
        // The sub-accounts bear the same names as the ledger's headings, which is what brings a
        // heading's amounts into the right row.
        fx.balances(expense(code, q(m->key), {{code + QStringLiteral("01"), QStringLiteral("工资"), 2}, {code + QStringLiteral("02"), QStringLiteral("差旅费"), 2}}),
                    q(m->key), code);
        fx.ledgerFor = [](const ledgers::LedgerBuildRequest&) { return wagesAndTravel(); };
        fx.app.EnableEvents = false;
        m->fill(fx.run);
        const QString x1 = q(m->x1), x2 = q(m->x2);
        // the balance table's indented names, bare
        EXPECT_EQ(fx.text(x2, 10, 1), QStringLiteral("工资"));
        EXPECT_EQ(fx.text(x2, 11, 1), QStringLiteral("差旅费"));
        // January in B, October in K; a month of 0 or without a total keeps the template's cell
        EXPECT_EQ(fx.text(x2, 10, 2), QStringLiteral("1000"));
        // The column is the month's number plus one, so October, month 10, is column 11.
        EXPECT_EQ(fx.text(x2, 10, 11), QStringLiteral("3000"));
        EXPECT_EQ(fx.text(x2, 11, 11), QStringLiteral("500"));
        // Columns 3, 4 and 12 are February, whose total is 0, and March and November, which have
        // none. The check is for an empty cell, so a written 0 would fail.
        for (int c : {3, 4, 12}) EXPECT_TRUE(fx.sheet(x2).Cells(10, c).Value().isEmpty()) << c;
        // January has a total, but its amount under 差旅费 is 0, so that cell stays empty while the
        // one above it is filled.
        EXPECT_TRUE(fx.sheet(x2).Cells(11, 2).Value().isEmpty());
        // the summary: name and year's total a row lower
        EXPECT_EQ(fx.text(x1, 11, 1), QStringLiteral("工资"));
        // 1,000 of January and 3,000 of October. Row 10 of the analysis becomes row 11 of the
        // summary.
        EXPECT_EQ(fx.text(x1, 11, 2), QStringLiteral("4000"));
        EXPECT_EQ(fx.text(x1, 12, 2), QStringLiteral("500"));
        EXPECT_DOUBLE_EQ(fx.sheet(x1).Cells(33, 2).Value().asNumber(), 4500);
        // the analysis ledger first, then the three-column one; the debit analysis stays
        ASSERT_EQ(fx.ledgers.size(), 2u);
        // The order matters: the analysis needs the ledger with a column per sub-account, and the
        // voucher sample is then drawn with a three-column one.
        EXPECT_EQ(fx.ledgers[0].format, ledgers::MultiColumn);
        EXPECT_EQ(fx.ledgers[0].multiColumnMode, 1);
        EXPECT_EQ(fx.ledgers[0].account, code + QStringLiteral("          ") + q(m->key));
        EXPECT_EQ(fx.ledgers[1].format, ledgers::ThreeColumn);
        // The mode belongs to the multi-column request, yet it must still stand in the options
        // left by the second, three-column one.
        EXPECT_EQ(fx.run.lastLedger->multiColumnMode, 1);
        EXPECT_EQ(fx.run.sampling.g_sampleThreshold, 150);
        EXPECT_EQ(fx.text(q(m->x3), 12, 2), QStringLiteral("记-1"));
        // the cut-off texts after the sample
        EXPECT_EQ(fx.text(q(m->x4), q(m->cutOff)), QStringLiteral("截止日期：2025年3月31日"));
        EXPECT_EQ(fx.text(q(m->x4), q(m->sampling)),
                  QStringLiteral("§1、样本选取方法：抽取资产负债表日2025年3月31日前后____天、金额在____万元以上的____张凭证，实施截止测试。"));
        EXPECT_TRUE(fx.app.EnableEvents && fx.app.DisplayAlerts && fx.app.ScreenUpdating);
        EXPECT_EQ(fx.told, QStringList());
    }
}

// Sub-accounts of level 2 are listed, and anything deeper is skipped without ending the list, so
// the accounts after it still appear.
TEST(ExpensePapers, TheListHoldsTheDirectSubAccountsOnly) {
    struct Case {
        const char* what;
        std::vector<std::tuple<QString, QString, int>> rows;
        QStringList listed;
    };
    const Case cases[] = {
        // an item row after 办公费 no longer ends the list
        {"item rows",
         {{QStringLiteral("560201"), QStringLiteral("职工薪酬"), 2},
          {QStringLiteral("560202"), QStringLiteral("办公费"), 2},
          {QStringLiteral("560202 3001"), QStringLiteral("办公室"), 3},
          {QStringLiteral("560204"), QStringLiteral("差旅费"), 2}},
         {QStringLiteral("职工薪酬"), QStringLiteral("办公费"), QStringLiteral("差旅费")}},
        // a level-3 account between two level-2 ones is passed over
        {"deeper account",
         {{QStringLiteral("560201"), QStringLiteral("职工薪酬"), 2},
          {QStringLiteral("56020101"), QStringLiteral("工资"), 3},
          {QStringLiteral("560202"), QStringLiteral("办公费"), 2}},
         {QStringLiteral("职工薪酬"), QStringLiteral("办公费")}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PapersRun fx(tpl::auditequity::expensePapers());
        fx.balances(expense(QStringLiteral("5602"), QStringLiteral("管理费用"), c.rows), QStringLiteral("管理费用"), QStringLiteral("5602"));
        // The headings of this ledger match few of the listed names or none; that is enough here,
        // as the list of names is what is compared.
        fx.ledgerFor = [](const ledgers::LedgerBuildRequest&) { return wagesAndTravel(); };
        audit::FillPapersAdminExpenses(fx.run);
        QStringList listed;
        // The list ends at the first empty name or at 合计, whichever comes first, so a full table
        // would not run on into its total.
        for (int r = 10; !fx.text(QStringLiteral("SE2"), r, 1).isEmpty() && fx.text(QStringLiteral("SE2"), r, 1) != QStringLiteral("合计"); ++r)
            listed << fx.text(QStringLiteral("SE2"), r, 1);
        EXPECT_EQ(listed, c.listed);
        // the summary takes the analysis rows up to 合计, empty ones included, and no further
        for (int r = 11; r <= 28; ++r) EXPECT_TRUE(fx.sheet(QStringLiteral("SE1")).Cells(r, 2).Value().isNumber()) << r;
        // Analysis rows 10 to 27 land in summary rows 11 to 28. A number in row 29 would mean that
        // the analysis's own total in row 28 had been copied as an item.
        EXPECT_TRUE(fx.sheet(QStringLiteral("SE1")).Cells(29, 2).Value().isEmpty());
        EXPECT_EQ(fx.text(QStringLiteral("SE1"), 33, 1), QStringLiteral("合计"));
    }
}

// The analysis holds 28 − 10 = 18 rows and the summary 33 − 11 = 22, so the two grow at different
// counts: 19 sub-accounts insert one row in the analysis, and 23 insert five there and one in the
// summary.
TEST(ExpensePapers, TablesGrowBeyondTheirCapacity) {
    struct Case {
        int n, analysisInserted, summaryInserted;
    };
    for (const Case& c : {Case{18, 0, 0}, Case{19, 1, 0}, Case{22, 4, 0}, Case{23, 5, 1}}) {
        SCOPED_TRACE(c.n);
        PapersRun fx(tpl::auditequity::expensePapers());
        fx.balances(expense(QStringLiteral("5602"), QStringLiteral("管理费用"), numbered(c.n)), QStringLiteral("管理费用"), QStringLiteral("5602"));
        fx.ledgerFor = [&](const ledgers::LedgerBuildRequest&) {
            // Only the last heading has an amount. The 77 is therefore lost if any step, whether
            // the listing, the matching or the copying, stops at the old capacity. The smallest
            // case has 18 headings, so back() has an element.
            std::vector<double> jan(std::size_t(c.n), 0.0);
            jan.back() = 77;
            QStringList heads;
            for (int k = 1; k <= c.n; ++k) heads << QStringLiteral("费用%1").arg(k);
            return std::pair{heads, std::vector<LedgerLine>{line("2025-01", "记-1", 77, jan), monthTotal("2025-01", jan)}};
        };
        audit::FillPapersAdminExpenses(fx.run);
        sheet::Worksheet& x2 = fx.sheet(QStringLiteral("SE2"));
        sheet::Worksheet& x1 = fx.sheet(QStringLiteral("SE1"));
        EXPECT_EQ(fx.text(QStringLiteral("SE2"), 28 + c.analysisInserted, 1), QStringLiteral("合计"));
        EXPECT_EQ(fx.text(QStringLiteral("SE1"), 33 + c.summaryInserted, 1), QStringLiteral("合计"));
        // New rows go in from row 25 on, and each must have the formulas of its neighbours with
        // its own row number: the year's sum, the difference and the ratio, which stays blank when
        // its divisor is 0.
        for (int r = 25; r < 25 + c.analysisInserted; ++r) {
            EXPECT_EQ(x2.Cells(r, 14).Formula(), QStringLiteral("=SUM(B%1:M%1)").arg(r));
            EXPECT_EQ(x2.Cells(r, 16).Formula(), QStringLiteral("=N%1-O%1").arg(r));
            EXPECT_EQ(x2.Cells(r, 17).Formula(), QStringLiteral("=IF(O%1=0,\"\",P%1/O%1)").arg(r));
        }
        // Runs once, for 23 sub-accounts; in the other cases the summary has room and no row is
        // inserted.
        for (int r = 25; r < 25 + c.summaryInserted; ++r) EXPECT_EQ(x1.Cells(r, 5).Formula(), QStringLiteral("=B%1+D%1").arg(r));
        // the last sub-account's January total reaches the summary's last row
        EXPECT_EQ(fx.text(QStringLiteral("SE2"), c.n + 9, 2), QStringLiteral("77"));
        // Sub-account n stands in row n + 9 of the analysis and n + 10 of the summary: for 23
        // these are rows 32 and 33, just above the summary's total, now in row 34.
        EXPECT_EQ(fx.text(QStringLiteral("SE1"), c.n + 10, 1), QStringLiteral("费用%1").arg(c.n));
        EXPECT_EQ(fx.text(QStringLiteral("SE1"), c.n + 10, 2), QStringLiteral("77"));
        // The last item is the only one with an amount, so a total of 77 shows that the sum
        // reaches the last row after an insertion.
        EXPECT_DOUBLE_EQ(x1.Cells(33 + c.summaryInserted, 2).Value().asNumber(), 77);
    }
}

// Two rules of reading the ledger: columns with the same heading are added together, and the first
// line with an empty summary ends the reading, even if more lines follow.
TEST(ExpensePapers, LedgerReadingEndsAtAnEmptySummaryAndAddsDuplicateHeadings) {
    PapersRun fx(tpl::auditequity::expensePapers());
    fx.balances(expense(QStringLiteral("5602"), QStringLiteral("管理费用"), {{QStringLiteral("560201"), QStringLiteral("工资"), 2}}),
                QStringLiteral("管理费用"), QStringLiteral("5602"));
    fx.ledgerFor = [](const ledgers::LedgerBuildRequest&) {
        // The helper gives each line a summary, so it is cleared here to make the line that ends
        // the reading.
        LedgerLine gap = line("2025-02", "", 0);
        gap.summary.clear();
        return std::pair{QStringList{QStringLiteral("工资"), QStringLiteral("工资")},
                         std::vector<LedgerLine>{line("2025-01", "记-1", 150.25, {100, 50.25}), monthTotal("2025-01", {100, 50.25}), gap,
                                                 line("2025-03", "记-2", 9, {9, 0}), monthTotal("2025-03", {9, 0})}};
    };
    audit::FillPapersAdminExpenses(fx.run);
    // January's amounts under the two equal headings: 100 + 50.25.
    EXPECT_EQ(fx.text(QStringLiteral("SE2"), 10, 2), QStringLiteral("150.25"));
    // Column 4 is March. Its 9 stands after the gap in the ledger and must not arrive.
    EXPECT_TRUE(fx.sheet(QStringLiteral("SE2")).Cells(10, 4).Value().isEmpty());
}

TEST(ExpensePapers, AnAnalysisWithout合计FillsTheSummaryFromRows10To200) {
    PapersRun fx(tpl::auditequity::expensePapers());
    sheet::Worksheet& x2 = fx.sheet(QStringLiteral("SE2"));
    // Overwriting the label in row 28 before the run takes away the row at which the summary's
    // copying would otherwise end, which leaves row 200 as the limit.
    x2.Cells(28, 1).setValue(sheet::CellValue::text(QStringLiteral("小计")));
    x2.Cells(200, 1).setValue(sheet::CellValue::text(QStringLiteral("末行")));
    x2.Cells(201, 1).setValue(sheet::CellValue::text(QStringLiteral("不取")));
    fx.balances(expense(QStringLiteral("5602"), QStringLiteral("管理费用"), {{QStringLiteral("560201"), QStringLiteral("工资"), 2}}),
                QStringLiteral("管理费用"), QStringLiteral("5602"));
    fx.ledgerFor = [](const ledgers::LedgerBuildRequest&) { return wagesAndTravel(); };
    audit::FillPapersAdminExpenses(fx.run);
    // Copied rows keep their offset of one: the changed label moves from row 28 to 29 and the last
    // one from 200 to 201. Row 201 lies past the limit, so row 202 stays empty.
    EXPECT_EQ(fx.text(QStringLiteral("SE1"), 29, 1), QStringLiteral("小计"));
    EXPECT_EQ(fx.text(QStringLiteral("SE1"), 201, 1), QStringLiteral("末行"));
    EXPECT_EQ(fx.text(QStringLiteral("SE1"), 202, 1), QString());
}

TEST(ExpensePapers, AnAuditYearAfterTheLastVoucherYearBuildsNothing) {
    PapersRun fx(tpl::auditequity::expensePapers());
    // The papers are of 2025, so a last voucher year of 2024 leaves the audit year without
    // vouchers.
    fx.run.ledger.lastVoucherYear = 2024;
    // The account set calls the account 营业费用, while the messages of the run use the paper's own
    // name, 销售费用.
    fx.balances(expense(QStringLiteral("5601"), QStringLiteral("营业费用"), {{QStringLiteral("560101"), QStringLiteral("工资"), 2}}),
                QStringLiteral("销售费用"), QStringLiteral("5601"));
    fx.ledgerFor = [](const ledgers::LedgerBuildRequest&) { return wagesAndTravel(); };
    audit::FillPapersSellingExpenses(fx.run);
    EXPECT_EQ(fx.told, QStringList{QStringLiteral("异常提示：当前选择的审计截止日，大于当前账套最新年度日期，审计年度内账套中无凭证数据。")});
    EXPECT_TRUE(fx.ledgers.empty());
    // No ledger was asked for, so there are no options of a last one to keep either.
    EXPECT_FALSE(fx.run.lastLedger);
    // the sheets shown and the names written before the test stay
    EXPECT_EQ(fx.sheet(QStringLiteral("SD4")).Visible(), sheet::xlSheetVisible);
    EXPECT_EQ(fx.text(QStringLiteral("SD2"), 10, 1), QStringLiteral("工资"));
    // The names are listed before the year is tested and the amounts after it, so a stopped run
    // shows a name with an empty January and an untouched summary.
    EXPECT_TRUE(fx.sheet(QStringLiteral("SD2")).Cells(10, 2).Value().isEmpty());
    EXPECT_EQ(fx.text(QStringLiteral("SD1"), 11, 1), QString());
    EXPECT_EQ(fx.text(QStringLiteral("SD4"), QStringLiteral("A16")), QStringLiteral("截止日期："));
    EXPECT_EQ(fx.said, QStringList{QStringLiteral("正在生成 销售费用 底稿")});
}

} // namespace

namespace {

TEST(ExpensePapers, AStoppedLedgerEndsTheRunWithItsMessage) {
    PapersRun fx(tpl::auditequity::expensePapers());
    fx.balances(expense(QStringLiteral("5602"), QStringLiteral("管理费用"), {{QStringLiteral("560201"), QStringLiteral("工资"), 2}}),
                QStringLiteral("管理费用"), QStringLiteral("5602"));
    // Replaces the fixture's builder with one that stops with a message instead of giving a
    // ledger. The run must pass that message on once and end with PaperFailure.
    fx.run.buildLedger = [](sheet::Workbook&, const ledgers::LedgerBuildRequest&) {
        ledgers::LedgerBuild b;
        b.stop = ui::Stop{QStringLiteral("未找到【凭证表】工作表。"), 0};
        return b;
    };
    // Off before the run, so the later check shows that events are switched on again when the run
    // ends by an exception too.
    fx.app.EnableEvents = false;
    EXPECT_THROW(audit::FillPapersAdminExpenses(fx.run), audit::PaperFailure);
    EXPECT_EQ(fx.told, QStringList{QStringLiteral("未找到【凭证表】工作表。")});
    EXPECT_TRUE(fx.app.EnableEvents);
    // nothing after the ledger: the summary and the cut-off test as the template holds them
    EXPECT_EQ(fx.text(QStringLiteral("SE1"), 11, 1), QString());
    EXPECT_EQ(fx.text(QStringLiteral("SE4"), QStringLiteral("A20")), QStringLiteral("截止日期："));
}

} // namespace
