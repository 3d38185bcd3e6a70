#pragma once
// Where the ledger templates (明细账模板, 数量金额明细账模板) hold things, for every code that
// writes or reads a ledger sheet: the heading cells of rows 1-4, the column captions of row 5,
// the entries from row 6, and the ruled rows that the template carries.

#include <QString>

namespace ledgers {

// Heading cells: title, unit, account (or item), year; the period stands in E3 on 明细账 and
// in G3 on 数量金额明细账, which has its unit of measure or currency in K3, merged up to N3
// and right-aligned there.
inline const QString kTitleCell = QStringLiteral("A1");
inline const QString kUnitCell = QStringLiteral("A2");
inline const QString kAccountCell = QStringLiteral("A3");
inline const QString kYearCell = QStringLiteral("A4");
inline const QString kPeriodCell = QStringLiteral("E3");
inline const QString kQuantityPeriodCell = QStringLiteral("G3");
inline const QString kMeasureCell = QStringLiteral("K3");
// Selected once a ledger is shown.
inline const QString kFirstEntryCell = QStringLiteral("A6");

// Column D holds the 摘要 and the opening, month and year labels of every ledger.
constexpr int kSummaryColumn = 4;

constexpr int kHeadingRow = 4;      // the caption over the child columns of the multi-column ledger
constexpr int kCaptionRow = 5;      // the column captions, the child names
constexpr int kFirstEntryRow = 6;
// The template is ruled down to row 15; rows past it take the formats of its model row 10.
constexpr int kModelRow = 10, kLastTemplateRow = 15;

// 明细账: the multi-column ledger's child columns from I; the template has three.
constexpr int kFirstChildColumn = 9, kTemplateChildColumns = 3;

// 数量金额明细账: the debit, credit and balance groups, each of quantity (foreign amount in
// the foreign-currency format), unit price (rate) and amount.
enum QuantityLedgerGroup : int { qlDebit = 5, qlCredit = 8, qlBalance = 12 };
enum QuantityLedgerGroupColumn : int { qlQuantity, qlPrice, qlAmount };

} // namespace ledgers
