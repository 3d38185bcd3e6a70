// String functions with 1-based positions, Like and LikeEscape.

#include <gtest/gtest.h>
#include "platform/vb/vb.h"
#include "vb_test_util.h"

using namespace vb;
using vbtest::errorOf;

namespace {
// Checks the VB string functions, then Like and LikeEscape, against literal results. Test literals
// are UTF-8 and pass through q, so positions and lengths are counted on the QString and not on
// bytes. Error cases go through errorOf, which yields 0 when nothing is raised, so a missing error
// fails the comparison too. LikeEscape is tested by feeding its output back into Like.
QString q(const char* s) { return QString::fromUtf8(s); }
} // namespace

TEST(Strings, TrimOnlySpaces) {
    EXPECT_EQ(Trim(q("  a b  ")), q("a b"));
    EXPECT_EQ(Trim(q("\ta\t")), q("\ta\t"));
    // Qt treats null and empty strings as equal, so QString() matches any empty result in these
    // tests.
    EXPECT_EQ(Trim(q("    ")), QString());
    EXPECT_EQ(LTrim(q("  a  ")), q("a  "));
    EXPECT_EQ(RTrim(q("  a  ")), q("  a"));
    EXPECT_EQ(Trim(q("　中　")), q("　中　"));     // ideographic spaces are text
}

TEST(Strings, LeftRightMid) {
    // Five characters but nine UTF-8 bytes, so counting bytes anywhere would break the
    // expectations below.
    const QString s = q("凭证ABC");
    EXPECT_EQ(Left(s, 2), q("凭证"));
    EXPECT_EQ(Left(s, 99), s);
    EXPECT_EQ(Left(s, 0), QString());
    EXPECT_EQ(Right(s, 3), q("ABC"));
    EXPECT_EQ(Right(s, 99), s);
    EXPECT_EQ(Mid(s, 2), q("证ABC"));
    EXPECT_EQ(Mid(s, 2, 2), q("证A"));
    EXPECT_EQ(Mid(s, 5, 10), q("C"));
    // Starting past the end gives empty text and no error; only a start below 1 or a negative
    // length raises error 5.
    EXPECT_EQ(Mid(s, 6), QString());
    EXPECT_EQ(Mid(s, 100, 1), QString());
    EXPECT_EQ(Mid(s, 1, 0), QString());
    EXPECT_EQ(Len(s), 5);
    EXPECT_EQ(errorOf([&] { Mid(s, 0); }), 5);
    EXPECT_EQ(errorOf([&] { Mid(s, 1, -2); }), 5);
    EXPECT_EQ(errorOf([&] { Left(s, -1); }), 5);
    EXPECT_EQ(errorOf([&] { Right(s, -1); }), 5);
}

TEST(Strings, InStrAndInStrRev) {
    // The result counts from the beginning of the text, wherever the search starts: from 3, the
    // second "bc" is reported at 5. An empty search string is found at the start position itself,
    // but gives 0 once that lies past the end, as 4 does in "abc".
    const struct { int start; const char* s; const char* find; bool text; int expected; } cases[] = {
        {1, "abcabc", "bc", false, 2}, {3, "abcabc", "bc", false, 5}, {6, "abcabc", "bc", false, 0},
        {1, "abc", "", false, 1}, {3, "abc", "", false, 3}, {4, "abc", "", false, 0}, {1, "", "", false, 0},
        {1, "", "a", false, 0}, {1, "ABC", "b", false, 0}, {1, "ABC", "b", true, 2}, {1, "借方贷方", "贷", false, 3},
        {9, "abc", "a", false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InStr(c.start, q(c.s), q(c.find), c.text), c.expected) << c.s << " / " << c.find;
    EXPECT_EQ(InStr(q("abc"), q("c")), 3);
    EXPECT_EQ(errorOf([] { InStr(0, q("abc"), q("a")); }), 5);

    // The start is the last character a match may touch, and -1 means the end of the text. From 5,
    // the "bc" at 5 to 6 reaches too far, so the answer is 2; from 6 it is 5. A start beyond the
    // text gives 0.
    const struct { const char* s; const char* find; int start; int expected; } rev[] = {
        {"abcabc", "bc", -1, 5}, {"abcabc", "bc", 5, 2}, {"abcabc", "bc", 6, 5}, {"abcabc", "a", 1, 1},
        {"abc", "", -1, 3}, {"abc", "", 2, 2}, {"abc", "x", -1, 0}, {"abc", "a", 7, 0}, {"", "a", -1, 0},
        {"abc", "abcd", -1, 0},
    };
    for (const auto& c : rev)
        EXPECT_EQ(InStrRev(q(c.s), q(c.find), c.start), c.expected) << c.s << " / " << c.find << " " << c.start;
    EXPECT_EQ(errorOf([] { InStrRev(q("abc"), q("a"), 0); }), 5);
}

TEST(Strings, ReplaceSplitJoin) {
    EXPECT_EQ(Replace(q("a-b-c"), q("-"), q("+")), q("a+b+c"));
    EXPECT_EQ(Replace(q("abc"), q(""), q("x")), q("abc"));
    // Matches are taken from the left without overlap: the first two letters become "b" and the
    // third stays.
    EXPECT_EQ(Replace(q("aaa"), q("aa"), q("b")), q("ba"));
    EXPECT_EQ(Replace(q("Aa"), q("a"), q("x")), q("Ax"));
    // Empty text splits into no parts at all, while an empty piece between or after separators is
    // kept as a part.
    EXPECT_EQ(Split(q("")), QStringList());
    EXPECT_EQ(Split(q("a b  c")), (QStringList{q("a"), q("b"), q(""), q("c")}));
    EXPECT_EQ(Split(q("a,b,"), q(",")), (QStringList{q("a"), q("b"), q("")}));
    EXPECT_EQ(Split(q("a,b"), q("")), QStringList{q("a,b")});
    EXPECT_EQ(Join(QStringList{q("a"), q("b")}, q("|")), q("a|b"));
    EXPECT_EQ(Join(QStringList{}), QString());
}

TEST(Strings, CharactersAndCase) {
    EXPECT_EQ(UCase(q("abc借")), q("ABC借"));
    EXPECT_EQ(LCase(q("ABC")), q("abc"));
    EXPECT_EQ(Space(3), q("   "));
    EXPECT_EQ(String(3, QLatin1Char('*')), q("***"));
    EXPECT_EQ(StrReverse(q("ab中")), q("中ba"));
    // U+20000 takes two UTF-16 units. Reversing unit by unit would swap its halves and leave an
    // invalid pair.
    const QString astral = QString::fromUcs4(U"a\U00020000b");
    EXPECT_EQ(StrReverse(astral), QString::fromUcs4(U"b\U00020000a"));
    EXPECT_EQ(Chr(13) + Chr(10), vbCrLf());
    EXPECT_EQ(Chr(0x4E2D), q("中"));
    EXPECT_EQ(Chr(0x20000).size(), 2);
    EXPECT_EQ(Asc(q("A")), 65);
    EXPECT_EQ(Asc(q("中文")), 0x4E2D);
    EXPECT_EQ(errorOf([] { Asc(QString()); }), 5);
    EXPECT_EQ(errorOf([] { Chr(-1); }), 5);
    // 0xD800 is half of a surrogate pair and no character by itself, so it is refused like a
    // negative code.
    EXPECT_EQ(errorOf([] { Chr(0xD800); }), 5);
    EXPECT_EQ(errorOf([] { Space(-1); }), 5);
}

TEST(Like, Patterns) {
    // A "-" at either end of a list is literal, and so is a "]" outside one. An empty list "[]"
    // matches no character, so "a[]b" fits "ab", while "[!]" excludes nothing and accepts any one
    // character. In the last row the text has no "c", so the match must fail however the stars
    // divide up the run of letters.
    const struct { const char* text; const char* pattern; bool expected; } cases[] = {
        {"abc", "abc", true}, {"abc", "ABC", false}, {"abc", "a?c", true}, {"ac", "a?c", false},
        {"abc", "a*", true}, {"a", "a*", true}, {"", "*", true}, {"", "", true}, {"a", "", false},
        {"abcbc", "*bc", true}, {"abcbd", "*bc", false}, {"aXbXc", "a*b*c", true}, {"axbxd", "a*b*c", false},
        {"a1", "a#", true}, {"ab", "a#", false}, {"1001", "1##1", true},
        {"b", "[abc]", true}, {"d", "[abc]", false}, {"d", "[!abc]", true}, {"a", "[!abc]", false},
        {"m", "[a-z]", true}, {"M", "[a-z]", false}, {"5", "[0-9a-f]", true}, {"-", "[a-]", true},
        {"-", "[-a]", true}, {"[", "[[]", true}, {"[x", "[[]x", true}, {"]", "]", true}, {"*", "[*]", true},
        {"x", "[*]", false}, {"?", "[?]", true}, {"#", "[#]", true}, {"ab", "a[]b", true},
        {"1001科目", "1001*", true}, {"100101", "1001??", true}, {"10010", "1001??", false},
        {"管理费用", "*费用", true}, {"费", "[费用]", true}, {"x", "[!]", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Like(q(c.text), q(c.pattern)), c.expected) << c.text << " Like " << c.pattern;
    // Error 93 is VB's invalid pattern error, raised here for a list that is never closed and for
    // a range that runs backwards.
    EXPECT_EQ(errorOf([] { Like(q("a"), q("[a")); }), 93);
    EXPECT_EQ(errorOf([] { Like(q("a"), q("[z-a]")); }), 93);
}

TEST(Like, EscapeMakesTextLiteral) {
    const char* texts[] = {"a[b]c", "?*#", "50%", "[!a-z]", "普通", "", "a]b", "**"};
    for (const char* t : texts) {
        const QString lit = LikeEscape(q(t));
        EXPECT_TRUE(Like(q(t), lit)) << t;
        // The escaped text must also work inside a larger pattern, where only the added star acts
        // as a wildcard.
        EXPECT_TRUE(Like(q(t) + q("尾"), lit + q("*"))) << t;
        // One extra character must break the match, which shows that no "*" from the text still
        // acts as a wildcard.
        EXPECT_FALSE(Like(q(t) + q("x"), lit)) << t;
    }
    EXPECT_EQ(LikeEscape(q("a*b")), q("a[*]b"));
    // Unescaped, "a?b" would match "aXb", and "a#b" would match "a1b", so these two fail if either
    // sign is left as it is.
    EXPECT_FALSE(Like(q("aXb"), LikeEscape(q("a?b"))));
    EXPECT_FALSE(Like(q("a1b"), LikeEscape(q("a#b"))));
}
