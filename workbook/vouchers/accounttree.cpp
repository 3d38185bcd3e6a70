/*
 * Turns chart rows into tree nodes in one pass from top to bottom, and reads the year label and
 * column width settings. With a filter on, buildAccountTree first collects the code prefixes found
 * on voucher lines, then drops the rows that fail the test. Each remaining longer code finds its
 * parent by losing its last level, and only rows already listed can be found, so a parent must
 * stand above its children. The first row that cannot be placed ends the build, and the rows
 * before it are returned with the messages.
 */
#include "workbook/vouchers/accounttree.h"

#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"

#include <QHash>
#include <QSet>
#include <optional>
#include <cmath>

namespace vouchers {

namespace L = ::layout;
using sheet::CellValue;

namespace {

// A cell's numeric value as a voucher sum would take it: a number, or the leading number of
// a text; 0 for anything else.
double valueOf(const CellValue& v) {
    if (v.isNumber()) return v.asNumber();
    if (v.isText()) return vb::Val(v.asText());
    return 0;
}

QStringList stopMessages(int row, const QString& code, const QString& reason) {
    return {QString::number(row), code,
            QStringLiteral("   错误提示： 请检查科目设置表中，第 ") + QString::number(row) + QStringLiteral(" 行第一列科目代码： ") +
                code + QStringLiteral(" 可能存在输入错误 ！") + reason + QStringLiteral("请先检查处理后再重新运行本功能。")};
}

const QString kParentReason = QStringLiteral("  错误原因： 此行科目代码的上级科目代码 与上行科目代码的上级科目代码不一致。");
const QString kRepeatReason = QStringLiteral("  错误原因： 此行的一级科目代码与上面某行的科目代码重复。");

} // namespace

// A code is entered once per leading length: 100201 gives (1, 1), (2, 10), (3, 100), (4, 1002),
// (5, 10020) and (6, 100201).
VoucherCodeUse::VoucherCodeUse(const readers::SheetColumns& vouchers, int lastRow) {
    QSet<QString> seen;
    const int last = std::min(lastRow, vouchers.rows());
    for (int r = L::kFirstDataRow; r <= last; ++r) {
        const CellValue& d = vouchers.at(r, L::vcCode);
        if (layout::isBlank(d)) continue;   // a half-typed line hides nothing below it
        const QString code = readers::codeText(d);
        if (seen.contains(code)) continue;
        seen.insert(code);
        for (int n = 1; n <= code.size(); ++n) prefixes_.insert(qMakePair(n, vb::Val(code.left(n))));
    }
}

// Account 1002 looks up (4, 1002), so a voucher line on 100201 counts as use of it. The length
// keeps 1002 apart from 01002, which has the same numeric value.
bool VoucherCodeUse::uses(const QString& accountCode) const {
    return prefixes_.contains(qMakePair(int(accountCode.size()), vb::Val(accountCode)));
}

std::vector<int> treeChartColumns() { return {L::ccCode, L::ccName, L::ccOpenDebit, L::ccOpenCredit}; }
std::vector<int> treeVoucherColumns() { return {L::vcCode}; }

AccountTree buildAccountTree(const readers::SheetColumns& chart, const readers::SheetColumns& vouchers,
                             int lastVoucherRow, UsedFilter filter, const QMap<int, int>& levelDigits) {
    AccountTree tree;
    std::optional<VoucherCodeUse> use;
    // Stays empty for All, so it may be dereferenced only behind the same filter test.
    if (filter != UsedFilter::All) use.emplace(vouchers, lastVoucherRow);
    QHash<QString, int> depthOf;
    for (int r = L::kFirstDataRow; r <= chart.rows(); ++r) {
        const QString code = readers::codeText(chart.at(r, L::ccCode));
        if (filter != UsedFilter::All) {
            bool used = filter == UsedFilter::VoucherUseOrOpening &&
                        valueOf(chart.at(r, L::ccOpenCredit)) + valueOf(chart.at(r, L::ccOpenDebit)) != 0;
            if (!used) used = use->uses(code);
            if (!used) continue;
        }
        if (code.size() < 4) continue;
        TreeRow row;
        row.row = r;
        row.code = code;
        row.key = QStringLiteral("A") + code;
        row.text = code + QStringLiteral("  ") + readers::codeText(chart.at(r, L::ccName));
        if (code.size() > 4) {
            // a length that ends no level has no parent code: the whole code stands for it
            const int digits = levelDigits.value(int(code.size()), 0);
            // With 2 digits stored for length 6, 100201 looks for A1002. With no entry, digits is
            // 0 and the key is the row's own, which the next test turns away whether or not it was
            // listed before.
            row.parentKey = QStringLiteral("A") + code.left(code.size() - digits);
            if (!depthOf.contains(row.parentKey) || depthOf.contains(row.key)) {
                tree.stopRow = r;
                tree.stopCode = code;
                tree.messages = stopMessages(r, code, kParentReason);
                return tree;
            }
            row.depth = depthOf.value(row.parentKey) + 1;
        } else if (depthOf.contains(row.key)) {
            tree.stopRow = r;
            tree.stopCode = code;
            tree.messages = stopMessages(r, code, kRepeatReason);
            return tree;
        }
        // Entered only after the checks, so a row cannot be found as its own parent or as its own
        // repeat.
        depthOf.insert(row.key, row.depth);
        tree.rows.push_back(row);
    }
    return tree;
}

namespace {

// Writes *year only on success; 2023.5, 0 and 10000 are refused.
bool wholeYear(const CellValue& v, int* year) {
    double d = 0;
    if (layout::isBlank(v) || !readers::cellNumber(v, &d) || d != std::floor(d) || d < 1 || d > 9999) return false;
    *year = int(d);
    return true;
}

} // namespace

LedgerYears ledgerYears(const CellValue& c33, const CellValue& c34, int firstVoucherYear, int lastVoucherYear) {
    LedgerYears y;
    // Without a usable start year C34 is ignored as well, so the label never mixes a voucher start
    // with a stored end.
    if (!wholeYear(c33, &y.start)) return {firstVoucherYear, lastVoucherYear};
    if (!wholeYear(c34, &y.end)) y.end = lastVoucherYear;
    return y;
}

QString yearLabel(const LedgerYears& years) {
    return years.start == years.end ? QStringLiteral("年度： %1").arg(years.start)
                                    : QStringLiteral("年度： %1-%2").arg(years.start).arg(years.end);
}

std::array<int, 9> defaultColumnWidths() { return {400, 1000, 600, 1000, 5000, 2000, 2000, 500, 2000}; }

int storedWidth(const CellValue& cell, int defaultWidth) {
    double d = 0;
    // Both ends are excluded: 200 and 10000 give the default. A fraction is cut off, so 1200.7
    // becomes 1200.
    if (layout::isBlank(cell) || !readers::cellNumber(cell, &d) || !(d > 200 && d < 10000)) return defaultWidth;
    return int(d);
}

} // namespace vouchers
