/*
 * Builds the sheet 凭证打印 in an open print workbook from vouchers already read.
 * generateDatabasePrint converts the vouchers, fetches the units of measure from the account set,
 * copies the template sheet of the paper style and passes all of it to the shared writer. The
 * vouchers, units and template are settled before the copy, so a stop at any of them comes before
 * the print sheet is touched. Callers run copyBrandMarkSetting first, because the build takes that
 * setting from the workbook and not from the request.
 */
#include "database/vouchers/printdb.h"

#include "database/store/schema.h"
#include "database/store/settings.h"
#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/printsheet.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/switches.h"
#include "sheetlayout/voucherprint.h"
#include "sheetlayout/readers/cells.h"

#include <algorithm>

namespace dbvouchers {

using sheet::CellValue;
using vb::Variant;
namespace L = layout;
namespace P = vouchers::print;

namespace {

QString textOf(const Variant& v) { return v.isNull() || v.isEmpty() ? QString() : vb::CStr(v); }

// Missing text or numbers give an empty cell in these helpers, while a stored zero stays a number
// cell.
CellValue textCell(const QString& t) { return t.isEmpty() ? CellValue() : CellValue::text(t); }
CellValue numberCell(const std::optional<double>& d) { return d ? CellValue::number(*d) : CellValue(); }
CellValue amountCell(const std::optional<common::Amount>& a) { return a ? CellValue::number(a->toDouble()) : CellValue(); }
bool nonZero(const std::optional<double>& d) { return d && *d != 0; }

// A stored line as the shared writer takes it.
P::PrintLine printLine(const PrintVoucherLine& line) {
    P::PrintLine l;
    l.summary = textCell(line.summary);
    l.name = textCell(line.accountName);
    l.debit = amountCell(line.debit);
    l.credit = amountCell(line.credit);
    l.foreignDebit = numberCell(line.foreignDebit);
    l.foreignCredit = numberCell(line.foreignCredit);
    l.quantityDebit = numberCell(line.quantityDebit);
    l.quantityCredit = numberCell(line.quantityCredit);
    l.unitPrice = numberCell(line.unitPrice);
    // unitsOf builds its keys with the same function, so a line's code and the chart's code meet
    // in one form.
    l.codeKey = readers::codeKey(line.accountCode);
    // Here a missing amount becomes a default Amount, though its cell above stays empty.
    l.debitAmount = line.debit.value_or(common::Amount());
    l.creditAmount = line.credit.value_or(common::Amount());
    // The debit side wins when it is not zero. With both sides zero or missing, l.foreign keeps
    // its default.
    if (nonZero(line.foreignDebit)) l.foreign = l.foreignDebit;
    else if (nonZero(line.foreignCredit)) l.foreign = l.foreignCredit;
    // A debit of 0 and a credit of 12.5 take the credit side and give the text 12.5. When neither
    // side has a quantity, both texts stay empty, even if a unit price is stored.
    const std::optional<double>& q = nonZero(line.quantityDebit) ? line.quantityDebit : line.quantityCredit;
    if (nonZero(q)) {
        l.quantityText = vb::CStr(Variant(*q));
        l.unitPriceText = line.unitPrice ? vb::CStr(Variant(*line.unitPrice)) : QString();
    }
    return l;
}

// The vouchers, checked whole before anything is changed.
std::vector<P::PrintVoucher> checkedVouchers(const std::vector<PrintVoucherLines>& vouchers) {
    // A single voucher without lines stops the whole print, not only that voucher.
    const bool empty = vouchers.empty() || std::any_of(vouchers.begin(), vouchers.end(), [](const PrintVoucherLines& v) { return v.lines.empty(); });
    if (empty) throw ui::CommandStop(QStringLiteral("提示：没有要打印的凭证行（打印范围 1 至 0 行），凭证打印表没有生成。"));
    std::vector<P::PrintVoucher> out;
    for (const PrintVoucherLines& v : vouchers) {
        P::PrintVoucher p;
        p.date = v.date;
        p.number = v.number;
        p.attachments = v.attachments;
        for (const PrintVoucherLine& l : v.lines) p.lines.push_back(printLine(l));
        out.push_back(std::move(p));
    }
    return out;
}

// The units of measure of the account set's chart, by code.
QHash<QString, QString> unitsOf(const QString& mdbPath) {
    QHash<QString, QString> units;
    db::Connection conn(mdbPath, store::accountSetRequirements());
    db::Recordset rs(conn, QStringLiteral("SELECT 科目编码, 计量单位 FROM 科目设置表  ORDER BY [排序代码] ASC"));
    // insert replaces an earlier entry, so when two rows share a code the one later in 排序代码 order
    // gives the unit.
    for (; !rs.Eof(); rs.MoveNext()) units.insert(readers::codeKey(textOf(rs.Field(0))), textOf(rs.Field(1)));
    return units;
}

// The print workbook's own setting (1 as a number or a numeric text); a workbook without it
// keeps the mark.
bool brandMarkSettingHidden(sheet::Workbook& book) {
    // Stays false when the setting cannot be read, is no number or is anything but 1, so the mark
    // is hidden only on a clear 1.
    bool hidden = false;
    ui::tryStep([&] {
        double d = 0;
        hidden = readers::cellNumber(layout::settings::setting(book, layout::settings::HideBrandMark), &d) && d == 1;
    });
    return hidden;
}

} // namespace

bool generateDatabasePrint(sheet::Workbook& book, const DatabasePrintRequest& rq) {
    return ui::runCommand([&] {
        layout::SwitchesOff off(book.Parent());
        const std::vector<P::PrintVoucher> vouchers = checkedVouchers(rq.vouchers);
        P::BlockSetup setup;
        try {
            setup.units = unitsOf(rq.mdbPath);
        } catch (const db::Error& e) {
            // Turned into a CommandStop so that a database error here ends the command like the
            // other stops, with a message saying which step failed.
            throw ui::CommandStop(QStringLiteral("提示：读取账套的科目计量单位时出错：%1").arg(e.message()));
        }
        // The style decides the template sheet, the rows of a block, the rows for its lines and
        // whether every block gets a page break.
        const P::PaperStyle style = P::paperStyle(rq.paperStyle);
        if (!book.findSheet(style.templateName))
            throw ui::CommandStop(QStringLiteral("提示：打印模板文件中没有凭证打印模板工作表【%1】，凭证打印表没有生成。请删除打印模板文件后重新下载。")
                                      .arg(style.templateName));
        sheet::Worksheet* out = L::CopyTemplateSheet(book, style.templateName, L::kPrintSheet, L::Placement::BeforeActive);
        if (!out) throw ui::CommandStop(QStringLiteral("提示：无法从模板【%1】生成凭证打印表。").arg(style.templateName));
        out->Activate();
        book.Parent()->DisplayAlerts = false;
        setup.blockRows = style.blockRows;
        setup.lineRows = style.lineRows;
        setup.unitName = rq.unitName;
        setup.signatories = rq.signatories;
        P::fillPrintSheet(*out, vouchers, setup, brandMarkSettingHidden(book), style.breakEveryBlock);
        book.Parent()->ScreenUpdating = true;
        ui::tryStep([&] { out->RangeA1(QStringLiteral("G1")).Select(); });
        book.Parent()->Calculation = sheet::xlCalculationAutomatic;
    });
}

// Numbers 1, 2, 3, 1, 2 give 3, 3, 3, 2, 2: from the end, 2 sets the count, 1 keeps it, 3 is not
// below 1 and sets a new one, which 2 and 1 keep.
std::vector<int> lineCountsFromLineNumbers(const std::vector<int>& numbers) {
    std::vector<int> counts(numbers.size(), 0);
    int below = 0, q = 0;
    // The index is unsigned, so it is tested before it is lowered; empty input makes no pass.
    for (std::size_t i = numbers.size(); i-- > 0;) {
        const int n = numbers[i];
        // An equal number must also start a voucher. Numbers 1, 1, 2 give 1, 2, 2; with a plain
        // greater-than the first row would take the 2 of the voucher after it.
        if (below == 0 || n >= below) q = n;
        counts[i] = q;
        below = n;
    }
    return counts;
}

void copyBrandMarkSetting(const QString& mdbPath, sheet::Workbook& book) {
    store::AccountSetSettings settings;
    db::Connection conn(mdbPath, store::accountSetRequirements());
    store::LoadSettingsRows(conn, settings);
    // A setting of 0 empties the cell, which also clears a value left by an earlier print from
    // another account set.
    layout::settings::setSetting(book, layout::settings::HideBrandMark,
                              settings.hideBrandMark == 0 ? CellValue() : CellValue::number(settings.hideBrandMark));
}

} // namespace dbvouchers
