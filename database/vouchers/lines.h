#pragma once
// Reading stored voucher lines in the canonical order of 凭证表 (年, 月, 凭证字, 凭证号码,
// 凭证行号), as the tools, the query page and the loading of a voucher into the entry page
// read them.

#include "common/amount.h"
#include "database/vouchers/entry.h"
#include "platform/vb/vb.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace dbvouchers {

class Query;

struct StoredLine {
    vb::DateValue date = 0;
    QString voucherNo;            // 凭证号
    int line = 0;                 // 凭证行号
    QString summary, code, name, item;
    std::optional<common::Amount> debit, credit;
    std::optional<double> foreignDebit, foreignCredit, quantityDebit, quantityCredit, unitPrice;
    std::optional<qint32> profitClosing;   // 损益结转
    int year = 0, month = 0;
    QString word;                 // 凭证字
    std::optional<qint64> number; // 凭证号码
};

// Which fields a read fills: all, or what the query page lists (日期, 凭证号, 摘要, 科目代码,
// 科目名称, both amounts, 凭证行号, 年, 月), which reads a long range several times faster.
enum class LineFields { All, List };

// The lines of a year (or of one month of it, or every line) read one at a time, in canonical
// order, each checked as it is read: a long range is never held whole, and a reader may stop
// when it likes. The connection must outlive the cursor.
class LineCursor {
public:
    // The keys' stop (`checkVoucherKeys`) comes first, as db::Error.
    LineCursor(db::Connection& connection, int year, std::optional<int> month = std::nullopt,
               LineFields which = LineFields::All);
    // Every line of 凭证表.
    static LineCursor all(db::Connection& connection, LineFields which = LineFields::All);
    // The lines of one voucher, in line order (no keys' check).
    static LineCursor voucher(db::Connection& connection, const VoucherKey& key);
    LineCursor(LineCursor&&) noexcept;
    ~LineCursor();

    // The next line; false at the end. A line that cannot be taken throws db::Error naming it.
    bool next(StoredLine* line);

private:
    struct Impl;
    explicit LineCursor(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The lines of a year, or of one month of it.
std::vector<StoredLine> readVoucherLines(db::Connection& connection, int year, std::optional<int> month = std::nullopt,
                                         LineFields which = LineFields::All);
// The lines of one voucher, in line order.
std::vector<StoredLine> readVoucher(db::Connection& connection, const VoucherKey& key);

// A line as dbtool vouchers prints it, tab-separated: 日期, 凭证号, 凭证行号, 摘要, 科目代码,
// 科目名称, 本币借方, 本币贷方 (two decimals, empty when none), 核算项目, 损益结转.
QString lineText(const StoredLine& line);

} // namespace dbvouchers
