// The computing side of the database main window: captions, the page set per system, the
// report period texts and lists, the ledger range and the requests read back from captions.

#include "accounting/period.h"
#include "database/store/creation.h"
#include "database/window/ledgeryears.h"
#include "database/window/navigation.h"
#include "database/window/pages.h"
#include "database/window/periods.h"
#include "platform/db/db.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace dbwindow;
using common::AccountingSystem;

// The unit part is appended only when the unit is not empty, so a set without one ends its caption
// at the file name instead of on a bare label.
TEST(MainWindowCaption, FileNameAfterTheLastSeparatorAndTheUnitWhenSet) {
    struct Case { const char* path; const char* unit; const char* caption; };
    // Backslash and slash both count as separators, and whichever comes last wins. For
    // C:/a\b/丁.mdb that is the final slash, giving 丁.mdb; cutting at the backslash alone would
    // give b/丁.mdb.
    const Case cases[] = {
        {"D:\\账套\\甲公司.mdb", "甲公司", "墨枢财务软件  \\账套名称：甲公司.mdb  \\单位名称：甲公司"},
        {"/home/u/账套/乙.mdb", "", "墨枢财务软件  \\账套名称：乙.mdb"},
        {"丙.mdb", "", "墨枢财务软件  \\账套名称：丙.mdb"},   // no separator: the whole path
        {"C:/a\\b/丁.mdb", "丁", "墨枢财务软件  \\账套名称：丁.mdb  \\单位名称：丁"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(mainWindowCaption(QString::fromUtf8(c.path), QString::fromUtf8(c.unit)), QString::fromUtf8(c.caption));
    }
}

// The tabs each system shows at start and the captions of the statement pages.
TEST(PageSet, TabsAndCaptionsOfEachSystem) {
    // A null system stands for a database code the program does not know. The four captions are
    // matched by index to the page list 33, 41, 42, 47 used in the loop, so both orders must
    // change together.
    struct Case {
        const char* name;
        std::optional<AccountingSystem> system;
        std::vector<int> shown;
        const char* captions[4];   // pages 33, 41, 42, 47
    };
    const std::vector<int> common{0, 1, 2, 6, 14, 23};
    // Merges the tabs shared by the systems with the extra ones and sorts the result. The loop
    // below collects shown tabs in ascending page number and vector comparison depends on order,
    // so an unsorted expectation would fail even with the right tabs.
    auto with = [&](std::vector<int> more) {
        std::vector<int> all = common;
        all.insert(all.end(), more.begin(), more.end());
        std::sort(all.begin(), all.end());
        return all;
    };
    // Small enterprise starts with statement tabs 29, 37 and 46, non-profit with 33, 41, 42 and
    // 47, and the other systems, the unknown code included, with all seven. Captions are also
    // expected for tabs hidden at start: small enterprise hides 33 but still names it 资产负债表11.
    const Case cases[] = {
        {"small enterprise", AccountingSystem::SmallEnterprise, with({29, 37, 46}),
         {"资产负债表11", "利润表11", "利润表12", "现金流量表13"}},
        {"non-profit", AccountingSystem::NonProfit, with({33, 41, 42, 47}), {"资产负债表", "利润表01", "利润表02", "现金流量表"}},
        {"government", AccountingSystem::Government, with({29, 33, 37, 41, 42, 46, 47}),
         {"资产负债表11", "利润表11", "利润表12", "现金流量表13"}},
        {"village", AccountingSystem::VillageCollective, with({29, 33, 37, 41, 42, 46, 47}),
         {"资产负债表11", "利润表11", "利润表12", "现金流量表13"}},
        {"an unknown code", std::nullopt, with({29, 33, 37, 41, 42, 46, 47}), {"资产负债表11", "利润表11", "利润表12", "现金流量表13"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> shown;
        for (int n = 0; n < kPageCount; ++n)
            if (pageShownAtStart(n, c.system)) shown.push_back(n);
        EXPECT_EQ(shown, c.shown);
        const int pages[] = {33, 41, 42, 47};
        // The caption is asked for without regard to whether the tab is shown, so naming a page
        // must not depend on its visibility.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(pageCaption(pages[i], c.system), QString::fromUtf8(c.captions[i]));
        EXPECT_EQ(pageCaption(29, c.system), QStringLiteral("资产负债表"));
        EXPECT_EQ(pageCaption(18, c.system), QStringLiteral("明细账数量外币"));
        EXPECT_EQ(pageCaption(0, c.system), QStringLiteral("首  页"));
    }
    // 18 live pages, the other 30 placeholders with their own captions
    int live = 0;
    // The bool result adds as 0 or 1, which makes the sum a count of live pages.
    for (int n = 0; n < kPageCount; ++n) live += isLivePage(n);
    EXPECT_EQ(live, 18);
    EXPECT_FALSE(isLivePage(16));
    EXPECT_EQ(pageCaption(16, AccountingSystem::SmallEnterprise), QStringLiteral("明细账多栏式"));
    // A placeholder without a descriptive name of its own falls back to the word Tab and its page
    // number.
    EXPECT_EQ(pageCaption(20, AccountingSystem::SmallEnterprise), QStringLiteral("Tab 20"));
}

TEST(PageSet, HintsOfTheLedgerAndStatementGrids) {
    // Only the opening words of the hint are pinned; the rest of the text can vary by page without
    // failing here.
    for (int page : {23, 29, 37, 41, 42, 46}) EXPECT_TRUE(pageHint(page).startsWith(QStringLiteral("提示：需要生成当前日期报表数据"))) << page;
    EXPECT_TRUE(pageHint(14).startsWith(QStringLiteral("提示：选择科目请点击左侧科目区域")));
    EXPECT_TRUE(pageHint(18).startsWith(QStringLiteral("提示：选择科目请点击左上方的科目名称位置")));
    for (int page : {33, 47, 1, 2, 0}) EXPECT_TRUE(pageHint(page).isEmpty()) << page;
}

// The month is written without a leading zero here ("2 月"), unlike the period label texts, which
// pad it to two digits.
TEST(ReportPeriod, ReportDateIsTheMonthsLastDay) {
    struct Case { int year, month; const char* text; };
    const Case cases[] = {
        {2024, 2, "2024 年 2 月 29 日"},   // leap February
        {2023, 2, "2023 年 2 月 28 日"},
        {2024, 12, "2024 年 12 月 31 日"},
        {2024, 6, "2024 年 6 月 30 日"},
    };
    for (const Case& c : cases) EXPECT_EQ(reportDateText(c.year, c.month), QString::fromUtf8(c.text));
}

TEST(ReportPeriod, DefaultsComeFromTheVoucherSpan) {
    // The defaults come from the end of this span, year 2025 and month 8. A statement gets month 8
    // as its start too, while a balance sheet keeps start month 0.
    const VoucherSpan span{2024, 3, 2025, 8, 120};
    struct Case { const char* name; accounting::ReportPeriod before; bool statement; int year, start, end; };
    // Each missing value is filled separately. In the last row the chosen 2024 stays and both
    // months become 8, although that month belongs to 2025 in the span: the month default is not
    // adjusted to the chosen year.
    const Case cases[] = {
        {"nothing chosen, balance sheet", {0, 0, 0, 0}, false, 2025, 0, 8},
        {"nothing chosen, statement", {0, 0, 0, 0}, true, 2025, 8, 8},
        {"a chosen period stays", {2024, 4, 6, 2}, true, 2024, 4, 6},
        {"a chosen year, no month", {2024, 0, 0, 0}, true, 2024, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const accounting::ReportPeriod p = withReportDefaults(c.before, span, c.statement);
        EXPECT_EQ(p.year, c.year);
        EXPECT_EQ(p.startMonth, c.start);
        EXPECT_EQ(p.endMonth, c.end);
        // The quarter passes through untouched, whether or not the months were filled in.
        EXPECT_EQ(p.quarter, c.before.quarter);
    }
}

// Writing and reading are checked as a round trip, because the label itself carries the chosen
// period. The reader works by character position, so changing a space, the zero padding or the
// prefix in the text also breaks reading it back.
TEST(ReportPeriod, PeriodTextsAreReadBackByPosition) {
    struct Case { PeriodText kind; int year, month; const char* text; };
    const Case cases[] = {
        {PeriodText::A, 2024, 6, "期间： 2024 年 01 月 - 2024 年 06 月"},
        {PeriodText::A, 2025, 12, "期间： 2025 年 01 月 - 2025 年 12 月"},
        {PeriodText::B, 2024, 6, "2024 年 06 月 30 日"},
        {PeriodText::B, 2024, 2, "2024 年 02 月 29 日"},
        {PeriodText::C, 2024, 6, "2024 年 06 月份"},
        {PeriodText::C, 2025, 9, "2025 年 09 月份"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = periodText(c.kind, c.year, c.month);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        // Kind A is a span that starts at month 01, and reading it returns the end month: 01 to 06
        // of 2024 gives 2024 and 6. B and C share the date reader because both begin with the year
        // and a two-digit month at the same positions; what follows the month is ignored.
        const auto label = c.kind == PeriodText::A ? accounting::PeriodLabel::Span : accounting::PeriodLabel::Date;
        EXPECT_EQ(accounting::readPeriodLabel(label, text, {}), (accounting::YearMonth{c.year, c.month}));
    }
    // the positions hold no number: nothing is read
    EXPECT_EQ(accounting::readPeriodLabel(accounting::PeriodLabel::Span, QStringLiteral("期间："), {}), accounting::YearMonth{});
    // Chinese numerals are not accepted as digits, so this gives the same empty result as a blank
    // label.
    EXPECT_EQ(accounting::readPeriodLabel(accounting::PeriodLabel::Date, QStringLiteral("二〇二四年 六 月份"), {}), accounting::YearMonth{});
    EXPECT_EQ(accounting::readPeriodLabel(accounting::PeriodLabel::Date, QString(), {}), accounting::YearMonth{});
}

TEST(PeriodDialogLists, MonthsOnOpeningAndAfterAYearClick) {
    auto months = [](int from, int to) { return monthItems(from, to); };
    // vouchers of one year, months 3 to 8
    const VoucherSpan one{2024, 3, 2024, 8, 50};
    // On opening, the list starts at January even though the first voucher is in March; a click on
    // the year narrows it to the months from March. The upper end is the last voucher month in
    // both cases.
    EXPECT_EQ(monthsOnOpening(2024, one), months(1, 8));
    EXPECT_EQ(monthsOfYear(2024, one), months(3, 8));
    // March of N to May of N + 2
    const VoucherSpan three{2023, 3, 2025, 5, 500};
    struct Case { int year; QStringList opening, click; };
    // The first year differs between the two lists (1 to 12 against 3 to 12), a middle year has
    // all twelve months, and the last year stops at May in both.
    const Case cases[] = {
        {2023, months(1, 12), months(3, 12)},
        {2024, months(1, 12), months(1, 12)},
        {2025, months(1, 5), months(1, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(monthsOnOpening(c.year, three), c.opening);
        EXPECT_EQ(monthsOfYear(c.year, three), c.click);
    }
    EXPECT_EQ(months(1, 3), (QStringList{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")}));
    EXPECT_EQ(yearItems(2023, 2025), (QStringList{QStringLiteral("2023"), QStringLiteral("2024"), QStringLiteral("2025")}));
}

TEST(PeriodDialogLists, QuartersNumbersAndPages) {
    struct Q { const char* text; int q, start, end; };
    // Quarter q covers months 3q - 2 to 3q, so the third runs from 7 to 9.
    const Q quarters[] = {{"一季度", 1, 1, 3}, {"二季度", 2, 4, 6}, {"三季度", 3, 7, 9}, {"四季度", 4, 10, 12}};
    for (const Q& c : quarters) {
        const auto q = quarterOf(QString::fromUtf8(c.text));
        // Stops the test here when the text is not recognised, since the lines below dereference
        // the optional.
        ASSERT_TRUE(q.has_value()) << c.text;
        EXPECT_EQ(q->quarter, c.q);
        EXPECT_EQ(q->startMonth, c.start);
        EXPECT_EQ(q->endMonth, c.end);
    }
    EXPECT_FALSE(quarterOf(QStringLiteral("五季度")).has_value());
    EXPECT_EQ(listNumber(QStringLiteral("2024")), 2024);
    // Month items are padded, so 08 has to be read as decimal. Detecting the base from the prefix
    // would take the leading zero for octal and reject the 8.
    EXPECT_EQ(listNumber(QStringLiteral("08")), 8);
    EXPECT_FALSE(listNumber(QStringLiteral("abc")).has_value());   // a text that is no number changes no year

    struct P { int tab; PeriodText text; int aux; bool quarters, focus; };
    // Page 23 alone uses the span text and turns the auxiliary detail on. Pages 29 and 33 take a
    // full date, and the other five take a month and offer quarters. Pages 46 and 47 are the ones
    // that do not move the focus to the grid.
    const P pages[] = {
        {23, PeriodText::A, 1, false, true}, {29, PeriodText::B, 0, false, true}, {33, PeriodText::B, 0, false, true},
        {37, PeriodText::C, 0, true, true},  {41, PeriodText::C, 0, true, true},  {42, PeriodText::C, 0, true, true},
        {46, PeriodText::C, 0, true, false}, {47, PeriodText::C, 0, true, false},
    };
    for (const P& c : pages) {
        SCOPED_TRACE(c.tab);
        const auto p = periodPage(c.tab);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->text, c.text);
        EXPECT_EQ(p->showAuxDetail, c.aux);
        EXPECT_EQ(p->quarters, c.quarters);
        EXPECT_EQ(p->focusGrid, c.focus);
    }
    // A ledger page has no report period, so the lookup returns empty instead of a default entry.
    EXPECT_FALSE(periodPage(14).has_value());
}

TEST(LedgerYears, LabelTextsAndRangeRules) {
    struct Case { YearRange range; const char* text; };
    // A range within one year is written as a single number, and reading that number back must
    // restore both ends: 2024 becomes 2024 to 2024.
    const Case cases[] = {{{2024, 2024}, "年度： 2024"}, {{2023, 2024}, "年度： 2023-2024"}};
    for (const Case& c : cases) {
        const QString text = yearLabelText(c.range);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_EQ(readYearLabel(text), c.range);
    }
    // Four characters of prefix, space included, plus 4 digits make 8; with two years and the
    // hyphen it is 4 + 9 = 13.
    EXPECT_EQ(yearLabelText({2024, 2024}).size(), 8);
    EXPECT_EQ(yearLabelText({2023, 2024}).size(), 13);
    // A label that holds only its prefix, or a year with a letter in it, yields no range at all
    // rather than a partial one.
    EXPECT_FALSE(readYearLabel(QStringLiteral("年度： ")).has_value());
    EXPECT_FALSE(readYearLabel(QStringLiteral("年度： 20x4")).has_value());

    // a start after the end moves the end to it, an end before the start the start
    EXPECT_EQ(startYearChosen({2023, 2024}, 2025), (YearRange{2025, 2025}));
    // When the order still holds, only the clicked side changes: the start moves to 2024 and the
    // end stays at 2025.
    EXPECT_EQ(startYearChosen({2023, 2025}, 2024), (YearRange{2024, 2025}));
    EXPECT_EQ(endYearChosen({2024, 2025}, 2023), (YearRange{2023, 2023}));
    EXPECT_EQ(endYearChosen({2023, 2024}, 2025), (YearRange{2023, 2025}));
}

// The account code is the first word after the label, and the item stands in the 【】 brackets with
// its own code in front. The last request field is 1 for item 101, 3 for item 3001 and 0 when
// there is no item.
TEST(LedgerYears, RequestsReadBackFromTheAccountCaptions) {
    struct Case { const char* caption; bool quantity; std::optional<LedgerRequest> request; };
    const Case cases[] = {
        {"科目名称： 1122  应收账款【101 办公室】", false, LedgerRequest{QStringLiteral("1122"), QStringLiteral("101"), QStringLiteral("101 办公室"), 1}},
        {"科目名称： 1001  库存现金", false, LedgerRequest{QStringLiteral("1001"), {}, {}, 0}},
        {"科目名称：", false, std::nullopt},                      // no account chosen yet
        {"科目名称： 560201  管理费用-办公费【3001 销售部】", false,
         LedgerRequest{QStringLiteral("560201"), QStringLiteral("3001"), QStringLiteral("3001 销售部"), 3}},
        {"科目名称： 1403 原材料", true, LedgerRequest{QStringLiteral("1403"), {}, {}, 0}},
        {"点击选择会计科目", true, std::nullopt},                 // the designed caption is eight characters too
        {"科目名称", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const QString caption = QString::fromUtf8(c.caption);
        // Ledger captions separate code and name with two spaces, quantity captions with one, and
        // each has its own reader. Two empty optionals compare equal, so this line also covers the
        // captions that must produce no request.
        EXPECT_EQ(c.quantity ? quantityCaptionRequest(caption) : ledgerCaptionRequest(caption), c.request);
    }
}

TEST(LedgerYears, VoucherYearsOfAFile) {
    zt::test::ScratchDir dir;
    const QString empty = dir.file(QStringLiteral("空.mdb"));
    store::createAccountSet(empty, 1);
    EXPECT_FALSE(voucherYears(empty).has_value());   // no voucher: no year
    const QString sample = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/shilizhangtao.mdb"));
    // Checked first because opening a missing file throws, which would hide the plain cause: the
    // template is not in the binary folder.
    ASSERT_TRUE(QFile::exists(sample));
    EXPECT_EQ(voucherYears(sample), (YearRange{2025, 2025}));
    // A missing file is an error, while an existing set without vouchers is an empty result;
    // callers can tell the two apart.
    EXPECT_THROW(voucherYears(dir.file(QStringLiteral("没有.mdb"))), db::Error);
}

TEST(NavigationData, RowsOfThePages) {
    // 设置: three dialogs, rows 4-6 not shown and inert
    const NavPageData settings = navPageData(NavPage::Settings, AccountingSystem::SmallEnterprise);
    // Rows are indexed from zero, so rows[1] is the second row on the page and the loop from 3 to
    // 5 covers rows 4 to 6.
    EXPECT_EQ(settings.rows[1].dialog, NavDialog::PaperStyle);
    EXPECT_EQ(settings.rows[2].dialog, NavDialog::VoucherSettings);
    for (int k = 3; k < 6; ++k) {
        EXPECT_FALSE(settings.rows[std::size_t(k)].visible);
        EXPECT_FALSE(settings.rows[std::size_t(k)].hasEntry());
    }
    // 报表 of a non-profit set names the small-enterprise forms; its copy never does
    const NavPageData reports = navPageData(NavPage::Reports, AccountingSystem::NonProfit);
    EXPECT_EQ(reports.rows[1].caption, QStringLiteral("资产负债表（小企业）"));
    // The row leads to tab 46, which a non-profit set does not show at start.
    EXPECT_EQ(reports.rows[3].tab, 46);
    EXPECT_EQ(navPageData(NavPage::ReportsCopy, AccountingSystem::NonProfit).rows[1].caption, QStringLiteral("资产负债表"));
    EXPECT_EQ(navPageData(NavPage::Reports, AccountingSystem::SmallEnterprise).rows[2].caption, QStringLiteral("利润表"));
    // 账簿 row 2 selects tab 18 and renames it; 凭证 row 3 opens tab 1 and the closing
    const NavPageData books = navPageData(NavPage::Books, std::nullopt);
    EXPECT_EQ(books.rows[1].tab, 18);
    EXPECT_TRUE(books.rows[1].renamesTab);
    EXPECT_FALSE(books.rows[2].hasEntry());
    // Books, vouchers and service are requested without a system, so their rows must be complete
    // even for an unknown database code.
    const NavPageData vouchers = navPageData(NavPage::Vouchers, std::nullopt);
    // One row can carry both a tab and a dialog; the two fields are independent, and both must be
    // set for this entry.
    EXPECT_EQ(vouchers.rows[2].tab, 1);
    EXPECT_EQ(vouchers.rows[2].dialog, NavDialog::PeriodEndClosing);
    EXPECT_EQ(vouchers.rows[1].toolTip, QStringLiteral("凭证查询、凭证修改、凭证删除"));
    // 服务: wide, text only, row 5 empty
    const NavPageData service = navPageData(NavPage::Service, std::nullopt, {QStringLiteral("程序"), QStringLiteral("/x"), {}});
    EXPECT_EQ(service.width, 8000);
    // Having a caption does not make a row an entry: these rows show text but have no action
    // behind them.
    for (const NavRow& r : service.rows) EXPECT_FALSE(r.hasEntry());
    EXPECT_TRUE(service.rows[4].caption.isEmpty());
    // The path passed in the third argument ends up at the end of the second row's caption.
    EXPECT_TRUE(service.rows[1].caption.endsWith(QStringLiteral("/x")));
}
