#pragma once
// The voucher query of the database format, without widgets: the lines of a range as the
// query page lists them (cells, band markers, the voucher of every row), the period tree,
// the find, the tree click's voucher, the loading of a stored voucher into the entry grid,
// the delete, and what the voucher viewer shows.

#include "accounting/voucherview.h"
#include "database/vouchers/entry.h"
#include "database/vouchers/lines.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace dbvouchers {

// The list's range (fanwei): 本月, 本年, 全部, any other value a year.
inline constexpr int kRangeMonth = 1;
inline constexpr int kRangeYear = 2;
inline constexpr int kRangeAll = 3;
// Above this many lines in 凭证表 the page offers no 全部.
inline constexpr int kAllRangeLimit = 40000;

// The lines of a range in canonical order; `lastYear` and `lastMonth` are the latest month
// that holds vouchers.
std::vector<StoredLine> readRange(db::Connection& connection, int range, int lastYear, int lastMonth);
// The same read one line at a time.
LineCursor rangeCursor(db::Connection& connection, int range, int lastYear, int lastMonth);
// How many lines the range holds (on the key index: no line is read).
qint64 rangeLineCount(db::Connection& connection, int range, int lastYear, int lastMonth);

// One row of the list, kept small (a year of a million lines is one row each): the voucher
// it belongs to (year and month of its 日期, 凭证号), its 凭证行号, its band marker, and what
// its grid cells show, made into texts only when asked (VoucherList::cell).
struct ListRow {
    VoucherKey key;
    int line = 0;
    int band = 1;
    QString summary;                              // 摘要
    std::uint32_t date = 0;                       // its 日期's text in the list's dates
    std::uint32_t account = 0;                    // its 科目代码 and 科目名称 in the list's accounts
    // the amounts in cents, kNoAmount for none (an optional amount takes twice the room)
    static constexpr qint64 kNoAmount = std::numeric_limits<qint64>::min();
    qint64 debit = kNoAmount, credit = kNoAmount;
};

struct ListNode {
    QString key, text, parentKey;   // parentKey empty for a year
};

struct VoucherList {
    std::vector<ListRow> rows;      // grid rows 1 … n
    std::vector<ListNode> nodes;    // in the order they are added, none repeated
    // the texts the rows share: each date and each account once
    std::vector<QString> dates;
    std::vector<std::pair<QString, QString>> accounts;

    // The grid's cell of row 1 … n, column 0-7: the row number, 日期 "yyyy-mm-dd", 凭证号,
    // 摘要, 科目代码, 科目名称, the amounts in the "Standard" format (none is empty). Empty
    // outside the rows.
    QString cell(int row, int column) const;
    QStringList cells(int row) const;
};

// The list as its lines come, one at a time, in their order: what buildVoucherList gives,
// with each text the rows share (a date, an account, a 凭证号 or 摘要 as the line above has
// it) kept once.
class ListBuilder {
public:
    void add(const StoredLine& line);
    // The list is complete: what only adding needs goes.
    void finish();
    // Room for that many lines, made once rather than as the list grows.
    void reserve(qint64 lines);
    const VoucherList& list() const { return list_; }
    VoucherList take() { return std::move(list_); }

private:
    VoucherList list_;
    QSet<QString> keys_;
    int keptYear_ = 0, keptMonth_ = 0;
    QString yearKey_, monthKey_;   // of keptYear_ and keptMonth_
    struct Date {
        std::uint32_t index;
        int year, month;
    };
    // a long range holds a few hundred dates and a few thousand accounts
    QHash<double, Date> dates_;
    QMultiHash<QString, std::uint32_t> accounts_;   // by 科目代码
};

// The list and the tree of the lines.
VoucherList buildVoucherList(const std::vector<StoredLine>& lines);

// Whether grid row `row` (1-based) gets the band colour: from row 3, a row whose marker is -1.
bool isShadedRow(const VoucherList& list, int row);
// The grid rows that get it, in order.
std::vector<int> shadedRows(const VoucherList& list);

// The tree keys: A2023, A202305, A202305记-12.
QString yearKey(int year);
QString monthKey(int year, int month);
QString voucherKey(const VoucherKey& key);

// 查找 from the current grid row over rows 1 … n (cells of columns 1-7, commas taken out of
// the amounts; a list still being read is searched as far as it is read): the first matching row after `current` (from row 1 when `current` lies below
// the list), wrapping once to row 1. `last` is the last row of the run of that voucher (at
// most 800 rows after the match). Row 0 when nothing matches.
struct FindHit {
    int row = 0;
    int last = 0;
};
FindHit findInList(const VoucherList& list, const QString& text, int current);
// The first matching row of rows after + 1 … upTo, no wrapping: a list still being read is
// searched on in the rows each step adds.
FindHit findAfter(const VoucherList& list, const QString& text, int after, int upTo);
// The top row that shows a row found by 查找.
int findTopRow(int row);

// The voucher of a tree node in the list: its first row p and its line count k (the run
// while 凭证行号 rises). p 0 when no row belongs to the node.
struct NodeRun {
    int first = 0;
    int count = 0;
};
NodeRun locateNode(const VoucherList& list, const QString& nodeKey);
// The top row that shows a voucher found by a tree click.
int nodeTopRow(int first);

// The voucher named by a row's date text ("yyyy-mm-dd") and 凭证号; false when the text is
// no date.
bool voucherOfRow(const QString& dateText, const QString& voucherNo, VoucherKey* key);

// A stored voucher as the entry grid receives it (修改, 复制, 凭证修改): rows 1 … n, the
// columns it opens and the grid's row count (10, or n + 2 above eight lines).
struct EntryLoad {
    std::vector<DraftRow> rows;
    bool openItem = false;       // column 4
    bool openForeign = false;    // columns 5-7
    bool openQuantity = false;   // columns 8-10
    int gridRows = 10;
};
EntryLoad entryLoad(const std::vector<StoredLine>& lines);
// The number box of a loaded voucher: the number after its word, 记-05 gives "5".
QString numberBoxText(const QString& voucherNo);

// 删除: the question, and the delete of the voucher's lines (returns how many went).
QString deleteQuestion(const VoucherKey& key);
int deleteVoucher(const QString& mdbPath, const VoucherKey& key);

// The viewer's content (the workbook viewer's record): rows 1 … with totals, the warning,
// the date caption for `day`.
vouchers::ViewerContent viewerContent(const std::vector<StoredLine>& lines, int year, int month, int day);

} // namespace dbvouchers
