#pragma once
// The journal of 序时账导入用 turned into voucher lines of 凭证表: every row with a code becomes
// one line (date, number, summary, code, name, debit, credit), or two when it holds both a
// debit and a credit (a line of 凭证表 carries one side), the date, number and summary
// carried down from the line above when their cells are empty. The whole journal is converted
// and checked before anything is written; a cell that does not convert (a code cell that is no
// code, an amount that is no amount) stops it with a message naming the cell, so nothing of the
// account set is written.

#include "import/columnmap.h"
#include "platform/sheet/address.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace sheet {
class Worksheet;
}

namespace import {

// The voucher lines 凭证表 holds from row 3, the rows its format repair works on left under the
// last: 1,048,559.
constexpr std::size_t kVoucherRoom =
    std::size_t(sheet::kMaxRows - layout::kFirstDataRow + 1 - layout::kVoucherRowsBelowLastLine);

// How the columns found give a journal line its amount and its side.
enum class AmountColumns {
    DebitAndCredit,   // a debit and a credit column; a direction column beside them is no line's
    WithDirection,    // one amount column and a direction column (借 or 贷)
    Signed,           // one amount column alone: a positive amount a debit, a negative one a credit
    None,             // nothing to read an amount from
};
AmountColumns amountColumns(const ImportColumnMap& columns);

struct JournalLine {
    int row = 0;                        // the source row
    vb::DateValue date = 0;             // a whole day
    QString number;                     // 记-5, 转-3 …
    QString summary;
    QString code;                       // the code's digits
    QString name;
    std::optional<double> debit, credit;
};

struct JournalRequest {
    const sheet::Worksheet* journal = nullptr;   // 序时账导入用
    ImportColumnMap columns;                     // as the journal's recogniser left them
    bool widen = false;                          // the chart widened its 3-digit first level
    // The chart's code structure ("4" and the digits of levels 2 to 6): a code of a length no
    // level has (longer than its longest, or between two levels') stops the journal. Empty: not
    // checked.
    QString structure;
};

// What a conversion found besides its lines.
struct JournalScan {
    QString stop;                  // a cell that did not convert or a code too long
    // Rows of both a debit and a credit, each made two lines of its voucher (debit, credit).
    std::vector<int> splitRows;
    int totalRows = 0;             // rows of sums (本月合计, 本年累计 …) passed over
    bool ok() const { return stop.isEmpty(); }
};

struct JournalResult : JournalScan {
    std::vector<JournalLine> lines;   // none after a stop
};

// The journal converted row by row: `take` gets each line in order as it is made (a split row
// gives its debit line, then its credit line), until the first cell that does not convert,
// which ends the scan with its stop; the caller drops what it took then. A line's texts are
// shared with the lines before it that came from the same cells.
JournalScan scanJournal(const JournalRequest& request, const std::function<void(const JournalLine&)>& take);

// The whole journal converted into lines in memory.
JournalResult convertJournal(const JournalRequest& request);

// A 3-digit first level made 4 digits: 100 gives 1000, 10101 gives 100101.
QString widenedCode(const QString& code);

// The account code a code cell's code part (its points and leading zeros aside, as a number
// cell would lose them) names; empty when what is left is not digits.
QString codeDigits(const QString& code);

// A journal code cell, trimmed, parted into its code and what follows it as written (a name,
// its blank kept, so that the two make the cell again): the code ends at the first blank of any
// kind (a tab, the full-width blank), then at the first character that is neither a digit nor
// "." ("1002.01工商银行"). A cell that reads as a number in another writing (1E+16, 1e400, -1001)
// or does not begin with a digit or "." is not parted: it is no code, and is refused as such
// rather than read as a shorter one.
// A code written with hyphens, other punctuation of either width or blanks between its parts
// (1002-01, 1002/01, 1002_01, 1002．01, 1002·01, 1122 03 01, 1002 - 01) is read as the same
// code written with points (1002.01, 1122.03.01), and `code` holds it so;
// blanks followed by digits that run on into a name (1122 001甲公司) end the code.
struct CodeCellParts {
    QString code, rest;
};
CodeCellParts splitCodeCell(const QString& cell);

// A code cell holding a code alone as splitCodeCell reads it (1002-01 gives 1002.01); any other
// cell as it is. The balance table's codes are rewritten so, so that both files read one rule.
QString pointedCode(const QString& cell);

// Converted lines kept until 凭证表 is written, for a journal of a million lines: a line is its
// date, its amount and its side, and the numbers of its texts in a table holding each text the
// lines share once.
class JournalLines {
public:
    JournalLines();
    void add(const JournalLine& line);
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear();
    // The lines in 凭证表's order, which tells a voucher by its rows standing together and
    // wants no month before the one above. A journal that lists each voucher's lines together
    // (a voucher: its date and its number, numbers restarting each month or day as they may),
    // its months never going back, keeps its order whatever the order of its numbers. Any other
    // (a journal sorted by account, or by date alone) has each voucher's lines gathered in the
    // journal's order, the vouchers by date, then by number (记-2 before 记-10). True when the
    // order changed; a line added afterwards puts them back in the order they came.
    bool arrange();
    // The numbers a month's lines carry on more than one day, each day's lines balanced (记-1 of
    // 01-05 and of 01-09, as a renumbering or two exports joined leave them): vouchers that
    // 凭证表, telling its vouchers by month and number, would take for one. Each with its days
    // and the row each day's lines start at, in the journal's order. A number whose days do
    // not each balance is one voucher's lines carrying two days; numbers without a digit are
    // passed over.
    struct RepeatedNumber {
        QString number;
        std::vector<std::pair<vb::DateValue, int>> days;
    };
    std::vector<RepeatedNumber> numbersOnSeveralDays() const;
    // Each line in the order write() writes them.
    void forEach(const std::function<void(const JournalLine&)>& visit) const;
    // Into 凭证表 from A3 a block of rows at a time (A dates, D numbers where the code survives
    // as a number), one recalculation after the last block; the lines are let go as they are
    // written, and none is left. The sheet's events are the caller's.
    void write(sheet::Worksheet& vouchers);

private:
    enum class Side : std::uint8_t { None, Debit, Credit };
    struct Line {
        vb::DateValue date = 0;
        double amount = 0;
        std::uint32_t number = 0, summary = 0, code = 0, name = 0;   // 0: no text
        std::uint32_t row = 0;                                       // the source row
        Side side = Side::None;
    };
    // Lines in chunks of a fixed size: growing never copies those already kept.
    static constexpr std::size_t kChunkBits = 16;
    const Line& line(std::size_t i) const { return chunks_[i >> kChunkBits][i & ((std::size_t(1) << kChunkBits) - 1)]; }
    // The line written at place i.
    const Line& placed(std::size_t i) const { return line(order_.empty() ? i : order_[i]); }
    std::uint32_t textOf(const QString& text);
    std::vector<std::vector<Line>> chunks_;
    std::size_t size_ = 0;
    std::vector<std::uint32_t> order_;   // the lines by place when arranged; empty: as added
    std::vector<QString> texts_;
    // A text by where its characters lie: the lines' texts are shared with the cells they came
    // from, and the table holds each one, so that place stays its own.
    QHash<std::pair<quintptr, qsizetype>, std::uint32_t> index_;
    // The last text met at each of a few places, found without a lookup.
    struct Recent {
        const QChar* data = nullptr;
        qsizetype size = -1;
        std::uint32_t entry = 0;
    };
    std::vector<Recent> recent_;
};

} // namespace import
