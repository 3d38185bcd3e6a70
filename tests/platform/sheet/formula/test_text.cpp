// Parsing, notation conversion and the reference rewrites for copy, insert/delete and rename.

#include "test_book.h"

#include <gtest/gtest.h>

#include "platform/vb/decimal.h"

#include <cmath>
#include <iomanip>
#include <random>

using namespace ftest;

namespace {

// Row and col are the cell that holds the formula, without which relative references cannot be
// converted. For "=A$1+$A1" in C3, column A is two to the left and row 1 two above, giving
// R1C[-2]+R[-2]C1.
struct ConvCase {
    const char* a1;
    int row, col;
    const char* r1c1;
};

TEST(FormulaText, A1AndR1C1RoundTrip) {
    // Besides plain cells, the cases cover whole rows and columns (B:B seen from column B is a
    // bare C), the sheet's last cell, quoted sheet names, and text inside string literals, which
    // must come through unchanged. Spaces and redundant parentheses stay as typed.
    const ConvCase cases[] = {
        {"=A1", 1, 1, "=RC"},
        {"=$A$1", 5, 5, "=R1C1"},
        {"=A$1+$A1", 3, 3, "=R1C[-2]+R[-2]C1"},
        {"=SUM(D5:D9)", 10, 4, "=SUM(R[-5]C:R[-1]C)"},
        {"=SUM(D2:D10)", 12, 4, "=SUM(R[-10]C:R[-2]C)"},
        {"=COUNTIF(E2:E10,\">0\")+COUNTIF(E2:E10,\"<0\")", 12, 5,
         "=COUNTIF(R[-10]C:R[-2]C,\">0\")+COUNTIF(R[-10]C:R[-2]C,\"<0\")"},
        {"=-ABS(A5)", 5, 7, "=-ABS(RC[-6])"},
        {"=(A11) + 1", 12, 1, "=(R[-1]C) + 1"},
        {"=IF(OR(MONTH(A4)<>MONTH(A3),B4<>B3)=TRUE,U3*-1,U3)", 4, 21,
         "=IF(OR(MONTH(RC[-20])<>MONTH(R[-1]C[-20]),RC[-19]<>R[-1]C[-19])=TRUE,R[-1]C*-1,R[-1]C)"},
        {"=\"  单位名称： \"&账套基础信息表!C3", 2, 1, "=\"  单位名称： \"&账套基础信息表!R[1]C[2]"},
        {"='账套基础信息表'!C3", 2, 1, "='账套基础信息表'!R[1]C[2]"},
        {"=科目设置表!$A$2:$O$5000", 1, 1, "=科目设置表!R2C1:R5000C15"},
        {"=SUM(A:C)", 1, 2, "=SUM(C[-1]:C[1])"},
        {"=SUM($A:$A)", 1, 2, "=SUM(C1)"},
        {"=SUM(3:5)", 1, 1, "=SUM(R[2]:R[4])"},
        {"=SUM($3:$5)", 1, 1, "=SUM(R3:R5)"},
        {"=SUM(B:B)", 1, 2, "=SUM(C)"},
        {"=SUM(4:4)", 4, 1, "=SUM(R)"},
        {"=XFD1048576", 1, 1, "=R[1048575]C[16383]"},
        {"='It''s'!A1&\"x\"\"A1\"", 1, 1, "='It''s'!RC&\"x\"\"A1\""},
        {"=kemushezhibiao", 1, 1, "=kemushezhibiao"},
        {"=Sheet1!#REF!+#N/A", 1, 1, "=Sheet1!#REF!+#N/A"},
    };
    // Each pair is checked along two paths, the direct text conversion and a parse followed by
    // printing, which must agree to the character.
    for (const ConvCase& c : cases) {
        const QString a1 = QString::fromUtf8(c.a1), rc = QString::fromUtf8(c.r1c1);
        QString err;
        EXPECT_EQ(convertNotation(a1, Notation::A1, Notation::R1C1, c.row, c.col, &err), rc) << c.a1;
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        EXPECT_EQ(convertNotation(rc, Notation::R1C1, Notation::A1, c.row, c.col), a1) << c.r1c1;
        const Formula f = Formula::parse(a1, Notation::A1, c.row, c.col);
        EXPECT_TRUE(f.isValid()) << c.a1 << " " << f.error().toStdString();
        EXPECT_EQ(f.toR1C1(c.row, c.col), rc);
        EXPECT_EQ(f.toA1(c.row, c.col), a1);
        // No cell is given, as R1C1 text already states its offsets; the cell matters only when
        // the formula is printed as A1.
        const Formula g = Formula::parse(rc, Notation::R1C1);
        EXPECT_TRUE(g.isValid()) << c.r1c1 << " " << g.error().toStdString();
        EXPECT_EQ(g.toA1(c.row, c.col), a1);
    }
}

// A parsed formula keeps relative references as offsets. Parsed at U4 and printed at U7, its rows
// all move down by three: A4 becomes A7 and U3 becomes U6.
TEST(FormulaText, ParsedFormulaMovesWithItsCell) {
    const Formula f = Formula::parse(QStringLiteral("=IF(OR(MONTH(A4)<>MONTH(A3),B4<>B3)=TRUE,U3*-1,U3)"),
                                     Notation::A1, 4, 21);
    EXPECT_EQ(f.toA1(7, 21), QStringLiteral("=IF(OR(MONTH(A7)<>MONTH(A6),B7<>B6)=TRUE,U6*-1,U6)"));
    const Formula g = Formula::parse(QStringLiteral("=SUM(R[-5]C:R[-1]C)"), Notation::R1C1);
    // From B20, five rows up to one row up is B15:B19.
    EXPECT_EQ(g.toA1(20, 2), QStringLiteral("=SUM(B15:B19)"));
    EXPECT_EQ(g.toA1(3, 2), QStringLiteral("=SUM(#REF!)"));   // would reach above row 1
}

TEST(FormulaText, ReadsR1C1Forms) {
    // Each text must give exactly one reference. An area counts as one, letters may be lower case,
    // a bare R or C is the whole current row or column, and C1:C3 inside COUNT means columns 1 to
    // 3. The C that begins COUNT must not be taken for a reference.
    const char* ok[] = {"=R[-5]C:R[-1]C", "=RC[-6]", "=R2C1:R5000C15", "=账套基础信息表!R[1]C[2]", "=r1c1",
                        "=R", "=C", "=R[1]", "=C[-1]:C[1]", "=ROUND(RC,2)", "=COUNT(C1:C3)"};
    for (const char* t : ok) {
        const Formula f = Formula::parse(QString::fromUtf8(t), Notation::R1C1);
        EXPECT_TRUE(f.isValid()) << t << " " << f.error().toStdString();
        EXPECT_EQ(f.references().size(), 1u) << t;
    }
    const Formula f = Formula::parse(QStringLiteral("=SUM(R2C1:R5000C15)"), Notation::R1C1);
    ASSERT_EQ(f.references().size(), 1u);
    const Ref& r = f.references()[0];
    EXPECT_EQ(r.kind, Ref::Kind::Area);
    // A coordinate is a number plus an absolute flag. With the flag set, the number is the row or
    // column itself; without it, an offset from the formula's cell.
    EXPECT_EQ(r.row1, (RefCoord{2, true}));
    EXPECT_EQ(r.col2, (RefCoord{15, true}));
}

TEST(FormulaText, SyntaxErrorsNameWhatAndWhere) {
    struct Bad {
        const char* text;
        const char* part; // a piece of the message
    } cases[] = {
        {"=SUM(A1", "缺少右括号"},
        {"=1+", "缺少运算对象"},
        {"=\"abc", "双引号"},
        {"=A1)", "多余的右括号"},
        {"=A1 B1", "多余的内容"},
        {"=ABS()", "参数个数"},
        {"=ROUND(1)", "参数个数"},
        {"={1,2}", "数组常量"},
        {"='Sheet1", "单引号"},
        {"=1E", "指数"},
        {"=1;2", "无法识别的字符"},
        {"=", "公式为空"},
        {"=*2", "运算符"},
        {"=$A", "单元格引用"},
    };
    // The message must contain both the cause and the wording that gives the character position,
    // and a refused formula still hands back the text it was given.
    for (const Bad& b : cases) {
        const Formula f = Formula::parse(QString::fromUtf8(b.text), Notation::A1);
        EXPECT_FALSE(f.isValid()) << b.text;
        EXPECT_TRUE(f.error().contains(QString::fromUtf8(b.part))) << b.text << ": " << f.error().toStdString();
        EXPECT_TRUE(f.error().contains(QStringLiteral("个字符处"))) << f.error().toStdString();
        EXPECT_EQ(f.text(), QString::fromUtf8(b.text));
    }
    // Deep nesting is refused, not a stack overflow.
    const QString deep = u'=' + QString(5000, u'(') + u'1' + QString(5000, u')');
    // Three kinds of nesting are tried, each of which could exhaust the stack on its own: brackets
    // here, then repeated prefix minus, then repeated postfix percent.
    EXPECT_FALSE(Formula::parse(deep, Notation::A1).isValid());
    const QString deepMinus = u'=' + QString(5000, u'-') + u'1';
    EXPECT_FALSE(Formula::parse(deepMinus, Notation::A1).isValid());
    const QString percents = QStringLiteral("=1") + QString(3000, u'%');
    EXPECT_FALSE(Formula::parse(percents, Notation::A1).isValid());
    QString chain = QStringLiteral("=1");
    // The refusal must not catch long ordinary sums. With 999 additions this one has to parse and
    // evaluate to 1000.
    for (int i = 0; i < 999; ++i) chain += QStringLiteral("+1");
    const Formula longChain = Formula::parse(chain, Notation::A1);
    ASSERT_TRUE(longChain.isValid()) << longChain.error().toStdString();
    TestBook book;
    book.addSheet(QStringLiteral("S"));
    EXPECT_EQ(evaluate(longChain, CellPos{0, 1, 1}, book), N(1000));
    // The text is far past the length limit, and the message has to state that limit.
    const Formula tooLong = Formula::parse(u'=' + QString(9000, u'1'), Notation::A1);
    EXPECT_FALSE(tooLong.isValid());
    EXPECT_TRUE(tooLong.error().contains(QStringLiteral("8192"))) << tooLong.error().toStdString();
}

// The length limit is the A1 text's (files and typing hold A1): a formula within it reads
// back from its R1C1 text too, which may be ten times as long; beyond it, A1 text is refused.
TEST(FormulaText, TheLengthLimitIsTheA1TextsAndItsR1C1FormReadsBack) {
    // (sums of eight, so that the chain of '+' stays within the evaluator's depth)
    QStringList sums, eights;
    // One sum is 18 characters, so 400 of them with 399 plus signs make 7599, within the limit. In
    // R1C1 the far corner of the area turns into long offsets and pushes the text past it.
    for (int i = 0; i < 400; ++i) sums << QStringLiteral("SUM(A1:XFD1048576)");
    // One group is 28 characters, so 280 of them with 279 plus signs make 8119. From the last cell
    // each A1 turns into R[-1048575]C[-16383], 20 characters instead of 2, which is the tenfold
    // growth.
    for (int i = 0; i < 280; ++i) eights << QStringLiteral("SUM(A1,A1,A1,A1,A1,A1,A1,A1)");
    const struct { const char* what; QString text; int row, col; } cases[] = {
        {"400 sums over the sheet", sums.join(u'+'), 5, 3},
        {"A1 from the sheet's last cell, nearly as long as a formula may be", eights.join(u'+'), kMaxRows, kMaxCols},
    };
    for (const auto& c : cases) {
        // This check and the one on the R1C1 length below guard the test's own premise: if the A1
        // text were too long or the R1C1 text short enough, the round trip would prove nothing
        // about the limit.
        ASSERT_LE(c.text.size(), kMaxFormulaLength) << c.what;
        const Formula a1 = Formula::parse(c.text, Notation::A1, c.row, c.col);
        ASSERT_TRUE(a1.isValid()) << c.what << ": " << a1.error().toStdString();
        const QString r1c1 = a1.toR1C1(c.row, c.col);
        EXPECT_GT(r1c1.size(), kMaxFormulaLength) << c.what;
        const Formula back = Formula::parse(r1c1, Notation::R1C1, c.row, c.col);
        ASSERT_TRUE(back.isValid()) << c.what << ": " << back.error().toStdString();
        // The texts carry no leading '=' and are expected back without one.
        EXPECT_EQ(back.toA1(c.row, c.col), c.text) << c.what;
    }
    // one character more is refused, the '=' not counted
    QString longest = QStringLiteral("=\"\"");
    while (longest.size() - 1 + 253 <= kMaxFormulaLength) longest += u'&' + (u'"' + QString(250, u'a') + u'"');
    // Fills the gap exactly, with 3 taken off for the ampersand and the two quotes. At a limit of
    // 8192, 32 pieces of 253 characters bring the count to 8098, so 94 are left and the last
    // literal gets 91 letters.
    longest += u'&' + (u'"' + QString(kMaxFormulaLength - (longest.size() - 1) - 3, u'a') + u'"');
    ASSERT_EQ(longest.size() - 1, kMaxFormulaLength);
    EXPECT_TRUE(Formula::parse(longest, Notation::A1).isValid());
    // A trailing space changes nothing in the formula's meaning but counts towards its length.
    const Formula over = Formula::parse(longest + u' ', Notation::A1);
    EXPECT_FALSE(over.isValid());
    EXPECT_TRUE(over.error().contains(QStringLiteral("8192"))) << over.error().toStdString();
    // R1C1 text has a ceiling too: one character over ten times the A1 limit is refused.
    EXPECT_FALSE(Formula::parse(QString(10 * kMaxFormulaLength + 1, u'1'), Notation::R1C1).isValid());
}

// A name that is a reference in the other notation cannot exist: the formula is refused
// instead of reading a cell once its text is converted (the engine shares formulas by their
// R1C1 text, so =R2C3 typed in A1 used to give the value of C2 instead of #NAME?).
TEST(FormulaText, NamesThatAreReferencesInTheOtherNotationAreRefused) {
    const struct {
        const char* text;
        Notation notation;
    } cases[] = {
        {"=C", Notation::A1},          {"=r", Notation::A1},          {"=RC+1", Notation::A1},
        {"=R2C3", Notation::A1},       {"=C10+C11+2-C-C13", Notation::A1}, {"=SUM(Data!RC)", Notation::A1},
        {"=A1", Notation::R1C1},       {"=xfd7*2", Notation::R1C1},   {"='my sheet'!B2", Notation::R1C1},
    };
    TestBook book;
    const int s = book.addSheet(QStringLiteral("Data"));
    // C2 is what R2C3 points to. If the text were read as a reference after all, the evaluation
    // below would give 7 and not the name error.
    book.set(s, "C2", N(7));
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const Formula f = Formula::parse(text, c.notation, 3, 3);
        EXPECT_FALSE(f.isValid()) << c.text;
        EXPECT_TRUE(f.error().contains(QStringLiteral("会被读作单元格引用"))) << c.text << ": " << f.error().toStdString();
        // The same text also goes through the cache, which hands back a formula even for refused
        // text; evaluating that one must give the name error.
        const auto shared = book.cache.get(text, c.notation, 3, 3);
        EXPECT_EQ(evaluate(*shared, CellPos{s, 3, 3}, book), E(ErrorCode::Name)) << c.text;
    }
    // names that are no reference in either notation stay names
    for (const char* name : {"=RC1X", "=C_2", "=R1C1.a", "=kemushezhibiao", "=CR", "=RCX"}) {
        const Formula f = Formula::parse(QString::fromUtf8(name), Notation::A1, 3, 3);
        EXPECT_TRUE(f.isValid()) << name << ": " << f.error().toStdString();
        // Exactly one name shows that the text was taken whole and not split into a reference and
        // a remainder.
        EXPECT_EQ(f.names().size(), 1u) << name;
    }
}

TEST(FormulaText, ReferencesAndNames) {
    // References and names are collected separately, each in the order of the text. A sheet prefix
    // is a field of its own on a reference, but stays part of the string for a name such as
    // Sheet3!y.
    const Formula f = Formula::parse(QStringLiteral("=SUM(A1:B2,Sheet2!C3)+x+Sheet3!y+Z:Z"), Notation::A1, 5, 5);
    ASSERT_TRUE(f.isValid()) << f.error().toStdString();
    ASSERT_EQ(f.references().size(), 3u);
    EXPECT_EQ(f.references()[0].kind, Ref::Kind::Area);
    // Row 1 seen from a formula in row 5 is the offset -4.
    EXPECT_EQ(f.references()[0].row1, (RefCoord{-4, false}));
    EXPECT_TRUE(f.references()[1].hasSheet);
    EXPECT_EQ(f.references()[1].sheet, QStringLiteral("Sheet2"));
    EXPECT_EQ(f.references()[2].kind, Ref::Kind::Cols);
    EXPECT_EQ(f.names(), (std::vector<QString>{QStringLiteral("x"), QStringLiteral("Sheet3!y")}));
}

// Row and col are the cell copied from, and dRow and dCol the distance to the copy.
struct TranslateCase {
    const char* text;
    int row, col, dRow, dCol;
    const char* expected;
};

TEST(FormulaText, TranslateForCopy) {
    // Relative parts move and those marked with $ stay, so one down and one right turns A1, $B$2,
    // A$3 and $C4 into B2, $B$2, B$3 and $C5. A reference pushed over an edge of the sheet becomes
    // #REF!, and a range does so as a whole even if just one end leaves. Whole columns follow the
    // column distance alone, whole rows the row distance.
    const TranslateCase cases[] = {
        {"=A1+$B$2+A$3+$C4", 5, 5, 1, 1, "=B2+$B$2+B$3+$C5"},
        {"=SUM(A1:A3)", 5, 5, -1, 0, "=SUM(#REF!)"},
        {"=SUM(A2:A3)", 5, 5, -1, 0, "=SUM(A1:A2)"},
        {"=Sheet2!A1 + 1", 5, 5, 2, 0, "=Sheet2!A3 + 1"},
        {"=A:A", 5, 5, 3, 1, "=B:B"},
        {"=1:1", 5, 5, 1, 3, "=2:2"},
        {"=$1:$1", 5, 5, 1, 3, "=$1:$1"},
        {"=XFD1", 5, 5, 0, 1, "=#REF!"},
        {"=A1048576", 5, 5, 1, 0, "=#REF!"},
        {"=\"A1\"&A1", 1, 1, 1, 0, "=\"A1\"&A2"},
        {"=IF(OR(MONTH(A4)<>MONTH(A3),B4<>B3)=TRUE,U3*-1,U3)", 4, 21, 1, 0,
         "=IF(OR(MONTH(A5)<>MONTH(A4),B5<>B4)=TRUE,U4*-1,U4)"},
    };
    for (const TranslateCase& c : cases)
        EXPECT_EQ(translateFormula(QString::fromUtf8(c.text), Notation::A1, c.row, c.col, c.dRow, c.dCol),
                  QString::fromUtf8(c.expected))
            << c.text;
    // R1C1 text is the same wherever it is copied, unless it leaves the sheet.
    EXPECT_EQ(translateFormula(QStringLiteral("=R[-1]C+R1C1"), Notation::R1C1, 5, 5, 3, 3),
              QStringLiteral("=R[-1]C+R1C1"));
    // The formula in A2 reads A1; copied one row up it would need row 0.
    EXPECT_EQ(translateFormula(QStringLiteral("=R[-1]C"), Notation::R1C1, 2, 1, -1, 0), QStringLiteral("=#REF!"));
}

// The text walk that spots a formula filled down a column: rows shift by the step, absolute
// rows stay, anything else (digits of a function name, a literal, other characters) differs.
TEST(FormulaText, RowShiftedCopies) {
    // Numbers are compared by value because their width can change, as from A99 to A102 with a
    // step of 3. A false result does not mean the formulas differ in effect: the LOG10 pair is a
    // true fill-down that the walk declines to recognise. A number too large to be a row, such as
    // 12345678, is declined as well.
    struct { const char16_t* prev; const char16_t* cur; int dr; bool copy; } cases[] = {
        {u"=IF(OR(MONTH(A4)<>MONTH(A3),B4<>B3)=TRUE,U3*-1,U3)", u"=IF(OR(MONTH(A5)<>MONTH(A4),B5<>B4)=TRUE,U4*-1,U4)", 1, true},
        {u"=A9+$B$2", u"=A10+$B$2", 1, true},
        {u"=A99+B1", u"=A102+B4", 3, true},
        {u"=A9+$B$2", u"=A10+$B$3", 1, false},
        {u"=A9+1", u"=A10+2", 1, false},
        {u"=LOG10(A1)", u"=LOG10(A2)", 1, false},
        {u"=\"A1\"&A1", u"=\"A2\"&A2", 1, false},
        {u"=A12345678", u"=A12345679", 1, false},
        // digits beyond ASCII count by their value, as they always did
        {u"=A\uFF13", u"=A4", 1, true},
        {u"=A\u0663", u"=A\u0664", 1, true},
        {u"=A\u0663", u"=A3", 1, false},
        {u"=B2", u"=B2", 0, true},
        {u"=B2", u"=B2+", 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isRowShiftedCopy(QString::fromUtf16(c.prev), QString::fromUtf16(c.cur), c.dr), c.copy)
            << QString::fromUtf16(c.prev).toStdString() << " / " << QString::fromUtf16(c.cur).toStdString();
}

// One text translated from different places, in either notation, between texts that do
// not lex: each result is that of the text at its own place.
TEST(FormulaText, TranslateOneTextFromManyPlaces) {
    // The string literal is not closed, so the text cannot be split into tokens.
    const QString bad = QStringLiteral("=A1+\"open");
    // The order of the cases matters. The same text comes back at another cell, with another step
    // and after failures, so anything carried over from an earlier call would show up as a wrong
    // result. The first case is repeated at the end for the same reason.
    struct { QString text; Notation notation; int row, col, dRow, dCol; QString expected; } cases[] = {
        {QStringLiteral("=A1+$B$2"), Notation::A1, 5, 5, 1, 0, QStringLiteral("=A2+$B$2")},
        {QStringLiteral("=A1+$B$2"), Notation::A1, 1, 1, 2, 1, QStringLiteral("=B3+$B$2")},
        {bad, Notation::A1, 1, 1, 1, 0, bad},
        {bad, Notation::A1, 1, 1, 1, 0, bad},
        {QStringLiteral("=A1+$B$2"), Notation::A1, 1, 1, 2, 1, QStringLiteral("=B3+$B$2")},
        {QStringLiteral("=A1+$B$2"), Notation::A1, 1, 1, -1, 0, QStringLiteral("=#REF!+$B$2")},
        {QStringLiteral("=R[-1]C"), Notation::R1C1, 2, 1, -1, 0, QStringLiteral("=#REF!")},
        {QStringLiteral("=R[-1]C"), Notation::R1C1, 5, 1, -1, 0, QStringLiteral("=R[-1]C")},
        {QStringLiteral("=R[-1]C"), Notation::A1, 5, 1, 1, 0, QStringLiteral("=R[-1]C")},   // no A1 text: kept
        {QStringLiteral("=A1+$B$2"), Notation::A1, 5, 5, 1, 0, QStringLiteral("=A2+$B$2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " at " + std::to_string(c.row) + "," + std::to_string(c.col));
        QString err;
        EXPECT_EQ(translateFormula(c.text, c.notation, c.row, c.col, c.dRow, c.dCol, &err), c.expected);
        // An error is expected for the unclosed string and for bracketed R1C1 text passed as A1. A
        // reference that leaves the sheet is not an error: it gives #REF! in the result and leaves
        // the message empty.
        EXPECT_EQ(err.isEmpty(), c.text != bad && (c.notation == Notation::R1C1 || !c.text.startsWith(QStringLiteral("=R["))));
    }
}

// Row and col are the formula's cell before the edit, and formulaSheet is the sheet that its
// references without a prefix belong to. With rows false, at and count are columns.
struct EditCase {
    const char* text;
    const char* formulaSheet;
    int row, col;
    const char* editSheet;
    bool rows;
    int at, count;
    bool insert;
    const char* expected;
};

TEST(FormulaText, AdjustForInsertAndDelete) {
    // Inserting two rows at 5 moves row 5 itself to 7. A range end pushed past the bottom is held
    // at the last row, while a single cell pushed past it becomes #REF!. When rows 5 and 6 are
    // deleted, a range shrinks to its surviving cells: A6:A9 becomes A5:A7, A2:A5 becomes A2:A4,
    // and A5:A6 has none left. In R1C1, inserting two rows at 7 moves the formula from row 10 to
    // 12 and its range from rows 5-9 to 5-11, hence R[-7] to R[-1].
    const EditCase cases[] = {
        // two rows inserted at row 5 of S; the formula sits at J20 of S
        {"=A3", "S", 20, 10, "S", true, 5, 2, true, "=A3"},
        {"=A5", "S", 20, 10, "S", true, 5, 2, true, "=A7"},
        {"=A4:A6", "S", 20, 10, "S", true, 5, 2, true, "=A4:A8"},     // spanning range grows
        {"=A5:A6", "S", 20, 10, "S", true, 5, 2, true, "=A7:A8"},
        {"=A1:A4", "S", 20, 10, "S", true, 5, 2, true, "=A1:A4"},
        {"=$A$10", "S", 20, 10, "S", true, 5, 2, true, "=$A$12"},
        {"=A:A", "S", 20, 10, "S", true, 5, 2, true, "=A:A"},
        {"=3:6", "S", 20, 10, "S", true, 5, 2, true, "=3:8"},
        {"=Other!A10", "S", 20, 10, "S", true, 5, 2, true, "=Other!A10"},
        {"=A1:A1048576", "S", 20, 10, "S", true, 5, 2, true, "=A1:A1048576"},
        {"=A1048575", "S", 20, 10, "S", true, 5, 2, true, "=#REF!"},
        // rows 5 and 6 deleted
        {"=A5", "S", 20, 10, "S", true, 5, 2, false, "=#REF!"},
        {"=A7", "S", 20, 10, "S", true, 5, 2, false, "=A5"},
        {"=A4", "S", 20, 10, "S", true, 5, 2, false, "=A4"},
        {"=A3:A10", "S", 20, 10, "S", true, 5, 2, false, "=A3:A8"},
        {"=A5:A6", "S", 20, 10, "S", true, 5, 2, false, "=#REF!"},
        {"=A6:A9", "S", 20, 10, "S", true, 5, 2, false, "=A5:A7"},
        {"=A2:A5", "S", 20, 10, "S", true, 5, 2, false, "=A2:A4"},
        {"=SUM(A1, A6)", "S", 20, 10, "S", true, 5, 2, false, "=SUM(A1, #REF!)"},
        {"=5:6", "S", 20, 10, "S", true, 5, 2, false, "=#REF!"},
        {"=s!A9", "S", 20, 10, "S", true, 5, 2, false, "=s!A7"},      // sheet names match without case
        // columns
        {"=A1+B1+C1", "S", 20, 10, "S", false, 2, 1, true, "=A1+C1+D1"},
        {"=A:C", "S", 20, 10, "S", false, 2, 1, true, "=A:D"},
        {"=1:1", "S", 20, 10, "S", false, 2, 1, true, "=1:1"},
        {"=A1:C1", "S", 20, 10, "S", false, 2, 1, false, "=A1:B1"},
        {"=B:B", "S", 20, 10, "S", false, 2, 1, false, "=#REF!"},
        {"=$D$1", "S", 20, 10, "S", false, 2, 1, false, "=$C$1"},
        // a formula on another sheet follows the edited sheet's cells
        {"=S!A5+A5", "T", 3, 3, "S", true, 5, 2, true, "=S!A7+A5"},
        {"='账套基础信息表'!C3", "凭证表", 2, 1, "账套基础信息表", true, 1, 1, true, "='账套基础信息表'!C4"},
        // R1C1: the formula cell moves too, so relative text changes only where the gap changes
        {"=SUM(R[-5]C:R[-1]C)", "S", 10, 1, "S", true, 7, 2, true, "=SUM(R[-7]C:R[-1]C)"},
        {"=SUM(R[-5]C:R[-1]C)", "S", 10, 1, "S", true, 1, 2, true, "=SUM(R[-5]C:R[-1]C)"},
        {"=SUM(R[-5]C:R[-1]C)", "S", 10, 1, "S", true, 12, 2, true, "=SUM(R[-5]C:R[-1]C)"},
        {"=SUM(R[-5]C:R[-1]C)", "S", 10, 1, "S", true, 6, 2, false, "=SUM(R[-3]C:R[-1]C)"},
        {"=R1C1", "S", 10, 1, "S", true, 1, 1, true, "=R2C1"},
        {"=R[-1]C", "T", 10, 1, "S", true, 1, 1, true, "=R[-1]C"},
    };
    for (const EditCase& c : cases) {
        StructuralEdit e;
        e.sheet = QString::fromUtf8(c.editSheet);
        e.axis = c.rows ? StructuralEdit::Axis::Rows : StructuralEdit::Axis::Cols;
        e.at = c.at;
        e.count = c.count;
        e.insert = c.insert;
        const QString text = QString::fromUtf8(c.text);
        // The notation is worked out from the text, not stored in the case. A new R1C1 case needs
        // a bracket or must start with =R1C1, or it will be read as A1.
        const Notation n = text.contains(u'[') || text.startsWith(QStringLiteral("=R1C1")) ? Notation::R1C1 : Notation::A1;
        EXPECT_EQ(adjustFormulaForEdit(text, n, QString::fromUtf8(c.formulaSheet), c.row, c.col, e),
                  QString::fromUtf8(c.expected))
            << c.text << (c.insert ? " insert " : " delete ") << c.count << " at " << c.at;
    }
}

TEST(FormulaText, MovedPosition) {
    // The edit deletes rows 5 and 6 of S.
    StructuralEdit e{QStringLiteral("S"), StructuralEdit::Axis::Rows, 5, 2, false};
    int r = 6, c = 1;
    // Row 6 is among the deleted ones, so the position has nowhere to go and the call returns
    // false. The row is set afresh before each later call because the result is written through
    // the pointers.
    EXPECT_FALSE(movedPosition(e, &r, &c));
    r = 7;
    EXPECT_TRUE(movedPosition(e, &r, &c));
    EXPECT_EQ(r, 5);
    // The same edit turned into an insertion: the row at the insertion point moves down as well,
    // from 5 to 7.
    e.insert = true;
    r = 5;
    EXPECT_TRUE(movedPosition(e, &r, &c));
    EXPECT_EQ(r, 7);
}

TEST(FormulaText, RenameSheet) {
    // The old name must match with or without quotes and in another letter case, and also before a
    // defined name or #REF!. Sheet10 merely begins with it and stays, as does A1, which has no
    // prefix. The new name contains a space, so it is written in quotes each time.
    const QString text = QStringLiteral("=Sheet1!A1+'Sheet1'!B2:C3+Sheet10!A1+sheet1!myName+Sheet1!#REF!+A1");
    EXPECT_EQ(renameSheetInFormula(text, Notation::A1, QStringLiteral("Sheet1"), QStringLiteral("My Sheet")),
              QStringLiteral("='My Sheet'!A1+'My Sheet'!B2:C3+Sheet10!A1+'My Sheet'!myName+'My Sheet'!#REF!+A1"));
    // The reverse case: the quotes go when the new name does not need them, and the R1C1 offsets
    // are untouched.
    EXPECT_EQ(renameSheetInFormula(QStringLiteral("='Old Name'!R[1]C[2]"), Notation::R1C1, QStringLiteral("old name"),
                                   QStringLiteral("账套基础信息表")),
              QStringLiteral("=账套基础信息表!R[1]C[2]"));
}

TEST(FormulaText, QuoteSheetName) {
    // Quotes are needed where the bare name would read as something else: a cell in either
    // notation, a number, TRUE, or an expression such as a-b. XFE1 stays bare because the last
    // column is XFD, so it is no cell. An apostrophe inside the name is doubled.
    const std::pair<const char*, const char*> cases[] = {
        {"数据", "数据"},       {"Sheet1", "Sheet1"}, {"A1", "'A1'"},        {"R1C1", "'R1C1'"},
        {"RC", "'RC'"},         {"It's", "'It''s'"},  {"My Sheet", "'My Sheet'"}, {"2024", "'2024'"},
        {"a-b", "'a-b'"},       {"TRUE", "'TRUE'"},   {"XFE1", "XFE1"},
    };
    for (const auto& [name, quoted] : cases)
        EXPECT_EQ(quoteSheetName(QString::fromUtf8(name)), QString::fromUtf8(quoted)) << name;
}

TEST(FormulaText, UnlexableTextIsLeftAlone) {
    QString err;
    const QString bad = QStringLiteral("=A1+\"open");
    // A1 before the unclosed string could be shifted, but the text must come back whole and
    // unchanged, with the message set.
    EXPECT_EQ(translateFormula(bad, Notation::A1, 1, 1, 1, 0, &err), bad);
    EXPECT_FALSE(err.isEmpty());
}

TEST(FormulaText, CacheSharesFilledDownFormulas) {
    FormulaCache cache;
    std::shared_ptr<const Formula> first;
    for (int row = 4; row < 1004; ++row) {
        const QString a1 = QStringLiteral("=IF(OR(MONTH(A%1)<>MONTH(A%2),B%1<>B%2)=TRUE,U%2*-1,U%2)").arg(row).arg(row - 1);
        auto f = cache.get(a1, Notation::A1, row, 21);
        if (!first) first = f;
        // The very same object is expected, not just an equal one. Holding the first pointer keeps
        // that object alive, so its address cannot be reused by a later formula.
        EXPECT_EQ(f.get(), first.get());
        if (row == 500) {
            // The shared formula has no row of its own, so printing it for row 500 must restore
            // the text typed there.
            EXPECT_EQ(f->toA1(row, 21), a1);
        }
    }
    EXPECT_EQ(cache.size(), 1);
}

TEST(FormulaText, NumberTextHelpers) {
    // Column letters have no zero, so Z (26) is followed by AA (27). XFD is 24*676 + 6*26 + 4 =
    // 16384.
    EXPECT_EQ(columnLetters(1), QStringLiteral("A"));
    EXPECT_EQ(columnLetters(26), QStringLiteral("Z"));
    EXPECT_EQ(columnLetters(27), QStringLiteral("AA"));
    EXPECT_EQ(columnLetters(16384), QStringLiteral("XFD"));
    // Dates become day serials and times fractions of a day, so 12:00 is 0.5. 29 February 1900 did
    // not exist, but spreadsheet serials count it as day 60, so it must be accepted.
    const std::pair<const char*, double> nums[] = {
        {" 12 ", 12}, {"1,234.5", 1234.5}, {"-3", -3}, {"+4", 4}, {"50%", 0.5}, {"1E3", 1000}, {".5", 0.5},
        {"2024-01-15", 45306}, {"2024/1/15", 45306}, {"1900-2-29", 60}, {"12:00", 0.5}};
    for (const auto& [t, v] : nums) {
        // None of the expected values is -1, so a call that reports success without writing a
        // result is caught.
        double x = -1;
        EXPECT_TRUE(parseNumberText(QString::fromUtf8(t), &x)) << t;
        EXPECT_DOUBLE_EQ(x, v) << t;
    }
    // Text is refused as a whole if part of it does not fit, as with 12abc, a trailing comma or an
    // exponent without digits. 30 February is refused, and so are full-width digits.
    for (const char* t : {"", "abc", "inf", "nan", "1e", "2024-02-30", "1,2,", "--1", "12abc", "１２"}) {
        double x;
        EXPECT_FALSE(parseNumberText(QString::fromUtf8(t), &x)) << t;
    }
    // At most 15 significant digits are shown, which turns 0.1 + 0.2 into 0.3 and rounds a
    // 16-digit integer in exponent form. Negative zero loses its sign.
    const std::pair<double, const char*> general[] = {
        {0, "0"}, {-0.0, "0"}, {1, "1"}, {-1.5, "-1.5"}, {1e15, "1E+15"}, {123456789012345, "123456789012345"},
        {1234567890123456, "1.23456789012346E+15"}, {0.1 + 0.2, "0.3"}, {1e-10, "1E-10"}, {0.001, "0.001"},
        {2.5e-5, "0.000025"}};
    for (const auto& [v, t] : general) EXPECT_EQ(formatGeneral(v), QString::fromUtf8(t)) << v;
}

// Rounding half away from zero gives what the decimal form gives, whichever way it is worked
// out: halves written in binary a little off, amounts of every size, negatives, tiny values
// that round to zero, digits beyond the 15 a double shows, and negative places.
TEST(FormulaText, RoundHalfAwayEqualsTheDecimalForm) {
    // The decimal routine serves as the reference that roundHalfAway must match.
    auto decimal = [](double v, int d) { return vb::roundToDigits(v, d, vb::Rounding::HalfAwayFromZero); };
    // 2.675 and 1.005 are stored slightly below the half they appear to be, so rounding by plain
    // binary scaling can go either way. The long literals are amounts whose error shows at the
    // 16th or 17th digit.
    const double edges[] = {0.125, 2.675, 1.005, 1.015, -2.675, 0.5, -0.5, 1e-9, -1e-9, 4469.5, 12884.110000000001,
                            1341.3099999999999, 0.30000000000000004, 99999999999.995, 123456789012.345, 1e15 + 0.3, 0};
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 rng(7);
    std::vector<double> values(std::begin(edges), std::end(edges));
    for (int i = 0; i < 20000; ++i) {
        // The subtraction is unsigned and wraps for small draws; the cast to a signed type turns
        // it back into a negative. The result lies between -1000000000 and 1000000000.
        const double cents = double(std::int64_t(rng() % 2000000001) - 1000000000);
        values.push_back(cents / 100);
        // Dividing by 1000 gives three decimals, where a final 5 is a tie at two places. The added
        // part, below 0.0001, moves some values just off it.
        values.push_back(cents / 1000 + double(rng() % 1000) / 1e7);
        // A random integer below 2^52 divided by a power of two from 2^0 to 2^59 gives binary
        // fractions with no short decimal form, over a wide range of sizes.
        values.push_back(std::ldexp(double(rng() % (1ull << 52)), -int(rng() % 60)));
    }
    for (double v : values)
        for (int d : {-2, 0, 1, 2, 3, 4, 8, 10}) {
            const double want = decimal(v, d), got = roundHalfAway(v, d);
            // The sign bit needs its own check because 0.0 and -0.0 compare equal. A value such as
            // -1e-9 rounds to zero at each of these places, and the sign of that zero has to agree
            // too.
            ASSERT_EQ(std::signbit(got), std::signbit(want)) << v << " at " << d;
            // Equality is exact, with no tolerance, and 17 digits are enough to identify the
            // double that failed. An assertion that stops at the first mismatch avoids a flood of
            // messages from some 480000 comparisons.
            ASSERT_EQ(got, want) << std::setprecision(17) << v << " at " << d;
        }
}

} // namespace
