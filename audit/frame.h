#pragma once
// The steps every paper procedure is made of, apart from its own cells: the audit year and
// its test, the ledger of an account for the audit year, the copy of the sampled lines into a
// check table, the growth of a template table, the schedule of sub-accounts with their depth
// and the confirmation letter's lines. They take the values they need and return what came
// of them; the paper run keeps the program state.

#include "workbook/ledgers/builder.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace sheet {
class Application;
class Block;
class Workbook;
class Worksheet;
} // namespace sheet

namespace audit {

// The audit year: the leading digits of the first four characters of 财务报表截止日, 0 when
// none lead.
int auditYearOf(const QString& cutOffDate);

// The message of an audit year after the last voucher year.
QString noVouchersInAuditYearMessage();
// The audit-year test against the end year of the ledger options (the last voucher year until
// a ledger of the audit year has been asked for): the message when the audit year is after
// it, none when the run may go on.
std::optional<QString> CheckAuditYear(int auditYear, int ledgerEndYear);

// An account a paper asks a ledger of, as a snapshot row holds it.
struct PaperAccount {
    QString code, name;             // columns 1 and 2, the name trimmed
    // How a ledger request and a message name it: the code, exactly ten blanks, the name.
    QString text() const;
};
// A ledger request for `account`: its code as it is (nothing parses it back) and its text.
void setRequestAccount(ledgers::LedgerBuildRequest& request, const PaperAccount& account);

// The ledger of one account over the audit year, as the paper procedures ask for it.
struct AuditLedgerRequest {
    QString code, name;             // columns 1 and 2 of the snapshot row
    int auditYear = 0;
    int endMonth = 12;              // the cut-off's month: the audit year up to it
    int format = ledgers::ThreeColumn;
    int multiColumnMode = 1;        // the multi-column format only
    bool selectCounterCell = true;  // I4 of 明细账 selected afterwards, events on
    // the account set, as the ledger builder needs it
    int firstLevelLength = 4;
    QMap<int, int> nextLevelDigits;
    QString unitName;
    int firstVoucherYear = 0, lastVoucherYear = 0, lastVoucherMonth = 0;
    sheet::Application* application = nullptr;
    // the blocks kept from the run's earlier ledgers; null: read for this one
    ledgers::LedgerBlockCache* blocks = nullptr;
};

// The ledger request as the run leaves it in the program state (the ledger options of the
// main window): requested, account, format, no auxiliary item, both years the audit year.
struct AuditLedgerFields {
    QString account;
    int format = ledgers::ThreeColumn;
    int multiColumnMode = 1;
    int auxMode = 1, auxCategory = 0;
    double auxItemCode = 0;
    QString auxItemName;
    int startYear = 0, endYear = 0;
};
AuditLedgerFields auditLedgerFields(const AuditLedgerRequest& request);

// The ledger request of `request` as the builder takes it: the detail ledger of the account
// over the audit year up to the cut-off's month, requested by the papers.
ledgers::LedgerBuildRequest auditLedgerSpec(const AuditLedgerRequest& request);

struct AuditLedgerResult {
    std::optional<ui::Stop> stop;   // the build stopped with its own message: the run ends
    bool written = false;
};
// A ledger builder in place of ledgers::buildLedger (a test's or a run's).
using AuditLedgerBuilder = std::function<ledgers::LedgerBuild(sheet::Workbook&, const ledgers::LedgerBuildRequest&)>;
// Builds the detail ledger (never the general ledger, whatever the ledger tab shows) into
// 明细账 of `wb` through `build` (ledgers::buildLedger when empty), leaves alerts, screen
// updating and events on as the builder's guard does, and selects I4 when asked, so that the
// counter-account column is filled.
AuditLedgerResult RequestAuditLedger(sheet::Workbook& wb, const AuditLedgerRequest& request, const AuditLedgerBuilder& build = {});

// The line area of a check table: rows 12 to 25, columns A to F.
constexpr int kCheckFirstRow = 12, kCheckTemplateRows = 14, kCheckInsertRow = 16;
constexpr int kMaxSampledLines = 199;

// Copies the sampled lines of `sample` (from row 2 to the first empty A, rows 2-200 only)
// into the check table `table`: with `rowFormat` rows 12-25 26.4 high and D 4.11 wide first;
// more than 14 lines insert the surplus rows at row 16 in one go; values of A-F, cell values
// unchanged. Returns the number of lines copied.
int CopySampledLines(sheet::Worksheet& sample, sheet::Worksheet& table, bool rowFormat);
// The same from a sample's values held in memory (from row 2, at least to F).
int CopySampledLines(const sheet::Block& sample, sheet::Worksheet& table, bool rowFormat);

// A template table that lists one row per item: `templateRows` item rows, surplus rows
// inserted at `insertRow`; items numbered from `firstNumber` in column A at row k + `offset`
// when `numbered`; the formula cells of row insertRow - 1 in `formulaColumns` filled down to
// the last inserted row.
struct TableGrowth {
    int templateRows = 0;
    int insertRow = 0;
    bool numbered = false;
    int firstNumber = 1, offset = 0;
    std::vector<int> formulaColumns;
};
// Grows the table for `items` items; returns the rows inserted.
int GrowTable(sheet::Worksheet& ws, const TableGrowth& table, int items);

// The rows of a sub-account schedule: the family account's sub-accounts of every level (and
// their item rows) from the snapshot, each with its depth below the family account.
struct ScheduleRow {
    int snapshotRow = 0;
    int depth = 1;   // 1 a direct sub-account or an item row of the account, one more a level
};
// The sub-accounts of the level-1 row `familyRow` of the balance snapshot (rows from 1, the
// layout of 科目余额表): the rows after it up to the next code of `firstLevelLength`
// characters or an empty code. A row whose code does not extend the family's is an item row
// of the account row above it.
std::vector<ScheduleRow> scheduleRows(const sheet::Block& snapshot, int familyRow, int lastRow, int firstLevelLength = 4);

// One schedule column: the snapshot column it copies (layout::BalanceTableColumn) into the
// sheet column `column`.
struct ScheduleColumn {
    int column = 0;
    int snapshotColumn = 0;
};
// Writes the schedule from `firstRow` on: the columns' snapshot cells unchanged and each
// row's depth into `depthColumn` (the hidden column the totals read, so that a parent and its
// children are not both summed).
void WriteSchedule(sheet::Worksheet& ws, const sheet::Block& snapshot, const std::vector<ScheduleRow>& rows, int firstRow,
                   const std::vector<ScheduleColumn>& columns, int depthColumn);

// The audit project record as the letters read it.
struct LetterRecord {
    QString firmName;        // 会计师事务所名称
    QString cutOffDate;      // 财务报表截止日
    QString replyAddress;    // 函证回函地址
    QString contactName;     // 回函联系人姓名
    QString contactPhone;    // 回函联系人电话
};
// The lines of a confirmation letter: the opening paragraph around the letter's own request
// paragraphs (the last ending with "回函请直接寄至"), address, telephone and contact lines,
// the cut-off line when `closingWords` is given, and the date line of `year`.
struct LetterLines {
    QString opening, address, telephone, contact, cutOff, date;
};
LetterLines composeLetter(const LetterRecord& record, const QString& requestParagraphs, int year,
                          const std::optional<QString>& closingWords = std::nullopt);

} // namespace audit
