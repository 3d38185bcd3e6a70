#pragma once
// What one paper-generation run hands its paper procedures: the account set's workbook, the
// open papers, the snapshot of 科目余额表, the project record, the rows the run entered per
// member key, the ledger request's account-set part, the random source, the progress line and
// the questions. Procedures read nothing program-wide; what they leave for the next command
// (ledger options, sampling values) goes back through this record, and the handler keeps it.

#include "audit/auditinfo.h"
#include "audit/frame.h"
#include "audit/randomsource.h"
#include "common/amount.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/talk.h"
#include "platform/vb/dictionary.h"
#include "sheetlayout/layout.h"
#include "workbook/ledgers/builder.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

namespace audit {

// The used range of 科目余额表 read in one block: row r and column c are the sheet's (the
// used range starts at A1). Codes of rows 6 to rowCount are trimmed of ordinary blanks;
// every other cell is kept as read.
struct BalanceSnapshot {
    sheet::Block values;           // g_balanceSheetValues
    std::int32_t rowCount = 0;     // g_balanceSheetRowCount: the last account row
    QString paperAccounts;         // g_paperAccounts: the level-1 names joined in row order

    const sheet::CellValue& at(int row, layout::BalanceTableColumn c) const { return values(row, c); }
    // Column A's text (trimmed for the account rows) and column B's text.
    QString code(int row) const;
    QString name(int row) const;
    // A level-1 row: a code of exactly four characters.
    bool levelOne(int row) const { return code(row).size() == 4; }
    // A cell's amount: its number, or the value of its text, empty = 0, in cents (VB's Round);
    // a value beyond any amount ends the run naming the cell.
    common::Amount amount(int row, layout::BalanceTableColumn c) const;
    // The number a paper writes for the cell, as read and unrounded (text: its value, empty = 0).
    double cellNumber(int row, layout::BalanceTableColumn c) const;
    // The level-1 row a row stands under (itself for a level-1 row).
    int levelOneOf(int row) const;
    // The rows below an account row, a sub-account's too (its part of its level-1 account's
    // schedule), each with its depth counted from that row.
    std::vector<ScheduleRow> rowsBelow(int row) const;
};

// The sampling values a paper sets before the engine runs and the engine leaves behind.
struct Sampling {
    std::int32_t g_sampleThreshold = 0;              // whole currency units; 0 drops nothing
    std::array<std::int32_t, 2> g_sampleSkipFlags{}; // credit, then debit: 1 leaves the side out of one run
    sheet::Worksheet* g_sampleSheet = nullptr;       // the 明细账 last sampled (the sampling command's)
    sheet::Block lastSample;                         // a paper run's last sample: its rows from row 2, A to J
};

// A failure a procedure ends the run with: its message names the sheet and cell; an empty
// message says it was already shown (a stopped ledger build shows its own).
class PaperFailure : public std::runtime_error {
public:
    explicit PaperFailure(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }
private:
    QString message_;
};

// Why a step failed, as a message shows it: a PaperFailure's or a sheet or VB error's own text.
QString failureCause(const std::exception& e);

// A run's question, 是/否 titled 提示 (true for 是), and its message, OK only and system-modal.
bool askUser(const ui::Talk& talk, const QString& text);
void tellUser(const ui::Talk& talk, const QString& text);

struct PaperRun {
    sheet::Application* application = nullptr;   // the spreadsheet holding both workbooks
    sheet::Workbook* accountWorkbook = nullptr;   // the account set: 科目余额表, 明细账
    sheet::Workbook* papers = nullptr;            // g_papersWorkbook
    BalanceSnapshot snapshot;
    AuditInfo info;                               // g_auditInfo
    // The month 科目余额表's balances are of, where its period reads: the papers' ledgers end
    // with it (the cut-off's month is asked to be the same, or the user chose the table's).
    std::optional<YearMonth> through;
    QString unitName;                             // g_unitName
    vb::Dictionary<std::int32_t> accountRow;      // g_dicPaperAccountRow: member key -> snapshot row

    // A ledger: `ledger` holds the account set's part (code structure, unit, voucher span, the
    // application); a procedure copies it and sets the account line, years and format. The
    // ledger is computed in memory into `ledgerValues`, the values 明细账 would hold from A1; the
    // account set is not written. `buildLedger`, a stand-in builder (tests), writes 明细账
    // instead, which is then read. The last request stays in `lastLedger` for the handler to
    // keep as the ledger options.
    ledgers::LedgerBuildRequest ledger;
    std::function<ledgers::LedgerBuild(sheet::Workbook&, const ledgers::LedgerBuildRequest&)> buildLedger;
    std::optional<ledgers::LedgerBuildRequest> lastLedger;
    sheet::Block ledgerValues;
    // 科目设置表 and 凭证表 as the run's ledgers read them: once, and again only after a change.
    std::shared_ptr<ledgers::LedgerBlockCache> ledgerBlocks = std::make_shared<ledgers::LedgerBlockCache>();
    // The length of a level-2 code in the account set's code structure (6 for 4-2-…).
    int levelTwoLength = 6;

    Sampling sampling;
    RandomSource random = RandomSource::fromClock();   // one per run; a seed repeats a sample

    // The progress window's line, the questions and the messages, as the caller shows them.
    ui::Talk talk;

    int auditYear() const { return through ? through->year : info.auditYear(); }
    // The papers read the audit year up to the balance table's month (else the cut-off's), as
    // the table holds it.
    int auditEndMonth() const { return through ? through->month : info.auditEndMonth(); }
    // The end year of the ledger options as the audit-year test sees it: the last voucher
    // year until the run's first ledger request, then the year that request asked for (the
    // audit year), so one request clears the test for the rest of the run.
    int ledgerEndYear() const { return lastLedger ? lastLedger->endYear : ledger.lastVoucherYear; }
    void say(const QString& text) const { talk.step(text); }
    bool question(const QString& text) const { return askUser(talk, text); }
    void message(const QString& text) const { tellUser(talk, text); }
    double nextRandom() { return random.next(); }
    // Computes `request` (its account, years and format set) into ledgerValues, and keeps it
    // as the last request; a stop's message is told and ends the run as PaperFailure with an
    // empty message.
    void requestLedger(const ledgers::LedgerBuildRequest& request);
    // The same without keeping the request; false when a stand-in builder wrote nothing.
    bool computeLedger(const ledgers::LedgerBuildRequest& request);
    // The counter accounts into column I of ledgerValues, as a selection of I4 on 明细账 fills
    // them (the three-column detail ledger, where the program has the fill).
    void fillCounterAccounts();
    // The account of a snapshot row, as its ledger is asked for.
    PaperAccount account(int row) const;
    // The detail ledger of snapshot row `row` in `format` over the audit year up to the
    // cut-off's month: the account set's part of `ledger`, no auxiliary item.
    ledgers::LedgerBuildRequest yearLedger(int row, int format) const;
};

} // namespace audit
