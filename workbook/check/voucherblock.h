#pragma once
// 凭证表 as the voucher steps read it: the block of its used rows, with the voucher rule of
// column U (same month, same voucher number) on it. Values as stored are read from the sheet's
// own cells when asked for (a copy of a million lines would cost more than the tests); values
// as displayed are fetched in slices of rows as the steps walk it, so a sheet of a few hundred
// thousand lines never sits in memory at once. A step that changes values does so after its
// reading is done.

#include "platform/sheet/model.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <utility>
#include <vector>

namespace check {

// Rows of 凭证表 fetched at once: the whole width, or with `only` the columns fetched, each as
// read (a wide block of which a step reads a few columns costs its filling).
struct VoucherSlice {
    int index = 0;
    sheet::Block block;
    std::vector<sheet::Block> columns;
};

class VoucherBlock {
public:
    enum class Read { AsStored, AsDisplayed };
    // Columns A to `lastColumn` of rows 1 to the used range's row count. With `only`, just
    // those columns are fetched and the others read as empty: a step that needs a few columns
    // of a million lines does not copy the texts of the rest.
    VoucherBlock(sheet::Worksheet& ws, int lastColumn, Read how = Read::AsStored, std::vector<int> only = {});

    int rows() const { return rows_; }
    // Beyond the block (a row below it, a column right of it) a cell reads as empty.
    sheet::CellValue at(int row, int column) const;
    // One row's cells, for tests that read many of them; valid until the sheet's rows change
    // or (as displayed) a row of another slice is read.
    class Line {
    public:
        sheet::CellValue operator()(int column) const;
        bool isDate(int column) const;
    private:
        friend class VoucherBlock;
        const VoucherBlock* owner_ = nullptr;
        const VoucherSlice* slice_ = nullptr;
        const sheet::Row* stored_ = nullptr;   // as stored: the sheet's row
        int row_ = 0;
    };
    Line line(int row) const;
    bool isDate(int row, int column) const;
    // The cell as VB's CStr prints it ("" for an empty cell, the date text of a date).
    QString text(int row, int column) const;
    bool blank(int row, int column) const;

    // The year and month of the line's date (column A); false when it holds no date.
    bool yearMonth(int row, int* year, int* month) const;
    // The month of the line's date: 1-12, 0 for an empty date, -1 for no date.
    int month(int row) const;
    // Rows r and k hold lines of one voucher (both dated in one month, one voucher number).
    bool sameVoucher(int r, int k) const;
    // The last row from 3 down with anything in columns A to D; 2 when there is none.
    int lastLineRow() const;

private:
    static constexpr int kSlice = 4096;   // rows per slice
    const VoucherSlice* slice(int row) const;
    // As stored: the sheet's cell of a row and column inside the block (null for none or one
    // not asked for; its value is the sheet's valueOfStored) and whether it is a date.
    const sheet::Cell* storedCell(const sheet::Row* row, int column) const;
    bool storedDate(const sheet::Cell* cell) const;
    // The cell of a slice's row (1..kSlice); empty for a column not fetched.
    const sheet::CellValue& cellOf(const VoucherSlice& s, int row, int column) const;
    bool dateOf(const VoucherSlice& s, int row, int column) const;
    sheet::Worksheet* ws_;
    int columns_;
    Read how_;
    int rows_ = 0;
    std::vector<int> only_;
    // with `only`: each column's place among a slice's columns, -1 for one not fetched
    std::vector<int> place_;
    // the slices fetched last, the most recent first
    mutable std::vector<VoucherSlice> slices_;
    // year and month by day number: the lines of a book share a few hundred dates
    mutable QHash<qint64, std::pair<int, int>> days_;
};

// Whether the cell reads as a number as VB's IsNumeric takes it: a number, numeric text or
// an empty cell; a date, an error value and other text do not.
bool isNumeric(const sheet::CellValue& v, bool isDate);

// The year and month of a date cell as VoucherBlock::yearMonth reads them (without its memo):
// a number as a VB date, a text as a typed date; false for a blank cell and one that holds no
// date of VB's calendar. The same of a number.
bool cellYearMonth(const sheet::CellValue& v, bool isDate, int* year, int* month);
bool numberYearMonth(double vbDate, int* year, int* month);
// Whether VB's calendar takes the date for the next day (its time rounds up to midnight).
// VoucherBlock keeps the lines' year and month by day number, so such a date makes what the
// walk reads depend on the order it reads the lines in: a pass out of that order falls back
// to the walk.
bool roundsToNextDay(double vbDate);

// The stored cells of 凭证表's rows where the sheet keeps them, for passes over many lines
// that run on several threads at once: it reads cells, the workbook's strings and the date
// flags of the styles (taken when it is made, on the thread that makes it), and writes
// nothing, no cache of the sheet's either. Valid while the sheet's cells, strings and styles
// stay as they are.
class StoredRows {
public:
    explicit StoredRows(const sheet::Worksheet& ws);
    // The cells of columns 1..n of row r into cells[0..n), null where there is none.
    void read(int r, int n, const sheet::Cell** cells) const {
        std::fill(cells, cells + n, nullptr);
        if (const sheet::Row* row = ws_->cells.row(r)) {
            for (const sheet::Cell& c : row->cells) {
                if (c.col > n) break;
                cells[c.col - 1] = &c;
            }
        }
    }
    // A number cell with a date format.
    bool isDate(const sheet::Cell& c) const {
        return c.type == sheet::CellType::Number && c.style < dates_.size() && dates_[c.style];
    }
    // A number cell's value as Range::Value gives it: a date as a VB date.
    double number(const sheet::Cell& c) const;
    // A text cell's text.
    QStringView text(const sheet::Cell& c) const { return wb_->stringView(c.str); }
    // Empty as layout::isBlank takes the cell's value: none, or an empty text.
    bool blank(const sheet::Cell* c) const {
        return !c || c->type == sheet::CellType::Empty || (c->type == sheet::CellType::String && text(*c).isEmpty());
    }

private:
    const sheet::Worksheet* ws_;
    const sheet::Workbook* wb_;
    std::vector<bool> dates_;
    bool date1904_ = false;
};

} // namespace check
