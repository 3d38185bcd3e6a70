/*
 * Supplies the steps of a walk over voucher rows: voucherColumns makes the reader, lastDatedRow
 * bounds the rows, voucherDate sorts each row by its date cell and Rollup::of turns its code into
 * level keys. When a pass stops, the message functions read the failing cell again through the
 * reader, so it must still show the same data. Rollup fills its caches without a lock, so threads
 * walking side by side each need their own.
 */
#include "sheetlayout/readers/vouchers.h"

#include "accounting/chart.h"
#include "platform/sheet/address.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace readers {

namespace L = ::layout;

// Use the returned reference before the next call: a later insert may move hash entries, and bad_
// is overwritten by the next code that is neither number, text nor empty.
Rollup::Entry& Rollup::of(const sheet::CellValue& code) {
    auto build = [&](const QString& text) {
        Entry e;
        // the one rule of a line's code first: a letter, a blank inside or full-width digits name
        // no account, where the number reading would take some of them; blanks around the digits
        // are none of the code, so its levels are the digits'
        const accounting::LineCode line = accounting::lineCode(text);
        const QString digits = line.kind == accounting::LineCode::Kind::Code ? line.code : text;
        // The order matters: own is filled last, from the cell itself, and stays empty when the
        // code is invalid or its levels cannot be built.
        e.ok = line.kind != accounting::LineCode::Kind::Invalid && rollupKeys(digits, digits_, &e.levels) && keyText(code, &e.own);
        return e;
    };
    if (code.isNumber()) {
        // Numbers and texts are cached apart, so the number 1001 and the text "1001" have separate
        // entries, and a slot set on one is not seen on the other.
        auto it = numbers_.find(code.asNumber());
        if (it == numbers_.end()) it = numbers_.insert(code.asNumber(), build(codeText(code)));
        return *it;
    }
    if (code.isText()) {
        auto it = texts_.find(code.asText());
        if (it == texts_.end()) it = texts_.insert(code.asText(), build(code.asText()));
        return *it;
    }
    if (code.isEmpty()) {
        // Its levels and own key stay empty, which is how lineAccountKnown recognises a line
        // without a code.
        empty_.ok = true;   // an empty code adds nowhere
        return empty_;
    }
    bad_ = build(codeText(code));
    return bad_;
}

namespace {
std::atomic<long> g_voucherTableReads{0};
} // namespace

long voucherTableReads() { return g_voucherTableReads.load(); }

SheetColumns voucherColumns(sheet::Worksheet& vouchers, std::vector<int> columns) {
    ++g_voucherTableReads;
    for (int c = L::vcDate; c <= kLineLastColumn; ++c)
        if (std::find(columns.begin(), columns.end(), c) == columns.end()) columns.push_back(c);
    return SheetColumns(vouchers, columns, SheetColumns::Reading::InPlace);
}

int lastDatedRow(const SheetColumns& vouchers) {
    // Searches from the bottom up, so a gap between dated rows does not end the lines early.
    int r = vouchers.rows();
    while (r >= L::kFirstDataRow && layout::isBlank(vouchers.at(r, L::vcDate))) --r;
    return r >= L::kFirstDataRow ? r : 0;
}

// Year and month may be null, and are written only when the result is Read.
LineDate voucherDate(const SheetColumns& vouchers, int row, int* year, int* month) {
    bool isDate = false;
    const sheet::CellValue cell = vouchers.at(row, L::vcDate, &isDate);
    if (layout::isBlank(cell)) {
        // A column not asked for reads as blank, which would turn a line without a date into an
        // Empty row and skip it silently.
        Q_ASSERT(vouchers.has(kLineFirstColumn) && vouchers.has(kLineLastColumn));
        for (int c = kLineFirstColumn; c <= kLineLastColumn; ++c)
            if (!layout::isBlank(vouchers.at(row, c))) return LineDate::Undated;
        return LineDate::Empty;
    }
    // The lines of a voucher, and the vouchers of a day, share one date: the last number read
    // and its month are kept, so that a walk over a million lines turns a day into its month
    // once per change of date, not once per line.
    struct LastDay {
        // NaN equals no number, itself included, so the first numeric date on a thread is
        // converted.
        double serial = std::numeric_limits<double>::quiet_NaN();
        int year = 0, month = 0;
    };
    thread_local LastDay last;
    if (!(cell.isNumber() && cell.asNumber() == last.serial)) {
        int y = 0, m = 0;
        try {
            // a number is a date when the calendar holds it: one conversion gives year and month
            const QDate d = vb::toQDate(cell.isNumber() ? cell.asNumber() : layout::cellDate(cell, isDate, QString()));
            d.getDate(&y, &m, nullptr);
        } catch (const std::exception&) {
            // Leaves before the memo is set, so a serial that failed is never taken for one
            // already converted.
            return LineDate::Bad;
        }
        // Only numbers can match the memo's key; a date held as text is converted on each line and
        // leaves the memo as it was.
        if (!cell.isNumber()) {
            if (year) *year = y;
            if (month) *month = m;
            return LineDate::Read;
        }
        last = {cell.asNumber(), y, m};
    }
    if (year) *year = last.year;
    if (month) *month = last.month;
    return LineDate::Read;
}

void LineSpan::see(const SheetColumns& vouchers, int row) { see(vouchers.at(row, L::vcDate)); }

QString badCellMessage(const SheetColumns& vouchers, const BadCell& bad) {
    const sheet::CellValue& v = vouchers.at(bad.row, bad.column);
    if (bad.column == L::vcDate && layout::isBlank(v)) {
        const bool amount = !layout::isBlank(vouchers.at(bad.row, L::vcDebit)) || !layout::isBlank(vouchers.at(bad.row, L::vcCredit));
        // One arg(row) fills both places marked %1, the row number and the cell address.
        return QStringLiteral("提示：凭证表第 %1 行%2，但日期（A%1）为空，计算已停止，原有的表格保持不变。"
                              "请补填日期，或删除这一行后重新计算。")
            .arg(bad.row)
            .arg(amount ? QStringLiteral("有金额") : QStringLiteral("填有凭证内容"));
    }
    const QString cell = sheet::columnName(bad.column) + QString::number(bad.row);
    const QStringList headers = L::voucherHeaders();
    // Headers count from 0 and columns from 1; a column past the headings gets an empty name.
    const QString header = bad.column >= 1 && bad.column <= headers.size() ? headers[bad.column - 1] : QString();
    QString what;
    double d = 0;
    // The cases run in order: a numeric date failed the calendar range, other date content is no
    // valid day, and an amount that cellNumber still reads failed voucherNumber by its limit.
    if (bad.column == L::vcDate && v.isNumber())
        what = layout::dateRangeText();
    else if (bad.column == L::vcDate)
        what = QStringLiteral("不是有效的日期（例如 2 月没有 30 日）");
    else if (bad.column == L::vcCode)
        what = QStringLiteral("不是有效的科目代码");
    else if (bad.column == L::vcItem)
        what = QStringLiteral("不是有效的核算项目代码");
    else if (cellNumber(v, &d))
        what = common::voucherAmountRangeText();
    else
        what = QStringLiteral("不是有效的数字");
    const QString content = v.isNumber() ? vb::numberToString(v.asNumber()) : layout::shortText(layout::cellText(v, vouchers.isDate(bad.row, bad.column)));
    // The last four texts go in by a single arg call, so a "%5" typed in the cell is shown as it
    // stands and not replaced.
    return QStringLiteral("提示：凭证表第 %1 行 %2 单元格（%3）的内容“%4”%5，计算已停止，原有的表格保持不变。请改正后重新计算。")
        .arg(bad.row)
        .arg(cell, header, content, what);
}

QString unknownAccountMessage(const SheetColumns& vouchers, int row) {
    const QString code = codeText(vouchers.at(row, L::vcCode));
    // Blanks alone count as no code, so the user is asked to fill one in instead of being shown an
    // invisible code.
    if (code.trimmed().isEmpty())
        return QStringLiteral("提示：凭证表第 %1 行有金额，但 D%1 单元格没有填写科目代码，计算已停止，原有的表格保持不变。"
                              "请补填科目代码后重新计算。")
            .arg(row);
    return QStringLiteral("提示：凭证表第 %1 行的科目代码“%2”（D%1 单元格）在科目设置表中不存在，计算已停止，原有的表格保持不变。"
                          "请先在科目设置表中增加该科目，或改正此行的科目代码后重新计算。")
        .arg(row)
        .arg(layout::shortText(code));
}

// Empty, "" and a single space mean no item; two spaces already go to keyText as a code.
bool voucherItemKey(const sheet::CellValue& item, const QString& unclassified, QString* key) {
    if (item.isEmpty() || (item.isText() && (item.asText().isEmpty() || item.asText() == QStringLiteral(" ")))) {
        *key = unclassified;
        return true;
    }
    return keyText(item, key);
}

} // namespace readers
