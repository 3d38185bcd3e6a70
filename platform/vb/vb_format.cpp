// VB's Format: named formats, number sections and date patterns.
//
// Rounding inside Format is half away from zero on the value's 15-digit decimal form, as
// VB's Format does (Format(2.5, "0") = "3", Format(0.125, "0.00") = "0.13"); only Round
// rounds half to even.

#include "platform/vb/vb_internal.h"

#include <QHash>
#include <cmath>

namespace vb {
namespace detail {

namespace {

// ---- Format text scanning -----------------------------------------------------------------

// Splits at ';' outside quotes and after backslash escapes.
QStringList splitSections(const QString& fmt) {
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt.at(i);
        // Quotes and backslashes stay in the section text, because formatText and compileNumber
        // read them again to find the literals.
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char('\\') && i + 1 < fmt.size()) {
            cur.append(c);
            cur.append(fmt.at(++i));
            continue;
        } else if (!quoted && c == QLatin1Char(';')) {
            out.append(cur);
            cur.clear();
            continue;
        }
        cur.append(c);
    }
    // The last section is added even when empty, so the list is never empty and at(0) is valid for
    // any format; "0;" gives "0" and "".
    out.append(cur);
    return out;
}

enum class FormatKind { Number, Date, Text, Literal };

// Decides by the unquoted, unescaped characters. One digit placeholder or '%' settles it as a
// number at once; otherwise text placeholders win over date letters, and a format with none of
// these is a literal.
FormatKind classify(const QString& fmt) {
    bool quoted = false;
    bool date = false;
    bool text = false;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        const char16_t c = fmt.at(i).unicode();
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '0' || c == '#' || c == '%')
            return FormatKind::Number;
        if (c == '@' || c == '&')
            text = true;
        // Setting bit 0x20 turns an ASCII capital into its small letter, so both cases match one
        // label.
        switch (c | 0x20) {
        case 'y': case 'm': case 'd': case 'h': case 'n': case 's': case 'q': case 'w': case 'c': case 't':
            date = true;
            break;
        default:
            break;
        }
    }
    return text ? FormatKind::Text : date ? FormatKind::Date : FormatKind::Literal;
}

// ---- Text placeholders --------------------------------------------------------------------

// '@' shows a character or a blank, '&' a character or nothing; filled from the right
// unless '!' asks for left to right. '<' and '>' force lower or upper case.
QString formatText(const QString& value, const QString& fmt) {
    const QStringList sections = splitSections(fmt);
    // An empty string uses the second section when that has content. The recursion ends there,
    // because a section holds no further separator to split at.
    if (value.isEmpty() && sections.size() > 1 && !sections.at(1).isEmpty())
        return formatText(value, sections.at(1));
    const QString& f = sections.at(0);
    // A placeholder piece uses ch, either '@' or '&'; a literal piece uses only its text.
    struct Piece { bool placeholder; QChar ch; QString literal; };
    std::vector<Piece> pieces;
    bool leftToRight = false;
    int caseMode = 0;
    int places = 0;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i);
        switch (c.unicode()) {
        case '"': {
            const qsizetype close = f.indexOf(QLatin1Char('"'), i + 1);
            // An unclosed quote takes in the rest of the format. Setting i to stop lets the loop's
            // own increment step over the closing quote.
            const qsizetype stop = close < 0 ? f.size() : close;
            pieces.push_back({false, QChar(), f.mid(i + 1, stop - i - 1)});
            i = stop;
            break;
        }
        case '\\':
            // A backslash at the very end has nothing to escape and is dropped.
            if (i + 1 < f.size())
                pieces.push_back({false, QChar(), QString(f.at(++i))});
            break;
        case '@': case '&': pieces.push_back({true, c, QString()}); ++places; break;
        case '!': leftToRight = true; break;
        case '<': caseMode = -1; break;
        case '>': caseMode = 1; break;
        default: pieces.push_back({false, QChar(), QString(c)}); break;
        }
    }
    const QString text = caseMode < 0 ? value.toLower() : caseMode > 0 ? value.toUpper() : value;
    // With no placeholder the value itself is not shown, only the literals.
    if (places == 0)
        return [&] { QString out; for (const Piece& p : pieces) out += p.literal; return out; }();
    // Text longer than the places is not cut: "abcde" in "@@@" has extra 2 and used 3, and the
    // extra characters go out beside one end placeholder.
    const qsizetype extra = text.size() > places ? text.size() - places : 0;
    const qsizetype used = text.size() - extra;    // characters that sit in a placeholder
    QString out;
    int slot = 0;
    for (const Piece& p : pieces) {
        if (!p.placeholder) {
            out += p.literal;
            continue;
        }
        // Filling from the left puts missing characters at the end, so "ab" in "!@@@" gives "ab "
        // and surplus text follows the last placeholder.
        if (leftToRight) {
            if (slot < used)
                out += text.at(slot);
            else if (p.ch == QLatin1Char('@'))
                out += QLatin1Char(' ');
            if (slot == places - 1 && extra > 0)
                out += text.mid(used);
        } else {
            // Filling from the right puts surplus text before the first placeholder, so a literal
            // that follows that placeholder keeps its distance from the end.
            if (slot == 0 && extra > 0)
                out += text.left(extra);
            // For "ab" in "@@@" the indexes run -1, 0, 1: a blank, then "a" and "b". With '&' the
            // blank is left out.
            const qsizetype idx = slot - (places - used);   // blanks come first
            if (idx >= 0)
                out += text.at(extra + idx);
            else if (p.ch == QLatin1Char('@'))
                out += QLatin1Char(' ');
        }
        ++slot;
    }
    return out;
}

// ---- Numbers ----------------------------------------------------------------------------

struct NumToken {
    enum Kind { Literal, Zero, Hash, Point, Exponent } kind = Literal;
    QString text;
    // True for tokens left of the point; renderNumber uses it to choose between the integer and
    // the decimal digits.
    bool integerPart = true;
};

// One section after reading. The tokens keep the order of output, while grouping and scaling
// commas and the exponent's digit places leave no token and live on only in the flags and counts.
struct NumFormat {
    std::vector<NumToken> tokens;
    bool grouping = false;
    int scale = 0;                 // each trailing ',' divides by 1000
    bool percent = false;
    bool hasExponent = false;
    bool exponentPlus = false;     // E+ shows '+'
    int exponentDigits = 0;        // minimum exponent digits
    int intPlaceholders = 0;
    int intMinDigits = 0;          // from the leftmost '0' to the point
    int fracPlaceholders = 0;
    bool empty = false;            // nothing between the semicolons
    // Exponent digits do not count; formatNumber uses this to tell a section that can show a value
    // from one of pure text.
    bool hasDigits() const { return intPlaceholders + fracPlaceholders > 0; }
};

// Reads a section once from left to right. Two flags, inFraction and inExponent, decide what a
// '0', '#', '.' or ',' means at its place, so the order of the branches below matters.
NumFormat compileNumber(const QString& f) {
    NumFormat nf;
    bool inFraction = false;
    bool inExponent = false;
    int firstZero = -1;            // index among integer placeholders
    // Neighbouring literals are joined into one token.
    auto literal = [&](const QString& t) {
        if (!nf.tokens.empty() && nf.tokens.back().kind == NumToken::Literal)
            nf.tokens.back().text += t;
        else
            nf.tokens.push_back({NumToken::Literal, t, !inFraction});
    };
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i);
        const char16_t u = c.unicode();
        if (u == '"') {
            const qsizetype close = f.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = close < 0 ? f.size() : close;
            literal(f.mid(i + 1, stop - i - 1));
            i = stop;
        } else if (u == '\\') {
            if (i + 1 < f.size())
                literal(QString(f.at(++i)));
        } else if (inExponent && (u == '0' || u == '#')) {
            // Only '0' raises the minimum width of the exponent; '#' is taken in without effect.
            if (u == '0')
                ++nf.exponentDigits;
        } else if (u == '0' || u == '#') {
            if (inFraction) {
                ++nf.fracPlaceholders;
            } else {
                // Places after the first '0' must show a digit even if written as '#', so only the
                // leftmost one is remembered.
                if (u == '0' && firstZero < 0)
                    firstZero = nf.intPlaceholders;
                ++nf.intPlaceholders;
            }
            nf.tokens.push_back({u == '0' ? NumToken::Zero : NumToken::Hash, QString(), !inFraction});
        } else if (u == '.' && !inFraction && !inExponent) {
            inFraction = true;
            nf.tokens.push_back({NumToken::Point, QString(), false});
        } else if (u == ',' && !inFraction && nf.intPlaceholders > 0) {
            // A whole run of commas is judged by what follows it. Before another digit place it
            // asks for grouping, as in "#,##0"; otherwise each comma divides by 1000, so "0,,"
            // shows 5000000 as 5.
            qsizetype j = i;
            while (j < f.size() && f.at(j).unicode() == ',')
                ++j;
            const char16_t next = j < f.size() ? f.at(j).unicode() : 0;
            if (next == '0' || next == '#')
                nf.grouping = true;
            else
                nf.scale += static_cast<int>(j - i);
            // Stops on the last comma of the run, which the loop's increment then passes.
            i = j - 1;
        } else if (u == ',' && !inFraction) {
            // Before the first digit place there is nothing to group or scale, so the comma is
            // plain text.
            literal(QString(c));
        } else if (u == ',') {
            // a separator among decimals has no meaning
        } else if (u == '%') {
            // The sign both sets the factor of 100 and stays visible. The flag applies the factor
            // once, however many signs there are.
            nf.percent = true;
            literal(QString(c));
        } else if ((u == 'E' || u == 'e') && !inExponent && i + 2 < f.size() &&
                   (f.at(i + 1).unicode() == '+' || f.at(i + 1).unicode() == '-') &&
                   (f.at(i + 2).unicode() == '0' || f.at(i + 2).unicode() == '#')) {
            // An 'E' counts as an exponent only when a sign and a digit place follow; any other
            // 'E' is text.
            inExponent = true;
            nf.hasExponent = true;
            nf.exponentPlus = f.at(i + 1).unicode() == '+';
            nf.tokens.push_back({NumToken::Exponent, QString(c), false});
            // Skips the sign; the digit places after it come round in the loop and are counted by
            // the inExponent branch.
            ++i;
        } else {
            literal(QString(c));
        }
    }
    // "#,##0" has its first zero at index 3 of 4 places, so at least 1 digit shows; "0##" has it
    // at index 0 and shows at least 3.
    nf.intMinDigits = firstZero < 0 ? 0 : nf.intPlaceholders - firstZero;
    nf.empty = f.isEmpty();
    return nf;
}

// splitSections yields at least one section, so callers may use front() without a check.
std::vector<NumFormat> compileSections(const QString& fmt) {
    std::vector<NumFormat> out;
    for (const QString& section : splitSections(fmt))
        out.push_back(compileNumber(section));
    return out;
}

// Formats |x| with one section; zero tells whether the shown number is zero.
QString renderNumber(const NumFormat& nf, double x, bool* zero) {
    // The sign is dropped here and put back by formatNumber, which knows whether the section
    // brings its own.
    x = std::fabs(x);
    if (nf.percent)
        x *= 100.0;
    for (int i = 0; i < nf.scale; ++i)
        x /= 1000.0;
    // point is the number of digits before the decimal point: 1234.5 has the digits 12345 and
    // point 4, while 0.05 has the digit 5 and point -1. Rounding on these digits avoids ties going
    // wrong in binary.
    Decimal d = toDecimal(x);
    d.negative = false;
    int exponent = 0;
    if (nf.hasExponent && !d.isZero()) {
        // The point is moved so that as many digits stand before it as there are integer places,
        // at least one. 12345 in "0.00E+00" gets exponent 5 - 1 = 4 and shows as 1.23E+04.
        const int intDigits = std::max(1, nf.intPlaceholders);
        exponent = d.point - intDigits;
        d.point = intDigits;
        roundDecimal(d, nf.fracPlaceholders, Rounding::HalfAwayFromZero);
        // Rounding can add a digit: 9999 becomes 9.999 and rounds to 10.00. The point moves back
        // and the exponent grows by one, giving 1.00E+04.
        if (d.point > intDigits) {
            ++exponent;
            d.point = intDigits;
        }
    } else {
        roundDecimal(d, nf.fracPlaceholders, Rounding::HalfAwayFromZero);
    }
    *zero = d.isZero();

    // Integer digits (no leading zeros) and exactly fracPlaceholders decimals.
    std::string intDigits, fracDigits;
    // A value below 1 gets no integer digits at all, so "#.00" shows 0.5 as ".50"; a '0' place
    // adds its zero further down.
    if (!d.isZero() && d.point > 0) {
        intDigits = d.digits.substr(0, std::min<size_t>(d.point, d.digits.size()));
        // Digits may end before the point does; the gap is filled with zeros to keep the size of
        // the number.
        if (static_cast<int>(intDigits.size()) < d.point)
            intDigits.append(d.point - intDigits.size(), '0');
    }
    for (int k = 0; k < nf.fracPlaceholders; ++k) {
        // A negative idx lies in the zeros between the point and the first digit: 0.05 has idx -1
        // and 0, which gives "05".
        const long idx = static_cast<long>(d.point) + k;
        fracDigits.push_back(!d.isZero() && idx >= 0 && idx < static_cast<long>(d.digits.size())
                                 ? d.digits[idx]
                                 : '0');
    }
    // Padding must come before grouping, so that the added zeros get their commas too: "0,000"
    // shows 5 as "0,005".
    if (static_cast<int>(intDigits.size()) < nf.intMinDigits)
        intDigits.insert(0, nf.intMinDigits - intDigits.size(), '0');
    if (nf.grouping && intDigits.size() > 3) {
        std::string g;
        const size_t n = intDigits.size();
        for (size_t i = 0; i < n; ++i) {
            // A comma goes in wherever the number of digits still to come is a multiple of three.
            if (i > 0 && (n - i) % 3 == 0)
                g.push_back(',');
            g.push_back(intDigits[i]);
        }
        intDigits = std::move(g);
    }
    // Optional decimals ('#') drop trailing zeros.
    {
        // k is the number of decimals kept. Walking the places from the right, 1.5 in "0.0##" has
        // the decimals "500" and loses two zeros, then stops at the '0' place. The point is
        // written regardless, so "0.##" shows 2 as "2.".
        int k = nf.fracPlaceholders;
        int fracIndex = nf.fracPlaceholders;
        for (auto it = nf.tokens.rbegin(); it != nf.tokens.rend() && k > 0; ++it) {
            if (it->integerPart || (it->kind != NumToken::Zero && it->kind != NumToken::Hash))
                continue;
            --fracIndex;
            // Only a '#' over a zero that is currently the last decimal may go; the first place
            // that fails this ends the walk.
            if (it->kind == NumToken::Hash && fracIndex == k - 1 && fracDigits[fracIndex] == '0')
                k = fracIndex;
            else
                break;
        }
        fracDigits.resize(k);
    }

    QString out;
    const bool noIntPlaceholders = nf.intPlaceholders == 0;
    bool intWritten = false;
    int intSeen = 0;
    int fracSeen = 0;
    // Writes the whole run of integer digits, and only the first time, so further placeholders add
    // nothing when grouping is on.
    auto writeInteger = [&] {
        if (!intWritten)
            out += QString::fromLatin1(intDigits.data(), static_cast<qsizetype>(intDigits.size()));
        intWritten = true;
    };
    for (const NumToken& t : nf.tokens) {
        switch (t.kind) {
        case NumToken::Literal:
            out += t.text;
            break;
        case NumToken::Zero:
        case NumToken::Hash:
            if (t.integerPart) {
                // Digits are written right-aligned to the placeholders; with grouping (or
                // more digits than places) the whole run goes at the first placeholder.
                const int remaining = nf.intPlaceholders - intSeen;
                if (nf.grouping || intSeen == 0) {
                    if (nf.grouping) {
                        writeInteger();
                    } else {
                        // The first place takes the digits that have no place of their own: 12345
                        // in "000" has lead 5 - 2 = 3 and writes "123", leaving "4" and "5" to the
                        // other two. With too few digits lead is 0 or less and nothing is written.
                        const int lead = static_cast<int>(intDigits.size()) - (remaining - 1);
                        if (lead > 0)
                            out += QString::fromLatin1(intDigits.data(), lead);
                    }
                } else {
                    // Counts from the right end, so literals between places split the digits
                    // there: 1234 in "00-00" shows as "12-34". A negative idx is a '#' place with
                    // no digit.
                    const long idx = static_cast<long>(intDigits.size()) - remaining;
                    if (idx >= 0)
                        out += QLatin1Char(intDigits[idx]);
                }
                ++intSeen;
            } else {
                // Decimals dropped above leave their places empty, but fracSeen still moves on.
                if (fracSeen < static_cast<int>(fracDigits.size()))
                    out += QLatin1Char(fracDigits[fracSeen]);
                ++fracSeen;
            }
            break;
        case NumToken::Point:
            // A format such as ".00" has no integer place, so the whole part is written just
            // before the point and 12.5 shows as "12.50" instead of losing its 12.
            if (noIntPlaceholders)
                writeInteger();
            out += QLatin1Char('.');
            break;
        case NumToken::Exponent: {
            out += t.text;
            // A minus is shown for both E+ and E-; only E+ shows a plus. The digits are
            // zero-filled to the minimum width.
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (nf.exponentPlus)
                out += QLatin1Char('+');
            out += QStringLiteral("%1").arg(std::abs(exponent), nf.exponentDigits, 10, QLatin1Char('0'));
            break;
        }
        }
    }
    if (noIntPlaceholders && !intWritten && nf.fracPlaceholders == 0 && nf.hasDigits())
        writeInteger();
    return out;
}

// Picks the section by sign, first for positive, second for negative and third for zero, and then
// has renderNumber write the absolute value.
QString formatNumber(double x, const std::vector<NumFormat>& sections) {
    // An empty section falls back to the first one.
    auto sectionFor = [&](size_t i) -> const NumFormat* {
        // A null result means the section is missing or empty, and the caller stays with the
        // first.
        return i < sections.size() && !sections[i].empty ? &sections[i] : nullptr;
    };
    const bool negative = x < 0;
    const NumFormat* chosen = &sections.front();
    bool useMinus = negative;
    if (negative && sectionFor(1)) {
        chosen = sectionFor(1);
        // A negative section brings its own sign marks, so -5 in "0;(0)" shows as "(5)" with no
        // minus in front.
        useMinus = false;
    } else if (x == 0 && sectionFor(2)) {
        chosen = sectionFor(2);
    }
    bool zero = false;
    QString text = renderNumber(*chosen, x, &zero);
    // The shown value decides, not the stored one: -0.001 in "0.00;(0.00)" first gives "(0.00)"
    // and is then written again by the first section as "0.00". A section of pure text keeps its
    // text, as it shows no digits that could be zero.
    if (zero && x != 0 && chosen->hasDigits()) {
        // A value that shows as zero is zero: VB would print "-0.00" here.
        if (sectionFor(2))
            text = renderNumber(*sectionFor(2), 0.0, &zero);
        else if (chosen != &sections.front())
            text = renderNumber(sections.front(), 0.0, &zero);
        useMinus = false;
    }
    if (useMinus)
        text.prepend(QLatin1Char('-'));
    return text;
}

// ---- Dates ------------------------------------------------------------------------------

const char16_t* const kWeekShort[] = {u"周日", u"周一", u"周二", u"周三", u"周四", u"周五", u"周六"};
// Both week tables begin with Sunday, which dayOfWeek() % 7 turns into index 0.
const char16_t* const kWeekLong[] = {u"星期日", u"星期一", u"星期二", u"星期三",
                                     u"星期四", u"星期五", u"星期六"};
const char16_t* const kMonthLong[] = {u"一月", u"二月", u"三月", u"四月",   u"五月",   u"六月",
                                      u"七月", u"八月", u"九月", u"十月", u"十一月", u"十二月"};

QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// A run of the same letter becomes one token whose count chooses the form, such as 2 for "dd" and
// 4 for "dddd".
struct DateToken {
    char16_t letter = 0;           // lower-case token letter, 0 for literal, 'a' for AM/PM
    int count = 0;
    QString text;                  // literal text, or the AM/PM pattern
};

// Splits the pattern into letter runs and literals, then settles in a second pass which 'm' tokens
// mean minutes, because that depends on the neighbours on both sides.
std::vector<DateToken> tokenizeDate(const QString& f) {
    std::vector<DateToken> tokens;
    auto literal = [&](const QString& t) {
        if (!tokens.empty() && tokens.back().letter == 0)
            tokens.back().text += t;
        else
            tokens.push_back({0, 0, t});
    };
    for (qsizetype i = 0; i < f.size(); ++i) {
        const char16_t u = f.at(i).unicode();
        const char16_t lower = u | 0x20;
        if (u == '"') {
            const qsizetype close = f.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = close < 0 ? f.size() : close;
            literal(f.mid(i + 1, stop - i - 1));
            i = stop;
            continue;
        }
        if (u == '\\') {
            if (i + 1 < f.size())
                literal(QString(f.at(++i)));
            continue;
        }
        if (lower == 'a') {
            // An 'a' counts only when it begins one of the three patterns; otherwise it falls
            // through and becomes literal text. The pattern is kept as written, so its letter case
            // can be copied to the output.
            const QStringView rest = QStringView(f).mid(i);
            bool matched = false;
            for (const char* p : {"AM/PM", "A/P", "AMPM"}) {
                const QLatin1String pat(p);
                if (rest.startsWith(pat, Qt::CaseInsensitive)) {
                    tokens.push_back({'a', 0, rest.left(pat.size()).toString()});
                    i += pat.size() - 1;
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        if (lower == 'y' || lower == 'm' || lower == 'd' || lower == 'h' || lower == 'n' ||
            lower == 's' || lower == 'q' || lower == 'w' || lower == 'c' || lower == 't') {
            int n = 1;
            while (i + n < f.size() && (f.at(i + n).unicode() | 0x20) == lower)
                ++n;
            // Only a run of five or more means the long time; shorter ones stay as text.
            if (lower == 't' && n < 5) {
                literal(f.mid(i, n));
            } else {
                tokens.push_back({lower, n, QString()});
            }
            i += n - 1;
            continue;
        }
        literal(QString(f.at(i)));
    }
    // 'm' right after an hour or right before a second is the minute.
    for (size_t k = 0; k < tokens.size(); ++k) {
        // Three or more letters are always the month name, so only "m" and "mm" are in question.
        if (tokens[k].letter != 'm' || tokens[k].count > 2)
            continue;
        // Literals such as ':' are skipped to reach the nearest real token. In "yyyy-mm-dd hh:mm"
        // the first "mm" stands between year and day and stays the month, while the second follows
        // the hour and becomes 'n'.
        size_t prev = k;
        while (prev > 0 && tokens[prev - 1].letter == 0)
            --prev;
        size_t next = k + 1;
        while (next < tokens.size() && tokens[next].letter == 0)
            ++next;
        if ((prev > 0 && tokens[prev - 1].letter == 'h') ||
            (next < tokens.size() && tokens[next].letter == 's'))
            tokens[k].letter = 'n';
    }
    return tokens;
}

QString longDate(const QDate& d) {
    return QString::number(d.year()) + QStringLiteral("年") + QString::number(d.month()) + QStringLiteral("月") +
           QString::number(d.day()) + QStringLiteral("日");
}
QString shortDate(const QDate& d) {
    return QString::number(d.year()) + QLatin1Char('-') + QString::number(d.month()) +
           QLatin1Char('-') + QString::number(d.day());
}
// The hour is not padded, but minutes and seconds are: 30600 seconds give "8:30:00".
QString longTime(int seconds) {
    return QString::number(seconds / 3600) + QLatin1Char(':') + two(seconds / 60 % 60) +
           QLatin1Char(':') + two(seconds % 60);
}


QString formatDateTokens(DateValue value, const std::vector<DateToken>& tokens) {
    // Raises 6 for a serial outside the date range, before any output is built.
    const DateParts p = splitDate(value);
    const QDate d = QDate(1899, 12, 30).addDays(p.days);
    bool twelveHour = false;
    // An AM/PM token anywhere in the pattern switches the hours to twelve, even those written
    // before it, so the tokens are searched first.
    for (const DateToken& t : tokens)
        twelveHour = twelveHour || t.letter == 'a';
    const int hour = p.seconds / 3600;
    const int minute = p.seconds / 60 % 60;
    const int second = p.seconds % 60;
    QString out;
    for (const DateToken& t : tokens) {
        const int n = t.count;
        switch (t.letter) {
        case 0: out += t.text; break;
        case 'y':
            // A single 'y' is the day of the year, not a short year; three or more letters give
            // four digits.
            if (n == 1)
                out += QString::number(d.dayOfYear());
            else if (n == 2)
                out += two(d.year() % 100);
            else
                out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
            break;
        case 'm':
            if (n == 1)
                out += QString::number(d.month());
            else if (n == 2)
                out += two(d.month());
            else if (n == 3)
                out += QString::number(d.month()) + QStringLiteral("月");
            else
                out += QString::fromUtf16(kMonthLong[d.month() - 1]);
            break;
        case 'd':
            if (n == 1)
                out += QString::number(d.day());
            else if (n == 2)
                out += two(d.day());
            else if (n == 3)
                out += QString::fromUtf16(kWeekShort[d.dayOfWeek() % 7]);
            else if (n == 4)
                out += QString::fromUtf16(kWeekLong[d.dayOfWeek() % 7]);
            else if (n == 5)
                out += shortDate(d);
            else
                out += longDate(d);
            break;
        case 'h': {
            int h = hour;
            if (twelveHour) {
                // Midnight and noon both leave 0, which a twelve-hour clock shows as 12; 13
                // becomes 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += n == 1 ? QString::number(h) : two(h);
            break;
        }
        case 'n': out += n == 1 ? QString::number(minute) : two(minute); break;
        case 's': out += n == 1 ? QString::number(second) : two(second); break;
        // Months 1 to 3 give 1 and month 4 gives 6 / 3 = 2.
        case 'q': out += QString::number((d.month() + 2) / 3); break;
        case 'w':
            if (n == 1) {
                out += QString::number(d.dayOfWeek() % 7 + 1);
            } else {
                // Week of the year; the week holding January 1 is week 1, weeks start on Sunday.
                const QDate jan1(d.year(), 1, 1);
                // The days before January 1 in its week are added first. In 2024 that day is a
                // Monday, so the shift is 1: January 6 gives 6 / 7 + 1 = 1 and January 7, a
                // Sunday, gives 7 / 7 + 1 = 2.
                out += QString::number((d.dayOfYear() - 1 + jan1.dayOfWeek() % 7) / 7 + 1);
            }
            break;
        case 'c': out += dateToString(value); break;
        case 't': out += longTime(p.seconds); break;
        case 'a': {
            const bool pm = hour >= 12;
            const QString& pat = t.text;
            if (pat.compare(QLatin1String("AMPM"), Qt::CaseInsensitive) == 0) {
                out += pm ? QStringLiteral("下午") : QStringLiteral("上午");
            } else if (pat.size() == 3) {                     // A/P
                // Position 0 is the morning letter and position 2 the afternoon one, copied as
                // written, so "a/p" gives "a" or "p".
                const QChar c = pm ? pat.at(2) : pat.at(0);
                out += c;
            } else {                                          // AM/PM keeps the case written
                out += pm ? pat.mid(3, 2) : pat.left(2);
            }
            break;
        }
        default: break;
        }
    }
    return out;
}

// A format text read once: which rule applies and its compiled sections or date tokens.
struct CompiledFormat {
    // kind tells which fields count: yes and no for TwoWay, sections for Number, date for Date.
    // GeneralNumber needs none, and Text is read again from the format by formatText.
    enum class Kind { GeneralNumber, TwoWay, Number, Date, Text } kind = Kind::Number;
    QString yes, no;
    std::vector<NumFormat> sections;
    std::vector<DateToken> date;
};

// Named formats, matched without regard to case.
CompiledFormat compileFormat(const QString& fmt) {
    // An entry sets either number or date and leaves the other null; compileFormat tests number to
    // tell which.
    struct Named { const char* name; const char* number; const char* date; };
    static const Named named[] = {
        {"fixed", "0.00", nullptr},
        {"standard", "#,##0.00", nullptr},
        {"percent", "0.00%", nullptr},
        {"scientific", "0.00E+00", nullptr},
        {"currency", "\xC2\xA5#,##0.00;\xC2\xA5-#,##0.00", nullptr},
        {"general date", nullptr, "c"},
        {"long date", nullptr, "dddddd"},
        {"short date", nullptr, "ddddd"},
        {"long time", nullptr, "ttttt"},
        {"medium time", nullptr, "hh:nn AMPM"},
        {"short time", nullptr, "hh:nn"},
    };
    struct TwoWay { const char* name; const char* yes; const char* no; };
    static const TwoWay twoWay[] = {
        {"yes/no", "Yes", "No"}, {"true/false", "True", "False"}, {"on/off", "On", "Off"}};

    CompiledFormat c;
    // Names are looked up before classify sees the text, since their letters would pass for date
    // tokens, as the 's' and 'd' of "Standard" do. Blanks are trimmed only for this lookup; a
    // custom format keeps them as literals.
    const QString name = fmt.trimmed();
    if (name.compare(QLatin1String("General Number"), Qt::CaseInsensitive) == 0) {
        c.kind = CompiledFormat::Kind::GeneralNumber;
        return c;
    }
    for (const TwoWay& t : twoWay) {
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) {
            c.kind = CompiledFormat::Kind::TwoWay;
            c.yes = QLatin1String(t.yes);
            c.no = QLatin1String(t.no);
            return c;
        }
    }
    for (const Named& n : named) {
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) != 0)
            continue;
        if (n.number) {
            c.kind = CompiledFormat::Kind::Number;
            // The table holds non-ASCII bytes, so the text is read as UTF-8 and not as Latin-1.
            c.sections = compileSections(QString::fromUtf8(n.number));
        } else {
            c.kind = CompiledFormat::Kind::Date;
            c.date = tokenizeDate(QLatin1String(n.date));
        }
        return c;
    }
    // A literal format has no kind of its own here: it is compiled as a number without digit
    // places, which writes just its text.
    const FormatKind kind = classify(fmt);
    if (kind == FormatKind::Text) {
        c.kind = CompiledFormat::Kind::Text;
    } else if (kind == FormatKind::Date) {
        c.kind = CompiledFormat::Kind::Date;
        c.date = tokenizeDate(fmt);
    } else {
        c.kind = CompiledFormat::Kind::Number;
        c.sections = compileSections(fmt);
    }
    return c;
}

// Formats repeat endlessly in reports, so each thread keeps the ones it has read.
const CompiledFormat& compiled(const QString& fmt) {
    // One table for each thread needs no lock. The returned reference may end with the next call
    // on the same thread, which can clear or rehash the table, so callers must finish with it
    // first.
    thread_local QHash<QString, CompiledFormat> cache;
    auto it = cache.constFind(fmt);
    if (it != cache.constEnd())
        return *it;
    // Emptying the whole table at 512 entries keeps formats built at run time from growing it
    // without end.
    if (cache.size() >= 512)
        cache.clear();
    return *cache.insert(fmt, compileFormat(fmt));
}

} // namespace

QString formatDate(DateValue value, const QString& fmt) {
    const CompiledFormat& c = compiled(fmt);
    if (c.kind == CompiledFormat::Kind::Date)
        return formatDateTokens(value, c.date);
    // The caller asked for a date, so a format that was compiled as something else is still read
    // as date tokens, and this reading is not cached.
    return formatDateTokens(value, tokenizeDate(fmt));
}

} // namespace detail

using namespace detail;

QString Format(const Variant& v, const QString& fmt) {
    // Null is shown only by a fourth section, rendered with 0 for its digit places; with fewer
    // sections the result is empty.
    if (v.isNull()) {
        const QStringList sections = splitSections(fmt);
        if (sections.size() >= 4) {
            bool zero = false;
            return renderNumber(compileNumber(sections.at(3)), 0.0, &zero);
        }
        return QString();
    }
    if (v.isEmpty())
        return QString();
    // Error values go this way too, so they show as "Error" with their code whatever the format
    // says.
    if (fmt.isEmpty() || v.isError())
        return CStr(v);

    const CompiledFormat& c = compiled(fmt);
    switch (c.kind) {
    case CompiledFormat::Kind::GeneralNumber:
        if (v.isString()) {
            double x = 0;
            // Text that reads as a number is written in the standard number form; other text comes
            // back unchanged.
            return parseNumber(v.string(), &x) ? numberToString(x) : v.string();
        }
        return numberToString(v.number());
    case CompiledFormat::Kind::TwoWay:
        if (v.isString())
            return v.string();
        // Anything but zero counts as yes, including True, which is stored as -1.
        return v.number() != 0 ? c.yes : c.no;
    case CompiledFormat::Kind::Date:
        if (v.isString()) {
            // Text is formatted only when it reads as what the format expects.
            double x = 0;
            return parseDate(v.string(), &x) ? formatDateTokens(x, c.date) : v.string();
        }
        // A plain number is taken as a serial here, so 0.5 in "hh:nn" shows as "12:00".
        return formatDateTokens(v.number(), c.date);
    case CompiledFormat::Kind::Text:
        // The value becomes text first, so the number 5 in "@@@" is padded to "  5".
        return formatText(CStr(v), fmt);
    case CompiledFormat::Kind::Number:
        if (v.isString()) {
            double x = 0;
            return parseNumber(v.string(), &x) ? formatNumber(x, c.sections) : v.string();
        }
        // Dates and Booleans show the number behind them, so True in "0" gives "-1".
        return formatNumber(v.number(), c.sections);
    }
    return QString();
}

QString Format(double v, const QString& fmt) { return Format(Variant(v), fmt); }

// Writes the result straight into one buffer, with no tokens or cache. It must stay in step with
// what the "standard" named format gives through formatNumber.
QString FormatStandard(double v) {
    // "#,##0.00" on the 15-digit form, as formatNumber renders it: a value that shows as
    // zero has no minus.
    Decimal d = toDecimal(v);
    roundDecimal(d, 2, Rounding::HalfAwayFromZero);
    // Decided after rounding, so -0.001 shows as "0.00".
    const bool minus = v < 0 && !d.isZero();
    // A value below 1 still needs one place for its leading "0".
    const int intLen = d.isZero() || d.point <= 0 ? 1 : d.point;
    const int commas = (intLen - 1) / 3;
    // The buffer starts uninitialized, so its size must match exactly what is written below: the
    // sign, the digits, the commas, and 3 for the point and two decimals. 1234567.89 takes 7 + 2 +
    // 3 = 12.
    QString out(qsizetype((minus ? 1 : 0) + intLen + commas + 3), Qt::Uninitialized);
    QChar* p = out.data();
    if (minus) *p++ = QLatin1Char('-');
    for (int i = 0; i < intLen; ++i) {
        if (i > 0 && (intLen - i) % 3 == 0) *p++ = QLatin1Char(',');
        *p++ = QLatin1Char(d.isZero() || d.point <= 0 ? '0' : d.digit(i));
    }
    *p++ = QLatin1Char('.');
    *p++ = QLatin1Char(d.digit(d.point));
    *p = QLatin1Char(d.digit(d.point + 1));
    return out;
}

} // namespace vb
