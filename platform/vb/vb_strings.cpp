// String functions on UTF-16 code units with VB's 1-based positions, and Like.

#include "platform/vb/vb_internal.h"

namespace vb {

using detail::raise;

namespace {
// Counts U+0020 alone, so tabs, no-break and full-width spaces survive Trim, LTrim and RTrim.
qsizetype leadingSpaces(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s.at(i).unicode() == ' ')
        ++i;
    return i;
}
qsizetype trailingSpaces(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s.at(s.size() - 1 - i).unicode() == ' ')
        ++i;
    return i;
}
} // namespace

QString Trim(const QString& s) {
    const qsizetype lead = leadingSpaces(s);
    // An all-space string must leave here: both counts would cover the same characters, and three
    // spaces would give a length of 3 - 3 - 3 = -3.
    if (lead == s.size())
        return QString();
    return s.mid(lead, s.size() - lead - trailingSpaces(s));
}

QString LTrim(const QString& s) { return s.mid(leadingSpaces(s)); }
QString RTrim(const QString& s) { return s.left(s.size() - trailingSpaces(s)); }

QString Left(const QString& s, int n) {
    if (n < 0)
        raise(5);
    return s.left(n);
}

QString Right(const QString& s, int n) {
    if (n < 0)
        raise(5);
    return n >= s.size() ? s : s.right(n);
}

// A length of -1 means "to the end of the string"; anything lower raises 5. A start past the end
// gives an empty string, not an error.
QString Mid(const QString& s, int start, int length) {
    if (start < 1 || length < -1)
        raise(5);
    if (start > s.size())
        return QString();
    return length == -1 ? s.mid(start - 1) : s.mid(start - 1, length);
}

int Len(const QString& s) { return static_cast<int>(s.size()); }

int InStr(const QString& s, const QString& find) { return InStr(1, s, find); }

int InStr(int start, const QString& s, const QString& find, bool textCompare) {
    if (start < 1)
        raise(5);
    // Tested before the empty-find case, so searching an empty string gives 0 even when find is
    // empty too.
    if (s.isEmpty() || start > s.size())
        return 0;
    if (find.isEmpty())
        return start;
    const qsizetype i =
        s.indexOf(find, start - 1, textCompare ? Qt::CaseInsensitive : Qt::CaseSensitive);
    // indexOf gives -1 for no match, which the shift to 1-based positions turns into 0.
    return static_cast<int>(i + 1);
}

// The whole match must lie within the first start characters; -1 stands for the full length.
int InStrRev(const QString& s, const QString& find, int start) {
    if (start == 0 || start < -1)
        raise(5);
    if (start == -1)
        start = static_cast<int>(s.size());
    if (start > s.size())
        return 0;
    if (find.isEmpty())
        return start;
    // Highest 0-based index at which a match can begin and still end by start. For "abcabc", "bc"
    // and start 5 this is 3, so the match at index 4 is passed over and the one at 1 returns 2.
    const qsizetype from = start - find.size();
    // lastIndexOf counts a negative index back from the end, so a find longer than start has to
    // stop here.
    if (from < 0)
        return 0;
    return static_cast<int>(s.lastIndexOf(find, from) + 1);
}

QString Replace(const QString& s, const QString& find, const QString& with) {
    // Qt would insert the replacement around every character for an empty search string.
    if (find.isEmpty())
        return s;
    QString out = s;
    out.replace(find, with, Qt::CaseSensitive);
    return out;
}

QStringList Split(const QString& s, const QString& delimiter) {
    // Qt would return a list holding one empty string here; callers get a list with no elements.
    if (s.isEmpty())
        return QStringList();
    if (delimiter.isEmpty())
        return QStringList{s};
    return s.split(delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QString Join(const QStringList& parts, const QString& delimiter) { return parts.join(delimiter); }
QString UCase(const QString& s) { return s.toUpper(); }
QString LCase(const QString& s) { return s.toLower(); }

QString Space(int n) {
    if (n < 0)
        raise(5);
    return QString(n, QLatin1Char(' '));
}

QString String(int n, QChar c) {
    if (n < 0)
        raise(5);
    return QString(n, c);
}

QString StrReverse(const QString& s) {
    // Surrogate pairs stay in order so that characters beyond the BMP survive.
    QString out;
    out.reserve(s.size());
    for (qsizetype i = s.size(); i > 0;) {
        --i;
        if (i > 0 && s.at(i).isLowSurrogate() && s.at(i - 1).isHighSurrogate()) {
            out.append(s.at(i - 1));
            out.append(s.at(i));
            --i;
        } else {
            out.append(s.at(i));
        }
    }
    return out;
}

QString Chr(int code) {
    // Surrogate halves are refused because they are not characters by themselves. Codes above
    // 0xFFFF are accepted and yield two UTF-16 units.
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        raise(5);
    const char32_t c = static_cast<char32_t>(code);
    return QString::fromUcs4(&c, 1);
}

int Asc(const QString& s) {
    if (s.isEmpty())
        raise(5);
    return s.at(0).unicode();
}

QString vbCrLf() { return QStringLiteral("\r\n"); }

// ---- Like -------------------------------------------------------------------------------

namespace {

struct LikeToken {
    enum Kind { Char, Any, Star, Digit, List } kind = Char;
    char16_t ch = 0;
    bool negate = false;
    // Indexes rather than pointers, so they stay valid while the range table grows.
    int first = 0, count = 0;      // ranges in the pattern's range table
};

struct CompiledLike {
    std::vector<LikeToken> tokens;
    std::vector<std::pair<char16_t, char16_t>> ranges;
};

// Translates the pattern in one pass, checking it before any text is looked at: an unclosed list
// or a descending range raises 93 even if the text is empty.
CompiledLike compileLike(const QString& pattern) {
    CompiledLike c;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ch = pattern.at(i).unicode();
        LikeToken t;
        if (ch == '?') {
            t.kind = LikeToken::Any;
        } else if (ch == '*') {
            if (!c.tokens.empty() && c.tokens.back().kind == LikeToken::Star)
                continue;
            t.kind = LikeToken::Star;
        } else if (ch == '#') {
            t.kind = LikeToken::Digit;
        } else if (ch == '[') {
            qsizetype j = i + 1;
            t.kind = LikeToken::List;
            if (j < n && pattern.at(j).unicode() == '!') {
                t.negate = true;
                ++j;
            }
            t.first = static_cast<int>(c.ranges.size());
            bool closed = false;
            for (; j < n; ++j) {
                const char16_t a = pattern.at(j).unicode();
                if (a == ']') {
                    closed = true;
                    break;
                }
                char16_t b = a;
                // "a-z" becomes one pair and skips two extra units. A '-' just before the closing
                // bracket is literal: "[a-]" stores a..a and then -..-.
                if (j + 2 < n && pattern.at(j + 1).unicode() == '-' && pattern.at(j + 2).unicode() != ']') {
                    b = pattern.at(j + 2).unicode();
                    if (b < a)
                        raise(93);
                    j += 2;
                }
                c.ranges.emplace_back(a, b);
            }
            if (!closed)
                raise(93);
            t.count = static_cast<int>(c.ranges.size()) - t.first;
            // Leaves i on the closing bracket; the loop's own increment steps past it.
            i = j;
            // "[]" matches the empty string: nothing to add.
            if (t.count == 0 && !t.negate)
                continue;
        } else {
            t.ch = ch;
        }
        c.tokens.push_back(t);
    }
    return c;
}

bool matchOne(const CompiledLike& c, const LikeToken& t, char16_t ch) {
    switch (t.kind) {
    case LikeToken::Char: return ch == t.ch;
    case LikeToken::Any: return true;
    case LikeToken::Digit: return ch >= '0' && ch <= '9';
    case LikeToken::List: {
        bool in = false;
        for (int k = t.first; k < t.first + t.count && !in; ++k)
            in = ch >= c.ranges[k].first && ch <= c.ranges[k].second;
        // With no ranges, in stays false, so "[!]" accepts any single unit.
        return in != t.negate;
    }
    case LikeToken::Star: return false;
    }
    return false;
}

} // namespace

// Walks text and tokens together, letting the latest '*' take as little as possible and
// lengthening it on a mismatch. The comparison is by code unit and case-sensitive.
bool Like(const QString& text, const QString& pattern) {
    const CompiledLike c = compileLike(pattern);
    // Every token but '*' takes one character, so the last '*' is the only backtrack point.
    const qsizetype n = text.size();
    const size_t m = c.tokens.size();
    qsizetype ti = 0;
    size_t pi = 0;
    qsizetype starText = -1;
    size_t starTok = 0;
    while (ti < n) {
        if (pi < m && c.tokens[pi].kind == LikeToken::Star) {
            // Records the token after the star and the text position where the star is so far
            // empty; a later star overwrites both.
            starTok = ++pi;
            starText = ti;
        } else if (pi < m && matchOne(c, c.tokens[pi], text.at(ti).unicode())) {
            ++pi;
            ++ti;
        } else if (starText >= 0) {
            // The star swallows one more unit and matching restarts behind it. For "aab" Like
            // "*ab", 'b' fails against the second 'a', so the star takes the first 'a' and "ab"
            // then matches.
            pi = starTok;
            ti = ++starText;
        } else {
            return false;
        }
    }
    // The text is used up, so a remaining star matches nothing: "ab" Like "ab*" holds. Any other
    // token left over means failure.
    while (pi < m && c.tokens[pi].kind == LikeToken::Star)
        ++pi;
    return pi == m;
}

// Wraps each special character in a one-element list, so "a*b" becomes "a[*]b". A ']' needs no
// wrapping because compileLike reads it as a plain character outside a list.
QString LikeEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '[' || u == '?' || u == '*' || u == '#') {
            out.append(QLatin1Char('['));
            out.append(ch);
            out.append(QLatin1Char(']'));
        } else {
            out.append(ch);
        }
    }
    return out;
}

} // namespace vb
