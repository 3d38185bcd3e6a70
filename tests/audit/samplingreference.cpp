/*
 * Turns the ledger sheet into its own sample, editing it in place so that the sampled lines end up
 * from row 2 down. The sheet is first cut to six columns, then given count rows below the lines
 * and sort columns beside them. Each side marks its lines in column I, and the unmarked lines are
 * deleted. What remains is thinned further, given a direction and a voucher key, and sorted. The
 * steps share the row bound R and the current column positions, which deletions and insertions
 * change, so their order is part of the result.
 */
#include "samplingreference.h"

#include "audit/sampling.h"
#include "platform/sheet/model.h"
#include "platform/vb/vb.h"

#include <cmath>

namespace audittest {

using sheet::CellValue;
using sheet::Worksheet;

namespace {

// A cell holding the number 0 is not blank, which matters where a debit of 0 decides the
// direction.
bool blank(const CellValue& v) { return v.isEmpty() || (v.isText() && v.asText().isEmpty()); }

// Numbers are written with up to 15 significant digits, so 12 reads as 12 with no decimals; values
// that are neither text nor number give an empty string.
QString text(const CellValue& v) {
    if (v.isText()) return v.asText();
    if (v.isNumber()) return QString::number(v.asNumber(), 'g', 15);
    return QString();
}

// Asking for visible cells throws when the filter hides the whole range, and that must count as
// nothing to delete.
void deleteVisibleRows(const sheet::Range& r) {
    try {
        r.SpecialCells(sheet::xlCellTypeVisible).EntireRow().Delete();
    } catch (const sheet::SheetError&) {
        // nothing visible
    }
}

} // namespace

void referenceSample(sheet::Workbook& wb, const audit::SampleRequest& request, audit::RandomSource& random) {
    Worksheet* ws = wb.findSheet(QStringLiteral("明细账"));
    if (!ws) return;
    // Recalculates before each read, since the count row and the sort columns are formulas over
    // cells that earlier steps moved or deleted.
    auto cell = [&](int r, int c) {
        ws->Calculate();
        return ws->Cells(r, c).Value();
    };
    auto range = [&](int r1, int c1, int r2, int c2) { return ws->RangeOf(ws->Cells(r1, c1), ws->Cells(r2, c2)); };
    if (blank(cell(6, 3)) && blank(cell(7, 3)) && blank(cell(8, 3))) return;
    // 3: reshape
    ws->RangeA1(QStringLiteral("5:5")).EntireRow().Delete();
    // Row 5 has to go first: deleting rows 1 to 3 before it would shift it. The captions of row 4
    // end in row 1 and old row 6 in row 2.
    ws->RangeA1(QStringLiteral("1:3")).EntireRow().Delete();
    ws->RangeA1(QStringLiteral("J:K")).EntireColumn().Delete();
    ws->RangeA1(QStringLiteral("G:H")).EntireColumn().Delete();
    ws->RangeA1(QStringLiteral("B:B")).EntireColumn().Delete();
    ws->RangeA1(QStringLiteral("F:F")).Cut();
    ws->RangeA1(QStringLiteral("D:D")).Insert(sheet::xlShiftToRight);
    // 4: the row bound
    int R = ws->UsedRange().RowsCount();
    // Looks for the last line with something in column A, but no higher than row 10; if none is
    // found, R stays at the used row count.
    for (int i = R; i >= 10; --i)
        if (!blank(cell(i, 1))) {
            R = i;
            break;
        }
    // 5: rows without a voucher number
    range(1, 1, R, 6).AutoFilter(2, QString());
    // R is not lowered after this deletion, so the ranges below may end in blank rows and the
    // totals still go under them.
    deleteVisibleRows(range(2, 1, R, 6));
    ws->ShowAllData();
    // 6: counts and totals
    for (int c = 5; c <= 8; ++c)
        ws->Cells(R + 2, c).setFormulaR1C1(QStringLiteral("=COUNTIF(R[-%1]C:R[-2]C,\">0\")+COUNTIF(R[-%1]C:R[-2]C,\"<0\")").arg(R));
    // With R = 20 the sums stand in row 21 and the counts in row 22, both covering rows 2 to 20.
    for (int c = 5; c <= 6; ++c) ws->Cells(R + 1, c).setFormulaR1C1(QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(R - 1));
    // 7: headers and absolute values
    ws->RangeA1(QStringLiteral("K1")).setValue(CellValue::text(QStringLiteral("借方绝对值")));
    ws->RangeA1(QStringLiteral("L1")).setValue(CellValue::text(QStringLiteral("贷方绝对值")));
    ws->RangeA1(QStringLiteral("G1")).setValue(CellValue::text(QStringLiteral("借方必抽项")));
    ws->RangeA1(QStringLiteral("H1")).setValue(CellValue::text(QStringLiteral("贷方必抽项")));
    ws->RangeA1(QStringLiteral("I1")).setValue(CellValue::text(QStringLiteral("随机项标记")));
    range(2, 11, R, 12).setFormulaR1C1(QStringLiteral("=-ABS(RC[-6])"));
    // 8, 9: the sides
    auto side = [&](bool credit) {
        // The number of nonzero amounts on this side. The count row lies below the sorted range,
        // so sorting leaves it in place.
        const int m = int(cell(R + 2, credit ? 6 : 5).asNumber());
        if ((credit ? request.skipCredit : request.skipDebit) || m == 0) return;
        // The keys are negated absolute amounts, so an ascending sort puts the largest first and
        // zero or blank amounts last: the side's m lines fill rows 2 to m + 1.
        range(2, 1, R, 12).Sort({sheet::SortKey(credit ? 12 : 11), sheet::SortKey(credit ? 8 : 7)}, sheet::xlNo);
        if (m <= 6) {
            for (int i = 2; i <= m + 1; ++i) ws->Cells(i, 9).setValue(1.0);
            return;
        }
        const int n = audit::mustSampleCount(m);
        for (int i = 2; i <= n + 1; ++i) ws->Cells(i, 9).setValue(1.0);
        // At most as many draws as there are lines left after the n largest.
        const int draws = std::min(n, m - n);
        for (int i = 0; i < draws; ++i) {
            // For a draw from 0 up to but not including 1, k lies in rows n + 2 to m + 1. With m =
            // 20, n = 5 and 0.5, floor(7.5) + 7 gives row 14. A row drawn twice is marked once, so
            // fewer lines may result.
            const int k = int(std::floor(double(m - n) * random.next())) + n + 2;
            ws->Cells(k, 9).setValue(1.0);
        }
    };
    // Credit goes first because both sides draw from the same random source; swapping them would
    // hand each side other numbers. The credit marks move with their rows in the debit sort.
    side(true);
    side(false);
    // 10: the marked lines stay
    ws->setAutoFilterMode(false);
    // The criterion shows cells with no mark, so the visible rows deleted next are the unsampled
    // ones. The deletion stops at R and spares the count rows.
    range(1, 1, R + 100, 9).AutoFilter(9, QStringLiteral("="));
    deleteVisibleRows(range(2, 1, R, 9));
    ws->ShowAllData();
    // 11: one cash line, the lowest
    int cash = 0;
    for (int i = R; i >= 2; --i) {
        const QString s = text(cell(i, 3));
        if (s.contains(QStringLiteral("支现")) || s.contains(QStringLiteral("取现")) || s.contains(QStringLiteral("提现")) ||
            s.contains(QStringLiteral("存现")) || s.contains(QStringLiteral("支取现金"))) {
            ++cash;
            // Walking upwards keeps the row numbers still to be visited valid after a deletion.
            if (cash > 1) ws->Cells(i, 1).EntireRow().Delete();
        }
    }
    // 12: the bound
    auto bound = [&] {
        int r = ws->UsedRange().RowsCount();
        for (int i = r; i >= 2; --i)
            if (!blank(cell(i, 1))) return i;
        // Reached when column A is blank from row 2 down.
        return r;
    };
    R = bound();
    // 13: direction
    ws->RangeA1(QStringLiteral("C:C")).setColumnWidth(30.33);
    ws->RangeA1(QStringLiteral("D:D")).EntireColumn().Insert(sheet::xlShiftToRight, sheet::xlFormatFromLeftOrAbove);
    ws->RangeA1(QStringLiteral("D:D")).setColumnWidth(9.78);
    ws->RangeA1(QStringLiteral("D1")).setValue(CellValue::text(QStringLiteral("DR/CR")));
    for (int i = 2; i <= R; ++i) {
        if (!blank(cell(i, 6))) {
            ws->Cells(i, 4).setValue(CellValue::text(QStringLiteral("借")));
        } else {
            ws->Cells(i, 4).setValue(CellValue::text(QStringLiteral("贷")));
            // F then holds the amount of either side, so the threshold step reads a single column.
            ws->Cells(i, 6).setValue(cell(i, 7));
        }
    }
    // 14: threshold
    for (int i = R; i >= 2; --i) {
        const CellValue f = cell(i, 6);
        // Zero and negative amounts stay whatever their size: with a threshold of 150, 149.99 goes
        // while 150 and -20 remain.
        if (f.isNumber() && f.asNumber() > 0 && f.asNumber() < request.threshold) ws->Cells(i, 1).EntireRow().Delete();
    }
    // 15
    R = bound();
    ws->setAutoFilterMode(false);
    // 16: voucher-number key
    for (int i = 2; i <= R; ++i) {
        if (blank(cell(i, 2))) continue;
        QString b = text(cell(i, 2));
        if (b.contains(QLatin1Char(' '))) {
            // Keeps the number after the first space, so 记 12 becomes 12; b is read again because
            // the hyphen test works on the new value.
            ws->Cells(i, 2).setValue(CellValue::number(vb::Val(b.mid(b.indexOf(QLatin1Char(' ')) + 1))));
            b = text(cell(i, 2));
        }
        // The key is the number after the first hyphen, so 记-3 sorts as 3 and 记-10 comes after
        // 记-9.
        if (b.contains(QLatin1Char('-'))) ws->Cells(i, 9).setValue(CellValue::number(vb::Val(b.mid(b.indexOf(QLatin1Char('-')) + 1))));
        else ws->Cells(i, 9).setValue(text(cell(i, 2)));
        // each replacement is put back as code puts a text: a number reads as one
        for (const char* w : {"记", "现", "银", "转", "字"}) ws->Cells(i, 9).setValue(text(cell(i, 9)).remove(QString::fromUtf8(w)));
    }
    // 17: final order
    if (R >= 2)
        range(2, 1, R, 12).Sort({sheet::SortKey(1, sheet::xlAscending, sheet::xlSortTextAsNumbers), sheet::SortKey(9)}, sheet::xlNo);
}

} // namespace audittest
