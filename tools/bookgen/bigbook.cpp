/*
 * Generates account-set workbooks of a chosen size. writeWorkbookBook() lays a ready SystemBook
 * into a template's sheets. buildBigBook() goes that way when options.system is not negative, and
 * otherwise makes up a three-level chart and random two-line vouchers itself. openBigBook() builds
 * on it: the finished book is saved to a temporary file once per process and set of arguments, and
 * each call opens that file in the caller's application. Rows are gathered in Blocks, whose
 * indexes start at 1, and written from sheet row 3 down.
 */
#include "tools/bookgen/bigbook.h"

#include "tools/bookgen/systembook.h"

#include "platform/sheet/model.h"
#include "platform/vb/vb.h"
#include "templates/charts.h"
#include "templates/generator.h"
#include "sheetlayout/layout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <stdexcept>

namespace bookgen {

using sheet::Block;
using sheet::CellValue;

namespace {

// Searches the items in order and gives an empty string for an unknown code, which leaves the
// opening's row with an empty name.
QString itemName(const SystemBook& book, const QString& code) {
    for (const BookItem& it : book.items)
        if (it.code == code) return it.name;
    return {};
}

} // namespace

// Money in the book is held in hundredths and quantities in ten-thousandths: 1234567 becomes
// 12345.67, and a quantity of 25000 becomes 2.5. Zero amounts are skipped, so they don't show up
// as 0 in the sheets.
sheet::Workbook* writeWorkbookBook(sheet::Application& app, const SystemBook& book) {
    sheet::Workbook* wb = tpl::buildAccountSet(app, book.system);
    sheet::Worksheet* chart = wb->Sheets(QStringLiteral("科目设置表"));
    // the preset rows keep the cells the template gave them
    const Block preset = chart->Cells(3, 1).Resize(int(book.preset.size()), 29).Values();
    // Must come after the preset rows are read above, as it wipes them. Clearing far past the new
    // chart keeps template rows from surviving below a shorter one.
    chart->RangeOf(chart->Cells(3, 1), chart->Cells(5000, 29)).ClearContents();
    Block b(int(book.chart.size()), 29);
    for (std::size_t i = 0; i < book.chart.size(); ++i) {
        const BookAccount& l = book.chart[i];
        const int row = int(i) + 1;
        // presetRow counts from 0 and is negative for an account the template doesn't have; the
        // Block counts from 1, hence the + 1. A preset account takes over all 29 columns, a new
        // one gets just the first five here.
        if (l.presetRow >= 0) {
            for (int c = 1; c <= 29; ++c) b(row, c) = preset(l.presetRow + 1, c);
        } else {
            b(row, 1) = CellValue::number(l.code.toDouble());
            b(row, 2) = CellValue::number(l.level);
            b(row, 3) = CellValue::text(l.name);
            b(row, 4) = CellValue::text(l.category);
            b(row, 5) = CellValue::text(l.debit ? QStringLiteral("借") : QStringLiteral("贷"));
        }
        // The auxiliary, unit and opening values are set after the preset copy, so they replace
        // what the template had in those cells. An empty or zero value leaves the copied cell as
        // it is.
        if (!l.auxClass.isEmpty()) {
            b(row, layout::ccAuxFlag) = CellValue::text(QStringLiteral("是"));
            b(row, layout::ccAuxClass) = CellValue::text(l.auxClass);
        }
        if (!l.unit.isEmpty()) {
            b(row, layout::ccQuantityFlag) = CellValue::text(QStringLiteral("是"));
            b(row, layout::ccUnit) = CellValue::text(l.unit);
        }
        if (l.openDebit) b(row, 16) = CellValue::number(double(l.openDebit) / 100);
        if (l.openCredit) b(row, 17) = CellValue::number(double(l.openCredit) / 100);
        if (l.openQuantity) b(row, layout::ccOpenQuantityDebit) = CellValue::number(double(l.openQuantity) / 10000);
    }
    chart->Cells(3, 1).Resize(b.rows(), 29).setValues(b);

    // the book's items in place of the template's, and the receivables' openings by item
    sheet::Worksheet* items = wb->Sheets(layout::kItemSheet);
    items->RangeOf(items->Cells(3, 1), items->Cells(500, 4)).ClearContents();
    Block it(int(book.items.size()), 3);
    for (std::size_t i = 0; i < book.items.size(); ++i) {
        it(int(i) + 1, layout::icCode) = CellValue::number(book.items[i].code.toDouble());
        it(int(i) + 1, layout::icLevel) = CellValue::number(book.items[i].level);
        it(int(i) + 1, layout::icName) = CellValue::text(book.items[i].name);
    }
    // A book may have no items, and then there is no range to write; the openings below are
    // guarded in the same way.
    if (it.rows()) items->Cells(3, 1).Resize(it.rows(), 3).setValues(it);
    sheet::Worksheet* openings = wb->Sheets(layout::kItemOpeningSheet);
    openings->RangeOf(openings->Cells(3, 1), openings->Cells(500, layout::ioColumnCount)).ClearContents();
    Block o(int(book.itemOpenings.size()), layout::ioColumnCount);
    for (std::size_t i = 0; i < book.itemOpenings.size(); ++i) {
        const BookItemOpening& op = book.itemOpenings[i];
        // op.account is a position in book.chart, not an account code, and isn't range-checked
        // here. BookLine's account is used likewise further down.
        const BookAccount& a = book.chart[op.account];
        const int row = int(i) + 1;
        o(row, layout::ioCode) = CellValue::number(a.code.toDouble());
        o(row, layout::ioLevel) = CellValue::number(a.level);
        o(row, layout::ioName) = CellValue::text(a.name);
        o(row, layout::ioCategory) = CellValue::text(a.category);
        o(row, layout::ioDirection) = CellValue::text(a.debit ? QStringLiteral("借") : QStringLiteral("贷"));
        o(row, layout::ioItemCode) = CellValue::number(op.item.toDouble());
        o(row, layout::ioItemName) = CellValue::text(itemName(book, op.item));
        if (op.debit) o(row, layout::ioOpenDebit) = CellValue::number(double(op.debit) / 100);
        if (op.credit) o(row, layout::ioOpenCredit) = CellValue::number(double(op.credit) / 100);
    }
    if (o.rows()) openings->Cells(3, 1).Resize(o.rows(), layout::ioColumnCount).setValues(o);

    // Without lines the template's voucher sheet is left as it came, column U included.
    if (book.lines.empty()) return wb;
    sheet::Worksheet* sheet = wb->Sheets(QStringLiteral("凭证表"));
    // The block ends at the cash-flow column, so a column added to the rows below must not lie
    // beyond it.
    Block v(int(book.lines.size()), layout::vcCashFlow);
    for (std::size_t i = 0; i < book.lines.size(); ++i) {
        const BookLine& r = book.lines[i];
        const int row = int(i) + 1;
        v(row, 1) = CellValue::number(r.date);
        v(row, 2) = CellValue::text(QStringLiteral("记-%1").arg(r.voucher));
        v(row, 3) = CellValue::text(r.summary);
        v(row, 4) = CellValue::number(book.chart[r.account].code.toDouble());
        // the full name, as voucher entry writes it in either format (the cash-flow items are
        // found by the counter-line's name)
        v(row, 5) = CellValue::text(book.chart[r.account].fullName);
        if (r.debit) v(row, 6) = CellValue::number(double(r.debit) / 100);
        if (r.credit) v(row, 7) = CellValue::number(double(r.credit) / 100);
        if (r.quantityDebit) v(row, layout::vcQuantityDebit) = CellValue::number(double(r.quantityDebit) / 10000);
        if (r.quantityCredit) v(row, layout::vcQuantityCredit) = CellValue::number(double(r.quantityCredit) / 10000);
        if (r.unitPrice) v(row, layout::vcUnitPrice) = CellValue::number(double(r.unitPrice) / 100);
        if (!r.item.isEmpty()) v(row, layout::vcItem) = CellValue::number(r.item.toDouble());
        if (r.cashFlow) v(row, layout::vcCashFlow) = CellValue::number(r.cashFlow);
    }
    sheet->Cells(3, 1).Resize(v.rows(), v.cols()).setValues(v);
    // column U as typing keeps it: 1 on the first line, the band formula on every other
    const int last = v.rows() + 2;
    sheet->Cells(3, 21).setValue(1.0);
    sheet->Cells(4, 21).setFormula(layout::voucherBandFormula(4));
    // Lines start in row 3, so 8 lines end in row 10 and the fill covers 10 - 3 = 7 rows, 4 to 10.
    // With two lines row 4 is already the last.
    if (last > 4) sheet->Cells(4, 21).AutoFill(sheet->Cells(4, 21).Resize(last - 3, 1));
    return wb;
}

namespace {

sheet::Workbook* buildSystemBook(sheet::Application& app, int accounts, int lines, int year, const BigBookOptions& options) {
    return writeWorkbookBook(app, generateSystemBook(options.system, accounts, lines, year, options.years,
                                                     options.distinctSummaries, options.cashItems));
}

} // namespace

sheet::Workbook* buildBigBook(sheet::Application& app, int accounts, int lines, int year, const BigBookOptions& options) {
    if (options.system >= 0) return buildSystemBook(app, accounts, lines, year, options);
    // A plain book has only the two sheets named below and no template content; otherwise template
    // system 0 supplies the sheets and its chart rows are cleared.
    sheet::Workbook* wb = options.plain ? app.Add() : tpl::buildAccountSet(app, 0);
    sheet::Worksheet* chart = nullptr;
    sheet::Worksheet* vouchers = nullptr;
    if (options.plain) {
        vouchers = wb->Sheets(1);
        vouchers->setName(QStringLiteral("凭证表"));
        chart = wb->addSheet(QStringLiteral("科目设置表"));
    } else {
        chart = wb->Sheets(QStringLiteral("科目设置表"));
        vouchers = wb->Sheets(QStringLiteral("凭证表"));
        chart->RangeOf(chart->Cells(3, 1), chart->Cells(5000, 29)).ClearContents();
    }

    // 21 accounts under each first-level code: 4 second-level, 16 third-level.
    const int groups = std::max(1, accounts / 21);
    // `accounts` is rounded down to whole groups, with one group at least: 100 gives 4 groups, 84
    // accounts, and the extra row holds the result account put last.
    Block c(groups * 21 + 1, 26);
    std::vector<double> leaves;
    std::vector<QString> leafNames;   // the full names voucher entry writes into 科目名称
    int r = 0;
    // Appends one chart row at the running counter r. The block is sized beforehand, so any
    // further put() call needs a larger row count above.
    auto put = [&](double code, int level, const QString& name, bool debit) {
        ++r;
        c(r, 1) = CellValue::number(code);
        c(r, 2) = CellValue::number(level);
        c(r, 3) = CellValue::text(name);
        c(r, 4) = CellValue::text(debit ? QStringLiteral("资产") : QStringLiteral("负债"));
        c(r, 5) = CellValue::text(debit ? QStringLiteral("借") : QStringLiteral("贷"));
        // Cycles through 1 to 30: row 1 gets 2, row 29 gets 30 and row 30 starts again at 1.
        c(r, 22) = CellValue::number(1 + r % 30);
        // the small-enterprise system's first-level accounts carry all three report lines
        if (level == 1) c(r, 24) = c(r, 26) = c(r, 22);
    };
    for (int g = 0; g < groups; ++g) {
        const double top = 1001 + g;
        // Groups alternate between debit and credit accounts: 1001 is debit, 1002 credit, and the
        // accounts below them follow.
        const bool debit = g % 2 == 0;
        const QString topName = QStringLiteral("科目%1").arg(qint64(top));
        put(top, 1, topName, debit);
        for (int a = 1; a <= 4; ++a) {
            // Each level appends two digits: 1001 leads to 100101 and that to 10010101. Doubles
            // hold such codes exactly, and the casts to qint64 put them into the names as plain
            // digits.
            const double second = top * 100 + a;
            const QString secondName = QStringLiteral("明细%1").arg(qint64(second));
            put(second, 2, secondName, debit);
            for (int b = 1; b <= 4; ++b) {
                const double third = second * 100 + b;
                const QString name = QStringLiteral("子目%1").arg(qint64(third));
                put(third, 3, name, debit);
                // Only third-level accounts are posted to. leaves and leafNames are filled in
                // step, because one random index later picks both code and name.
                leaves.push_back(third);
                leafNames.push_back(topName + QLatin1Char('-') + secondName + QLatin1Char('-') + name);
            }
        }
    }
    // the result account of the small-enterprise system
    put(3103, 1, QStringLiteral("本年利润"), false);
    chart->Cells(3, 1).Resize(r, 26).setValues(c);

    // The fixed seed makes the same arguments give the same book under one standard library. The
    // distributions are not fixed by the C++ standard, so amounts may differ under another. Adding
    // or reordering draws changes everything drawn afterwards.
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<int> leaf(0, int(leaves.size()) - 1);
    // Amounts are drawn in cents, from 1.00 to 50,000.00.
    std::uniform_int_distribution<int> cents(100, 5000000);
    Block v(lines, 7);
    const int days = 730;
    // Each pass writes one voucher of two lines. With 5 lines, i runs 0, 2, 4, and the last
    // voucher has its debit line only.
    for (int i = 0; i + 1 < lines + 1; i += 2) {
        const int day = i * days / std::max(1, lines);
        const double date = vb::DateSerial(year - 1, 1, 1) + day;
        const double amount = cents(rng) / 100.0;
        // Numbers run through the whole book and don't start again each month.
        const int voucher = i / 2 + 1;
        const QString summary = options.distinctSummaries ? distinctSummary(voucher, rng) : QStringLiteral("业务摘要");
        for (int s = 0; s < 2 && i + s < lines; ++s) {
            const int row = i + s + 1;
            v(row, 1) = CellValue::number(date);
            v(row, 2) = CellValue::text(QStringLiteral("记-%1").arg(voucher));
            v(row, 3) = CellValue::text(summary);
            // Drawn afresh for both lines, so the two sides of a voucher can land on the same
            // account.
            const std::size_t account = std::size_t(leaf(rng));
            v(row, 4) = CellValue::number(leaves[account]);
            v(row, 5) = CellValue::text(leafNames[account]);
            // The first line carries the amount as debit, the second the same amount as credit, so
            // a full pair balances.
            v(row, s == 0 ? 6 : 7) = CellValue::number(amount);
        }
    }
    vouchers->Cells(3, 1).Resize(lines, 7).setValues(v);
    return wb;
}

sheet::Workbook* openBigBook(sheet::Application& app, int accounts, int lines, int year, const BigBookOptions& options,
                             const std::function<void(sheet::Workbook&)>& prepare) {
    // Maps each key to its saved file. The only instance is static, so the files last for the
    // whole run and are deleted at normal program exit.
    struct Files {
        std::map<QString, QString> byKey;
        ~Files() { for (const auto& [key, path] : byKey) QFile::remove(path); }
    };
    static Files files;
    // An argument that changes the book has to be part of the key, or a call would get a book
    // built for other arguments. Such a key reads 500_1000_2025_00_-1_1_0. prepare counts only as
    // given or not, so calls that agree in the rest must pass one with the same effect.
    const QString key = QStringLiteral("%1_%2_%3_%4%5_%6_%7_%8").arg(accounts).arg(lines).arg(year).arg(int(options.distinctSummaries))
                            .arg(int(options.plain)).arg(options.system).arg(options.years).arg(prepare ? 1 : 0) +
                        (options.cashItems ? QStringLiteral("_cf") : QString());
    // The lookup inserts an empty path for a new key, and the reference lets the assignment below
    // fill that entry.
    QString& path = files.byKey[key];
    if (path.isEmpty()) {
        // The process id keeps programs running side by side from writing to the same file.
        path = QDir::tempPath() + QStringLiteral("/zt_bench_book_%1_%2.xlsx").arg(QCoreApplication::applicationPid()).arg(key);
        // The book is built in an application of its own, so the caller's holds just the workbook
        // opened from the file.
        sheet::Application maker;
        sheet::Workbook* wb = buildBigBook(maker, accounts, lines, year, options);
        if (prepare) prepare(*wb);
        wb->SaveAs(path);
    }
    return app.Open(path);
}

} // namespace bookgen
