/*
 * Turns sheet cells into the values that reports compare and add up: account keys, code text and
 * plain numbers. Two key forms exist side by side and do not match each other: keyText goes
 * through a double and gives VB's Str form, " 1001", while codeKey works on the digits as text and
 * gives "1001". rollupKeys builds on keyText, so its keys can only be looked up among keys made
 * the same way.
 */
#include "sheetlayout/readers/cells.h"

#include "accounting/balance.h"
#include "platform/vb/vb.h"

#include <cmath>

namespace readers {

// Blank text gets the key of an empty cell, " 0"; other text that is no number fails and leaves
// out untouched.
bool keyText(const QString& digits, QString* out) {
    double v = 0;
    if (!vb::parseNumber(digits, &v)) {
        if (!digits.trimmed().isEmpty()) return false;
        v = 0;
    }
    *out = vb::Str(v);
    return true;
}

bool keyText(const sheet::CellValue& v, QString* out) {
    switch (v.type()) {
    case sheet::CellValue::Type::Empty: *out = vb::Str(0); return true;
    case sheet::CellValue::Type::Number: *out = vb::Str(v.asNumber()); return true;
    // True counts as -1 in VB, so its key is "-1".
    case sheet::CellValue::Type::Boolean: *out = vb::Str(v.asBoolean() ? -1 : 0); return true;
    case sheet::CellValue::Type::Text: return keyText(v.asText(), out);
    case sheet::CellValue::Type::Error: return false;
    }
    return false;
}

QString codeText(const sheet::CellValue& v) {
    if (v.isNumber()) return vb::numberToString(v.asNumber());
    if (v.isText()) return v.asText();
    if (v.isBoolean()) return v.asBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    return QString();
}

bool numberCode(const QString& code) {
    constexpr qsizetype kMaxDigits = 15;
    return allDigits(code) && (code.size() == 1 || code.at(0) != QLatin1Char('0')) && code.size() <= kMaxDigits;
}

QString codeKey(const QString& code) {
    const QString t = code.trimmed();
    if (!allDigits(t)) return t;
    // The loop stops before the last digit, so "000" becomes "0" and not an empty key.
    qsizetype first = 0;
    while (first < t.size() - 1 && t.at(first) == QLatin1Char('0')) ++first;
    return t.mid(first);
}

QString codeKey(const sheet::CellValue& v) {
    if (v.isNumber()) {
        const double d = v.asNumber();
        // whole numbers print all their digits; a double holds them exactly up to 2^53
        if (std::isfinite(d) && d >= 0 && d == std::floor(d) && d < 1e17)
            return codeKey(QString::number(d, 'f', 0));
        return vb::numberToString(d);
    }
    if (v.isText()) return codeKey(v.asText());
    return codeText(v).trimmed();
}

bool cellNumber(const sheet::CellValue& v, double* out) {
    switch (v.type()) {
    case sheet::CellValue::Type::Empty: *out = 0; return true;
    case sheet::CellValue::Type::Number: *out = v.asNumber(); return std::isfinite(*out);
    case sheet::CellValue::Type::Boolean: *out = v.asBoolean() ? -1 : 0; return true;
    case sheet::CellValue::Type::Text:
        if (v.asText().trimmed().isEmpty()) { *out = 0; return true; }
        return vb::parseNumber(v.asText(), out) && std::isfinite(*out);
    case sheet::CellValue::Type::Error: return false;
    }
    return false;
}

bool rollupKeys(const QString& code, const QMap<int, int>& levelDigits, QStringList* keys) {
    keys->clear();
    // The keys run from the full code to its shorter prefixes: 10010203 with code lengths 4, 6 and
    // 8 gives " 10010203", " 100102", " 1001". On failure the list still holds the prefixes
    // converted so far.
    for (const qsizetype j : accounting::rollupLengths(code.size(), levelDigits)) {
        QString key;
        if (!keyText(code.left(j), &key)) return false;
        keys->append(key);
    }
    return true;
}

} // namespace readers
