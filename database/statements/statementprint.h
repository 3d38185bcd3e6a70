#pragma once
// The printed statements: one scheme for the seven documents, each a set of layout values and
// row tables. A print reads only the amount texts of the page's cell table (row r of the
// paper shows row r − 1 of the table), the period label's caption and the unit name, and
// draws one page on a printer object. Positions are centimetres from the top-left corner of
// the printable area, turned into twips at 566.93 to the centimetre.

#include "database/statements/balancesheet.h"
#include "platform/print/printer.h"

#include <QString>
#include <optional>
#include <vector>

namespace dbstatements {

enum class StatementPrint {
    SmallEnterpriseBalanceSheet,   // 会小企01表, page 29
    NonProfitBalanceSheet,         // 会民非01表, page 33
    SmallEnterpriseCashFlow,       // 会小企03表, page 46
    NonProfitCashFlow,             // 会民非03表, page 47
    IncomeStatement,               // 会小企02表, page 37
    ActivityFirstLayout,           // 会民非02表, page 41 (landscape, three columns per group)
    ActivitySecondLayout,          // 会民非02表, page 42
};
inline constexpr StatementPrint kAllStatementPrints[] = {
    StatementPrint::SmallEnterpriseBalanceSheet, StatementPrint::NonProfitBalanceSheet,
    StatementPrint::SmallEnterpriseCashFlow,     StatementPrint::NonProfitCashFlow,
    StatementPrint::IncomeStatement,             StatementPrint::ActivityFirstLayout,
    StatementPrint::ActivitySecondLayout,
};

inline constexpr double kPrintTwipsPerCm = 566.93;
inline constexpr double kPrintTableTop = 3.2, kPrintRowHeight = 0.6, kPrintTextOffset = 0.12;

// The top of the texts of table row r, cm.
inline double printTextLine(int row) { return kPrintTableTop + row * kPrintRowHeight + kPrintTextOffset; }

// A text at a fixed place; x from the left margin, y from the top of the printable area.
struct PrintCell {
    double x = 0, y = 0;
    QString text;
    double size = 10;
};

// Texts printed in one face: captions, line numbers or headings.
struct PrintTextRun {
    QString font;
    std::vector<PrintCell> cells;
};

struct PrintRule {
    double x = 0;       // from the left margin
    double top = 0;     // where it starts, cm
};

struct PrintAmountColumn {
    int gridColumn = 0;
    double rightRule = 0;            // the column's right-hand rule, from the left margin
    PrintTextRun headings;           // printed before the column's amounts
};

struct StatementPrintLayout {
    QString documentName;            // the print job's name
    print::Orientation orientation = print::Orientation::Portrait;
    double left = 1.6;               // L
    int rows = 0;                    // N, header rows included
    QString title;
    double titleX = 0;               // from L; the title at y 2.0 in 14 points
    QString formCode;
    double formCodeX = 0;            // y 2.6
    double periodX = 0;              // y 3.2, as the unit line and 金额单位：元
    double amountUnitX = 0;
    std::vector<PrintRule> verticalRules;
    double ruleRight = 0;            // the horizontal rules' right end, from L
    std::optional<std::pair<int, double>> shortRule;   // a horizontal rule (row) that starts right of L
    std::vector<PrintTextRun> texts;                   // captions and line numbers, in order
    int firstAmountRow = 0, lastAmountRow = 0;         // table rows whose amounts are printed
    std::vector<PrintAmountColumn> amounts;            // in the order they are printed
    double tableBottom() const { return kPrintTableTop + (rows + 1) * kPrintRowHeight; }
};

const StatementPrintLayout& statementPrintLayout(StatementPrint kind);

// The printed width of an amount text of n characters, cm; none for the lengths without an
// entry (1-3, 15, 17 and more).
std::optional<double> amountTextWidth(int characters);

// Where an amount text starts on a column whose right edge is `edgeTwips`: the width table,
// or for lengths it has no entry for the measured width, so the text ends on the edge too.
double amountTextX(const print::Printer& printer, const QString& text, double edgeTwips);

// A column's right edge: 0.1 cm inside its right-hand rule, whole twips.
double amountEdgeTwips(const StatementPrintLayout& layout, const PrintAmountColumn& column);

// Draws the document and ends it. `cells` is the page's table of cell texts (row 0 its header);
// `periodCaption` the period label as it stands; `unitName` goes after "编制单位： ".
void printStatement(print::Printer& printer, StatementPrint kind, const CellTable& cells,
                    const QString& periodCaption, const QString& unitName);

} // namespace dbstatements
