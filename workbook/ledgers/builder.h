#pragma once
// The ledger builder behind a click on the ledger list (List1_Click) and the ledger request
// of other windows: reads 科目设置表 and 凭证表 once, builds and checks the whole ledger in
// memory, and only then replaces the output sheet of the pair, so a stopped build leaves the
// old ledger as it was. It takes what the ledger is asked for as a value and returns what
// came of it; the handler (ui/) reads and writes the program state and the windows.

#include "workbook/ledgers/output.h"
#include "workbook/ledgers/policy.h"
#include "platform/ui/core/stop.h"

#include <QMap>
#include <cstdint>
#include <memory>
#include <optional>

namespace ledgers {

// The account code of a list line or request: the text before its first blank.
QString accountCodeOf(const QString& line);

// What a ledger is built from: 科目设置表 and 凭证表 read once as blocks, and the voucher
// lines indexed by the accounts to build. A single ledger reads them for its account alone;
// the bulk export reads them once for every listed account.
struct LedgerBlocks {
    readers::SheetColumns chart, vouchers;
    VoucherIndex index;
    // the chart's codes, read at the first account looked up in it
    mutable ChartCodes codes;
};
// Reads the blocks of `wb` for the accounts of `accountLines` (list lines or codes). Stops
// with a message when 科目设置表 or 凭证表 is missing.
LedgerBlocks readLedgerBlocks(sheet::Workbook& wb, const QStringList& accountLines);

// The blocks of one account set kept from build to build: 科目设置表 and 凭证表 are read and
// their lines sorted by code once, and again only after either sheet changed, so that many
// ledgers in a row cost a scan each no more.
class CounterIndex;
class LedgerBlockCache {
public:
    // Blocks of `wb` that cover `account` (a list line or code); null when a sheet is missing or
    // a line does not read, for the build to read on its own and stop with its message.
    const LedgerBlocks* blocksFor(sheet::Workbook& wb, const QString& account);
    // The counter-account fill's lines of every voucher (counteraccounts.h), from the same
    // reading of the sheets and kept as the blocks are; null when a sheet is missing.
    const CounterIndex* counterIndexFor(sheet::Workbook& wb, const QString& codeStructure);
private:
    // The sheets' readers, made again after either sheet changed; false when one is missing.
    bool refresh(sheet::Workbook& wb);
    struct Source {
        const sheet::Worksheet* sheet = nullptr;
        std::uint64_t changes = 0;
        bool operator==(const Source&) const = default;
    };
    Source chart_, vouchers_;
    std::shared_ptr<LedgerBlocks> blocks_;
    std::shared_ptr<const VoucherLines> lines_;
    std::shared_ptr<const CounterIndex> counter_;
    QString counterStructure_;
};

// An auxiliary item's code: its digits as 项目核算表 keeps them ("10101"); empty for none.
class ItemCode {
public:
    ItemCode() = default;
    explicit ItemCode(QString digits) : digits_(std::move(digits)) {}
    // A code kept as a number (0: none).
    static ItemCode ofNumber(double code) { return ItemCode(itemCodeText(code)); }
    const QString& text() const { return digits_; }
    bool isNone() const { return digits_.isEmpty(); }
    bool operator==(const ItemCode&) const = default;
private:
    QString digits_;
};

// What one ledger is asked for, and the account set's parameters it needs.
struct LedgerBuildRequest {
    QString account;                // the list line (or the requested account): its code counts
    // The account's code when the caller holds it as a value (the audit papers): taken as it
    // is. Empty: the code of `account`.
    QString accountCode;
    QString code() const { return accountCode.isEmpty() ? accountCodeOf(account) : accountCode; }
    bool requested = false;         // another window asked for it: its pick cells are cleared after
    int format = ThreeColumn;       // 1 三栏式, 2 数量金额式, 3 外币金额式, 4 多栏式
    bool generalLedger = false;     // 总账 (formats 2 and 3 are always detail ledgers)
    int startYear = 0, endYear = 0; // 0: the first (last) voucher year
    int endMonth = 0;               // 1-11: the end year only up to this month (a cut-off); else all of it
    int auxMode = 1;                // 1 no auxiliary accounting, 2 one account's items, 3 every account's
    int auxCategory = 0;            // the requesting window's category (requested ledgers)
    ItemCode item;                  // mode 2: the chosen item; none: the whole account
    QString itemName;
    int multiColumnMode = 1;        // the multi-column ledger's columns: 1 debit, 2 credit, 3 both
    bool exporting = false;         // the bulk export drives the build
    LedgerPolicy policy;            // the builder's seams: List1_Click's unless an older builder runs
    // the account set
    int firstLevelLength = 4;
    QMap<int, int> nextLevelDigits; // the digits of the level below a code length
    QString unitName;
    int firstVoucherYear = 0, lastVoucherYear = 0, lastVoucherMonth = 0;
    // the spreadsheet whose alerts, screen updating and events the build switches off and on;
    // null: the workbook's own application
    sheet::Application* application = nullptr;
};

// The application a build switches: the request's, else the workbook's.
sheet::Application& applicationOf(sheet::Application* requested, sheet::Workbook& wb);

// The start of a build: everything read and checked up to the item question. The handler asks
// for the item when `askItem`, puts it in the request and goes on with finishLedger.
struct LedgerStart {
    std::optional<ui::Stop> stop;
    int auxCategory = 0;            // the account's auxiliary category in modes 2 and 3
    bool askItem = false;           // mode 2, an account with items, not requested
    bool leafAsThreeColumn = false; // a multi-column request of an account without sub-accounts
    // what finishLedger goes on with
    std::shared_ptr<const LedgerBlocks> own;
    const LedgerBlocks* blocks = nullptr;
    LedgerAccount account;
};
LedgerStart startLedger(sheet::Workbook& wb, const LedgerBuildRequest& spec, const LedgerBlocks* blocks = nullptr);

// What came of a build.
struct LedgerBuild {
    std::optional<ui::Stop> stop;
    bool written = false;           // the ledger sheet was replaced and is active
    int auxCategory = 0;            // as startLedger found it
    bool leafAsThreeColumn = false;
};
// The ledger computed in memory, before any sheet is touched: the sheet's heading cells and
// blocks, and what the writer and the finishing need besides.
struct ComputedLedger {
    std::optional<ui::Stop> stop;
    LedgerSheet sheet;
    bool quantity = false;          // 数量金额明细账
    bool multi = false;             // the multi-column ledger with its child columns
    int chartRows = 0;              // the rows of 科目设置表's used range
};
ComputedLedger computeLedger(sheet::Workbook& wb, const LedgerBuildRequest& spec, const LedgerStart& start);

// The values of the ledger sheet a build of `c` writes, from A1, without writing it: the
// template's cells with its child columns fitted, the heading, the lines from row 6, the child
// names and caption, and the finishing's captions and tip (the counter accounts are the
// selection's: fillCounterAccounts). At least to column I. Reads the template only.
sheet::Block ledgerSheetValues(sheet::Workbook& wb, const LedgerBuildRequest& spec, const ComputedLedger& c);

// The end of a build: builds and writes the ledger (the request's item as chosen).
LedgerBuild finishLedger(sheet::Workbook& wb, const LedgerBuildRequest& spec, const LedgerStart& start);
// Both parts without asking (no item chosen in mode 2 gives the whole account).
LedgerBuild buildLedger(sheet::Workbook& wb, const LedgerBuildRequest& spec, const LedgerBlocks* blocks = nullptr);

// The milliseconds of the phases of one build, for the timing command.
struct PhaseTimes {
    qint64 reading = 0, engine = 0, writing = 0;
};
PhaseTimes& lastPhaseTimes();

} // namespace ledgers
