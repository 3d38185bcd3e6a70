// The evaluator: walks the flat expression tree with spreadsheet coercion rules.

#include "platform/sheet/formula/program.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace sheet::formula {

namespace {

using V = CellValue;

V errV(ErrorCode e) { return V::error(e); }

// Only numbers, text and booleans get a rank of their own. Empty values are dealt with before
// ranks are asked for, and the callers of compareValues sort errors out first.
int typeRank(const V& v) {
    switch (v.type()) {
    case V::Type::Number: return 0;
    case V::Type::Text: return 1;
    case V::Type::Boolean: return 2;
    default: return 0;
    }
}

// Spreadsheet ordering: numbers < text < booleans; empty takes the other side's type.
int compareValues(const V& a, const V& b) {
    // An empty side acts as "", FALSE or 0 depending on the other side, so an empty cell equals 0
    // and FALSE as well as empty text.
    if (a.isEmpty() && b.isEmpty()) return 0;
    if (a.isEmpty()) {
        if (b.isText()) return compareText(QString(), b.asText());
        return b.isBoolean() ? (b.asBoolean() ? -1 : 0) : (0 < b.asNumber() ? -1 : (0 > b.asNumber() ? 1 : 0));
    }
    // Swapping the sides and negating reuses the branch above; it can't recurse again, as the side
    // now first is the empty one.
    if (b.isEmpty()) return -compareValues(b, a);
    const int ra = typeRank(a), rb = typeRank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (a.isText()) return compareText(a.asText(), b.asText());
    const double x = a.asNumber(), y = b.asNumber();
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool hasWildcard(const QString& s) {
    return s.contains(u'*') || s.contains(u'?') || s.contains(u'~');
}

// A COUNTIF/SUMIF criterion.
class Criteria {
public:
    // Splits a text criterion into a comparison and a typed operand: ">=100" becomes Ge with the
    // number 100, and "abc" without an operator becomes Eq with that text. Any other value is
    // compared for equality as it is.
    Criteria(const V& c, bool date1904) {
        if (!c.isText()) {
            operand_ = c.isEmpty() ? V::text(QString()) : c;
            return;
        }
        QString t = c.asText();
        // The two-character operators come first, because "<=5" also starts with "<" and would
        // otherwise leave "=5" as the operand.
        static const struct { const char* s; Cmp c; } ops[] = {
            {"<=", Cmp::Le}, {">=", Cmp::Ge}, {"<>", Cmp::Ne}, {"<", Cmp::Lt}, {">", Cmp::Gt}, {"=", Cmp::Eq}};
        for (const auto& o : ops) {
            if (t.startsWith(QLatin1String(o.s))) {
                cmp_ = o.c;
                t = t.mid(static_cast<int>(std::strlen(o.s)));
                break;
            }
        }
        double x = 0;
        ErrorCode e;
        const QString up = t.toUpper();
        // The empty check keeps a bare "=" or "<>" out of number parsing; its operand becomes
        // empty text, which equal() matches with empty cells.
        if (!t.isEmpty() && parseNumberText(t, &x, date1904)) operand_ = V::number(x);
        else if (up == u"TRUE" || up == u"FALSE") operand_ = V::boolean(up == u"TRUE");
        else if (parseErrorText(t, &e)) operand_ = V::error(e);
        else {
            operand_ = V::text(t);
            // Wildcards count only for equality and its opposite; after an ordering operator the
            // characters stand for themselves.
            wildcard_ = (cmp_ == Cmp::Eq || cmp_ == Cmp::Ne) && hasWildcard(t);
        }
        date1904_ = date1904;
    }

    bool matches(const V& v) const {
        // The plain opposite of equal(), so "<>5" also takes empty cells, errors and text that
        // doesn't read as 5.
        if (cmp_ == Cmp::Ne) return !equal(v);
        if (cmp_ == Cmp::Eq) return equal(v);
        // Ordering criteria only look at cells of the operand's own type.
        if (v.type() != operand_.type() || v.isError()) return false;
        const int c = compareValues(v, operand_);
        switch (cmp_) {
        case Cmp::Lt: return c < 0;
        case Cmp::Gt: return c > 0;
        case Cmp::Le: return c <= 0;
        case Cmp::Ge: return c >= 0;
        default: return false;
        }
    }

private:
    enum class Cmp { Eq, Ne, Lt, Gt, Le, Ge };

    bool equal(const V& v) const {
        switch (operand_.type()) {
        case V::Type::Number: {
            // Text that reads as the same number matches too: criterion 5 takes a cell with the
            // text "5". The ordering criteria don't do this, since matches() asks for the same
            // type there.
            if (v.isNumber()) return v.asNumber() == operand_.asNumber();
            double x = 0;
            return v.isText() && parseNumberText(v.asText(), &x, date1904_) && x == operand_.asNumber();
        }
        case V::Type::Text: {
            const QString& p = operand_.asText();
            // An empty operand takes cells that hold nothing and cells whose text is empty, such
            // as the result of a formula returning "".
            if (p.isEmpty()) return v.isEmpty() || (v.isText() && v.asText().isEmpty());
            if (!v.isText()) return false;
            return wildcard_ ? wildcardMatch(p, v.asText()) : compareText(p, v.asText()) == 0;
        }
        case V::Type::Boolean: return v.isBoolean() && v.asBoolean() == operand_.asBoolean();
        case V::Type::Error: return v.isError() && v.asError() == operand_.asError();
        case V::Type::Empty: return v.isEmpty();
        }
        return false;
    }

    Cmp cmp_ = Cmp::Eq;
    V operand_;
    bool wildcard_ = false;
    bool date1904_ = false;
};

// An evaluated argument: a range not yet read when isRange is set, otherwise a single value.
// Functions that walk cells need the difference, since they treat cells and typed values by
// different rules.
struct Arg {
    bool isRange = false;
    Range range;
    V value;
};

// How many names may be nested: each name read adds one level, so sixteen inside one another still
// evaluate and a seventeenth gives #NAME?.
constexpr int kMaxNameDepth = 16;

class Evaluator {
public:
    // `name` is the defined name's formula this evaluator reads, `outer` the one that reads it
    Evaluator(const Program& p, const CellPos& at, EvalContext& ctx, int depth, const Formula* name = nullptr,
              const Evaluator* outer = nullptr)
        : p_(p), at_(at), ctx_(ctx), depth_(depth), d1904_(ctx.date1904()), name_(name), outer_(outer) {}

    // Evaluates a node but leaves a reference as a range, looking through parentheses and names,
    // so SUM((A1:A3)) still walks its cells. Other nodes, function calls included, go through
    // scalar() and give one value.
    Arg arg(int n) {
        const Node& node = p_.nodes[n];
        Arg a;
        switch (node.op) {
        case Op::Ref:
            a.range = resolveRef(p_.refs[node.index], at_, ctx_);
            if (a.range.isValid()) a.isRange = true;
            else a.value = errV(ErrorCode::Ref);
            return a;
        case Op::Paren: return arg(kid(node, 0));
        case Op::Name: return nameArg(node);
        default:
            a.value = scalar(n);
            return a;
        }
    }

    // Evaluates a node to one value. It and arg() call each other: references, parentheses and
    // names go to arg(), and a range that comes back is cut down to one cell by intersect().
    V scalar(int n) {
        const Node& node = p_.nodes[n];
        switch (node.op) {
        case Op::Number: return V::number(node.num);
        case Op::String: return V::text(p_.strings[node.index]);
        case Op::Bool: return V::boolean(node.num != 0);
        case Op::Error: return errV(static_cast<ErrorCode>(node.index));
        // An argument left out between commas is an empty value, which num(), str() and boolean()
        // read as 0, "" and FALSE. Functions that treat it otherwise look at the node's op
        // themselves.
        case Op::Missing: return V();
        case Op::Ref:
        case Op::Paren:
        case Op::Name: {
            const Arg a = arg(n);
            return a.isRange ? intersect(a.range) : a.value;
        }
        case Op::Neg:
        case Op::Percent: {
            const V v = scalar(kid(node, 0));
            double x;
            V e;
            if (!num(v, x, e)) return e;
            return V::number(node.op == Op::Neg ? -x : x / 100);
        }
        case Op::Plus: return scalar(kid(node, 0));
        case Op::Func: return call(node);
        default: return binary(node);
        }
    }

private:
    int kid(const Node& n, int i) const { return p_.kids[n.kids + i]; }

    V cell(int sheet, int row, int col) { return ctx_.cell(sheet, row, col); }

    // A range where one value is wanted: the cell in the formula's own row or column.
    V intersect(const Range& r) {
        // A single cell is read wherever the formula stands. For a longer range, a formula in row
        // 5 reading A1:A10 gets A5, while one in row 12 gets #VALUE!.
        if (r.row1 == r.row2 && r.col1 == r.col2) return cell(r.sheet, r.row1, r.col1);
        if (r.col1 == r.col2 && at_.row >= r.row1 && at_.row <= r.row2) return cell(r.sheet, at_.row, r.col1);
        if (r.row1 == r.row2 && at_.col >= r.col1 && at_.col <= r.col2) return cell(r.sheet, r.row1, at_.col);
        return errV(ErrorCode::Value);
    }

    // The cells of a range that hold something, in row order (empty cells count for nothing
    // in any function that walks a range; COUNTIF counts them apart).
    template <class F>
    void each(const Range& r, F&& f) {
        // The callback returns false to stop the walk early; empty cells are passed over with
        // true, so they never end it.
        ctx_.forEachCell(r, [&](int row, int col, const V& v) { return v.isEmpty() || f(v, row, col); });
    }

    Arg nameArg(const Node& node) {
        Arg a;
        int sheet = at_.sheet;
        // A negative num means the name was written without a sheet, and it is then looked up from
        // the formula's own sheet.
        if (node.num >= 0) {
            sheet = ctx_.findSheet(p_.strings[static_cast<int>(node.num)]);
            if (sheet < 0) { a.value = errV(ErrorCode::Ref); return a; }
        }
        const Formula* f = ctx_.definedName(p_.strings[node.index], sheet);
        if (!f || !f->isValid()) { a.value = errV(ErrorCode::Name); return a; }
        // a name that reads itself, through others or not, is a circle as cells in one are
        for (const Evaluator* e = this; e; e = e->outer_)
            if (e->name_ == f) { a.value = errV(kCircularError); return a; }
        if (depth_ >= kMaxNameDepth) { a.value = errV(ErrorCode::Name); return a; }
        // The name's formula is evaluated at the reading cell's position, so relative references
        // in it move with that cell. The new evaluator links back to this one, which outlives it
        // on the stack, for the circle check above.
        Evaluator sub(*f->program(), at_, ctx_, depth_ + 1, f, this);
        return sub.arg(f->program()->root);
    }

    // Reads a value as a number. On false, e holds the error to return: #VALUE! for text that
    // isn't a number, or the value's own error passed on. str() and boolean() follow the same
    // contract.
    bool num(const V& v, double& x, V& e) const {
        switch (v.type()) {
        case V::Type::Number:
        case V::Type::Boolean: x = v.asNumber(); return true;
        case V::Type::Empty: x = 0; return true;
        case V::Type::Text:
            if (parseNumberText(v.asText(), &x, d1904_)) return true;
            e = errV(ErrorCode::Value);
            return false;
        case V::Type::Error: e = v; return false;
        }
        return false;
    }

    bool str(const V& v, QString& s, V& e) const {
        switch (v.type()) {
        case V::Type::Number: s = formatGeneral(v.asNumber()); return true;
        case V::Type::Boolean: s = v.asBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); return true;
        case V::Type::Empty: s.clear(); return true;
        case V::Type::Text: s = v.asText(); return true;
        case V::Type::Error: e = v; return false;
        }
        return false;
    }

    bool boolean(const V& v, bool& b, V& e) const {
        switch (v.type()) {
        case V::Type::Number:
        case V::Type::Boolean: b = v.asNumber() != 0; return true;
        case V::Type::Empty: b = false; return true;
        case V::Type::Text:
            // Only the two words convert, in either case; text such as "1" gives #VALUE! here
            // although num() would accept it.
            if (v.asText().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) { b = true; return true; }
            if (v.asText().compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) { b = false; return true; }
            e = errV(ErrorCode::Value);
            return false;
        case V::Type::Error: e = v; return false;
        }
        return false;
    }

    // Turns an overflow or an undefined result into #NUM!, so no infinity or NaN reaches a cell;
    // (-8)^0.5 ends here as NaN.
    static V checked(double x) { return std::isfinite(x) ? V::number(x) : errV(ErrorCode::Num); }

    V binary(const Node& node) {
        // Both sides are evaluated before either is checked, and the left error wins when both
        // fail.
        const V l = scalar(kid(node, 0));
        const V r = scalar(kid(node, 1));
        if (l.isError()) return l;
        if (r.isError()) return r;
        switch (node.op) {
        case Op::Concat: {
            QString a, b;
            V e;
            // The results needn't be checked, as str() fails only on errors and those have
            // returned above.
            str(l, a, e);
            str(r, b, e);
            return V::text(a + b);
        }
        case Op::Eq: return V::boolean(compareValues(l, r) == 0);
        case Op::Ne: return V::boolean(compareValues(l, r) != 0);
        case Op::Lt: return V::boolean(compareValues(l, r) < 0);
        case Op::Gt: return V::boolean(compareValues(l, r) > 0);
        case Op::Le: return V::boolean(compareValues(l, r) <= 0);
        case Op::Ge: return V::boolean(compareValues(l, r) >= 0);
        default: break;
        }
        double x, y;
        V e;
        if (!num(l, x, e) || !num(r, y, e)) return e;
        switch (node.op) {
        case Op::Add: return checked(x + y);
        case Op::Sub: return checked(x - y);
        case Op::Mul: return checked(x * y);
        case Op::Div: return y == 0 ? errV(ErrorCode::Div0) : checked(x / y);
        case Op::Pow:
            // std::pow gives 1 for 0^0 and infinity for 0^-1, so both are caught first: the one is
            // #NUM!, the other #DIV/0!.
            if (x == 0 && y == 0) return errV(ErrorCode::Num);
            if (x == 0 && y < 0) return errV(ErrorCode::Div0);
            return checked(std::pow(x, y));
        default: return errV(ErrorCode::Value);
        }
    }

    V call(const Node& node) {
        switch (node.fn) {
        case Fn::Sum:
        case Fn::Count:
        case Fn::CountA:
        case Fn::Max:
        case Fn::Min:
        case Fn::Average: return aggregate(node);
        case Fn::SumIf:
        case Fn::CountIf: return conditional(node);
        // Only the branch chosen is evaluated, so IF(A1=0,0,1/A1) doesn't fail on a zero. Without
        // a third argument a false condition gives FALSE; with an empty one it gives an empty
        // value.
        case Fn::If: {
            bool b;
            V e;
            if (!boolean(scalar(kid(node, 0)), b, e)) return e;
            if (b) return scalar(kid(node, 1));
            if (node.nkids < 3) return V::boolean(false);
            return scalar(kid(node, 2));
        }
        case Fn::IfError: {
            // The fallback is evaluated only when the first argument is an error.
            const V v = scalar(kid(node, 0));
            return v.isError() ? scalar(kid(node, 1)) : v;
        }
        case Fn::And:
        case Fn::Or: return logical(node);
        case Fn::Not: {
            bool b;
            V e;
            if (!boolean(scalar(kid(node, 0)), b, e)) return e;
            return V::boolean(!b);
        }
        case Fn::True: return V::boolean(true);
        case Fn::False: return V::boolean(false);
        case Fn::Abs:
        case Fn::Int:
        case Fn::Year:
        case Fn::Month:
        case Fn::Day: {
            double x;
            V e;
            if (!num(scalar(kid(node, 0)), x, e)) return e;
            if (node.fn == Fn::Abs) return V::number(std::fabs(x));
            // Rounds down, not towards zero: INT(-2.5) is -3.
            if (node.fn == Fn::Int) return V::number(std::floor(x));
            int y, m, d;
            if (!serialToDate(x, d1904_, &y, &m, &d)) return errV(ErrorCode::Num);
            return V::number(node.fn == Fn::Year ? y : node.fn == Fn::Month ? m : d);
        }
        case Fn::Round: {
            double x, dg;
            V e;
            if (!num(scalar(kid(node, 0)), x, e) || !num(scalar(kid(node, 1)), dg, e)) return e;
            // The digit count is bounded before the cast, since converting a double too large for
            // int is undefined.
            return V::number(roundHalfAway(x, static_cast<int>(std::clamp(std::trunc(dg), -400.0, 400.0))));
        }
        case Fn::Mod: {
            // the remainder takes the divisor's sign, as n - d*INT(n/d) does
            double n, d;
            V e;
            if (!num(scalar(kid(node, 0)), n, e) || !num(scalar(kid(node, 1)), d, e)) return e;
            if (d == 0) return errV(ErrorCode::Div0);
            // std::fmod takes the sign of n, so a remainder whose sign differs from the divisor's
            // is moved by one d: MOD(-7,3) gives -1 and then 2, MOD(7,-3) gives 1 and then -2.
            double r = std::fmod(n, d);
            if (r != 0 && (r < 0) != (d < 0)) r += d;
            return V::number(r);
        }
        case Fn::Date: {
            double a[3];
            V e;
            for (int i = 0; i < 3; ++i)
                if (!num(scalar(kid(node, i)), a[i], e)) return e;
            for (double& v : a) {
                v = std::trunc(v);
                // Keeps the casts to int below in range.
                if (std::fabs(v) > 1e7) return errV(ErrorCode::Num);
            }
            int y = static_cast<int>(a[0]);
            if (y < 0 || y >= 10000) return errV(ErrorCode::Num);
            // Years below 1900 count from 1900, so 24 means 1924 and 1899 means 3799.
            if (y < 1900) y += 1900;
            double s;
            if (!dateToSerial(y, static_cast<int>(a[1]), static_cast<int>(a[2]), d1904_, &s)) return errV(ErrorCode::Num);
            return V::number(s);
        }
        case Fn::Today: return V::number(ctx_.today());
        case Fn::Left:
        case Fn::Right:
        case Fn::Mid:
        case Fn::Len: return textFn(node);
        case Fn::Text: {
            const V v = scalar(kid(node, 0));
            if (v.isError()) return v;
            QString fmt, out;
            V e;
            if (!str(scalar(kid(node, 1)), fmt, e)) return e;
            if (!formatValueChecked(v, fmt, d1904_, &out)) return errV(ErrorCode::Value);
            return V::text(out);
        }
        case Fn::VLookup: return vlookup(node);
        case Fn::Unknown: return errV(ErrorCode::Name);
        }
        return errV(ErrorCode::Name);
    }

    // Runs SUM, COUNT, COUNTA, MAX, MIN and AVERAGE in one pass that keeps sum, count and both
    // extremes, then picks the result by function. The first error met stops the pass and is
    // returned, except that COUNT skips errors and COUNTA counts them.
    V aggregate(const Node& node) {
        const Fn fn = node.fn;
        double sum = 0, mx = -std::numeric_limits<double>::infinity(), mn = std::numeric_limits<double>::infinity();
        long long count = 0;
        auto add = [&](double x) {
            sum += x;
            ++count;
            mx = std::max(mx, x);
            mn = std::min(mn, x);
        };
        V error;
        bool failed = false;
        for (int i = 0; i < node.nkids && !failed; ++i) {
            const Arg a = arg(kid(node, i));
            if (a.isRange) {
                // Cells of a range: only numbers count (COUNTA: anything not empty).
                each(a.range, [&](const V& v, int, int) {
                    if (fn == Fn::CountA) {
                        if (!v.isEmpty()) ++count;
                    } else if (v.isNumber()) {
                        // Text and booleans in cells are left out even when they look numeric:
                        // with the text "5" in A1, SUM(A1) is 0 while SUM("5") is 5.
                        add(v.asNumber());
                    } else if (v.isError() && fn != Fn::Count) {
                        error = v;
                        failed = true;
                        return false;
                    }
                    return true;
                });
                continue;
            }
            // Values typed as arguments: booleans and numeric text count too.
            const V& v = a.value;
            if (fn == Fn::CountA) {
                // An argument left empty counts as one here. For the other functions num() reads
                // it as 0, so AVERAGE(4,) is 2.
                if (!v.isEmpty() || p_.nodes[kid(node, i)].op == Op::Missing) ++count;
                continue;
            }
            double x;
            V e;
            if (num(v, x, e)) add(x);
            else if (fn != Fn::Count) { error = e; failed = true; }
        }
        if (failed) return error;
        switch (fn) {
        case Fn::Sum: return checked(sum);
        case Fn::Count:
        case Fn::CountA: return V::number(static_cast<double>(count));
        // With no numbers the extremes are still infinite, so the result is 0 instead.
        case Fn::Max: return V::number(count ? mx : 0);
        case Fn::Min: return V::number(count ? mn : 0);
        case Fn::Average: return count ? checked(sum / static_cast<double>(count)) : errV(ErrorCode::Div0);
        default: return errV(ErrorCode::Value);
        }
    }

    // Runs COUNTIF and SUMIF. The walk skips empty cells, so whether the criterion accepts an
    // empty cell is asked once beforehand and decides how they are brought in: COUNTIF adds their
    // number, SUMIF walks the sum range instead.
    V conditional(const Node& node) {
        const Arg range = arg(kid(node, 0));
        if (!range.isRange) return range.value.isError() ? range.value : errV(ErrorCode::Value);
        const V crit = scalar(kid(node, 1));
        const Criteria c(crit, d1904_);
        const Range& r = range.range;
        const bool takesEmpty = c.matches(V());
        if (node.fn == Fn::CountIf) {
            // The range's area less its filled cells gives the empty ones without visiting them:
            // A1:B10 with 12 filled cells adds 8. The product is taken in long long, as a whole
            // sheet's area exceeds an int.
            long long n = 0, filled = 0;
            each(r, [&](const V& v, int, int) {
                ++filled;
                if (c.matches(v)) ++n;
                return true;
            });
            // the empty cells, when the criterion takes them
            if (takesEmpty) n += static_cast<long long>(r.row2 - r.row1 + 1) * (r.col2 - r.col1 + 1) - filled;
            return V::number(static_cast<double>(n));
        }
        Range sumRange = r;
        if (node.nkids == 3 && p_.nodes[kid(node, 2)].op != Op::Missing) {
            const Arg s = arg(kid(node, 2));
            if (!s.isRange) return s.value.isError() ? s.value : errV(ErrorCode::Value);
            sumRange = s.range;
        }
        // The sum range takes the criteria range's size from its own first cell.
        const int dr = sumRange.row1 - r.row1, dc = sumRange.col1 - r.col1;
        // Only the first cell of the sum range matters: SUMIF(A1:A10,x,C5) has dr 4 and dc 2, so
        // it sums C5:C14. The end is cut at the sheet's edge.
        sumRange.row2 = std::min(r.row2 + dr, kMaxRows);
        sumRange.col2 = std::min(r.col2 + dc, kMaxCols);
        // Summing the tested cells themselves lets the value in hand be used without reading the
        // cell again.
        const bool sameCells = dr == 0 && dc == 0 && sumRange.sheet == r.sheet;
        double sum = 0;
        V error;
        bool failed = false;
        auto add = [&](const V& s) {
            // Text and booleans in the sum range add nothing. An error there ends the sum, but
            // only when its criteria cell matched, because add() isn't called otherwise.
            if (s.isNumber()) sum += s.asNumber();
            else if (s.isError()) { error = s; failed = true; return false; }
            return true;
        };
        if (takesEmpty) {
            // Only filled sum cells add anything; their criteria cells may be empty.
            each(sumRange, [&](const V& s, int row, int col) {
                return !c.matches(sameCells ? s : cell(r.sheet, row - dr, col - dc)) || add(s);
            });
        } else {
            // Here an empty criteria cell can't match, so walking the filled criteria cells finds
            // every match.
            each(r, [&](const V& v, int row, int col) {
                if (!c.matches(v)) return true;
                const int sr = row + dr, sc = col + dc;
                // The walk follows the criteria range, which may reach beyond the cut sum range,
                // so a partner cell past the sheet's edge is skipped.
                if (sr > kMaxRows || sc > kMaxCols) return true;
                return add(sameCells ? v : cell(sumRange.sheet, sr, sc));
            });
        }
        return failed ? error : checked(sum);
    }

    // Runs AND and OR. The loop doesn't stop once the result is settled, so a later error still
    // counts: AND(FALSE,1/0) gives #DIV/0!.
    V logical(const Node& node) {
        const bool isAnd = node.fn == Fn::And;
        bool result = isAnd, any = false;
        V error;
        bool failed = false;
        auto take = [&](bool b) {
            any = true;
            result = isAnd ? (result && b) : (result || b);
        };
        for (int i = 0; i < node.nkids && !failed; ++i) {
            const Arg a = arg(kid(node, i));
            if (a.isRange) {
                each(a.range, [&](const V& v, int, int) {
                    if (v.isError()) { error = v; failed = true; return false; }
                    // Text in cells is ignored, whereas text typed as an argument has to be TRUE
                    // or FALSE or the call fails with #VALUE!.
                    if (v.isNumber() || v.isBoolean()) take(v.asNumber() != 0);
                    return true;
                });
                continue;
            }
            if (p_.nodes[kid(node, i)].op == Op::Missing || a.value.isEmpty()) continue;
            bool b;
            V e;
            if (!boolean(a.value, b, e)) { error = e; failed = true; break; }
            take(b);
        }
        if (failed) return error;
        // Nothing but empty or ignored values was given, which leaves no truth value to return.
        if (!any) return errV(ErrorCode::Value);
        return V::boolean(result);
    }

    V textFn(const Node& node) {
        QString s;
        V e;
        if (!str(scalar(kid(node, 0)), s, e)) return e;
        // Counts UTF-16 units, so a character outside the basic plane counts as two; the other
        // text functions cut by the same units.
        if (node.fn == Fn::Len) return V::number(static_cast<double>(s.size()));
        if (node.fn == Fn::Mid) {
            double start, n;
            if (!num(scalar(kid(node, 1)), start, e) || !num(scalar(kid(node, 2)), n, e)) return e;
            // Fractions are dropped before the range checks. The start counts from 1, so
            // MID("abcd",2,2) passes 1 to QString::mid and gives "bc"; a start past the end gives
            // empty text, not an error.
            start = std::trunc(start);
            n = std::trunc(n);
            if (start < 1 || n < 0) return errV(ErrorCode::Value);
            if (start > static_cast<double>(s.size())) return V::text(QString());
            return V::text(s.mid(static_cast<qsizetype>(start) - 1, static_cast<qsizetype>(std::min(n, 1e9))));
        }
        // LEFT and RIGHT take one character when no count is given.
        double n = 1;
        if (node.nkids > 1 && p_.nodes[kid(node, 1)].op != Op::Missing) {
            if (!num(scalar(kid(node, 1)), n, e)) return e;
            n = std::trunc(n);
        } else if (node.nkids > 1) {
            n = 0; // LEFT(x,) takes nothing
        }
        if (n < 0) return errV(ErrorCode::Value);
        // The bound keeps a huge count valid for the cast; QString returns the whole text when the
        // count exceeds its length.
        const qsizetype k = static_cast<qsizetype>(std::min(n, 1e9));
        return V::text(node.fn == Fn::Left ? s.left(k) : s.right(k));
    }

    // Exact match scans the first column top-down. Approximate match (4th argument TRUE or
    // omitted) assumes an ascending first column and takes the last row whose value of the
    // lookup value's type is <= the lookup value; #N/A when there is none.
    V vlookup(const Node& node) {
        const V key = scalar(kid(node, 0));
        if (key.isError()) return key;
        const Arg table = arg(kid(node, 1));
        if (!table.isRange) return table.value.isError() ? table.value : errV(ErrorCode::Value);
        double colD;
        V e;
        if (!num(scalar(kid(node, 2)), colD, e)) return e;
        colD = std::trunc(colD);
        const Range& r = table.range;
        if (colD < 1) return errV(ErrorCode::Value);
        // The column counts from 1 within the table: for B2:D9, 3 reads column D and 4 gives
        // #REF!, while anything below 1 has given #VALUE! above.
        if (colD > r.col2 - r.col1 + 1) return errV(ErrorCode::Ref);
        bool approx = true;
        if (node.nkids == 4) {
            const int k = kid(node, 3);
            // A fourth argument left empty, as in VLOOKUP(x,A1:B9,2,), means exact match, unlike
            // one not written at all.
            if (p_.nodes[k].op == Op::Missing) approx = false;
            else if (!boolean(scalar(k), approx, e)) return e;
        }
        if (key.isEmpty()) return errV(ErrorCode::NA);
        const bool wild = !approx && key.isText() && hasWildcard(key.asText());
        int found = -1;
        // an empty cell never matches a key that is not empty
        each(Range{r.sheet, r.row1, r.col1, r.row2, r.col1}, [&](const V& v, int row, int) {
            if (!approx) {
                // The types have to agree, so the number 5 doesn't find a cell with the text "5".
                // The first hit ends the walk, which makes the topmost of several equal rows win.
                const bool hit = wild ? (v.isText() && wildcardMatch(key.asText(), v.asText()))
                                      : (v.type() == key.type() && compareValues(v, key) == 0);
                if (hit) { found = row; return false; }
            } else if (v.type() == key.type()) {
                // Stops at the first larger value, which is why the column has to be ascending:
                // with 10, 20, 30 and key 25 the row of 20 is kept. Among equal values the last
                // row wins, and cells of another type are passed over.
                if (compareValues(v, key) > 0) return false;
                found = row;
            }
            return true;
        });
        if (found < 0) return errV(ErrorCode::NA);
        return cell(r.sheet, found, r.col1 + static_cast<int>(colD) - 1);
    }

    const Program& p_;
    CellPos at_;
    EvalContext& ctx_;
    int depth_;
    // Read from the context once, as each conversion of text to a number needs it.
    bool d1904_;
    const Formula* name_;
    const Evaluator* outer_;
};

} // namespace

// Evaluates a formula as seen from the cell at `at`; a formula that didn't parse gives #NAME?. The
// context supplies cells, names and today's date, so the result depends on what it returns during
// the call.
CellValue evaluate(const Formula& f, const CellPos& at, EvalContext& ctx) {
    if (!f.isValid()) return errV(ErrorCode::Name);
    const Program& p = *f.program();
    Evaluator ev(p, at, ctx, 0);
    const Arg a = ev.arg(p.root);
    V v;
    if (a.isRange) {
        const Range& r = a.range;
        // A lone cell is read directly; a larger range goes through scalar(), which picks the cell
        // in the formula's own row or column.
        if (r.row1 == r.row2 && r.col1 == r.col2) v = ctx.cell(r.sheet, r.row1, r.col1);
        else v = ev.scalar(p.root);
    } else {
        v = a.value;
    }
    // A formula showing an empty cell shows 0.
    return v.isEmpty() ? V::number(0) : v;
}

} // namespace sheet::formula
