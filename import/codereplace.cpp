/*
 * Replaces one account code by another in the voucher sheet and refreshes the account names beside
 * the codes. replaceAccountCode checks the input, reads the columns into memory, works out the new
 * codes and then the new names from them, and writes only after every check has passed. Codes are
 * compared by key, so the typed text, the chart and the vouchers must all go through the same key
 * functions. Every refusal is thrown and ends in the one catch, which turns it into the result's
 * stop message.
 */
#include "import/codereplace.h"

#include "platform/sheet/calc.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"
#include "workbook/setup/cellwrites.h"
#include "workbook/setup/namerefresh.h"

#include <QHash>
#include <vector>

namespace import {

using sheet::CellValue;

namespace {

const QString kNewCodeAdvice = QStringLiteral("替换前将确保替换后的科目代码已经在科目设置表中增加完成。");

// The key of a typed code: digits keep their length (a 17-digit code stays exact); any other
// numeric text ("1,151", "1.151E3") keys as its number.
QString typedKey(const QString& typed, double number) {
    const QString t = typed.trimmed();
    return readers::allDigits(t) ? readers::codeKey(t) : readers::codeKey(CellValue::number(number));
}

// Events off while the columns are written, on again after.
struct EventsOff {
    sheet::Application* app;
    // The state found on entry, put back even when a write throws; events that were already off
    // therefore stay off.
    bool was;
    explicit EventsOff(sheet::Application* a) : app(a), was(a ? a->EnableEvents : true) { if (app) app->EnableEvents = false; }
    ~EventsOff() { if (app) app->EnableEvents = was; }
};

// Throws at the first fault, with both empty fields tested before either number is parsed. The two
// numbers are set once it returns normally.
void checkInput(const QString& oldCode, const QString& newCode, double* oldNumber, double* newNumber) {
    if (oldCode.isEmpty()) throw ui::CommandStop(QStringLiteral("请在替换前的代码位置输入内容。"));
    if (newCode.isEmpty()) throw ui::CommandStop(QStringLiteral("请在替换后的代码位置输入内容。"));
    if (!vb::parseNumber(oldCode, oldNumber)) throw ui::CommandStop(QStringLiteral("请在替换前的代码位置输入数值，请勿输入非数字字符。"));
    if (!vb::parseNumber(newCode, newNumber)) throw ui::CommandStop(QStringLiteral("请在替换后的代码位置输入数值，请勿输入非数字字符。"));
}

// Needs `before` and `after` of equal length, with index 0 standing for firstRow: from row 3, a
// difference at index 2 gives row 5.
std::vector<int> changedRows(const setup::ColumnEdit& e, int firstRow) {
    std::vector<int> rows;
    for (std::size_t i = 0; i < e.before.size(); ++i)
        if (!(e.before[i] == e.after[i])) rows.push_back(firstRow + int(i));
    return rows;
}

} // namespace

CodeReplaceResult replaceAccountCode(const CodeReplaceRequest& request) {
    CodeReplaceResult res;
    res.lastVoucherRow = request.lastVoucherRow;
    try {
        double oldNumber = 0, newNumber = 0;
        checkInput(request.oldCode, request.newCode, &oldNumber, &newNumber);
        if (!request.workbook) throw ui::CommandStop(QStringLiteral("提示：没有打开的账套文件。"));
        sheet::Workbook& wb = *request.workbook;
        sheet::Worksheet& vouchers = setup::requiredSheet(wb, layout::kVoucherSheet);
        sheet::Worksheet& chartSheet = setup::requiredSheet(wb, layout::kChartSheet);
        // Keeps the range at least one row high when the request gives a last row above the data.
        if (res.lastVoucherRow < layout::kFirstDataRow) res.lastVoucherRow = layout::kFirstDataRow;
        const int first = layout::kFirstDataRow, last = res.lastVoucherRow;

        const QString oldKey = typedKey(request.oldCode, oldNumber);
        const QString newKey = typedKey(request.newCode, newNumber);
        const QHash<QString, QString> accounts =
            setup::accountFullNames(readers::SheetColumns(chartSheet, {layout::ccCode, layout::ccLevel, layout::ccName}));
        // without it every replaced line would lose its account
        if (!accounts.contains(newKey))
            throw ui::CommandStop(QStringLiteral("提示：科目设置表中没有替换后的科目代码 %1，凭证表未作任何修改。").arg(newKey) + kNewCodeAdvice);
        // Stays empty when the set has no item sheet; the names are then written without an item
        // part.
        QHash<QString, QString> items;
        if (sheet::Worksheet* itemSheet = wb.findSheet(layout::kItemSheet))
            items = setup::itemFullNames(readers::SheetColumns(*itemSheet, {1, 2, 3}));

        auto column = [&](int c) { return vouchers.RangeOf(vouchers.Cells(first, c), vouchers.Cells(last, c)).Values(); };
        const sheet::Block codes = column(layout::vcCode), names = column(layout::vcName), itemCells = column(layout::vcItem);
        const int n = codes.rows();
        // the new code as 凭证表 keeps codes: a number unless it would lose digits
        const CellValue newCell = readers::numberCode(newKey) ? CellValue::number(newKey.toDouble()) : CellValue::text(newKey);
        setup::ColumnEdit codeEdit{layout::vcCode, {}, {}}, nameEdit{layout::vcName, {}, {}};
        codeEdit.before.reserve(std::size_t(n));
        codeEdit.after.reserve(std::size_t(n));
        nameEdit.before.reserve(std::size_t(n));
        nameEdit.after.reserve(std::size_t(n));
        // codes stored as numbers repeat on many lines: each is keyed once
        QHash<double, QString> keyOf;
        // Only number cells go through the cache; text codes are keyed afresh each time. Both
        // passes below share it.
        auto key = [&](const CellValue& code) {
            if (!code.isNumber()) return readers::codeKey(code);
            const auto it = keyOf.constFind(code.asNumber());
            if (it != keyOf.constEnd()) return *it;
            return *keyOf.insert(code.asNumber(), readers::codeKey(code));
        };
        // Every row gets an entry in both vectors, changed or not, because the position in them is
        // what gives the sheet row later.
        for (int i = 1; i <= n; ++i) {
            const CellValue& code = codes(i, 1);
            codeEdit.before.push_back(code);
            const bool blank = layout::isBlank(code);
            if (!blank && key(code) == oldKey) {
                codeEdit.after.push_back(newCell);
                // Counts the matching lines, even if the new code equals the old one and no cell
                // changes.
                ++res.replaced;
            } else {
                codeEdit.after.push_back(code);
            }
        }

        int unmatched = 0;
        bool stopped = false;   // the sixth unmatched code: the lines after keep their names
        // Goes over the codes as they will be after the replacement, and over all lines, so a name
        // that was out of date is refreshed even where the code was not touched.
        for (int i = 1; i <= n; ++i) {
            const CellValue& code = codeEdit.after[std::size_t(i - 1)];
            const CellValue& old = names(i, 1);
            nameEdit.before.push_back(old);
            const QString* account = nullptr;
            if (!stopped && !layout::isBlank(code)) {
                const auto it = accounts.constFind(key(code));
                if (it != accounts.constEnd()) account = &*it;
                else if (++unmatched <= 5)
                    res.notes << QStringLiteral("提示：发现凭证表中，第 ") + QString::number(first + i - 1) +
                                     QStringLiteral(" 行的科目代码可能有误，在科目设置表中未找到此代码，请检查后重新开始。");
                else {
                    // With 20 lines of unknown codes the user gets five notes naming rows and this
                    // one in place of the other fifteen.
                    res.notes << QStringLiteral("无法自动补全的科目太多，暂时不再提示。");
                    stopped = true;
                }
            }
            if (!account) {
                // A blank or unknown code keeps the name it has, so no name is wiped for want of
                // an account.
                nameEdit.after.push_back(old);
                continue;
            }
            const CellValue& item = itemCells(i, 1);
            // A blank item, an error value or an item not in the list all end as not found, which
            // gives the plain account name. An item 甲公司 under 应收账款 gives 应收账款【甲公司】.
            const auto found = layout::isBlank(item) || item.isError() ? items.constEnd() : items.constFind(setup::itemKey(item));
            nameEdit.after.push_back(CellValue::text(found == items.constEnd() ? *account
                                                                                : *account + QStringLiteral("【") + *found + QStringLiteral("】")));
        }

        // Both columns are checked before either is written, so a locked row stops the whole
        // replacement and not half of it. The names need a check of their own, since they can
        // change on rows whose code does not.
        setup::refuseLockedVoucherRows(wb, changedRows(codeEdit, first), layout::vcCode, QStringLiteral("替换科目代码"));
        setup::refuseLockedVoucherRows(wb, changedRows(nameEdit, first), layout::vcName, QStringLiteral("替换科目代码"));
        EventsOff quiet(wb.Parent());
        // one recalculation after all the cells, not one per cell
        sheet::CalcScope calc(&wb);
        res.cellsWritten = setup::writeChanged(vouchers, first, codeEdit) + setup::writeChanged(vouchers, first, nameEdit);
        res.done = QStringLiteral("替换完成，共进行了 ") + QString::number(res.replaced) + QStringLiteral("处替换。");
    } catch (...) {
        // Takes no argument and works on the exception being handled, so it has to be called
        // inside the catch.
        res.stop = ui::caughtStop().message;
        // The notes are dropped so that the stop message stands alone. `replaced` keeps its count,
        // which can be above zero though nothing was written; callers must look at `stop` first.
        res.notes.clear();
    }
    return res;
}

} // namespace import
