#pragma once
// A small account-set workbook in its own spreadsheet application, with the voucher
// procedures registered: 凭证表 with its table and band column, a chart with parents,
// leaves and a supplier under 应付账款, items, and the settings sheet.

#include "platform/sheet/model.h"

#include <memory>
#include <vector>

namespace vouchertest {

struct VoucherBook {
    VoucherBook();
    ~VoucherBook();
    std::unique_ptr<sheet::Application> app;
    sheet::Workbook* wb = nullptr;
    sheet::Worksheet* vouchers = nullptr;
    sheet::Worksheet* chart = nullptr;
    QStringList refusals;
    int scanHints = 0;

    // Writes a cell as typed (events on, as a user's edit or a command with events on).
    void type(int row, int col, const QString& text);
    void setting(int row, const QString& value);
    QString text(int row, int col);
    double number(int row, int col);
    // "yyyy-MM-dd" of a date cell, else the cell's text.
    QString date(int row);
    // Lines from row 3 with these voucher numbers (all in March 2025, the day from the
    // number), their band formulas, written with events off and banded by the whole repaint.
    void writeVouchers(const std::vector<int>& numbers);
    // Whether the bands are as the whole-sheet repaint leaves them (it then writes nothing;
    // otherwise it has repaired them).
    bool bandsRight();
};

} // namespace vouchertest
