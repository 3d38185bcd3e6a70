// Recalculation order, cycles, and the formulas the system writes into its workbooks.

#include "test_book.h"

#include <gtest/gtest.h>

using namespace ftest;

namespace {

// The input runs from A100 up to A2, so taking the formulas as given would read each cell above
// before it had a value. A1 is 1 and each row adds one, which makes A100 equal 100 and the column
// sum 100*101/2 = 5050.
TEST(Recalc, ChainsAreOrderedWhateverTheInputOrder) {
    TestBook book;
    const int s = book.addSheet(QStringLiteral("S"));
    book.set(s, "A1", N(1));
    // inserted bottom-up so that the input order is the reverse of the needed order
    for (int r = 100; r >= 2; --r) book.setFormula(s, r, 1, QStringLiteral("=A%1+1").arg(r - 1));
    // B1 has to wait for the whole of column A. It sits in column B, so the open-ended range does
    // not contain it and makes no cycle, unlike G1 in the next test.
    book.setFormula(s, "B1", QStringLiteral("=SUM(A:A)"));
    book.recalc();
    EXPECT_EQ(book.get(s, "A100"), N(100));
    EXPECT_EQ(book.get(s, "B1"), N(5050));
}

TEST(Recalc, CyclesGetAnErrorAndNeverHang) {
    TestBook book;
    const int s = book.addSheet(QStringLiteral("S"));
    const int t = book.addSheet(QStringLiteral("T"));
    book.setFormula(s, "A1", QStringLiteral("=B1+1"));
    book.setFormula(s, "B1", QStringLiteral("=A1+1"));
    book.setFormula(s, "C1", QStringLiteral("=A1*2"));          // reads the cycle, is not in it
    book.setFormula(s, "D1", QStringLiteral("=D1+1"));          // itself
    // E1 reads E3 as part of E2:E5 and E3 reads E1 back, so both are expected to show the error
    // although neither names the other's cell in both directions.
    book.setFormula(s, "E1", QStringLiteral("=SUM(E2:E5)"));    // through a range
    book.setFormula(s, "E3", QStringLiteral("=E1"));
    book.setFormula(s, "F1", QStringLiteral("=T!A1"));          // across sheets
    book.setFormula(t, "A1", QStringLiteral("=S!F1"));
    book.setFormula(s, "G1", QStringLiteral("=SUM(G:G)"));      // a whole column containing itself
    book.setFormula(s, "H1", QStringLiteral("=IF(TRUE,1,H1)")); // unevaluated branch still counts
    // An ordinary constant and its reader share the recalculation with the cycles, to show that Z2
    // still gets 7.
    book.set(s, "Z1", N(7));
    book.setFormula(s, "Z2", QStringLiteral("=Z1"));
    book.recalc();
    for (const char* c : {"A1", "B1", "C1", "D1", "E1", "E3", "F1", "G1", "H1"})
        EXPECT_EQ(book.get(s, c), E(kCircularError)) << c;
    EXPECT_EQ(book.get(t, "A1"), E(kCircularError));
    EXPECT_EQ(book.get(s, "Z2"), N(7));
}

// A1 and B1 read each other, C1 reads A1 from outside, and D1 is a constant. The flags in inCycle
// follow the order of the input cells, hence 1, 1, 0, 0.
TEST(Recalc, PlanMarksOnlyCycleMembers) {
    TestBook book;
    const int s = book.addSheet(QStringLiteral("S"));
    // The row and column given to each parse must match the CellPos paired with it below, because
    // A1 text is taken relative to its cell. The cells point into this vector, so it must not grow
    // or go away while they are in use.
    std::vector<Formula> fs = {Formula::parse(QStringLiteral("=B1"), Notation::A1, 1, 1),
                               Formula::parse(QStringLiteral("=A1"), Notation::A1, 1, 2),
                               Formula::parse(QStringLiteral("=A1"), Notation::A1, 1, 3),
                               Formula::parse(QStringLiteral("=7"), Notation::A1, 1, 4)};
    std::vector<FormulaCell> cells = {{CellPos{s, 1, 1}, &fs[0]}, {CellPos{s, 1, 2}, &fs[1]},
                                      {CellPos{s, 1, 3}, &fs[2]}, {CellPos{s, 1, 4}, &fs[3]}};
    const RecalcPlan plan = planRecalc(cells, book);
    EXPECT_EQ(plan.inCycle, (std::vector<char>{1, 1, 0, 0}));
    ASSERT_EQ(plan.order.size(), 4u);
    // Gives the place of an input index in the planned order. A missing index would give the size,
    // 4.
    const auto pos = [&](int i) { return std::find(plan.order.begin(), plan.order.end(), i) - plan.order.begin(); };
    // C1 has to come after both members of the cycle, though its text mentions A1 alone.
    EXPECT_LT(pos(0), pos(2));
    EXPECT_LT(pos(1), pos(2));
}

// B1 reaches A3 through the name and nowhere else, and it is added before A3. With the name
// followed, A3 becomes 2+3 = 5 first and the total is 2+3+5 = 10.
TEST(Recalc, NamesAreFollowedForDependencies) {
    TestBook book;
    const int s = book.addSheet(QStringLiteral("S"));
    book.defineName(QStringLiteral("total"), QStringLiteral("=S!R1C1:R3C1"));
    book.setFormula(s, "B1", QStringLiteral("=SUM(total)"));
    book.setFormula(s, "A3", QStringLiteral("=A1+A2"));
    book.set(s, "A1", N(2));
    book.set(s, "A2", N(3));
    book.recalc();
    EXPECT_EQ(book.get(s, "B1"), N(10));
}

TEST(Recalc, LongFilledDownChainDoesNotRecurse) {
    TestBook book;
    const int s = book.addSheet(QStringLiteral("S"));
    book.set(s, "U3", N(1));
    const int last = 200000;
    // Each cell is the one above plus one, starting from U3 = 1, so row r holds r-2 and the last
    // row 199998. A recursive walk would go nearly 200000 calls deep here.
    for (int r = 4; r <= last; ++r) book.setFormula(s, r, 21, QStringLiteral("=R[-1]C+1"), Notation::R1C1);
    book.recalc();
    EXPECT_EQ(book.get(s, "U200000"), N(last - 2));
    // The relative R1C1 text is the same on all rows, so one parsed formula serves them all.
    EXPECT_EQ(book.cache.size(), 1);
}

// The formulas the system writes, on sheets laid out as the system lays them out.
TEST(SystemFormulas, VoucherColourBand) {
    TestBook book;
    const int v = book.addSheet(QStringLiteral("凭证表"));
    // Dates are day serials: 45310 still falls in January 2024 and 45323 is 1 February. The band
    // is the sign expected in column U, which flips when the month or the number differs from the
    // row above.
    struct Line {
        double date;
        const char* number;
        double band;
    } lines[] = {
        {45306, "记-1", 1},  {45307, "记-1", 1},  {45310, "记-2", -1}, // new number
        {45323, "记-2", 1},                                           // same number, new month
        {45324, "记-2", 1},  {45325, "记-3", -1}, {45326, "记-3", -1}, {45327, "记-1", 1},
    };
    int row = 3;
    for (const Line& l : lines) {
        book.set(v, QStringLiteral("A%1").arg(row), N(l.date));
        book.set(v, QStringLiteral("B%1").arg(row), T(QString::fromUtf8(l.number)));
        ++row;
    }
    // The first data row has no line to compare with, so it holds a plain 1 as the sign that later
    // rows keep or flip. The formulas therefore start at row 4.
    book.set(v, "U3", N(1));
    for (int r = 4; r < row; ++r)
        book.setFormula(v, r, 21,
                        QStringLiteral("=IF(OR(MONTH(A%1)<>MONTH(A%2),B%1<>B%2)=TRUE,U%2*-1,U%2)").arg(r).arg(r - 1));
    book.recalc();
    for (int r = 3; r < row; ++r)
        EXPECT_EQ(book.get(v, QStringLiteral("U%1").arg(r)), N(lines[r - 3].band)) << "row " << r;
    // Here the A1 text differs from row to row, yet one cache entry is expected, since relative to
    // its own cell each formula is the same.
    EXPECT_EQ(book.cache.size(), 1);
}

TEST(SystemFormulas, R1C1TotalsAndCounts) {
    TestBook book;
    const int s = book.addSheet(QStringLiteral("S"));
    const double d[] = {5, -3, 0, 2, 7, -1, 4, 0, 9};
    for (int i = 0; i < 9; ++i) book.set(s, QStringLiteral("E%1").arg(i + 2), N(d[i]));
    book.set(s, "E5", T("x")); // text among the values counts neither way
    // Seen from E12 the range is E2:E10, leaving out the total in E11. The two zeros match neither
    // condition.
    book.setFormula(s, "E12", QStringLiteral("=COUNTIF(R[-10]C:R[-2]C,\">0\")+COUNTIF(R[-10]C:R[-2]C,\"<0\")"),
                    Notation::R1C1);
    book.setFormula(s, "E11", QStringLiteral("=SUM(R[-9]C:R[-1]C)"), Notation::R1C1);
    book.set(s, "A5", N(12.5));
    book.setFormula(s, "G5", QStringLiteral("=-ABS(RC[-6])"), Notation::R1C1);
    // Covers D5:D9, filled in after the formula is set. The sum is 1.1*(5+6+7+8+9) = 38.5,
    // compared with a tolerance because multiples of 1.1 are not exact in binary.
    book.setFormula(s, "D10", QStringLiteral("=SUM(R[-5]C:R[-1]C)"), Notation::R1C1);
    for (int r = 5; r <= 9; ++r) book.set(s, QStringLiteral("D%1").arg(r), N(r * 1.1));
    book.set(s, "A11", N(2));
    // Both cells hold the same text but read different cells: A12 is 2+1 = 3 and A13, which needs
    // A12 first, is 4.
    book.setFormula(s, "A12", QStringLiteral("=(R[-1]C) + 1"), Notation::R1C1);
    book.setFormula(s, "A13", QStringLiteral("=(R[-1]C) + 1"), Notation::R1C1);
    book.recalc();
    EXPECT_EQ(book.get(s, "E12"), N(6));   // 5, -3, 7, -1, 4, 9
    EXPECT_EQ(book.get(s, "E11"), N(21));  // 5-3+0+7-1+4+0+9, the text skipped
    EXPECT_EQ(book.get(s, "G5"), N(-12.5));
    EXPECT_NEAR(book.get(s, "D10").asNumber(), 38.5, 1e-9);
    EXPECT_EQ(book.get(s, "A13"), N(4));
}

TEST(SystemFormulas, UnitNameHeading) {
    TestBook book;
    const int report = book.addSheet(QStringLiteral("科目余额表"));
    const int info = book.addSheet(QStringLiteral("账套基础信息表"));
    book.set(info, "C3", T("示例科技有限公司"));
    // The offsets count from the formula's own cell even when the reference is on another sheet:
    // from A2, one row down and two columns right is C3.
    const QString text = QStringLiteral("=\"  单位名称： \"&账套基础信息表!R[1]C[2]");
    book.setFormula(report, "A2", text, Notation::R1C1);
    book.recalc();
    EXPECT_EQ(book.get(report, "A2"), T("  单位名称： 示例科技有限公司"));
    EXPECT_EQ(Formula::parse(text, Notation::R1C1).toA1(2, 1), QStringLiteral("=\"  单位名称： \"&账套基础信息表!C3"));
}

} // namespace
