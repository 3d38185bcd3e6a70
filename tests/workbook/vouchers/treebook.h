#pragma once
// A bare account-set workbook for the account tree and its ledger preview: 科目设置表 and
// 凭证表 with rows written cell by cell, and the two sheets read as the windows read them.

#include "platform/sheet/model.h"
#include "sheetlayout/readers/sheets.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <memory>
#include <ostream>

// Readable failures of QString and QStringList comparisons.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{';
    for (const QString& s : l) *os << "\n  \"" << s.toStdString() << '"';
    *os << " }";
}

namespace treetest {

struct TreeBook {
    // In an application of its own, or in `host` (the program's, for the windows), where the
    // workbook is closed again at the end.
    explicit TreeBook(sheet::Application* host = nullptr);
    ~TreeBook();
    std::unique_ptr<sheet::Application> own;
    sheet::Application* app = nullptr;
    sheet::Workbook* wb = nullptr;
    sheet::Worksheet* chart = nullptr;
    sheet::Worksheet* vouchers = nullptr;
    sheet::Worksheet* settings = nullptr;

    // A code given as a QString is written as text, as an int as a number.
    void account(int row, const QVariant& code, int level, const QString& name, const QString& direction = QStringLiteral("借"),
                 const QVariant& openDebit = QVariant(), const QVariant& openCredit = QVariant());
    // date "yyyy-mm-dd" (empty: an empty cell; anything else is written as text)
    void line(int row, const QString& date, const QString& number, const QVariant& code, const QVariant& debit = QVariant(),
              const QVariant& credit = QVariant(), const QString& summary = QStringLiteral("摘要"));
    void set(sheet::Worksheet* ws, int row, int col, const QVariant& v);
    readers::SheetColumns chartColumns(const std::vector<int>& cols) const;
    readers::SheetColumns voucherColumns(const std::vector<int>& cols) const;
};

// The level table of a code structure ("422222": 4 -> 4, 6 -> 2, ...).
QMap<int, int> levelDigits(const QString& structure);

} // namespace treetest
