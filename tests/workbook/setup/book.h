#pragma once
// Small account-set workbooks for the setup tests: sheets with rows given as tables of
// cells, and the generated template of a system built in memory.

#include "platform/sheet/model.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <vector>

namespace setuptest {

// A cell of a table row: a number, a text, or empty.
sheet::CellValue cell(const QVariant& v);

// A workbook of the program's spreadsheet application (the one the commands attach to),
// closed without saving at the end.
struct Book {
    Book();
    explicit Book(int system);   // the system's generated template, built in memory
    ~Book();
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;
    sheet::Application* app = nullptr;
    sheet::Workbook* wb = nullptr;

    sheet::Worksheet* sheet(const QString& name);   // added when missing
    // Writes rows from sheet row `first`, columns from A (a null QVariant leaves the cell).
    void rows(const QString& sheetName, int first, const std::vector<std::vector<QVariant>>& rows);
    // Chart rows from row 3: code, level, name; columns beyond C stay empty.
    void chart(const std::vector<std::vector<QVariant>>& rows, const QString& sheetName = QStringLiteral("科目设置表"));
    void setting(int n, const QVariant& value);

    sheet::CellValue at(const QString& sheetName, int row, int col);
    // The cell as a plain string: numbers in their shortest form, text as is, "" when empty.
    QString str(const QString& sheetName, int row, int col);
};

} // namespace setuptest
