/*
 * Builds the detail ledger of one auxiliary item across all accounts. buildItemLedger checks the
 * sheets and reads their columns, itemLines picks the item's openings and voucher lines and has
 * accounting::ledgerRows compute balances and totals, layoutItemLedger cuts the result to the
 * chosen years and shapes it as a block with captions, and writeItemSheet puts that into a staged
 * copy of the template. Reading and calculating finish before the staged copy is made, and the
 * commit comes last. Problems found on the way throw ui::CommandStop, which ends up in the
 * result's stop.
 */
#include "workbook/ledgers/auxledger.h"

#include "workbook/ledgers/builder.h"
#include "workbook/ledgers/finish.h"

#include "accounting/auxitems.h"
#include "accounting/ledger.h"
#include "common/amount.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/fitnumbers.h"
#include "sheetlayout/layout.h"
#include "workbook/ledgers/sheetlayout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/chart.h"
#include "sheetlayout/readers/vouchers.h"

#include <cmath>
#include <optional>

namespace ledgers {

using common::Amount;
using sheet::CellValue;
namespace L = ::layout;

// The ten blanks are the separator lineSeparator puts between code and name in an item's list
// line; the heading shows two instead.
QString itemHeading(const QString& itemText) {
    QString s = itemText;
    return s.replace(QString(10, QLatin1Char(' ')), QStringLiteral("  "));
}

std::vector<int> itemVoucherColumns() {
    return {L::vcDate, L::vcNumber, L::vcSummary, L::vcCode, L::vcName, L::vcDebit, L::vcCredit, L::vcItem};
}

namespace {

// kPrintRows is the least number of rows in the print area; kColumns is the width of the block,
// the pasted formats and the print area.
constexpr int kPrintRows = 21, kColumns = 10;
constexpr int kTemplateAccountColumn = 11;   // K of the template goes; I and J become the account columns
constexpr int kAccountCodeColumn = 9, kAccountNameColumn = 10;   // I, J of the whole span

[[noreturn]] void stop(const QString& message) { throw ui::CommandStop(message); }

// The balance of an item that spans accounts stands on the side it falls on, as a figure
// without its sign.
void putBalance(LedgerLine& l, const accounting::LedgerRow& w) {
    // A balance of -250 is written as 250, so the side text in column 7 is what tells the reader
    // its direction.
    l.set(7, CellValue::text(w.side));
    l.set(8, CellValue::number((w.balance < Amount() ? -w.balance : w.balance).toDouble()));
}

// A line of the item as read.
struct ItemLine {
    // row leads back to the voucher cells that are copied unchanged into the ledger. An empty
    // optional is a blank amount cell, which stays blank in the ledger, while a typed 0 is shown
    // as 0.
    int row = 0, day = 0;
    std::optional<double> dr, cr;
};

// Appends one entry to values and one to days and returns the matching ItemLine, which the caller
// appends to its own vector. The three must stay parallel, since they are sorted together and
// later addressed by one index.
ItemLine readLine(const readers::SheetColumns& v, int r, std::vector<accounting::LedgerLineValue>& values,
                  std::vector<int>& days) {
    vb::DateValue date;
    // A date that cannot be read surfaces as an exception here and is turned into a stop that
    // names the cell.
    try {
        date = layout::cellDate(v.at(r, L::vcDate), v.isDate(r, L::vcDate), QString());
    } catch (const std::exception&) {
        stop(readers::badCellMessage(v, {r, L::vcDate}));
    }
    auto read = [&](int col) -> std::optional<double> {
        const CellValue& c = v.at(r, col);
        if (layout::isBlank(c)) return std::nullopt;
        double d = 0;
        // a text amount stops the build like in every ledger, rather than being left out of the sums
        if (!readers::voucherNumber(c, &d))
            stop(readers::badCellMessage(v, {r, col}));
        return d;
    };
    ItemLine l;
    l.row = r;
    l.day = vb::Day(date);
    l.dr = read(L::vcDebit);
    l.cr = read(L::vcCredit);
    // the line's account by the reports' rule: they stop on a code that names none, so does this
    const accounting::LineCode code = accounting::lineCode(readers::codeText(v.at(r, L::vcCode)));
    // Whether a code is refused also depends on the line carrying an amount other than 0 on either
    // side, so the amounts have to be read first.
    if (code.refused(l.dr.value_or(0) != 0 || l.cr.value_or(0) != 0))
        stop(code.kind == accounting::LineCode::Kind::Invalid ? readers::badCellMessage(v, {r, L::vcCode})
                                                              : readers::unknownAccountMessage(v, r));
    const int year = vb::Year(date), month = vb::Month(date);
    // Blank amounts count as 0 in the sums; the ItemLine keeps the difference for display.
    values.push_back({periodKey(year, month), year, Amount::of(l.dr.value_or(0)), Amount::of(l.cr.value_or(0))});
    days.push_back(accounting::dayKey(year, month, l.day));
    return l;
}

// The rows of the walk as the item ledger's lines: any earlier line closes its month, also
// one with an empty voucher number; the opening row does not.
std::vector<LedgerLine> itemRows(const readers::SheetColumns& v, const std::vector<ItemLine>& read,
                                 const std::vector<accounting::LedgerRow>& rows) {
    std::vector<LedgerLine> lines;
    lines.reserve(rows.size());
    // w.line is an index into read, so read must be in the same order as the values that
    // ledgerRows was given.
    for (const accounting::LedgerRow& w : rows) {
        LedgerLine l;
        l.set(1, CellValue::text(w.period));
        switch (w.kind) {
        case accounting::LedgerRowKind::Opening:
            l.kind = RowKind::Opening;
            // The opening has no voucher line to take a day from and is shown on day 1.
            l.set(2, CellValue::number(1));
            l.set(4, CellValue::text(openingLabel()));
            break;
        case accounting::LedgerRowKind::Line: {
            const ItemLine& i = read[std::size_t(w.line)];
            l.kind = RowKind::Detail;
            l.set(2, CellValue::number(i.day));
            l.set(3, v.at(i.row, L::vcNumber));
            l.set(4, v.at(i.row, L::vcSummary));
            l.set(5, i.dr ? CellValue::number(*i.dr) : CellValue());
            l.set(6, i.cr ? CellValue::number(*i.cr) : CellValue());
            // the account as the line is read: its code without the blanks around it
            const CellValue code = v.at(i.row, L::vcCode);
            l.set(9, code.isText() ? CellValue::text(code.asText().trimmed()) : code);
            l.set(10, v.at(i.row, L::vcName));
            break;
        }
        case accounting::LedgerRowKind::MonthTotal:
        case accounting::LedgerRowKind::YearTotal: {
            // Both totals differ just in kind and label; their debit and credit come ready from
            // the walk. Columns 2 and 3, day and voucher number, stay empty.
            const bool month = w.kind == accounting::LedgerRowKind::MonthTotal;
            l.kind = month ? RowKind::MonthTotal : RowKind::YearTotal;
            l.set(4, CellValue::text(month ? monthLabel() : yearLabel()));
            l.set(5, CellValue::number(w.debit.toDouble()));
            l.set(6, CellValue::number(w.credit.toDouble()));
            break;
        }
        }
        // Outside the switch because openings, lines and totals alike show the balance reached at
        // that row.
        putBalance(l, w);
        lines.push_back(std::move(l));
    }
    return lines;
}

} // namespace

std::vector<LedgerLine> itemLines(const readers::SheetColumns& vouchers, const readers::SheetColumns& itemOpenings,
                                  const QString& itemCode, int startYear, readers::LineSpan* span) {
    // Matching is by leading characters: with item code 12, an item 1203 is cut to 12 and taken,
    // 1302 is cut to 13 and left out, and 1 is too short to compare.
    const int n = int(itemCode.size());
    const double want = codeValue(itemCode);
    // an item takes in its sub-items, in the openings as in the lines
    auto takes = [&](const CellValue& v) {
        const QString item = accounting::lineItemCode(readers::codeText(v));
        return !item.isEmpty() && item.size() >= n && codeValue(item.left(n)) == want;
    };
    Amount opening;
    // The openings end at the first empty account cell; rows of other items in between are passed
    // over.
    for (int r = L::kFirstDataRow; r <= itemOpenings.rows(); ++r) {
        if (layout::isBlank(itemOpenings.at(r, readers::ioAccount))) break;
        if (takes(itemOpenings.at(r, readers::ioItem))) opening += itemOpeningNet(itemOpenings, r);
    }
    // the item's openings of 项目核算科目期初余额表 open the ledger when they do not net to 0
    accounting::LedgerRequest request;
    request.sides = accounting::BalanceSides::Sign;
    request.opening.balance = opening;
    request.opening.row = !opening.isZero();
    // The sign of the net picks the side: -300 opens on 贷, 300 on 借, and 0 gives 平 with no opening
    // row.
    request.opening.side = opening.isZero() ? QStringLiteral("平") : opening < Amount() ? QStringLiteral("贷") : QStringLiteral("借");
    std::vector<ItemLine> read;
    std::vector<accounting::LedgerLineValue> values;
    std::vector<int> days;
    readers::LineSpan own;
    // A caller may pass no span, but the opening period below needs one, so a local one stands in.
    if (!span) span = &own;
    // span sees each voucher row before the item test, so it covers the whole voucher table and
    // not just this item's lines. Rows without a matching item do not end the loop.
    for (int r = L::kFirstDataRow; r <= vouchers.rows(); ++r) {
        span->see(vouchers, r);
        if (takes(vouchers.at(r, L::vcItem))) read.push_back(readLine(vouchers, r, values, days));
    }
    // in date order, a voucher typed after later ones at its date
    accounting::putInLedgerOrder(days, read, values);
    // Must follow the voucher loop: the span is complete only then.
    request.opening.period = openingPeriod(*span, startYear);
    return itemRows(vouchers, read, accounting::ledgerRows(request, values));
}

// Expects lines already computed over the full data: years are cut out here, after the balances
// were carried through, so a later start year keeps the balances brought forward to it.
ItemLedgerSheet layoutItemLedger(const std::vector<LedgerLine>& all, const QString& itemText, const OutputRequest& r) {
    ItemLedgerSheet s;
    const bool whole = wholeSpan(r);
    std::vector<LedgerLine> chosen;
    const std::vector<LedgerLine>* lines = &all;
    if (!whole) {
        // chosen is declared outside this branch because lines points into it until the block is
        // filled.
        chosen = chosenYears(all, r.startYear, r.endYear);
        lines = &chosen;
    }
    s.accountColumns = whole;
    s.entries = int(lines->size());
    // One row more than the entries: three lines give a block of 4 by 10 whose last row stays
    // empty. With no lines there is still one row to write.
    s.block = sheet::Block(s.entries + 1, kColumns);
    for (int i = 0; i < s.entries; ++i)
        for (int c = 1; c <= kColumns; ++c) s.block(i + 1, c) = (*lines)[std::size_t(i)].field(c);
    s.unit = QStringLiteral("核算单位： ") + r.unitName;
    s.item = QStringLiteral("辅助核算项目名称：    ") + itemHeading(itemText);
    s.period = periodText(r);
    s.year = QString::number(whole ? r.firstVoucherYear : r.startYear) + QStringLiteral("年");
    return s;
}

namespace {

void writeItemSheet(sheet::Application& a, sheet::Worksheet& ws, const ItemLedgerSheet& s) {
    // The caller's Restore turns the screen back on if a write below throws before the end of this
    // function.
    a.ScreenUpdating = false;
    const int last = s.lastRow();
    ws.Cells(kFirstEntryRow, 1).Resize(s.block.rows(), kColumns).setValues(s.block);
    ws.RangeA1(kTitleCell).setValue(CellValue::text(kItemLedgerTitle));
    ws.RangeA1(kUnitCell).setValue(CellValue::text(s.unit));
    ws.RangeA1(kAccountCell).setValue(CellValue::text(s.item));
    ws.RangeA1(kPeriodCell).setValue(CellValue::text(s.period));
    fitHeading(ws, kPeriodCell);
    ws.RangeA1(kYearCell).setValue(CellValue::text(s.year));
    if (s.accountColumns) {
        ui::tryStep([&] {
            // Without entries there are no code cells, and the range would run upwards from the
            // first entry row into the headings.
            if (last >= kFirstEntryRow) {
                const sheet::Range codes = ws.RangeOf(ws.Cells(kFirstEntryRow, kAccountCodeColumn), ws.Cells(last, kAccountCodeColumn));
                codes.setNumberFormatLocal(QStringLiteral("0_ "));
                codes.setHorizontalAlignment(sheet::xlHAlignCenter);
                codes.setVerticalAlignment(sheet::xlVAlignCenter);
            }
            ws.Cells(1, kAccountCodeColumn).EntireColumn().setColumnWidth(14);
            ws.Cells(1, kAccountNameColumn).EntireColumn().setColumnWidth(32.78);
            // Each of the two headings spans two rows; the text is set after the merge, into the
            // upper cell.
            for (int c : {kAccountCodeColumn, kAccountNameColumn}) {
                const sheet::Range h = ws.RangeOf(ws.Cells(kHeadingRow, c), ws.Cells(kHeadingRow + 1, c));
                h.setHorizontalAlignment(sheet::xlHAlignCenter);
                h.setVerticalAlignment(sheet::xlVAlignCenter);
                h.Merge();
            }
            ws.Cells(kHeadingRow, kAccountCodeColumn).setValue(CellValue::text(QStringLiteral("所属科目代码")));
            ws.Cells(kHeadingRow, kAccountNameColumn).setValue(CellValue::text(QStringLiteral("所属科目名称")));
        });
    }
    // Rows up to kLastTemplateRow keep the template's own formats. Longer ledgers take the model
    // row's formats down to two rows past the last entry; pasting formats leaves the values
    // written above untouched.
    if (last > kLastTemplateRow) {
        ws.RangeOf(ws.Cells(kModelRow, 1), ws.Cells(kModelRow, kColumns)).Copy();
        ws.RangeOf(ws.Cells(kLastTemplateRow + 1, 1), ws.Cells(last + 2, kColumns))
            .PasteSpecial(sheet::xlPasteFormats, sheet::xlPasteSpecialOperationNone, false, false);
        a.CutCopyMode = 0;
    }
    ui::tryStep([&] {
        // Column D is fixed and the row moves, so a label in field 4 colours its whole row from A
        // to J. The formula is written for row 6 and has to agree with the first row of the range.
        // std::max keeps the range at one row when there are no entries.
        const int i = ws.addExpressionCondition(
            ws.RangeOf(ws.Cells(kFirstEntryRow, 1), ws.Cells(std::max(last, kFirstEntryRow), kColumns)),
            QStringLiteral("=OR($D6=\"%1\",$D6=\"%2\",$D6=\"%3\")=TRUE").arg(monthLabel(), yearLabel(), openingLabel()));
        ws.setConditionFirstPriority(i);
        ws.setConditionThemeFill(i, 9, 0.799981688894314);
    });
    a.ScreenUpdating = true;
    // A ledger ending at row 12 still prints rows 1 to 21, one ending at row 40 prints 1 to 40.
    ws.PageSetup().setPrintArea(ws.RangeOf(ws.Cells(1, 1), ws.Cells(std::max(last, kPrintRows), kColumns)).Address());
}

} // namespace

ItemLedgerBuild buildItemLedger(sheet::Workbook& wb, const ItemLedgerRequest& spec) {
    ItemLedgerBuild result;
    sheet::Application& xl = applicationOf(spec.application, wb);
    // Declared before the work starts, so its destructor resets the switches on each way out,
    // whether the ledger was written or a stop ended the build.
    struct Restore {
        sheet::Application& a;
        ~Restore() {
            a.DisplayAlerts = true;
            a.ScreenUpdating = true;
            a.CutCopyMode = 0;
        }
    } restore{xl};
    result.stop = ui::stopOf([&] {
        const QString& itemText = spec.itemLine;
        const QString code = accountCodeOf(itemText);
        if (code.isEmpty()) stop(QStringLiteral("    提示：请先在列表中选择一个辅助核算项目。"));
        // read and checked before the old ledger goes
        if (!wb.findSheet(kDetailTemplate))
            stop(QStringLiteral("    提示：当前账套文件中没有明细账的模板工作表【%1】，无法生成综合辅助核算明细账。").arg(kDetailTemplate) +
                 vb::vbCrLf() + QStringLiteral("    这是较早版本的excel数据文件，请在设置标签中升级数据文件后再生成明细账。"));
        sheet::Worksheet* voucherSheet = wb.findSheet(L::kVoucherSheet);
        if (!voucherSheet)
            stop(QStringLiteral("    提示：当前账套文件中找不到工作表【%1】，无法生成综合辅助核算明细账，请检查账套文件。").arg(L::kVoucherSheet));
        const readers::SheetColumns vouchers(*voucherSheet, itemVoucherColumns());
        sheet::Worksheet* openingSheet = wb.findSheet(L::kItemOpeningSheet);
        if (!openingSheet)
            stop(QStringLiteral("    提示：当前账套文件中找不到工作表【%1】，无法生成综合辅助核算明细账，请检查账套文件。").arg(L::kItemOpeningSheet));
        const readers::SheetColumns itemOpenings(*openingSheet, readers::itemOpeningColumns());
        // Set once the item, the template and both source sheets are there and their columns are
        // read; a stop before this point leaves it unset.
        result.checked = true;

        OutputRequest req;
        req.firstVoucherYear = spec.firstVoucherYear;
        req.lastVoucherYear = spec.lastVoucherYear;
        // A year of 0 means none was chosen and falls back to the voucher span.
        req.startYear = spec.startYear ? spec.startYear : req.firstVoucherYear;
        req.endYear = spec.endYear ? spec.endYear : req.lastVoucherYear;
        req.unitName = spec.unitName;
        readers::LineSpan span;
        // Fills span as well as the lines, which lastMonthOf needs in the next step.
        const std::vector<LedgerLine> lines = itemLines(vouchers, itemOpenings, code, req.startYear, &span);
        req.lastVoucherMonth = lastMonthOf(span, spec.lastVoucherYear, spec.lastVoucherMonth);
        // the item ledger is a detail ledger whatever the type label shows
        const ItemLedgerSheet out = layoutItemLedger(lines, itemText, req);
        // The two extra rows are those writeItemSheet formats below the last entry; they have to
        // fit on the sheet too.
        if (out.lastRow() + 2 > sheet::kMaxRows)
            stop(QStringLiteral("    提示：项目 %1 的综合辅助核算明细账有 %2 行，超出了工作表的最大行数，无法生成。请缩小年度范围后重新生成。")
                     .arg(code).arg(out.entries));

        // written into a copy of the template that replaces the old ledger only once every write
        // went through: a failed write keeps the previous ledger and the active sheet
        L::StagedOutput staged(wb, kDetailTemplate, kDetailSheet, L::Placement::BeforeActive);
        sheet::Worksheet* ws = staged.sheet();
        xl.DisplayAlerts = true;
        xl.ScreenUpdating = true;
        const QString notCopied = QStringLiteral("    提示：明细账模板【%1】未能复制，明细账没有生成。").arg(kDetailTemplate);
        if (!ws) stop(notCopied);
        // Column K is removed before anything is written, so whatever stands to its right has
        // moved left by the time the formats and print area are set.
        ws->deleteColumns(kTemplateAccountColumn, 1);
        writeItemSheet(xl, *ws, out);
        // an amount wider than its column prints whole, smaller; a summary or account name
        // wraps in its column
        L::fitNumbers(*ws);
        if (out.entries > 0) L::fitTexts(*ws, {kFirstEntryRow, 1, out.lastRow(), kColumns});
        // Until this succeeds the previous ledger is still in the workbook, and written stays
        // unset on failure.
        if (!staged.commit()) stop(notCopied);
        // Comes after the commit, so placing the cursor on the row below the last entry acts on
        // the ledger that stays.
        ui::tryStep([&] {
            ws->Activate();
            ws->Cells(out.lastRow() + 1, 1).Select();
        });
        result.written = true;
    });
    return result;
}

} // namespace ledgers
