/*
 * Maps number format ids to codes and back through one fixed table, and translates the General
 * code to and from its Chinese local name. Date detection and the displayed text of a value are
 * passed on to the formula module, so cells and formulas share its rules. The only state kept is a
 * per-thread memo of date answers, so no call has to come before another.
 */
#include "platform/sheet/numfmt.h"

#include "platform/sheet/formula/formula.h"

#include <QHash>
#include <QStringList>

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

} // namespace

QString builtinFormatCode(int id) {
    for (const Builtin& b : kBuiltins) if (b.id == id) return QString::fromUtf8(b.code);
    // Ids in the table's gaps, such as 5 or 23, end here.
    return QString();
}

int builtinFormatId(const QString& code) {
    if (code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) return 0;
    // An exact, case-sensitive match; "yyyy\"年\"m\"月\"" gives 27, though 36, 50, 52 and 57 have it
    // too.
    for (const Builtin& b : kBuiltins) if (code == QString::fromUtf8(b.code)) return b.id;
    return -1;
}

bool isDateFormat(const QString& code) {
    // Loaders ask once per style; a small per-thread memo keeps that cheap.
    static thread_local QHash<QString, bool> local;
    // Being thread-local, the memo needs no lock; entries stay until the thread ends.
    auto it = local.constFind(code);
    if (it != local.constEnd()) return *it;
    const bool hasDate = formula::isDateFormatCode(code);
    local.insert(code, hasDate);
    return hasDate;
}

bool isTextFormat(const QString& code) { return code == QLatin1String("@"); }

QString formatGeneral(double v) { return formula::formatGeneralCell(v); }

QString formatValue(const CellValue& v, const QString& code, bool date1904) {
    return formula::formatCellText(v, code, date1904);
}

QString toLocalFormat(const QString& code) {
    // An empty code counts as General, so converting it there and back yields "General", not an
    // empty string.
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("G/通用格式");
    return code;
}

QString fromLocalFormat(const QString& local) {
    if (local == QStringLiteral("G/通用格式")) return QStringLiteral("General");
    QString c = local;
    // Handles the name inside a longer code: "G/通用格式;[Red]0" becomes "General;[Red]0".
    c.replace(QStringLiteral("G/通用格式"), QStringLiteral("General"));
    return c;
}

} // namespace sheet
