/*
 * Holds one cell's value as a type tag with a number slot and a text slot, and turns error codes
 * into their spelling and back. The static makers set the tag and the one slot it uses. The
 * readers don't check the tag, so a caller that depends on the kind asks type() or an is-method
 * first.
 */
#pragma once
// The typed value of one spreadsheet cell, shared by the sheet model, the file layer and the
// formula engine.

#include <QString>
#include <cstdint>

namespace sheet {

enum class ErrorCode : std::uint8_t { Null, Div0, Value, Ref, Name, Num, NA };

inline QString errorText(ErrorCode e) {
    switch (e) {
    case ErrorCode::Null: return QStringLiteral("#NULL!");
    case ErrorCode::Div0: return QStringLiteral("#DIV/0!");
    case ErrorCode::Value: return QStringLiteral("#VALUE!");
    case ErrorCode::Ref: return QStringLiteral("#REF!");
    case ErrorCode::Name: return QStringLiteral("#NAME?");
    case ErrorCode::Num: return QStringLiteral("#NUM!");
    case ErrorCode::NA: return QStringLiteral("#N/A");
    }
    // Reached only by a value outside the enumerators.
    return QString();
}

inline bool parseErrorText(const QString& text, ErrorCode* out) {
    // Walks the codes by number, so NA has to stay the last enumerator and the numbers without
    // gaps; "#n/a" yields NA because case is ignored.
    for (int i = 0; i <= static_cast<int>(ErrorCode::NA); ++i) {
        const auto e = static_cast<ErrorCode>(i);
        if (text.compare(errorText(e), Qt::CaseInsensitive) == 0) {
            if (out) *out = e;
            return true;
        }
    }
    return false;
}

class CellValue {
public:
    enum class Type : std::uint8_t { Empty, Number, Text, Boolean, Error };

    CellValue() = default;
    static CellValue number(double v) { CellValue c; c.type_ = Type::Number; c.num_ = v; return c; }
    static CellValue text(const QString& s) { CellValue c; c.type_ = Type::Text; c.str_ = s; return c; }
    static CellValue boolean(bool b) { CellValue c; c.type_ = Type::Boolean; c.num_ = b ? 1 : 0; return c; }
    static CellValue error(ErrorCode e) { CellValue c; c.type_ = Type::Error; c.num_ = static_cast<double>(e); return c; }

    Type type() const { return type_; }
    bool isEmpty() const { return type_ == Type::Empty; }
    bool isNumber() const { return type_ == Type::Number; }
    bool isText() const { return type_ == Type::Text; }
    bool isBoolean() const { return type_ == Type::Boolean; }
    bool isError() const { return type_ == Type::Error; }

    double asNumber() const { return num_; }             // Number or Boolean (1/0); 0 otherwise
    const QString& asText() const { return str_; }
    bool asBoolean() const { return num_ != 0; }
    ErrorCode asError() const { return static_cast<ErrorCode>(static_cast<int>(num_)); }

    // Slots a type doesn't use stay at 0 and empty, so comparing all three fields is enough;
    // number(1) still differs from boolean(true) by its tag.
    bool operator==(const CellValue& o) const {
        return type_ == o.type_ && num_ == o.num_ && str_ == o.str_;
    }
    bool operator!=(const CellValue& o) const { return !(*this == o); }

private:
    Type type_ = Type::Empty;
    // The number, 1 or 0 for a boolean, or the code's position in ErrorCode: Div0 is kept as 1.
    double num_ = 0;
    QString str_;
};

} // namespace sheet
