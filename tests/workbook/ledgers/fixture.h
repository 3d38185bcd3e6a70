#pragma once
// Small account sets for the ledger tests: the balance tests' Book with the ledger
// templates, and voucher lines with number, summary, foreign amounts and prices.

#include "workbook/balances/book.h"
#include "workbook/ledgers/lines.h"
#include "workbook/ledgers/output.h"

#include <optional>

namespace ledgertest {

using zt::test::Account;

// One voucher line; empty optionals leave the cell empty.
struct Line {
    int y, m, d;
    QString code;
    std::optional<double> dr, cr;
    QString number = QStringLiteral("记-1");
    QString summary = QStringLiteral("摘要");
    std::optional<double> fxDr = {}, fxCr = {}, qDr = {}, qCr = {}, price = {};
    QString item = QString();
};

class LedgerBook : public zt::test::Book {
public:
    explicit LedgerBook(const QString& structure = QStringLiteral("422222"));
    LedgerBook& line(const Line& l);
    // The ledger of `code` as the builder makes it, straight from the blocks; with `chosen`
    // years (from, to) only their lines, as the builder keeps them.
    std::vector<ledgers::LedgerLine> lines(const QString& code, int format = 1, const QString& item = QString(),
                                           int startYear = 2024, std::pair<int, int> chosen = {0, 0});
    using Book::account;
    ledgers::LedgerAccount account(const QString& code, int format = 1);
private:
    int row_ = 3;
};

// A field as text: numbers in VB's form, "" for empty.
QString f(const ledgers::LedgerLine& l, int field);
QString cell(const sheet::CellValue& v);

class LedgerTest : public zt::test::BalanceTest {};

} // namespace ledgertest
