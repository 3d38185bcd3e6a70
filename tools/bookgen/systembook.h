#pragma once
// The generated books of an accounting system, as data both writers take: the preset chart
// of the system with sub-accounts up to `accounts` (a third under income and expense
// accounts), a balanced opening, about `lines` lines of business vouchers over the twelve
// months of `year` (and of the year before with `years` 2), and at each month's end a closing
// voucher into the result account with 结转 in its summary. Amounts in cents; the same
// arguments always give the same book.

#include "templates/charts.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace bookgen {

struct BookAccount {
    QString code, name, category;
    QString top;            // the level-1 account's name
    QString fullName;       // "应交税费-应交增值税-销项税额"
    int level = 0;
    bool debit = true;      // 余额方向 借
    bool leaf = false;
    qint64 openDebit = 0, openCredit = 0;
    int presetRow = -1;     // its row of the system's preset chart, -1 for a sub-account added
    QString auxClass;       // 辅助核算类别 ("1  客户核算"), empty when the account keeps no items
    QString unit;           // 计量单位 of an account kept in quantities, empty otherwise
    qint64 openQuantity = 0;   // 年初余额数量借方, in ten-thousandths
};

struct BookLine {
    double date = 0;        // VB date
    int voucher = 0;        // 记-n, numbered within the month
    int lineNo = 0;         // the line's place in its voucher, from 1
    QString summary;
    std::size_t account = 0;
    qint64 debit = 0, credit = 0;
    bool closing = false;   // a line of a month's profit-and-loss closing voucher
    QString item;           // 核算项目, empty when none
    qint64 quantityDebit = 0, quantityCredit = 0;   // ten-thousandths
    qint64 unitPrice = 0;   // cents; 0 when the line shows none
    int cashFlow = 0;       // 现金流量 item, 0 when none
};

struct BookItem {
    QString code;           // the category one digit, each level below three more
    int level = 0;
    QString name;
};

struct BookItemOpening {
    std::size_t account = 0;
    QString item;
    qint64 debit = 0, credit = 0;
};

// The price every quantity of the book is figured at, in cents.
constexpr qint64 kUnitPrice = 3700;

struct SystemBook {
    int system = 0;         // workbook code: 0, 10, 20, 30
    std::vector<tpl::ChartRow> preset;
    std::vector<BookAccount> chart;
    std::vector<BookLine> lines;
    std::vector<BookItem> items;
    std::vector<BookItemOpening> itemOpenings;
};

// `system` is a workbook code (0, 10, 20, 30); `years` 1 or 2; `distinctSummaries` gives
// every business voucher a summary of its own; `cashItems` stores cash-flow items.
SystemBook generateSystemBook(int system, int accounts, int lines, int year, int years = 1,
                              bool distinctSummaries = false, bool cashItems = false);

// The full name of an item as the item table keeps it: the names from level 2 down joined by
// "-" (the category is not part of it); none for a category.
std::vector<std::optional<QString>> itemFullNames(const std::vector<BookItem>& items);

// The counts of a book as a command line gives them, at least one first-level account with
// its four second-level and sixteen third-level ones and one voucher of two lines; `problem`
// names the count that is no whole number or too small, with the least that works.
constexpr int kLeastAccounts = 21, kLeastLines = 2;
struct BookCounts {
    int accounts = 0, lines = 0;
    QString problem;
};
BookCounts bookCounts(const QString& accounts, const QString& lines);

// The year of a book as a command line gives it: a whole number 1980-2100; none otherwise,
// with the message that says so.
std::optional<int> bookYear(const QString& text);
QString badYearText(const QString& text);

// A summary as bookkeepers write them: what happened, with whom, when and which document,
// so that nearly every voucher's text is one of its own.
QString distinctSummary(int voucher, std::mt19937& rng);

} // namespace bookgen
