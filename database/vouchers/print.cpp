#include "database/vouchers/print.h"

#include "app/core/appstate.h"
#include "database/store/schema.h"
#include "database/store/settings.h"
#include "database/vouchers/rowcheck.h"
#include "database/window/printbook.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "workbook/vouchers/printblocks.h"
#include "workbook/vouchers/printdb.h"

#include <map>

namespace dbvouchers {

using vb::Variant;

namespace {

constexpr int kLineCountColumn = 22;

QString textOf(const Variant& v) { return v.isNull() || v.isEmpty() ? QString() : vb::CStr(v); }

} // namespace

PrintSelection printSelection(const VoucherList& list, int row, int rowSel) {
    PrintSelection out;
    if (row < 1 && rowSel < 1) {
        out.refusal = kPrintNothingSelected;
        return out;
    }
    const int n = int(list.rows.size());
    // a selection made upwards is the same rows; the rows below the list are empty
    const int top = std::max(1, std::min(row, rowSel)), bottom = std::min(n, std::max(row, rowSel));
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
    for (int i = 0; i < n; ++i) {
        if (i == 0 || !(list.rows[std::size_t(i)].key == list.rows[std::size_t(i - 1)].key)) ++id;
        runs.id[std::size_t(i)] = id;
    }
    const vouchers::print::RowSpan span = vouchers::print::widenToVouchers(runs, top, bottom, n);
    if (span.size() > kMaxPrintLines) {
        out.refusal = kPrintTooManyLines;
        return out;
    }
    out.first = span.first;
    out.last = span.last;
    for (int r = span.first; r <= span.last; ++r) {
        const VoucherKey& k = list.rows[std::size_t(r - 1)].key;
        if (out.keys.empty() || !(out.keys.back() == k)) out.keys.push_back(k);
    }
    return out;
}

int preparePrintByKeys(const QString& mdbPath, const std::vector<VoucherKey>& keys, QString* problem) {
    auto refuse = [problem](const QString& message) {
        if (problem) *problem = message;
        return 0;
    };
    // every voucher has a line at least
    if (int(keys.size()) > kMaxPrintLines) return refuse(kPrintTooManyLines);
    std::map<std::pair<int, int>, QStringList> months;
    for (const VoucherKey& k : keys) {
        QStringList& nos = months[{k.year, k.month}];
        if (!nos.contains(k.voucherNo)) nos << k.voucherNo;
    }
    db::Connection conn(mdbPath, store::accountSetRequirements());
    std::vector<std::array<Variant, 32>> rows;
    std::vector<int> lineNumbers;
    for (const auto& [month, nos] : months) {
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
            std::array<Variant, 32> row;
            for (int k = 0; k < 32 && k < rs.FieldCount(); ++k) {
                const Variant v = rs.Field(k);
                if (!v.isNull() && !v.isEmpty()) row[std::size_t(k)] = v;
            }
            // the values the print shows, read as every reader reads them
            RowCheck check(mdbPath);
            auto value = [&](store::VoucherField f) { return StoredValue::of(row[std::size_t(f)]); };
            check.date(value(store::vfDate));
            check.year(value(store::vfYear));
            check.month(value(store::vfMonth));
            const std::optional<qint64> line = check.whole(store::vfLine, value(store::vfLine));
            for (store::VoucherField f : {store::vfDebit, store::vfCredit}) check.amount(f, value(f));
            for (store::VoucherField f : {store::vfForeignDebit, store::vfForeignCredit, store::vfQuantityDebit,
                                          store::vfQuantityCredit, store::vfUnitPrice})
                check.number(f, value(f));
            if (check.refused())
                return refuse(check.stopMessage(
                    RowPlace::of(value(store::vfYear), value(store::vfMonth), value(store::vfVoucherNo), value(store::vfLine))));
            lineNumbers.push_back(int(line.value_or(0)));
            rows.push_back(std::move(row));
            // a voucher may have grown since the list was built
            if (int(rows.size()) > kMaxPrintLines) return refuse(kPrintTooManyLines);
        }
    }
    if (rows.empty()) return refuse(QStringLiteral("提示：选中的凭证已不存在（可能已被删除），请重新显示凭证列表后再选择。"));
    const std::vector<int> counts = vouchers::lineCountsFromLineNumbers(lineNumbers);
    // the counts hold for vouchers numbered 1 .. n; another numbering would print lines
    // under the wrong voucher
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j < rows.size() && textOf(rows[j][store::vfVoucherNo]) == textOf(rows[i][store::vfVoucherNo]) &&
               textOf(rows[j][store::vfMonth]) == textOf(rows[i][store::vfMonth]) &&
               textOf(rows[j][store::vfYear]) == textOf(rows[i][store::vfYear]))
            ++j;
        for (std::size_t k = i; k < j; ++k)
            if (counts[k] != int(j - i))
                return refuse(QStringLiteral("异常提示：%1年%2月 %3 号凭证的凭证行号不是 1 至 %4 连续编排的，无法打印。"
                                             "请在凭证录入页面修改并保存该凭证后再打印。")
                                  .arg(textOf(rows[i][store::vfYear]), textOf(rows[i][store::vfMonth]),
                                       textOf(rows[i][store::vfVoucherNo]))
                                  .arg(j - i));
        i = j;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i][kLineCountColumn - 1] = Variant(counts[i]);

    // the settings rows alone: the voucher span is no concern of a print
    store::AccountSetSettings settings;
    store::LoadSettingsRows(conn, settings);
    app::AppState& as = app::state();
    as.params.g_mdbPath = mdbPath;
    as.params.g_unitName = settings.unitName;
    as.params.g_signatories = settings.signatories;
    as.params.g_voucherPaperStyle = settings.voucherPaperStyle;
    as.work.g_cashFlowVouchers = std::move(rows);
    as.link.g_selFirstRow = 1;
    as.link.g_selLastRow = int(as.work.g_cashFlowVouchers.size());
    return as.link.g_selLastRow;
}

std::vector<VoucherKey> monthVoucherKeys(const QString& mdbPath, int year, int month, const QStringList& voucherNos) {
    db::Connection conn(mdbPath, store::accountSetRequirements());
    checkVoucherKeys(conn);
    db::Recordset rs(conn, QStringLiteral("SELECT 凭证号 FROM 凭证表 WHERE 年=? AND 月=?") + store::kVoucherOrder,
                     {Variant(year), Variant(month)});
    std::vector<VoucherKey> keys;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString no = textOf(rs.Field(0));
        if (!keys.empty() && keys.back().voucherNo == no) continue;
        if (!voucherNos.isEmpty() && !voucherNos.contains(no.trimmed())) continue;
        keys.push_back({year, month, no});
    }
    return keys;
}

sheet::Workbook* printVouchers(const QString& mdbPath, const std::vector<VoucherKey>& keys) {
    constexpr int kOk = ui::vbOKOnly | ui::vbSystemModal;
    QString problem;
    if (preparePrintByKeys(mdbPath, keys, &problem) == 0) {
        ui::MsgBox(problem, kOk);
        return nullptr;
    }
    sheet::Workbook* book = dbwindow::openPrintWorkbook();
    if (!book) {
        app::state().work.g_cashFlowVouchers.clear();
        return nullptr;
    }
    // a print workbook without its settings sheet keeps the mark
    ui::tryStep([&] { vouchers::copyBrandMarkSetting(mdbPath, *book); });
    const bool made = vouchers::generateDatabasePrint(*book, vouchers::takeDatabasePrintRequest(app::state()));
    // The workbook is the program's print template: what a print writes into it is for this
    // print only, so closing it asks nothing and never writes the voucher into the template.
    book->setSaved(true);
    return made ? book : nullptr;
}

} // namespace dbvouchers
