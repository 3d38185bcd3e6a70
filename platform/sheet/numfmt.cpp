#include "platform/sheet/numfmt.h"

#include "platform/sheet/dates.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace sheet {

namespace {

struct Builtin { int id; const char* code; };
const Builtin kBuiltins[] = {
    {0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"},
    {9, "0%"}, {10, "0.00%"}, {11, "0.00E+00"}, {12, "# ?/?"}, {13, "# ?\?/?\?"},
    {14, "yyyy/m/d"}, {15, "d-mmm-yy"}, {16, "d-mmm"}, {17, "mmm-yy"}, {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"}, {20, "h:mm"}, {21, "h:mm:ss"}, {22, "yyyy/m/d h:mm"},
    {27, "yyyy\"年\"m\"月\""}, {28, "m\"月\"d\"日\""}, {29, "m\"月\"d\"日\""},
    {30, "m-d-yy"}, {31, "yyyy\"年\"m\"月\"d\"日\""}, {32, "h\"时\"mm\"分\""},
    {33, "h\"时\"mm\"分\"ss\"秒\""}, {34, "上午/下午h\"时\"mm\"分\""},
    {35, "上午/下午h\"时\"mm\"分\"ss\"秒\""}, {36, "yyyy\"年\"m\"月\""},
    {37, "#,##0 ;(#,##0)"}, {38, "#,##0 ;[Red](#,##0)"}, {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {41, "_ * #,##0_ ;_ * -#,##0_ ;_ * \"-\"_ ;_ @_ "},
    {42, "_ \"¥\"* #,##0_ ;_ \"¥\"* -#,##0_ ;_ \"¥\"* \"-\"_ ;_ @_ "},
    {43, "_ * #,##0.00_ ;_ * -#,##0.00_ ;_ * \"-\"??_ ;_ @_ "},
    {44, "_ \"¥\"* #,##0.00_ ;_ \"¥\"* -#,##0.00_ ;_ \"¥\"* \"-\"??_ ;_ @_ "},
    {45, "mm:ss"}, {46, "[h]:mm:ss"}, {47, "mm:ss.0"}, {48, "##0.0E+0"}, {49, "@"},
    {50, "yyyy\"年\"m\"月\""}, {51, "m\"月\"d\"日\""}, {52, "yyyy\"年\"m\"月\""},
    {53, "m\"月\"d\"日\""}, {54, "m\"月\"d\"日\""}, {55, "上午/下午h\"时\"mm\"分\""},
    {56, "上午/下午h\"时\"mm\"分\"ss\"秒\""}, {57, "yyyy\"年\"m\"月\""}, {58, "m\"月\"d\"日\""},
};

// Splits a code into its sections at ';' outside quotes, brackets and escapes.
QStringList splitSections(const QString& code) {
    QStringList out;
    QString cur;
    bool quote = false;
    int bracket = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (quote) { cur += ch; if (ch == '"') quote = false; continue; }
        if (ch == '\\' && i + 1 < code.size()) { cur += ch; cur += code[++i]; continue; }
        if (ch == '"') quote = true;
        else if (ch == '[') ++bracket;
        else if (ch == ']' && bracket > 0) --bracket;
        else if (ch == ';' && bracket == 0) { out << cur; cur.clear(); continue; }
        cur += ch;
    }
    out << cur;
    return out;
}

struct Token {
    enum Kind { Literal, Number, Date, Text, General } kind;
    QString text;
};

bool isDateLetter(QChar c) {
    const ushort u = c.toLower().unicode();
    return u == 'y' || u == 'm' || u == 'd' || u == 'h' || u == 's' || u == 'e' || u == 'a';
}

// Splits one section into tokens; digit placeholders run together into one Number token.
QList<Token> tokenize(const QString& s, bool* hasDate, bool* elapsed) {
    QList<Token> toks;
    auto lit = [&](const QString& t) {
        if (!toks.isEmpty() && toks.last().kind == Token::Literal) toks.last().text += t;
        else toks.append({Token::Literal, t});
    };
    int i = 0;
    const int n = s.size();
    while (i < n) {
        const QChar ch = s[i];
        if (ch == '"') {
            const int close = s.indexOf('"', i + 1);
            const int end = close < 0 ? n : close;
            lit(s.mid(i + 1, end - i - 1));
            i = end + 1;
        } else if (ch == '\\' && i + 1 < n) {
            lit(QString(s[i + 1]));
            i += 2;
        } else if (ch == '_' && i + 1 < n) {
            lit(QStringLiteral(" "));
            i += 2;
        } else if (ch == '*' && i + 1 < n) {
            i += 2;                                  // fill to width: no width here
        } else if (ch == '[') {
            const int close = s.indexOf(']', i);
            const QString inner = close < 0 ? QString() : s.mid(i + 1, close - i - 1);
            i = close < 0 ? n : close + 1;
            if (inner.startsWith('$')) {
                const int dash = inner.indexOf('-');
                lit(inner.mid(1, dash < 0 ? -1 : dash - 1));
            } else if (!inner.isEmpty() && QStringLiteral("hms").contains(inner[0].toLower())) {
                *hasDate = true;
                *elapsed = true;
                toks.append({Token::Date, '[' + inner.toLower() + ']'});
            }
            // colours and conditions show nothing
        } else if (ch == '@') {
            toks.append({Token::Text, QString()});
            ++i;
        } else if (s.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            toks.append({Token::General, QString()});
            i += 7;
        } else if (s.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            toks.append({Token::Date, QStringLiteral("AM/PM")});
            *hasDate = true;
            i += 5;
        } else if (s.mid(i, 5) == QStringLiteral("上午/下午")) {
            toks.append({Token::Date, QStringLiteral("上午/下午")});
            *hasDate = true;
            i += 5;
        } else if (ch == '0' || ch == '#' || ch == '?' || ch == '.' || ch == ',' || ch == '%'
                   || ((ch == 'E' || ch == 'e') && i + 1 < n && (s[i + 1] == '+' || s[i + 1] == '-'))) {
            QString num;
            while (i < n) {
                const QChar c = s[i];
                if (c == '0' || c == '#' || c == '?' || c == '.' || c == ',' || c == '%') { num += c; ++i; }
                else if ((c == 'E' || c == 'e') && i + 1 < n && (s[i + 1] == '+' || s[i + 1] == '-')) {
                    num += 'E'; num += s[i + 1]; i += 2;
                } else break;
            }
            if (!toks.isEmpty() && toks.last().kind == Token::Number) toks.last().text += num;
            else toks.append({Token::Number, num});
        } else if (isDateLetter(ch)) {
            const QChar low = ch.toLower();
            int j = i;
            while (j < n && s[j].toLower() == low) ++j;
            toks.append({Token::Date, s.mid(i, j - i).toLower()});
            if (low != 'e' || j - i > 0) *hasDate = true;
            i = j;
        } else {
            lit(QString(ch));
            ++i;
        }
    }
    return toks;
}

QString groupThousands(const QString& digits) {
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Formats |v| by one digit pattern such as "#,##0.00", "0%", "0.00E+00".
QString formatDigits(double v, const QString& pat) {
    int percent = pat.count('%');
    for (int k = 0; k < percent; ++k) v *= 100;
    const int epos = pat.indexOf('E');
    const QString mant = epos < 0 ? pat : pat.left(epos);
    const int dot = mant.indexOf('.');
    QString intPat = dot < 0 ? mant : mant.left(dot);
    const QString fracPat = dot < 0 ? QString() : mant.mid(dot + 1);
    // trailing commas scale by thousands
    while (intPat.endsWith(',')) { v /= 1000; intPat.chop(1); }
    const bool thousands = intPat.contains(',');
    int fracMax = 0, fracMin = 0;
    for (QChar c : fracPat) if (c == '0' || c == '#' || c == '?') { ++fracMax; if (c != '#') fracMin = fracMax; }
    int intMin = 0, intSpace = 0;
    for (QChar c : intPat) { if (c == '0') ++intMin; else if (c == '?') ++intSpace; }
    int exponent = 0;
    if (epos >= 0 && v != 0) {
        exponent = static_cast<int>(std::floor(std::log10(v)));
        v /= std::pow(10.0, exponent);
        if (std::round(v * std::pow(10.0, fracMax)) >= 10 * std::pow(10.0, fracMax)) { v /= 10; ++exponent; }
    }
    QString txt = QString::number(v, 'f', fracMax);
    QString ip = txt, fp;
    const int d = txt.indexOf('.');
    if (d >= 0) { ip = txt.left(d); fp = txt.mid(d + 1); }
    while (fp.size() > fracMin && fp.endsWith('0')) fp.chop(1);
    if (ip == QLatin1String("0") && intMin == 0) ip.clear();
    while (ip.size() < intMin) ip.prepend('0');
    if (thousands) ip = groupThousands(ip);
    // '?' holds the place of a missing digit with a space
    while (ip.size() < intMin + intSpace) ip.prepend(' ');
    int fracSpace = 0;
    for (int k = 0; k < fracPat.size(); ++k) if (fracPat[k] == '?') fracSpace = k + 1;
    while (fp.size() < fracSpace) fp += ' ';
    QString out = ip;
    if (dot >= 0) out += '.' + fp;
    if (epos >= 0) {
        const QString ePat = pat.mid(epos + 2);
        int eMin = 0;
        for (QChar c : ePat) if (c == '0') ++eMin;
        QString es = QString::number(std::abs(exponent));
        while (es.size() < eMin) es.prepend('0');
        out += 'E';
        out += exponent < 0 ? "-" : (pat[epos + 1] == '+' ? "+" : "");
        out += es;
    }
    for (int k = 0; k < percent; ++k) out += '%';
    return out;
}

const char* const kMonthsShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthsLong[] = {"January", "February", "March", "April", "May", "June", "July",
                                    "August", "September", "October", "November", "December"};
const char* const kDaysShort[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kDaysLong[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

QString formatDate(double serial, const QList<Token>& toks, bool date1904) {
    bool phantom = false;
    QDate date = dateFromSerial(serial, date1904, &phantom);
    int y = 1900, mo = 2, d = 29, dow = 3;
    if (!phantom && date.isValid()) { y = date.year(); mo = date.month(); d = date.day(); dow = date.dayOfWeek(); }
    const QTime t = timeFromSerial(serial);
    bool ampm = false;
    for (const Token& tk : toks) if (tk.kind == Token::Date && (tk.text == QLatin1String("AM/PM") || tk.text == QStringLiteral("上午/下午"))) ampm = true;
    int hour = t.hour();
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    QString out;
    auto two = [](int v) { return QString::number(v).rightJustified(2, '0'); };
    for (int k = 0; k < toks.size(); ++k) {
        const Token& tk = toks[k];
        if (tk.kind == Token::Literal) { out += tk.text; continue; }
        if (tk.kind == Token::Number) { out += tk.text.contains('0') ? QStringLiteral("0") : QString(); continue; }
        if (tk.kind != Token::Date) continue;
        const QString& x = tk.text;
        const QChar c = x[0];
        if (x == QLatin1String("AM/PM")) out += hour < 12 ? "AM" : "PM";
        else if (x == QStringLiteral("上午/下午")) out += hour < 12 ? QStringLiteral("上午") : QStringLiteral("下午");
        else if (x.startsWith('[')) {
            const double total = serial * 24;
            if (x[1] == 'h') out += QString::number(static_cast<qint64>(std::floor(total + 1e-9)));
            else if (x[1] == 'm') out += QString::number(static_cast<qint64>(std::floor(serial * 1440 + 1e-9)));
            else out += QString::number(static_cast<qint64>(std::floor(serial * 86400 + 0.5)));
        } else if (c == 'y' || c == 'e') out += x.size() <= 2 && c == 'y' ? two(y % 100) : QString::number(y);
        else if (c == 'd') {
            if (x.size() == 1) out += QString::number(d);
            else if (x.size() == 2) out += two(d);
            else if (x.size() == 3) out += kDaysShort[dow - 1];
            else out += kDaysLong[dow - 1];
        } else if (c == 'a') {
            static const QString cn = QStringLiteral("一二三四五六日");
            out += (x.size() >= 4 ? QStringLiteral("星期") : QString()) + cn[dow - 1];
        } else if (c == 'h') out += x.size() >= 2 ? two(ampm ? hour12 : hour) : QString::number(ampm ? hour12 : hour);
        else if (c == 's') out += x.size() >= 2 ? two(t.second()) : QString::number(t.second());
        else if (c == 'm') {
            // minutes when right after an hour or right before a second
            bool minute = false;
            for (int p = k - 1; p >= 0; --p) {
                if (toks[p].kind == Token::Date) { minute = toks[p].text[0] == 'h' || toks[p].text.startsWith(QLatin1String("[h")); break; }
            }
            for (int p = k + 1; !minute && p < toks.size(); ++p) {
                if (toks[p].kind == Token::Date) { minute = toks[p].text[0] == 's'; break; }
            }
            if (minute) out += x.size() >= 2 ? two(t.minute()) : QString::number(t.minute());
            else if (x.size() == 1) out += QString::number(mo);
            else if (x.size() == 2) out += two(mo);
            else if (x.size() == 3) out += kMonthsShort[mo - 1];
            else if (x.size() == 5) out += QString(kMonthsShort[mo - 1]).left(1);
            else out += kMonthsLong[mo - 1];
        }
    }
    return out;
}

} // namespace

QString builtinFormatCode(int id) {
    for (const Builtin& b : kBuiltins) if (b.id == id) return QString::fromUtf8(b.code);
    return QString();
}

int builtinFormatId(const QString& code) {
    if (code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) return 0;
    for (const Builtin& b : kBuiltins) if (code == QString::fromUtf8(b.code)) return b.id;
    return -1;
}

bool isDateFormat(const QString& code) {
    // Loaders ask once per style; a small per-thread memo keeps that cheap.
    static thread_local QHash<QString, bool> local;
    auto it = local.constFind(code);
    if (it != local.constEnd()) return *it;
    bool hasDate = false, elapsed = false;
    const QStringList sections = splitSections(code);
    tokenize(sections.first(), &hasDate, &elapsed);
    local.insert(code, hasDate);
    return hasDate;
}

bool isTextFormat(const QString& code) { return code == QLatin1String("@"); }

QString formatGeneral(double v) {
    if (v == 0) return QStringLiteral("0");
    const double a = std::fabs(v);
    if (a >= 1e11 || a < 1e-9) {
        QString s = QString::number(v, 'E', 5);         // 1.23457E+11
        const int e = s.indexOf('E');
        QString m = s.left(e), ex = s.mid(e + 1);
        if (m.contains('.')) { while (m.endsWith('0')) m.chop(1); if (m.endsWith('.')) m.chop(1); }
        const QChar sign = ex[0];
        QString digits = ex.mid(1);
        while (digits.size() > 2 && digits.startsWith('0')) digits.remove(0, 1);
        return m + 'E' + sign + digits;
    }
    // 10 significant digits for |v| < 1e11, fewer when the integer part is long
    const int intDigits = a >= 1 ? static_cast<int>(std::floor(std::log10(a))) + 1 : 1;
    int decimals = std::max(0, 10 - intDigits);
    if (a < 1) decimals = 9;
    QString s = QString::number(v, 'f', decimals);
    if (s.contains('.')) { while (s.endsWith('0')) s.chop(1); if (s.endsWith('.')) s.chop(1); }
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

QString formatValue(const CellValue& v, const QString& codeIn, bool date1904) {
    switch (v.type()) {
    case CellValue::Type::Empty: return QString();
    case CellValue::Type::Boolean: return v.asBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellValue::Type::Error: return errorText(v.asError());
    default: break;
    }
    const QString code = codeIn.isEmpty() ? QStringLiteral("General") : codeIn;
    const QStringList sections = splitSections(code);
    if (v.isText()) {
        QString sec;
        if (sections.size() >= 4) sec = sections[3];
        else if (sections.size() == 1 && sections[0].contains('@')) sec = sections[0];
        else return v.asText();
        bool hd = false, el = false;
        QString out;
        for (const Token& t : tokenize(sec, &hd, &el)) {
            if (t.kind == Token::Literal) out += t.text;
            else if (t.kind == Token::Text) out += v.asText();
        }
        return out;
    }
    double x = v.asNumber();
    QString sec = sections[0];
    bool useAbs = false;
    if (x < 0 && sections.size() >= 2) { sec = sections[1]; useAbs = true; }
    else if (x == 0 && sections.size() >= 3) sec = sections[2];
    bool hasDate = false, elapsed = false;
    const QList<Token> toks = tokenize(sec, &hasDate, &elapsed);
    if (hasDate) {
        if (x < 0 && !elapsed) return QString(20, '#');
        return formatDate(x, toks, date1904);
    }
    const double ax = useAbs ? std::fabs(x) : x;
    QString out;
    bool numberDone = false, any = false;
    for (const Token& t : toks) {
        if (t.kind == Token::Literal) out += t.text;
        else if (t.kind == Token::General) { out += formatGeneral(ax); any = true; }
        else if (t.kind == Token::Number && !numberDone) {
            QString digits = formatDigits(std::fabs(ax), t.text);
            const bool negative = ax < 0 && digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
            out += (negative ? QStringLiteral("-") : QString()) + digits;
            numberDone = true;
            any = true;
        }
    }
    if (!any && toks.isEmpty()) return formatGeneral(ax);
    return out;
}

QString toLocalFormat(const QString& code) {
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("G/通用格式");
    return code;
}

QString fromLocalFormat(const QString& local) {
    if (local == QStringLiteral("G/通用格式")) return QStringLiteral("General");
    QString c = local;
    c.replace(QStringLiteral("G/通用格式"), QStringLiteral("General"));
    return c;
}

} // namespace sheet
