#pragma once
// 科目设置表 as every report reads it, and the auxiliary items (项目核算表 with the openings of
// 项目核算科目期初余额表) an account expands into.

#include "accounting/auxitems.h"
#include "common/amount.h"
#include "sheetlayout/readers/sheets.h"

#include <QHash>
#include <QString>
#include <initializer_list>
#include <vector>

namespace readers {

// Columns of 项目核算表 and 项目核算科目期初余额表 the item expansion reads.
enum ItemColumn : int { icCode = 1, icLevel = 2, icName = 3, icTaken = 4 };
enum ItemOpeningColumn : int { ioAccount = 1, ioItem = 6, ioDebit = 8, ioCredit = 9 };
// The columns to fetch of 项目核算表 and 项目核算科目期初余额表.
std::vector<int> itemColumns();
std::vector<int> itemOpeningColumns();

// One account row of 科目设置表 as read.
struct ChartAccount {
    int row = 0;
    QString key;                                         // readers::keyText of the code
    QString name;                                        // column C as text
    bool debitSide = false;                              // column E holds 借
    common::Amount openDebit, openCredit;                // columns P and Q, in cents
    double openQuantityDebit = 0, openQuantityCredit = 0;   // T and U, read when asked for
};

enum class ChartEnd { Read, RepeatedCode, BadOpening, Stopped };
// Where the reading of the account rows ended; row and column name the cell for
// RepeatedCode (its code) and BadOpening.
struct ChartResult {
    ChartEnd end = ChartEnd::Read;
    int row = 0, column = 0;
};

// The openings a reader takes: none (the summary table), the amounts, or the amounts and
// the quantities.
enum class ChartOpenings { None, Amounts, AmountsAndQuantities };

// The columns the chart reader needs, with `more` the caller reads itself.
std::vector<int> chartColumns(ChartOpenings openings, std::initializer_list<int> more = {});

// Reads the account row `row` into *account. Read for an account; End (as Read with no
// account) at a blank code; RepeatedCode for a code that does not convert or that `known`
// holds already; BadOpening with *column for an opening asked for that is no number (P, Q,
// then T, U), or an amount (P, Q) beyond the limit of a voucher amount. An amount beyond the amounts the system computes with throws
// common::AmountOverflow.
enum class ChartRowRead { Account, End, RepeatedCode, BadOpening };
ChartRowRead readChartRow(const SheetColumns& chart, int row, const QHash<QString, int>& known, ChartOpenings openings,
                          ChartAccount* account, int* column);

// Runs the account rows from the first data row to the first blank code. `use(account)`
// returns false to stop (Stopped). A code that does not convert or repeats an earlier one
// ends the rows (RepeatedCode); an opening that is no number ends them too (BadOpening).
template <class Use>
ChartResult forEachChartAccount(const SheetColumns& chart, ChartOpenings openings, Use&& use) {
    QHash<QString, int> known;
    for (int i = 3; i <= chart.rows(); ++i) {   // layout::kFirstDataRow
        ChartAccount a;
        int column = 0;
        switch (readChartRow(chart, i, known, openings, &a, &column)) {
        case ChartRowRead::End: return {};
        case ChartRowRead::RepeatedCode: return {ChartEnd::RepeatedCode, i, 1};
        case ChartRowRead::BadOpening: return {ChartEnd::BadOpening, i, column};
        case ChartRowRead::Account: break;
        }
        known.insert(a.key, i);
        if (!use(a)) return {ChartEnd::Stopped, i, 0};
    }
    return {};
}

// The failure of an opening figure of 科目设置表, naming the cell, its account and its content:
// no number, or an amount beyond the limit of a voucher amount.
QString badOpeningMessage(const SheetColumns& chart, int row, int column);
// "（科目 1001）" of row `row` for such a message; empty where the code is not read or blank.
QString openingAccountText(const SheetColumns& chart, int row);
// The failure of a code of 科目设置表 that repeats an earlier one or does not convert.
QString duplicateCodeMessage(const sheet::CellValue& code);

// Whether row `row` of 项目核算表 is an item the accounts of auxiliary class `cls` take: marked
// "是" in column D, or of the class (its code starting with the class digit) without
// sub-items (the last row, or the next row no deeper).
bool itemTaken(const SheetColumns& items, int row, QChar cls);
// The opening of an account's item in 项目核算科目期初余额表 (columns H and I), left as it is when
// the pair is not there. False when the pair stands twice or an amount does not read; the
// first row's amounts are kept then. Amounts are rounded to cents as for the chart's openings.
bool itemOpening(const SheetColumns& openings, const sheet::CellValue& code, const sheet::CellValue& item,
                 common::Amount* dr, common::Amount* cr);

// What the expansion does at an item code that is no number: the engines were written
// apart and took it differently, and their tables are kept as they are.
enum class BadItemCode {
    DropUnclassified,   // the items so far, without the unclassified row (account balances)
    KeepUnclassified,   // the items so far, with the unclassified row (quantity balances)
};

struct AccountItem {
    int row = 0;                    // of 项目核算表
    QString key;                    // the account key followed by the item's key
    QString name;
    common::Amount openDebit, openCredit;
    bool openingRead = true;        // false: the opening pair stands twice or does not read
};

struct ItemExpansion {
    std::vector<AccountItem> items;
    bool unclassified = true;       // the unclassified row follows the items
    int duplicateRow = 0;           // the row of 项目核算表 whose item repeats; items end before it
};

// The items of auxiliary class `cls` of the account: every item of 项目核算表 taken (up to the
// first blank code) with its opening for `accountCode`. The expansion ends at an item that
// repeats one before it (duplicateRow), and after an item whose opening does not read (that
// item kept, no unclassified row).
ItemExpansion expandItems(const SheetColumns& items, const SheetColumns& openings, const QString& accountKey,
                          const sheet::CellValue& accountCode, QChar cls, BadItemCode badCode);

// 项目核算表 as the rule of a line's item holds lines to (accounting::AuxItems): the rows of
// `items` (block row r is sheet row r) from the first data row to `lastRow`.
accounting::AuxItems auxItems(const sheet::Block& items, int lastRow);

} // namespace readers
