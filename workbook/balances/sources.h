#pragma once
// The sheets the balance engines read, each fetched once as blocks of values, and the
// voucher lines with their dates taken apart. Internal to the engines.

#include "platform/sheet/model.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

namespace balances::detail {

// Columns of one sheet's used range, each read as one block (rows from 1, so a block row
// is the sheet row). Only the columns asked for are fetched.
class SheetColumns {
public:
    SheetColumns() = default;
    SheetColumns(sheet::Worksheet& ws, const std::vector<int>& columns);
    int rows() const { return rows_; }
    const sheet::CellValue& at(int row, int column) const;
    bool isDate(int row, int column) const;
private:
    int rows_ = 0;
    QHash<int, int> slot_;
    std::vector<sheet::Block> blocks_;
};

// The attached workbook's sheet, or a SheetError naming it when missing.
sheet::Worksheet& requireSheet(sheet::Workbook& wb, const QString& name);

// Where a voucher line falls against the report period.
enum class LineTime { EarlierYear, InYear, Later };

// The roll-up of voucher codes, cached per distinct code cell.
class Rollup {
public:
    explicit Rollup(const QMap<int, int>& levelDigits) : digits_(levelDigits) {}
    // Level keys of the code, its own account key. False when the code does not convert.
    struct Entry {
        QStringList levels;
        QString own;
        bool ok = false;
        // Filled by the engine on first use: its table indices of the levels and of own.
        std::vector<int> levelIndex;
        int ownIndex = -2;
    };
    Entry& of(const sheet::CellValue& code);
private:
    const QMap<int, int>& digits_;
    QHash<double, Entry> numbers_;
    QHash<QString, Entry> texts_;
    Entry empty_;
    Entry bad_;
};

// The duplicate-item failure: its text for sheet row `row` of 项目核算表, and pointing the
// user at that row (the sheet shown and activated, its cell A selected).
QString duplicateItemMessage(int row);
void pointAtItemRow(sheet::Workbook& wb, int row);

} // namespace balances::detail
