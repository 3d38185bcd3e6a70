#pragma once
// 凭证表 lines for the tests of the voucher steps, on the account sets of book.h: a chart of
// leaves and parents of every category the checks look at, and lines written as typed.

#include "book.h"

#include <QString>
#include <vector>

namespace checktest {

struct Ln {
    Ln(const char* date, const char* number, const char* code, double debit = 0, double credit = 0, const char* name = "")
        : date(QString::fromUtf8(date)), number(QString::fromUtf8(number)), code(QString::fromUtf8(code)), debit(debit),
          credit(credit), name(QString::fromUtf8(name)) {}
    QString date;       // as typed ("2025-03-05"); "" leaves A empty
    QString number;     // 凭证号
    QString code;       // 科目代码, as typed
    double debit = 0, credit = 0;
    QString name;       // 科目名称; "" takes the chart's name of the code
    QString summary = QStringLiteral("摘要");
};

// The chart every voucher test uses (system 0): 1001 库存现金, 1002 银行存款 with 100201,
// 1122 应收账款 (an auxiliary account), 2202 应付账款, 3103 本年利润, 4001 生产成本,
// 5001 主营业务收入, 5602 管理费用.
void voucherChart(Book& b);
// The chart of a non-profit set: 1001 现金, 3101 非限定性净资产, 3102 限定性净资产,
// 4101 捐赠收入 (收入类), 5101 业务活动成本 (损益类费用).
void nonProfitChart(Book& b);
// Writes the lines from row 3 (or `from`) and returns the row of the last one.
int putLines(Book& b, const std::vector<Ln>& lines, int from = 3);
// `count` lines from row 3 written as one block, fast enough for tens of thousands: balanced
// vouchers of two lines (1001 debit, 100201 credit), all dated 2025-03-05 (a date cell), 记-1
// on rows 3-4, 记-2 on rows 5-6 and so on. Returns the row of the last line.
int putManyLines(Book& b, int count);
// Two balanced vouchers of two lines each, rows 3-6, in March 2025.
std::vector<Ln> twoVouchers();
// The band macro registered with the program's spreadsheet application.
void registerBands();

} // namespace checktest
