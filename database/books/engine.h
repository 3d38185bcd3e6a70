#pragma once
// The balance engine of the database format: from 科目设置表, 凭证表, 项目核算表 and
// 项目核算科目期初余额表 of an account set, every account's opening at 1 January of the report
// year, the report month's and the year's movements and the closing, rolled up through the
// levels of the code structure, with the item rows of auxiliary accounts when asked for. It
// returns the value the workbook engine returns (accounting/report.h), so the balance
// table, the statements and the closing read both formats alike.
//
// The engine only reads (every value bound) and shows nothing. runDbBalances below is a run on
// an account-set file as every command makes it (its settings loaded, a database error a
// stop); the program state is read and written back in database/books/edge.h.
//
// Keys are the workbook engine's: the code's digits as a number with one leading blank
// (" 1001", leading zeros dropped, exact beyond 15 digits), an item row's the account's key,
// one blank and the item code, the unclassified row's the account's key and " xxxx". A row's
// `level` is the number of full-width spaces its name is indented by in this format's table:
// (code length − 4) / 2 rounded half to even for an account, one more for its item rows.

#include "common/accountingsystem.h"
#include "accounting/report.h"

#include <QString>

#include "database/store/settings.h"
#include "database/books/query.h"
#include "platform/ui/core/talk.h"

#include <QHash>
#include <array>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace dbbooks {

// The total row's label of this format's table (eleven blanks; the workbook's has fifteen).
inline const QString kTotalLabel = QStringLiteral("           合  计");
// The message of a run on an account set with fewer than two voucher lines.
inline const QString kNoVouchersMessage = QStringLiteral("当前账套尚未录入过凭证，请先录入凭证后再使用当前功能。");

// What a run is asked for. `balance` carries the period (only the end month is read: the
// period is that one month), the item rows, cross-year totals, empty rows and the code
// structure; `checks` runs the four debit-credit checks after the rows (off while a
// statement or export runs).
struct DbBalanceRequest {
    balances::BalanceRequest balance;
    common::AccountingSystem system = common::AccountingSystem::SmallEnterprise;
    bool checks = true;
};

// How a run ended.
enum class DbBalanceStop {
    None,        // the rows are there (the notices may still warn)
    NoVouchers,  // fewer than two voucher lines: kNoVouchersMessage, no rows
    DataError,   // a repeated or non-digit code, a bad line, two opening rows of one item, too
                 // many rows, an unreadable file: the failure's message, no rows
};

struct DbBalanceResult {
    balances::BalanceReport report;
    DbBalanceStop stop = DbBalanceStop::None;
};

// The voucher lines summed as the engine sums them, gathered by a reader that walks 凭证表 for
// its own purposes (the cash-flow statement reads the lines in voucher order and hands each on
// here), so that a run on the same lines need not read them again: in whole cents per stored
// 科目代码 (and 核算项目 when `items`), the years before `year` and each month of `year`, which
// serves a run for any month of that year. Lines after the last month asked for are not
// given. Once a line would stop a run (a refused value, a code that is not digits) or a sum
// goes past what cents hold, `clean()` is false and a run reads the lines itself, so that its
// stop names the line as ever.
class PostedLines {
public:
    PostedLines(int year, bool items) : year_(year), items_(items) {}
    int year() const { return year_; }
    bool items() const { return items_; }
    bool clean() const { return clean_; }
    void spoil() { clean_ = false; }
    // One line whose year, month and amounts have passed the row checks; the code (and item)
    // are read from `q` at those columns.
    void add(const Query& q, int codeColumn, int itemColumn, int year, int month, qint64 debit, qint64 credit);

    struct Cents {
        qint64 earlyDebit = 0, earlyCredit = 0;
        std::array<qint64, 12> debit{}, credit{};   // the months of the year
    };
    struct Code {
        Field stored;
        QString code;   // trimmed
        Cents cents;
        QHash<QByteArray, int> items;   // 核算项目 as stored -> index into itemSums
    };
    struct Item {
        Field stored;
        int code = 0;   // index into codes
        Cents cents;
    };
    const std::vector<Code>& codes() const { return codes_; }
    const std::vector<Item>& itemSums() const { return itemSums_; }

private:
    bool addTo(Cents& c, int year, int month, qint64 debit, qint64 credit);

    int year_;
    bool items_;
    bool clean_ = true;
    std::vector<Code> codes_;
    std::vector<Item> itemSums_;
    QHash<QByteArray, int> codeIndex_;
};

// The engine. The notices of the report are, in order, the warning about a missing result
// account (shown without system-modality, see isResultAccountWarning) and the failed
// debit-credit checks. Throws db::Error when a table cannot be read.
// `posted`, when given and clean for the request's year (and items), stands for the scan of the
// lines; the result is the same.
DbBalanceResult computeDbAccountBalances(db::Connection& connection, const DbBalanceRequest& rq,
                                         const PostedLines* posted = nullptr);
// The same on the account-set file at `mdbPath`, opened for the run.
DbBalanceResult computeDbAccountBalances(const QString& mdbPath, const DbBalanceRequest& rq,
                                         const PostedLines* posted = nullptr);

// Whether a notice of the report is the result-account warning (an OK message that is not
// system-modal; the balance checks' messages are).
bool isResultAccountWarning(const QString& notice);

// ---- A run on an account-set file ------------------------------------------------------------

// What a command asks of the file at `mdbPath`: the period (its end month), the item rows,
// cross-year totals, empty rows and the balance checks. The accounting system and the code
// structure are the file's own.
struct DbRunRequest {
    QString mdbPath;
    int year = 0;
    int month = 12;
    bool items = false;
    bool crossYear = false;
    bool keepEmpty = false;
    bool checks = true;
};

struct DbRun {
    DbBalanceResult result;
    // The settings of the file as loaded for the run (none when they could not be read): the
    // program state takes their accounting system and code structure.
    std::optional<store::AccountSetSettings> settings;
};

// Loads the file's settings, runs the engine on the request with them, and turns a db::Error
// (an unreadable file, a table that cannot be read) into a DataError stop with its message.
// Shows nothing.
DbRun runDbBalances(const DbRunRequest& rq);

// Tells what a run left to say: the notices in order (the result-account warning not
// system-modal), then the failure under its title.
void showDbRunMessages(const balances::RunMessages& run, const ui::Talk& talk);

} // namespace dbbooks
