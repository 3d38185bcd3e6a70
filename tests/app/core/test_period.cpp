// The report-period selector: the rows the report page builds from the voucher span, and
// what month, quarter, year and arrow clicks and hovers do to the labels and the period.

#include "app/core/appstate.h"
#include "app/core/reportperiod.h"
#include "platform/ui/core/dialogs.h"
#include "support/talklog.h"

#include <QDate>
#include <gtest/gtest.h>

using app::period::kHover;
using app::period::kIdle;
using app::period::kSelected;
using app::period::PeriodSelector;

namespace {

// The result of a click lives in two places: the label colours in sel and the chosen period in
// app::state(). The tests compare both, and the application state is reset before and after each
// test because it outlives the fixture.
struct Period : ::testing::Test {
    // the refusal goes through the talk handed to the click: the facade shows nothing
    ui::ScriptedAnswerer answers;
    zt::test::TalkLog told;
    const ui::Talk talk = told.talk();
    PeriodSelector sel;
    void SetUp() override { app::resetState(); }
    void TearDown() override {
        EXPECT_TRUE(answers.shown().empty()) << answers.lastMessage().toStdString();
        app::resetState();
    }

    // The voucher span as the report tab reads it; lastRow 0 means 凭证表 holds no voucher.
    void span(int firstYear, int lastYear, int lastMonth, int lastRow = 10) {
        // Nothing is passed to build directly; it takes the span from this shared state, so span
        // has to be called first.
        auto& link = app::state().link;
        link.g_firstVoucherYear = firstYear;
        link.g_lastVoucherYear = lastYear;
        link.g_lastVoucherMonth = lastMonth;
        link.g_lastVoucherRow = lastRow;
    }
    // The shown year slots as text, "-" for a hidden one, "*" after the selected one.
    QString yearRow() const {
        // A slot that is visible but has no caption adds an empty word, so a row can end in a
        // blank.
        QStringList out;
        for (const auto& y : sel.years)
            out << (!y.visible ? QStringLiteral("-")
                               : y.caption.trimmed() + (y.backColor == kSelected ? QStringLiteral("*") : QString()));
        return out.join(QLatin1Char(' '));
    }
    // The selected month (1-12) or quarter (13-16); 0 when none, -1 when more than one.
    int selectedMonthOrQuarter() const {
        // Months and quarters count as one group in which a single label may be selected. A second
        // hit turns the result into -1, and further hits keep it there.
        int found = 0;
        for (int i = 0; i < 12; ++i)
            if (sel.months[i].backColor == kSelected) found = found ? -1 : i + 1;
        for (int i = 0; i < 4; ++i)
            if (sel.quarters[i].backColor == kSelected) found = found ? -1 : 13 + i;
        return found;
    }
    const app::ReportPeriod& period() const { return app::state().period; }
};

} // namespace

TEST_F(Period, CaptionsOfMonthsAndQuarters) {
    EXPECT_EQ(sel.months[0].caption, QStringLiteral(" 1"));
    EXPECT_EQ(sel.months[8].caption, QStringLiteral(" 9"));
    EXPECT_EQ(sel.months[9].caption, QStringLiteral("10"));
    EXPECT_EQ(sel.months[11].caption, QStringLiteral("12"));
    EXPECT_EQ(sel.quarters[0].caption, QStringLiteral("   一季度"));
    EXPECT_EQ(sel.quarters[3].caption, QStringLiteral("   四季度"));
    EXPECT_EQ(PeriodSelector::yearCaption(2024), QStringLiteral("   2024"));
}

TEST_F(Period, RowsBuiltFromTheVoucherSpan) {
    // The row is filled from the left and ends with the last voucher year. From 2019 to 2024 are
    // six years, so the first slot is 2024 - 3 = 2021. With no voucher the slots are hidden and
    // the hint appears, yet the period is still set to the year and month given.
    struct Case {
        const char* what;
        int first, last, month, lastRow;
        const char* years;
        bool hint;
    } cases[] = {
        {"one year", 2024, 2024, 3, 10, "2024* - - -", false},
        {"two years", 2023, 2024, 3, 10, "2023 2024* - -", false},
        {"three years", 2022, 2024, 3, 10, "2022 2023 2024* -", false},
        {"four years", 2021, 2024, 3, 10, "2021 2022 2023 2024*", false},
        {"six years: the last four", 2019, 2024, 11, 10, "2021 2022 2023 2024*", false},
        {"no voucher", 2026, 2026, 12, 0, "- - - -", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both halves of the state start afresh for every case, because build can leave earlier
        // year captions standing, as the next test shows.
        sel = PeriodSelector();
        app::resetState();
        span(c.first, c.last, c.month, c.lastRow);
        sel.build();
        EXPECT_EQ(yearRow(), QString::fromUtf8(c.years));
        EXPECT_EQ(sel.hint.visible, c.hint);
        EXPECT_EQ(selectedMonthOrQuarter(), c.month);
        EXPECT_EQ(period().g_reportYear, c.last);
        EXPECT_EQ(period().g_reportStartMonth, c.month);
        EXPECT_EQ(period().g_reportEndMonth, c.month);
        EXPECT_FALSE(sel.earlier.opaque);
        EXPECT_TRUE(sel.earlier.caption.isEmpty());
    }
}

TEST_F(Period, LastDatedRowBeforeTheFirstKeepsTheYearRow) {
    span(2022, 2024, 5);
    sel.build();
    // From 2024 to 2023 there are 2023 - 2024 + 1 = 0 years, so no slot gets a new caption and the
    // star stays on 2024. The period and the month still follow the last dated row: 2023 and 7.
    span(2024, 2023, 7);   // the last dated row carries an earlier year than A3
    sel.build();
    // Every slot is shown again with what it held; the fourth never held a year.
    EXPECT_EQ(yearRow(), QStringLiteral("2022 2023 2024* "));
    EXPECT_TRUE(sel.years[3].visible);
    EXPECT_EQ(period().g_reportYear, 2023);
    EXPECT_EQ(period().g_reportEndMonth, 7);
    EXPECT_EQ(selectedMonthOrQuarter(), 7);
}

TEST_F(Period, MonthsAndQuarters) {
    // In the last voucher year a quarter is accepted once the last voucher month has reached its
    // first month: 4, 7 or 10. Quarter 1 passes even with month 1, and in any other year the test
    // does not apply. Quarter q runs from month 3q - 2 to 3q, so quarter 3 gives 7 to 9.
    struct Case {
        const char* what;
        int reportYear, lastYear, lastMonth;
        int quarter;        // 0: a month click on `month`
        int month;
        bool accepted;
        int start, end;
    } cases[] = {
        {"month after the last voucher month", 2024, 2024, 3, 0, 11, true, 11, 11},
        {"quarter 1 always", 2024, 2024, 1, 1, 0, true, 1, 3},
        {"quarter 2 before business", 2024, 2024, 3, 2, 0, false, 0, 0},
        {"quarter 2 from April", 2024, 2024, 4, 2, 0, true, 4, 6},
        {"quarter 3 before July", 2024, 2024, 6, 3, 0, false, 0, 0},
        {"quarter 3 from July", 2024, 2024, 7, 3, 0, true, 7, 9},
        {"quarter 4 before October", 2024, 2024, 9, 4, 0, false, 0, 0},
        {"quarter 4 from October", 2024, 2024, 10, 4, 0, true, 10, 12},
        {"earlier year: every quarter", 2023, 2024, 1, 4, 0, true, 10, 12},
        {"later year: every quarter", 2025, 2024, 1, 3, 0, true, 7, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::resetState();
        told.clear();
        sel = PeriodSelector();
        span(c.lastYear - 1, c.lastYear, c.lastMonth);
        sel.build();
        // The year is set directly instead of by a click, because 2025 lies outside the span and
        // has no slot. It must follow build, which sets the year to the last voucher year.
        app::state().period.g_reportYear = c.reportYear;
        const int before = selectedMonthOrQuarter();
        if (c.quarter == 0) {
            // A month is taken without the test that quarters go through: month 11 is accepted
            // although the vouchers end in month 3.
            sel.clickMonth(c.month);
            EXPECT_EQ(period().g_reportQuarter, 0);
            EXPECT_EQ(selectedMonthOrQuarter(), c.month);
        } else {
            EXPECT_EQ(sel.clickQuarter(c.quarter, talk), c.accepted);
            if (c.accepted) {
                EXPECT_EQ(period().g_reportQuarter, c.quarter);
                EXPECT_EQ(selectedMonthOrQuarter(), 12 + c.quarter);
                EXPECT_TRUE(told.messages().isEmpty());
            } else {
                EXPECT_EQ(told.messages(), QStringList{app::period::kRefusedQuarterMessage});
                EXPECT_EQ(period().g_reportQuarter, 0);
                EXPECT_EQ(selectedMonthOrQuarter(), before) << "a refusal changes no colour";
                EXPECT_EQ(period().g_reportEndMonth, c.lastMonth);
                // A refusal leaves the period that build chose, so the start and end of a refused
                // row are not compared.
                continue;
            }
        }
        EXPECT_EQ(period().g_reportStartMonth, c.start);
        EXPECT_EQ(period().g_reportEndMonth, c.end);
        EXPECT_EQ(period().g_reportYear, c.reportYear) << "the year stays";
    }
}

TEST_F(Period, MonthAfterQuarterReturnsToMonthMode) {
    span(2023, 2024, 12);
    sel.build();
    ASSERT_TRUE(sel.clickQuarter(2, talk));
    // The month click must clear both the stored quarter and its label; otherwise the helper would
    // find two selected labels and return -1.
    sel.clickMonth(5);
    EXPECT_EQ(period().g_reportQuarter, 0);
    EXPECT_EQ(sel.quarters[1].backColor, kIdle);
    EXPECT_EQ(selectedMonthOrQuarter(), 5);
}

TEST_F(Period, YearClickKeepsTheQuarterWithoutTesting) {
    span(2023, 2024, 2);
    sel.build();
    // Slots count from 1. Quarter 4 can be chosen here because 2023 is not the last voucher year;
    // in 2024, with month 2 as the last, the same click would be refused.
    sel.clickYear(1);                       // 2023
    ASSERT_TRUE(sel.clickQuarter(4, talk));
    sel.clickYear(2);                       // back to the last voucher year, whose last month is 2
    EXPECT_EQ(period().g_reportYear, 2024);
    EXPECT_EQ(period().g_reportQuarter, 4);
    EXPECT_EQ(period().g_reportStartMonth, 10);
    EXPECT_EQ(selectedMonthOrQuarter(), 16);
    EXPECT_EQ(yearRow(), QStringLiteral("2023 2024* - -"));
}

TEST_F(Period, ArrowsWalkFourYearsAtATime) {
    span(2016, 2024, 6);
    sel.build();
    ASSERT_EQ(yearRow(), QStringLiteral("2021 2022 2023 2024*"));
    // Month 3 differs from the 6 that build selects, so an arrow that set the month anew would
    // show up.
    sel.clickMonth(3);
    // An arrow moves the row by four years and selects the fourth slot: 2024 becomes 2020, then
    // 2016. Years before the first voucher year are hidden, and an arrow with nothing further to
    // show leaves row and year alone. The steps build on each other, so their order matters.
    const struct Step {
        bool earlier;
        const char* row;
        int year;
    } steps[] = {
        {true, "2017 2018 2019 2020*", 2020},
        {true, "- - - 2016*", 2016},       // 2013-2015 lie before the first voucher year
        {true, "- - - 2016*", 2016},       // slot 1 hidden: nothing
        {false, "2017 2018 2019 2020*", 2020},
        {false, "2021 2022 2023 2024*", 2024},
        {false, "2021 2022 2023 2024*", 2024},   // slot 4 is the last voucher year: nothing
    };
    for (const Step& s : steps) {
        if (s.earlier) sel.clickEarlier();
        else sel.clickLater();
        EXPECT_EQ(yearRow(), QString::fromUtf8(s.row));
        EXPECT_EQ(period().g_reportYear, s.year);
        EXPECT_EQ(selectedMonthOrQuarter(), 3) << "arrows never touch months";
        EXPECT_EQ(period().g_reportEndMonth, 3);
    }
}

TEST_F(Period, ArrowsDoNothingWithinFourYears) {
    span(2021, 2024, 6);
    sel.build();
    sel.clickEarlier();
    sel.clickLater();
    EXPECT_EQ(yearRow(), QStringLiteral("2021 2022 2023 2024*"));
    // An arrow that cannot move the row does not light up either: it gets no background and no
    // caption.
    sel.hoverEarlier();
    sel.hoverLater();
    EXPECT_FALSE(sel.earlier.opaque);
    EXPECT_TRUE(sel.later.caption.isEmpty());
}

TEST_F(Period, HoverAndReset) {
    span(2016, 2024, 4);
    sel.build();
    sel.hoverMonth(6);                     // leaves month 6 in the hover colour
    // The colour is set by hand, because hoverQuarter would also recolour months. Quarter 2 holds
    // month 5, so hovering that month has to clear it.
    sel.quarters[1].backColor = kHover;
    sel.hoverMonth(5);
    EXPECT_EQ(sel.months[4].backColor, kHover);
    EXPECT_EQ(sel.months[3].backColor, kSelected) << "the selected neighbour keeps its colour";
    EXPECT_EQ(sel.months[5].backColor, kIdle);
    EXPECT_EQ(sel.quarters[1].backColor, kIdle);

    sel.hoverMonth(4);                     // a selected label is never recoloured
    EXPECT_EQ(sel.months[3].backColor, kSelected);
    // Month 4 keeps its selected colour, but the hover still clears its neighbour, month 5.
    EXPECT_EQ(sel.months[4].backColor, kIdle);

    sel.hoverQuarter(3);
    sel.hoverYear(2);
    // The arrow appears because 2021, the first year shown, lies after the first voucher year
    // 2016.
    sel.hoverEarlier();
    EXPECT_EQ(sel.quarters[2].backColor, kHover);
    EXPECT_EQ(sel.years[1].backColor, kHover);
    EXPECT_EQ(sel.earlier.caption, QStringLiteral(" <"));
    EXPECT_TRUE(sel.earlier.opaque);
    // Resetting turns hovered labels idle, spares the selected year and month, and blanks the
    // arrow again.
    sel.resetHover();
    EXPECT_EQ(sel.quarters[2].backColor, kIdle);
    EXPECT_EQ(sel.years[1].backColor, kIdle);
    EXPECT_EQ(sel.years[3].backColor, kSelected);
    EXPECT_EQ(sel.months[3].backColor, kSelected);
    EXPECT_FALSE(sel.earlier.opaque);
    EXPECT_TRUE(sel.earlier.caption.isEmpty());
}

TEST_F(Period, HoverNeighboursAtTheEnds) {
    span(2024, 2024, 6);
    sel.build();
    // Everything is painted as hovered, the selected month too, so a label found idle below was
    // cleared by the hover call itself.
    for (auto& m : sel.months) m.backColor = kHover;
    for (auto& q : sel.quarters) q.backColor = kHover;
    // Month 12 has no right neighbour, so only month 11 and quarter 4, which holds it, are
    // cleared.
    sel.hoverMonth(12);
    EXPECT_EQ(sel.months[10].backColor, kIdle);
    EXPECT_EQ(sel.quarters[3].backColor, kIdle);
    EXPECT_EQ(sel.months[9].backColor, kHover) << "only the direct neighbour";
    // Quarter 1 has no left neighbour. Its own months 1 to 3 and quarter 2 are cleared, while it
    // takes the hover colour itself.
    sel.hoverQuarter(1);
    EXPECT_EQ(sel.quarters[1].backColor, kIdle);
    for (int m = 0; m < 3; ++m) EXPECT_EQ(sel.months[m].backColor, kIdle);
    EXPECT_EQ(sel.quarters[0].backColor, kHover);
}
