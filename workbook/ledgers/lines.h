#pragma once
// The ledger of one account in memory: the account as 科目设置表 describes it, its opening
// row, and the line table over the whole voucher span with a month total and a year-to-date
// total after every month. Everything is read from blocks and checked here; a cell that
// does not read stops the build with a message naming it (ui::CommandStop).

#include "common/amount.h"
#include "workbook/ledgers/policy.h"
#include "sheetlayout/readers/sheets.h"
#include "sheetlayout/readers/vouchers.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace ledgers {

// The ledger formats of the tab: 三栏式, 数量金额式, 外币金额式, 多栏式.
enum Format : int { ThreeColumn = 1, QuantityAmount = 2, ForeignCurrency = 3, MultiColumn = 4 };

// The row labels: 20 blanks on 明细账 and in the line table, 8 on 数量金额明细账.
QString openingLabel(int blanks = 20);
QString monthLabel(int blanks = 20);
QString yearLabel(int blanks = 20);

// The numeric value of a code text: its leading number, blanks skipped (VB's Val).
double codeValue(const QString& text);
// Whether `text` begins with a code of the value of `code`, `code` characters long.
bool startsWithCode(const QString& text, const QString& code);
// The month a line falls in, as "yyyy-mm": the key the month and year totals break on.
QString periodKey(int year, int month);

// The ledger account as 科目设置表 gives it.
struct LedgerAccount {
    int row = 0;                // its row of 科目设置表
    QString code;               // the code text of the list line
    bool leaf = true;           // no sub-account follows it
    QString caption;            // code, two blanks, full name (names joined with "-")
    QString levelOneName;       // the name of its level-1 account
    QString side;               // its 余额方向: 借, or 贷 for anything else
    QString unitOrCurrency;     // 计量单位 in the quantity format, 外币币种 otherwise
    int auxCategory = 0;        // the first character of column G as a number; 0 when empty
    bool debitSide() const { return side == QStringLiteral("借"); }
};

// The columns of 科目设置表 the builder reads.
std::vector<int> chartColumns();
// The account of `code` in the chart block; the first level's length comes from the code
// structure. Stops when the code is not in 科目设置表.
// `codes`, when given, is chartCodes of the same block and length.
struct ChartCodes;
LedgerAccount findAccount(const readers::SheetColumns& chart, const QString& code, int firstLevelLength, int format,
                          const ChartCodes* codes = nullptr);
// The code column of 科目设置表 read once for finding many accounts: each row's code up to the
// first empty one, and the value of its first level.
struct ChartCodes {
    int firstLevelLength = -1;
    QStringList codes;
    std::vector<double> levelOne;
};
ChartCodes chartCodes(const readers::SheetColumns& chart, int firstLevelLength);

// The chosen auxiliary item of the ledger.
struct ItemChoice {
    QString code;               // the item code as plain digits; empty for none
    QString name;
    bool leaf = true;           // no sub-item follows it in 项目核算表
    explicit operator bool() const { return !code.isEmpty(); }
};
// The item code as the line filter and the openings take it ("10101"); empty for 0.
QString itemCodeText(double code);
// Whether the item of `code` in 项目核算表 has no sub-item.
bool itemIsLeaf(const readers::SheetColumns& items, const QString& code);

// One row of the line table: the 18 fields of a ledger line (1-based).
enum class RowKind { Opening, Detail, MonthTotal, YearTotal };
class LedgerLine {
public:
    RowKind kind = RowKind::Detail;
    sheet::CellValue field(int n) const {
        if (const int s = kSlot[n]; s >= 0) return cells_[std::size_t(s)];
        if (numbers_ >> n & 1u) return sheet::CellValue::number(numbers[std::size_t(kNumber[n])]);
        for (const auto& [k, v] : others_)
            if (k == n) return v;
        return {};
    }
    void set(int n, sheet::CellValue v) {
        if (const int s = kSlot[n]; s >= 0) {
            cells_[std::size_t(s)] = std::move(v);
            return;
        }
        if (!others_.empty()) std::erase_if(others_, [n](const auto& o) { return o.first == n; });
        if (v.isNumber()) {
            numbers_ |= 1u << n;
            numbers[std::size_t(kNumber[n])] = v.asNumber();
            return;
        }
        numbers_ &= ~(1u << n);
        if (!v.isEmpty()) others_.emplace_back(n, std::move(v));
    }
    QString period() const { return cells_[0].isText() ? cells_[0].asText() : QString(); }
    int year() const { return period().left(4).toInt(); }
    int month() const { return period().mid(5, 2).toInt(); }
    bool operator==(const LedgerLine& o) const {
        if (kind != o.kind || mc != o.mc) return false;
        for (int n = 1; n <= 18; ++n)
            if (field(n) != o.field(n)) return false;
        return true;
    }
    // The multi-column ledger's child columns of this row (empty in the other formats).
    std::vector<sheet::CellValue> mc;

private:
    // The ledgers build hundreds of thousands of lines, so a line keeps its amounts as plain
    // numbers: the fields that take texts or copied voucher cells (period, number, summary,
    // side, and the item ledger's code and name) are cells, the others numbers, and a value of
    // another type in a number field waits aside in `others_`.
    static constexpr std::array<int, 19> kSlot = {-1, 0, -1, 1, 2, -1, -1, 3, -1, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1};
    static constexpr std::array<int, 19> kNumber = {-1, -1, 0, -1, -1, 1, 2, -1, 3, -1, -1, 4, 5, 6, 7, 8, 9, 10, 11};
    std::array<sheet::CellValue, 6> cells_;
    std::array<double, 12> numbers{};
    std::uint32_t numbers_ = 0;   // bit n: field n holds a number
    std::vector<std::pair<int, sheet::CellValue>> others_;
};

// One child-account column of the multi-column ledger: the child's code value, its name and
// its opening (empty when none is stored).
struct ChildColumn {
    double key = 0;
    QString name;
    sheet::CellValue opening;
};
// The columns of the multi-column ledger and the side that fills them: 1 debit, 2 credit,
// 3 debit with credits negative; any other mode fills names only.
struct MultiColumns {
    int mode = 1;
    int childDigits = 2;            // the digits of the level below the ledger account
    std::vector<ChildColumn> columns;
};
// Row r of 项目核算科目期初余额表 as debit minus credit; stops on an amount that does not read.
common::Amount itemOpeningNet(const readers::SheetColumns& openings, int r);
// The month the opening row stands in: that of 凭证表's earliest line, or January of
// `startYear` when 凭证表 has none.
QString openingPeriod(const readers::LineSpan& span, int startYear);

// The direct sub-accounts of `account` in sheet order, one column each, with their openings
// from 科目设置表 P and Q, or from 项目核算科目期初余额表 when `item` is chosen.
MultiColumns childColumns(const readers::SheetColumns& chart, const LedgerAccount& account, int childDigits, int mode,
                          const readers::SheetColumns& itemOpenings, const ItemChoice& item);

// What the line builder needs besides the blocks.
struct LineInput {
    LedgerAccount account;
    ItemChoice item;            // filters the lines; its opening replaces the account's
    bool itemOpening = false;   // apply the item's opening (one item chosen, formats 1-3)
    int startYear = 0;          // keys the opening row when 凭证表 has no lines
    // The builder's opening rules (List1_Click's: the chart opening; the item's, "平" when 0).
    LedgerPolicy::Opening openingRule = LedgerPolicy::Opening::Chart;
    LedgerPolicy::ItemOpening itemOpeningRule = LedgerPolicy::ItemOpening::Level;
    const MultiColumns* multi = nullptr;   // the multi-column ledger's columns
    // Chosen years (0: every line): the lines come out as chosenYears cuts them, and the ones
    // outside them are never kept, so a ledger of one year costs that year's rows.
    int chosenFrom = 0, chosenTo = 0;
    int chosenToMonth = 12;     // the last month of chosenTo kept
};

// The opening row of chosen years: the balance of `carried` (the last row before `startYear`;
// none when there is none or its balance is empty or 0), in the month of `next` (the first row
// in or after it) when that falls in `startYear`, else in January.
std::optional<LedgerLine> chosenYearsOpening(const LedgerLine* carried, const LedgerLine* next, int startYear);

// Lines cut to chosen years as they come, into `out`: the ones before `from` only as the
// opening the last of them carries, the ones after month `toMonth` of `to` not at all (the
// opening row always stays); finish() gives the opening when no line falls in or after them.
class ChosenYearsCut {
public:
    ChosenYearsCut(std::vector<LedgerLine>& out, int from, int to, int toMonth = 12)
        : out_(out), from_(from), to_(to), toMonth_(toMonth) {}
    void push(LedgerLine l);
    void finish();

private:
    void open(const LedgerLine* next);
    std::vector<LedgerLine>& out_;
    int from_, to_, toMonth_;
    std::optional<LedgerLine> carried_;
    bool opened_ = false;
};

// The columns of 凭证表 the builder reads.
std::vector<int> voucherColumns();

// The voucher lines by ledger account: for every code asked for, the rows of 凭证表 (in
// sheet order, up to the last dated row, empty rows skipped) whose code begins with it; a
// line without a date stops the build with its message. So a line belongs to
// its account and every account above it. One scan serves every account asked for, and a
// code matches as the line filter always did: the code text's first characters, read as a
// number, equal the account's.
class VoucherLines;
class VoucherIndex {
public:
    VoucherIndex() = default;
    VoucherIndex(const readers::SheetColumns& vouchers, const QStringList& codes);
    // Adds the rows of `code` from the lines already sorted by code, without another scan.
    void cover(const VoucherLines& lines, const QString& code);
    // Whether `code` was asked for (its rows are known, even when there are none).
    bool covers(const QString& code) const;
    // The rows of `code`; empty when it has no line or was not asked for.
    const std::vector<int>& rowsOf(const QString& code) const;
    // The earliest and the latest line of the scan, whatever their account.
    const readers::LineSpan& span() const { return span_; }

private:
    using Key = std::pair<qsizetype, double>;   // code length, code value
    static Key keyOf(const QString& code);
    QHash<Key, std::vector<int>> rows_;
    readers::LineSpan span_;
};

// Every voucher line of 凭证表 by its code text, read in one scan with the index's checks, so
// that the ledgers of many accounts need not scan the sheet again each.
class VoucherLines {
public:
    // Stops as the index does on a line without a date.
    explicit VoucherLines(const readers::SheetColumns& vouchers);
private:
    friend class VoucherIndex;
    std::vector<std::pair<QString, std::vector<int>>> byCode_;   // in order of first line
    readers::LineSpan span_;
};

// The line table: the opening row (when the opening is not 0), then per voucher line of the
// account one detail row in date order (a date's lines as 凭证表 holds them, a voucher typed
// after later ones at its date), and at every change of month and at the end a month total
// and a year-to-date total. Stops on a voucher cell or opening cell that does not read. The lines
// come from `index`; without one, or one that does not cover the account, an index of the
// account alone is made.
std::vector<LedgerLine> buildLines(const readers::SheetColumns& chart, const readers::SheetColumns& vouchers,
                                   const readers::SheetColumns& itemOpenings, const LineInput& in,
                                   const VoucherIndex* index = nullptr);
// The columns of 项目核算科目期初余额表 the item opening reads.
std::vector<int> itemOpeningColumns();

} // namespace ledgers
