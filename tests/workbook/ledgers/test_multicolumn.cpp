// The multi-column ledger on 明细账: one column per direct sub-account, its opening and its
// month and year sums, the merged caption, and the three-column ledger of a leaf.

#include "fixture.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "common/amount.h"
#include "platform/sheet/model.h"
#include "platform/sheetwindow/pagination.h"
#include "platform/ui/core/dialogs.h"
#include "sheetlayout/layout.h"
#include "workbook/ledgers/ui/handlers.h"
#include "workbook/ledgers/builder.h"
#include "workbook/ledgers/finish.h"

#include <QDir>
#include <QFileInfo>

namespace ledgertest {
namespace {

using zt::test::cellText;

QString name(int k) { return QStringLiteral("费用%1").arg(k); }
QString childCode(int k) { return QStringLiteral("5602") + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')); }

class MultiColumn : public LedgerTest {
protected:
    void SetUp() override {
        LedgerTest::SetUp();
        app::LedgerRequest& o = app::state().ledger;
        o.g_auxMode = 1;
        o.g_ledgerFormat = o.g_shownLedgerFormat = ledgers::MultiColumn;
        o.g_multiColumnMode = 1;
        o.g_shownLedgerType = 1;
    }
    // A parent 5602 with `n` children 560201..; child k carries the openings given.
    void chart(LedgerBook& b, int n, double parentDr = 0, std::vector<std::pair<double, double>> openings = {}) {
        b.account(Account(QStringLiteral("5602"), QStringLiteral("管理费用"), QStringLiteral("借"), parentDr));
        for (int k = 1; k <= n; ++k) {
            const auto o = k <= int(openings.size()) ? openings[std::size_t(k - 1)] : std::pair<double, double>{0, 0};
            b.account(Account(childCode(k), name(k), QStringLiteral("借"), o.first, o.second));
        }
    }
    sheet::Worksheet& build(LedgerBook& b, const QString& code = QStringLiteral("5602")) {
        EXPECT_TRUE(ledgersui::buildLedger(app::state(), code + QStringLiteral("          科目"), nullptr));
        sheet::Worksheet* ws = b.wb->findSheet(ledgers::kDetailSheet);
        EXPECT_TRUE(ws);
        return *ws;
    }
    static QString at(sheet::Worksheet& ws, int r, int c) { return cellText(ws, r, c); }
    static QString mergeOf(sheet::Worksheet& ws, int r, int c) { return ws.Cells(r, c).MergeArea().Address(false, false); }
};

// The template's three child columns become as many as there are children, every one kept.
TEST_F(MultiColumn, OneColumnPerChild) {
    struct Case { int children; QString caption; };
    const Case cases[] = {{1, QStringLiteral("I4")}, {3, QStringLiteral("I4:K4")}, {5, QStringLiteral("I4:M4")}, {55, QStringLiteral("I4:BK4")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        LedgerTest::SetUp();
        SetUp();
        LedgerBook b;
        chart(b, c.children);
        for (int k = 1; k <= c.children; ++k) b.line({2024, 1, 1, childCode(k), 10.0 * k, {}});
        sheet::Worksheet& ws = build(b);
        EXPECT_EQ(mergeOf(ws, 4, 9), c.caption);
        EXPECT_EQ(ws.Cells(4, 9).MergeCells(), c.children > 1);
        EXPECT_EQ(at(ws, 4, 9), QStringLiteral("借方明细"));
        for (int k = 1; k <= c.children; ++k) {
            EXPECT_EQ(at(ws, 5, 8 + k), name(k));
            EXPECT_EQ(at(ws, 5 + k, 8 + k), QString::number(10 * k)) << "child " << k;
            EXPECT_EQ(at(ws, 6 + c.children, 8 + k), QString::number(10 * k)) << "month sum of child " << k;
        }
        // the column after the children is the template's next one, not a child's
        EXPECT_EQ(at(ws, 5, 9 + c.children), QString());
        EXPECT_EQ(at(ws, 6 + c.children, 4), ledgers::monthLabel());
    }
}

// Printed, a multi-column ledger runs across landscape pages, as many wide as keep its text
// at 7 pt or more (fitted to one portrait page, forty columns printed at about 3 pt), and down
// as many pages as its rows need; a narrow one stays one page wide.
TEST_F(MultiColumn, PrintsAcrossAsManyPagesAsKeepItReadable) {
    struct Case { int children, lines; int pagesWide; };
    const Case cases[] = {{2, 3, 1}, {40, 60, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        LedgerTest::SetUp();
        SetUp();
        LedgerBook b;
        chart(b, c.children);
        for (int i = 0; i < c.lines; ++i) b.line({2024, 1 + i % 12, 1, childCode(1 + i % c.children), 10.0 + i, {}});
        sheet::Worksheet& ws = build(b);
        const sheet::PageSetup ps = ws.PageSetup();
        EXPECT_EQ(ps.Orientation(), int(sheet::xlLandscape));
        EXPECT_EQ(ps.FitToPagesTall(), 0);
        if (c.pagesWide) {
            EXPECT_EQ(ps.FitToPagesWide(), c.pagesWide);
        }
        const sheetwindow::PageLayout pages = sheetwindow::layoutPages(&ws);
        const double smallest = ws.Cells(6, 1).Font().Size();
        EXPECT_GE(smallest * pages.scale, 7.0) << ps.FitToPagesWide() << " pages wide";
        EXPECT_EQ(int(pages.colPages.size()), ps.FitToPagesWide());
        if (c.children == 40) {
            EXPECT_GT(pages.rowPages.size(), 1u) << "its rows run on down the pages";
            EXPECT_LE(smallest * pages.scale, 11.0);
        }
    }
}

// The children are found by the digits the code structure gives the next level; lines of a
// grandchild go to the column of the child that heads their branch.
TEST_F(MultiColumn, ChildrenByTheStructuresDigits) {
    struct Case { QString structure, child1, child2, grandchild; };
    const Case cases[] = {
        {QStringLiteral("422222"), QStringLiteral("560201"), QStringLiteral("560202"), QStringLiteral("56020201")},
        {QStringLiteral("432222"), QStringLiteral("5602001"), QStringLiteral("5602002"), QStringLiteral("560200201")},
        {QStringLiteral("442222"), QStringLiteral("56020001"), QStringLiteral("56020002"), QStringLiteral("5602000201")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.structure.toStdString());
        LedgerTest::SetUp();
        SetUp();
        LedgerBook b(c.structure);
        b.accounts({Account(QStringLiteral("5602"), QStringLiteral("管理费用")), Account(c.child1, QStringLiteral("甲")),
                    Account(c.child2, QStringLiteral("乙")), Account(c.grandchild, QStringLiteral("乙一"))});
        b.line({2024, 1, 1, c.child1, 10.0, {}});
        b.line({2024, 1, 2, c.grandchild, 20.0, {}});
        b.line({2024, 1, 3, c.child2, 5.0, {}});
        sheet::Worksheet& ws = build(b);
        EXPECT_EQ(at(ws, 5, 9), QStringLiteral("甲"));
        EXPECT_EQ(at(ws, 5, 10), QStringLiteral("乙"));
        EXPECT_EQ(at(ws, 5, 11), QString()) << "the grandchild has no column";
        EXPECT_EQ(at(ws, 6, 9), QStringLiteral("10"));
        EXPECT_EQ(at(ws, 7, 10), QStringLiteral("20"));
        EXPECT_EQ(at(ws, 8, 10), QStringLiteral("5"));
        EXPECT_EQ(at(ws, 9, 9), QStringLiteral("10"));
        EXPECT_EQ(at(ws, 9, 10), QStringLiteral("25"));
    }
}

// Which side fills the columns; modes outside 1-3 give the names only and leave the
// template's caption. Mode 3 shows a line with both amounts by its net amount, so that its
// column sums agree with the month's debits less credits.
TEST_F(MultiColumn, Modes) {
    struct Case { int mode; QStringList cells; QString sum, caption; };
    const Case cases[] = {
        {1, {"0", "100", "", "60"}, "160", QStringLiteral("借方明细")},
        {2, {"250", "30", "40", ""}, "320", QStringLiteral("贷方明细")},
        {3, {"-250", "70", "-40", "60"}, "-160", QStringLiteral("借方明细（贷方以负数列示）")},
        {0, {"", "", "", ""}, "0", QStringLiteral("多栏明细")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        LedgerTest::SetUp();
        SetUp();
        app::state().ledger.g_multiColumnMode = c.mode;
        LedgerBook b;
        chart(b, 3);
        b.line({2024, 1, 1, childCode(2), 0.0, 250.0});
        b.line({2024, 1, 2, childCode(2), 100.0, 30.0});   // both amounts
        b.line({2024, 1, 3, childCode(2), {}, 40.0});
        b.line({2024, 1, 4, childCode(2), 60.0, {}});
        sheet::Worksheet& ws = build(b);
        EXPECT_EQ(at(ws, 4, 9), c.caption);
        EXPECT_EQ(at(ws, 5, 10), name(2));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(at(ws, 6 + i, 10), c.cells[i]) << "line " << i + 1;
            EXPECT_EQ(at(ws, 6 + i, 9), QString()) << "the other child's column";
        }
        EXPECT_EQ(at(ws, 10, 10), c.sum);
        EXPECT_EQ(at(ws, 11, 10), c.sum);
        EXPECT_EQ(at(ws, 10, 9), QStringLiteral("0"));
    }
}

TEST_F(MultiColumn, LinesOfTheParentItselfHaveNoColumn) {
    LedgerBook b;
    chart(b, 2);
    b.line({2024, 1, 1, childCode(1), 10.0, {}});
    b.line({2024, 1, 2, QStringLiteral("5602"), 30.0, {}});
    sheet::Worksheet& ws = build(b);
    EXPECT_EQ(at(ws, 7, 5), QStringLiteral("30"));
    EXPECT_EQ(at(ws, 7, 9) + at(ws, 7, 10), QString());
    EXPECT_EQ(at(ws, 8, 5), QStringLiteral("40"));
    EXPECT_EQ(at(ws, 8, 9), QStringLiteral("10"));
    EXPECT_EQ(at(ws, 8, 10), QStringLiteral("0"));
}

// A second child of the same code value gets a column but its lines go to the first.
TEST_F(MultiColumn, RepeatedChildCodeGetsAnEmptyColumn) {
    LedgerBook b;
    b.accounts({Account(QStringLiteral("5602"), QStringLiteral("管理费用")), Account(QStringLiteral("560201"), QStringLiteral("甲")),
                Account(QStringLiteral("560201"), QStringLiteral("甲二"))});
    b.line({2024, 1, 1, QStringLiteral("560201"), 10.0, {}});
    sheet::Worksheet& ws = build(b);
    EXPECT_EQ(at(ws, 5, 10), QStringLiteral("甲二"));
    EXPECT_EQ(at(ws, 6, 9), QStringLiteral("10"));
    EXPECT_EQ(at(ws, 6, 10), QString());
}

// Column openings from 科目设置表 P and Q: P - Q, or Q - P when the credits fill the columns.
TEST_F(MultiColumn, ColumnOpeningsFromTheChart) {
    struct Case { int mode; QString first, second; };
    const Case cases[] = {{1, "100", "-40"}, {2, "-100", "40"}, {3, "100", "-40"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        LedgerTest::SetUp();
        SetUp();
        app::state().ledger.g_multiColumnMode = c.mode;
        LedgerBook b;
        chart(b, 2, 60, {{100, 0}, {0, 40}});
        b.line({2024, 1, 1, childCode(1), 10.0, 0.0});
        sheet::Worksheet& ws = build(b);
        EXPECT_EQ(at(ws, 6, 4), ledgers::openingLabel());
        EXPECT_EQ(at(ws, 6, 8), QStringLiteral("60"));
        EXPECT_EQ(at(ws, 6, 9), c.first);
        EXPECT_EQ(at(ws, 6, 10), c.second);
        EXPECT_EQ(at(ws, 7, 10), QString()) << "openings stand on the opening row only";
    }
}

// Without an opening row the first line opens the ledger with its own amount only; child
// openings make an opening row even when the parent's own opening is 0.
TEST_F(MultiColumn, OpeningRowOnlyWhenAColumnOpens) {
    {
        LedgerBook b;
        chart(b, 2);
        b.line({2024, 1, 1, childCode(2), 10.0, {}});
        sheet::Worksheet& ws = build(b);
        EXPECT_EQ(at(ws, 6, 3), QStringLiteral("记-1"));
        EXPECT_EQ(at(ws, 6, 9), QString());
        EXPECT_EQ(at(ws, 6, 10), QStringLiteral("10"));
    }
    LedgerTest::SetUp();
    SetUp();
    LedgerBook b;
    chart(b, 2, 0, {{100, 0}, {0, 100}});
    b.line({2024, 1, 1, childCode(2), 10.0, {}});
    sheet::Worksheet& ws = build(b);
    EXPECT_EQ(at(ws, 6, 4), ledgers::openingLabel());
    EXPECT_EQ(at(ws, 6, 7), QStringLiteral("平"));
    EXPECT_EQ(at(ws, 6, 8), QStringLiteral("0"));
    EXPECT_EQ(at(ws, 6, 9), QStringLiteral("100"));
    EXPECT_EQ(at(ws, 6, 10), QStringLiteral("-100"));
    EXPECT_EQ(at(ws, 7, 9), QString());
    EXPECT_EQ(at(ws, 7, 10), QStringLiteral("10"));
}

// With an item chosen the column openings come from 项目核算科目期初余额表, and their total
// opens the ledger.
TEST_F(MultiColumn, ColumnOpeningsOfAnItem) {
    struct Case { QString item; QString first, second, balance; };
    const Case cases[] = {
        {QStringLiteral("101"), "70", "-20", "50"},    // a leaf item: its own rows
        {QStringLiteral("1"), "75", "-20", "55"},      // an item with sub-items: theirs, not its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        LedgerTest::SetUp();
        SetUp();
        LedgerBook b;
        b.accounts({Account(QStringLiteral("5602"), QStringLiteral("管理费用"), QStringLiteral("借"), 0, 0, QStringLiteral("1")),
                    Account(childCode(1), name(1)), Account(childCode(2), name(2))});
        b.item(QStringLiteral("1"), 1, QStringLiteral("部门")).item(QStringLiteral("101"), 2, QStringLiteral("一部"))
            .item(QStringLiteral("102"), 2, QStringLiteral("二部"));
        b.itemOpening(childCode(1), QStringLiteral("101"), 70, 0).itemOpening(childCode(1), QStringLiteral("102"), 5, 0)
            .itemOpening(childCode(2), QStringLiteral("101"), 0, 20).itemOpening(childCode(1), QStringLiteral("1"), 999, 0);
        b.line({2024, 1, 1, childCode(1), 10.0, {}, "记-1", "摘要", {}, {}, {}, {}, {}, QStringLiteral("101")});
        app::LedgerRequest& o = app::state().ledger;
        o.g_ledgerRequested = -1;
        o.g_ledgerRequestAccount = QStringLiteral("5602          管理费用");
        o.g_auxMode = 2;
        o.g_auxItemCode = c.item.toDouble();
        o.g_auxItemName = QStringLiteral("部门");
        sheet::Worksheet& ws = build(b);
        EXPECT_EQ(at(ws, 6, 4), ledgers::openingLabel());
        EXPECT_EQ(at(ws, 6, 8), c.balance);
        EXPECT_EQ(at(ws, 6, 9), c.first);
        EXPECT_EQ(at(ws, 6, 10), c.second);
        EXPECT_EQ(at(ws, 7, 9), QStringLiteral("10"));
    }
}

// Chosen years: the carried opening row has no column openings; the year sums restart.
TEST_F(MultiColumn, ChosenYears) {
    LedgerBook b;
    chart(b, 2, 0, {{100, 0}});
    b.line({2024, 3, 1, childCode(1), 10.0, {}});
    b.line({2025, 1, 5, childCode(2), 7.0, {}});
    b.line({2025, 2, 5, childCode(2), 8.0, {}});
    app::state().ledger.g_ledgerStartYear = app::state().ledger.g_ledgerEndYear = 2025;
    sheet::Worksheet& ws = build(b);
    EXPECT_EQ(at(ws, 6, 4), ledgers::openingLabel());
    EXPECT_EQ(at(ws, 6, 8), QStringLiteral("10"));
    EXPECT_EQ(at(ws, 6, 9) + at(ws, 6, 10), QString());
    EXPECT_EQ(at(ws, 7, 10), QStringLiteral("7"));
    EXPECT_EQ(at(ws, 9, 4), ledgers::yearLabel());
    EXPECT_EQ(at(ws, 9, 9), QStringLiteral("0"));
    EXPECT_EQ(at(ws, 12, 4), ledgers::yearLabel());
    EXPECT_EQ(at(ws, 12, 10), QStringLiteral("15"));
}

// The general ledger: the columns and the caption, but no names and no amounts.
TEST_F(MultiColumn, GeneralLedgerHasColumnsOnly) {
    LedgerBook b;
    chart(b, 5, 0, {{100, 0}});
    b.line({2024, 1, 1, childCode(1), 10.0, {}});
    app::state().ledger.g_shownLedgerType = 2;
    sheet::Worksheet& ws = build(b);
    EXPECT_EQ(mergeOf(ws, 4, 9), QStringLiteral("I4:M4"));
    EXPECT_EQ(at(ws, 4, 9), QStringLiteral("借方明细"));
    for (int c = 9; c <= 13; ++c) {
        EXPECT_EQ(at(ws, 5, c), QString());
        for (int r = 6; r <= 9; ++r) EXPECT_EQ(at(ws, r, c), QString()) << r << "," << c;
    }
}

// A leaf asked for as multi-column gets the three-column ledger; the next parent is
// multi-column again.
TEST_F(MultiColumn, LeafBuildsThreeColumnThenBack) {
    LedgerBook b;
    chart(b, 2);
    b.line({2024, 1, 1, childCode(1), 10.0, {}});
    sheet::Worksheet& leaf = build(b, childCode(1));
    EXPECT_EQ(at(leaf, 4, 9), ledgers::counterCaption());
    EXPECT_EQ(at(leaf, 5, 9), QString());
    EXPECT_EQ(app::state().ledger.g_ledgerFormat, ledgers::MultiColumn);
    sheet::Worksheet& parent = build(b);
    EXPECT_EQ(at(parent, 5, 9), name(1));
    EXPECT_EQ(at(parent, 4, 9), QStringLiteral("借方明细"));
}

// A child's name wider than the template's column widens it; shorter names keep the width.
TEST_F(MultiColumn, LongChildNamesWidenTheirColumns) {
    LedgerBook b;
    b.accounts({Account(QStringLiteral("2221"), QStringLiteral("应交税费"), QStringLiteral("贷")),
                Account(QStringLiteral("222101"), QStringLiteral("增值税")),
                Account(QStringLiteral("222102"), QStringLiteral("应交城市维护建设税及附加"))});
    b.line({2024, 1, 1, QStringLiteral("222102"), 10.0, {}});
    sheet::Worksheet& ws = build(b, QStringLiteral("2221"));
    const double plain = ws.Cells(5, 9).ColumnWidth();
    EXPECT_EQ(at(ws, 5, 10), QStringLiteral("应交城市维护建设税及附加"));
    EXPECT_GE(ws.Cells(5, 10).ColumnWidth(), 24) << "twelve CJK characters, two digits each";
    EXPECT_LT(plain, 24);
    EXPECT_EQ(plain, 12);
}

// Stops before anything is written: more children than the sheet has columns, a child's
// opening that does not read. The old ledger stays.
TEST_F(MultiColumn, StopsKeepTheOldLedger) {
    struct Case { const char* what; int children; std::function<void(LedgerBook&)> spoil; QString message; };
    const Case cases[] = {
        {"more columns than the sheet has", 16377, [](LedgerBook&) {}, QStringLiteral("16384")},
        {"a child's opening that is text", 2,
         [](LedgerBook& b) { b.chartCell(5, 16, zt::test::txt(QStringLiteral("一百"))); }, QStringLiteral("科目设置表第 5 行")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LedgerTest::SetUp();
        SetUp();
        LedgerBook b(QStringLiteral("452222"));
        b.account(Account(QStringLiteral("5602"), QStringLiteral("管理费用")));
        sheet::Worksheet& chartSheet = b.sheet(layout::kChartSheet);
        sheet::Block rows(c.children, 3);
        for (int k = 1; k <= c.children; ++k) {
            rows(k, 1) = sheet::CellValue::text(QStringLiteral("5602%1").arg(k, 5, 10, QLatin1Char('0')));
            rows(k, 3) = sheet::CellValue::text(QStringLiteral("子%1").arg(k));
        }
        chartSheet.Cells(4, 1).Resize(c.children, 3).setValues(rows);
        b.line({2024, 1, 1, QStringLiteral("560200001"), 10.0, {}});
        app::state().ledger.g_ledgerFormat = app::state().ledger.g_shownLedgerFormat = ledgers::ThreeColumn;
        build(b).Cells(50, 1).setValue(zt::test::txt(QStringLiteral("旧账")));
        app::state().ledger.g_ledgerFormat = app::state().ledger.g_shownLedgerFormat = ledgers::MultiColumn;
        c.spoil(b);
        answers.clear();
        EXPECT_FALSE(ledgersui::buildLedger(app::state(), QStringLiteral("5602          管理费用"), nullptr));
        ASSERT_FALSE(answers.messages().isEmpty());
        EXPECT_TRUE(answers.messages().last().contains(c.message)) << answers.messages().last().toStdString();
        EXPECT_EQ(cellText(*b.wb->findSheet(ledgers::kDetailSheet), 50, 1), QStringLiteral("旧账"));
    }
}

// Children at another depth than the structure's next level give no column at all: the
// template's columns all go and no caption is written.
TEST_F(MultiColumn, NoChildAtTheNextLevel) {
    LedgerBook b;
    b.accounts({Account(QStringLiteral("5602"), QStringLiteral("管理费用")), Account(QStringLiteral("56020101"), QStringLiteral("深"))});
    b.line({2024, 1, 1, QStringLiteral("56020101"), 10.0, {}});
    sheet::Worksheet& ws = build(b);
    EXPECT_EQ(at(ws, 6, 5), QStringLiteral("10"));
    EXPECT_EQ(at(ws, 4, 9), QString());
    EXPECT_EQ(at(ws, 7, 12), ledgers::tipTexts()[0]) << "a ledger of eight columns gets the tip";
}

} // namespace
} // namespace ledgertest

namespace ledgertest {
namespace {

qint64 cents(sheet::Worksheet& ws, int r, int c) { return common::Amount::of(zt::test::cellNumber(ws, r, c)).cents(); }

// End to end on the sample account set: the columns of every total row add up to the
// ledger's own sums, the year rows to their months, and row 6 to the children's openings.
TEST(MultiColumnSample, ColumnsAgreeWithTheLedger) {
    struct Case { QString code; };
    const Case cases[] = {{QStringLiteral("5602")}, {QStringLiteral("2221")}};   // 2221: grandchildren under 222101
    for (const Case& c : cases)
        for (int mode : {1, 2, 3}) {
            SCOPED_TRACE(c.code.toStdString() + " mode " + std::to_string(mode));
            zt::test::resetAll();
            const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
            ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
            ui::ScriptedAnswerer answers;
            sheet::Workbook* wb = app::spreadsheetApplication().Open(path);
            app::attachWorkbook(wb);
            app::AttachSpreadsheet();
            app::LoadCodeStructure(*wb);
            app::LedgerRequest& o = app::state().ledger;
            o.g_auxMode = 1;
            o.g_ledgerFormat = o.g_shownLedgerFormat = ledgers::MultiColumn;
            o.g_multiColumnMode = mode;
            o.g_shownLedgerType = 1;
            ASSERT_TRUE(ledgersui::buildLedger(app::state(), c.code + QStringLiteral("          科目"), nullptr));
            sheet::Worksheet& ws = *wb->findSheet(ledgers::kDetailSheet);
            sheet::Worksheet& chart = *wb->findSheet(layout::kChartSheet);
            // the children and their openings from 科目设置表
            std::vector<qint64> openings;
            QStringList names;
            for (int r = 3; !cellText(chart, r, 1).isEmpty(); ++r) {
                const QString a = cellText(chart, r, 1);
                if (a.size() != c.code.size() + 2 || !a.startsWith(c.code)) continue;
                names << cellText(chart, r, 3);
                const qint64 net = cents(chart, r, 16) - cents(chart, r, 17);
                openings.push_back(mode == 2 ? -net : net);
            }
            const int n = int(names.size());
            ASSERT_GE(n, 3);
            // lines posted to the parent itself stand in no column
            bool parentLines = false;
            sheet::Worksheet& vouchers = *wb->findSheet(layout::kVoucherSheet);
            for (int r = 3; !cellText(vouchers, r, 1).isEmpty(); ++r) parentLines = parentLines || cellText(vouchers, r, 4) == c.code;
            for (int k = 0; k < n; ++k) {
                EXPECT_EQ(cellText(ws, 5, 9 + k), names[k]);
                if (cellText(ws, 6, 4) == ledgers::openingLabel()) {
                    EXPECT_EQ(cents(ws, 6, 9 + k), openings[std::size_t(k)]) << k;
                }
            }
            std::vector<qint64> monthsOfYear(std::size_t(n), 0);
            int totals = 0;
            for (int r = 7; !cellText(ws, r, 1).isEmpty(); ++r) {
                const QString label = cellText(ws, r, 4);
                qint64 row = 0;
                for (int k = 0; k < n; ++k) row += cents(ws, r, 9 + k);
                if (label != ledgers::monthLabel() && label != ledgers::yearLabel()) continue;
                ++totals;
                const qint64 dr = cents(ws, r, 5), cr = cents(ws, r, 6);
                if (!parentLines) {
                    EXPECT_EQ(row, mode == 1 ? dr : mode == 2 ? cr : dr - cr) << "row " << r;
                }
                if (label == ledgers::monthLabel()) {
                    for (int k = 0; k < n; ++k) monthsOfYear[std::size_t(k)] += cents(ws, r, 9 + k);
                } else {
                    for (int k = 0; k < n; ++k) EXPECT_EQ(cents(ws, r, 9 + k), monthsOfYear[std::size_t(k)]) << "row " << r << " column " << k;
                }
            }
            EXPECT_GE(totals, 6);
            EXPECT_FALSE(parentLines) << "the sample posts nothing to the parents themselves";
            const QString caption[] = {QString(), QStringLiteral("借方明细"), QStringLiteral("贷方明细"), QStringLiteral("借方明细（贷方以负数列示）")};
            EXPECT_EQ(cellText(ws, 4, 9), caption[mode]);
            EXPECT_EQ(ws.Cells(4, 9).MergeArea().Address(false, false),
                      QStringLiteral("I4:") + ws.Cells(4, 8 + n).Address(false, false));
        }
}

} // namespace
} // namespace ledgertest
