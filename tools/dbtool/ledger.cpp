/*
 * Builds the ledger of one account over a span of years and saves it as a new workbook.
 * ledgerCommand settles format, type, years and the optional item, then calls the three-column or
 * the quantity builder, and writeSheet lays the result on the sheet and formats it for paper. The
 * header lists, the column numbers passed to writeSheet and the grid's cell positions must agree,
 * so a moved column has to move in all of them. Usage errors give 2 and refusals 1, both before a
 * workbook is created.
 */
#include "tools/dbtool/ledger.h"

#include "database/books/ledgerdb.h"
#include "database/store/schema.h"
#include "database/store/settings.h"
#include "database/vouchers/itemcheck.h"
#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "platform/vb/vb.h"
#include "sheetlayout/fitnumbers.h"
#include "sheetlayout/ledgerpage.h"
#include "tools/cli/outputs.h"

#include <QRegularExpression>
#include <cstdio>

namespace dbtool {

namespace {

using namespace dbbooks;

int usage() {
    std::fprintf(stderr, "用法：dbtool ledger 账套文件 科目代码 格式(1|2) 类型(明细账|总账) 年度(all|2024|2023-2024) 输出文件.xlsx "
                         "[--item 项目代码]\n");
    return 2;
}

int refuse(const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

// Sheet columns count from 1, so debit, credit and balance stand in 5, 6 and 8, the amount columns
// ledgerCommand passes.
const QStringList kHeaders1{QStringLiteral("年 月"), QStringLiteral("日"), QStringLiteral("凭证号"), QStringLiteral("摘    要"),
                            QStringLiteral("借   方"), QStringLiteral("贷   方"), QStringLiteral("方向"), QStringLiteral("余   额")};
// Quantity and price pairs stand in columns 5 and 6, 8 and 9, 12 and 13, the amounts in 7, 10 and
// 14. The order must match the cells quantitySheetCells returns.
const QStringList kHeaders2{QStringLiteral("年 月"), QStringLiteral("日"),   QStringLiteral("凭证号"),   QStringLiteral("摘    要"),
                            QStringLiteral("数量"),  QStringLiteral("单价"), QStringLiteral("借方金额"), QStringLiteral("数量"),
                            QStringLiteral("单价"),  QStringLiteral("贷方金额"), QStringLiteral("方向"),  QStringLiteral("数量"),
                            QStringLiteral("单价"),  QStringLiteral("余    额")};

// Writes the caption lines, the header and the grid's rows (without the filler rows and the
// row numbers), amounts as numbers; the quantity ledger's rows as their cells, quantities and
// prices in their own format.
void writeSheet(sheet::Worksheet* ws, const QStringList& captions, const QStringList& headers, const LedgerGrid& grid,
                int dataRows, const std::vector<int>& amountCols, const std::vector<QuantityRow>* quantities = nullptr) {
    // The header row comes right after the captions: one caption puts it in row 2 and the first
    // data row in 3, two captions shift both down by one.
    const int top = int(captions.size()) + 1;
    // Values are collected in one block, counted from 1, and put on the sheet in a single call
    // further down.
    sheet::Block b(top + dataRows, int(headers.size()));
    for (int i = 0; i < captions.size(); ++i) b(i + 1, 1) = sheet::CellValue::text(captions[i]);
    for (int c = 0; c < headers.size(); ++c) b(top, c + 1) = sheet::CellValue::text(headers[c]);
    for (int r = 0; r < dataRows; ++r) {
        if (quantities) {
            // These cells already carry their types, so the grid is not read when quantities are
            // given.
            const std::vector<sheet::CellValue> cells = quantitySheetCells((*quantities)[std::size_t(r)]);
            for (int c = 1; c <= int(cells.size()); ++c) b(top + r + 1, c) = cells[std::size_t(c - 1)];
            continue;
        }
        const QStringList& cells = grid.rows[std::size_t(r)];
        // Cell 0 of a grid row is its row number. Starting at 1 skips it and makes the grid index
        // equal to the sheet column.
        for (int c = 1; c < cells.size(); ++c) {
            // Left blank on the sheet; converted, an empty amount would show as 0.
            if (cells[c].isEmpty()) continue;
            // the day a number, as the workbook's ledgers hold it
            const bool number = c == 2 || std::find(amountCols.begin(), amountCols.end(), c) != amountCols.end();
            b(top + r + 1, c) = number ? sheet::CellValue::number(QString(cells[c]).remove(QLatin1Char(',')).toDouble())
                                       : sheet::CellValue::text(cells[c]);
        }
    }
    ws->RangeOf(ws->Cells(1, 1), ws->Cells(b.rows(), b.cols())).setValues(b);
    // With no data rows top + dataRows would lie above the first data row, so the range is kept at
    // one row at least.
    const int last = std::max(top + 1, top + dataRows);
    for (int c : amountCols) ws->RangeOf(ws->Cells(top + 1, c), ws->Cells(last, c)).setNumberFormat(kAmountCellFormat);
    if (quantities)
        for (int c : {5, 6, 8, 9, 12, 13}) ws->RangeOf(ws->Cells(top + 1, c), ws->Cells(last, c)).setNumberFormat(kQuantityCellFormat);
    // the date, number and summary columns as wide as the workbook ledger's; a summary wider
    // than its column wraps in a taller row, and an amount wider than its column prints whole,
    // smaller
    const double widths[] = {9, 4, 9, 32};
    for (int c = 1; c <= 4; ++c) ws->Columns(c).setColumnWidth(widths[c - 1]);
    // Without data rows the area would end above its start, so the fitting is skipped.
    if (dataRows > 0) layout::fitTexts(*ws, {top + 1, 1, top + dataRows, int(headers.size())});
    layout::fitNumbers(*ws);
    // on paper as the workbook's ledgers print, the account's lines and the column headings on
    // every page, and the captions (the account's full name) whole within the page's width
    layout::ledgerPageSetup(*ws, headers.size() > 8 ? sheet::xlLandscape : sheet::xlPortrait, QStringLiteral("$1:$%1").arg(top));
    for (int i = 0; i < captions.size(); ++i) layout::fitCaption(*ws, i + 1, 1, int(headers.size()));
}

} // namespace

int ledgerCommand(const QStringList& args) {
    if (args.isEmpty() || args[0] != QLatin1String("ledger")) return -1;
    // Either seven words, or nine with --item in the eighth place; the indexes used below depend
    // on this.
    if (args.size() != 7 && !(args.size() == 9 && args[7] == QLatin1String("--item"))) return usage();
    const QString file = args[1], code = args[2], type = args[4], out = args[6];
    // Anything but 1 or 2 becomes 0, which the next test rejects. The general ledger exists in
    // format 1 alone.
    const int format = args[3] == QLatin1String("1") ? 1 : args[3] == QLatin1String("2") ? 2 : 0;
    const bool general = type == QStringLiteral("总账");
    if (!format || (!general && type != QStringLiteral("明细账")) || (general && format == 2)) return usage();
    // Group 2 is the first year and group 3 the second. For all both are empty, for 2024 only
    // group 3 is.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(all|(\\d{4})(?:-(\\d{4}))?)$")).match(args[5]);
    if (!m.hasMatch()) return usage();
    if (format == 2 && args.size() == 9) return usage();
    if (!buildableCode(code)) return refuse(QStringLiteral("科目代码“%1”不是数字，没有生成明细账，未写出 %2。").arg(code, out));

    store::AccountSetSettings settings;
    store::LoadAccountSetSettings(file, settings);
    YearSpan years;
    // The word all takes the span from the first to the last voucher year in the settings. A
    // single year starts and ends the span, and a reversed one such as 2024-2023 is a usage error.
    if (m.captured(2).isEmpty()) {
        years = {settings.firstVoucherYear, settings.lastVoucherYear};
    } else {
        years.start = m.captured(2).toInt();
        years.end = m.captured(3).isEmpty() ? years.start : m.captured(3).toInt();
        if (years.start > years.end) return usage();
    }

    db::Connection c(file, store::accountSetRequirements());
    LedgerItem item;
    if (args.size() == 9) {
        const LedgerAccount account = readLedgerAccount(c, code);
        const int category = account.auxCategoryDigit();
        // A category digit below 1 marks an account that keeps no auxiliary items, so there is
        // nothing to select by.
        if (category < 1) return refuse(QStringLiteral("科目 %1 不是辅助核算科目，不能按项目生成明细账，未写出 %2。").arg(code, out));
        // the items the account keeps, as the balance table lists them: its category's and those
        // marked for both sides, listed under their own category
        const QString wanted = args[8].trimmed();
        // The digit is passed as a character, category 3 as '3'. A Group fault still counts as
        // kept, which lets in the items listed under another category.
        const accounting::ItemFault fault = dbvouchers::readAuxItems(c).judge(QChar(u'0' + category), wanted);
        const bool kept = fault == accounting::ItemFault::None || fault == accounting::ItemFault::Group;
        // The list is asked for by the first digit of the wanted code, not by the account's
        // category, since an item marked for both sides stands under its own. A code that is not
        // kept gets an empty list.
        const QStringList lines = kept ? itemPickerLines(c, int(vb::Val(wanted.left(1))), QString()) : QStringList();
        int index = -1;
        // Stops at the first line with the wanted code. An index still at -1 covers both an item
        // not kept and one not listed.
        for (int i = 0; i < lines.size() && index < 0; ++i)
            if (codeOfLine(lines[i]) == wanted) index = i;
        if (index < 0) return refuse(QStringLiteral("项目 %1 不在科目 %2 的辅助核算项目中，未写出 %3。").arg(args[8], code, out));
        item = itemOfLine(lines, index);
    }

    sheet::Application app;
    sheet::Workbook* wb = app.Add();
    sheet::Worksheet* ws = wb->Sheets(1);
    if (format == 1) {
        const ThreeColumnLedger l = *buildThreeColumnLedger(c, code, years, item);
        const LedgerGrid g = threeColumnGrid(l.rows, general);
        // The general ledger takes the grid's rows without the last one. The detail ledger counts
        // the ledger's own rows, which leaves out the filler rows the grid adds after them.
        const int rows = general ? int(g.rows.size()) - 1 : int(l.rows.size());
        ws->setName(QStringLiteral("明细账"));
        writeSheet(ws, {ledgerCaption(l.account, item)}, kHeaders1, g, rows, {5, 6, 8});
    } else {
        // This format has two captions, title and unit, so its headings stand in row 3. The
        // ledger's rows are passed by pointer and must outlive the call, as l does.
        const QuantityLedger l = *buildQuantityLedger(c, code, years);
        ws->setName(QStringLiteral("数量金额明细账"));
        writeSheet(ws, {QStringLiteral("科目名称： ") + l.account.title(), QStringLiteral("数量单位： ") + l.account.unit}, kHeaders2,
                   quantityGrid(l.rows), int(l.rows.size()), {7, 10, 14}, &l.rows);
    }
    cli::saveAs(*wb, out);
    std::printf("已保存：%s\n", qPrintable(out));
    return 0;
}

} // namespace dbtool
