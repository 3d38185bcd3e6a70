/*
 * Takes a print from selected list rows to a finished sheet. printSelection widens the rows to
 * whole vouchers and gives their keys, preparePrintByKeys reads those vouchers from the database
 * into a request, and printVouchers runs that reading, opens the print workbook and has the sheet
 * built. monthVoucherKeys supplies keys for a whole month without a list. Refusals travel as
 * message text in the results, where an empty text means the caller may go on.
 */
#include "database/vouchers/print.h"

#include "database/store/schema.h"
#include "database/store/settings.h"
#include "database/vouchers/rowcheck.h"
#include "database/window/printbook.h"
#include "platform/db/db.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/printsheet.h"

#include <map>

namespace dbvouchers {

using vb::Variant;

namespace {

// Null and empty fields both become empty text, so CStr is given only real values.
QString textOf(const Variant& v) { return v.isNull() || v.isEmpty() ? QString() : vb::CStr(v); }

} // namespace

PrintSelection printSelection(const VoucherList& list, int row, int rowSel) {
    PrintSelection out;
    // Refused only when both ends lie above row 1; a single end there is raised to 1 below.
    if (row < 1 && rowSel < 1) {
        out.refusal = kPrintNothingSelected;
        return out;
    }
    const int n = int(list.rows.size());
    // a selection made upwards is the same rows; the rows below the list are empty
    const int top = std::max(1, std::min(row, rowSel)), bottom = std::min(n, std::max(row, rowSel));
    // With 5 list rows, a selection from 7 up to 4 gives top 4 and bottom 5, while one from 8 up
    // to 6 gives top 6 and is refused here. An empty list ends here too, as top is at least 1.
    if (top > n) {
        out.refusal = kPrintNoData;
        return out;
    }
    // runs of list rows of one voucher, as the workbook's rows are widened
    vouchers::print::VoucherRuns runs;
    runs.firstRow = 1;
    runs.id.resize(std::size_t(n));
    runs.count.resize(std::size_t(n));
    int id = 0;
    // The id rises where the key differs from the row above: keys A, A, B give 1, 1, 2. Only
    // neighbours are compared, so the list must keep a voucher's rows together.
    for (int i = 0; i < n; ++i) {
        if (i == 0 || !(list.rows[std::size_t(i)].key == list.rows[std::size_t(i - 1)].key)) ++id;
        runs.id[std::size_t(i)] = id;
    }
    const vouchers::print::RowSpan span = vouchers::print::widenToVouchers(runs, top, bottom, n);
    // The limit applies to the widened span, so even a single selected row is refused when its
    // voucher has 201 rows.
    if (span.size() > kMaxPrintLines) {
        out.refusal = kPrintTooManyLines;
        return out;
    }
    out.first = span.first;
    out.last = span.last;
    // Span rows count from 1 and list.rows from 0. Comparing with the last key is enough to list
    // each voucher once, as its rows are adjacent.
    for (int r = span.first; r <= span.last; ++r) {
        const VoucherKey& k = list.rows[std::size_t(r - 1)].key;
        if (out.keys.empty() || !(out.keys.back() == k)) out.keys.push_back(k);
    }
    return out;
}

// Runs one query per month, checks every row, then cuts the rows into vouchers and tests their
// line numbering before the settings are loaded. Any refusal drops the whole request, not just the
// voucher concerned.
PrintPreparation preparePrintByKeys(const QString& mdbPath, const std::vector<VoucherKey>& keys, int lineLimit) {
    PrintPreparation out;
    auto refuse = [&out](const QString& message) {
        // Vouchers gathered so far are thrown away, so a refusal comes with an empty request and a
        // line count of 0.
        out = PrintPreparation();
        out.refusal = message;
        return out;
    };
    // every voucher has a line at least
    if (int(keys.size()) > lineLimit) return refuse(kPrintTooManyLines);
    // The map runs in ascending year and month, so the vouchers come out in that order whatever
    // the order of `keys`. A key given twice is asked for once.
    std::map<std::pair<int, int>, QStringList> months;
    for (const VoucherKey& k : keys) {
        QStringList& nos = months[{k.year, k.month}];
        if (!nos.contains(k.voucherNo)) nos << k.voucherNo;
    }
    db::Connection conn(mdbPath, store::accountSetRequirements());
    // a line read, with the key of its voucher
    struct Read {
        QString year, month, voucherNo;
        vb::DateValue date = 0;
        QString attachments;
        PrintVoucherLine line;
    };
    // Both vectors grow together: index i means the same line in each, and so in the counts worked
    // out below.
    std::vector<Read> rows;
    std::vector<int> lineNumbers;
    for (const auto& [month, nos] : months) {
        // The parameters follow the markers: year, month, then one per voucher number. Three
        // numbers give IN (?,?,?) and five parameters.
        db::Params params{Variant(month.first), Variant(month.second)};
        QStringList marks;
        for (const QString& no : nos) {
            params.push_back(Variant(no));
            marks << QStringLiteral("?");
        }
        db::Recordset rs(conn,
                         QStringLiteral("SELECT * FROM 凭证表 WHERE 年=? AND 月=? AND 凭证号 IN (%1)").arg(marks.join(QLatin1Char(','))) +
                             store::kVoucherOrder,
                         params);
        for (; !rs.Eof(); rs.MoveNext()) {
            std::array<Variant, store::vfFieldCount> row;
            // Column k is taken as VoucherField k, so with SELECT * the table's columns must stand
            // in the order of the enum. If the table has fewer columns, the remaining fields stay
            // empty.
            for (int k = 0; k < store::vfFieldCount && k < rs.FieldCount(); ++k) row[std::size_t(k)] = rs.Field(k);
            // the values the print shows, read as every reader reads them
            RowCheck check(mdbPath);
            auto value = [&](store::VoucherField f) { return StoredValue::of(row[std::size_t(f)]); };
            Read r;
            r.date = check.date(value(store::vfDate));
            // The results of the year and month checks are not needed; the calls are there so that
            // a bad value makes refused() true.
            check.year(value(store::vfYear));
            check.month(value(store::vfMonth));
            const std::optional<qint64> line = check.whole(store::vfLine, value(store::vfLine));
            r.line.debit = check.amount(store::vfDebit, value(store::vfDebit));
            r.line.credit = check.amount(store::vfCredit, value(store::vfCredit));
            r.line.foreignDebit = check.number(store::vfForeignDebit, value(store::vfForeignDebit));
            r.line.foreignCredit = check.number(store::vfForeignCredit, value(store::vfForeignCredit));
            r.line.quantityDebit = check.number(store::vfQuantityDebit, value(store::vfQuantityDebit));
            r.line.quantityCredit = check.number(store::vfQuantityCredit, value(store::vfQuantityCredit));
            r.line.unitPrice = check.number(store::vfUnitPrice, value(store::vfUnitPrice));
            // One unreadable value stops the whole print, so no voucher is printed with a line
            // missing.
            if (check.refused())
                return refuse(check.stopMessage(
                    RowPlace::of(value(store::vfYear), value(store::vfMonth), value(store::vfVoucherNo), value(store::vfLine))));
            r.year = textOf(row[store::vfYear]);
            r.month = textOf(row[store::vfMonth]);
            r.voucherNo = textOf(row[store::vfVoucherNo]);
            r.attachments = textOf(row[store::vfAttachments]);
            r.line.summary = textOf(row[store::vfSummary]);
            r.line.accountCode = textOf(row[store::vfCode]);
            r.line.accountName = textOf(row[store::vfName]);
            lineNumbers.push_back(int(line.value_or(0)));
            rows.push_back(std::move(r));
            // a voucher may have grown since the list was built
            if (int(rows.size()) > lineLimit) return refuse(kPrintTooManyLines);
        }
    }
    // Reached when every chosen voucher is gone, and also for an empty `keys`. If some are still
    // stored, those print.
    if (rows.empty()) return refuse(QStringLiteral("提示：选中的凭证已不存在（可能已被删除），请重新显示凭证列表后再选择。"));
    const std::vector<int> counts = lineCountsFromLineNumbers(lineNumbers);
    // the counts hold for vouchers numbered 1 .. n; another numbering would print lines
    // under the wrong voucher
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        // Number, month and year are all compared, because the last voucher of one month and the
        // first of the next may carry the same number.
        while (j < rows.size() && rows[j].voucherNo == rows[i].voucherNo && rows[j].month == rows[i].month &&
               rows[j].year == rows[i].year)
            ++j;
        // Line numbers 1, 2, 4 give a count of 4 for each row against 3 rows, so the voucher is
        // refused.
        for (std::size_t k = i; k < j; ++k)
            if (counts[k] != int(j - i))
                return refuse(QStringLiteral("异常提示：%1年%2月 %3 号凭证的凭证行号不是 1 至 %4 连续编排的，无法打印。"
                                             "请在凭证录入页面修改并保存该凭证后再打印。")
                                  .arg(rows[i].year, rows[i].month, rows[i].voucherNo)
                                  .arg(j - i));
        // the voucher's date, number and attachments are its first line's
        PrintVoucherLines v;
        v.date = rows[i].date;
        v.number = rows[i].voucherNo;
        v.attachments = rows[i].attachments;
        // Only the `line` part is moved out; the number, month and year stay in `rows` for the
        // grouping of later rows, and its size still gives out.lines.
        for (std::size_t k = i; k < j; ++k) v.lines.push_back(std::move(rows[k].line));
        out.request.vouchers.push_back(std::move(v));
        i = j;
    }

    // the settings rows alone: the voucher span is no concern of a print
    store::AccountSetSettings settings;
    store::LoadSettingsRows(conn, settings);
    out.request.mdbPath = mdbPath;
    out.request.unitName = settings.unitName;
    out.request.signatories = settings.signatories;
    out.request.paperStyle = settings.voucherPaperStyle;
    out.lines = int(rows.size());
    return out;
}

std::vector<VoucherKey> monthVoucherKeys(const QString& mdbPath, int year, int month) {
    db::Connection conn(mdbPath, store::accountSetRequirements());
    checkVoucherKeys(conn);
    db::Recordset rs(conn, QStringLiteral("SELECT 凭证号 FROM 凭证表 WHERE 年=? AND 月=?") + store::kVoucherOrder,
                     {Variant(year), Variant(month)});
    std::vector<VoucherKey> keys;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString no = textOf(rs.Field(0));
        // The rows come sorted, so a voucher's lines are neighbours and comparing with the last
        // key removes the repeats: 1, 1, 2 gives two keys.
        if (!keys.empty() && keys.back().voucherNo == no) continue;
        keys.push_back({year, month, no});
    }
    return keys;
}

PrintOutcome printVouchers(sheet::Application& xl, const QString& mdbPath, const std::vector<VoucherKey>& keys,
                          const ui::Talk& talk, int lineLimit) {
    constexpr int kOk = ui::vbOKOnly | ui::vbSystemModal;
    PrintOutcome out;
    // The reading comes before the workbook is opened, so a refusal leaves `opened` null and no
    // workbook is fetched for it.
    const PrintPreparation prepared = preparePrintByKeys(mdbPath, keys, lineLimit);
    if (!prepared.refusal.isEmpty()) {
        talk.tell(prepared.refusal, kOk);
        return out;
    }
    out.opened = dbwindow::openPrintWorkbook(xl, talk);
    if (!out.opened) return out;
    sheet::Workbook& book = *out.opened;
    // a print workbook without its settings sheet keeps the mark
    ui::tryStep([&] { copyBrandMarkSetting(mdbPath, book); });
    out.made = generateDatabasePrint(book, prepared.request);
    // The workbook is the program's print template: what a print writes into it is for this
    // print only, so closing it asks nothing and never writes the voucher into the template.
    book.setSaved(true);
    return out;
}

} // namespace dbvouchers
