// Evaluation: formula text -> value on a small workbook.

#include "test_book.h"

#include <gtest/gtest.h>

using namespace ftest;

namespace {

struct EvalCase {
    const char* formula;
    CellValue expected;
};

// GoogleTest makes a new fixture for each test, so a test may add sheets or switch the date system
// without touching the others.
class EvalTest : public ::testing::Test {
protected:
    // Column A of Data mixes numbers, text and a boolean, and A5 is left unset as the empty cell.
    // E1:E3 ascend, which the approximate lookups need. Expected values below depend on these
    // cells.
    void SetUp() override {
        data = book.addSheet(QStringLiteral("Data"));
        info = book.addSheet(QStringLiteral("账套基础信息表"));
        accounts = book.addSheet(QStringLiteral("科目设置表"));
        book.set(data, "A1", N(10));
        book.set(data, "A2", N(20));
        book.set(data, "A3", T("30"));
        book.set(data, "A4", B(true));
        book.set(data, "A6", N(-5));
        book.set(data, "A7", T("abc"));
        book.set(data, "B1", T("apple"));
        book.set(data, "B2", T("Banana"));
        book.set(data, "B3", T("cherry"));
        book.set(data, "B4", T("apple pie"));
        book.set(data, "C1", N(45306)); // 2024-01-15
        book.set(data, "C2", N(45337)); // 2024-02-15
        book.set(data, "D1", E(ErrorCode::Div0));
        book.set(data, "E1", N(10));
        book.set(data, "E2", N(20));
        book.set(data, "E3", N(30));
        book.set(data, "F1", T("ten"));
        book.set(data, "F2", T("twenty"));
        book.set(data, "F3", T("thirty"));
        book.set(info, "C3", T("某某有限公司"));
        book.set(accounts, "A2", T("科目编码"));
        book.set(accounts, "C2", T("科目名称"));
        book.set(accounts, "A3", T("1001"));
        book.set(accounts, "C3", T("库存现金"));
        book.set(accounts, "A4", T("1002"));
        book.set(accounts, "C4", T("银行存款"));
        book.set(accounts, "A5", N(1122));
        book.set(accounts, "C5", T("应收账款"));
        // Reaches far beyond the data, to O5000; eight cells in it are filled, the count the
        // COUNTA cases expect.
        book.defineName(QStringLiteral("kemushezhibiao"), QStringLiteral("=科目设置表!R2C1:R5000C15"));
    }

    // The default Z50 lies outside the data in both row and column, so a bare range such as A1:A7
    // has nothing to intersect with.
    void check(const std::vector<EvalCase>& cases, const QString& at = QStringLiteral("Z50")) {
        for (const EvalCase& c : cases) {
            const CellValue v = book.eval(data, at, QString::fromUtf8(c.formula));
            // The tolerance applies when both sides are numbers; a wrong type goes to the exact
            // comparison and fails there with both values shown.
            if (c.expected.isNumber() && v.isNumber())
                EXPECT_NEAR(v.asNumber(), c.expected.asNumber(), 1e-9) << c.formula;
            else
                EXPECT_EQ(v, c.expected) << c.formula << " gave " << show(v) << ", expected " << show(c.expected);
        }
    }

    TestBook book;
    int data = 0, info = 0, accounts = 0;
};

// Appending an empty string turns a number into text and exposes its display form, which the
// tolerance in check() would hide: 15 significant digits, so 0.1+0.2 gives 0.3 and 1/3 ends after
// fifteen threes.
TEST_F(EvalTest, LiteralsAndOperators) {
    check({
        {"=1+2*3", N(7)},
        {"=(1+2)*3", N(9)},
        {"=-2^2", N(4)},          // the sign binds tighter than ^
        {"=2^3^2", N(64)},        // ^ is left-associative
        {"=50%", N(0.5)},
        {"=1E+3", N(1000)},
        {"=.5", N(0.5)},
        {"=2.5e-1", N(0.25)},
        {"=10-+-3", N(13)},
        {"=A1*-1", N(-10)},
        {"=\"a\"\"b\"", T("a\"b")},
        {"=\"\"", T("")},
        {"=TRUE", B(true)},
        {"=false", B(false)},
        {"=1+\"2\"", N(3)},
        {"=\"1,000\"*2", N(2000)},
        {"=\"50%\"+0", N(0.5)},
        {"=\"a\"+1", E(ErrorCode::Value)},
        {"=TRUE+1", N(2)},
        {"=A5+1", N(1)},            // empty is 0
        {"=A5&\"x\"", T("x")},      // empty is ""
        {"=1/0", E(ErrorCode::Div0)},
        {"=0^0", E(ErrorCode::Num)},
        {"=(-8)^0.5", E(ErrorCode::Num)},
        {"=#N/A", E(ErrorCode::NA)},
        {"=1+#REF!", E(ErrorCode::Ref)},
        {"=D1+1", E(ErrorCode::Div0)},
        {"=#N/A+D1", E(ErrorCode::NA)},    // the left error wins
        {"=1&2", T("12")},
        {"=1/3&\"\"", T("0.333333333333333")},
        {"=0.1+0.2&\"\"", T("0.3")},
        {"=1E+20&\"\"", T("1E+20")},
        {"=123456789012345&\"\"", T("123456789012345")},
        {"=-0.000001&\"\"", T("-0.000001")},
        {"=TRUE&\"\"", T("TRUE")},
        {"=A1:A7", E(ErrorCode::Value)},  // no intersection with row 50
    });
}

// An empty cell takes the type of the other side, so A5 equals 0, an empty text and FALSE alike.
// Between types the rank decides, not the content: 2>"10" is false because numbers rank below
// text. Case is ignored, so abc and ABD differ at the third letter.
TEST_F(EvalTest, Comparisons) {
    check({
        {"=\"A\"=\"a\"", B(true)},
        {"=\"abc\"<\"ABD\"", B(true)},
        {"=1<\"a\"", B(true)},       // numbers < text
        {"=\"z\"<TRUE", B(true)},    // text < booleans
        {"=2>\"10\"", B(false)},     // text is not converted in comparisons
        {"=A5=0", B(true)},
        {"=A5=\"\"", B(true)},
        {"=A5=FALSE", B(true)},
        {"=A1<>A2", B(true)},
        {"=A1>=10", B(true)},
        {"=A1<=9", B(false)},
        {"=D1=1", E(ErrorCode::Div0)},
    });
}

// A1:A7 sums to 10 + 20 - 5 = 25. COUNT(A1:D1,"5","x",TRUE) takes A1 and C1 from the range, then
// "5" and TRUE, which makes 4; x is passed over without an error. With no number in the range MAX
// gives 0 but AVERAGE divides by zero. The space in SUM(E1:E3 ) must not be taken for the
// intersection operator.
TEST_F(EvalTest, Aggregates) {
    check({
        {"=SUM(A1:A7)", N(25)},              // text "30" and TRUE in a range are skipped
        {"=SUM(A1,\"30\",TRUE)", N(41)},     // typed-in arguments are converted
        {"=SUM(A1,\"x\")", E(ErrorCode::Value)},
        {"=SUM(A1:D1)", E(ErrorCode::Div0)},
        {"=SUM(A:A)", N(25)},
        {"=SUM(E1:E3,10)", N(70)},
        {"=SUM((E1:E3))", N(60)},
        {"=SUM(E1:E3 )", N(60)},
        {"=SUM(A1,)", N(10)},
        {"=COUNT(A1:A7)", N(3)},
        {"=COUNT(A1:D1,\"5\",\"x\",TRUE)", N(4)},
        {"=COUNTA(A1:A7)", N(6)},
        {"=COUNTA(A1:D1)", N(4)},
        {"=MAX(A1:A7)", N(20)},
        {"=MIN(A1:A7)", N(-5)},
        {"=MAX(B1:B4)", N(0)},
        {"=MAX(A1:A7,100)", N(100)},
        {"=AVERAGE(A1:A7)", N(25.0 / 3)},
        {"=AVERAGE(B1:B4)", E(ErrorCode::Div0)},
        {"=SUM(nosuchsheet!A1:A3)", E(ErrorCode::Ref)},
    });
}

// A numeric comparison passes over text and booleans, so ">0" finds only A1 and A2, while "<>10"
// counts all that is not 10, the empty A5 included: 7 - 1 = 6. An error in the sum range matters
// only in a matching row: cherry is in row 3, so D1 is not added, whereas apple in B1 picks it up.
TEST_F(EvalTest, CountIfAndSumIf) {
    check({
        {"=COUNTIF(A1:A7,\">0\")", N(2)},
        {"=COUNTIF(A1:A7,\"<0\")", N(1)},
        {"=COUNTIF(A1:A7,\">=10\")", N(2)},
        {"=COUNTIF(A1:A7,\"<>10\")", N(6)},
        {"=COUNTIF(A1:A7,10)", N(1)},
        {"=COUNTIF(A1:A7,\"=\")", N(1)},        // the empty A5
        {"=COUNTIF(A1:A10,\"\")", N(4)},        // A5 and A8:A10
        {"=COUNTIF(A1:A10,\"<>\")", N(6)},
        {"=COUNTIF(B1:B4,\"apple*\")", N(2)},
        {"=COUNTIF(B1:B4,\"?ANANA\")", N(1)},
        {"=COUNTIF(B1:B4,\"apple\")", N(1)},
        {"=COUNTIF(B1:B4,\"<b\")", N(2)},
        {"=COUNTIF(A1:A7,TRUE)", N(1)},
        {"=COUNTIF(A1:D1,\"#DIV/0!\")", N(1)},
        {"=COUNTIF(A:A,\">0\")", N(2)},
        {"=SUMIF(A1:A7,\">0\")", N(30)},
        {"=SUMIF(B1:B4,\"apple*\",E1:E4)", N(10)},
        {"=SUMIF(B1:B4,\"apple*\",E1)", N(10)},   // the sum range takes the shape of the range
        {"=SUMIF(F1:F3,\"t*\",E1:E3)", N(60)},
        {"=SUMIF(B1:B3,\"cherry\",D1:D3)", N(0)},
        {"=SUMIF(B1,\"apple\",D1)", E(ErrorCode::Div0)},
    });
}

// An argument left out and one left empty differ: IF(FALSE,1) gives FALSE, IF(TRUE,) gives 0. An
// error in the branch IF does not take has no effect, but OR(A1:D1) gives the error of D1 although
// A1 alone would make it true.
TEST_F(EvalTest, Logic) {
    check({
        {"=IF(A1>5,\"big\",\"small\")", T("big")},
        {"=IF(A1<5,\"big\",\"small\")", T("small")},
        {"=IF(FALSE,1)", B(false)},
        {"=IF(TRUE,)", N(0)},
        {"=IF(A7,1,2)", E(ErrorCode::Value)},
        {"=IF(D1,1,2)", E(ErrorCode::Div0)},
        {"=IF(TRUE,1,1/0)", N(1)},
        {"=AND(TRUE,1)", B(true)},
        {"=AND(TRUE,0)", B(false)},
        {"=AND(A1:A2)", B(true)},
        {"=AND(B1:B4)", E(ErrorCode::Value)},     // nothing logical to look at
        {"=AND(\"x\")", E(ErrorCode::Value)},
        {"=OR(FALSE,A6)", B(true)},
        {"=OR(0,0)", B(false)},
        {"=OR(A1:D1)", E(ErrorCode::Div0)},
        {"=NOT(0)", B(true)},
        {"=NOT(A1)", B(false)},
        {"=IFERROR(1/0,\"x\")", T("x")},
        {"=IFERROR(D1,0)", N(0)},
        {"=IFERROR(5,0)", N(5)},
        {"=TRUE()", B(true)},
    });
}

// MOD follows a - b * floor(a / b): for -7 and 3 the floor is -3, so -7 + 9 = 2; for 7 and -3 it
// is 7 - 9 = -2. ROUND with negative digits works left of the point: 50 is half of a hundred and
// goes up to 100, 49 down to 0.
TEST_F(EvalTest, MathAndRounding) {
    check({
        {"=ABS(-3)", N(3)},
        {"=ABS(\"-2\")", N(2)},
        {"=INT(-1.5)", N(-2)},
        {"=INT(1.9)", N(1)},
        {"=ROUND(2.675,2)", N(2.68)},      // decimal form, not binary
        {"=ROUND(1.005,2)", N(1.01)},
        {"=ROUND(-2.5,0)", N(-3)},         // half away from zero
        {"=ROUND(2.5,0)", N(3)},
        {"=ROUND(0.285,2)", N(0.29)},
        {"=ROUND(1234.5678,-2)", N(1200)},
        {"=ROUND(50,-2)", N(100)},
        {"=ROUND(49,-2)", N(0)},
        {"=ROUND(9.995,2)", N(10)},
        {"=ROUND(0.1+0.2,15)", N(0.3)},
        {"=ROUND(-0.0001,2)", N(0)},
        {"=ROUND(123.456,1.9)", N(123.5)},  // digits are truncated
        {"=MOD(7,3)", N(1)},
        {"=MOD(-7,3)", N(2)},                // the divisor's sign
        {"=MOD(7,-3)", N(-2)},
        {"=MOD(-7,-3)", N(-1)},
        {"=MOD(6,3)", N(0)},
        {"=MOD(-6,3)", N(0)},
        {"=MOD(5.5,2)", N(1.5)},
        {"=MOD(-0.25,1)", N(0.75)},
        {"=MOD(A1,A6)", N(0)},
        {"=MOD(A2,\"30\")", N(20)},
        {"=MOD(A4,2)", N(1)},
        {"=mod(3,2)", N(1)},
        {"=MOD(5,0)", E(ErrorCode::Div0)},
        {"=MOD(5,A5)", E(ErrorCode::Div0)},  // an empty cell is 0
        {"=MOD(D1,A7)", E(ErrorCode::Div0)}, // the first argument's error first
        {"=MOD(1/0,2)", E(ErrorCode::Div0)},
        {"=MOD(A7,2)", E(ErrorCode::Value)},
        {"=MOD(2,A7)", E(ErrorCode::Value)},
    });
    // The table allows a difference of 1e-9; this asks for the very double that 2.68 denotes.
    // 2.675 is stored slightly below its decimal value, so rounding the binary number would give
    // 2.67.
    EXPECT_EQ(book.eval(data, "Z50", "=ROUND(2.675,2)").asNumber(), 2.68);
}

// Serial 60 is a 29 February 1900 that never was, so 28 February is 59 and 1 March is 61; dropping
// it would shift the later dates by one. Days out of range carry over: in DATE(2024,3,-1) day 0 is
// 29 February and day -1 the 28th. 1899 is below 1900, so it becomes 1900 + 1899 = 3799.
TEST_F(EvalTest, Dates) {
    check({
        {"=YEAR(C1)", N(2024)},
        {"=MONTH(C1)", N(1)},
        {"=DAY(C1)", N(15)},
        {"=MONTH(C2)", N(2)},
        {"=DAY(60)", N(29)},                 // the 1900 leap-year day spreadsheets count
        {"=MONTH(60)", N(2)},
        {"=DAY(61)", N(1)},
        {"=MONTH(61)", N(3)},
        {"=DAY(1)", N(1)},
        {"=YEAR(1)", N(1900)},
        {"=DAY(0)", N(0)},
        {"=YEAR(-1)", E(ErrorCode::Num)},
        {"=MONTH(\"2024-03-05\")", N(3)},
        {"=MONTH(\"x\")", E(ErrorCode::Value)},
        {"=DATE(2024,1,15)", N(45306)},
        {"=DATE(1900,1,1)", N(1)},
        {"=DATE(1900,2,28)", N(59)},
        {"=DATE(1900,2,29)", N(60)},
        {"=DATE(1900,3,1)", N(61)},
        {"=DATE(2024,13,1)", N(45658)},      // 2025-01-01
        {"=DATE(2024,1,0)", N(45291)},       // 2023-12-31
        {"=DATE(2024,3,-1)", N(45350)},      // 2024-02-28
        {"=DATE(99,1,1)", N(36161)},         // years below 1900 count from 1900
        {"=DATE(10000,1,1)", E(ErrorCode::Num)},
        {"=DATE(1899,12,31)", N(693962)},    // year 3799
        {"=DATE(9999,12,31)", N(2958465)},
        {"=TODAY()", N(45306)},
        {"=\"2024-01-15\"+1", N(45307)},
        {"=\"2024年1月15日\"+0", N(45306)},
    });
}

TEST_F(EvalTest, Dates1904) {
    // Serial 0 is now 1904-01-01 and serials are 1462 lower than in the 1900 system: 45306 becomes
    // 43844. A short year still counts from 1900, so 105 means 2005.
    book.use1904 = true;
    check({
        {"=YEAR(0)", N(1904)},
        {"=DATE(1904,1,2)", N(1)},
        {"=DATE(2024,1,15)", N(45306 - 1462)},
        {"=DAY(DATE(2024,1,15))", N(15)},
        {"=DATE(1902,1,1)", E(ErrorCode::Num)},   // 1902 is before the 1904 system starts
        {"=DATE(105,1,1)", N(36891)},             // 2005-01-01
        {"=TEXT(0,\"yyyy-mm-dd\")", T("1904-01-01")},
    });
}

// Format sections after a semicolon serve negative numbers, then zero; the negative one brings its
// own sign, hence (5) for -5. 1E+308 with two percent signs is multiplied by 10000 and leaves the
// range of a double, which gives the error, while 1E+300 must print as a 1 with 300 zeros. Day
// fractions are time: 0.75 * 24 = 18 hours.
TEST_F(EvalTest, TextFunctions) {
    check({
        {"=LEFT(\"abc\",2)", T("ab")},
        {"=LEFT(\"abc\")", T("a")},
        {"=RIGHT(\"abc\")", T("c")},
        {"=RIGHT(\"abc\",5)", T("abc")},
        {"=MID(\"单位名称\",2,2)", T("位名")},
        {"=MID(\"abc\",5,1)", T("")},
        {"=MID(\"abc\",0,1)", E(ErrorCode::Value)},
        {"=LEFT(\"a\",-1)", E(ErrorCode::Value)},
        {"=LEFT(1234.5,3)", T("123")},
        {"=LEN(\"账套\")", N(2)},
        {"=LEN(A5)", N(0)},
        {"=LEN(1/4)", N(4)},
        {"=LEN(D1)", E(ErrorCode::Div0)},
        {"=TEXT(1234.567,\"#,##0.00\")", T("1,234.57")},
        {"=TEXT(-1234.5,\"#,##0.00\")", T("-1,234.50")},
        {"=TEXT(1234567,\"#,##0\")", T("1,234,567")},
        {"=TEXT(0.5,\"0.00\")", T("0.50")},
        {"=TEXT(2.675,\"0.00\")", T("2.68")},
        {"=TEXT(5,\"00\")", T("05")},
        {"=TEXT(123,\"00\")", T("123")},
        {"=TEXT(3.5,\"0\")", T("4")},
        {"=TEXT(0,\"#,##0.00\")", T("0.00")},
        {"=TEXT(0.5,\"#.##\")", T(".5")},
        {"=TEXT(0.125,\"0%\")", T("13%")},
        {"=TEXT(45306,\"yyyy-mm-dd\")", T("2024-01-15")},
        {"=TEXT(45306,\"yyyy年m月d日\")", T("2024年1月15日")},
        {"=TEXT(45306,\"yyyy/m/d\")", T("2024/1/15")},
        {"=TEXT(45306,\"aaaa\")", T("星期一")},
        {"=TEXT(45306.75,\"hh:mm\")", T("18:00")},
        {"=TEXT(45306,\"mmm d, yyyy\")", T("Jan 15, 2024")},
        {"=TEXT(-1,\"yyyy-mm-dd\")", E(ErrorCode::Value)},
        {"=TEXT(1E+308,\"0%%\")", E(ErrorCode::Value)},
        {"=TEXT(1E+300,\"0.00\")", T(QStringLiteral("1") + QString(300, u'0') + QStringLiteral(".00"))},
        {"=TEXT(1.5,\"0.0000000000000000000000000000000000000000\")", T(QStringLiteral("1.5") + QString(39, u'0'))},
        {"=TEXT(-5,\"0;(0)\")", T("(5)")},
        {"=TEXT(0,\"0;-0;\"\"零\"\"\")", T("零")},
        {"=TEXT(\"abc\",\"0.00\")", T("abc")},
        {"=TEXT(\"12.5\",\"0.00\")", T("12.50")},
        {"=TEXT(12.5,\"General\")", T("12.5")},
        {"=TEXT(7,\"\"\"第\"\"0\"\"号\"\"\")", T("第7号")},
        {"=\"  单位名称： \"&'账套基础信息表'!C3", T("  单位名称： 某某有限公司")},
    });
}

// Without a fourth argument the lookup is approximate and takes the last key not above the one
// sought: 25 among 10, 20, 30 gives the row of 20, and 5 finds nothing. A fourth argument left
// empty counts as FALSE, an exact match. Columns are counted within the table: A2:C5 has three, so
// 4 is a bad reference and 0 a bad value.
TEST_F(EvalTest, LookupAndNames) {
    check({
        {"=VLOOKUP(\"1002\",科目设置表!A2:C5,3,FALSE)", T("银行存款")},
        {"=VLOOKUP(\"1002\",科目设置表!A2:C5,3,0)", T("银行存款")},
        {"=VLOOKUP(\"1002\",科目设置表!A2:C5,3,)", T("银行存款")},
        {"=VLOOKUP(1122,科目设置表!A2:C5,3,FALSE)", T("应收账款")},
        {"=VLOOKUP(\"1122\",科目设置表!A2:C5,3,FALSE)", E(ErrorCode::NA)},  // text does not match a number
        {"=VLOOKUP(\"10*\",科目设置表!A2:C5,3,FALSE)", T("库存现金")},
        {"=VLOOKUP(\"9999\",科目设置表!A2:C5,3,FALSE)", E(ErrorCode::NA)},
        {"=VLOOKUP(\"1002\",科目设置表!A2:C5,4,FALSE)", E(ErrorCode::Ref)},
        {"=VLOOKUP(\"1002\",科目设置表!A2:C5,0,FALSE)", E(ErrorCode::Value)},
        {"=VLOOKUP(\"1002\",科目设置表!A2:C5,2,FALSE)", N(0)},      // an empty cell shows 0
        {"=VLOOKUP(25,E1:F3,2)", T("twenty")},
        {"=VLOOKUP(30,E1:F3,2,TRUE)", T("thirty")},
        {"=VLOOKUP(5,E1:F3,2,TRUE)", E(ErrorCode::NA)},
        {"=VLOOKUP(D1,E1:F3,2,FALSE)", E(ErrorCode::Div0)},
        {"=VLOOKUP(\"1001\",kemushezhibiao,3,FALSE)", T("库存现金")},
        {"=COUNTA(kemushezhibiao)", N(8)},
        {"=COUNTA(KEMUSHEZHIBIAO)", N(8)},
        {"=nosuchname", E(ErrorCode::Name)},
        {"=SUM(nosuchname)", E(ErrorCode::Name)},
        {"=账套基础信息表!C3", T("某某有限公司")},
        {"='账套基础信息表'!C3", T("某某有限公司")},
        {"=nosheet!A1", E(ErrorCode::Ref)},
        {"=Data!#REF!", E(ErrorCode::Ref)},
    });
}

TEST_F(EvalTest, UnknownFunctionGivesNameErrorAndKeepsText) {
    const QString text = QStringLiteral("=Foo(A1, 2)+1");
    // Parsed as if in B2, so A1 lies one row up and one column left, which gives R[-1]C[-1] in the
    // other notation.
    const Formula f = Formula::parse(text, Notation::A1, 2, 2);
    ASSERT_TRUE(f.isValid()) << f.error().toStdString();
    EXPECT_TRUE(f.hasUnknownFunction());
    EXPECT_EQ(evaluate(f, CellPos{data, 2, 2}, book), E(ErrorCode::Name));
    EXPECT_EQ(f.text(), text);
    EXPECT_EQ(f.toA1(2, 2), text);
    EXPECT_EQ(f.toR1C1(2, 2), QStringLiteral("=Foo(R[-1]C[-1], 2)+1"));
    // an unknown function is not evaluated, so its arguments cannot raise errors
    EXPECT_EQ(book.eval(data, "Z50", "=IFERROR(FOO(1/0),7)"), N(7));
}

TEST_F(EvalTest, ImplicitIntersectionUsesTheFormulaRow) {
    // Row 2 crosses A1:A7 at A2, so 20 * 2 = 40.
    EXPECT_EQ(book.eval(data, "Z2", "=A1:A7*2"), N(40));
    // A range of one row is crossed by the formula's column instead: B9 meets A1:C1 at B1.
    EXPECT_EQ(book.eval(data, "B9", "=A1:C1"), T("apple"));
    // A block of several rows and columns has no single crossing cell, even though row 2 runs
    // through it.
    EXPECT_EQ(book.eval(data, "Z2", "=E1:F3"), E(ErrorCode::Value));
}

TEST_F(EvalTest, WholeColumnReadsOnlyTheUsedPart) {
    book.reads = 0;
    // Row 2 adds A2, C2 and E2: 20 + 45337 + 20 = 45377; its text cells are skipped.
    EXPECT_EQ(book.eval(data, "Z50", "=SUM(A:A)+COUNTIF(E:E,\">0\")+SUM(2:2)"), N(25 + 3 + 45377));
    EXPECT_LT(book.reads, 500);
}

// A range over a nearly empty sheet costs the cells it holds, not its area: eight such
// formulas in a 1.6 KB file once froze the window for minutes.
TEST_F(EvalTest, RangesReadOnlyTheCellsTheSheetHolds) {
    // Four cells spread far apart: the used area runs to T2000, 2000 * 20 = 40000 positions, so
    // even walking just that part would break the limit of 20 reads.
    const int far = book.addSheet(QStringLiteral("Far"));
    book.set(far, "A1", N(1));
    book.set(far, "B10", N(3));
    book.set(far, "C10", T("x"));
    book.set(far, "T2000", N(2));
    // Formed in double, as 1048576 * 16384 = 17179869184 does not fit a 32-bit int.
    const double area = double(kMaxRows) * kMaxCols;
    // An empty criterion goes on matching past the last cell of the criteria column, so T2000 is
    // added although column C ends at row 10. Far!T1999 takes the shape of A8:A9, so the empty A9
    // pairs with T2000 and gives 2.
    const struct {
        const char* formula;
        CellValue expected;
    } cases[] = {
        {"=SUM(Far!A1:XFD1048576)", N(6)},
        {"=SUM(Far!A2:XFD1048576)", N(5)},
        {"=MAX(Far!A:T)", N(3)},
        {"=COUNTA(Far!A1:XFD1048576)", N(4)},
        {"=COUNTIF(Far!A1:XFD1048576,\"\")", N(area - 4)},
        {"=COUNTIF(Far!A1:XFD1048576,\">1\")", N(2)},
        {"=AND(Far!A1:XFD1048576)", B(true)},
        {"=SUMIF(Far!C1:C3000,\"x\",Far!B1:B3000)", N(3)},
        // an empty criteria cell takes its sum cell, wherever the criteria sheet ends
        {"=SUMIF(Far!C1:C3000,\"\",Far!T1:T3000)", N(2)},
        {"=SUMIF(Far!C:C,\"\",Far!A:A)", N(1)},
        {"=SUMIF(A8:A9,\"\",Far!T1999)", N(2)},
        {"=VLOOKUP(\"x\",Far!C1:D3000,1,FALSE)", T("x")},
        {"=VLOOKUP(2,Far!T:T,1,TRUE)", N(2)},
    };
    for (const auto& c : cases) {
        book.reads = 0;
        EXPECT_EQ(book.eval(data, "Z50", QString::fromUtf8(c.formula)), c.expected) << c.formula;
        EXPECT_LT(book.reads, 20) << c.formula;
    }
}

TEST_F(EvalTest, InvalidFormulaEvaluatesToNameError) {
    // The closing bracket is missing. Parsing still returns a Formula, and evaluating it gives an
    // error value instead of throwing.
    const Formula f = Formula::parse(QStringLiteral("=SUM(A1"), Notation::A1);
    EXPECT_FALSE(f.isValid());
    EXPECT_EQ(evaluate(f, CellPos{data, 1, 1}, book), E(ErrorCode::Name));
}

} // namespace
