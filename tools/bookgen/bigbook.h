#pragma once
// A generated account-set workbook for timing the balance tables and statements.
// Without a system: a three-level chart of about `accounts` accounts and `lines` voucher
// lines (two-line vouchers, in date order, over the two years before `year`'s end, 科目名称
// the account's full name), which passes the data check.
// With a system (0, 10, 20, 30): that system's template with its preset chart and sub-accounts
// up to `accounts` (a third under income and expense accounts), a balanced opening, about
// `lines` lines of business vouchers over the twelve months of `year` (and of the year
// before with `years` 2), and at each month's end a closing voucher into the result account
// with 结转 in its summary: the book of systembook.h, which dbbook.h writes as a database
// (科目名称 on every voucher line the account's full name, in both).

#include <functional>

namespace sheet {
class Application;
class Workbook;
}

namespace bookgen {

struct BigBookOptions {
    // Every voucher gets a summary of its own, as in a real book; otherwise all lines share
    // one, which leaves the string table nearly empty.
    bool distinctSummaries = false;
    // Only 凭证表 with its lines, no account-set template around it.
    bool plain = false;
    // The accounting system whose template the book starts from; -1 for the plain chart.
    int system = -1;
    // With a system: the lines spread over this many years ending with `year`, each month
    // closed (1 or 2; the statements with a previous year's column read the first).
    int years = 1;
    // With a system: a cash-flow item in column Q of every tenth cash line; otherwise Q stays
    // empty, for the commands that fill it.
    bool cashItems = false;
};

sheet::Workbook* buildBigBook(sheet::Application& app, int accounts, int lines, int year,
                              const BigBookOptions& options = {});

// The same book as a user meets it: built once per process (then `prepare`, if given, runs on
// it), saved to a temporary file removed at exit, and opened from that file on each call, so
// that a command's first run after opening can be timed apart from its later runs.
sheet::Workbook* openBigBook(sheet::Application& app, int accounts, int lines, int year, const BigBookOptions& options = {},
                             const std::function<void(sheet::Workbook&)>& prepare = {});

struct SystemBook;
// The workbook of a generated system book: the system's template with the book's chart and
// 凭证表 (column U as typing keeps it).
sheet::Workbook* writeWorkbookBook(sheet::Application& app, const SystemBook& book);

} // namespace bookgen
