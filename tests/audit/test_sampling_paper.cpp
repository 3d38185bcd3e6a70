// The voucher-sampling paper: the tables over small ledgers, the strata a side is drawn from,
// the stops that leave the account set as it was, the failed save, and the sample account
// set end to end.

#include "audit/randomsource.h"
#include "audit/sampling.h"
#include "audit/samplingpaper.h"
#include "accounting/codestructure.h"
#include "audit/frame.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "templates/sampling_paper_template.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/ledgers/counteraccounts.h"
#include "sheetlayout/readers/cells.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace audittest {
namespace {

using sheet::CellValue;
using sheet::Worksheet;

// One ledger row for writeLedger. An unset dr or cr leaves its cell empty, which is not the same
// as a written zero, and a line may carry both amounts, as 记-99 does below.
struct Line {
    QString number;   // empty: a line without 凭证号
    std::optional<double> dr, cr;
    int month = 1;
};

// Cell content in a form the tests can compare: 300.0 reads "300" and 463810.5 keeps its decimals,
// since 15 significant digits are shown without trailing zeros. Anything that is neither text nor
// a number reads as an empty string, so an empty cell and a missing entry compare equal.
QString text(const CellValue& v) {
    if (v.isText()) return v.asText();
    if (v.isNumber()) return QString::number(v.asNumber(), 'g', 15);
    return QString();
}

// 明细账 as the builder writes the three-column ledger: the opening row, the lines and each
// month's totals (rows without 凭证号 that carry amounts).
void writeLedger(Worksheet& ws, const std::vector<Line>& lines) {
    auto t = [](const char* s) { return CellValue::text(QString::fromUtf8(s)); };
    ws.Cells(1, 1).setValue(t("银行存款  明细账"));
    ws.Cells(4, 1).setValue(t("2025年"));
    const char* captions[] = {"凭证号", "摘要", "借方", "贷方", "借或贷", "余额", "对方科目"};
    for (int c = 3; c <= 9; ++c) ws.Cells(4, c).setValue(t(captions[c - 3]));
    ws.Cells(5, 1).setValue(t("月"));
    // Sheet rows follow from block rows by adding 5: the opening row lands on row 6, the first
    // line on row 7 and the totals on row 7 + n. The lines need n + 2 rows, so the last row of the
    // block stays blank.
    sheet::Block b(int(lines.size()) + 3, 9);
    int r = 1;
    b(r, 1) = t("2025-01");
    b(r, 4) = t("期初余额");
    b(r, 8) = CellValue::number(1000);
    ++r;
    double dr = 0, cr = 0;
    for (const Line& l : lines) {
        b(r, 1) = CellValue::text(QStringLiteral("2025-%1").arg(l.month, 2, 10, QLatin1Char('0')));
        b(r, 2) = CellValue::number(5);
        // No cell is written for an empty number, because a missing 凭证号 is what sets total-like
        // rows apart from voucher lines.
        if (!l.number.isEmpty()) b(r, 3) = CellValue::text(l.number);
        b(r, 4) = CellValue::text(QStringLiteral("摘要") + l.number);
        if (l.dr) b(r, 5) = CellValue::number(*l.dr);
        if (l.cr) b(r, 6) = CellValue::number(*l.cr);
        b(r, 9) = t("库存现金");
        dr += l.dr.value_or(0);
        cr += l.cr.value_or(0);
        ++r;
    }
    // One totals row takes the sums of all the lines, whatever their month. It repeats the side's
    // amounts without a 凭证号, so a paper that counted it would show 1200 instead of 600 in F7 for
    // debits of 100, 300 and 200.
    b(r, 1) = t("2025-01");
    b(r, 4) = t("本月合计");
    b(r, 5) = CellValue::number(dr);
    b(r, 6) = CellValue::number(cr);
    // The target range has to be exactly as large as the block: rows 6 to 5 + b.rows(), columns A
    // to I.
    ws.RangeOf(ws.Cells(6, 1), ws.Cells(5 + b.rows(), 9)).setValues(b);
}

// Lines for one side only, numbered from 1 in the order of the amounts: side(true, {100, 300},
// "记-") gives 记-1 with 100 and 记-2 with 300. The expected lists rely on this link between number
// and position.
std::vector<Line> side(bool debit, const std::vector<double>& amounts, const QString& prefix) {
    std::vector<Line> out;
    for (std::size_t i = 0; i < amounts.size(); ++i) {
        Line l{QStringLiteral("%1%2").arg(prefix).arg(i + 1), std::nullopt, std::nullopt, 1};
        (debit ? l.dr : l.cr) = amounts[i];
        out.push_back(l);
    }
    return out;
}

// Rising, distinct amounts, so the last line is the largest and the order on the paper has no
// ties. counting(7) is 100 to 106, which adds up to 721.
std::vector<double> counting(int n, double from = 100) {
    std::vector<double> a;
    for (int i = 0; i < n; ++i) a.push_back(from + i);
    return a;
}

// A fresh workbook for one run: the ledger on the first sheet, then the hidden template if wanted.
// Tests that compare papers or change sheets build their own Book, so nothing carries over between
// cases.
struct Book {
    sheet::Application app;
    // Members are initialised in the order they are declared, so app has to stand above wb, which
    // is made from it.
    sheet::Workbook* wb = app.Add();
    Worksheet* ledger = nullptr;
    // Stays null when the Book is built without the template.
    Worksheet* templ = nullptr;
    int saves = 0;
    explicit Book(const std::vector<Line>& lines, bool withTemplate = true) {
        ledger = wb->Sheets(1);
        ledger->setName(QStringLiteral("明细账"));
        writeLedger(*ledger, lines);
        if (withTemplate) {
            templ = wb->addSheet(QString::fromUtf8(tpl::kSamplingPaperTemplate));
            tpl::choupingdigao(*templ);
            templ->setVisible(sheet::xlSheetHidden);
        }
        // With the ledger active at the start, a test can tell whether a stopped run has moved the
        // user to another sheet.
        ledger->Activate();
    }
    // Runs the paper on this workbook. The random source is made anew from the seed on every call,
    // so two Books with the same lines and seed must give the same draws, whatever ran before.
    audit::SamplingPaperResult run(audit::SamplingPaperRequest q = {}, std::uint64_t seed = 3) {
        // Only a request without its own save gets the counter. Tests that pass a save of their
        // own therefore leave saves at 0.
        if (!q.save) q.save = [this](sheet::Workbook&) { ++saves; };
        audit::RandomSource random(seed);
        return audit::writeSamplingPaper(*wb, q, random);
    }
    // Names in sheet order, hidden sheets included, so an added, removed, renamed or moved sheet
    // shows up in a comparison.
    QStringList sheets() const {
        QStringList out;
        for (int i = 1; i <= wb->SheetCount(); ++i) out << wb->Sheets(i)->Name();
        return out;
    }
};

// A table's listed lines from `first` down to the first empty B: "voucher amount".
QStringList listed(Worksheet& ws, int first) {
    QStringList out;
    // B holds the line's month. Reading goes on until B is empty, so a leftover row directly under
    // the table would be listed too and break the comparison.
    for (int r = first; !text(ws.Cells(r, 2).Value()).isEmpty(); ++r)
        out << text(ws.Cells(r, 3).Value()) + QLatin1Char(' ') + text(ws.Cells(r, 6).Value());
    return out;
}

// The table as the user reads it: numbers 1 … m in A, the marks in J-N on each listed row and
// on no row after them.
void expectNumberedAndMarked(Worksheet& ws, int first, int m) {
    // From the third row on the numbers are formulas, so they are calculated before their values
    // are read.
    ws.Calculate();
    for (int i = 0; i < m; ++i) {
        SCOPED_TRACE(first + i);
        EXPECT_EQ(ws.Cells(first + i, 1).Value().asNumber(), double(i + 1));
        // The first two numbers are constants and each later one adds 1 to the cell above. In R1C1
        // form that formula reads the same on every row, inserted rows included.
        if (i >= 2) { EXPECT_EQ(ws.Cells(first + i, 1).FormulaR1C1(), QStringLiteral("=(R[-1]C) + 1")); }
        else { EXPECT_FALSE(ws.Cells(first + i, 1).HasFormula()); }
        for (int c = 10; c <= 14; ++c) EXPECT_EQ(text(ws.Cells(first + i, c).Value()), QStringLiteral("√"));
    }
    // The row below the table must have neither number nor marks. For a side with fewer lines than
    // the template has rows, this shows that the spare rows were emptied.
    const int after = first + m;
    EXPECT_TRUE(ws.Cells(after, 1).Value().isEmpty()) << after;
    EXPECT_TRUE(ws.Cells(after, 10).Value().isEmpty()) << after;
}

// Expected lines in the form listed() gives, in the order of the numbers passed. With amounts
// {100, 300, 200}, the numbers {2, 3, 1} give "记-2 300", "记-3 200", "记-1 100".
QStringList vouchers(const QString& prefix, std::initializer_list<int> numbers, const std::vector<double>& amounts) {
    QStringList out;
    for (int n : numbers) out << QStringLiteral("%1%2 %3").arg(prefix).arg(n).arg(amounts[std::size_t(n - 1)]);
    return out;
}

TEST(SamplingPaper, SmallSidesFillTheirTables) {
    const std::vector<double> d3 = {100, 300, 200}, c1 = {50}, d2 = {10, 20}, c6 = {1, 2, 3, 4, 5, 6}, d7 = counting(7);
    struct Case {
        const char* what;
        std::vector<Line> lines;
        QStringList debit, credit;   // as listed, largest first
        int creditRow;               // where the credit table starts; 0: gone
        std::optional<double> f7, h7;
    };
    auto both = [](std::vector<Line> a, const std::vector<Line>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The credit table starts at row 18 in the template. With no debit lines the eight rows 10 to
    // 17 go, which brings it up to row 10. An unset f7 or h7 means the total's cell must stay
    // empty.
    const Case cases[] = {
        {"debit lines only: the credit rows go, H7 as the template has it", side(true, d3, "记-"),
         vouchers("记-", {2, 3, 1}, d3), {}, 0, 600, std::nullopt},
        {"one line a side", both(side(true, {70}, "记-"), side(false, c1, "收-")), {"记-1 70"}, {"收-1 50"}, 18, 70, 50},
        {"two and six", both(side(true, d2, "记-"), side(false, c6, "收-")), vouchers("记-", {2, 1}, d2),
         vouchers("收-", {6, 5, 4, 3, 2, 1}, c6), 18, 30, 21},
        {"seven: rows 15-16 inserted, no draw", side(true, d7, "记-"), vouchers("记-", {7, 6, 5, 4, 3, 2, 1}, d7), {}, 0, 721,
         std::nullopt},
        {"credit only: the debit rows go", side(false, c6, "收-"), {}, vouchers("收-", {6, 5, 4, 3, 2, 1}, c6), 10, std::nullopt, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Book b(c.lines);
        const audit::SamplingPaperResult r = b.run();
        ASSERT_EQ(r.end, audit::PaperEnd::Written) << r.message.toStdString();
        EXPECT_EQ(b.saves, 1);
        Worksheet& p = *r.paper;
        EXPECT_EQ(p.Name(), QStringLiteral("抽凭底稿 (2)"));
        EXPECT_EQ(p.Visible(), sheet::xlSheetVisible);
        EXPECT_EQ(b.wb->ActiveSheet(), &p);
        // QString::number writes six significant digits by default and text() up to 15. The two
        // agree for the small totals used here, but a longer total in a new case would not match.
        EXPECT_EQ(text(p.RangeA1(QStringLiteral("F7")).Value()), c.f7 ? QString::number(*c.f7) : QString());
        EXPECT_EQ(text(p.RangeA1(QStringLiteral("H7")).Value()), c.h7 ? QString::number(*c.h7) : QString());
        // Without debit lines row 10 belongs to the credit table, so the debit checks must not
        // read it.
        if (!c.debit.isEmpty()) {
            EXPECT_EQ(listed(p, 10), c.debit);
            expectNumberedAndMarked(p, 10, int(c.debit.size()));
            EXPECT_EQ(text(p.Cells(10, 9).Value()), QStringLiteral("借方抽查"));
            EXPECT_EQ(text(p.Cells(10, 5).Value()), QStringLiteral("库存现金"));   // the counter account
        }
        if (c.creditRow) {
            EXPECT_EQ(text(p.Cells(c.creditRow, 9).Value()), QStringLiteral("贷方抽查"));
            EXPECT_EQ(listed(p, c.creditRow), c.credit);
            expectNumberedAndMarked(p, c.creditRow, int(c.credit.size()));
        }
        // a side without lines takes its caption with its rows
        bool debitCaption = false, creditCaption = false;
        // The whole upper part of the sheet is searched, because a caption left behind could stand
        // on a row other than the one where its table would start.
        for (int row = 1; row <= 40; ++row) {
            debitCaption |= text(p.Cells(row, 9).Value()) == QStringLiteral("借方抽查");
            creditCaption |= text(p.Cells(row, 9).Value()) == QStringLiteral("贷方抽查");
        }
        EXPECT_EQ(debitCaption, !c.debit.isEmpty());
        EXPECT_EQ(creditCaption, c.creditRow != 0);
    }
}

// A side total wider than its column would show as #### in every spreadsheet program: its
// column widens to the shown total and never narrows below the template's width.
TEST(SamplingPaper, TheSideTotalsShowInFull) {
    struct Case {
        const char* what;
        double debit, credit;
    };
    const Case cases[] = {{"millions on both sides", 6472061.15, 4558550.43}, {"small totals", 70, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One line a side makes each side's total equal to its single amount.
        Book b({Line{QStringLiteral("记-1"), c.debit, std::nullopt, 1}, Line{QStringLiteral("记-2"), std::nullopt, c.credit, 1}});
        // Widths of F and H as the template has them, read before the run and in the same order as
        // the cells checked below.
        const double templateWidth[] = {b.templ->Columns(6).ColumnWidth(), b.templ->Columns(8).ColumnWidth()};
        const audit::SamplingPaperResult r = b.run();
        ASSERT_EQ(r.end, audit::PaperEnd::Written) << r.message.toStdString();
        Worksheet& p = *r.paper;
        int k = 0;
        for (const char* cell : {"F7", "H7"}) {
            SCOPED_TRACE(cell);
            const sheet::Range total = p.RangeA1(QString::fromLatin1(cell));
            // Text() is the content as displayed at the current column width, so this is where a
            // column that is too narrow would give the # signs.
            const QString shown = total.Text();
            EXPECT_FALSE(shown.contains(QLatin1Char('#'))) << shown.toStdString();
            EXPECT_GE(total.ColumnWidth(), double(shown.size()));
            // gtest evaluates each argument once, so k moves on by one per cell and pairs F7 with
            // column F and H7 with column H.
            EXPECT_GE(total.ColumnWidth(), templateWidth[k++]);
        }
    }
}

// The counter account comes from where the ledger has it: I of the three-column ledger (with
// its caption or, from older builders, without), none in a multi-column ledger, whose I onwards
// are its analysis columns (their amounts never stand in for a counter account).
TEST(SamplingPaper, TheCounterAccountWhereTheLedgerHasIt) {
    struct Case {
        const char* what;
        const char* i4;
        const char* i5;        // a multi-column ledger names its analysis columns in row 5
        QString counter;       // E of the listed lines
    };
    const Case cases[] = {{"three-column", "对方科目", "", QStringLiteral("库存现金")},
                          {"three-column of an older builder", "", "", QStringLiteral("库存现金")},
                          {"multi-column", "多栏明细", "职工薪酬", QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Book b(side(true, {300, 100}, "记-"));
        // Overwrites the caption that writeLedger put there, so that each case has its own kind of
        // header.
        b.ledger->Cells(4, 9).setValue(CellValue::text(QString::fromUtf8(c.i4)));
        b.ledger->Cells(5, 9).setValue(CellValue::text(QString::fromUtf8(c.i5)));
        if (*c.i5)
            for (int r = 7; r <= 8; ++r) {
                b.ledger->Cells(r, 9).setValue(CellValue::number(r * 11.5));   // the analysis amounts
                b.ledger->Cells(r, 10).setValue(CellValue::number(r));
            }
        const audit::SamplingPaperResult r = b.run();
        ASSERT_EQ(r.end, audit::PaperEnd::Written) << r.message.toStdString();
        EXPECT_EQ(listed(*r.paper, 10), (QStringList{"记-1 300", "记-2 100"}));
        for (int row = 10; row <= 11; ++row) EXPECT_EQ(text(r.paper->Cells(row, 5).Value()), c.counter) << row;
        EXPECT_EQ(text(r.paper->RangeA1(QStringLiteral("F7")).Value()), QStringLiteral("400"));
    }
}

TEST(SamplingPaper, SevenLinesGrowTheTableByTwoRows) {
    Book b(side(true, counting(7), "记-"));
    Worksheet& p = *b.run().paper;
    // 0 means not found yet, and the loop condition ends the search at the first hit.
    int legend = 0;
    for (int r = 1; r <= 60 && !legend; ++r)
        if (text(p.Cells(r, 1).Value()) == QStringLiteral("核对内容说明：")) legend = r;
    Worksheet& t = *b.templ;
    int templateLegend = 0;
    for (int r = 1; r <= 60 && !templateLegend; ++r)
        if (text(t.Cells(r, 1).Value()) == QStringLiteral("核对内容说明：")) templateLegend = r;
    // rows 15-16 in, ruled as the table; rows 18-25 of the credit table out
    EXPECT_EQ(legend, templateLegend + 2 - 8);
    // The eight rows 10 to 17 of the debit table grow by two and now end at row 19, so 19 is the
    // last ruled row. Row 20 shows that nothing of the credit table is left below it.
    for (int r : {15, 16, 19}) EXPECT_EQ(p.Cells(r, 2).Borders(sheet::xlEdgeBottom).LineStyle(), int(sheet::xlContinuous)) << r;
    EXPECT_NE(p.Cells(20, 2).Borders(sheet::xlEdgeBottom).LineStyle(), int(sheet::xlContinuous));
}

TEST(SamplingPaper, LargeSidesTakeTheLargestAndDrawFromTheRest) {
    struct Case {
        const char* what;
        int n;
        int k, drawn;
    };
    // Where enough lines remain, twice as many are drawn as must be sampled: 14 for 7 and 56 for
    // 28. With ten lines only 10 - 7 = 3 remain, so all of them are taken.
    const Case cases[] = {{"ten: the three left are all drawn", 10, 7, 3}, {"forty", 40, 7, 14}, {"2401: 28 and 56", 2401, 28, 56}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> amounts;
        // 7919 shares no factor with 10, 40 or 2401, so i * 7919 % n takes each value from 0 to n
        // - 1 once. For ten lines the amounts start 1, 10, 9, 8. A new n must keep this property,
        // because the checks below read a line's rank from its amount.
        for (int i = 0; i < c.n; ++i) amounts.push_back(double((i * 7919) % c.n + 1));   // distinct, shuffled
        Book b(side(false, amounts, "记-"));
        const audit::SamplingPaperResult r = b.run();
        ASSERT_EQ(r.end, audit::PaperEnd::Written) << r.message.toStdString();
        EXPECT_EQ(r.credit.lines, c.n);
        EXPECT_EQ(r.credit.mustSample, c.k);
        EXPECT_EQ(r.credit.drawn, c.drawn);
        const int m = c.k + c.drawn;
        // the credit table moved up to row 10, the debit side having no line
        const QStringList got = listed(*r.paper, 10);
        // Has to stop the test on a mismatch, since the loop below indexes got up to m.
        ASSERT_EQ(got.size(), m);
        expectNumberedAndMarked(*r.paper, 10, m);
        // the k largest first, largest first; the rest distinct and from ranks k + 1 to n
        QSet<QString> seen;
        for (int i = 0; i < m; ++i) {
            const double a = got[i].section(QLatin1Char(' '), 1).toDouble();
            // The amounts are 1 to n, so row i of the must-sample part holds n - i. With forty
            // lines these are 40 down to 34, and a drawn line can be 33 at most.
            if (i < c.k) { EXPECT_EQ(a, double(c.n - i)) << i; }
            else { EXPECT_LE(a, double(c.n - c.k)) << i; }
            EXPECT_FALSE(seen.contains(got[i])) << got[i].toStdString();
            seen << got[i];
        }
        // the same seed gives the same paper; the sheet count grew by one
        Book again(side(false, amounts, "记-"));
        EXPECT_EQ(listed(*again.run().paper, 10), got);
        // Ledger, template and the one new paper.
        EXPECT_EQ(b.wb->SheetCount(), 3);
    }
}

TEST(SamplingPaper, DrawsSkipNegativesSmallAmountsAndTheOtherSidesDraws) {
    // seven must-sample lines, a large red-ink one among them; the rest: three negatives, 5 and 6
    const std::vector<double> debits = {800, -9000, 700, 600, -10, 500, 5, 400, -20, 300, 6, -30};
    struct Case {
        const char* what;
        int threshold;
        QStringList drawn;   // the lines after the seven, in any order
    };
    // The threshold itself still counts: at 6 the line of 6 stays and the line of 5 drops out. The
    // expected draws are in string order, where "记-11" comes before "记-7".
    const Case cases[] = {{"threshold 0: only the positive rest", 0, {"记-11 6", "记-7 5"}},
                          {"threshold 6: fewer candidates than draws, the side ends", 6, {"记-11 6"}},
                          {"threshold 7: nothing to draw", 7, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Book b(side(true, debits, "记-"));
        audit::SamplingPaperRequest q;
        q.threshold = c.threshold;
        const audit::SamplingPaperResult r = b.run(q);
        QStringList got = listed(*r.paper, 10);
        ASSERT_GE(got.size(), 7);
        EXPECT_EQ(got.mid(0, 7), QStringList({"记-2 -9000", "记-1 800", "记-3 700", "记-4 600", "记-6 500", "记-8 400", "记-10 300"}));
        QStringList rest = got.mid(7);
        // The order of the draws depends on the seed, so both lists are compared sorted.
        rest.sort();
        EXPECT_EQ(rest, c.drawn);
        EXPECT_EQ(r.debit.drawn, int(c.drawn.size()));
        // the total counts every line, those under the threshold too
        EXPECT_EQ(r.paper->RangeA1(QStringLiteral("F7")).Value().asNumber(), -5749.0);
        expectNumberedAndMarked(*r.paper, 10, int(got.size()));
    }
}

TEST(SamplingPaper, ALineDrawnOnTheCreditSideIsNotDrawnOnTheDebitSide) {
    // seven large lines a side and one line with both amounts: the credit side's only candidate
    std::vector<Line> lines = side(true, counting(7, 1000), "借-");
    const std::vector<Line> credits = side(false, counting(7, 1000), "贷-");
    lines.insert(lines.end(), credits.begin(), credits.end());
    // Ranks eighth on both sides, below 1000 to 1006, so it can only be drawn and is never a
    // must-sample line.
    lines.push_back({QStringLiteral("记-99"), 1.0, 1.0, 1});
    // The credit side has the first claim on the shared line. The second run skips that side,
    // which frees the line for the debit side and shows that the earlier draw, not the line
    // itself, kept it out.
    for (const bool creditSampled : {true, false}) {
        SCOPED_TRACE(creditSampled);
        Book b(lines);
        audit::SamplingPaperRequest q;
        q.skipCredit = !creditSampled;
        const audit::SamplingPaperResult r = b.run(q);
        EXPECT_EQ(r.credit.drawn, creditSampled ? 1 : 0);
        EXPECT_EQ(r.debit.drawn, creditSampled ? 0 : 1);
        const QStringList debit = listed(*r.paper, 10);
        EXPECT_EQ(debit.contains(QStringLiteral("记-99 1")), !creditSampled);
        // the skipped side keeps its total as the template has it and loses its table
        EXPECT_EQ(r.paper->RangeA1(QStringLiteral("H7")).Value().isEmpty(), !creditSampled);
    }
}

TEST(SamplingPaper, LinesWithoutAVoucherNumberCountNowhere) {
    std::vector<Line> lines = side(true, {100, 200}, "记-");
    // Large enough to come first on either side if it were counted, and it is the only line with a
    // credit amount, so credit.lines must be 0.
    lines.push_back({QString(), 5000.0, 7000.0, 1});   // a total-like row without 凭证号
    Book b(lines);
    const audit::SamplingPaperResult r = b.run();
    EXPECT_EQ(r.debit.lines, 2);
    EXPECT_EQ(r.credit.lines, 0);
    EXPECT_EQ(r.paper->RangeA1(QStringLiteral("F7")).Value().asNumber(), 300.0);
    EXPECT_EQ(listed(*r.paper, 10), QStringList({"记-2 200", "记-1 100"}));
}

TEST(SamplingPaper, StopsLeaveTheAccountSetAsItWas) {
    struct Case {
        const char* what;
        bool ledger, templ, protectTemplate;
        QStringList words;   // the message holds them
    };
    // The first two stops come from a missing sheet. The third comes later: the copy 抽凭底稿 (2)
    // already exists when the write to H7 fails, so the run has to take it away again for the
    // sheet list to match.
    const Case cases[] = {
        {"no 明细账", false, true, false, {"未找到【明细账】工作表。"}},
        {"no 抽凭底稿", true, false, false, {"未找到【抽凭底稿】工作表。", "升级"}},
        {"a failing write", true, true, true, {"抽凭底稿 (2)", "H7", "没有保存"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Credit lines only, so H7 is the total that has to be written.
        Book b(side(false, counting(3), "记-"), c.templ);
        if (!c.ledger) b.ledger->setName(QStringLiteral("别的表"));
        if (c.protectTemplate) b.templ->Protect();
        // Taken after the case has renamed or protected its sheets, so only what the run itself
        // changes can make a difference.
        const QStringList before = b.sheets();
        const sheet::Block cells = b.ledger->UsedRange().Values();
        const audit::SamplingPaperResult r = b.run();
        EXPECT_EQ(r.end, audit::PaperEnd::Stopped);
        EXPECT_EQ(r.paper, nullptr);
        for (const QString& w : c.words) EXPECT_TRUE(r.message.contains(w)) << r.message.toStdString();
        EXPECT_EQ(b.sheets(), before);
        EXPECT_EQ(b.saves, 0);
        EXPECT_EQ(b.wb->ActiveSheet(), b.ledger);
        EXPECT_EQ(b.ledger->UsedRange().Values().rows(), cells.rows());
    }
}

TEST(SamplingPaper, AFailedSaveSaysSoAndKeepsThePaper) {
    Book b(side(true, {100, 200}, "记-"));
    // The folder does not exist, so the real Save() below fails after the paper has been written.
    b.wb->setFullName(QStringLiteral("/nonexistent-folder-82/账套.xlsx"));
    audit::SamplingPaperRequest q;
    q.save = [](sheet::Workbook& wb) { wb.Save(); };
    const audit::SamplingPaperResult r = b.run(q);
    EXPECT_EQ(r.end, audit::PaperEnd::NotSaved);
    // Unlike a stopped run, a failed save hands back the paper, and the sheet stays in the
    // workbook.
    ASSERT_NE(r.paper, nullptr);
    EXPECT_TRUE(r.message.contains(QStringLiteral("账套.xlsx"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("文件夹不存在"))) << r.message.toStdString();
    EXPECT_NE(b.wb->findSheet(QStringLiteral("抽凭底稿 (2)")), nullptr);
}

TEST(SamplingPaper, TwoRunsTwoPapersTheLedgerUnchanged) {
    Book b(side(false, counting(12), "记-"));
    // The snapshot below reads formulas, so a run that replaced this one with its value would be
    // noticed.
    b.ledger->Cells(7, 5).setFormula(QStringLiteral("=1+1"));
    // Formula and number format of every cell from A1 to the lower right corner of the used range,
    // so a change of format alone also counts as a change to the ledger.
    auto cells = [&] {
        QStringList out;
        const sheet::Area a = b.ledger->UsedRange().area();
        for (int r = 1; r <= a.r2; ++r)
            for (int c = 1; c <= a.c2; ++c) out << b.ledger->Cells(r, c).Formula() + QLatin1Char('|') + b.ledger->Cells(r, c).NumberFormat();
        return out;
    };
    const QStringList before = cells();
    const audit::SamplingPaperResult first = b.run();
    const audit::SamplingPaperResult second = b.run({}, 4);
    EXPECT_EQ(first.paper->Name(), QStringLiteral("抽凭底稿 (2)"));
    EXPECT_EQ(second.paper->Name(), QStringLiteral("抽凭底稿 (3)"));
    // each copy right after the template, which stays hidden and unfilled
    EXPECT_EQ(b.wb->indexOf(second.paper), b.wb->indexOf(b.templ) + 1);
    EXPECT_EQ(b.templ->Visible(), sheet::xlSheetHidden);
    EXPECT_TRUE(b.templ->RangeA1(QStringLiteral("H7")).Value().isEmpty());
    EXPECT_EQ(cells(), before);
    EXPECT_EQ(b.saves, 2);
    for (const auto* p : {first.paper, second.paper}) {
        // The loop variable points to a const sheet, and the cast gives back the non-const access
        // that PageSetup() is called with here.
        sheet::PageSetup ps = const_cast<Worksheet*>(p)->PageSetup();
        EXPECT_DOUBLE_EQ(ps.BottomMargin(), 25.92);
        EXPECT_DOUBLE_EQ(ps.FooterMargin(), 18.0);
    }
}

// The sample account set: the ledger of 1002 for 2025, threshold 0, seed 3.
TEST(SamplingPaper, TheSampleBanksLedgerEndToEnd) {
    // The test needs ZT_BIN_DIR to name the folder that holds templates/.
    const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    sheet::Application app;
    sheet::Workbook* wb = app.Open(path);
    ledgers::registerCounterAccountProcedure(app);
    audit::AuditLedgerRequest lr;
    lr.code = QStringLiteral("1002");
    lr.name = QStringLiteral("银行存款");
    lr.auditYear = 2025;
    lr.nextLevelDigits = accounting::codeStructureTables(QStringLiteral("422222")).nextLevelDigits;
    lr.unitName = layout::settings::settingText(*wb, layout::settings::UnitName);
    lr.firstVoucherYear = lr.lastVoucherYear = 2025;
    lr.lastVoucherMonth = 3;
    lr.application = &app;
    // The paper reads the 明细账 sheet, so the ledger has to be built and written before the paper is
    // run.
    ASSERT_TRUE(audit::RequestAuditLedger(*wb, lr).written);

    // the bank lines of 凭证表 as "month voucher amount"
    QSet<QString> lines;
    const sheet::Block v = wb->findSheet(layout::kVoucherSheet)->UsedRange().Values();
    for (int r = layout::kFirstDataRow; r <= v.rows(); ++r) {
        // A prefix match, so lines on sub-accounts of 1002 are included as well.
        if (!readers::codeText(v(r, layout::vcCode)).startsWith(QStringLiteral("1002"))) continue;
        // Sheet dates count days from 1899-12-30: 45658 is 2025-01-01. The cast drops any time of
        // day.
        const QDate d = QDate(1899, 12, 30).addDays(qint64(v(r, layout::vcDate).asNumber()));
        // A voucher line with both amounts gives two entries, one for each side on which the paper
        // could list it. Empty and zero amounts give none.
        for (int c : {int(layout::vcDebit), int(layout::vcCredit)})
            if (v(r, c).isNumber() && v(r, c).asNumber() != 0)
                lines << QStringLiteral("%1-%2 %3 %4").arg(d.year()).arg(d.month(), 2, 10, QLatin1Char('0')).arg(text(v(r, layout::vcNumber)), text(v(r, c)));
    }

    audit::SamplingPaperRequest q;
    // An empty save keeps the sample file on disk as it is.
    q.save = [](sheet::Workbook&) {};
    audit::RandomSource random(3);
    const audit::SamplingPaperResult r = audit::writeSamplingPaper(*wb, q, random);
    ASSERT_EQ(r.end, audit::PaperEnd::Written) << r.message.toStdString();
    Worksheet& p = *r.paper;
    EXPECT_EQ(p.RangeA1(QStringLiteral("F7")).Value().asNumber(), 463810.50);
    EXPECT_EQ(p.RangeA1(QStringLiteral("H7")).Value().asNumber(), 509858.60);
    // All 11 debit lines end up on the paper: 7 must-sample lines and the 4 that are left. The
    // credit side has 19 left after its 7, enough for the full draw of 14.
    EXPECT_EQ(r.debit.lines, 11);
    EXPECT_EQ(r.credit.lines, 26);
    EXPECT_EQ(r.debit.mustSample, 7);
    EXPECT_EQ(r.debit.drawn, 4);
    EXPECT_EQ(r.credit.mustSample, 7);
    EXPECT_EQ(r.credit.drawn, 14);
    // the debit table from row 10 (11 lines: rows 15-18 inserted), the credit table after it
    const int creditRow = 10 + 8 + (11 - 5);
    EXPECT_EQ(text(p.Cells(creditRow, 9).Value()), QStringLiteral("贷方抽查"));
    for (const auto& [first, m] : {std::pair{10, 11}, std::pair{creditRow, 21}}) {
        expectNumberedAndMarked(p, first, m);
        for (int i = 0; i < m; ++i) {
            // Month, voucher and amount are joined just as in the set built from 凭证表, so each
            // listed line must be a real bank line with its own month and amount.
            const QString l = QStringLiteral("%1 %2 %3").arg(text(p.Cells(first + i, 2).Value()), text(p.Cells(first + i, 3).Value()),
                                                            text(p.Cells(first + i, 6).Value()));
            EXPECT_TRUE(lines.contains(l)) << l.toStdString();
        }
    }
    // The label 被审计单位： is six characters long, and only this label is compared, not the name after
    // it.
    EXPECT_EQ(text(p.RangeA1(QStringLiteral("A2")).Value()).left(6), QStringLiteral("被审计单位："));
}

} // namespace
} // namespace audittest
