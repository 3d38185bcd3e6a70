#pragma once
// A small account set in the program's spreadsheet application for the print commands:
// 凭证表 with its title, headers and band column, 科目设置表 with units of measure,
// 账套基础信息表 with the unit and the signatories, and the six voucher print templates.
// It is attached as the program attaches a workbook, and closed at the end.

#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace printtest {

// One line of 凭证表; an invalid QVariant leaves the cell empty, a QString is written as
// text, a number as a number.
struct Line {
    QString date;              // yyyy-MM-dd; anything else is written as text
    QString number;            // 凭证号
    QString summary = QStringLiteral("摘要");
    QVariant code = 1001;
    QString name = QStringLiteral("库存现金");
    QVariant debit = {}, credit = {};
    QVariant foreignDebit = {}, foreignCredit = {}, quantityDebit = {}, quantityCredit = {}, price = {};
    QVariant attachments = {};
};

struct PrintBook {
    PrintBook();
    ~PrintBook();
    sheet::Workbook* wb = nullptr;
    sheet::Worksheet* vouchers = nullptr;
    ui::ScriptedAnswerer answers;

    void line(int row, const Line& l);
    // `count` vouchers of `lines` lines each from `row` (记-1, 记-2, ... in March 2025, debit
    // 100 on the first line of each, credit on the others, attachments 2); returns the row
    // after the last.
    int vouchersFrom(int row, int count, int lines, int firstNumber = 1);
    // The band column U as the template has it, from row 3 to `last`.
    void bands(int last);
    void setting(int n, const QVariant& v);
    // Rows first..last of column A selected on 凭证表, which is made the active sheet.
    void select(int first, int last);
    sheet::Worksheet* printSheet() const;
    QString text(int row, int col) const;      // of 凭证打印
};

} // namespace printtest
