/*
 * Turns formula text into a tree of nodes and rewrites the references inside formula text.
 * Formula::parse lexes the text and hands the tokens to a recursive descent parser, which appends
 * nodes to the flat arrays of a Program that the Formula then holds. Rewriting works without the
 * tree: the text is lexed, each reference is resolved to absolute coordinates, a callback may
 * change them, and they are printed back between the untouched pieces of the source. Copying,
 * structural edits, block moves and sheet renames differ mainly in the callback they pass.
 * FormulaCache relies on the same rewriting to reduce A1 texts to a common R1C1 key, while
 * resolveRef and the EvalContext helpers serve evaluation.
 */
#include "platform/sheet/formula/program.h"

#include <QDate>
#include <algorithm>

namespace sheet::formula {

namespace {

// Both argument limits are inclusive and are checked in Parser::call; an argument left empty
// between commas counts as one.
struct FnInfo {
    const char* name;
    Fn fn;
    int minArgs;
    int maxArgs;
};

// Names must be in upper case, because findFn compares them exactly with text its callers have
// already upper-cased.
constexpr FnInfo kFunctions[] = {
    {"SUM", Fn::Sum, 1, 255},       {"SUMIF", Fn::SumIf, 2, 3},     {"COUNTIF", Fn::CountIf, 2, 2},
    {"COUNT", Fn::Count, 1, 255},   {"COUNTA", Fn::CountA, 1, 255}, {"IF", Fn::If, 2, 3},
    {"AND", Fn::And, 1, 255},       {"OR", Fn::Or, 1, 255},         {"NOT", Fn::Not, 1, 1},
    {"ABS", Fn::Abs, 1, 1},         {"ROUND", Fn::Round, 2, 2},     {"INT", Fn::Int, 1, 1},
    {"MAX", Fn::Max, 1, 255},       {"MIN", Fn::Min, 1, 255},       {"AVERAGE", Fn::Average, 1, 255},
    {"YEAR", Fn::Year, 1, 1},       {"MONTH", Fn::Month, 1, 1},     {"DAY", Fn::Day, 1, 1},
    {"DATE", Fn::Date, 3, 3},       {"TODAY", Fn::Today, 0, 0},     {"LEFT", Fn::Left, 1, 2},
    {"RIGHT", Fn::Right, 1, 2},     {"MID", Fn::Mid, 3, 3},         {"LEN", Fn::Len, 1, 1},
    {"TEXT", Fn::Text, 2, 2},       {"VLOOKUP", Fn::VLookup, 3, 4}, {"IFERROR", Fn::IfError, 2, 2},
    {"TRUE", Fn::True, 0, 0},       {"FALSE", Fn::False, 0, 0},     {"MOD", Fn::Mod, 2, 2},
};

// The result points into the static table, so it stays valid and needs no owner; null means the
// name is unknown.
const FnInfo* findFn(const QString& upper) {
    for (const FnInfo& f : kFunctions)
        if (upper == QLatin1String(f.name)) return &f;
    return nullptr;
}

// Bounds the parser's own recursion, which goes one level deeper for each of these.
constexpr int kMaxDepth = 100;     // nested parentheses, calls and signs
// A chain such as 1+2+3 is parsed by a loop, so the nesting depth does not see it, yet every
// operator puts one more level on the left side of the tree. Here the height is 3: a number is 1,
// 1+2 is 2, and adding 3 makes 3. A chain of plain numbers may thus have 999 operators.
constexpr int kMaxHeight = 1000;   // longest operator chain; the evaluator recurses this deep

// There is one method per precedence level, from compare (loosest) down to primary. Each returns
// the index of the node it built, or -1 on failure, which callers must pass up at once instead of
// using it as an index. Children are always pushed before their parent, so the root is the last
// node.
class Parser {
public:
    Parser(const std::vector<Token>& toks, Program& p) : t_(toks), p_(p) {}

    // expr stops at the first token it cannot use, so tokens left over after a complete expression
    // are an error here. The root is stored only once the whole text has been consumed.
    bool run() {
        if (t_.empty()) return fail(static_cast<int>(p_.text.size()), QStringLiteral("公式为空"));
        const int root = expr();
        if (root < 0) return false;
        if (k_ < t_.size()) {
            if (t_[k_].type == Token::Type::RParen) return fail(t_[k_].start, QStringLiteral("多余的右括号"));
            return fail(t_[k_].start, QStringLiteral("多余的内容“%1”").arg(p_.text.mid(t_[k_].start, t_[k_].len)));
        }
        p_.root = root;
        return true;
    }

private:
    // Only the first error is kept, so a later failure on the way out cannot hide the original
    // position. pos is zero-based and shown one-based: 0 is reported as character 1. The constant
    // false lets run return the call directly.
    bool fail(int pos, const QString& msg) {
        if (p_.error.isEmpty())
            p_.error = QStringLiteral("公式“%1”第 %2 个字符处：%3").arg(p_.text).arg(pos + 1).arg(msg);
        return false;
    }
    // Both characters are compared, with zero standing for a missing second one; otherwise "<"
    // would also match the start of "<=" and "<>".
    bool atOp(const char* op) const {
        if (k_ >= t_.size() || t_[k_].type != Token::Type::Op) return false;
        const Token& t = t_[k_];
        return t.op[0] == static_cast<char16_t>(op[0]) && t.op[1] == static_cast<char16_t>(op[1] ? op[1] : 0);
    }
    // A node finds its children as nkids consecutive entries of p_.kids starting at n.kids. That
    // holds because the children are finished before this call, so nothing else is appended in
    // between.
    int add(Op op, std::initializer_list<int> kids = {}) {
        Node n;
        n.op = op;
        n.kids = static_cast<int>(p_.kids.size());
        n.nkids = static_cast<std::uint16_t>(kids.size());
        p_.kids.insert(p_.kids.end(), kids.begin(), kids.end());
        return push(n, kids.begin(), kids.end());
    }
    // Nodes and height_ grow together, so one index serves both. A leaf has height 1, a parent one
    // more than its tallest child. A node over the limit has already been stored when -1 is
    // returned; Formula::parse drops all nodes after a failure.
    template <class It>
    int push(const Node& n, It first, It last) {
        int h = 0;
        for (It it = first; it != last; ++it) h = std::max(h, height_[static_cast<size_t>(*it)]);
        p_.nodes.push_back(n);
        height_.push_back(h + 1);
        if (h + 1 > kMaxHeight) {
            fail(endPos(), QStringLiteral("运算层数过多"));
            return -1;
        }
        return static_cast<int>(p_.nodes.size()) - 1;
    }
    QString nameOf(const Token& t) const { return p_.text.mid(t.start + t.prefixLen, t.len - t.prefixLen); }
    // When the tokens have run out, errors point just past the last character.
    int endPos() const { return k_ < t_.size() ? t_[k_].start : static_cast<int>(p_.text.size()); }

    // Reached for the whole formula, for each bracketed group and for each argument that is not
    // empty, so nesting is counted here once per level.
    int expr() {
        if (++depth_ > kMaxDepth) { fail(endPos(), QStringLiteral("嵌套层数过多")); return -1; }
        const int r = compare();
        --depth_;
        return r;
    }

    // Comparisons group from the left: 1<2<3 becomes (1<2)<3. The loop condition on l covers both
    // a failed first operand and a failed add.
    int compare() {
        int l = concat();
        while (l >= 0) {
            Op op;
            if (atOp("=")) op = Op::Eq;
            else if (atOp("<>")) op = Op::Ne;
            else if (atOp("<")) op = Op::Lt;
            else if (atOp(">")) op = Op::Gt;
            else if (atOp("<=")) op = Op::Le;
            else if (atOp(">=")) op = Op::Ge;
            else break;
            ++k_;
            const int r = concat();
            if (r < 0) return -1;
            l = add(op, {l, r});
        }
        return l;
    }
    // Joining binds looser than arithmetic, so "a"&1+2 joins "a" with the sum 3.
    int concat() {
        int l = additive();
        while (l >= 0 && atOp("&")) {
            ++k_;
            const int r = additive();
            if (r < 0) return -1;
            l = add(Op::Concat, {l, r});
        }
        return l;
    }
    int additive() {
        int l = multiplicative();
        while (l >= 0 && (atOp("+") || atOp("-"))) {
            const Op op = atOp("+") ? Op::Add : Op::Sub;
            ++k_;
            const int r = multiplicative();
            if (r < 0) return -1;
            l = add(op, {l, r});
        }
        return l;
    }
    int multiplicative() {
        int l = power();
        while (l >= 0 && (atOp("*") || atOp("/"))) {
            const Op op = atOp("*") ? Op::Mul : Op::Div;
            ++k_;
            const int r = power();
            if (r < 0) return -1;
            l = add(op, {l, r});
        }
        return l;
    }
    // Powers also group from the left, so 2^3^2 is (2^3)^2 = 64, not 512. Taking both operands
    // from unary is what lets 2^-1 parse without brackets.
    int power() {
        int l = unary();
        while (l >= 0 && atOp("^")) {
            ++k_;
            const int r = unary();
            if (r < 0) return -1;
            l = add(Op::Pow, {l, r});
        }
        return l;
    }
    // Spreadsheets bind the sign tighter than ^ (-2^2 is 4).
    int unary() {
        // Signs recurse without passing through expr, so they need their own depth count; a long
        // run of minus signs would otherwise escape the limit. The operand comes from the inner
        // call together with its percent signs, so -5% becomes Neg(Percent(5)).
        if (atOp("-") || atOp("+")) {
            const Op op = atOp("-") ? Op::Neg : Op::Plus;
            ++k_;
            if (++depth_ > kMaxDepth) { fail(endPos(), QStringLiteral("嵌套层数过多")); return -1; }
            const int c = unary();
            --depth_;
            return c < 0 ? -1 : add(op, {c});
        }
        int c = primary();
        // Percent signs may repeat: 5%% nests two Percent nodes and so divides twice.
        while (c >= 0 && atOp("%")) {
            ++k_;
            c = add(Op::Percent, {c});
        }
        return c;
    }

    // Leaves are added first and filled in afterwards through their index. Numbers and booleans
    // keep their value in num, while strings, references and names keep an index into the
    // Program's side tables.
    int primary() {
        if (k_ >= t_.size()) { fail(endPos(), QStringLiteral("公式不完整，缺少运算对象")); return -1; }
        const Token& tk = t_[k_];
        switch (tk.type) {
        case Token::Type::Number: {
            ++k_;
            const int n = add(Op::Number);
            if (n < 0) return -1;
            p_.nodes[n].num = tk.num;
            return n;
        }
        case Token::Type::String: {
            ++k_;
            const int n = add(Op::String);
            if (n < 0) return -1;
            p_.nodes[n].index = static_cast<int>(p_.strings.size());
            p_.strings.push_back(tk.text);
            return n;
        }
        case Token::Type::Bool: {
            ++k_;
            const int n = add(Op::Bool);
            if (n < 0) return -1;
            p_.nodes[n].num = tk.num;
            return n;
        }
        // An error literal or a broken reference is no syntax error: the formula parses and
        // carries the error code in index.
        case Token::Type::Error:
        case Token::Type::BadRef: {
            ++k_;
            const int n = add(Op::Error);
            if (n < 0) return -1;
            p_.nodes[n].index = static_cast<int>(tk.err);
            return n;
        }
        case Token::Type::Ref: {
            ++k_;
            const int n = add(Op::Ref);
            if (n < 0) return -1;
            p_.nodes[n].index = static_cast<int>(p_.refs.size());
            p_.refs.push_back(tk.ref);
            return n;
        }
        case Token::Type::Name: {
            ++k_;
            const int n = add(Op::Name);
            if (n < 0) return -1;
            p_.nodes[n].index = static_cast<int>(p_.strings.size());
            p_.strings.push_back(nameOf(tk));
            // For a name, num tells whether a sheet was given: -1 for none, otherwise the index of
            // the sheet in p_.strings. With an empty table, a name foo on Sheet1 stores foo at 0
            // and Sheet1 at 1, so num is 1. Formula::names reads it back this way.
            p_.nodes[n].num = -1;
            if (tk.ref.hasSheet) {
                p_.nodes[n].num = static_cast<double>(p_.strings.size());
                p_.strings.push_back(tk.ref.sheet);
            }
            return n;
        }
        case Token::Type::Func: return call();
        case Token::Type::LParen: {
            // Kept for the error position: if the text simply ends, the message points at the
            // bracket that was never closed, otherwise at the token found in place of the closing
            // one.
            const int open = tk.start;
            ++k_;
            const int inner = expr();
            if (inner < 0) return -1;
            if (k_ >= t_.size() || t_[k_].type != Token::Type::RParen) {
                fail(k_ < t_.size() ? t_[k_].start : open, QStringLiteral("缺少右括号"));
                return -1;
            }
            ++k_;
            return add(Op::Paren, {inner});
        }
        case Token::Type::RParen:
            fail(tk.start, QStringLiteral("缺少运算对象"));
            return -1;
        case Token::Type::Comma:
            fail(tk.start, QStringLiteral("逗号不在函数参数中"));
            return -1;
        case Token::Type::Op:
            fail(tk.start, QStringLiteral("运算符“%1”前缺少运算对象").arg(p_.text.mid(tk.start, tk.len)));
            return -1;
        }
        return -1;
    }

    // Expects k_ on the function name with its opening bracket as the very next token; both are
    // skipped together.
    int call() {
        const QString fname = nameOf(t_[k_]);
        const int fstart = t_[k_].start;
        k_ += 2; // name and '('
        std::vector<int> args;
        // Handled apart from the loop so that F() has no arguments at all. The loop would read the
        // same closing bracket as one Missing argument.
        if (k_ < t_.size() && t_[k_].type == Token::Type::RParen) {
            ++k_;
        } else {
            for (;;) {
                // A comma or closing bracket where an argument should begin means it was left
                // empty. F(,) therefore yields two Missing nodes, one before the comma and one
                // after it, and both count towards the argument limits.
                if (k_ < t_.size() && (t_[k_].type == Token::Type::Comma || t_[k_].type == Token::Type::RParen)) {
                    const int m = add(Op::Missing);
                    if (m < 0) return -1;
                    args.push_back(m);
                } else {
                    const int a = expr();
                    if (a < 0) return -1;
                    args.push_back(a);
                }
                if (k_ < t_.size() && t_[k_].type == Token::Type::Comma) { ++k_; continue; }
                if (k_ < t_.size() && t_[k_].type == Token::Type::RParen) { ++k_; break; }
                fail(endPos(), QStringLiteral("函数 %1 缺少右括号").arg(fname));
                return -1;
            }
        }
        // Also covers functions that are not in the table and so have no maximum of their own.
        if (args.size() > 255) { fail(fstart, QStringLiteral("函数 %1 的参数过多").arg(fname)); return -1; }
        const FnInfo* info = findFn(fname.toUpper());
        if (info) {
            const int n = static_cast<int>(args.size());
            if (n < info->minArgs || n > info->maxArgs) {
                fail(fstart, QStringLiteral("函数 %1 的参数个数不对（应为 %2 至 %3 个）")
                                     .arg(fname).arg(info->minArgs).arg(info->maxArgs));
                return -1;
            }
        } else {
            // An unknown function does not make the formula invalid. The flag reports it through
            // hasUnknownFunction, and the node keeps the name as written in p_.strings.
            p_.unknownFunction = true;
        }
        Node node;
        node.op = Op::Func;
        node.fn = info ? info->fn : Fn::Unknown;
        // The offset may be taken only now: parsing the arguments appended the children of nested
        // nodes to p_.kids. This is why the argument indices wait in a local vector until the
        // whole list has been read.
        node.kids = static_cast<int>(p_.kids.size());
        node.nkids = static_cast<std::uint16_t>(args.size());
        node.index = static_cast<int>(p_.strings.size());
        p_.strings.push_back(fname);
        p_.kids.insert(p_.kids.end(), args.begin(), args.end());
        return push(node, args.begin(), args.end());
    }

    // Tokens and program are held by reference, so both must outlive the parser.
    const std::vector<Token>& t_;
    Program& p_;
    size_t k_ = 0;
    int depth_ = 0;
    // Runs parallel to p_.nodes and is needed only while parsing.
    std::vector<int> height_;
};

// ---- reference rewriting ----

struct AbsRef {
    Ref::Kind kind = Ref::Kind::Cell;
    // One-based sheet coordinates. A Cell uses only r1 and c1, Rows only r1 and r2, Cols only c1
    // and c2; the other fields carry no meaning for that kind.
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    // Records which coordinates were absolute, so that a reference can be printed in the same
    // style after it has moved.
    bool ar1 = false, ac1 = false, ar2 = false, ac2 = false;
    bool hasSheet = false;
    QString sheet;
};

// A relative coordinate is stored as an offset from the formula's cell: with row 5, the offset -2
// gives row 3. The result may lie outside the sheet; appendRef checks that when it prints.
AbsRef toAbs(const Ref& r, int row, int col) {
    AbsRef a;
    a.kind = r.kind;
    auto rs = [](const RefCoord& c, int origin) { return c.absolute ? c.value : origin + c.value; };
    a.r1 = rs(r.row1, row); a.c1 = rs(r.col1, col);
    a.r2 = rs(r.row2, row); a.c2 = rs(r.col2, col);
    a.ar1 = r.row1.absolute; a.ac1 = r.col1.absolute;
    a.ar2 = r.row2.absolute; a.ac2 = r.col2.absolute;
    a.hasSheet = r.hasSheet;
    a.sheet = r.sheet;
    return a;
}

bool inRows(int r) { return r >= 1 && r <= kMaxRows; }
bool inCols(int c) { return c >= 1 && c <= kMaxCols; }

// Looks only at the coordinates the kind uses, since the others may hold values that are out of
// range.
bool absValid(const AbsRef& a) {
    switch (a.kind) {
    case Ref::Kind::Cell: return inRows(a.r1) && inCols(a.c1);
    case Ref::Kind::Area: return inRows(a.r1) && inCols(a.c1) && inRows(a.r2) && inCols(a.c2);
    case Ref::Kind::Rows: return inRows(a.r1) && inRows(a.r2);
    case Ref::Kind::Cols: return inCols(a.c1) && inCols(a.c2);
    }
    return false;
}

// Digits come out lowest first and are emitted in reverse. The do loop runs at least once, so zero
// prints as 0 rather than as nothing.
void appendNumber(QString& out, int v) {
    char buf[16];
    int k = 0;
    unsigned u = v < 0 ? static_cast<unsigned>(-v) : static_cast<unsigned>(v);
    do { buf[k++] = static_cast<char>('0' + u % 10); u /= 10; } while (u);
    if (v < 0) out += u'-';
    while (k) out += QLatin1Char(buf[--k]);
}

void appendA1(QString& out, int v, bool abs, bool isCol) {
    if (abs) out += u'$';
    if (!isCol) { appendNumber(out, v); return; }
    char buf[4];
    int k = 0;
    // Column letters are base 26 without a zero digit, hence the v - 1. For 28, 27 % 26 = 1 gives
    // B and 27 / 26 = 1 then gives A, so the reversed buffer reads AB. Zero would print nothing,
    // and the buffer holds four letters, so the column must have passed absValid.
    while (v > 0) { buf[k++] = static_cast<char>('A' + (v - 1) % 26); v = (v - 1) / 26; }
    while (k) out += QLatin1Char(buf[--k]);
}

// Seen from origin 5, a relative 3 prints as R[-2] and a relative 5 as a bare R, while an absolute
// 3 prints as R3.
void appendRC(QString& out, char16_t letter, int v, bool abs, int origin) {
    out += QChar(letter);
    if (abs) { appendNumber(out, v); return; }
    const int off = v - origin;
    if (off == 0) return;
    out += u'[';
    appendNumber(out, off);
    out += u']';
}

// row and col are the cell the text is printed for; they matter only for relative parts in R1C1. A
// coordinate pushed off the sheet by an earlier callback ends as #REF! here, which is why
// callbacks such as translateFn need no range check.
void appendRef(QString& out, const AbsRef& a, Notation nt, int row, int col) {
    if (!absValid(a)) { out += QLatin1String("#REF!"); return; }
    if (nt == Notation::A1) {
        switch (a.kind) {
        case Ref::Kind::Cell: appendA1(out, a.c1, a.ac1, true); appendA1(out, a.r1, a.ar1, false); return;
        case Ref::Kind::Area:
            appendA1(out, a.c1, a.ac1, true); appendA1(out, a.r1, a.ar1, false);
            out += u':';
            appendA1(out, a.c2, a.ac2, true); appendA1(out, a.r2, a.ar2, false);
            return;
        case Ref::Kind::Rows: appendA1(out, a.r1, a.ar1, false); out += u':'; appendA1(out, a.r2, a.ar2, false); return;
        case Ref::Kind::Cols: appendA1(out, a.c1, a.ac1, true); out += u':'; appendA1(out, a.c2, a.ac2, true); return;
        }
        return;
    }
    switch (a.kind) {
    case Ref::Kind::Cell: appendRC(out, u'R', a.r1, a.ar1, row); appendRC(out, u'C', a.c1, a.ac1, col); return;
    case Ref::Kind::Area:
        appendRC(out, u'R', a.r1, a.ar1, row); appendRC(out, u'C', a.c1, a.ac1, col);
        out += u':';
        appendRC(out, u'R', a.r2, a.ar2, row); appendRC(out, u'C', a.c2, a.ac2, col);
        return;
    case Ref::Kind::Rows:
        appendRC(out, u'R', a.r1, a.ar1, row);
        // a single row reads R5 or R[-1], not R5:R5
        if (a.r1 != a.r2 || a.ar1 != a.ar2) { out += u':'; appendRC(out, u'R', a.r2, a.ar2, row); }
        return;
    case Ref::Kind::Cols:
        appendRC(out, u'C', a.c1, a.ac1, col);
        if (a.c1 != a.c2 || a.ac1 != a.ac2) { out += u':'; appendRC(out, u'C', a.c2, a.ac2, col); }
        return;
    }
}

// fn may change coordinates and the sheet; returning false turns the reference into #REF!.
using RefFn = std::function<bool(AbsRef&)>;
using SheetFn = std::function<bool(QString&)>; // renames a sheet qualifier; true when changed

void rewriteTokens(const QString& text, const std::vector<Token>& toks, int row, int col, Notation to, int newRow,
                   int newCol, const RefFn& fn, const SheetFn& sheetFn, QString* out);

bool rewrite(const QString& text, Notation from, int row, int col, Notation to, int newRow, int newCol,
             const RefFn& fn, const SheetFn& sheetFn, QString* out, QString* error) {
    // kept between calls: rewriting a filled column lexes thousands of short texts in a row,
    // and the children of a shared formula are one master text lexed at one place again and again
    thread_local std::vector<Token> toks;
    thread_local QString lexed;
    thread_local Notation lexedAs = Notation::A1;
    thread_local int lexedRow = 0, lexedCol = 0;
    // The position belongs to the cache key because the tokens hold relative references as offsets
    // from the cell, so one A1 text gives different tokens in different cells. An empty token list
    // counts as nothing cached.
    if (toks.empty() || lexedAs != from || lexedRow != row || lexedCol != col || lexed != text) {
        lexed.clear();
        if (!lexFormula(text, from, row, col, &toks, error)) {
            // Leaves the cache empty, so a partly filled list from a failed lexing is not taken
            // for a match by the next call.
            toks.clear();
            return false;
        }
        lexed = text;
        lexedAs = from;
        lexedRow = row;
        lexedCol = col;
    }
    // The callbacks run while the shared token list is being read, so they must not call rewrite
    // themselves: that could replace the list under the loop.
    rewriteTokens(text, toks, row, col, to, newRow, newCol, fn, sheetFn, out);
    return true;
}

void rewriteTokens(const QString& text, const std::vector<Token>& toks, int row, int col, Notation to, int newRow,
                   int newCol, const RefFn& fn, const SheetFn& sheetFn, QString* out) {
    QString res;
    res.reserve(text.size() + 8);
    int pos = 0;
    for (const Token& t : toks) {
        // Copies whatever lies between two tokens straight from the source, so the author's
        // spacing survives. pos is the end of the last token handled.
        res += QStringView(text).mid(pos, t.start - pos);
        pos = t.start + t.len;
        if (t.type == Token::Type::Ref) {
            AbsRef a = toAbs(t.ref, row, col);
            // fn may also change the sheet, so the old name is kept for comparison. If neither
            // callback changed it, the prefix is copied as written, quotes included; otherwise it
            // is built anew through quoteSheetName.
            const QString before = a.sheet;
            const bool keep = fn ? fn(a) : true;
            bool renamed = false;
            if (a.hasSheet && sheetFn) renamed = sheetFn(a.sheet);
            if (renamed || a.sheet != before) res += quoteSheetName(a.sheet) + u'!';
            else if (t.ref.hasSheet) res += QStringView(text).mid(t.start, t.prefixLen);
            if (keep) appendRef(res, a, to, newRow, newCol);
            else res += QLatin1String("#REF!");
        } else if ((t.type == Token::Type::Name || t.type == Token::Type::BadRef) && t.ref.hasSheet && sheetFn) {
            // Names and broken references have no coordinates to move, so only their sheet prefix
            // can change; the part after it is copied as it stands.
            QString sheet = t.ref.sheet;
            if (sheetFn(sheet))
                res += quoteSheetName(sheet) + u'!' + text.mid(t.start + t.prefixLen, t.len - t.prefixLen);
            else
                res += QStringView(text).mid(t.start, t.len);
        } else {
            res += QStringView(text).mid(t.start, t.len);
        }
    }
    res += QStringView(text).mid(pos);
    *out = res;
}

// On a text that cannot be lexed, the input comes back unchanged and the reason goes to error.
// Since a successful rewrite may also return identical text, only an empty error tells the two
// cases apart.
QString rewriteOrKeep(const QString& text, Notation from, int row, int col, Notation to, int newRow,
                      int newCol, const RefFn& fn, const SheetFn& sheetFn, QString* error) {
    QString out;
    QString err;
    if (!rewrite(text, from, row, col, to, newRow, newCol, fn, sheetFn, &out, &err)) {
        if (error) *error = err;
        return text;
    }
    if (error) error->clear();
    return out;
}

// Moves relative coordinates only: one row down, A1 becomes A2 while A$1 stays. The offsets are
// captured by value, so the function can outlive this call.
RefFn translateFn(int dRow, int dCol) {
    return [dRow, dCol](AbsRef& a) {
        if (!a.ar1) a.r1 += dRow;
        if (!a.ar2) a.r2 += dRow;
        if (!a.ac1) a.c1 += dCol;
        if (!a.ac2) a.c2 += dCol;
        return true;
    };
}

// One coordinate under an insertion/deletion; false when the cell is gone.
bool shiftOne(int* v, const StructuralEdit& e, int max) {
    // Inserting 2 rows at 3 moves row 3 to 5 and leaves row 2 alone. A position pushed past max
    // counts as gone, though *v has already been changed by then.
    if (e.insert) {
        if (*v >= e.at) *v += e.count;
        return *v <= max;
    }
    // Deleting 2 rows at 3 removes rows 3 and 4, and row 5 moves up to 3.
    const int last = e.at + e.count - 1;
    if (*v < e.at) return true;
    if (*v <= last) return false;
    *v -= e.count;
    return true;
}

// A span [lo, hi]: grows when the insertion falls inside, shrinks when part of it is deleted.
bool shiftSpan(int* lo, int* hi, const StructuralEdit& e, int max) {
    // A reference may be written backwards, as in A5:A1. The span is handled in ascending order
    // and put back in the written direction at the end.
    int a = std::min(*lo, *hi), b = std::max(*lo, *hi);
    if (e.insert) {
        if (a >= e.at) a += e.count;
        if (b >= e.at) b += e.count;
        // A span is lost only when its start leaves the sheet; if just the end does, it is clipped
        // to the last row or column.
        if (a > max) return false;
        b = std::min(b, max);
    } else {
        const int last = e.at + e.count - 1;
        if (a >= e.at && b <= last) return false;
        // An end inside the deleted block snaps to the nearest survivor: the start to the first
        // line after the block, which now sits at e.at, the end to the line before it. Deleting
        // rows 3 to 6 turns 4..8 into 3..4 (the former 7 and 8) and 1..4 into 1..2.
        const int na = a < e.at ? a : (a <= last ? e.at : a - e.count);
        const int nb = b < e.at ? b : (b <= last ? e.at - 1 : b - e.count);
        a = na;
        b = nb;
    }
    if (*lo <= *hi) { *lo = a; *hi = b; }
    else { *lo = b; *hi = a; }
    return true;
}

} // namespace

// The name must already be in upper case; a lower-case one is reported as unknown.
Fn lookupFunction(const QString& upperName) {
    const FnInfo* f = findFn(upperName);
    return f ? f->fn : Fn::Unknown;
}

// ---- Formula ----

Formula::Formula() {
    // Even a default formula gets a Program, because the accessors dereference prog_ without a
    // null check.
    auto p = std::make_shared<Program>();
    p->error = QStringLiteral("公式为空");
    prog_ = p;
}

// Failures are not returned separately: the result is always a Formula, and isValid and error tell
// how it went. row and col are the cell the text is written in, from which relative A1 references
// are measured.
Formula Formula::parse(const QString& text, Notation notation, int row, int col) {
    auto p = std::make_shared<Program>();
    p->text = text;
    p->notation = notation;
    p->row = row;
    p->col = col;
    std::vector<Token> toks;
    QString err;
    // A leading equals sign does not count towards the limit.
    const qsizetype length = text.size() - (text.startsWith(u'=') ? 1 : 0);
    // R1C1 text gets ten times the room because the same formula grows in that form: seen from C5,
    // A1 becomes R[-4]C[-2]. FormulaCache::get parses such converted texts.
    const int longest = notation == Notation::A1 ? kMaxFormulaLength : 10 * kMaxFormulaLength;
    if (length > longest) {
        p->error = QStringLiteral("公式“%1…”超过 %2 个字符").arg(text.left(20)).arg(longest);
    } else if (!lexFormula(text, notation, row, col, &toks, &err)) {
        p->error = err;
    } else {
        Parser ps(toks, *p);
        if (!ps.run()) {
            // Only the nodes are dropped. Strings and references gathered before the error stay,
            // so references() may be non-empty for an invalid formula, while names() walks the
            // nodes and returns nothing.
            p->nodes.clear();
            p->root = -1;
        }
    }
    Formula f;
    f.prog_ = p;
    return f;
}

bool Formula::isValid() const { return prog_->root >= 0; }
QString Formula::error() const { return prog_->error; }
const QString& Formula::text() const { return prog_->text; }
Notation Formula::notation() const { return prog_->notation; }
bool Formula::hasUnknownFunction() const { return prog_->unknownFunction; }

// Listed in the order of the text, repeats included. Relative parts are still offsets; resolveRef
// turns them into a range for a given cell.
const std::vector<Ref>& Formula::references() const { return prog_->refs; }

std::vector<QString> Formula::names() const {
    std::vector<QString> out;
    for (const Node& n : prog_->nodes) {
        if (n.op != Op::Name) continue;
        const QString& name = prog_->strings[n.index];
        if (n.num >= 0) out.push_back(prog_->strings[static_cast<int>(n.num)] + u'!' + name);
        else out.push_back(name);
    }
    return out;
}

// An A1 text moves with the cell it is shown in (copy semantics); R1C1 text is already relative.
QString Formula::toA1(int row, int col) const {
    // A1 text is lexed at its home cell and then shifted by the distance to the target: A1 written
    // in B2 reads A4 in B5. R1C1 text is lexed at the target cell itself, which resolves its
    // offsets there, so it needs no shift.
    const Program& p = *prog_;
    if (p.notation == Notation::A1)
        return rewriteOrKeep(p.text, Notation::A1, p.row, p.col, Notation::A1, row, col,
                             translateFn(row - p.row, col - p.col), nullptr, nullptr);
    return rewriteOrKeep(p.text, Notation::R1C1, row, col, Notation::A1, row, col, nullptr, nullptr, nullptr);
}

QString Formula::toR1C1(int row, int col) const {
    const Program& p = *prog_;
    // The shift and the printing origin move by the same distance, so relative offsets come out
    // equal for every target: A1 written in B2 is R[-1]C[-1] wherever it is asked for, unless the
    // reference leaves the sheet and becomes #REF!.
    if (p.notation == Notation::A1)
        return rewriteOrKeep(p.text, Notation::A1, p.row, p.col, Notation::R1C1, row, col,
                             translateFn(row - p.row, col - p.col), nullptr, nullptr);
    return rewriteOrKeep(p.text, Notation::R1C1, row, col, Notation::R1C1, row, col, nullptr, nullptr, nullptr);
}

std::shared_ptr<const Formula> FormulaCache::get(const QString& text, Notation notation, int row, int col) {
    // The R1C1 form is the key, so a formula filled down a column is parsed once: =A1 in B1 and
    // =A2 in B2 both become =RC[-1]. Spacing and letter case are part of the key, so texts that
    // differ in them are stored separately.
    QString key = text;
    if (notation == Notation::A1 &&
        !rewrite(text, Notation::A1, row, col, Notation::R1C1, row, col, nullptr, nullptr, &key, nullptr)) {
        // Not sharable: keep it as written so its error message names the A1 text.
        return std::make_shared<const Formula>(Formula::parse(text, notation, row, col));
    }
    auto it = map_.constFind(key);
    if (it != map_.constEnd()) return it.value();
    // The key is parsed, not the caller's text, so text() of a shared formula is R1C1. The row and
    // column of whoever asked first do no harm to later callers, because R1C1 offsets do not
    // depend on them.
    auto f = std::make_shared<const Formula>(Formula::parse(key, Notation::R1C1, row, col));
    map_.insert(key, f);
    return f;
}

// ---- transforms ----

QString convertNotation(const QString& text, Notation from, Notation to, int row, int col, QString* error) {
    // With no callback and the same cell on both sides, each reference keeps its target and only
    // its spelling changes.
    return rewriteOrKeep(text, from, row, col, to, row, col, nullptr, nullptr, error);
}

QString translateFormula(const QString& text, Notation notation, int row, int col, int dRow, int dCol,
                         QString* error) {
    return rewriteOrKeep(text, notation, row, col, notation, row + dRow, col + dCol, translateFn(dRow, dCol),
                         nullptr, error);
}

// Lexes once and prints count copies; element k-1 is the copy k steps away, and the source itself
// is not included. The result is empty both for a text that cannot be lexed and for a count of
// zero or less, but only the former sets error.
std::vector<QString> translateFormulaSeries(const QString& text, Notation notation, int row, int col, int dRow,
                                            int dCol, int count, QString* error) {
    std::vector<QString> out;
    std::vector<Token> toks;
    if (!lexFormula(text, notation, row, col, &toks, error)) return out;
    if (error) error->clear();
    out.resize(static_cast<size_t>(std::max(count, 0)));
    for (int k = 1; k <= count; ++k)
        rewriteTokens(text, toks, row, col, notation, row + k * dRow, col + k * dCol, translateFn(k * dRow, k * dCol),
                      nullptr, &out[static_cast<size_t>(k - 1)]);
    return out;
}

// Returns false when the cell was deleted or pushed off the sheet. After a failed insertion the
// position has already been changed, so callers must not use it then.
bool movedPosition(const StructuralEdit& edit, int* row, int* col) {
    if (edit.count <= 0) return true;
    if (edit.axis == StructuralEdit::Axis::Rows) return shiftOne(row, edit, kMaxRows);
    return shiftOne(col, edit, kMaxCols);
}

QString adjustFormulaForEdit(const QString& text, Notation notation, const QString& formulaSheet, int row,
                             int col, const StructuralEdit& edit, QString* error, bool* sameR1C1) {
    if (sameR1C1) *sameR1C1 = true;
    if (edit.count <= 0) {
        if (error) error->clear();
        return text;
    }
    int newRow = row, newCol = col;
    // The formula's own cell moves only if it stands on the edited sheet; references are tested
    // one by one, because a formula elsewhere may still point there.
    const bool sameSheet = formulaSheet.compare(edit.sheet, Qt::CaseInsensitive) == 0;
    if (sameSheet) movedPosition(edit, &newRow, &newCol);
    const bool rows = edit.axis == StructuralEdit::Axis::Rows;
    RefFn shift = [&](AbsRef& a) {
        // A reference without a sheet means the sheet the formula stands on.
        const QString& target = a.hasSheet ? a.sheet : formulaSheet;
        if (target.compare(edit.sheet, Qt::CaseInsensitive) != 0) return true;
        const int max = rows ? kMaxRows : kMaxCols;
        switch (a.kind) {
        case Ref::Kind::Cell: return rows ? shiftOne(&a.r1, edit, max) : shiftOne(&a.c1, edit, max);
        case Ref::Kind::Area: return rows ? shiftSpan(&a.r1, &a.r2, edit, max) : shiftSpan(&a.c1, &a.c2, edit, max);
        // Whole-row references ignore column edits, and whole-column references ignore row edits.
        case Ref::Kind::Rows: return rows ? shiftSpan(&a.r1, &a.r2, edit, max) : true;
        case Ref::Kind::Cols: return rows ? true : shiftSpan(&a.c1, &a.c2, edit, max);
        }
        return true;
    };
    if (!sameR1C1) return rewriteOrKeep(text, notation, row, col, notation, newRow, newCol, shift, nullptr, error);
    // the R1C1 form stays when relative parts moved as far as the cell and absolute parts stayed
    const int dr = newRow - row, dc = newCol - col;
    // Wraps shift to compare each reference before and after. With a row inserted at 2, a formula
    // in B5 moves to B6: a relative A4 becomes A5 and keeps its offset, but a relative A1 stays
    // put, so its offset changes and *sameR1C1 turns false. One such reference is enough, as the
    // flag is never raised again.
    RefFn fn = [&](AbsRef& a) {
        const AbsRef before = a;
        const bool keep = shift(a);
        auto same = [](int was, int now, bool absolute, int d) { return absolute ? now == was : now - was == d; };
        const bool hasRows = a.kind != Ref::Kind::Cols, hasCols = a.kind != Ref::Kind::Rows;
        const bool second = a.kind != Ref::Kind::Cell;
        bool ok = keep;
        if (hasRows) ok = ok && same(before.r1, a.r1, a.ar1, dr) && (!second || same(before.r2, a.r2, a.ar2, dr));
        if (hasCols) ok = ok && same(before.c1, a.c1, a.ac1, dc) && (!second || same(before.c2, a.c2, a.ac2, dc));
        if (!ok) *sameR1C1 = false;
        return keep;
    };
    QString err;
    const QString out = rewriteOrKeep(text, notation, row, col, notation, newRow, newCol, fn, nullptr, &err);
    // A text that cannot be lexed was not compared at all, so it is not reported as unchanged.
    if (!err.isEmpty()) *sameR1C1 = false;
    if (error) *error = err;
    return out;
}

QString moveReferences(const QString& text, Notation notation, const QString& formulaSheet, int row, int col,
                       int newRow, int newCol, const QString& sheet, int r1, int c1, int r2, int c2, int dRow,
                       int dCol, QString* error) {
    // Only references that lie wholly inside the moved block follow it, and their absolute parts
    // move too. If A1:B2 moves down by 3, A1:A2 becomes A4:A5, but A1:A3 reaches outside and
    // stays.
    RefFn fn = [&](AbsRef& a) {
        const QString& target = a.hasSheet ? a.sheet : formulaSheet;
        if (target.compare(sheet, Qt::CaseInsensitive) != 0) return true;
        if (a.kind != Ref::Kind::Cell && a.kind != Ref::Kind::Area) return true;
        // A Cell leaves r2 and c2 unused, so its single corner stands in for both ends of the
        // test.
        const int ar2 = a.kind == Ref::Kind::Cell ? a.r1 : a.r2, ac2 = a.kind == Ref::Kind::Cell ? a.c1 : a.c2;
        if (a.r1 < r1 || ar2 > r2 || a.c1 < c1 || ac2 > c2) return true;
        a.r1 += dRow;
        a.c1 += dCol;
        a.r2 += dRow;
        a.c2 += dCol;
        return true;
    };
    return rewriteOrKeep(text, notation, row, col, notation, newRow, newCol, fn, nullptr, error);
}

QString renameSheetInFormula(const QString& text, Notation notation, const QString& oldName,
                             const QString& newName, QString* error) {
    // Names match without regard to case, and returning false keeps the prefix as the author wrote
    // it. Only sheet qualifiers of tokens get here, so the old name inside a string literal is
    // left alone.
    SheetFn fn = [&](QString& sheet) {
        if (sheet.compare(oldName, Qt::CaseInsensitive) != 0) return false;
        sheet = newName;
        return true;
    };
    return rewriteOrKeep(text, notation, 1, 1, notation, 1, 1, nullptr, fn, error);
}

// Appends to out without clearing it and keeps repeats. Lexing comes first, so out is untouched
// when false is returned.
bool sheetsNamedIn(const QString& text, Notation notation, std::vector<QString>* out) {
    thread_local std::vector<Token> toks;
    if (!lexFormula(text, notation, 1, 1, &toks, nullptr)) return false;
    for (const Token& t : toks)
        if ((t.type == Token::Type::Ref || t.type == Token::Type::Name || t.type == Token::Type::BadRef) && t.ref.hasSheet)
            out->push_back(t.ref.sheet);
    return true;
}

QString quoteSheetName(const QString& name) {
    bool plain = !name.isEmpty() && !name.front().isDigit();
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'.')) plain = false;
    if (plain) {
        // A name that reads as a reference must be quoted.
        std::vector<Token> toks;
        // Both notations are tried because the formula may be read in either: AB12 is a cell in A1
        // and R2C3 is one in R1C1.
        for (Notation nt : {Notation::A1, Notation::R1C1}) {
            if (lexFormula(name, nt, 1, 1, &toks, nullptr) && toks.size() == 1 && toks[0].type == Token::Type::Ref)
                plain = false;
        }
        const QString up = name.toUpper();
        if (up == u"TRUE" || up == u"FALSE") plain = false;
    }
    if (plain) return name;
    QString q = name;
    // A quote inside the name is doubled so that it does not end the quoted part: It's becomes
    // 'It''s'.
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

// Base 26 without a zero, letters found from the right: for 52, 51 % 26 = 25 gives Z and 51 / 26 =
// 1 gives A, so AZ. Zero and negative columns give an empty string.
QString columnLetters(int col) {
    QString s;
    while (col > 0) {
        const int r = (col - 1) % 26;
        s.prepend(QChar(u'A' + r));
        col = (col - 1) / 26;
    }
    return s;
}

Range resolveRef(const Ref& ref, const CellPos& at, EvalContext& ctx) {
    Range r;
    r.sheet = ref.hasSheet ? ctx.findSheet(ref.sheet) : at.sheet;
    // A negative sheet means the sheet was not found. A reference that falls off the sheet also
    // returns early further down, but with a valid sheet and the bounds left at Range's defaults.
    if (r.sheet < 0) return r;
    auto rs = [](const RefCoord& c, int origin) { return c.absolute ? c.value : origin + c.value; };
    // Starts from the full sheet, so Rows keeps all columns and Cols keeps all rows.
    int r1 = 1, r2 = kMaxRows, c1 = 1, c2 = kMaxCols;
    switch (ref.kind) {
    case Ref::Kind::Cell:
        r1 = r2 = rs(ref.row1, at.row);
        c1 = c2 = rs(ref.col1, at.col);
        break;
    case Ref::Kind::Area:
        r1 = rs(ref.row1, at.row); r2 = rs(ref.row2, at.row);
        c1 = rs(ref.col1, at.col); c2 = rs(ref.col2, at.col);
        break;
    case Ref::Kind::Rows:
        r1 = rs(ref.row1, at.row); r2 = rs(ref.row2, at.row);
        break;
    case Ref::Kind::Cols:
        c1 = rs(ref.col1, at.col); c2 = rs(ref.col2, at.col);
        break;
    }
    // Ends can cross when only one of them is relative: A$5:A6 copied three rows up becomes
    // A$5:A3, which has to cover rows 3 to 5.
    if (r1 > r2) std::swap(r1, r2);
    if (c1 > c2) std::swap(c1, c2);
    if (!inRows(r1) || !inRows(r2) || !inCols(c1) || !inCols(c2)) return r;
    r.row1 = r1; r.row2 = r2; r.col1 = c1; r.col2 = c2;
    return r;
}

// Clips the range to the used part of the sheet, so a whole-column reference costs only the used
// rows. Cells beyond it are not visited, so a callback cannot count them as blanks. The walk goes
// row by row and ends as soon as f returns false.
void EvalContext::forEachCell(const Range& r, const std::function<bool(int, int, const CellValue&)>& f) {
    int lr = 0, lc = 0;
    usedExtent(r.sheet, &lr, &lc);
    const int r2 = std::min(r.row2, lr), c2 = std::min(r.col2, lc);
    for (int row = r.row1; row <= r2; ++row)
        for (int col = r.col1; col <= c2; ++col)
            if (!f(row, col, cell(r.sheet, row, col))) return;
}

// The serial number depends on the date system reported by date1904(), so the same day can give
// different numbers in different workbooks.
double EvalContext::today() {
    const QDate d = QDate::currentDate();
    double s = 0;
    dateToSerial(d.year(), d.month(), d.day(), date1904(), &s);
    return s;
}

// A plain text walk: anything it is not sure about answers false, and the caller falls back to
// parsing.
bool isRowShiftedCopy(const QString& prev, const QString& cur, int dr) {
    auto isAsciiLetter = [](QChar ch) { return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z'); };
    auto isIdentChar = [](QChar ch) { return ch.isLetterOrNumber() || ch == u'_' || ch == u'.'; };
    // a digit's value without a call into the character tables for the ASCII ones (a column of
    // a million formulas comes through here while it is read)
    auto digitOf = [](QChar ch) { return ch.unicode() < 0x80 ? ch.unicode() - u'0' : ch.digitValue(); };
    // Two positions are needed because a row number may grow in length: with dr = 1, =A9*2 and
    // =A10*2 match although one text is longer.
    const int n = int(prev.size()), m = int(cur.size());
    int i = 0, j = 0;
    bool quoted = false;
    while (i < n && j < m) {
        const QChar a = prev[i];
        // A doubled quote inside a string flips the state twice and so leaves it as it was. Inside
        // strings digits are compared literally, since text does not shift.
        if (a == u'"') quoted = !quoted;
        if (!quoted && a.isDigit() && i > 0 && (isAsciiLetter(prev[i - 1]) || prev[i - 1] == u'$')) {
            // the letters (and $) before the digits must be a column of 1-3 letters
            int k = i - 1;
            const bool absolute = prev[k] == u'$';
            if (absolute) --k;
            int letters = 0;
            while (k >= 0 && isAsciiLetter(prev[k])) { --k; ++letters; }
            if (k >= 0 && prev[k] == u'$') --k;
            // More letters, an identifier character or a sheet mark in front means this may not be
            // a plain cell on the same sheet, so the walk gives up.
            if (letters < 1 || letters > 3 || (k >= 0 && (isIdentChar(prev[k]) || prev[k] == u'!' ))) return false;
            // a row has at most 7 digits: longer runs are no row, and are not summed
            int i2 = i, j2 = j;
            while (i2 < n && prev[i2].isDigit()) ++i2;
            while (j2 < m && cur[j2].isDigit()) ++j2;
            if (j2 == j || i2 - i > 7 || j2 - j > 7) return false;
            int x = 0, y = 0;
            for (int k = i; k < i2; ++k) x = x * 10 + digitOf(prev[k]);
            for (int k = j; k < j2; ++k) y = y * 10 + digitOf(cur[k]);
            // Catches names that look like a cell at first, such as LOG10( with its three letters
            // and a number.
            if (i2 < n && (prev[i2] == u'(' || isIdentChar(prev[i2]))) return false;
            // A row behind $ must stay equal, any other must differ by exactly dr. The column
            // letters were already compared one by one before the digits were reached.
            if (absolute ? x != y : y - x != dr) return false;
            i = i2;
            j = j2;
            continue;
        }
        if (a != cur[j]) return false;
        ++i;
        ++j;
    }
    // Both texts must end together; otherwise =A1 would match the beginning of =A2+1.
    return i == n && j == m;
}

} // namespace sheet::formula
