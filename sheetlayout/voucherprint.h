#pragma once
// The print-format voucher sheets: the hidden template sheets that the paper styles choose
// and their block geometry, shared by the template generator and the print commands.

#include <QString>
#include <array>

namespace layout {

inline const QString kPrintSheet = QStringLiteral("凭证打印");

// A template sheet holds ready blocks of blockRows rows from row 1 down to kPrintTemplateLastRow;
// each block prints one voucher page of lineRows lines. Within a block (rows counted from 1):
// 3 the date, 4 the unit and the voucher number, 5 the headings, 6 .. 5 + lineRows the lines,
// 6 + lineRows the totals, blockRows - 3 the signatures.
struct PrintTemplate {
    QString name;
    int blockRows;
    int lineRows;
};

// The rows of a block named above, and the columns of its lines: B and C hold the account,
// merged when D takes a foreign amount or a quantity.
enum PrintBlockRow : int { pbDateRow = 3, pbUnitRow, pbHeadingRow, pbFirstLineRow };
enum PrintColumn : int { pcSummary = 1, pcAccount, pcAccountEnd, pcQuantity, pcDebit, pcCredit };

constexpr int kPrintTemplateLastRow = 4320;

inline const std::array<PrintTemplate, 6>& printTemplates() {
    static const std::array<PrintTemplate, 6> t = {{
        {QStringLiteral("凭证打印模板"), 15, 5},
        {QStringLiteral("凭证打印模板02"), 15, 5},
        {QStringLiteral("凭证打印模板03"), 18, 8},
        {QStringLiteral("凭证打印模板04"), 15, 5},
        {QStringLiteral("凭证打印模板05"), 15, 5},
        {QStringLiteral("凭证打印模板06"), 18, 8},
    }};
    return t;
}

// The brand mark every template block carries; 账套基础信息表 C17 = 1 removes it.
inline const QString kBrandMark = QStringLiteral("[墨枢软件]");

// The print workbook the database format prints its vouchers in.
inline const QString kPrintWorkbook = QStringLiteral("pingzhengdayin.xlsm");

// The voucher cover templates: a cover form for the bound vouchers of a month.
inline const std::array<QString, 4>& coverTemplates() {
    static const std::array<QString, 4> t = {QStringLiteral("凭证封面模板01"), QStringLiteral("凭证封面模板02"),
                                             QStringLiteral("凭证封面模板03"), QStringLiteral("凭证封面模板06")};
    return t;
}

} // namespace layout
