/*
 * Makes the voucher print sheet of a database account set in a separate print workbook. The
 * request is taken out of the program state, its rows are grouped into vouchers by the line count
 * in each voucher's first row, and the result is written to a copy of the style's template sheet.
 * Row checks, units and the template lookup all come before the copy, so a stop there leaves the
 * workbook's sheets as they were. The line counts and the brand-mark setting are inputs of the
 * generation and have to be in place before it runs.
 */
#include "workbook/vouchers/printdb.h"

#include "app/core/appstate.h"
#include "app/core/cells.h"
#include "app/core/hooks.h"
#include "app/core/panelcommands.h"
#include "app/core/settingsrows.h"
#include "common/amount.h"
#include "database/store/schema.h"
#include "database/store/settings.h"
#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "workbook/layout/layout.h"
#include "workbook/layout/voucherprint.h"
#include "workbook/readers/cells.h"
#include "workbook/vouchers/print.h"
#include "workbook/vouchers/printblocks.h"

#include <algorithm>
#include <cmath>

namespace vouchers {

using sheet::CellValue;
using vb::Variant;
using namespace print;
namespace L = layout;

namespace {

// Counted from 1 like a sheet column; the array element is one lower.
constexpr int kLineCountColumn = 22;

// Empty, Null and an empty string are one case here: a blank cell in cellOf, an empty text in
// textOf.
bool emptyElement(const Variant& v) { return v.isEmpty() || v.isNull() || (v.isString() && v.string().isEmpty()); }

// A work-array value as the sheet receives it.
CellValue cellOf(const Variant& v) {
    if (emptyElement(v)) return CellValue();
    if (v.isString()) return CellValue::text(v.string());
    if (v.type() == vb::VarType::Boolean) return CellValue::boolean(v.boolean());
    // Errors are carried as text, so one in an amount column fails the number check in
    // rangeVouchers.
    if (v.isError()) return CellValue::text(vb::CStr(v));
    return CellValue::number(v.number());
}

QString textOf(const Variant& v) { return emptyElement(v) ? QString() : vb::CStr(v); }

// The voucher lines of the range, checked whole before anything is changed.
std::vector<PrintVoucher> rangeVouchers(const std::vector<std::array<Variant, 32>>& work, int first, int last) {
    // Rows are counted from 1, so last may equal the size of the array.
    if (first < 1 || last < first || last > int(work.size()))
        throw ui::CommandStop(QStringLiteral("提示：没有要打印的凭证行（打印范围 %1 至 %2 行），凭证打印表没有生成。").arg(first).arg(last));
    std::vector<PrintVoucher> out;
    // Steps from voucher to voucher, reading the count only in the first row of each. For rows 1
    // to 5 with 3 in row 1 and 2 in row 4, the vouchers are rows 1-3 and 4-5.
    for (int r = first; r <= last;) {
        const auto& head = work[std::size_t(r - 1)];
        double n = 0;
        const Variant& count = head[kLineCountColumn - 1];
        // A count below 1 would keep the loop from moving forward, and a fraction such as 2.5
        // names no whole number of rows.
        if (!vb::parseNumber(textOf(count), &n) || n < 1 || n != std::floor(n))
            throw ui::CommandStop(QStringLiteral("提示：打印范围第 %1 行的凭证行数“%2”无效（应为 1 以上的整数），凭证打印表没有生成。")
                                      .arg(r)
                                      .arg(textOf(count)));
        // A count of 3 at row 4 would end at row 6; with last = 5 the print stops instead of
        // cutting the voucher short.
        if (r + int(n) - 1 > last)
            throw ui::CommandStop(QStringLiteral("提示：打印范围第 %1 行起的凭证有 %2 行，超出了打印范围（到第 %3 行），凭证打印表没有生成。")
                                      .arg(r)
                                      .arg(int(n))
                                      .arg(last));
        // Date, number and attachments come from the first row alone; the later rows add only
        // their lines.
        PrintVoucher v;
        try {
            v.date = vb::CDate(head[0]);
        } catch (const vb::VbError&) {
            // The conversion error is replaced by a stop that tells the user the row and the
            // value.
            throw ui::CommandStop(QStringLiteral("提示：打印范围第 %1 行的日期“%2”无效，凭证打印表没有生成。").arg(r).arg(textOf(head[0])));
        }
        v.number = textOf(head[1]);
        v.attachments = textOf(head[15]);
        for (int s = r; s < r + int(n); ++s) {
            const auto& f = work[std::size_t(s - 1)];
            const PrintLine l = printLine([&](int column) { return cellOf(f[std::size_t(column - 1)]); });
            // as the sheet's rows are checked: an amount beyond whole cents would total as 0
            for (const CellValue* amount : {&l.debit, &l.credit}) {
                double d = 0;
                if (!readers::cellNumber(*amount, &d) || !common::Amount::fromDouble(d))
                    throw ui::CommandStop(QStringLiteral("提示：打印范围第 %1 行的金额“%2”无效，凭证打印表没有生成。")
                                              .arg(s)
                                              .arg(app::cellText(*amount)));
            }
            v.lines.push_back(l);
        }
        out.push_back(std::move(v));
        r += int(n);
    }
    return out;
}

// The units of measure of the account set's chart, by code.
QHash<QString, QString> unitsOf(const QString& mdbPath) {
    QHash<QString, QString> units;
    db::Connection conn(mdbPath, store::accountSetRequirements());
    db::Recordset rs(conn, QStringLiteral("SELECT 科目编码, 计量单位 FROM 科目设置表  ORDER BY [排序代码] ASC"));
    // Keys go through codeKey just as printLine's codeKey does, so both sides of the lookup have
    // the same form. If two rows share a key, the later one in sort order wins.
    for (; !rs.Eof(); rs.MoveNext()) units.insert(readers::codeKey(textOf(rs.Field(0))), textOf(rs.Field(1)));
    return units;
}

// The print workbook's own setting; a workbook without it keeps the mark.
bool brandMarkSettingHidden(sheet::Workbook& book) {
    // Starts as false so that a failed read leaves the mark on the print.
    bool hidden = false;
    ui::tryStep([&] { hidden = brandMarkHidden(book); });
    return hidden;
}

} // namespace

DatabasePrintRequest takeDatabasePrintRequest(app::AppState& as) {
    DatabasePrintRequest rq;
    rq.work = std::move(as.work.g_cashFlowVouchers);
    // A moved-from vector has no guaranteed content, so only the clear makes the state's array
    // surely empty.
    as.work.g_cashFlowVouchers.clear();
    rq.firstRow = as.link.g_selFirstRow;
    rq.lastRow = as.link.g_selLastRow;
    rq.paperStyle = as.params.g_voucherPaperStyle;
    rq.unitName = as.params.g_unitName;
    rq.signatories = as.params.g_signatories;
    rq.mdbPath = as.params.g_mdbPath;
    return rq;
}

bool generateDatabasePrint(sheet::Workbook& book, const DatabasePrintRequest& rq) {
    return ui::runCommand([&] {
        app::panel::SwitchesOff off;
        // Comes first because it can stop the command on bad rows, and it touches neither the
        // database nor the workbook.
        const std::vector<PrintVoucher> vouchers = rangeVouchers(rq.work, rq.firstRow, rq.lastRow);
        BlockSetup setup;
        try {
            setup.units = unitsOf(rq.mdbPath);
        } catch (const db::Error& e) {
            // Database errors become a command stop with a message of their own, still before the
            // sheet is copied.
            throw ui::CommandStop(QStringLiteral("提示：读取账套的科目计量单位时出错：%1").arg(e.message()));
        }
        const PaperStyle style = paperStyle(rq.paperStyle);
        // Looked up before copying, so that a missing template gets its own message.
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
        fillPrintSheet(*out, vouchers, setup, brandMarkSettingHidden(book), style.breakEveryBlock);
        book.Parent()->ScreenUpdating = true;
        // The vouchers are already written, so selecting the cell is a step of its own whose
        // failure should not spoil the print.
        ui::tryStep([&] { out->RangeA1(QStringLiteral("G1")).Select(); });
        book.Parent()->Calculation = sheet::xlCalculationAutomatic;
        ui::tryStep([&] {
            // The hook is optional; without it the window is simply not raised.
            if (app::hooks().raiseWorkbookWindow) app::hooks().raiseWorkbookWindow(&book);
        });
    });
}

// Line numbers 1, 2, 3, 1, 2 give 3, 3, 3, 2, 2. From the end, 2 opens a voucher and 1 belongs to
// it; then 3 is not below 1, so it opens the next one, whose count holds up to the top.
std::vector<int> lineCountsFromLineNumbers(const std::vector<int>& numbers) {
    std::vector<int> counts(numbers.size(), 0);
    int below = 0, q = 0;
    for (std::size_t i = numbers.size(); i-- > 0;) {
        const int n = numbers[i];
        // below is 0 only before the first step or after a row numbered 0, and the next row then
        // opens a voucher whatever its number.
        if (below == 0 || n >= below) q = n;
        counts[i] = q;
        below = n;
    }
    return counts;
}

// Call it before generateDatabasePrint, which reads the setting while filling the sheet. A stored
// 0 is written as an empty cell, which brandMarkHidden takes as keeping the mark; only 1 hides it.
void copyBrandMarkSetting(const QString& mdbPath, sheet::Workbook& book) {
    store::AccountSetSettings settings;
    db::Connection conn(mdbPath, store::accountSetRequirements());
    store::LoadSettingsRows(conn, settings);
    app::settings::setSetting(book, app::settings::HideBrandMark,
                              settings.hideBrandMark == 0 ? CellValue() : CellValue::number(settings.hideBrandMark));
}

} // namespace vouchers
