#pragma once
// A voucher as the entry page holds it, before any check: the texts of the date box and the
// number box, and per grid row the twelve cell texts as typed. The grid's columns are
// addressed by the index every part of the entry page uses.

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace dbvouchers {

// Columns of the entry grid MSFlexGrid4 (column 0 is the row's own number).
enum EntryColumn : int {
    ecSummary = 1, ecCode, ecName, ecItem, ecForeignDebit, ecForeignCredit, ecRate, ecQuantityDebit,
    ecQuantityCredit, ecUnitPrice, ecDebit, ecCredit,
    ecColumnCount = 13
};

// The header texts of the columns as the grid shows them, without their spaces (摘要,
// 科目代码 … 贷方金额), for messages that name a cell.
QString columnName(int column);

struct DraftRow {
    std::array<QString, 12> cells;   // columns 1-12
    const QString& cell(int column) const { return cells.at(std::size_t(column - 1)); }
    QString& cell(int column) { return cells.at(std::size_t(column - 1)); }
    // Whether any of the columns first..last holds text.
    bool anyIn(int first, int last) const;
};

// The key of a stored voucher: its lines share 年, 月 and 凭证号.
struct VoucherKey {
    int year = 0;
    int month = 0;
    QString voucherNo;   // 凭证号, "记-5"
    bool operator==(const VoucherKey&) const = default;
};

// What a closing voucher the program computed was computed over: its month, and the closing
// vouchers stored up to that month's end when its balances were read. Its save refuses once
// another closing has been stored since, as when two users close the same month at once.
struct ClosingBasis {
    int year = 0, month = 0;
    std::vector<VoucherKey> closings;
};

struct VoucherDraft {
    QString date;      // the date box, as typed
    QString number;    // the number box, as typed
    std::vector<DraftRow> rows;   // grid rows 1, 2, …
    std::optional<ClosingBasis> closingBasis;   // a computed closing's, none for a typed voucher
};

// The word of this page's vouchers, and its 凭证字 and 凭证号 forms ("记-", "记-5").
inline const QString kVoucherWord = QStringLiteral("记");
QString voucherWordField(const QString& word = kVoucherWord);
QString voucherNoText(qint64 number, const QString& word = kVoucherWord);

// The cleaned text of a cell: without line breaks and without ",".
QString cleanCellText(const QString& text);
// Whether a cell text is a number, and its value: a decimal number with an optional sign,
// grouping commas and blanks around it (line breaks count as nothing), such as "1,234.50",
// "-0.5", ".5". No exponents, currency signs or brackets; the empty text is no number.
std::optional<double> cellNumber(const QString& text);

// How many rows, from row 1 on, form the voucher: the run of rows holding a 摘要, a 科目代码
// and a 借方金额 or 贷方金额 (a cell counts when its text is not empty, "0.00" too).
int validLineCount(const std::vector<DraftRow>& rows);

} // namespace dbvouchers
