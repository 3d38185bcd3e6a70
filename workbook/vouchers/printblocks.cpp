#include "workbook/vouchers/printblocks.h"

#include "app/core/cells.h"
#include "app/core/settingsrows.h"
#include "common/amount.h"
#include "platform/ui/core/errortrap.h"
#include "workbook/layout/layout.h"
#include "workbook/layout/voucherprint.h"
#include "workbook/readers/cells.h"
#include "workbook/vouchers/bands.h"

#include <algorithm>

namespace vouchers::print {

using sheet::CellValue;
namespace L = layout;

// ---- voucher runs -------------------------------------------------------------------------

namespace {
const CellValue& emptyValue() {
    static const CellValue v;
    return v;
}
} // namespace

const CellValue& VoucherRows::at(int row, int col) const {
    const int r = row - firstRow + 1;
    if (r < 1 || r > block.rows() || col < 1 || col > block.cols()) return emptyValue();
    return block(r, col);
}

bool VoucherRows::isDate(int row, int col) const {
    const int r = row - firstRow + 1;
    return r >= 1 && r <= block.rows() && col >= 1 && col <= block.cols() && block.isDate(r, col);
}

VoucherRows readVoucherRows(sheet::Worksheet& ws, int firstRow, int lastRow) {
    VoucherRows rows;
    rows.firstRow = std::max(1, firstRow);
    if (lastRow >= rows.firstRow)
        rows.block = ws.RangeOf(ws.Cells(rows.firstRow, 1), ws.Cells(lastRow, L::vcAttachments)).Values();
    return rows;
}

int VoucherRuns::idOf(int row) const {
    const int i = row - firstRow;
    return i >= 0 && i < int(id.size()) ? id[std::size_t(i)] : 0;
}

int VoucherRuns::countOf(int row) const {
    const int i = row - firstRow;
    return i >= 0 && i < int(count.size()) ? count[std::size_t(i)] : 0;
}

namespace {

// The month of a date cell; 0 when the cell holds no date.
int monthOf(const VoucherRows& t, int row) { return std::max(0, lineMonth(t.at(row, L::vcDate), t.isDate(row, L::vcDate))); }

QString textOf(const VoucherRows& t, int row, int col) { return app::cellText(t.at(row, col), t.isDate(row, col)); }

} // namespace

VoucherRuns voucherRuns(const VoucherRows& t, int firstRow, int lastRow) {
    VoucherRuns runs;
    runs.firstRow = firstRow;
    const int n = std::max(0, lastRow - firstRow + 1);
    runs.id.assign(std::size_t(n), 0);
    runs.count.assign(std::size_t(n), 0);
    int id = 0, start = -1, prevMonth = 0;
    QString prevNumber;
    auto close = [&](int endExclusive) {
        if (start < 0) return;
        for (int i = start; i < endExclusive; ++i) runs.count[std::size_t(i)] = endExclusive - start;
        start = -1;
    };
    for (int i = 0; i < n; ++i) {
        const int row = firstRow + i;
        if (app::isBlank(t.at(row, L::vcDate)) || app::isBlank(t.at(row, L::vcNumber))) {
            close(i);
            continue;
        }
        // only the month is compared, as the voucher sheet's band column does
        const int month = monthOf(t, row);
        const QString number = textOf(t, row, L::vcNumber);
        if (start < 0 || month != prevMonth || number != prevNumber) {
            close(i);
            start = i;
            ++id;
        }
        runs.id[std::size_t(i)] = id;
        prevMonth = month;
        prevNumber = number;
    }
    close(n);
    return runs;
}

RowSpan widenToVouchers(const VoucherRuns& runs, int first, int last, int usedRows) {
    RowSpan s{first, last};
    if (s.empty()) return s;
    if (const int top = runs.idOf(s.first))
        while (s.first - 1 >= runs.firstRow && runs.idOf(s.first - 1) == top) --s.first;
    if (s.last < usedRows)
        if (const int bottom = runs.idOf(s.last))
            while (runs.idOf(s.last + 1) == bottom) ++s.last;
    return s;
}

RowSpan widenSelection(sheet::Worksheet& ws, int first, int last, int usedRows, VoucherRows* rows, VoucherRuns* runs) {
    // a voucher rarely has more lines than this: one read usually covers it
    int margin = 256;
    for (;;) {
        const int top = std::max(L::kFirstDataRow, first - margin), bottom = std::min(std::max(usedRows, last), last + margin);
        *rows = readVoucherRows(ws, top, bottom);
        *runs = voucherRuns(*rows, top, bottom);
        const RowSpan s = widenToVouchers(*runs, first, last, usedRows);
        const bool openTop = s.first == top && top > L::kFirstDataRow && runs->idOf(top) != 0;
        const bool openBottom = s.last == bottom && bottom < usedRows && runs->idOf(bottom) != 0;
        if (!openTop && !openBottom) return s;
        margin *= 4;
    }
}

QString checkPrintRows(const VoucherRows& t, int first, int last) {
    auto fault = [](int row, const QString& cell, const QString& what) {
        return QStringLiteral("提示：凭证表第 %1 行 %2%1 单元格%3，无法生成打印凭证，凭证打印表保持不变。请改正后重新选择凭证。")
            .arg(QString::number(row), cell, what);
    };
    for (int r = first; r <= last; ++r) {
        const CellValue& a = t.at(r, L::vcDate);
        if (app::isBlank(a)) return fault(r, QStringLiteral("A"), QStringLiteral("没有日期"));
        if (monthOf(t, r) == 0)
            return fault(r, QStringLiteral("A"), QStringLiteral("的内容“%1”不是日期").arg(textOf(t, r, L::vcDate)));
        if (textOf(t, r, L::vcNumber).isEmpty()) return fault(r, QStringLiteral("B"), QStringLiteral("没有凭证号"));
        for (int c : {int(L::vcDebit), int(L::vcCredit)}) {
            const CellValue& v = t.at(r, c);
            double d = 0;
            if (!readers::cellNumber(v, &d) || !common::Amount::fromDouble(d))
                return fault(r, c == L::vcDebit ? QStringLiteral("F") : QStringLiteral("G"),
                             QStringLiteral("的内容“%1”不是金额").arg(textOf(t, r, c)));
        }
    }
    return QString();
}

// ---- blocks -------------------------------------------------------------------------------

std::vector<BlockPlan> planVoucher(int lines, int lineRows) {
    std::vector<BlockPlan> plan;
    if (lines < 1 || lineRows < 1) return plan;
    const int of = (lines - 1) / lineRows + 1;
    for (int k = 1; k <= of; ++k) {
        BlockPlan b;
        b.number = k;
        b.of = of;
        b.firstLine = (k - 1) * lineRows + 1;
        b.lastLine = std::min(lines, k * lineRows);
        // Running totals only for a voucher of several blocks: every block's when it has
        // two full blocks or more, else the last block's alone.
        if (of > 1 && (lines / lineRows > 1 || k == of)) b.totalsThrough = b.lastLine;
        plan.push_back(b);
    }
    return plan;
}

PrintLine printLine(const std::function<sheet::CellValue(int column)>& at) {
    namespace L = ::layout;
    PrintLine l;
    l.summary = at(L::vcSummary);
    l.name = at(L::vcName);
    l.debit = at(L::vcDebit);
    l.credit = at(L::vcCredit);
    l.foreignDebit = at(L::vcForeignDebit);
    l.foreignCredit = at(L::vcForeignCredit);
    l.quantityDebit = at(L::vcQuantityDebit);
    l.quantityCredit = at(L::vcQuantityCredit);
    l.unitPrice = at(L::vcUnitPrice);
    l.codeKey = readers::codeKey(at(L::vcCode));
    return l;
}

Kind voucherKind(const PrintVoucher& v) {
    Kind kind = Kind::Plain;
    for (const PrintLine& l : v.lines) {
        if (!l.foreignDebit.isEmpty() || !l.foreignCredit.isEmpty()) kind = Kind::Foreign;
        if (!l.quantityDebit.isEmpty() || !l.quantityCredit.isEmpty()) kind = Kind::Quantity;
    }
    return kind;
}

QString dateText(vb::DateValue d, DateForm form) {
    const QString y = QString::number(vb::Year(d)), m = QString::number(vb::Month(d)), day = QString::number(vb::Day(d));
    if (form == DateForm::Spaced)
        return y + QStringLiteral("  年  ") + m + QStringLiteral("  月  ") + day + QStringLiteral("  日");
    return y + QStringLiteral("年 ") + m + QStringLiteral("月 ") + day + QStringLiteral("日");
}

QString signatureLine(const std::array<QString, 5>& s) {
    auto name = [](const QString& n) { return n.isEmpty() ? QStringLiteral("      ") : n; };
    return QStringLiteral("  财务主管：") + name(s[0]) + QStringLiteral("     记账：") + name(s[1]) + QStringLiteral("     复核：") +
           name(s[2]) + QStringLiteral("     出纳：") + name(s[3]) + QStringLiteral("     制单：") + name(s[4]);
}

int blocksNeeded(const std::vector<PrintVoucher>& vouchers, int lineRows) {
    int b = 0;
    for (const PrintVoucher& v : vouchers) b += int(planVoucher(int(v.lines.size()), lineRows).size());
    return b;
}

void extendBlocks(sheet::Worksheet& ws, int blockRows, int templateRows, int blocks) {
    const int have = std::max(1, templateRows / blockRows);
    if (blocks <= have) return;
    // the first block goes below the template's blocks, then what is copied doubles
    const int start = have * blockRows + 1, end = blocks * blockRows;
    ws.RowsRange(1, blockRows).Copy(ws.RowsRange(start, start + blockRows - 1));
    int filled = blockRows;
    while (start + filled - 1 < end) {
        const int n = std::min(filled, end - (start + filled - 1));
        ws.RowsRange(start, start + n - 1).Copy(ws.RowsRange(start + filled, start + filled + n - 1));
        filled += n;
    }
}

namespace {

bool nonZero(const CellValue& v) { return !app::isBlank(v) && !(v.isNumber() && v.asNumber() == 0); }

// How VB joins a value into a text.
QString joinText(const CellValue& v) {
    if (v.isError()) throw sheet::SheetError(QStringLiteral("错误值不能写入数量"));
    return app::cellText(v);
}

// Column D of a foreign-currency or quantity voucher's blocks: B and C merged for the
// account, D ruled as a column of its own with its heading and its sum.
void prepareBlock(sheet::Worksheet& ws, int base, int lineRows, Kind kind) {
    const int head = base + L::pbHeadingRow, sum = base + L::pbFirstLineRow + lineRows;
    for (int r = head; r <= sum; ++r) {
        ws.Cells(r, L::pcAccount).MergeArea().UnMerge();
        ws.RangeOf(ws.Cells(r, L::pcAccount), ws.Cells(r, L::pcAccountEnd)).Merge();
    }
    const sheet::Range bd = ws.RangeOf(ws.Cells(head, L::pcAccount), ws.Cells(sum, L::pcQuantity));
    for (int index : {sheet::xlInsideVertical, sheet::xlInsideHorizontal}) {
        sheet::Border b = bd.Borders(index);
        b.setLineStyle(sheet::xlContinuous);
        b.setColorIndex(sheet::xlColorIndexAutomatic);
        b.setTintAndShade(0);
        b.setWeight(sheet::xlHairline);
    }
    ws.Cells(head, L::pcQuantity).setValue(CellValue::text(kind == Kind::Foreign ? QStringLiteral("外币") : QStringLiteral("数量*单价")));
    const sheet::Range d = ws.RangeOf(ws.Cells(head + 1, L::pcQuantity), ws.Cells(sum, L::pcQuantity));
    if (kind == Kind::Foreign) d.setStyle(QStringLiteral("Comma"));
    else d.setHorizontalAlignment(sheet::xlHAlignCenter);
    ws.Cells(sum, L::pcQuantity).setFormulaR1C1(QStringLiteral("=SUM(R[%1]C:R[-1]C)").arg(-lineRows));
}

// The running total of an amount cell; empty counts as 0 (the rows were checked before).
common::Amount amountOf(const CellValue& v) {
    double d = 0;
    readers::cellNumber(v, &d);
    return common::Amount::fromDouble(d).value_or(common::Amount());
}

} // namespace

int writeVouchers(sheet::Worksheet& ws, const std::vector<PrintVoucher>& vouchers, const BlockSetup& s) {
    const int R = s.blockRows, Ln = s.lineRows;
    const QString signature = signatureLine(s.signatories);
    int b = 0;
    for (const PrintVoucher& v : vouchers) {
        const int c = int(v.lines.size());
        const std::vector<BlockPlan> plan = planVoucher(c, Ln);
        if (plan.empty()) continue;
        const Kind kind = s.plain ? Kind::Plain : voucherKind(v);
        if (kind != Kind::Plain)
            for (std::size_t p = 0; p < plan.size(); ++p) prepareBlock(ws, (b + int(p)) * R, Ln, kind);
        const QString date = dateText(v.date, s.dateForm);
        common::Amount debit, credit;
        for (const BlockPlan& block : plan) {
            ++b;
            const int base = (b - 1) * R;
            const int totals = base + L::pbFirstLineRow + Ln;
            ws.Cells(base + L::pbDateRow, 3).setValue(CellValue::text(date));
            ws.Cells(base + L::pbUnitRow, 1).setValue(CellValue::text(QStringLiteral("核算单位：  ") + s.unitName));
            ws.Cells(base + L::pbUnitRow, 6).setValue(CellValue::text(QStringLiteral("凭证号： %1 - %2/%3").arg(v.number).arg(block.number).arg(block.of)));
            ws.Cells(base + R - 3, 1).setValue(CellValue::text(signature));
            ws.Cells(totals, L::pcSummary).setValue(CellValue::text(QStringLiteral("附单据数   ") + v.attachments + QStringLiteral("   张 ")));
            for (int j = block.firstLine; j <= block.lastLine; ++j) {
                const PrintLine& l = v.lines[std::size_t(j - 1)];
                const int row = base + L::pbFirstLineRow + (j - 1) % Ln;
                ws.Cells(row, L::pcSummary).setValue(l.summary);
                ws.Cells(row, L::pcAccount).setValue(l.name);
                ws.Cells(row, L::pcDebit).setValue(l.debit);
                ws.Cells(row, L::pcCredit).setValue(l.credit);
                if (kind == Kind::Foreign) {
                    if (nonZero(l.foreignDebit)) ws.Cells(row, L::pcQuantity).setValue(l.foreignDebit);
                    else if (nonZero(l.foreignCredit)) ws.Cells(row, L::pcQuantity).setValue(l.foreignCredit);
                } else if (kind == Kind::Quantity) {
                    ui::tryStep([&] {
                        const CellValue& q = nonZero(l.quantityDebit) ? l.quantityDebit : l.quantityCredit;
                        if (!nonZero(q)) return;
                        ws.Cells(row, L::pcQuantity).setValue(CellValue::text(joinText(q) + s.units.value(l.codeKey) + QStringLiteral("*") +
                                                                              joinText(l.unitPrice)));
                    });
                }
                if (plan.size() > 1) {
                    debit += amountOf(l.debit);
                    credit += amountOf(l.credit);
                }
            }
            if (block.totalsThrough > 0) {
                ws.Cells(totals, L::pcDebit).setValue(debit.toDouble());
                ws.Cells(totals, L::pcCredit).setValue(credit.toDouble());
            }
        }
    }
    return b;
}

void finishSheet(sheet::Worksheet& ws, int blocks, int blockRows, int templateRows, bool hideBrandMark,
                 bool breakEveryBlock) {
    if (blocks < 1) throw sheet::SheetError(QStringLiteral("没有要打印的凭证"));
    if (hideBrandMark)
        ui::tryStep([&] { ws.AllCells().Replace(L::kBrandMark, QString(), sheet::xlPart, sheet::xlByRows, false); });
    const int last = blocks * blockRows;
    ws.PageSetup().setPrintArea(ws.RangeOf(ws.Cells(1, 1), ws.Cells(last, L::pcCredit)).Address());
    if (breakEveryBlock) {
        ws.PageSetup().clearHPageBreaks();
        for (int x = 1; x <= blocks; ++x) ws.PageSetup().addHPageBreak(blockRows * x + 1);
    }
    if (last < templateRows) ws.RowsRange(last + 1, templateRows).Delete();
}

int fillPrintSheet(sheet::Worksheet& ws, const std::vector<PrintVoucher>& vouchers, const BlockSetup& setup,
                   bool hideBrandMark, bool breakEveryBlock) {
    // measured before the blocks grow: the rows below the blocks written go
    const int rows = std::max(L::kPrintTemplateLastRow, ws.UsedRange().area().r2);
    extendBlocks(ws, setup.blockRows, rows, blocksNeeded(vouchers, setup.lineRows));
    const int blocks = writeVouchers(ws, vouchers, setup);
    finishSheet(ws, blocks, setup.blockRows, rows, hideBrandMark, breakEveryBlock);
    return blocks;
}

bool brandMarkHidden(sheet::Workbook& book) {
    double d = 0;
    return readers::cellNumber(app::settings::setting(book, app::settings::HideBrandMark), &d) && d == 1;
}

} // namespace vouchers::print
