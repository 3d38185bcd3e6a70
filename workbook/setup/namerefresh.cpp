/*
 * Rewrites the account names of a range of voucher rows from the codes beside them.
 * accountFullNames and itemFullNames turn the chart and the item sheet into maps from code key to
 * full name, and stop on a duplicate code. refreshNames checks the range and the locks, builds
 * both maps, and only then goes through the vouchers in blocks, so a stop from those checks leaves
 * the names untouched. Failures come back in the result instead of being thrown.
 */
#include "workbook/setup/namerefresh.h"

#include "accounting/chart.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace setup {

using sheet::CellValue;

namespace {

// Gives 0 for what is not a whole level from 0 to 99: 3 stays 3, while 2.5, -1 and 100 become 0.
// The range test also keeps the conversion to int within bounds.
int wholeLevel(const CellValue& v) {
    const double d = leadingNumber(v);
    return d == std::floor(d) && d >= 0 && d <= 99 ? int(d) : 0;
}

// Turns events off while the names are written and on again after.
struct EventsOff {
    sheet::Application* app;
    bool was;
    // Remembers the state it found, so events that were already off stay off afterwards. Without
    // an application it does nothing.
    explicit EventsOff(sheet::Application* a) : app(a), was(a ? a->EnableEvents : true) { if (app) app->EnableEvents = false; }
    ~EventsOff() { if (app) app->EnableEvents = was; }
};

} // namespace

QHash<QString, QString> accountFullNames(const readers::SheetColumns& chart) {
    std::vector<std::pair<int, QString>> levels;
    std::vector<int> rows;
    for (int r = layout::kFirstDataRow; r <= chart.rows(); ++r) {
        // The first blank code ends the chart; rows below it are not read.
        if (layout::isBlank(chart.at(r, layout::ccCode))) break;
        levels.emplace_back(wholeLevel(chart.at(r, layout::ccLevel)), layout::cellText(chart.at(r, layout::ccName)));
        rows.push_back(r);
    }
    const std::vector<std::optional<QString>> full = accounting::fullNames(levels);
    QHash<QString, QString> names;
    // Kept apart from names, because an account without a full name gets no entry there but must
    // still count when a later row repeats its code.
    QHash<QString, int> rowOf;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = rows[i];
        const QString key = readers::codeKey(chart.at(r, layout::ccCode));
        if (const auto it = rowOf.constFind(key); it != rowOf.constEnd())
            throw ui::CommandStop(QStringLiteral("提示：科目设置表第 %1 行和第 %2 行的科目编码“%3”相同（科目编码不能重复），"
                                                 "无法确定科目名称，凭证表未作任何修改。请改正后重新开始。")
                                      .arg(*it)
                                      .arg(r)
                                      .arg(readers::codeText(chart.at(r, layout::ccCode))));
        rowOf.insert(key, r);
        // An account without a full name is left out, so voucher lines with its code are treated
        // as unmatched.
        if (full[i]) names.insert(key, *full[i]);
    }
    return names;
}

// Builds each name from the last parent seen above it, so parents must stand before their
// children. Rows A, B and C at levels 2, 3 and 4 give "A", "A-B" and "A-B-C". Rows of other levels
// are skipped before the duplicate check, and the first blank code ends the list.
QHash<QString, QString> itemFullNames(const readers::SheetColumns& items) {
    QHash<QString, QString> names;
    QString level2, level3;
    for (int r = layout::kFirstDataRow; r <= items.rows(); ++r) {
        const CellValue& code = items.at(r, 1);
        if (layout::isBlank(code)) break;
        const int level = wholeLevel(items.at(r, 2));
        const QString name = layout::cellText(items.at(r, 3));
        QString full;
        if (level == 2) full = level2 = name;
        else if (level == 3) full = level3 = level2 + QLatin1Char('-') + name;
        else if (level == 4) full = level3 + QLatin1Char('-') + name;
        else continue;
        const QString key = readers::codeKey(code);
        if (names.contains(key))
            throw ui::CommandStop(QStringLiteral("错误提示：  程序在运行过程中发现以下错误，请检查确认后处理： 项目核算表中第  ") + QString::number(r) + QStringLiteral("  行，核算项目代码 ") +
                                  layout::cellText(code) + QStringLiteral("有重复，请检查修改。"));
        names.insert(key, full);
    }
    return names;
}

// Reduces an item cell to the key used by itemFullNames. A number is keyed directly; of a text
// such as "12 Paint" only the leading digits "12" count. Text without leading digits, and other
// kinds of cell, give an empty string.
QString itemKey(const CellValue& item) {
    if (item.isNumber()) return readers::codeKey(item);
    if (!item.isText()) return QString();
    static const QRegularExpression lead(QStringLiteral("^\\s*(\\d+)"));
    const QRegularExpressionMatch m = lead.match(item.asText());
    return m.hasMatch() ? readers::codeKey(m.captured(1)) : QString();
}

NameRefreshResult refreshNames(const NameRefreshRequest& request) {
    NameRefreshResult res;
    res.lastVoucherRow = request.lastVoucherRow;
    try {
        if (!request.workbook) throw ui::CommandStop(QStringLiteral("提示：没有打开的账套文件。"));
        sheet::Workbook* wb = request.workbook;
        const double startIn = request.start, endIn = request.end;
        sheet::Worksheet& vouchers = requiredSheet(*wb, layout::kVoucherSheet);
        sheet::Worksheet& chartSheet = requiredSheet(*wb, layout::kChartSheet);
        if (res.lastVoucherRow < layout::kFirstDataRow) res.lastVoucherRow = layout::kFirstDataRow;
        const double last = res.lastVoucherRow;
        // The start is raised to the first data row and the end lowered to the last voucher row.
        // With vouchers in rows 3 to 40, a request for 1 to 100 becomes 3 to 40, while 50 to 60
        // becomes 50 to 40 and is refused below. The outer limits of 1e9 keep the conversion to
        // int in range.
        const int start = int(std::clamp(vb::Round(startIn), double(layout::kFirstDataRow), 1e9));
        const int end = int(std::clamp(vb::Round(endIn), -1e9, last));
        if (start > end)
            throw ui::CommandStop(QStringLiteral("提示：开始行 %1 在结束行 %2 之后（凭证表的凭证行为第 3 至 %3 行），没有可以更新的行，"
                                                 "凭证表未作任何修改。")
                                      .arg(start)
                                      .arg(end)
                                      .arg(res.lastVoucherRow));
        std::vector<int> rows;
        for (int r = start; r <= end; ++r) rows.push_back(r);
        // Comes before any name is written, so a locked row in the range refuses the whole run
        // instead of leaving it half done.
        refuseLockedVoucherRows(*wb, rows, layout::vcName, QStringLiteral("更新科目名称"));

        const QHash<QString, QString> accounts =
            accountFullNames(readers::SheetColumns(chartSheet, {layout::ccCode, layout::ccLevel, layout::ccName}));
        QHash<QString, QString> items;
        // Without the item sheet the map stays empty and the names are written without an item
        // part.
        if (sheet::Worksheet* itemSheet = wb->findSheet(layout::kItemSheet)) items = itemFullNames(readers::SheetColumns(*itemSheet, {1, 2, 3}));

        // codes stored as numbers repeat on many lines: each is keyed once
        QHash<double, const QString*> byNumber;
        auto fullName = [&](const CellValue& code) -> const QString* {
            if (code.isNumber())
                if (const auto c = byNumber.constFind(code.asNumber()); c != byNumber.constEnd()) return *c;
            const auto it = accounts.constFind(readers::codeKey(code));
            const QString* found = it == accounts.constEnd() ? nullptr : &*it;
            // A miss is stored too, as null, so a repeated unknown number is not looked up again.
            // The pointers lead into accounts, which is const and outlives this cache.
            if (code.isNumber()) byNumber.insert(code.asNumber(), found);
            return found;
        };
        auto tell = [&](const QString& text) {
            request.talk.tell(text, ui::vbOKOnly | ui::vbSystemModal);
        };
        // Counted over the whole run, not per block, so the limit on messages holds for the full
        // range.
        int unmatched = 0;
        bool stopped = false;   // the sixth unmatched code: the rows after keep their names
        EventsOff quiet(wb->Parent());
        // a block of rows at a time: a million voucher lines are not held three times over
        constexpr int kBlockRows = 65536;
        // Rows 3 to 70000, for example, run as 3 to 65538 and then 65539 to 70000.
        for (int first = start; first <= end; first += kBlockRows) {
            const int last = std::min(end, first + kBlockRows - 1);
            // the three columns the refresh reads, each as one block of the rows
            auto column = [&](int c) { return vouchers.RangeOf(vouchers.Cells(first, c), vouchers.Cells(last, c)).Values(); };
            const sheet::Block codes = column(layout::vcCode), oldNames = column(layout::vcName), itemCells = column(layout::vcItem);
            ColumnEdit names;
            names.column = layout::vcName;
            const std::size_t n = std::size_t(oldNames.rows());
            names.before.reserve(n);
            for (int i = 1; i <= oldNames.rows(); ++i) names.before.push_back(oldNames(i, 1));
            names.after.reserve(n);
            // Every path through this loop must add exactly one entry to names.after, or the later
            // names would slip against names.before and land on the wrong rows.
            for (int i = 1; i <= codes.rows(); ++i) {
                const CellValue& code = codes(i, 1);
                const QString* account = stopped || layout::isBlank(code) ? nullptr : fullName(code);
                if (!account) {
                    names.after.push_back(oldNames(i, 1));
                    if (stopped || layout::isBlank(code)) continue;
                    const int r = first + i - 1;
                    // The first five unmatched codes are reported with their rows; the sixth
                    // brings the closing message and sets stopped. New names already collected in
                    // this block are still written.
                    if (++unmatched <= 5) {
                        tell(QStringLiteral("提示：发现凭证表中，第 ") + QString::number(r) + QStringLiteral(" 行的科目代码可能有误，在科目设置表中未找到此代码，请检查后重新开始。"));
                        continue;
                    }
                    tell(QStringLiteral("无法自动补全的科目太多，暂时不再提示。"));
                    stopped = true;
                    continue;
                }
                const CellValue& item = itemCells(i, 1);
                // A blank or error cell in the item column leaves the account name alone.
                if (layout::isBlank(item) || item.isError()) {
                    names.after.push_back(CellValue::text(*account));
                    continue;
                }
                // Account "A-B" with an item found as "C-D" becomes "A-B【C-D】". An item that is
                // not in the map adds nothing, and no message is shown.
                const auto found = items.constFind(itemKey(item));
                names.after.push_back(CellValue::text(found == items.constEnd() ? *account
                                                                                 : *account + QStringLiteral("【") + *found + QStringLiteral("】")));
            }
            writeChanged(vouchers, first, names);
        }
    } catch (...) {
        // Both lines belong inside the handler: std::current_exception returns the exception only
        // while it is being handled.
        res.stop = ui::caughtStop().message;
        res.error = std::current_exception();
    }
    return res;
}

} // namespace setup
