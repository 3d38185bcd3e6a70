#pragma once
// The voucher list, its find and filters, the voucher viewer and the voucher-table search as
// computing code: what the windows show, worked out from 凭证表 read as one block. The windows
// only put the texts into their controls.

#include "accounting/voucherview.h"
#include "platform/sheet/largememory.h"
#include "sheetlayout/readers/sheets.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <vector>

namespace sheet {
class Workbook;
class Worksheet;
}

namespace vouchers {

// A voucher line that cannot be read (a date, an amount): the message names the cell.
class VoucherListError : public std::runtime_error {
public:
    explicit VoucherListError(const QString& message, int row = 0)
        : std::runtime_error(message.toStdString()), message_(message), row_(row) {}
    const QString& message() const { return message_; }
    int row() const { return row_; }
private:
    QString message_;
    int row_;
};

// Columns A to G and U of 凭证表, U last.
std::vector<int> listColumns();
// Reads 凭证表 of the workbook; a missing sheet is named in the error.
readers::SheetColumns readVoucherTable(sheet::Workbook& wb, const std::vector<int>& columns,
                                       readers::SheetColumns::Reading reading = readers::SheetColumns::Reading::Copied);

// The last voucher line: the last row with a date in A (2 when none). Rows above it without
// a date are listed too: an empty row as an empty line, a line without a date as it stands.
int lastLine(const readers::SheetColumns& t);
// The date of A in row s; false when it does not read as a date.
bool lineDate(const readers::SheetColumns& t, int s, double* date);

// Tree of years, months and vouchers.
struct TreeNode {
    QString key, text, parentKey;   // parentKey empty for a year
};
struct TreeResult {
    std::vector<TreeNode> nodes;
    int failedRow = 0;              // 0: built in full
    QString message;                // the load-failure message naming the row and cell
    // Lines with something in B to G but no date: listed, in no year or month of the tree.
    std::vector<int> undatedRows;
};
// The note naming the lines without a date (the first few rows and how many in all).
QString undatedMessage(const std::vector<int>& rows);
// `progress`, when given, hears the share of the rows done now and then (0 to 1).
TreeResult buildTree(const readers::SheetColumns& t, const std::function<void(double)>& progress = {});
// The year, month and voucher number a key stands for (month 0 and no number for a year key).
void parseKey(const QString& key, int* year, int* month, QString* voucherNo);

// The eight cells of the full list's grid row for sheet row s.
QStringList lineCells(const readers::SheetColumns& t, int s);
// All grid rows of the full list, from sheet row 3 to the last line.
std::vector<QStringList> fullList(const readers::SheetColumns& t);
// The full list kept one record a line: the texts are the sheet's own and the amounts'
// texts sit in one buffer, so a long list that is printed or exported is not eight texts a
// line. A line's grid texts are those of lineCells().
class ListLines {
public:
    int size() const { return int(lines_.size()); }
    // Cell `column` (0..7) of line i (0: sheet row 3); an empty text outside.
    QString cell(int i, int column) const;
    // Columns 1..7 of line i as they are kept, valid while the lines are: no text is made.
    QStringView view(int i, int column) const;
    QStringList cells(int i) const;
    // The line's grid texts joined by `separator`, into `out` (its room is kept).
    void joinTo(int i, QChar separator, QString* out) const;

    // What the lines share is kept once: the dates and the accounts (code and name) by their
    // place in the list's tables, a line's own texts the sheet's.
    struct Line {
        int row = 0;
        std::uint32_t date = 0, account = 0;
        std::uint32_t amounts = 0;           // debit's text in the buffer, credit's after it
        QString number, summary;
        std::uint16_t debitLength = 0, creditLength = 0;
    };
    struct Account {
        QString code, name;
    };

private:
    friend ListLines listLines(const readers::SheetColumns& t);
    friend ListLines listLines(std::vector<readers::SheetColumns>& readers, int last);
    // a million lines are a hundred megabytes and more, filled once
    std::vector<Line, sheet::LargeAllocator<Line>> lines_;
    std::vector<char16_t, sheet::LargeAllocator<char16_t>> amounts_;
    std::vector<QString> dates_;
    std::vector<Account> accounts_;
};
ListLines listLines(const readers::SheetColumns& t);
// The same for rows 3 to `last`, made in as many parts, on several threads, as there are
// readers of one sheet (a reader is not shared between threads).
ListLines listLines(std::vector<readers::SheetColumns>& readers, int last);
// The saved width of a column (C82..C88): the cell when it is a number other than 960
// strictly between 200 and 10000, else the default (text included).
int savedWidth(const sheet::CellValue& cell, int defaultWidth);

// Grid rows given the band colour after the load (by U) and after show-all (by month and
// 凭证号); both cover grid rows 2 to rowCount - 3.
std::vector<int> loadBands(const readers::SheetColumns& t, int rowCount);
std::vector<int> showAllBands(const readers::SheetColumns& t, int rowCount);

// The highlight of the voucher run from sheet row s: the grid rows and the top row.
struct Highlight {
    std::vector<int> gridRows;
    int topRow = 1;
};
Highlight voucherHighlight(const readers::SheetColumns& t, int s);
// The first row from 3 of a tree node's year, month or voucher; 0 when none.
int findNodeRow(const readers::SheetColumns& t, const QString& key);

// Containment: columns A to G of row s contain t, with numbers (and empty cells as " 0")
// replaced in the working copy by their plain number text first.
bool lineContains(readers::SheetColumns& work, int s, const QString& text);
// A grid row of a filter, numbered n, from the working copy.
QStringList filterCells(const readers::SheetColumns& work, int s, int n);
// The filters rewrite, as lineContains does, only the lines they show.
std::vector<QStringList> filterLines(readers::SheetColumns& work, const QString& text);
std::vector<QStringList> filterVouchers(readers::SheetColumns& work, const QString& text);
// Filter-2 bands on grid rows 3 to rowCount - 3 (rows are grid rows 1.. as texts).
std::vector<int> filterBands(const std::vector<QStringList>& rows, int rowCount);

// Find from grid row `current`: the sheet row found (0: none) and whether it wrapped. Unlike
// the filters it leaves the working copy as read.
struct FindResult {
    int row = 0;
    bool wrapped = false;
};
FindResult findLine(readers::SheetColumns& work, const QString& text, int current);

// The list as the window shows it on opening, or filtered to the lines (筛选1) or the vouchers
// (筛选2) that contain a text: the tree, the grid rows, the banded grid rows and the grid's row
// count. 凭证表 is read for it and let go before it returns, so that the grid, an export and a
// save hold the book and the list only. A tree that fails at a row returns with no rows.
enum class ListKind { Full, Lines, Vouchers };
struct LoadedList {
    TreeResult tree;
    std::vector<QStringList> rows;
    std::vector<int> bands;
    int rowCount = 2;
};
LoadedList loadList(sheet::Workbook& wb, ListKind kind = ListKind::Full, const QString& text = QString());
// The full list as loadList() gives it, its lines kept as ListLines: a list printed or exported
// rather than shown.
struct LoadedLines {
    TreeResult tree;
    ListLines lines;
    std::vector<int> bands;
    int rowCount = 2;
};
// `progress` hears the share done now and then (0 to 1), on the calling thread while other
// threads read the sheet: it may redraw a window, never run what reads or changes the book.
LoadedLines loadLines(sheet::Workbook& wb, const std::function<void(double)>& progress = {});

// Export: the grid texts (header at index 0) into a new last sheet, A empty, B-H the grid's
// columns 1-7, up to the last row holding anything in them (a line without a date among
// them); columns fitted. On a failure the new
// sheet is removed and the message returned; `beforeWrite` lets tests break the write.
bool exportRows(sheet::Workbook& wb, const std::vector<QStringList>& grid, QString* error,
                const std::function<void(sheet::Worksheet&)>& beforeWrite = {});
// The same read in place from a grid of `gridRows` rows, text(row, column) giving its cells:
// the window's grid keeps its texts, and a copy of a long list would hold them twice.
bool exportRows(sheet::Workbook& wb, int gridRows, const std::function<QString(int, int)>& text, QString* error,
                const std::function<void(sheet::Worksheet&)>& beforeWrite = {});

ViewerContent buildViewer(const readers::SheetColumns& t, int year, int month, const QString& voucherNo);
// The 凭证号 of a month's vouchers, each once, in sheet order, as buildViewer matches them.
QStringList monthVoucherNumbers(const readers::SheetColumns& t, int year, int month);
// The row the edit command selects: the first row from 3 holding the date and the number,
// or the first empty A, or the row below the last one.
int editRow(const readers::SheetColumns& t, double date, const QString& voucherNo);

// The attachment folder of a voucher under `base` (…/附件扫描/yyyy-mm 凭证号); false with a
// message for a number that would leave the folder.
bool attachmentFolder(const QString& base, const QString& yearMonth, const QString& voucherNo, QString* folder,
                      QString* message);
// The first picture of the folder (masks *.jpg, *.jpeg, *.bmp, *.png, case-sensitive); empty
// when none.
QString firstPicture(const QString& folder);
inline const QString kNoAttachmentMessage = QStringLiteral(
    "提示： 此凭证未上传过附件照片或扫描件。需要上传凭证附件扫描件或照片请在凭证表中附件扫描列进行操作。");

// The table search: block rows 1..L, columns 1..11. Returns the cell found (row 0: none).
struct SearchHit {
    int row = 0, column = 0;
};
bool likeContains(const QString& text, const QString& key);
SearchHit searchTable(const sheet::Block& block, int row, int column, const QString& key, bool numberRule);
// The search on a workbook: activates 凭证表, searches from its selection and selects the
// cell found. Returns the message to show: empty when a cell was found.
QString searchVoucherSheet(sheet::Workbook& wb, const QString& key, bool numberRule, SearchHit* hit = nullptr);

} // namespace vouchers
