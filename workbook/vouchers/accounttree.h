#pragma once
// The chart of accounts as the account tree windows list it: one row per account of
// 科目设置表 under its parent, all accounts or only the used ones, and the settings those
// windows read (the ledger years of the year label, the grid's stored column widths).

#include "sheetlayout/readers/sheets.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace vouchers {

// Which accounts the tree lists.
enum class UsedFilter {
    All,
    VoucherUse,              // the window's load step: named by a voucher line
    VoucherUseOrOpening,     // the filter switch: an opening balance, or named by a voucher line
};

// One node: key "A" followed by the code, text code, two blanks and the name.
struct TreeRow {
    int row = 0;              // of 科目设置表
    QString code;
    QString key;
    QString parentKey;        // empty for a level-1 account
    QString text;
    int depth = 0;            // 0 for a level-1 account
};

struct AccountTree {
    std::vector<TreeRow> rows;
    // When the build stopped at an account that has no place in the tree: the sheet row, its
    // code and the three messages the window shows one after another. Rows above it are kept.
    int stopRow = 0;
    QString stopCode;
    QStringList messages;
};

// The codes of 凭证表 column D, rows 3 to `lastRow`, blank cells passed over, kept as every
// (length, numeric value) a leading part of a code has: an account of code c is named by a
// voucher line when some code at least as long as c begins with a part of c's value.
class VoucherCodeUse {
public:
    VoucherCodeUse(const readers::SheetColumns& vouchers, int lastRow);
    bool uses(const QString& accountCode) const;
private:
    QSet<QPair<int, double>> prefixes_;
};

// The tree of 科目设置表 (columns A code, C name, P and Q openings): codes of exactly four
// characters at the root, a longer code under the code without its last level (the level
// lengths of `levelDigits`), a shorter code left out. The build stops at a code whose parent
// has no node (or is not one of its levels) and at a code listed before.
AccountTree buildAccountTree(const readers::SheetColumns& chart, const readers::SheetColumns& vouchers,
                             int lastVoucherRow, UsedFilter filter, const QMap<int, int>& levelDigits);
// The columns of 科目设置表 and 凭证表 the tree reads.
std::vector<int> treeChartColumns();
std::vector<int> treeVoucherColumns();

// The ledger years of the year label: C33 and C34 when C33 is a whole number (C34 not a
// whole number takes the last voucher year), else the first and last voucher years.
struct LedgerYears {
    int start = 0, end = 0;
};
LedgerYears ledgerYears(const sheet::CellValue& c33, const sheet::CellValue& c34, int firstVoucherYear,
                        int lastVoucherYear);
// "年度： 2024" or "年度： 2023-2024".
QString yearLabel(const LedgerYears& years);

// The ledger grid's column widths in twips, columns 0 to 8, before the stored ones.
std::array<int, 9> defaultColumnWidths();
// The stored width of a grid column (C74 to C81): used when it is a number strictly between
// 200 and 10000, else the default stays.
int storedWidth(const sheet::CellValue& cell, int defaultWidth);

} // namespace vouchers
