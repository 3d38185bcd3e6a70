#pragma once
// The import's result held against what the export's balance table states of itself: each
// account's closing balance (期末借方/期末贷方, or 期末余额 with its side) and, where the table
// has them, the month's movements (本期借方/本期贷方) and the year's (本年累计借方/贷方). The
// imported figures are the workbook balance engine's over the 科目设置表 and 凭证表 the import
// wrote, at the month of the journal the table closes at: the month at which the fewest
// accounts differ, the later one on a tie (every account agrees at the table's own month
// when the import is right). Amounts are compared in cents; a closing as debit minus credit;
// a movement as the month's or the year's, or as that since the journal's first month (a table
// of several months, a journal of two years).
//
// Compared are the rows the chart took as accounts, but not rows marked as auxiliary detail
// (是否辅助核算代码 是, by the preparation or the user), which the message names: a parent's row
// against the parent the engine rolls up, a renumbered code under its new code but named as
// the export wrote it. Nothing here shows anything: the findings come back typed, and their
// text for the completion message.

#include "common/amount.h"
#include "import/headerfinder.h"
#include "import/tablesteps.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace sheet {
class Workbook;
class Worksheet;
}

namespace import {

inline const QString kCheckCaption = QStringLiteral("正在将导入结果与余额表核对...");

// Accounts of the differences the message names; the count says how many more there are.
constexpr int kDifferencesShown = 20;

// Where the staged balance table states its own results; 0: no such column.
struct StatedColumns {
    int closingDebit = 0, closingCredit = 0;   // two columns
    int closing = 0;                           // one column …
    int closingSide = 0;                       // … with its side (借/贷/平); 0: on the account's side
    int periodDebit = 0, periodCredit = 0;
    int yearDebit = 0, yearCredit = 0;
    bool anyClosing() const { return (closingDebit > 0 && closingCredit > 0) || closing > 0; }
};

// The columns found by their headers under the header `place` (one or two rows; a heading
// written or merged over its 借方 and 贷方 columns counts for both).
StatedColumns findStatedColumns(const sheet::Worksheet& ws, const HeaderPlace& place);

enum class Stated { Closing, PeriodDebit, PeriodCredit, YearDebit, YearCredit };

struct FigureDifference {
    Stated what = Stated::Closing;
    common::Amount stated, imported;   // a closing: debit − credit
    // A movement of a table that states no period: the imported one since the journal's first
    // month as well, where it is another figure (the table may state either).
    std::optional<common::Amount> since = {};
};

struct AccountDifference {
    QString code;           // as the export wrote it
    QString importedCode;   // in 科目设置表
    QString name;
    std::vector<FigureDifference> figures;
};

struct ExportCheck {
    enum class Result { Agrees, Differs, NothingCompared };
    Result result = Result::Agrees;
    QString notCompared;                        // NothingCompared: why
    int year = 0, month = 0;                    // the journal's month compared at
    int accounts = 0;                           // accounts compared
    std::vector<AccountDifference> differences; // in the table's order
    int unreadCells = 0;                        // stated cells that hold no amount: not compared
    std::vector<std::pair<QString, QString>> unreadAccounts;   // the accounts of those cells: code, name
    std::vector<std::pair<QString, QString>> itemRows;   // rows marked as item detail, not compared: code, name
    // A balance table covers one year: the one its rows above the header state (期间 2024年12月),
    // else the year most of the journal's lines fall in. Its vouchers outside that year are
    // not compared: counted, the first named ("2025-01-03 记-1").
    bool periodStated = false;
    int outsideVouchers = 0;
    QStringList outsideNamed;
    // The span the table's 本期 covers where it states one (2024年1期至2024年12期: 1 to 12), and
    // the journal's first month, which a movement of a table stating none is also held against.
    int spanFirstMonth = 0;
    int journalFirstYear = 0, journalFirstMonth = 0;
    // Rows of the table that hold an amount but are neither an account imported nor an item's
    // row without a code under one (a code the import could not read): the row as the user's
    // sheet has it, with its code and name; they make the result differ.
    std::vector<QString> lostRows;
    bool differs() const { return result == Result::Differs; }
};

struct ExportCheckRequest {
    sheet::Workbook* workbook = nullptr;                // the account set as the import left it
    // The staged rows the chart took, each with the code it wrote.
    const std::vector<std::pair<int, QString>>* accountRows = nullptr;
    // The code renumbering's pairs, the export's code first: a new code named as written.
    const std::vector<std::pair<QString, QString>>* renumbered = nullptr;
    int lastVoucherRow = 0;                             // the last line written into 凭证表
    // The rows the tidying and the preparation moved: a row named where the user's sheet has it.
    const SheetMoves* moves = nullptr;
};

ExportCheck checkAgainstExport(const ExportCheckRequest& request);
// The year and month a balance table states in its rows above the header (1 to `headerTop` − 1):
// the last date of a period written there (2024年1月-2024年12月, 2024.12, 2024-12); 0, 0 when none.
std::pair<int, int> statedPeriod(const sheet::Worksheet& ws, int headerTop);
// The same with the month the period starts at (1 for 2024年1月-2024年12月 and 2024年度; the
// month itself for a single month) in `first`.
struct StatedSpan {
    int year = 0, first = 0, month = 0;
};
// Where the rows above the header state none, the text the sheet's name kStatedPeriodName
// holds is read: the copy of an export keeps there what the title rows it deletes stated.
StatedSpan statedSpan(const sheet::Worksheet& ws, int headerTop);
inline const QString kStatedPeriodName = QStringLiteral("余额表期间");
// The text of the last cell above row `headerTop` that states a period; empty when none does.
QString statedPeriodText(const sheet::Worksheet& ws, int headerTop);
// A balance as its side and size: 借 1,234.50, 贷 1,234.50, 平.
QString balanceText(const common::Amount& net);
// What a check that could compare nothing says, and why.
ExportCheck nothingCompared(const QString& why);

// The completion message `done` ("导入完成" and the run's notes) with the check's findings:
// unchanged when every account agrees but for the accounts it could not compare, named (cells
// holding no amount, rows marked as item detail); headed by the differences, 导入完成 gone, when
// any account differs; with a note when nothing could be compared (at the end of a message the
// data check's findings head).
QString withExportCheck(const QString& done, const ExportCheck& check);

} // namespace import
