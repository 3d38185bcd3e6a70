// The voucher sampling: the band table, the engine's rules on small ledgers written into 明细账,
// the engine's one-pass sheet against the step-by-step reference, and the strata a sample
// is drawn from.

#include "samplingreference.h"

#include "audit/randomsource.h"
#include "audit/sampling.h"
#include "platform/sheet/address.h"
#include "platform/sheet/model.h"

#include <QSet>
#include <gtest/gtest.h>
#include <optional>

namespace audittest {
namespace {

using sheet::CellValue;
using sheet::Worksheet;

// One voucher line for writeLedger(). An absent side leaves its cell empty while 0.0 writes a real
// zero, and the tests need both. The default summary does not mention 提现, so the cash rule stays
// out unless a test asks for it.
struct Line {
    int month;
    QString number;
    std::optional<double> dr, cr;
    QString summary = QStringLiteral("摘要");
    QString counter = QString();
};

// Error cells return their error text, so snapshot() can tell them from empty ones.
QString text(const CellValue& v) {
    if (v.isText()) return v.asText();
    if (v.isNumber()) return QString::number(v.asNumber(), 'g', 15);
    if (v.isError()) return sheet::errorText(v.asError());
    return QString();
}

// 明细账 as the builder writes the three-column ledger: title rows, captions in rows 4 and 5,
// the opening row, the lines of each month and its month and year totals.
void writeLedger(Worksheet& ws, const std::vector<Line>& lines) {
    auto put = [&](int r, int c, const CellValue& v) { ws.Cells(r, c).setValue(v); };
    auto t = [](const char* s) { return CellValue::text(QString::fromUtf8(s)); };
    put(1, 1, t("银行存款  明细账"));
    put(2, 1, t("核算单位： 测试"));
    put(3, 1, t("科目名称：    1002  银行存款"));
    put(4, 1, t("2025年"));
    const char* captions[] = {"凭证号", "摘要", "借方", "贷方", "借或贷", "余额", "对方科目"};
    // Captions fill C4 to I4: column 3 takes captions[0] and column 9 takes captions[6].
    for (int c = 3; c <= 9; ++c) put(4, c, t(captions[c - 3]));
    put(5, 1, t("月"));
    put(5, 2, t("日"));
    int r = 6;
    double balance = 1000;
    auto month = [](int m) { return CellValue::text(QStringLiteral("2025-%1").arg(m, 2, 10, QLatin1Char('0'))); };
    // The opening row carries the first line's month, or January for a ledger without lines. It
    // has no voucher number in column C.
    put(r, 1, month(lines.empty() ? 1 : lines.front().month));
    put(r, 4, t("                    期初余额"));
    put(r, 7, t("借"));
    put(r, 8, CellValue::number(balance));
    ++r;
    double dr = 0, cr = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        put(r, 1, month(l.month));
        put(r, 2, CellValue::number(double(5 + i % 20)));
        put(r, 3, CellValue::text(l.number));
        put(r, 4, CellValue::text(l.summary));
        if (l.dr) put(r, 5, CellValue::number(*l.dr));
        if (l.cr) put(r, 6, CellValue::number(*l.cr));
        // An absent side counts as zero here, though its cell stays empty in the sheet.
        balance += l.dr.value_or(0) - l.cr.value_or(0);
        dr += l.dr.value_or(0);
        cr += l.cr.value_or(0);
        put(r, 7, t("借"));
        put(r, 8, CellValue::number(balance));
        if (!l.counter.isEmpty()) put(r, 9, CellValue::text(l.counter));
        ws.RangeOf(ws.Cells(r, 5), ws.Cells(r, 6)).setNumberFormat(QStringLiteral("#,##0.00"));
        ++r;
        // Two total rows follow whenever the next line has another month. Lines therefore have to
        // come grouped by month to get one pair per month; creditLines() changes month on each
        // line and so gets a pair after each.
        if (i + 1 == lines.size() || lines[i + 1].month != l.month) {
            for (const char* label : {"                    本月合计", "                    本年累计"}) {
                put(r, 1, month(l.month));
                put(r, 4, t(label));
                put(r, 5, CellValue::number(dr));
                put(r, 6, CellValue::number(cr));
                ++r;
            }
        }
    }
    // Set for the whole column. snapshot() lists a number format even on an empty cell, so this is
    // part of what the comparisons see.
    ws.RangeA1(QStringLiteral("A:A")).setNumberFormat(QStringLiteral("@"));
}

// A ledger in an Application of its own, under the sheet name the sampler looks for. Two built
// from the same lines start out equal and do not affect each other.
struct Sheets {
    sheet::Application app;
    sheet::Workbook* wb = nullptr;
    Worksheet* ws = nullptr;
    explicit Sheets(const std::vector<Line>& lines) {
        wb = app.Add();
        ws = wb->Sheets(1);
        ws->setName(QStringLiteral("明细账"));
        writeLedger(*ws, lines);
    }
};

// Everything a caller or the user sees of the sheet: values, formulas, number formats,
// column widths, the filter and hidden rows.
QStringList snapshot(Worksheet& ws) {
    // Formulas are recalculated first, so that their current results are compared.
    ws.Calculate();
    QStringList out;
    const sheet::Area a = ws.UsedRange().area();
    for (int r = 1; r <= a.r2; ++r) {
        // Goes at least to column N even when the used range is narrower, so formats left on empty
        // cells there are caught too.
        for (int c = 1; c <= std::max(a.c2, 14); ++c) {
            const sheet::Range cell = ws.Cells(r, c);
            const QString v = text(cell.Value()), f = cell.HasFormula() ? cell.Formula() : QString();
            const QString fmt = cell.NumberFormat();
            // A cell is skipped only if it has no value, no formula and the General format.
            if (v.isEmpty() && f.isEmpty() && fmt == QStringLiteral("General")) continue;
            out << QStringLiteral("%1%2 %3 %4 %5").arg(sheet::columnName(c)).arg(r).arg(v, f, fmt);
        }
        if (ws.Cells(r, 1).EntireRow().Hidden()) out << QStringLiteral("hidden %1").arg(r);
    }
    for (int c = 1; c <= 14; ++c) out << QStringLiteral("width %1 %2").arg(c).arg(ws.Cells(1, c).ColumnWidth());
    out << QStringLiteral("filter %1").arg(ws.AutoFilterMode());
    return out;
}

// The lines of the result: "month|voucher|direction|amount" from row 2 to the first empty A.
QStringList resultLines(Worksheet& ws) {
    // Stops at the first empty cell in column A, so the count row under the table is not taken for
    // a sampled line.
    QStringList out;
    for (int r = 2; !text(ws.Cells(r, 1).Value()).isEmpty(); ++r)
        out << QStringLiteral("%1|%2|%3|%4").arg(text(ws.Cells(r, 1).Value()), text(ws.Cells(r, 2).Value()),
                                                 text(ws.Cells(r, 4).Value()), text(ws.Cells(r, 6).Value()));
    return out;
}

// Starts a new random source on each call, so the same seed on an equal ledger repeats the result.
// The sample replaces the ledger in s, and a second run needs a new Sheets.
audit::SampleResult engine(Sheets& s, const audit::SampleRequest& request, std::uint64_t seed = 7) {
    audit::RandomSource random(seed);
    return audit::SampleVouchers(*s.wb, request, random);
}

// Both sides get the same lines and their own source with the same seed. The snapshots can match
// only if the engine uses its random draws to the same effect as the reference.
void expectEngineEqualsReference(const std::vector<Line>& lines, const audit::SampleRequest& request, std::uint64_t seed) {
    Sheets a(lines), b(lines);
    engine(a, request, seed);
    audit::RandomSource random(seed);
    referenceSample(*b.wb, request, random);
    EXPECT_EQ(snapshot(*a.ws), snapshot(*b.ws));
}

// Amounts rise by one from base and are all different, so line i + 1 has amount 100 + i by default
// and the largest lines are the last ones. Months cycle through 1, 2, 3.
std::vector<Line> creditLines(int n, double base = 100) {
    std::vector<Line> lines;
    for (int i = 0; i < n; ++i) lines.push_back({1 + i % 3, QStringLiteral("记-%1").arg(i + 1), {}, base + i});
    return lines;
}

// The pairs sit at the edges of the bands: up to six lines all are compulsory, 7 to 101 lines give
// seven, 600 and 601 both give 17, and from 2401 on the count stays at 28.
TEST(SampleBands, MustSampleCountFollowsTheBands) {
    const std::pair<int, int> cases[] = {{1, 1},     {6, 6},     {7, 7},     {100, 7},   {101, 7},  {150, 8},
                                         {600, 17},  {601, 17},  {1000, 19}, {1175, 20}, {2400, 27}, {2401, 28},
                                         {32767, 28}};
    for (const auto& [m, n] : cases) EXPECT_EQ(audit::mustSampleCount(m), n) << m;
}

// Two sources of one seed are drawn in step and must agree on each value, while a third with
// another seed has to differ somewhere.
TEST(RandomSource, IsFixedForASeedAndUniformInTheUnitInterval) {
    audit::RandomSource a(42), b(42), c(43);
    double sum = 0;
    bool differs = false;
    for (int i = 0; i < 10000; ++i) {
        const double x = a.next();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        EXPECT_EQ(x, b.next());
        // The short circuit stops drawing from c once a difference is found. That is enough, since
        // c is compared for nothing else.
        differs = differs || x != c.next();
        sum += x;
    }
    EXPECT_TRUE(differs);
    // The mean of 10000 uniform draws has a standard deviation of about 0.003, so 0.02 is a wide
    // margin, and the fixed seed makes the outcome repeatable.
    EXPECT_NEAR(sum / 10000, 0.5, 0.02);
    // the explicit conversion: the first draw of seed 0 is fixed on every library
    EXPECT_EQ(audit::RandomSource(0).nextBits(), 0xE220A8397B1DCDAFull);
}

TEST(SampleVouchers, SideSizesMarkAllUpToSixThenTheLargestAndDraws) {
    struct Case {
        int lines;
        int minKept, maxKept;
    };
    // 6: all; 7: the 7 largest, no draw; 8: 7 plus one draw that can only hit the 8th
    const Case cases[] = {{6, 6, 6}, {7, 7, 7}, {8, 8, 8}, {20, 8, 14}};
    // For 20 lines seven are compulsory, and up to seven draws fall on the other 13. Draws may hit
    // the same line twice, so between 1 and 7 lines are added, giving 8 to 14.
    for (const Case& c : cases) {
        for (std::uint64_t seed : {1, 2, 3}) {
            Sheets s(creditLines(c.lines));
            const audit::SampleResult r = engine(s, {}, seed);
            EXPECT_EQ(r.end, audit::SampleEnd::Sampled);
            EXPECT_EQ(r.creditLines, c.lines);
            EXPECT_EQ(r.debitLines, 0);
            EXPECT_GE(r.lines, c.minKept) << c.lines;
            EXPECT_LE(r.lines, c.maxKept) << c.lines;
            EXPECT_EQ(int(resultLines(*s.ws).size()), r.lines);
            // the largest min(lines, 7) amounts are all there
            QSet<QString> amounts;
            // Field 3 of a result line is the amount, counting from zero.
            for (const QString& l : resultLines(*s.ws)) amounts << l.section(QLatin1Char('|'), 3);
            // Amounts rise with the index, so for 20 lines this checks 119 down to 113, and for 6
            // lines all from 105 to 100.
            for (int i = c.lines - 1; i >= std::max(0, c.lines - 7); --i) EXPECT_TRUE(amounts.contains(QString::number(100 + i))) << i;
        }
    }
}

// One small ledger covers the edges: just below and exactly at the threshold, negative amounts and
// a zero.
TEST(SampleVouchers, NegativeZeroAndThresholdRules) {
    const std::vector<Line> lines = {
        {1, QStringLiteral("记-1"), {}, 149.99},
        {1, QStringLiteral("记-2"), {}, 150.0},
        {1, QStringLiteral("记-3"), -20.0, {}},
        {1, QStringLiteral("记-4"), -5000.0, {}},   // red ink: ranked by its absolute amount
        {1, QStringLiteral("记-5"), 0.0, {}},       // zero: never in a population
        {2, QStringLiteral("记-6"), 300.0, {}},
    };
    Sheets s(lines);
    audit::SampleRequest request;
    request.threshold = 150;
    const audit::SampleResult r = engine(s, request);
    // Side sizes are taken before the threshold: 149.99 still counts here although it is missing
    // from the result. The zero debit does not count, which leaves three.
    EXPECT_EQ(r.creditLines, 2);
    EXPECT_EQ(r.debitLines, 3);
    // The threshold keeps 150 and drops 149.99, and -20 stays in although its absolute amount is
    // below 150. The lines stand in month and voucher order, not by size.
    EXPECT_EQ(resultLines(*s.ws), QStringList({QStringLiteral("2025-01|记-2|贷|150"), QStringLiteral("2025-01|记-3|借|-20"),
                                               QStringLiteral("2025-01|记-4|借|-5000"), QStringLiteral("2025-02|记-6|借|300")}));
}

// 提现 is matched anywhere in the summary, so the lines of 10, 20 and 30 all count as cash and only
// the 10 stays. The line of 40 has another summary and is not touched.
TEST(SampleVouchers, OfSeveralCashLinesTheLowestInTheSheetStays) {
    // all four are marked (a side of 4); after the ranking the smallest stands lowest
    Sheets s({{1, QStringLiteral("记-1"), 10.0, {}, QStringLiteral("提现")},
              {1, QStringLiteral("记-2"), 20.0, {}, QStringLiteral("提现备用金")},
              {2, QStringLiteral("记-3"), 30.0, {}, QStringLiteral("银行提现")},
              {2, QStringLiteral("记-4"), 40.0, {}, QStringLiteral("货款")}});
    engine(s, {});
    EXPECT_EQ(resultLines(*s.ws), QStringList({QStringLiteral("2025-01|记-1|借|10"), QStringLiteral("2025-02|记-4|借|40")}));
}

TEST(SampleVouchers, VoucherNumbersKeyByTheirNumber) {
    const std::vector<Line> lines = {{1, QStringLiteral("记-12"), 1.0, {}},
                                     {1, QStringLiteral("现12"), 2.0, {}},
                                     {1, QStringLiteral("记字12"), 3.0, {}},
                                     {1, QStringLiteral("记 13"), 4.0, {}}};
    Sheets s(lines);
    engine(s, {});
    // Keyed by the voucher text in column B. A voucher that is not there yields an empty string
    // and fails its comparison.
    std::map<QString, QString> keys;
    for (int r = 2; !text(s.ws->Cells(r, 1).Value()).isEmpty(); ++r)
        keys[text(s.ws->Cells(r, 2).Value())] = text(s.ws->Cells(r, 9).Value());
    EXPECT_EQ(keys[QStringLiteral("记-12")], QStringLiteral("12"));
    EXPECT_EQ(keys[QStringLiteral("现12")], QStringLiteral("12"));
    EXPECT_EQ(keys[QStringLiteral("记字12")], QStringLiteral("12"));
    // a blank: B takes the number after it
    EXPECT_EQ(keys[QStringLiteral("13")], QStringLiteral("13"));
    // Checked on the cell itself, because text() would show the number 12 and the text "12" alike.
    EXPECT_TRUE(s.ws->Cells(2, 9).Value().isNumber());
}

// Three credit lines and one debit line are few enough to be taken whole, so what is absent is due
// to the flag alone. The flag belongs to the request, and the second run without it returns all
// four lines.
TEST(SampleVouchers, ASkipFlagLeavesItsSideOutForItsRun) {
    std::vector<Line> lines = creditLines(3);
    lines.push_back({2, QStringLiteral("记-9"), 500.0, {}});
    Sheets s(lines);
    audit::SampleRequest request;
    request.skipCredit = true;
    engine(s, request);
    EXPECT_EQ(resultLines(*s.ws), QStringList({QStringLiteral("2025-02|记-9|借|500")}));
    Sheets both(lines);
    engine(both, {});
    EXPECT_EQ(resultLines(*both.ws).size(), 4);
}

TEST(SampleVouchers, NoLinesNoSheetAndEmptyPopulations) {
    {
        // C6:C8 empty: untouched, whatever follows
        std::vector<Line> lines = creditLines(2);
        Sheets s(lines);
        // Row 7 is the first voucher line; rows 6 and 8 are the opening row and a month total,
        // which have no voucher number anyway. The second line still stands in row 10, yet the run
        // must end with NoLines.
        for (int r = 6; r <= 8; ++r) s.ws->Cells(r, 3).setValue(CellValue());
        const QStringList before = snapshot(*s.ws);
        EXPECT_EQ(engine(s, {}).end, audit::SampleEnd::NoLines);
        EXPECT_EQ(snapshot(*s.ws), before);
    }
    {
        // no 明细账: the message only
        Sheets s(creditLines(2));
        // With the only ledger renamed, the sampler finds no sheet to work on and has to stop
        // without touching the renamed one.
        s.ws->setName(QStringLiteral("其他"));
        const QStringList before = snapshot(*s.ws);
        const audit::SampleResult r = engine(s, {});
        EXPECT_EQ(r.end, audit::SampleEnd::Stopped);
        EXPECT_EQ(r.stop, QStringLiteral("未找到【明细账】工作表。"));
        EXPECT_EQ(r.sheet, nullptr);
        EXPECT_EQ(snapshot(*s.ws), before);
    }
    {
        // both populations 0: an empty result
        Sheets s({{1, QStringLiteral("记-1"), 0.0, {}}, {1, QStringLiteral("记-2"), {}, 0.0}});
        // Voucher numbers are present here, so the run ends as Sampled with nothing in it and not
        // as NoLines.
        const audit::SampleResult r = engine(s, {});
        EXPECT_EQ(r.end, audit::SampleEnd::Sampled);
        EXPECT_EQ(r.lines, 0);
        EXPECT_TRUE(resultLines(*s.ws).isEmpty());
    }
}

// The result's E is the counter account under its own caption, whatever ledger was sampled: a
// multi-column ledger has none (its analysis amounts stay out of the table, E and right of M
// alike), and the tip the builder writes beside a small ledger's first lines (L7:L11) does not
// land in H.
TEST(SampleVouchers, TheTableHoldsOnlyItsOwnColumns) {
    struct Case {
        const char* what;
        bool multiColumn, tip;
        QString counter;
    };
    // The last field is what column E must show: nothing for the multi-column ledger, the lines'
    // counter account for the three-column one.
    const Case cases[] = {{"multi-column", true, false, QString()}, {"three-column with its tip", false, true, QStringLiteral("银行存款")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Line> lines = creditLines(4);
        for (Line& l : lines) l.counter = QStringLiteral("银行存款");
        Sheets s(lines);
        if (c.multiColumn) {
            // Turns the ledger into a multi-column one: a caption merged over I4:T4, twelve item
            // names in row 5 and amounts below, which overwrite the counter accounts in column I.
            s.ws->Cells(4, 9).setValue(CellValue::text(QStringLiteral("多栏明细")));
            s.ws->RangeOf(s.ws->Cells(4, 9), s.ws->Cells(4, 20)).Merge();
            const int last = s.ws->UsedRange().area().r2;
            for (int col = 9; col <= 20; ++col) {
                s.ws->Cells(5, col).setValue(CellValue::text(QStringLiteral("职工薪酬%1").arg(col)));
                // Row times 100 plus column gives each cell a value of its own in this small
                // sheet: row 7, column 9 holds 709, so an amount that strays into the result shows
                // where it came from.
                for (int r = 6; r <= last; ++r) s.ws->Cells(r, col).setValue(CellValue::number(r * 100 + col));
            }
        }
        if (c.tip) {
            // Column 12 is L, so the tip stands beside the first data rows, to the right of the
            // ledger's own columns.
            for (int r = 7; r <= 11; ++r) s.ws->Cells(r, 12).setValue(CellValue::text(QStringLiteral("   小提示%1").arg(r)));
        }
        ASSERT_EQ(engine(s, {}).end, audit::SampleEnd::Sampled);
        EXPECT_EQ(text(s.ws->Cells(1, 5).Value()), QStringLiteral("对方科目"));
        // the table's own headers show, none hidden under the ledger's merged caption
        EXPECT_EQ(s.ws->Cells(1, 8).MergeArea().ColumnsCount(), 1);
        EXPECT_EQ(text(s.ws->Cells(1, 8).Value()), QStringLiteral("借方必抽项"));
        ASSERT_EQ(resultLines(*s.ws).size(), 4);
        const sheet::Area a = s.ws->UsedRange().area();
        for (int r = 2; r <= a.r2; ++r) {
            SCOPED_TRACE(r);
            // Four lines on one side are all taken, so the result fills rows 2 to 5. Columns E and
            // H are checked only there, while K and everything from N on must be empty down to the
            // last used row.
            if (r <= 5) {
                // the lines: H holds no value (the count row below counts it)
                EXPECT_EQ(text(s.ws->Cells(r, 5).Value()), c.counter);
                EXPECT_EQ(text(s.ws->Cells(r, 8).Value()), QString());
            }
            EXPECT_EQ(text(s.ws->Cells(r, 11).Value()), QString());
            for (int col = 14; col <= a.c2; ++col) EXPECT_EQ(text(s.ws->Cells(r, col).Value()), QString()) << col;
        }
    }
}

// Two ledgers the sampler must refuse: one whose debit caption in E4 is another word, and one
// whose first voucher line has text as its credit amount in F7.
TEST(SampleVouchers, ARefusedSheetStaysAsItWasWithItsCause) {
    struct Case {
        const char* what;
        int row, column;
        CellValue value;
        const char* message;
    };
    const Case cases[] = {
        {"not a three-column ledger", 4, 5, CellValue::text(QStringLiteral("数量")), "第4行"},
        {"an amount that is text", 7, 6, CellValue::text(QStringLiteral("一百")), "第 7 行 F 列"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheets s(creditLines(9));
        s.ws->Cells(c.row, c.column).setValue(c.value);
        // Taken after the cell is spoilt, so the comparison at the end shows only what the sampler
        // did.
        const QStringList before = snapshot(*s.ws);
        const audit::SampleResult r = engine(s, {});
        EXPECT_EQ(r.end, audit::SampleEnd::Stopped);
        EXPECT_TRUE(r.stop.contains(QString::fromUtf8(c.message))) << qPrintable(r.stop);
        // The stop must name its real cause and not fall back on the message for a missing sheet.
        EXPECT_NE(r.stop, QStringLiteral("未找到【明细账】工作表。"));
        EXPECT_EQ(snapshot(*s.ws), before);
    }
}

// Random ledgers of fixed seeds: both sides, red ink, zeros, cash lines, months out of order
// in the voucher numbers.
std::vector<Line> randomLedger(std::uint64_t seed, int count) {
    audit::RandomSource g(seed);
    std::vector<Line> lines;
    const char* summaries[] = {"收货款", "付货款", "提现", "存现金", "手续费", "工资"};
    const char* words[] = {"记-%1", "现%1", "银-%1", "记字%1", "%1"};
    for (int i = 0; i < count; ++i) {
        // next() stays below 1, so the month runs from 1 to 12.
        Line l{1 + int(g.next() * 12) , QString(), {}, {}};
        l.number = QString::fromUtf8(words[int(g.next() * 5)]).arg(1 + int(g.next() * 40));
        // Amounts lie between -200 and 1800, rounded to cents, so about one in ten is negative.
        const double amount = std::round((g.next() * 2000 - 200) * 100) / 100;
        // Decides the side: 45 percent debit, 45 percent credit, and 5 percent each for a zero
        // debit and a zero credit.
        const double u = g.next();
        if (u < 0.45) l.dr = amount;
        else if (u < 0.9) l.cr = amount;
        else if (u < 0.95) l.dr = 0.0;
        else l.cr = 0.0;
        l.summary = QString::fromUtf8(summaries[int(g.next() * 6)]);
        l.counter = QStringLiteral("对方%1").arg(i % 4);
        lines.push_back(l);
    }
    // writeLedger() needs the months together to write one pair of totals for each. The stable
    // sort keeps the drawn order within a month, so voucher numbers there stay unsorted.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.month < b.month; });
    return lines;
}

// Compares the engine with the reference on hand-made edge cases and random ledgers, under a
// threshold and with one side left out.
TEST(SampleVouchers, EngineEqualsTheStepByStepReference) {
    struct Case {
        const char* what;
        std::vector<Line> lines;
        audit::SampleRequest request;
    };
    audit::SampleRequest threshold;
    threshold.threshold = 150;
    audit::SampleRequest debitOnly;
    debitOnly.skipCredit = true;
    audit::SampleRequest creditOnly;
    creditOnly.skipDebit = true;
    std::vector<Case> cases = {
        {"six credit lines", creditLines(6), {}},
        {"eight credit lines", creditLines(8), {}},
        {"three lines", creditLines(3), {}},
        {"zero populations", {{1, QStringLiteral("记-1"), 0.0, {}}, {1, QStringLiteral("记-2"), {}, 0.0}}, {}},
        {"random 40, threshold", randomLedger(11, 40), threshold},
        {"random 150", randomLedger(12, 150), {}},
        {"random 300, debit only", randomLedger(13, 300), debitOnly},
        {"random 120, credit only", randomLedger(14, 120), creditOnly},
        {"random 9", randomLedger(15, 9), threshold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two seeds per ledger, so that agreement does not hang on one sequence of draws.
        for (std::uint64_t seed : {7, 8}) expectEngineEqualsReference(c.lines, c.request, seed);
    }
}

// Per side with m lines and band n: the n largest are all in, every other line is one of the
// rest, at most min(n, m - n) of them, and a seed repeats its sheet.
TEST(SampleVouchers, StrataOfTheSample) {
    for (int m : {7, 30, 160}) {
        SCOPED_TRACE(m);
        std::vector<Line> lines;
        for (int i = 0; i < m; ++i) lines.push_back({1 + i % 12, QStringLiteral("记-%1").arg(i + 1), double(1000 + 7 * ((i * 37) % m)), {}});
        std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.month < b.month; });
        const int n = audit::mustSampleCount(m);
        for (std::uint64_t seed : {1, 2, 3, 4}) {
            Sheets s(lines);
            engine(s, {}, seed);
            std::vector<double> amounts;
            for (const QString& l : resultLines(*s.ws)) amounts.push_back(l.section(QLatin1Char('|'), 3).toDouble());
            std::vector<double> all;
            for (const Line& l : lines) all.push_back(*l.dr);
            // Sorting through reverse iterators puts the largest first, so the first n entries are
            // the compulsory ones.
            std::sort(all.rbegin(), all.rend());
            const QSet<double> largest(all.begin(), all.begin() + n);
            int inLargest = 0;
            for (double a : amounts) inLargest += largest.contains(a);
            EXPECT_EQ(inLargest, n);
            // With m = 7 there is no rest, so nothing may be added. With m = 30 and n = 7, at most
            // seven of the other 23 lines may join.
            EXPECT_LE(int(amounts.size()) - n, std::min(n, m - n));
            // A new ledger is needed for the repeat, as the first now holds its own sample.
            Sheets again(lines);
            engine(again, {}, seed);
            EXPECT_EQ(snapshot(*again.ws), snapshot(*s.ws));
        }
    }
}

} // namespace
} // namespace audittest
