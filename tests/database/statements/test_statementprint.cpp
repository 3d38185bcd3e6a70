// The seven statement prints on the recording printer: amounts placed by the width table on
// each column's right edge (and the lengths it lacks by their measured width), the rule counts
// and the landscape layout's short rules, the rows that carry amounts and the cells that never
// reach the paper, captions without line numbers, the 8-point captions, the fixed amount
// headings, orientation and scale before the first output, and a portrait print after a
// landscape one. Then the statements through dbtool into PDFs read back by pdftotext.
#include "database/statements/statementprint.h"
#include "platform/print/recording.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <gtest/gtest.h>

using dbstatements::CellTable;
using dbstatements::StatementPrint;
using print::Orientation;
using print::PrintOp;
using print::RecordingPrinter;

namespace {

// Twips in a centimetre: 1440 / 2.54 = 566.929, rounded to two decimals. Positions are compared to
// within 1e-6 twip, so a more exact factor here would break the comparisons.
constexpr double kCm = 566.93;

// A cell table of `rows` rows and `columns` columns, every cell empty.
CellTable emptyCells(int rows, int columns) { return CellTable(std::size_t(rows), QStringList(columns, QString())); }

const dbstatements::StatementPrintLayout& layout(StatementPrint k) { return dbstatements::statementPrintLayout(k); }

// One more than the highest grid column the layout prints, and at least 9, so that a test may fill
// columns 0 to 8 whatever the layout.
int gridColumns(StatementPrint k) {
    int c = 0;
    for (const auto& a : layout(k).amounts) c = std::max(c, a.gridColumn + 1);
    return std::max(c, 9);
}

// Prints one statement on a fresh recorder and returns the recorder. Keep it in a variable while
// using an operation found in it, because the pointer refers to the recorder's own list.
RecordingPrinter printed(StatementPrint k, const CellTable& cells, const QString& caption = QStringLiteral("2025 年 01 月份"),
                         const QString& unit = QStringLiteral("江城示例商贸有限公司")) {
    RecordingPrinter p;
    dbstatements::printStatement(p, k, cells, caption, unit);
    return p;
}

// The texts whose top lies on the text line of table row r.
std::vector<PrintOp> onRow(const RecordingPrinter& p, int r) {
    // The tolerance of 0.01 twip only absorbs rounding: rows are 0.6 cm apart, about 340 twips, so
    // a neighbouring row cannot match.
    std::vector<PrintOp> out;
    for (const PrintOp& t : p.texts())
        if (std::abs(t.y - dbstatements::printTextLine(r) * kCm) < 0.01) out.push_back(t);
    return out;
}

// Exact equality is enough, since a horizontal rule is recorded with the same y at both ends.
bool horizontal(const PrintOp& l) { return l.y == l.y2; }

// The first text with this content (the balance sheets print their amount headings twice).
const PrintOp* firstText(const RecordingPrinter& p, const QString& text) {
    // Searches in drawing order and gives null when the text was not drawn. The text must match
    // whole, leading blanks included.
    for (const PrintOp& op : p.ops())
        if (op.kind == PrintOp::Text && op.text == text) return &op;
    return nullptr;
}

} // namespace

TEST(StatementPrint, AmountsStartByTheWidthTableOnTheColumnsRightEdge) {
    // Left margin plus the column's right rule, rounded to a whole twip: 15.4 cm * 566.93 =
    // 8730.722, so the edge is 8731.
    const double cfEdge = std::round((1.6 + 13.8) * kCm);
    const struct {
        StatementPrint kind;
        // The row counts from one as on paper, with the heading row as 1, while the column is the
        // grid's index from zero.
        int row, column;   // table row and grid column
        const char* text;
        double edge;       // twips
        // Zero marks a text whose length the width table lacks; the expected start is then worked
        // out from the measured width.
        double width;      // cm; 0: the measured width
    } cases[] = {
        {StatementPrint::SmallEnterpriseCashFlow, 3, 3, "1,234.56", cfEdge, 1.122222222},
        {StatementPrint::SmallEnterpriseCashFlow, 4, 3, "-1,234.56", cfEdge, 1.280555556},
        {StatementPrint::SmallEnterpriseCashFlow, 5, 3, "123,456,789.00", cfEdge, 2},
        {StatementPrint::SmallEnterpriseCashFlow, 6, 3, "1,234,567,890.12", cfEdge, 2.244444444},
        {StatementPrint::SmallEnterpriseCashFlow, 7, 3, "-123,456,789.00", cfEdge, 0},     // 15 characters
        {StatementPrint::SmallEnterpriseCashFlow, 8, 4, "-1,234,567,890.12", std::round((1.6 + 17.0) * kCm), 0},
        {StatementPrint::SmallEnterpriseBalanceSheet, 3, 3, "0.00", std::round((1.6 + 6.5) * kCm), 0.561111111},
        {StatementPrint::SmallEnterpriseBalanceSheet, 33, 8, "-123,456.78", std::round((1.6 + 17.5) * kCm), 1.597222222},
        {StatementPrint::NonProfitBalanceSheet, 32, 7, "12", std::round((1.6 + 15.3) * kCm), 0},   // 2 characters
        {StatementPrint::IncomeStatement, 2, 3, "9,876.54", std::round((1.6 + 13.8) * kCm), 1.122222222},
        {StatementPrint::ActivityFirstLayout, 23, 8, "1,234.56", std::round((1.8 + 24.9) * kCm), 1.122222222},
        {StatementPrint::ActivityFirstLayout, 3, 4, "1,234.56", std::round((1.8 + 13.7) * kCm), 1.122222222},
        {StatementPrint::ActivitySecondLayout, 22, 4, "1,234.56", std::round((1.6 + 17.0) * kCm), 1.122222222},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        CellTable cells = emptyCells(layout(c.kind).rows, gridColumns(c.kind));
        // Table row 3 is index 2 of the cell table. The other cells stay empty, so the text can be
        // found without ambiguity.
        cells[std::size_t(c.row - 1)][c.column] = text;
        const RecordingPrinter p = printed(c.kind, cells);
        const PrintOp* t = p.findText(text);
        ASSERT_NE(t, nullptr) << c.text;
        EXPECT_EQ(t->font, QStringLiteral("Arial Narrow")) << c.text;
        EXPECT_EQ(t->size, 10) << c.text;
        EXPECT_NEAR(t->y, dbstatements::printTextLine(c.row) * kCm, 1e-6) << c.text;
        if (c.width > 0) {
            // The text starts its table width left of the edge: for eight characters, 8731 -
            // 1.122222222 * 566.93 = 8094.78 twips.
            EXPECT_NEAR(t->x, c.edge - kCm * c.width, 1e-6) << c.text;
        } else {
            // A second recorder measures the text in the font and size the print used, so the sum
            // of start and width must meet the edge.
            RecordingPrinter measure;
            measure.setFontName(QStringLiteral("Arial Narrow"));
            measure.setFontSize(10);
            // A measured width of zero would make the next check pass for a text that starts on
            // the edge, so it is ruled out first.
            EXPECT_GT(measure.textWidth(text), 0);
            EXPECT_NEAR(t->x + measure.textWidth(text), c.edge, 1e-6) << c.text << ": ends on its edge";
        }
    }
    // the 14-character amount exactly 2 cm left of its edge
    EXPECT_EQ(*dbstatements::amountTextWidth(14), 2.0);
    // Lengths without an entry give no width at all, neither zero nor a neighbour's value, which
    // is what lets the print fall back on measuring.
    for (int n : {1, 3, 15, 17}) EXPECT_FALSE(dbstatements::amountTextWidth(n)) << n;
}

// The largest amounts a set holds stay within their columns on paper: drawn smaller where the
// column is narrow, never across the rule on their left into the line number.
TEST(StatementPrint, TheLargestAmountsStayWithinTheirColumns) {
    // The first two have 17 characters, a length the width table lacks, with and without a minus
    // sign. The third has 10 and must keep the normal size.
    const QString amounts[] = {QStringLiteral("-9,999,999,999.99"), QStringLiteral("11,014,280,952.30"), QStringLiteral("999,999.99")};
    for (StatementPrint k : dbstatements::kAllStatementPrints) {
        const auto& l = layout(k);
        for (const auto& c : l.amounts) {
            // Ends as the nearest vertical rule left of the column's own right rule, that is, the
            // column's left border. It stays 0, the left margin, if there is none.
            double leftRule = 0;
            for (const auto& r : l.verticalRules)
                if (r.x < c.rightRule) leftRule = std::max(leftRule, r.x);
            for (const QString& amount : amounts) {
                CellTable cells = emptyCells(l.rows, gridColumns(k));
                // Uses the first row that takes amounts, because a value put higher up would not
                // be printed. That row counts from one, hence the minus one.
                cells[std::size_t(l.firstAmountRow - 1)][c.gridColumn] = amount;
                const RecordingPrinter p = printed(k, cells);
                const PrintOp* t = p.findText(amount);
                ASSERT_NE(t, nullptr);
                // Measured in the size actually recorded, which may be below 10 points, and not in
                // the nominal one.
                RecordingPrinter measure;
                measure.setFontName(t->font);
                measure.setFontSize(t->size);
                const double edge = dbstatements::amountEdgeTwips(l, c);
                SCOPED_TRACE(amount.toStdString() + " in column " + std::to_string(c.gridColumn) + " of layout " + std::to_string(int(k)));
                // Strictly greater: an amount that starts on the rule itself already counts as
                // leaving its column.
                EXPECT_GT(t->x, (l.left + leftRule) * kCm);
                // A reduced amount must still end at the right edge. The tolerance is one whole
                // twip here, wider than the 1e-6 used for amounts at normal size.
                if (t->size < 10) {
                    EXPECT_NEAR(t->x + measure.textWidth(amount), edge, 1.0) << "ends on its edge";
                }
                // Keeps the shrinking from spreading to amounts that had room: only the
                // 10-character one falls under this limit.
                if (amount.size() < 12) {
                    EXPECT_EQ(t->size, 10) << "what fits keeps its size";
                }
            }
        }
    }
}

TEST(StatementPrint, RuleCountsOfEveryLayout) {
    // The figures hang together: rules start at 3.8 cm and rows are 0.6 cm high, so 33 rows need
    // 34 horizontal rules and end at 3.8 + 33 * 0.6 = 23.6 cm. Adding a row to a layout changes
    // both numbers.
    const struct {
        StatementPrint kind;
        int horizontalRules, verticalRules;
        double bottom;   // cm
    } cases[] = {
        {StatementPrint::SmallEnterpriseBalanceSheet, 34, 9, 23.6},
        {StatementPrint::NonProfitBalanceSheet, 33, 9, 23.0},
        {StatementPrint::SmallEnterpriseCashFlow, 27, 5, 19.4},
        {StatementPrint::NonProfitCashFlow, 38, 5, 26.0},
        {StatementPrint::IncomeStatement, 34, 5, 23.6},
        {StatementPrint::ActivityFirstLayout, 24, 9, 17.6},
        {StatementPrint::ActivitySecondLayout, 23, 5, 17.0},
    };
    for (const auto& c : cases) {
        // Printed with an empty cell table, which shows that the form's rules do not depend on
        // there being figures.
        const RecordingPrinter p = printed(c.kind, {});
        int h = 0, v = 0;
        double lowest = 0;
        for (const PrintOp& l : p.lines()) {
            horizontal(l) ? ++h : ++v;
            lowest = std::max(lowest, std::max(l.y, l.y2));
            // A vertical rule may start lower than the others, as in the first activity layout,
            // but it has to end on the bottom rule.
            if (!horizontal(l)) {
                EXPECT_NEAR(l.y2, c.bottom * kCm, 1e-6) << "vertical rules reach the bottom";
            }
        }
        EXPECT_EQ(h, c.horizontalRules) << int(c.kind);
        EXPECT_EQ(v, c.verticalRules) << int(c.kind);
        EXPECT_NEAR(lowest, c.bottom * kCm, 1e-6) << int(c.kind);
        // One call makes one document, and closing it is the last thing that happens.
        EXPECT_EQ(p.documents(), 1);
        EXPECT_EQ(p.ops().back().kind, PrintOp::EndDoc);
    }
}

TEST(StatementPrint, FirstActivityLayoutIsLandscapeWithItsShortRules) {
    const RecordingPrinter p = printed(StatementPrint::ActivityFirstLayout, {});
    // This layout's left margin; the portrait layouts in these tests use 1.6 cm. The numbers below
    // are measured from it.
    const double L = 1.8;
    std::vector<double> shortRules;
    for (const PrintOp& l : p.lines()) {
        EXPECT_EQ(l.orientation, Orientation::Landscape);
        // The orientation is checked on the recorded rule itself, so a rule drawn before the
        // switch to landscape would show up here.
        if (horizontal(l)) {
            // the second rule leaves the item and line-number headings spanning both header rows
            const bool second = std::abs(l.y - 4.4 * kCm) < 1e-6;
            // The rule at 4.4 cm, one row below the top at 3.8, starts 8.2 cm in from the margin;
            // the others start at the margin itself.
            EXPECT_NEAR(l.x, (second ? L + 8.2 : L) * kCm, 1e-6) << l.y / kCm;
            EXPECT_NEAR(l.x2, (L + 25.0) * kCm, 1e-6);
        } else if (std::abs(l.y - 4.4 * kCm) < 1e-6) {
            // A vertical rule starting at 4.4 cm divides only the second header row and what lies
            // below it, so the period headings above can span several columns.
            shortRules.push_back(l.x / kCm - L);
        } else {
            EXPECT_NEAR(l.y, 3.8 * kCm, 1e-6);
        }
    }
    // Nine vertical rules in this layout, four of them short, leaves five that run from the top.
    ASSERT_EQ(shortRules.size(), 4u);
    const double expected[] = {11.0, 13.8, 19.4, 22.2};
    // Compared in the order they were drawn, without sorting, so drawing them from left to right
    // is part of what is tested.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(shortRules[i], expected[i], 1e-9);
    for (const PrintOp& t : p.texts()) EXPECT_EQ(t.orientation, Orientation::Landscape) << t.text.toStdString();
    // the headings of the two header rows
    const struct {
        const char* text;
        double x, y;
        // How often the heading occurs on the sheet: 合计 stands once under each of the two periods.
        int count;
    } headings[] = {
        {"本月金额", 11.6, 3.92, 1}, {"本年累计金额", 19.6, 3.92, 1}, {"行次", 7.4, 4.22, 1}, {"合计", 14.8, 4.52, 2},
    };
    // 行次 spans both header rows, so its y of 4.22 lies midway between their text lines at 3.92 and
    // 4.52.
    for (const auto& h : headings) {
        int n = 0;
        for (const PrintOp& t : p.texts()) {
            if (t.text != QString::fromUtf8(h.text)) continue;
            // Only the first occurrence is compared with the listed place; later ones just add to
            // the count.
            if (n++ == 0) {
                EXPECT_NEAR(t.x, (L + h.x) * kCm, 1e-6) << h.text;
                EXPECT_NEAR(t.y, h.y * kCm, 1e-6) << h.text;
                EXPECT_EQ(t.font, h.text == std::string("行次") ? QStringLiteral("Arial") : QStringLiteral("宋体")) << h.text;
            }
        }
        EXPECT_EQ(n, h.count) << h.text;
    }
}

TEST(StatementPrint, OrientationAndScaleComeBeforeTheFirstOutputAndAPortraitFollowsALandscape) {
    RecordingPrinter p;
    // One printer takes four statements in a row, the landscape one first, so an orientation left
    // over from it would be caught in the second document.
    for (StatementPrint k : {StatementPrint::ActivityFirstLayout, StatementPrint::SmallEnterpriseBalanceSheet,
                             StatementPrint::ActivitySecondLayout, StatementPrint::IncomeStatement})
        dbstatements::printStatement(p, k, {}, QString(), QString());
    ASSERT_EQ(p.documents(), 4);
    // each document: orientation, then twips, then its outputs in that orientation
    int doc = 0;
    bool orientationSet = false, scaleSet = false;
    for (const PrintOp& op : p.ops()) {
        // Only document 0 is landscape. The counter moves on at EndDoc, so settings made between
        // two documents are counted to the following one.
        const Orientation expected = doc == 0 ? Orientation::Landscape : Orientation::Portrait;
        switch (op.kind) {
        case PrintOp::SetOrientation:
            EXPECT_EQ(op.orientation, expected) << doc;
            orientationSet = true;
            break;
        case PrintOp::SetScale:
            scaleSet = true;
            break;
        case PrintOp::Text:
        case PrintOp::Line:
            // Coordinates are meaningful only once the scale is set, so no text or rule may be
            // recorded before both settings.
            EXPECT_TRUE(orientationSet && scaleSet) << doc;
            EXPECT_EQ(op.orientation, expected) << doc;
            break;
        case PrintOp::EndDoc:
            ++doc;
            // Cleared at the end of each document, so the next one has to make both settings
            // itself and cannot lean on its predecessor.
            orientationSet = scaleSet = false;
            break;
        }
    }
}

TEST(StatementPrint, AmountsOnlyInTheRowsAndColumnsEachLayoutNames) {
    const struct {
        StatementPrint kind;
        // Table row, counted from one. The income statement has figures from row 2, right under
        // its heading; the other layouts start at row 3.
        int firstRow;
        std::vector<int> columns;
    } cases[] = {
        {StatementPrint::SmallEnterpriseBalanceSheet, 3, {3, 4, 7, 8}},
        {StatementPrint::NonProfitBalanceSheet, 3, {3, 4, 7, 8}},
        {StatementPrint::SmallEnterpriseCashFlow, 3, {3, 4}},
        {StatementPrint::NonProfitCashFlow, 3, {3, 4}},
        {StatementPrint::IncomeStatement, 2, {3, 4}},
        {StatementPrint::ActivityFirstLayout, 3, {3, 4, 5, 6, 7, 8}},
        {StatementPrint::ActivitySecondLayout, 3, {3, 4}},
    };
    for (const auto& c : cases) {
        const int n = layout(c.kind).rows;
        // every cell names its place; one row more than the paper has
        CellTable cells = emptyCells(n + 1, 10);
        // Runs up to and including n, so the last filled row lies below the paper's table, and its
        // names must not turn up among the printed texts.
        for (int r = 0; r <= n; ++r)
            for (int col = 0; col < 10; ++col) cells[std::size_t(r)][col] = QStringLiteral("R%1C%2").arg(r).arg(col);
        const RecordingPrinter p = printed(c.kind, cells);
        QStringList expected, found;
        // Table row r is read from index r - 1, so row 3 is expected under the name R2.
        for (int col : c.columns)
            for (int r = c.firstRow; r <= n; ++r) expected << QStringLiteral("R%1C%2").arg(r - 1).arg(col);
        // The leading R picks out the cell texts and leaves aside the captions, headings and line
        // numbers of the form.
        for (const PrintOp& t : p.texts())
            if (t.text.startsWith(QLatin1Char('R'))) {
                found << t.text;
                // Takes the digits between R and C: R12C3 gives 12, which is table row 13, and its
                // text line lies at 11.12 cm.
                const int gridRow = t.text.mid(1, t.text.indexOf(QLatin1Char('C')) - 1).toInt();
                EXPECT_NEAR(t.y, dbstatements::printTextLine(gridRow + 1) * kCm, 1e-6) << t.text.toStdString();
                EXPECT_EQ(t.font, QStringLiteral("Arial Narrow"));
            }
        // Sorted on both sides because the drawing order is not under test. The lists keep
        // duplicates, so a cell printed twice also fails.
        expected.sort();
        found.sort();
        EXPECT_EQ(found, expected) << int(c.kind);
    }
}

TEST(StatementPrint, SectionRowsCarryACaptionAndNoLineNumber) {
    const struct {
        StatementPrint kind;
        // Table rows counted from one, the heading row included. The first activity layout has two
        // heading rows, so its sections stand one row lower than in the second.
        std::vector<int> rows;
        double captionX;
    } cases[] = {
        {StatementPrint::SmallEnterpriseCashFlow, {2, 10, 17}, 0},
        {StatementPrint::NonProfitCashFlow, {2, 16, 27}, 0},
        {StatementPrint::ActivitySecondLayout, {2, 11}, 0},   // 一、收入 and 二、费用
        {StatementPrint::ActivityFirstLayout, {3, 12}, 0},
    };
    for (const auto& c : cases) {
        const RecordingPrinter p = printed(c.kind, {});
        for (int r : c.rows) {
            const std::vector<PrintOp> texts = onRow(p, r);
            // Exactly one text on the row means a caption and nothing else, neither a line number
            // nor an amount.
            ASSERT_EQ(texts.size(), 1u) << int(c.kind) << " row " << r;
            EXPECT_NEAR(texts[0].x, (layout(c.kind).left + c.captionX) * kCm, 1e-6);
            EXPECT_EQ(texts[0].font, QStringLiteral("宋体"));
            EXPECT_FALSE(texts[0].text.trimmed().isEmpty());
        }
    }
    // blank rows of the balance sheets: nothing on the liabilities side of 会小企01表 rows 21-26
    const RecordingPrinter se = printed(StatementPrint::SmallEnterpriseBalanceSheet, {});
    // On these rows only the assets side is filled, with a caption and a line number. Both have to
    // start left of 10.4 cm, which is 8.8 cm from the margin.
    for (int r = 21; r <= 26; ++r) {
        const std::vector<PrintOp> texts = onRow(se, r);
        ASSERT_EQ(texts.size(), 2u) << r;
        for (const PrintOp& t : texts) EXPECT_LT(t.x, (1.6 + 8.8) * kCm) << r;
    }
    // 会民非01表 row 31 is blank on both sides
    EXPECT_TRUE(onRow(printed(StatementPrint::NonProfitBalanceSheet, {}), 31).empty());
}

TEST(StatementPrint, CaptionsLineNumbersAndHeadings) {
    const struct {
        StatementPrint kind;
        // Compared whole, so the leading blanks that shift a heading or pad a line number to its
        // width are part of the expected text.
        const char* text;
        double x;     // from the left margin
        double y;     // cm
        const char* font;
        double size;
    } cases[] = {
        {StatementPrint::SmallEnterpriseBalanceSheet, "  资产负债表", 7, 2.0, "宋体", 14},
        {StatementPrint::SmallEnterpriseBalanceSheet, "会小企01表", 15.8, 2.6, "宋体", 10},
        {StatementPrint::SmallEnterpriseBalanceSheet, "编制单位： 江城示例商贸有限公司", 0, 3.2, "宋体", 10},
        {StatementPrint::SmallEnterpriseBalanceSheet, "2025 年 01 月份", 7.2, 3.2, "宋体", 10},
        {StatementPrint::SmallEnterpriseBalanceSheet, "  1", 3.6, 5.12, "Arial", 10},
        {StatementPrint::SmallEnterpriseBalanceSheet, " 53", 12.4, 23.12, "Arial", 10},
        {StatementPrint::SmallEnterpriseBalanceSheet, "  期末余额", 4.4, 3.92, "Arial", 10},
        {StatementPrint::NonProfitBalanceSheet, "  一年内到期的长期债权投资", 0, 8.72, "Arial", 8},
        {StatementPrint::NonProfitBalanceSheet, "  一年内到期的长期负债", 8.8, 9.32, "Arial", 8},
        {StatementPrint::NonProfitBalanceSheet, " 15", 3.6, 8.72, "Arial", 10},
        {StatementPrint::NonProfitBalanceSheet, " 74", 12.4, 9.32, "Arial", 10},
        {StatementPrint::NonProfitBalanceSheet, "100", 12.4, 16.52, "Arial", 10},
        {StatementPrint::NonProfitBalanceSheet, "    期末数", 6.6, 3.92, "Arial", 10},
        {StatementPrint::SmallEnterpriseCashFlow, "      本月金额", 10.7, 3.92, "宋体", 10},
        {StatementPrint::SmallEnterpriseCashFlow, "     本年累计金额", 13.9, 3.92, "Arial", 10},
        {StatementPrint::SmallEnterpriseCashFlow, " 22", 9.8, 18.92, "宋体", 10},
        {StatementPrint::NonProfitCashFlow, "      本月金额", 10.7, 3.92, "宋体", 10},
        {StatementPrint::NonProfitCashFlow, "61", 9.96, 25.52, "宋体", 10},
        {StatementPrint::IncomeStatement, "     本月金额", 10.7, 3.92, "Arial", 10},
        {StatementPrint::IncomeStatement, "                    项  目", 0, 3.92, "宋体", 10},
        {StatementPrint::IncomeStatement, "一、营业收入 ", 0, 4.52, "宋体", 10},
        {StatementPrint::IncomeStatement, " 32", 9.8, 23.12, "Arial", 10},
        {StatementPrint::ActivityFirstLayout, " 业务活动表", 11, 2.0, "宋体", 14},
        {StatementPrint::ActivityFirstLayout, "会民非02表", 23, 2.6, "宋体", 10},
        {StatementPrint::ActivityFirstLayout, "金额单位：元", 22.7, 3.2, "宋体", 10},
        {StatementPrint::ActivityFirstLayout, "  1", 7.5, 5.72, "Arial", 10},
        {StatementPrint::ActivitySecondLayout, "  1", 9.8, 5.12, "Arial", 10},
        {StatementPrint::ActivitySecondLayout, "四、净资产变动额（若为减少以“-”号填列）", 0, 16.52, "宋体", 10},
    };
    for (const auto& c : cases) {
        // the grid's own headings (quarter mode's 本季金额) never reach the paper
        CellTable cells = emptyCells(layout(c.kind).rows, gridColumns(c.kind));
        // Fills the grid's heading row with a caption the form does not use; the print must show
        // its own fixed headings whatever the page had there.
        for (int col = 0; col < gridColumns(c.kind); ++col) cells[0][col] = QStringLiteral("本季金额");
        const RecordingPrinter p = printed(c.kind, cells);
        // The first match is wanted, since the listed place is that of the left half's heading
        // where a balance sheet has the same one twice.
        const PrintOp* t = firstText(p, QString::fromUtf8(c.text));
        ASSERT_NE(t, nullptr) << c.text;
        EXPECT_NEAR(t->x, (layout(c.kind).left + c.x) * kCm, 1e-6) << c.text;
        EXPECT_NEAR(t->y, c.y * kCm, 1e-6) << c.text;
        EXPECT_EQ(t->font, QString::fromUtf8(c.font)) << c.text;
        EXPECT_EQ(t->size, c.size) << c.text;
        // Looks through the whole sheet and not just at the caption of this case, as the grid's
        // heading could slip in at another place.
        for (const PrintOp& o : p.texts()) EXPECT_FALSE(o.text.contains(QStringLiteral("本季"))) << c.text;
    }
    // only the two long captions are small
    for (StatementPrint k : dbstatements::kAllStatementPrints) {
        int small = 0;
        // The comparison adds 1 for a text of 8 points and 0 otherwise.
        for (const PrintOp& t : printed(k, {}).texts()) small += t.size == 8;
        EXPECT_EQ(small, k == StatementPrint::NonProfitBalanceSheet ? 2 : 0) << int(k);
    }
    // an empty unit name prints the label alone
    EXPECT_NE(printed(StatementPrint::IncomeStatement, {}, QString(), QString()).findText(QStringLiteral("编制单位： ")), nullptr);
}

// The unit line and the period share the heading's line: a unit that ends before the period's
// place leaves it there; a longer one moves the period right, up to 金额单位, and beyond that
// is drawn smaller. No text of the line is drawn over another, and each is drawn whole.
TEST(StatementPrint, TheUnitAndThePeriodNeverOverlap) {
    // Lengths of 10, 14, 15, 19 and 40 characters lead from a name that fits, through those that
    // may push the period aside, to one far beyond the room on the line.
    const QString units[] = {QStringLiteral("江城示例商贸有限公司"),                       // 10
                             QStringLiteral("北京远方科技发展有限责任公司"),               // 14
                             QStringLiteral("北京远方科技发展有限责任公司分"),             // 15
                             QStringLiteral("北京远方科技发展有限责任公司第一分公司"),     // 19
                             QString(40, QChar(0x957F))};                                // 40
    // The form with a day is the longer one and leaves the unit less room than the month form.
    const QString periods[] = {QStringLiteral("2025 年 07 月 31 日"), QStringLiteral("2025 年 07 月份")};
    for (StatementPrint k : dbstatements::kAllStatementPrints) {
        const auto& l = layout(k);
        for (const QString& period : periods) {
            for (const QString& unit : units) {
                // Names layout, length and period, since three nested loops would otherwise hide
                // which combination failed.
                SCOPED_TRACE(QStringLiteral("layout %1, %2 characters, %3").arg(int(k)).arg(unit.size()).arg(period).toStdString());
                const RecordingPrinter p = printed(k, {}, period, unit);
                const QString unitLine = QStringLiteral("编制单位： ") + unit;
                const PrintOp* u = p.findText(unitLine);
                const PrintOp* t = p.findText(period);
                const PrintOp* a = p.findText(QStringLiteral("金额单位：元"));
                ASSERT_TRUE(u && t && a);
                // Measures an operation in the font and size it was recorded with; a unit line
                // drawn smaller would come out too wide if 10 points were assumed.
                auto width = [](const PrintOp& op) {
                    RecordingPrinter measure;
                    measure.setFontName(op.font);
                    measure.setFontSize(op.size);
                    return measure.textWidth(op.text);
                };
                EXPECT_EQ(u->y, t->y);
                EXPECT_NEAR(u->x, l.left * kCm, 1e-6);
                // Strict on both sides of the period, so texts that merely touch are refused as
                // well.
                EXPECT_LT(u->x + width(*u), t->x) << "the unit ends before the period";
                EXPECT_LT(t->x + width(*t), a->x) << "the period ends before 金额单位";
                // The period is moved but keeps its size; only the unit line may be drawn smaller.
                EXPECT_EQ(t->size, 10);
                if (u->size < 10) {
                    // smaller only where the period could not move further right
                    EXPECT_GT(t->x + width(*t), a->x - 0.5 * kCm);
                }
                // Applies to the 10-character name alone: here neither moving the period nor
                // reducing the unit has any reason.
                if (unit.size() <= 10) {
                    EXPECT_NEAR(t->x, (l.left + l.periodX) * kCm, 1e-6) << "a short unit leaves the period in its place";
                    EXPECT_EQ(u->size, 10);
                }
            }
        }
    }
}

// ---- the sample's balance sheet as PDF ----------------------------------------------------

namespace {

// Path of a file below the directory named by ZT_BIN_DIR; if the variable is not set, the path is
// relative to the current directory.
QString bin(const QString& file) { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(file); }

} // namespace

// Each statement through dbtool: the page's table as TSV, then its print as PDF, read back.
TEST(StatementPrintPdf, StatementsThroughDbtool) {
    // The whole test depends on reading the PDFs back, so it is skipped without the tool.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    zt::test::ScratchDir dir;
    const QString mdb = dir.file(QStringLiteral("示例账套.mdb"));
    // Works on a copy in the scratch directory, so the supplied sample stays as it is.
    ASSERT_TRUE(QFile::copy(bin(QStringLiteral("templates/shilizhangtao.mdb")), mdb));
    const QString generated = dir.file(QStringLiteral("民非.mdb"));
    QString out;
    ASSERT_EQ(zt::test::runTool(QStringLiteral("dbtool"), {QStringLiteral("generate"), generated, QStringLiteral("60"), QStringLiteral("1500"),
                                                           QStringLiteral("--system"), QStringLiteral("10")}, &out), 0) << out.toStdString();
    struct Case {
        // Chooses the book: the copied sample for the small-enterprise statements, the generated
        // one for the non-profit statements.
        bool sample;
        const char *period, *kind, *title, *formNumber;
        // Both count from zero in the table written as TSV, whose first line is row 0: row 32 is
        // the 33rd line.
        int row, column;   // a cell of the table the print reads
    };
    const Case cases[] = {
        {true, "3", "bs-se", "资产负债表", "会小企01表", 32, 3},   // 资产合计, 期末余额
        {true, "3", "is-se", "利润表", "会小企02表", 32, 4},       // 净利润, 本年累计
        {false, "12", "is-np1", "业务活动表", "会民非02表", 22, 8},  // 净资产变动额, 本年累计合计
        {false, "12", "is-np2", "业务活动表", "会民非02表", 21, 4},
    };
    for (const Case& c : cases) {
        const std::string label = c.kind;
        const QString book = c.sample ? mdb : generated, kind = QString::fromLatin1(c.kind);
        const QString tsv = dir.file(kind + QStringLiteral(".tsv")), pdf = dir.file(kind + QStringLiteral(".pdf"));
        // The two runs differ only in the target's name, whose ending decides between a table and
        // a PDF. Book, year, period and kind are the same, so the figures must agree.
        ASSERT_EQ(zt::test::runTool(QStringLiteral("dbtool"), {QStringLiteral("statement"), book, QStringLiteral("2025"),
                                                               QString::fromLatin1(c.period), kind, tsv}, &out), 0) << out.toStdString();
        ASSERT_EQ(zt::test::runTool(QStringLiteral("dbtool"), {QStringLiteral("statement"), book, QStringLiteral("2025"),
                                                               QString::fromLatin1(c.period), kind, pdf}, &out), 0) << out.toStdString();
        // A finished print leaves no partial file beside its target.
        EXPECT_FALSE(QFile::exists(pdf + QStringLiteral(".part"))) << label;
        QFile f(tsv);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << label;
        const QStringList rows = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // Checked before rows[c.row], which must not be indexed past the end; a missing column is
        // milder and yields an empty string.
        ASSERT_GT(rows.size(), c.row) << label;
        const QString amount = rows[c.row].split(QLatin1Char('\t')).value(c.column);
        // An empty amount would be found in any text, so the comparison with the PDF would say
        // nothing.
        ASSERT_FALSE(amount.isEmpty()) << label;
        QProcess run;
        run.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(run.waitForFinished(zt::test::kProcessWaitMs));
        const QString text = QString::fromUtf8(run.readAllStandardOutput());
        QStringList wanted{QString::fromUtf8(c.title), QString::fromUtf8(c.formNumber), amount};
        // The unit's name is known for the sample book only, so the generated one is checked
        // without it.
        if (c.sample) wanted << QStringLiteral("编制单位： 江城示例商贸有限公司");
        for (const QString& want : wanted)
            EXPECT_TRUE(text.contains(want)) << label << ": " << want.toStdString() << " missing from\n" << text.toStdString();
    }
}

TEST(StatementPrintPdf, AnUnwritableTargetIsNamedAndNothingIsWritten) {
    zt::test::ScratchDir dir;
    const QString mdb = dir.file(QStringLiteral("示例账套.mdb"));
    ASSERT_TRUE(QFile::copy(bin(QStringLiteral("templates/shilizhangtao.mdb")), mdb));
    // The directory 无 is never created, so the file cannot be opened for writing although its path
    // is well formed.
    const QString missing = dir.file(QStringLiteral("无/bs.pdf"));
    QString out;
    // The tool must end with code 1, and its output is collected so that the message can be
    // checked for the path.
    EXPECT_EQ(zt::test::runTool(QStringLiteral("dbtool"), {QStringLiteral("statement"), mdb, QStringLiteral("2025"), QStringLiteral("3"),
                                                           QStringLiteral("cf-se"), missing}, &out), 1);
    EXPECT_TRUE(out.contains(missing)) << out.toStdString();
    // The failed run must not leave a file at the target.
    EXPECT_FALSE(QFile::exists(missing));
}
