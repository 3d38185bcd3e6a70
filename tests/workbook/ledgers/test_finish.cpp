// The finished ledger sheet: shaded label rows, the tip, the widths of 数量金额明细账, the
// last page break and the counter-account caption with the quick-jump label.

#include "fixture.h"
#include "support/test_env.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/sheetwindow/celllook.h"
#include "platform/sheetwindow/pagination.h"
#include "platform/sheetwindow/sheetprint.h"
#include "platform/sheetwindow/textwidth.h"
#include "sheetlayout/fitnumbers.h"
#include "sheetlayout/layout.h"
#include "workbook/ledgers/ui/handlers.h"
#include "workbook/ledgers/builder.h"
#include "workbook/ledgers/finish.h"

namespace ledgertest {
namespace {

using zt::test::cellText;

class Finishing : public LedgerTest {
protected:
    void SetUp() override {
        LedgerTest::SetUp();
        reset();
    }
    void TearDown() override {
        app::spreadsheetApplication().pageBreakProvider = nullptr;
        LedgerTest::TearDown();
    }
    void reset() {
        LedgerTest::SetUp();
        app::LedgerRequest& o = app::state().ledger;
        o.g_auxMode = 1;
        o.g_ledgerFormat = o.g_shownLedgerFormat = ledgers::ThreeColumn;
        o.g_multiColumnMode = 1;
        o.g_shownLedgerType = 1;
        app::state().flags.g_exportingLedgers = 0;
        book = std::make_unique<LedgerBook>();
        book->accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 500),
                        Account(QStringLiteral("100201"), QStringLiteral("工商银行")),
                        Account(QStringLiteral("100202"), QStringLiteral("建设银行"))});
    }
    // `n` lines a month apart from January 2024 on the first child.
    void lines(int n, int firstYear = 2024) {
        for (int i = 0; i < n; ++i)
            book->line({firstYear + i / 12, 1 + i % 12, 3, QStringLiteral("100201"), 10.0 + i, {}});
    }
    sheet::Worksheet& build(const QString& code = QStringLiteral("1002")) {
        EXPECT_TRUE(ledgersui::buildLedger(app::state(), code + QStringLiteral("          科目"), nullptr));
        const int f = app::state().ledger.g_ledgerFormat;
        sheet::Worksheet* ws = book->wb->findSheet(f == 2 || f == 3 ? ledgers::kQuantitySheet : ledgers::kDetailSheet);
        EXPECT_TRUE(ws);
        return *ws;
    }
    static bool shaded(sheet::Worksheet& ws, int r, int c) {
        sheet::Interior in = ws.Cells(r, c).Interior();
        return in.ThemeColor() == 9 && std::abs(in.TintAndShade() - 0.799981688894314) < 1e-12;
    }
    std::unique_ptr<LedgerBook> book;
};

// Shading lands exactly where column D holds the sheet's own label, across the ledger.
TEST_F(Finishing, ShadingFollowsTheExactLabels) {
    struct Case { const char* what; int format; int startYear; int blanks; int lastColumn; };
    const Case cases[] = {
        {"明细账, whole span", 1, 0, 20, 8},
        {"明细账, chosen years", 1, 2025, 20, 8},
        {"数量金额明细账, whole span", 2, 0, 8, 14},
        {"数量金额明细账, chosen years", 3, 2025, 8, 14},
        {"multi-column, across the child columns", 4, 0, 20, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        book->line({2024, 11, 1, QStringLiteral("100201"), 10.0, {}, "记-1", QStringLiteral("本月合计")});
        book->line({2024, 12, 1, QStringLiteral("100201"), 10.0, {}, "记-2", QStringLiteral("        本年累计")});
        book->line({2025, 1, 1, QStringLiteral("100202"), 10.0, {}, "记-3", QStringLiteral("                    期初余额")});
        book->line({2025, 2, 1, QStringLiteral("100202"), 5.0, {}});
        app::LedgerRequest& o = app::state().ledger;
        o.g_ledgerFormat = o.g_shownLedgerFormat = c.format;
        if (c.startYear) o.g_ledgerStartYear = o.g_ledgerEndYear = c.startYear;
        sheet::Worksheet& ws = build();
        const QStringList labels = {ledgers::openingLabel(c.blanks), ledgers::monthLabel(c.blanks), ledgers::yearLabel(c.blanks)};
        int shadedRows = 0;
        for (int r = 6; r <= 30; ++r) {
            const bool label = labels.contains(cellText(ws, r, 4));
            EXPECT_EQ(shaded(ws, r, 1), label) << "row " << r << " " << cellText(ws, r, 4).toStdString();
            EXPECT_EQ(shaded(ws, r, c.lastColumn), label) << "row " << r;
            EXPECT_FALSE(shaded(ws, r, c.lastColumn + 1)) << "row " << r;
            shadedRows += label;
        }
        EXPECT_GE(shadedRows, 3);
    }
}

// The shading looks as far as the ledger always has: six rows past the line count on the
// whole-span 明细账, nine elsewhere.
TEST_F(Finishing, ShadingLimits) {
    struct Case { const char* what; bool quantity, chosen; int lastShaded; };
    const Case cases[] = {
        {"明细账, whole span", false, false, 4 + 1 + 6},
        {"明细账, chosen years", false, true, 4 + 1 + 9},
        {"数量金额明细账, whole span", true, false, 4 + 1 + 9},
        {"数量金额明细账, chosen years", true, true, 4 + 1 + 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet::Worksheet* ws = book->wb->addSheet(QStringLiteral("标签%1%2").arg(c.quantity).arg(c.chosen), nullptr, nullptr);
        const QString label = ledgers::monthLabel(c.quantity ? 8 : 20);
        for (int r = 6; r <= 20; ++r) ws->Cells(r, 4).setValue(zt::test::txt(label));
        ledgers::Finish f;
        f.quantitySheet = c.quantity;
        f.chosenYears = c.chosen;
        f.entries = 4;
        ledgers::shadeLabelRows(*ws, f);
        for (int r = 6; r <= 20; ++r) EXPECT_EQ(shaded(*ws, r, 1), r <= c.lastShaded) << "row " << r;
    }
}

TEST_F(Finishing, GeneralLedgerIsNotShaded) {
    lines(3);
    app::state().ledger.g_shownLedgerType = 2;
    sheet::Worksheet& ws = build();
    EXPECT_EQ(cellText(ws, 7, 4), ledgers::monthLabel());
    EXPECT_FALSE(shaded(ws, 7, 1));
}

// The tip stands beside a small three-column ledger of the whole span only.
TEST_F(Finishing, Tip) {
    struct Case { const char* what; int chartRows; bool exporting; int format; int startYear; int type; bool tip; };
    const Case cases[] = {
        {"chart of 199 rows", 199, false, 1, 0, 1, true},
        {"chart of 200 rows", 200, false, 1, 0, 1, false},
        {"while exporting", 0, true, 1, 0, 1, false},
        {"multi-column with children", 0, false, 4, 0, 1, false},
        {"leaf asked as multi-column", 0, false, 4, 0, 1, true},
        {"chosen years", 0, false, 1, 2025, 1, false},
        {"general ledger", 0, false, 1, 0, 2, false},
        {"数量金额明细账", 0, false, 2, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        lines(14);
        if (c.chartRows) book->chartCell(c.chartRows, 3, zt::test::txt(QStringLiteral("备注")));
        app::state().flags.g_exportingLedgers = c.exporting ? -1 : 0;
        app::LedgerRequest& o = app::state().ledger;
        o.g_ledgerFormat = o.g_shownLedgerFormat = c.format;
        o.g_shownLedgerType = c.type;
        if (c.startYear) o.g_ledgerStartYear = o.g_ledgerEndYear = c.startYear;
        sheet::Worksheet& ws = build(QString::fromUtf8(c.what).startsWith(QStringLiteral("leaf")) ? QStringLiteral("100201")
                                                                                                  : QStringLiteral("1002"));
        const QStringList tip = ledgers::tipTexts();
        for (int i = 0; i < tip.size(); ++i)
            EXPECT_EQ(cellText(ws, 7 + i, 12) == tip[i], c.tip) << "L" << 7 + i;
        if (c.tip) {
            EXPECT_EQ(ws.RangeA1(QStringLiteral("L7")).Font().ThemeColor(), 7);
            EXPECT_EQ(ws.RangeA1(QStringLiteral("L11")).Font().ThemeColor(), 7);
        }
    }
}

// The counter-account caption with its comment on the three-column detail ledger, and the
// quick-jump label once the ledger reaches row 100.
TEST_F(Finishing, CounterAccountCaptionAndQuickJump) {
    struct Case { const char* what; int lines; int format; int type; bool exporting; bool caption, label; };
    const Case cases[] = {
        {"short three-column", 20, 1, 1, false, true, false},
        {"long three-column", 95, 1, 1, false, true, true},
        {"long general ledger", 95, 1, 2, false, false, false},
        {"long quantity ledger", 95, 2, 1, false, false, false},
        {"long multi-column", 95, 4, 1, false, false, false},
        {"long, exported", 95, 1, 1, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        lines(c.lines);
        app::state().flags.g_exportingLedgers = c.exporting ? -1 : 0;
        app::LedgerRequest& o = app::state().ledger;
        o.g_ledgerFormat = o.g_shownLedgerFormat = c.format;
        o.g_shownLedgerType = c.type;
        sheet::Worksheet& ws = build();
        EXPECT_EQ(cellText(ws, 4, 9) == ledgers::counterCaption(), c.caption);
        const auto& comments = ws.Comments();
        const bool commented = std::any_of(comments.begin(), comments.end(), [](const sheet::Comment& m) {
            return m.row == 4 && m.col == 9 && m.text == ledgers::counterComment();
        });
        EXPECT_EQ(commented, c.caption);
        EXPECT_EQ(cellText(ws, 4, 11) == ledgers::quickJumpLabel(), c.label);
        if (c.label) {
            const sheet::Range k4 = ws.RangeA1(QStringLiteral("K4"));
            for (int edge : {sheet::xlEdgeLeft, sheet::xlEdgeTop, sheet::xlEdgeBottom, sheet::xlEdgeRight}) {
                EXPECT_EQ(k4.Borders(edge).LineStyle(), sheet::xlContinuous);
                EXPECT_EQ(k4.Borders(edge).Weight(), sheet::xlHairline);
            }
            EXPECT_EQ(k4.HorizontalAlignment(), sheet::xlHAlignCenter);
            EXPECT_EQ(k4.VerticalAlignment(), sheet::xlVAlignCenter);
            EXPECT_TRUE(shaded(ws, 4, 11));
            EXPECT_EQ(k4.Interior().PatternTintAndShade(), 0);
        }
    }
}

// The rows below the template's ten ledger rows are as high as those.
TEST_F(Finishing, RowsBelowTheTemplateKeepItsHeight) {
    for (int format : {1, 2, 4}) {
        SCOPED_TRACE(format);
        reset();
        lines(10);
        app::state().ledger.g_ledgerFormat = app::state().ledger.g_shownLedgerFormat = format;
        sheet::Worksheet& ws = build();
        const double h = ws.Cells(10, 1).RowHeight();
        int last = 6;
        while (!cellText(ws, last + 1, 4).isEmpty()) ++last;
        ASSERT_GT(last, 30);
        for (int r : {16, 30, last}) EXPECT_EQ(ws.Cells(r, 1).RowHeight(), h) << "row " << r;
    }
}

// The captions the finishing writes into the template's former columns fit there as the
// window draws them.
TEST_F(Finishing, CaptionsFitTheirColumns) {
    lines(95);
    sheet::Worksheet& ws = build();
    for (int c : {9, 11}) {
        const double room = sheetwindow::columnPixels(sheetwindow::columnWidthChars(&ws, c)) - 5;
        EXPECT_FALSE(cellText(ws, 4, c).isEmpty()) << c;
        EXPECT_LE(sheetwindow::shownTextWidth(&ws, 4, c), room) << cellText(ws, 4, c).toStdString();
    }
}

TEST_F(Finishing, CommentTextHasTwoLines) {
    EXPECT_EQ(ledgers::counterComment().split(QChar(10)),
              QStringList({QStringLiteral("墨枢软件提示：:"), QStringLiteral("点击此位置可自动生成对方科目列。")}));
}

// 数量金额明细账: amounts at least 9 wide, quantities and prices at most 9.
TEST_F(Finishing, QuantityWidthsAreBounded) {
    book->line({2024, 1, 3, QStringLiteral("100201"), 1.0, {}, "记-1", "购入", {}, {}, 1.0, {}, 123456.789});
    book->line({2024, 1, 4, QStringLiteral("100201"), {}, 2.0, "记-2", "领用", {}, {}, {}, 12345678.5, 0.5});
    app::state().ledger.g_ledgerFormat = app::state().ledger.g_shownLedgerFormat = ledgers::QuantityAmount;
    sheet::Worksheet& ws = build();
    for (const char* c : {"E1", "H1", "L1"}) EXPECT_GE(ws.RangeA1(QString::fromLatin1(c)).ColumnWidth(), 9) << c;
    for (const char* c : {"F1", "I1", "M1"}) EXPECT_LE(ws.RangeA1(QString::fromLatin1(c)).ColumnWidth(), 9) << c;
    EXPECT_GT(ws.RangeA1(QStringLiteral("H1")).ColumnWidth(), 11) << "a long quantity widens its column";
}

// A summary of 60 characters on paper, on a debit line and on a credit line, in every ledger
// kind: whole and inside its column D (wrapped in a taller row, smaller where it must be),
// neither run over into 借方 where that cell is empty nor cut at the rule where it is not; a
// short summary keeps its row's height.
TEST_F(Finishing, LongSummariesStayInsideTheirColumn) {
    const QString summary =
        QStringLiteral("计提本月职工薪酬并结转至管理费用、销售费用及制造费用科目，附工资分配表与社保公积金计算明细共三页经财务主管审核签字后入账");
    enum Kind { Detail, Quantity, MultiColumn };
    const struct { Kind kind; const char* name; } cases[] = {
        {Detail, "三栏式明细账"}, {Quantity, "数量金额明细账"}, {MultiColumn, "多栏式明细账"},
    };
    zt::test::ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        book->line({2025, 1, 3, QStringLiteral("100201"), 1500.5, {}, "记-1", summary});
        book->line({2025, 1, 9, QStringLiteral("100202"), {}, 1500.5, "记-2", summary});
        book->line({2025, 1, 10, QStringLiteral("100202"), {}, 20.0, "记-3", QStringLiteral("短摘要")});
        app::LedgerRequest& o = app::state().ledger;
        if (c.kind == Quantity) o.g_ledgerFormat = o.g_shownLedgerFormat = ledgers::QuantityAmount;
        if (c.kind == MultiColumn) o.g_ledgerFormat = o.g_shownLedgerFormat = ledgers::MultiColumn;
        sheet::Worksheet& ws = build();
        const QString pdf = dir.file(QStringLiteral("%1.pdf").arg(int(c.kind)));
        sheetwindow::printSheetToPdf(&ws, pdf);
        const std::optional<std::vector<zt::test::PdfWord>> words = zt::test::pdfWords(pdf);
        if (!words) GTEST_SKIP() << "pdftotext is not installed";
        int found = 0;
        for (int r = ledgers::kFirstEntryRow; r <= ws.UsedRange().area().r2; ++r) {
            const QString d = ws.Cells(r, ledgers::kSummaryColumn).Text();
            if (d == QStringLiteral("短摘要")) {
                EXPECT_EQ(ws.Rows(r).RowHeight(), ws.Rows(ledgers::kModelRow).RowHeight()) << "row " << r;
            }
            if (d != summary) continue;
            ++found;
            EXPECT_GT(ws.Rows(r).RowHeight(), ws.Rows(ledgers::kModelRow).RowHeight()) << "row " << r;
            const sheetwindow::PrintedCell at = sheetwindow::printedCell(&ws, r, ledgers::kSummaryColumn);
            const QRectF& b = at.points;
            EXPECT_EQ(zt::test::pdfTextInside(*words, at.page, b.left(), b.top(), b.right(), b.bottom()).toStdString(),
                      summary.toStdString())
                << "row " << r;
        }
        EXPECT_EQ(found, 2);
    }
}

// The heading on paper with a unit of 19 characters and an account of 45: the unit line and
// the account line (wrapped in a taller row, smaller where it must be) are drawn whole, and
// the account line ends before the period, which it ran under; a multi-column ledger two pages
// wide prints its heading once a page, with the columns it repeats.
TEST_F(Finishing, LongUnitAndAccountEndBeforeThePeriod) {
    const QString unit = QStringLiteral("北京远方科技发展有限责任公司第一分公司");
    const QString child = QStringLiteral("自然灾害及不可抗力因素造成的财产损失-北京市朝阳区第三仓库洪水损毁存货专项核算");
    enum Kind { Detail, Quantity, MultiColumn };
    zt::test::ScratchDir dir;
    for (Kind kind : {Detail, Quantity, MultiColumn}) {
        SCOPED_TRACE(kind == Detail ? "明细账" : kind == Quantity ? "数量金额明细账" : "多栏式明细账");
        reset();
        app::state().params.g_unitName = unit;
        book->accounts({Account(QStringLiteral("5711"), QStringLiteral("营业外支出")), Account(QStringLiteral("571101"), child)});
        // more children with long names: the multi-column ledger runs to a second page across
        for (int k = 2; k <= 6; ++k)
            book->accounts({Account(QStringLiteral("57110%1").arg(k), QStringLiteral("其他营业外支出专项核算明细第%1项").arg(k))});
        book->line({2025, 1, 3, QStringLiteral("571101"), 10.0, {}, "记-1", QStringLiteral("摘要")});
        app::LedgerRequest& o = app::state().ledger;
        if (kind == Quantity) o.g_ledgerFormat = o.g_shownLedgerFormat = ledgers::QuantityAmount;
        if (kind == MultiColumn) o.g_ledgerFormat = o.g_shownLedgerFormat = ledgers::MultiColumn;
        sheet::Worksheet& ws = build(kind == MultiColumn ? QStringLiteral("5711") : QStringLiteral("571101"));
        const QString pdf = dir.file(QStringLiteral("heading%1.pdf").arg(int(kind)));
        const int pages = sheetwindow::printSheetToPdf(&ws, pdf);
        const std::optional<std::vector<zt::test::PdfWord>> words = zt::test::pdfWords(pdf);
        if (!words) GTEST_SKIP() << "pdftotext is not installed";
        const sheet::Range period = ws.RangeA1(kind == Quantity ? ledgers::kQuantityPeriodCell : ledgers::kPeriodCell);
        auto inside = [&](int r, int c) {
            const sheetwindow::PrintedCell at = sheetwindow::printedCell(&ws, r, c);
            const QRectF& b = at.points;
            return zt::test::pdfTextInside(*words, at.page, b.left(), b.top(), b.right(), b.bottom()).toStdString();
        };
        EXPECT_EQ(inside(2, 1), ws.Cells(2, 1).Text().remove(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(inside(3, 1), ws.Cells(3, 1).Text().remove(QLatin1Char(' ')).toStdString());
        if (kind != MultiColumn) {
            EXPECT_TRUE(ws.Cells(3, 1).Text().contains(child));
        }
        EXPECT_EQ(inside(3, period.Column()), period.Text().remove(QLatin1Char(' ')).toStdString());
        if (kind == MultiColumn) {
            EXPECT_EQ(pages, 2);
        }
        int units = 0;
        for (const zt::test::PdfWord& w : *words) units += w.text.contains(QStringLiteral("核算单位"));
        EXPECT_EQ(units, pages);
    }
}

// Every text of the quantity and foreign-currency headings on paper, whole inside its cell and
// in type one can read: the unit of measure or currency line, which ran on to its left into the
// period's merged cell and lost its first characters there, the period, the unit and the
// account lines.
TEST_F(Finishing, QuantityAndCurrencyHeadingsPrintWhole) {
    const struct { int format; const char* unit; const char* name; } cases[] = {
        {ledgers::ForeignCurrency, "美元", "外币金额明细账"},
        {ledgers::QuantityAmount, "千克", "数量金额明细账"},
        {ledgers::ForeignCurrency, "新加坡元与港元联合结算", "外币金额明细账, a long currency"},
    };
    zt::test::ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        sheet::Worksheet& chart = book->sheet(layout::kChartSheet);
        for (int r = 3; r <= book->lastAccountRow(); ++r)
            if (cellText(chart, r, layout::ccCode) == QStringLiteral("100201"))
                book->chartCell(r, c.format == ledgers::QuantityAmount ? layout::ccUnit : layout::ccCurrency,
                                sheet::CellValue::text(QString::fromUtf8(c.unit)));
        book->line({2025, 1, 3, QStringLiteral("100201"), 10.0, {}, "记-1", QStringLiteral("摘要"), 1.4, {}, 1.0, {}, 7.1});
        app::LedgerRequest& o = app::state().ledger;
        o.g_ledgerFormat = o.g_shownLedgerFormat = c.format;
        sheet::Worksheet& ws = build(QStringLiteral("100201"));
        ASSERT_TRUE(ws.RangeA1(ledgers::kMeasureCell).Text().contains(QString::fromUtf8(c.unit)));
        const QString pdf = dir.file(QStringLiteral("measure.pdf"));
        sheetwindow::printSheetToPdf(&ws, pdf);
        const std::optional<std::vector<zt::test::PdfWord>> words = zt::test::pdfWords(pdf);
        if (!words) GTEST_SKIP() << "pdftotext is not installed";
        int texts = 0;
        for (int r = 2; r <= 3; ++r)
            for (int col = 1; col <= 14; ++col) {
                const QString t = ws.Cells(r, col).Text().remove(QLatin1Char(' '));
                if (t.isEmpty()) continue;
                ++texts;
                const sheetwindow::PrintedCell at = sheetwindow::printedCell(&ws, r, col);
                const QRectF& b = at.points;
                EXPECT_EQ(zt::test::pdfTextInside(*words, at.page, b.left(), b.top(), b.right(), b.bottom()).toStdString(),
                          t.toStdString())
                    << "row " << r << " column " << col;
                for (const zt::test::PdfWord& w : zt::test::pdfWordsTouching(*words, at.page, b.left(), b.top(), b.right(), b.bottom()))
                    EXPECT_GE(zt::test::pdfWordPoints(*words, w), 6.0) << w.text.toStdString();
            }
        EXPECT_EQ(texts, 4) << "unit, account, period, measure";
    }
}

// Ten million and more on paper: every amount of the ledger and its month's and year's totals
// print whole in every ledger kind (in a smaller font where the column is
// narrow), never as ####.
TEST_F(Finishing, LargeAmountsPrintWhole) {
    enum Kind { Detail, General, Quantity, MultiColumn };
    const struct { Kind kind; const char* name; } cases[] = {
        {Detail, "三栏式明细账"}, {General, "总账"}, {Quantity, "数量金额明细账"}, {MultiColumn, "多栏式明细账"},
    };
    zt::test::ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        book->line({2025, 1, 3, QStringLiteral("100201"), 98765432.10, {}, "记-1", "大额收款", {}, {}, 2.0, {}, 49382716.05});
        book->line({2025, 1, 9, QStringLiteral("100202"), 9999999999.99, {}, "记-2", "巨额收款"});
        book->line({2025, 2, 4, QStringLiteral("100201"), {}, 1041175.09, "记-3", "付款"});
        app::LedgerRequest& o = app::state().ledger;
        if (c.kind == General) o.g_shownLedgerType = 2;
        if (c.kind == Quantity) o.g_ledgerFormat = o.g_shownLedgerFormat = ledgers::QuantityAmount;
        if (c.kind == MultiColumn) o.g_ledgerFormat = o.g_shownLedgerFormat = ledgers::MultiColumn;
        sheet::Worksheet& ws = build();
        const QString pdf = dir.file(QStringLiteral("%1.pdf").arg(int(c.kind)));
        sheetwindow::printSheetToPdf(&ws, pdf);
        const std::optional<QString> text = zt::test::pdfText(pdf, false);
        if (!text) GTEST_SKIP() << "pdftotext is not installed";
        EXPECT_FALSE(text->contains(QLatin1Char('#'))) << text->toStdString();
        // January's debit total in 本月合计 and 本年累计; the lines themselves where the kind lists them
        QStringList amounts = {QStringLiteral("10,098,765,432.09")};
        if (c.kind != General) amounts << QStringLiteral("98,765,432.10") << QStringLiteral("9,999,999,999.99");
        for (const QString& a : amounts) EXPECT_TRUE(text->contains(a)) << a.toStdString() << "\n" << text->toStdString();
    }
}

// The rows from the last page break on go when column A is empty there: never a row of the
// ledger, which is ruled down to its last row and no further.
TEST_F(Finishing, AnEmptyLastPageIsCutAndTheLedgerKept) {
    struct Case { const char* what; int breakRow; };
    const Case cases[] = {{"break on a filled row", 10}, {"break on an empty row", 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        lines(4);   // rows 6 to 18 hold the opening, lines and totals
        const int at = c.breakRow;
        app::spreadsheetApplication().pageBreakProvider = [at](sheet::Worksheet*) { return std::vector<int>{8, at}; };
        sheet::Worksheet& ws = build();
        EXPECT_EQ(ws.Cells(18, 5).NumberFormat(), QStringLiteral("#,##0.00"));
        EXPECT_EQ(cellText(ws, 18, 4), ledgers::yearLabel());
        EXPECT_EQ(ws.Cells(19, 5).NumberFormat(), QStringLiteral("General"));
        EXPECT_EQ(ws.Cells(19, 5).Borders(sheet::xlEdgeTop).LineStyle() == sheet::xlContinuous,
                  ws.Cells(18, 5).Borders(sheet::xlEdgeBottom).LineStyle() == sheet::xlContinuous)
            << "only the last row's own bottom line";
        EXPECT_EQ(ws.PageSetup().PrintArea(), QStringLiteral("$A$1:$H$18"));
    }
}

// Without a window the tests lay out pages as the window does: a long ledger's last page
// starts on a filled row and keeps everything.
TEST_F(Finishing, WindowPaginationKeepsALongLedger) {
    sheetwindow::installPageBreakProvider(&app::spreadsheetApplication());
    lines(120);
    sheet::Worksheet& ws = build();
    ASSERT_FALSE(ws.PageSetup().HPageBreaks().empty());
    const int last = 5 + 1 + 120 + 2 * 120;
    EXPECT_EQ(cellText(ws, last, 4), ledgers::yearLabel());
    EXPECT_EQ(ws.Cells(last, 5).NumberFormat(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(ws.Cells(last + 1, 5).NumberFormat(), QStringLiteral("General")) << "nothing ruled below the ledger";
}

// The texts of a table's body fitted: each text cell of the area wraps and shrinks, and a row
// grows to hold its longest text up to three lines (never shrinking a row); numbers, merged
// cells and captions outside the area keep their looks, so a caption beside the table still
// runs on over the empty cells.
TEST(FitTexts, TextsOfTheAreaWrapAndTheirRowsGrow) {
    sheet::Application app;
    sheetwindow::installTextWidthProvider(&app);
    sheet::Worksheet& ws = *app.Add()->Sheets(1);
    ws.Columns(1).setColumnWidth(10);
    const QString two = QString(8, QChar(0x6458)), ten = QString(40, QChar(0x6458));
    struct Case { const char* what; int row, col; sheet::CellValue value; double height; bool fitted, grows; };
    const Case cases[] = {
        {"short", 2, 1, sheet::CellValue::text(QStringLiteral("摘要")), 15, true, false},
        {"two lines", 3, 1, sheet::CellValue::text(two), 15, true, true},
        {"many lines: three at most", 4, 1, sheet::CellValue::text(ten), 15, true, true},
        {"a taller row keeps its height", 5, 1, sheet::CellValue::text(two), 90, true, false},
        {"a number", 6, 1, sheet::CellValue::number(1234567.5), 15, false, false},
        {"merged cells", 7, 1, sheet::CellValue::text(ten), 15, false, false},
        {"a caption beside the area", 2, 3, sheet::CellValue::text(ten), 15, false, false},
    };
    for (const Case& c : cases) {
        ws.Rows(c.row).setRowHeight(c.height);
        ws.Cells(c.row, c.col).setValue(c.value);
    }
    ws.RangeA1(QStringLiteral("A7:B7")).Merge();
    layout::fitTexts(ws, {2, 1, 7, 2});
    const double font = ws.Cells(2, 1).Font().Size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sheet::Range cell = ws.Cells(c.row, c.col);
        EXPECT_EQ(cell.WrapText(), c.fitted);
        EXPECT_EQ(cell.ShrinkToFit(), c.fitted);
        if (!c.grows) {
            EXPECT_EQ(cell.RowHeight(), c.height);
            continue;
        }
        EXPECT_GT(cell.RowHeight(), c.height);
        EXPECT_LE(cell.RowHeight(), 3 * font * 1.5 + 4);
    }
    EXPECT_GT(ws.Rows(4).RowHeight(), ws.Rows(3).RowHeight()) << "three lines are more than two";
}

} // namespace
} // namespace ledgertest
