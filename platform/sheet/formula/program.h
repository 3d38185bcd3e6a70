#pragma once
// Internal forms of the formula engine: tokens with their source spans, and the flat expression
// tree the evaluator walks.

#include "platform/sheet/formula/formula.h"

#include <cstdint>
#include <vector>

namespace sheet::formula {

enum class Fn : std::uint8_t {
    Unknown, Sum, SumIf, CountIf, Count, CountA, If, And, Or, Not, Abs, Round, Int, Mod, Max, Min, Average,
    Year, Month, Day, Date, Today, Left, Right, Mid, Len, Text, VLookup, IfError, True, False
};

struct Token {
    enum class Type : std::uint8_t {
        Number, String, Bool, Error, Ref, BadRef, Name, Func, Op, LParen, RParen, Comma
    };
    Type type = Type::Op;
    int start = 0;       // span in the source text
    int len = 0;
    int prefixLen = 0;   // Ref/BadRef/Name: length of a written "Sheet!" prefix
    double num = 0;
    ErrorCode err = ErrorCode::Ref;
    char16_t op[2] = {0, 0}; // Op: the operator's characters
    QString text;        // String: unescaped content (Name/Func names are read from the span)
    Ref ref;             // Ref; BadRef/Name keep only hasSheet/sheet
};

// Splits a formula into tokens. A1 references are turned into offsets from (row, col).
// Returns false with a Chinese message in *error.
bool lexFormula(const QString& text, Notation notation, int row, int col, std::vector<Token>* out,
                QString* error);

enum class Op : std::uint8_t {
    Number, String, Bool, Error, Ref, Name, Missing, Paren,
    Neg, Plus, Percent,
    Add, Sub, Mul, Div, Pow, Concat, Eq, Ne, Lt, Gt, Le, Ge,
    Func
};

struct Node {
    Op op = Op::Number;
    Fn fn = Fn::Unknown;
    std::uint16_t nkids = 0;
    int kids = 0;     // first index in Program::kids
    int index = -1;   // String/Name: strings; Ref: refs; Error: the code
    double num = 0;   // Number; Name: strings index of its sheet qualifier or -1
};

struct Program {
    QString text;
    Notation notation = Notation::A1;
    int row = 1, col = 1;  // where an A1 text was read
    QString error;
    std::vector<Node> nodes;
    std::vector<int> kids;
    std::vector<QString> strings;
    std::vector<Ref> refs;
    int root = -1;
    bool unknownFunction = false;
};

Fn lookupFunction(const QString& upperName);

// Used by the evaluator and the numeric text helpers.
int compareText(const QString& a, const QString& b);
bool wildcardMatch(const QString& pattern, const QString& text);
// TEXT(): false when a date format meets a value that is no date.
bool formatValueChecked(const CellValue& v, const QString& format, bool date1904, QString* out);

} // namespace sheet::formula
