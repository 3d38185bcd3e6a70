/*
 * Turns a formula's text into a flat list of tokens, reading references in A1 or R1C1 notation.
 * lexFormula() empties the output and hands the text to a Lexer, whose run() picks a reader by the
 * next character; the reader appends one token and returns the position after it, or -1 once it
 * has reported an error. The a1 and rc helpers only measure and decode, so a reference can be
 * tried and given up without leaving a token behind. Tokens found before an error stay in the
 * output.
 */
#include "platform/sheet/formula/program.h"

namespace sheet::formula {

namespace {

bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}
bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
bool isIdentStart(QChar c) { return c.isLetter() || c == u'_' || c == u'\\'; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\'; }
bool isSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0x00A0);
}

// Keeps a reference to the text and a pointer to the output, so both must outlive it. row and col
// are the cell holding the formula, numbered from 1 as in the text. They matter only to A1
// references, whose relative parts are stored as offsets from that cell.
class Lexer {
public:
    Lexer(const QString& s, Notation nt, int row, int col, std::vector<Token>* out, QString* err)
        : s_(s), n_(static_cast<int>(s.size())), nt_(nt), row_(row), col_(col), out_(out), err_(err) {}

    bool run() {
        int i = 0;
        if (i < n_ && s_[i] == u'=') ++i;
        while (i < n_) {
            const QChar c = s_[i];
            if (isSpace(c)) { ++i; continue; }
            int next = -1;
            // Order counts here: '.' begins a number only before a digit, and the two-character
            // operators are tried before the single ones, or "<=" would split into '<' and '='.
            if (c == u'"') next = string(i);
            else if (c == u'#') next = errorLiteral(i, i, 0, QString(), false);
            else if (c == u'\'') next = quotedSheet(i);
            else if (isDigit(c) || (c == u'.' && i + 1 < n_ && isDigit(s_[i + 1]))) next = numberOrRows(i);
            else if (c == u'$') next = refAt(i, i, QString(), false);
            else if (isIdentStart(c)) next = identifier(i);
            else if (c == u'(') next = simple(i, 1, Token::Type::LParen);
            else if (c == u')') next = simple(i, 1, Token::Type::RParen);
            else if (c == u',') next = simple(i, 1, Token::Type::Comma);
            else if (c == u'<' && i + 1 < n_ && (s_[i + 1] == u'>' || s_[i + 1] == u'=')) next = simple(i, 2, Token::Type::Op);
            else if (c == u'>' && i + 1 < n_ && s_[i + 1] == u'=') next = simple(i, 2, Token::Type::Op);
            else if (QStringLiteral("+-*/^&=<>%").contains(c)) next = simple(i, 1, Token::Type::Op);
            else if (c == u'{') return fail(i, QStringLiteral("不支持数组常量"));
            else return fail(i, QStringLiteral("无法识别的字符“%1”").arg(c));
            if (next < 0) return false;
            i = next;
        }
        return true;
    }

private:
    bool fail(int pos, const QString& msg) {
        if (err_)
            *err_ = QStringLiteral("公式“%1”第 %2 个字符处：%3").arg(s_).arg(pos + 1).arg(msg);
        return false;
    }

    int simple(int i, int len, Token::Type type) {
        Token t;
        t.type = type;
        t.start = i;
        t.len = len;
        t.op[0] = s_[i].unicode();
        if (len > 1) t.op[1] = s_[i + 1].unicode();
        out_->push_back(std::move(t));
        return i + len;
    }

    // Stores the text without its outer quotes and with doubled quotes reduced to one, while len
    // counts the source characters: "a""b" gives a"b with len 6.
    int string(int i) {
        QString v;
        int p = i + 1;
        for (;;) {
            if (p >= n_) { fail(i, QStringLiteral("文本缺少结束的双引号")); return -1; }
            if (s_[p] == u'"') {
                if (p + 1 < n_ && s_[p + 1] == u'"') { v += u'"'; p += 2; continue; }
                ++p;
                break;
            }
            v += s_[p++];
        }
        Token t;
        t.type = Token::Type::String;
        t.start = i;
        t.len = p - i;
        t.text = v;
        out_->push_back(std::move(t));
        return p;
    }

    // "#REF!" and the other error literals; with a sheet prefix only #REF! is a reference.
    int errorLiteral(int start, int p, int prefixLen, const QString& sheet, bool hasSheet) {
        // Walks the error codes by number, so NA has to stay the last one and the numbers must
        // have no gaps.
        for (int e = 0; e <= static_cast<int>(ErrorCode::NA); ++e) {
            const QString et = errorText(static_cast<ErrorCode>(e));
            if (s_.mid(p, et.size()).compare(et, Qt::CaseInsensitive) == 0) {
                if (hasSheet && static_cast<ErrorCode>(e) != ErrorCode::Ref) break;
                Token t;
                t.type = hasSheet ? Token::Type::BadRef : Token::Type::Error;
                t.err = static_cast<ErrorCode>(e);
                t.start = start;
                t.len = p + static_cast<int>(et.size()) - start;
                t.prefixLen = prefixLen;
                t.ref.hasSheet = hasSheet;
                t.ref.sheet = sheet;
                out_->push_back(std::move(t));
                return t.start + t.len;
            }
        }
        fail(p, QStringLiteral("无法识别的错误值"));
        return -1;
    }

    // 'It''s'!A1 refers to the sheet It's: a doubled apostrophe is part of the name, a single one
    // ends it, and '!' must follow directly.
    int quotedSheet(int i) {
        QString name;
        int p = i + 1;
        for (;;) {
            if (p >= n_) { fail(i, QStringLiteral("工作表名缺少结束的单引号")); return -1; }
            if (s_[p] == u'\'') {
                if (p + 1 < n_ && s_[p + 1] == u'\'') { name += u'\''; p += 2; continue; }
                ++p;
                break;
            }
            name += s_[p++];
        }
        if (p >= n_ || s_[p] != u'!') { fail(p, QStringLiteral("工作表名后缺少“!”")); return -1; }
        return afterSheet(i, p + 1, name);
    }

    // Tries #REF!, then a reference, then a defined name. p is just past the '!' and start is
    // where the prefix begins, so 'My'!A1 becomes one token with prefixLen 5 and len 7.
    int afterSheet(int start, int p, const QString& sheet) {
        if (p < n_ && s_[p] == u'#') return errorLiteral(start, p, p - start, sheet, true);
        const int r = refAt(start, p, sheet, true);
        if (r >= 0) return r;
        err_->clear();
        if (p < n_ && isIdentStart(s_[p])) {
            int q = p;
            while (q < n_ && isIdentChar(s_[q])) ++q;
            if (q < n_ && s_[q] == u'(') { fail(p, QStringLiteral("工作表名后不能跟函数")); return -1; }
            if (!plainName(p, q)) return -1;
            Token t;
            t.type = Token::Type::Name;
            t.start = start;
            t.len = q - start;
            t.prefixLen = p - start;
            t.ref.hasSheet = true;
            t.ref.sheet = sheet;
            out_->push_back(std::move(t));
            return q;
        }
        fail(p, QStringLiteral("工作表名后缺少单元格引用"));
        return -1;
    }

    // In A1 notation a digit may open a row range, so 1:3 is tried as a reference first. A plain
    // 12 or 1.5 has no ':' after the row number, so a1Ref() returns -1 and the number is read from
    // i again.
    int numberOrRows(int i) {
        if (nt_ == Notation::A1) {
            Ref r;
            const int e = a1Ref(i, &r);
            if (e >= 0) return pushRef(i, e, 0, r);
        }
        int p = i;
        while (p < n_ && isDigit(s_[p])) ++p;
        if (p < n_ && s_[p] == u'.') {
            ++p;
            while (p < n_ && isDigit(s_[p])) ++p;
        }
        if (p < n_ && (s_[p] == u'e' || s_[p] == u'E')) {
            int q = p + 1;
            if (q < n_ && (s_[q] == u'+' || s_[q] == u'-')) ++q;
            if (q >= n_ || !isDigit(s_[q])) { fail(p, QStringLiteral("数字的指数部分不完整")); return -1; }
            while (q < n_ && isDigit(s_[q])) ++q;
            p = q;
        }
        // Catches 12abc, 1.2.3 and 2(3), which would otherwise split into tokens that sit side by
        // side with no operator.
        if (p < n_ && (isIdentChar(s_[p]) || s_[p] == u'(')) {
            fail(i, QStringLiteral("数字后不能紧跟字母"));
            return -1;
        }
        bool ok = false;
        const double v = s_.mid(i, p - i).toDouble(&ok);
        if (!ok) { fail(i, QStringLiteral("无法识别的数字")); return -1; }
        Token t;
        t.type = Token::Type::Number;
        t.start = i;
        t.len = p - i;
        t.num = v;
        out_->push_back(std::move(t));
        return p;
    }

    // The order of the tests decides what a word is: sheet prefix, reference, function, TRUE or
    // FALSE, name. A1!B2 therefore means the sheet A1, and LOG10( is a function although LOG10
    // looks like a cell, because endsHere() rejects a reference followed by '('.
    int identifier(int i) {
        int q = i;
        while (q < n_ && isIdentChar(s_[q])) ++q;
        if (q < n_ && s_[q] == u'!') return afterSheet(i, q + 1, s_.mid(i, q - i));
        // Starts again from i, since a reference may hold characters that end a word, such as the
        // $ in A$1 or the [ in R[-1]C.
        const int r = refAt(i, i, QString(), false);
        if (r >= 0) return r;
        err_->clear();
        Token t;
        t.start = i;
        t.len = q - i;
        const QStringView word = QStringView(s_).mid(i, q - i);
        const bool isTrue = word.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
        if (q < n_ && s_[q] == u'(') {
            t.type = Token::Type::Func;
        } else if (isTrue || word.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
            t.type = Token::Type::Bool;
            t.num = isTrue ? 1 : 0;
        } else {
            if (!plainName(i, q)) return -1;
            t.type = Token::Type::Name;
        }
        out_->push_back(std::move(t));
        return q;
    }

    // A name must not read as a reference in the other notation (C, R2C3 written in A1; A1
    // written in R1C1): no such name can be defined, and the formula's text in the other
    // notation would read a cell instead.
    bool plainName(int p, int q) {
        Ref r;
        // Only a match that covers the whole word counts. In A1 notation "Rate" passes, as its R
        // is followed by another letter, while "R2C3" is refused.
        if ((nt_ == Notation::A1 ? rcRef(p, &r) : a1Ref(p, &r)) != q) return true;
        fail(p, QStringLiteral("名称“%1”会被读作单元格引用").arg(s_.mid(p, q - p)));
        return false;
    }

    // A reference at p (after an optional sheet prefix starting at start). Returns the end, or
    // -1 without a message when there is no reference here.
    int refAt(int start, int p, const QString& sheet, bool hasSheet) {
        Ref r;
        r.hasSheet = hasSheet;
        r.sheet = sheet;
        const int e = nt_ == Notation::A1 ? a1Ref(p, &r) : rcRef(p, &r);
        if (e < 0) {
            // A '$' can only belong to a reference, so without a sheet prefix failure here is
            // final. Otherwise the message is left empty and the caller decides what to try next.
            if (!hasSheet && p < n_ && s_[p] == u'$') fail(p, QStringLiteral("无法识别的单元格引用"));
            else if (err_) err_->clear();
            return -1;
        }
        return pushRef(start, e, p - start, r);
    }

    int pushRef(int start, int end, int prefixLen, const Ref& r) {
        Token t;
        t.type = Token::Type::Ref;
        t.start = start;
        t.len = end - start;
        t.prefixLen = prefixLen;
        t.ref = r;
        out_->push_back(std::move(t));
        return end;
    }

    // Keeps a reference from matching the front of something longer, such as A1 in A1B or LOG10 in
    // LOG10(. A ':' does count as an end.
    bool endsHere(int p) const {
        return p >= n_ || !(isIdentChar(s_[p]) || s_[p] == u'(' || s_[p] == u'!' || s_[p] == u'$' ||
                            s_[p] == u'[');
    }

    // Returns the position after the digits, or -1 for none or for more than maxDigits. With the
    // limit of 7 used here the result fits an int; a longer run is refused as a whole, not cut.
    int readInt(int p, int maxDigits, int* v) const {
        int k = 0;
        long long x = 0;
        while (p < n_ && isDigit(s_[p])) {
            if (++k > maxDigits) return -1;
            x = x * 10 + (s_[p].unicode() - '0');
            ++p;
        }
        if (k == 0) return -1;
        *v = static_cast<int>(x);
        return p;
    }

    // Letters count in base 26 with A as 1, so AB is 1 * 26 + 2 = 28. A relative column is kept as
    // its distance from the formula's own: C in a formula in column 5 is stored as -2.
    int a1Col(int p, RefCoord* c) const {
        bool abs = false;
        if (p < n_ && s_[p] == u'$') { abs = true; ++p; }
        int v = 0, k = 0;
        while (p < n_ && isAsciiLetter(s_[p])) {
            if (++k > 3) return -1;
            v = v * 26 + (s_[p].toUpper().unicode() - 'A' + 1);
            ++p;
        }
        if (k == 0 || v > kMaxCols) return -1;
        c->absolute = abs;
        c->value = abs ? v : v - col_;
        return p;
    }

    int a1Row(int p, RefCoord* r) const {
        bool abs = false;
        if (p < n_ && s_[p] == u'$') { abs = true; ++p; }
        // A leading zero makes it no row: neither A01 nor A0 is a cell.
        if (p < n_ && s_[p] == u'0') return -1;
        int v = 0;
        p = readInt(p, 7, &v);
        if (p < 0 || v < 1 || v > kMaxRows) return -1;
        r->absolute = abs;
        r->value = abs ? v : v - row_;
        return p;
    }

    int a1Cell(int p, RefCoord* r, RefCoord* c) const {
        p = a1Col(p, c);
        return p < 0 ? -1 : a1Row(p, r);
    }

    // Tries a cell or area, then whole columns (A:C), then whole rows (1:3); a letter or number
    // alone is no reference. kind is set only on success, and r may hold partial values after a
    // failure, so callers must drop it then.
    int a1Ref(int p, Ref* r) const {
        int e = a1Cell(p, &r->row1, &r->col1);
        if (e >= 0) {
            if (e < n_ && s_[e] == u':') {
                const int e2 = a1Cell(e + 1, &r->row2, &r->col2);
                if (e2 >= 0 && endsHere(e2)) { r->kind = Ref::Kind::Area; return e2; }
            }
            if (endsHere(e)) { r->kind = Ref::Kind::Cell; return e; }
            return -1;
        }
        e = a1Col(p, &r->col1);
        if (e >= 0 && e < n_ && s_[e] == u':') {
            const int e2 = a1Col(e + 1, &r->col2);
            if (e2 >= 0 && endsHere(e2)) { r->kind = Ref::Kind::Cols; return e2; }
        }
        e = a1Row(p, &r->row1);
        if (e >= 0 && e < n_ && s_[e] == u':') {
            const int e2 = a1Row(e + 1, &r->row2);
            if (e2 >= 0 && endsHere(e2)) { r->kind = Ref::Kind::Rows; return e2; }
        }
        return -1;
    }

    // R, R5, R[-1] (letter 'R') or C, C3, C[2] (letter 'C').
    int rcPart(int p, char16_t letter, int max, RefCoord* c) const {
        if (p >= n_ || s_[p].toUpper().unicode() != letter) return -1;
        ++p;
        if (p < n_ && s_[p] == u'[') {
            ++p;
            bool neg = false;
            if (p < n_ && (s_[p] == u'-' || s_[p] == u'+')) { neg = s_[p] == u'-'; ++p; }
            int v = 0;
            p = readInt(p, 7, &v);
            // An offset can reach max - 1 at most, the distance from the first row or column to
            // the last. R[] has no digits and already fails in readInt().
            if (p < 0 || p >= n_ || s_[p] != u']' || v >= max) return -1;
            c->absolute = false;
            c->value = neg ? -v : v;
            return p + 1;
        }
        if (p < n_ && isDigit(s_[p])) {
            int v = 0;
            p = readInt(p, 7, &v);
            if (p < 0 || v < 1 || v > max) return -1;
            c->absolute = true;
            c->value = v;
            return p;
        }
        // The bare letter means the formula's own row or column, an offset of 0.
        c->absolute = false;
        c->value = 0;
        return p;
    }

    // row_ and col_ play no part, since R1C1 text already writes relative parts as offsets:
    // R[-1]C3 gives row offset -1 and absolute column 3. R5 alone is a whole row, stored as a
    // range with equal ends.
    int rcRef(int p, Ref* r) const {
        int e = rcPart(p, u'R', kMaxRows, &r->row1);
        if (e >= 0) {
            const int e2 = rcPart(e, u'C', kMaxCols, &r->col1);
            if (e2 >= 0) {
                if (e2 < n_ && s_[e2] == u':') {
                    const int e3 = rcPart(e2 + 1, u'R', kMaxRows, &r->row2);
                    const int e4 = e3 >= 0 ? rcPart(e3, u'C', kMaxCols, &r->col2) : -1;
                    if (e4 >= 0 && endsHere(e4)) { r->kind = Ref::Kind::Area; return e4; }
                }
                if (endsHere(e2)) { r->kind = Ref::Kind::Cell; return e2; }
                return -1;
            }
            if (e < n_ && s_[e] == u':') {
                const int e3 = rcPart(e + 1, u'R', kMaxRows, &r->row2);
                if (e3 >= 0 && endsHere(e3)) { r->kind = Ref::Kind::Rows; return e3; }
            }
            if (endsHere(e)) { r->kind = Ref::Kind::Rows; r->row2 = r->row1; return e; }
            return -1;
        }
        e = rcPart(p, u'C', kMaxCols, &r->col1);
        if (e >= 0) {
            if (e < n_ && s_[e] == u':') {
                const int e3 = rcPart(e + 1, u'C', kMaxCols, &r->col2);
                if (e3 >= 0 && endsHere(e3)) { r->kind = Ref::Kind::Cols; return e3; }
            }
            if (endsHere(e)) { r->kind = Ref::Kind::Cols; r->col2 = r->col1; return e; }
        }
        return -1;
    }

    const QString& s_;
    int n_;
    Notation nt_;
    int row_, col_;
    std::vector<Token>* out_;
    QString* err_;
};

} // namespace

bool lexFormula(const QString& text, Notation notation, int row, int col, std::vector<Token>* out,
                QString* error) {
    QString local;
    out->clear();
    // The lexer clears its message without testing for null, so it needs a string even when the
    // caller wants none.
    Lexer lx(text, notation, row, col, out, error ? error : &local);
    return lx.run();
}

} // namespace sheet::formula
