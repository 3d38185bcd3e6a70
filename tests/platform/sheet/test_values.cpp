// Typed input, date serials and displayed text.
#include "platform/sheet/dates.h"
#include "platform/sheet/numfmt.h"
#include "platform/sheet/typedinput.h"

#include <gtest/gtest.h>

using namespace sheet;

namespace {

struct TypedCase {
    const char* input;
    const char* cellFormat;
    CellValue::Type type;
    double number;
    const char* text;
    const char* format;
};

TEST(TypedInput, TableOfInputs) {
    const TypedCase cases[] = {
        {"123", "General", CellValue::Type::Number, 123, "", ""},
        {"  -12.5 ", "General", CellValue::Type::Number, -12.5, "", ""},
        {"+3", "General", CellValue::Type::Number, 3, "", ""},
        {"1,234.50", "General", CellValue::Type::Number, 1234.5, "", "#,##0.00"},
        {"1,234", "General", CellValue::Type::Number, 1234, "", "#,##0"},
        {"12,34", "General", CellValue::Type::Text, 0, "12,34", ""},          // bad grouping stays text
        {"45%", "General", CellValue::Type::Number, 0.45, "", "0%"},
        {"(100)", "General", CellValue::Type::Number, -100, "", ""},
        {"1.5E3", "General", CellValue::Type::Number, 1500, "", ""},
        {"00123", "General", CellValue::Type::Number, 123, "", ""},
        {"2024-3-5", "General", CellValue::Type::Number, 45356, "", "yyyy/m/d"},
        {"2024/03/05", "General", CellValue::Type::Number, 45356, "", "yyyy/m/d"},
        {"2024.3.5", "General", CellValue::Type::Number, 45356, "", "yyyy/m/d"},
        {"2024年3月5日", "General", CellValue::Type::Number, 45356, "", "yyyy\"年\"m\"月\"d\"日\""},
        {"2024-2-30", "General", CellValue::Type::Text, 0, "2024-2-30", ""},  // no such day
        {"2024-3/5", "General", CellValue::Type::Text, 0, "2024-3/5", ""},    // mixed separators
        {"TRUE", "General", CellValue::Type::Boolean, 1, "", ""},
        {"false", "General", CellValue::Type::Boolean, 0, "", ""},
        {"#N/A", "General", CellValue::Type::Error, double(ErrorCode::NA), "", ""},
        {"'123", "General", CellValue::Type::Text, 0, "123", ""},
        {"'=A1", "General", CellValue::Type::Text, 0, "=A1", ""},
        {"123", "@", CellValue::Type::Text, 0, "123", ""},
        {"=SUM(A1:A3)", "@", CellValue::Type::Text, 0, "=SUM(A1:A3)", ""},
        {"记-1", "General", CellValue::Type::Text, 0, "记-1", ""},
        {"1001", "0.00", CellValue::Type::Number, 1001, "", ""},
        {"-", "General", CellValue::Type::Text, 0, "-", ""},
        {".", "General", CellValue::Type::Text, 0, ".", ""},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.input);
        const TypedInput r = parseTypedInput(QString::fromUtf8(c.input), QString::fromUtf8(c.cellFormat));
        EXPECT_TRUE(r.formula.isEmpty());
        EXPECT_EQ(r.value.type(), c.type);
        if (c.type == CellValue::Type::Text) EXPECT_EQ(r.value.asText(), QString::fromUtf8(c.text));
        else if (c.type == CellValue::Type::Error) EXPECT_EQ(int(r.value.asError()), int(c.number));
        else EXPECT_DOUBLE_EQ(r.value.asNumber(), c.number);
        EXPECT_EQ(r.suggestedFormat, QString::fromUtf8(c.format));
    }
}

TEST(TypedInput, FormulasAndEmpty) {
    EXPECT_EQ(parseTypedInput("=A1+1", "General").formula, QStringLiteral("=A1+1"));
    EXPECT_TRUE(parseTypedInput("=", "General").formula.isEmpty());
    EXPECT_TRUE(parseTypedInput("", "General").value.isEmpty());
}

TEST(TypedInput, DateIn1904System) {
    const TypedInput r = parseTypedInput("1904-01-02", "General", true);
    EXPECT_DOUBLE_EQ(r.value.asNumber(), 1);
    EXPECT_TRUE(r.isDate);
}

TEST(Dates, SerialsOfBothSystems) {
    struct { int y, m, d; double s1900, s1904; } cases[] = {
        {1900, 1, 1, 1, -1460}, {1900, 2, 28, 59, -1402}, {1900, 3, 1, 61, -1401},
        {1904, 1, 1, 1462, 0}, {2024, 3, 5, 45356, 43894}, {1899, 12, 31, 0, -1461}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1-%2-%3").arg(c.y).arg(c.m).arg(c.d).toStdString());
        const QDate d(c.y, c.m, c.d);
        EXPECT_DOUBLE_EQ(serialFromDate(d, false), c.s1900);
        EXPECT_DOUBLE_EQ(serialFromDate(d, true), c.s1904);
        if (c.s1900 >= 1) { EXPECT_EQ(dateFromSerial(c.s1900, false), d); }
        EXPECT_EQ(dateFromSerial(c.s1904, true), d);
    }
    bool phantom = false;
    EXPECT_FALSE(dateFromSerial(60, false, &phantom).isValid());
    EXPECT_TRUE(phantom);
    // VB dates equal 1900 serials from March 1900 on, and sit 1462 days apart from 1904 serials
    EXPECT_DOUBLE_EQ(serialToVbDate(45356, false), 45356);
    EXPECT_DOUBLE_EQ(serialToVbDate(43894, true), 45356);
    EXPECT_DOUBLE_EQ(serialToVbDate(1, false), 2);
    EXPECT_DOUBLE_EQ(vbDateToSerial(2, false), 1);
}

TEST(NumberFormat, DisplayedText) {
    struct { double v; const char* fmt; const char* text; } cases[] = {
        {1234.5, "General", "1234.5"},
        {0.1 + 0.2, "General", "0.3"},
        {123456789012.0, "General", "1.23457E+11"},
        {-5, "0", "-5"},
        {1234.567, "#,##0.00", "1,234.57"},
        {1234.5, "#,##0.00_ ", "1,234.50 "},
        {-1234.5, "#,##0.00;[Red]-#,##0.00", "-1,234.50"},
        {0.256, "0.0%", "25.6%"},
        {1234567, "#,##0", "1,234,567"},
        {0, "_ * #,##0.00_ ;_ * -#,##0.00_ ;_ * \"-\"??_ ;_ @_ ", " -   "},
        {1234.5, "_ * #,##0.00_ ;_ * -#,##0.00_ ;_ * \"-\"??_ ;_ @_ ", " 1,234.50 "},
        {-1234.5, "_ * #,##0.00_ ;_ * -#,##0.00_ ;_ * \"-\"??_ ;_ @_ ", " -1,234.50 "},
        {45356, "yyyy/m/d", "2024/3/5"},
        {45356, "yyyy-mm-dd", "2024-03-05"},
        {45356, "yyyy\"年\"m\"月\"d\"日\"", "2024年3月5日"},
        {45356.5, "yyyy/m/d h:mm", "2024/3/5 12:00"},
        {0.75, "h:mm:ss", "18:00:00"},
        {1.5, "0.0000", "1.5000"},
        {5, "\"¥\"#,##0.00", "¥5.00"},
        // an empty section shows nothing for its numbers
        {0, "#,##0.00_ ;-#,##0.00_ ;", ""},
        {-2.5, "#,##0.00_ ;-#,##0.00_ ;", "-2.50 "},
        {2.5, "#,##0.00_ ;-#,##0.00_ ;", "2.50 "},
        {-2.5, "0;;0", ""},
        {7, ";;;", ""},
        // a number in a cell formatted as text shows as General
        {10, "@", "10"},
        {-2.5, "@", "-2.5"},
        {123456789012.0, "@", "1.23457E+11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fmt);
        EXPECT_EQ(formatValue(CellValue::number(c.v), QString::fromUtf8(c.fmt), false), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(formatValue(CellValue::text("abc"), "General", false), QStringLiteral("abc"));
    EXPECT_EQ(formatValue(CellValue::boolean(true), "0.00", false), QStringLiteral("TRUE"));
    EXPECT_EQ(formatValue(CellValue::error(ErrorCode::Div0), "0.00", false), QStringLiteral("#DIV/0!"));
}

TEST(NumberFormat, DateDetection) {
    EXPECT_TRUE(isDateFormat("yyyy/m/d"));
    EXPECT_TRUE(isDateFormat("[$-804]yyyy\"年\"m\"月\"d\"日\""));
    EXPECT_TRUE(isDateFormat("h:mm"));
    EXPECT_FALSE(isDateFormat("#,##0.00_ "));
    EXPECT_FALSE(isDateFormat("\"d\"0"));          // quoted letters are text
    EXPECT_FALSE(isDateFormat("[Red]0.00"));
    EXPECT_FALSE(isDateFormat("General"));
    EXPECT_EQ(toLocalFormat("General"), QStringLiteral("G/通用格式"));
    EXPECT_EQ(fromLocalFormat(QStringLiteral("G/通用格式")), QStringLiteral("General"));
}

} // namespace
