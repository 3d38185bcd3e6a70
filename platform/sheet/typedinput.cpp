/*
 * Turns text typed into a cell into a formula, a typed value or plain text. parseTypedInput tries
 * the readings in a fixed order and returns at the first that fits: text format, apostrophe,
 * formula, boolean, error, number, date, time, and at last the text itself. The helpers report a
 * mismatch by returning false, so input such as an impossible date ends up as text rather than an
 * error. Numbers, dates and times also bring a format suggested by how they were written.
 */
#include "platform/sheet/typedinput.h"

#include "platform/sheet/dates.h"
#include "platform/sheet/numfmt.h"

#include <QRegularExpression>
#include <cmath>

namespace sheet {

namespace {

// "1,234.5", "-12", "+3", "(12)", "45%", "1.5E3", "¥1,000"; thousands separators must fall
// on groups of three as a spreadsheet program requires.
bool parseNumeric(const QString& s, double* out, bool* percent, bool* thousands, bool* currency) {
    // Groups: 1 sign before the currency mark, 2 opening parenthesis, 3 currency, 4 sign after it,
    // 5 digits, 6 exponent, 7 closing parenthesis, 8 percent. Group 5 can match nothing, so the
    // code below must reject an empty body.
    static const QRegularExpression re(QStringLiteral(
        "^([+-]?)\\s*(\\(?)\\s*([¥￥$]?)\\s*([+-]?)((?:\\d{1,3}(?:,\\d{3})+|\\d*)(?:\\.\\d*)?)(?:[eE]([+-]?\\d+))?\\s*(\\)?)\\s*(%?)$"));
    const auto m = re.match(s);
    if (!m.hasMatch()) return false;
    QString body = m.captured(5);
    if (body.isEmpty() || body == QLatin1String(".")) return false;
    const bool paren = !m.captured(2).isEmpty();
    if (paren != !m.captured(7).isEmpty()) return false;
    if (!m.captured(1).isEmpty() && !m.captured(4).isEmpty()) return false;
    // Parentheses already mean negative, so "(-12)" and "-(12)" are not numbers.
    if (paren && (!m.captured(1).isEmpty() || !m.captured(4).isEmpty())) return false;
    *thousands = body.contains(',');
    body.remove(',');
    QString txt = body;
    if (!m.captured(6).isEmpty()) txt += 'e' + m.captured(6);
    bool ok = false;
    double v = txt.toDouble(&ok);
    // An exponent beyond a double, as in "1E999", fails here and the input stays text.
    if (!ok || !std::isfinite(v)) return false;
    const QString sign = m.captured(1).isEmpty() ? m.captured(4) : m.captured(1);
    if (sign == QLatin1String("-") || paren) v = -v;
    *percent = !m.captured(8).isEmpty();
    if (*percent) v /= 100;
    *currency = !m.captured(3).isEmpty();
    *out = v;
    return true;
}

// Gives the time as a fraction of a day: "13:30" is 48600 / 86400 = 0.5625.
bool parseTime(const QString& s, double* frac) {
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const auto m = re.match(s);
    if (!m.hasMatch()) return false;
    const int h = m.captured(1).toInt(), mi = m.captured(2).toInt();
    const int se = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    if (h > 23 || mi > 59 || se > 59) return false;
    *frac = (h * 3600 + mi * 60 + se) / 86400.0;
    return true;
}

// "2024-3-5", "2024/03/05", "2024.3.5", "2024年3月5日", each with an optional time.
bool parseDateText(const QString& s, bool date1904, double* serial, QString* format) {
    // The \2 demands the same separator twice, so "2024-3/5" is no date.
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})(?:\\s+(\\d{1,2}:\\d{1,2}(?::\\d{1,2})?))?$"));
    static const QRegularExpression reCn(QStringLiteral(
        "^(\\d{4})年(\\d{1,2})月(\\d{1,2})日(?:\\s*(\\d{1,2}:\\d{1,2}(?::\\d{1,2})?))?$"));
    int y, mo, d;
    QString time;
    bool chinese = false;
    auto m = re.match(s);
    if (m.hasMatch()) {
        y = m.captured(1).toInt(); mo = m.captured(3).toInt(); d = m.captured(4).toInt();
        time = m.captured(5);
    } else {
        m = reCn.match(s);
        if (!m.hasMatch()) return false;
        y = m.captured(1).toInt(); mo = m.captured(2).toInt(); d = m.captured(3).toInt();
        time = m.captured(4);
        chinese = true;
    }
    const QDate date(y, mo, d);
    if (!date.isValid() || y < (date1904 ? 1904 : 1900) || y > 9999) return false;
    double frac = 0;
    // An impossible time rejects the whole input: "2024-3-5 25:00" is not read as the date alone.
    if (!time.isEmpty() && !parseTime(time, &frac)) return false;
    *serial = serialFromDate(date, date1904) + frac;
    if (chinese) *format = QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    else *format = time.isEmpty() ? QStringLiteral("yyyy/m/d") : QStringLiteral("yyyy/m/d h:mm");
    return true;
}

} // namespace

TypedInput parseTypedInput(const QString& input, const QString& numberFormat, bool date1904) {
    TypedInput r;
    if (input.isEmpty()) return r;
    // Must come first: in a text cell even "=1+1" or "'5" is kept exactly as typed.
    if (isTextFormat(numberFormat)) { r.value = CellValue::text(input); return r; }
    if (input.startsWith('\'')) { r.value = CellValue::text(input.mid(1)); return r; }
    // A lone "=" is no formula and falls through to plain text.
    if (input.size() > 1 && input.startsWith('=')) { r.formula = input; return r; }
    const QString t = input.trimmed();
    if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) { r.value = CellValue::boolean(true); return r; }
    if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) { r.value = CellValue::boolean(false); return r; }
    ErrorCode e;
    if (parseErrorText(t, &e)) { r.value = CellValue::error(e); return r; }
    double v = 0;
    bool percent = false, thousands = false, currency = false;
    if (!t.isEmpty() && parseNumeric(t, &v, &percent, &thousands, &currency)) {
        r.value = CellValue::number(v);
        // Judged by the typed text, not the value: "12.0%" counts as having decimals.
        const bool decimals = t.contains('.');
        // One format is chosen, percent before currency before thousands: "¥1,000" gets the
        // currency format.
        if (percent) r.suggestedFormat = decimals ? QStringLiteral("0.00%") : QStringLiteral("0%");
        else if (currency) r.suggestedFormat = decimals ? QStringLiteral("\"¥\"#,##0.00") : QStringLiteral("\"¥\"#,##0");
        else if (thousands) r.suggestedFormat = decimals ? QStringLiteral("#,##0.00") : QStringLiteral("#,##0");
        return r;
    }
    QString fmt;
    if (parseDateText(t, date1904, &v, &fmt)) {
        r.value = CellValue::number(v);
        r.suggestedFormat = fmt;
        r.isDate = true;
        return r;
    }
    double frac = 0;
    if (parseTime(t, &frac)) {
        r.value = CellValue::number(frac);
        r.suggestedFormat = t.count(':') == 2 ? QStringLiteral("h:mm:ss") : QStringLiteral("h:mm");
        r.isDate = true;
        return r;
    }
    // Stores the untrimmed input, so blanks around plain text survive.
    r.value = CellValue::text(input);
    return r;
}

} // namespace sheet
