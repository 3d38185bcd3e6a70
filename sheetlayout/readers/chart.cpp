/*
 * Reads account rows with their openings and expands an account into its auxiliary items. The
 * column lists say what to fetch before reading, and the openings choice given to chartColumns has
 * to match the one given to readChartRow, which reads the opening columns by that choice. For the
 * expansion, expandItems filters the item rows through itemTaken and fetches each item's opening
 * with itemOpening. Bad cells come back as result codes or flags, and the message builders read
 * the cell again to word the failure.
 */
#include "sheetlayout/readers/chart.h"

#include "platform/sheet/address.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/vouchers.h"

#include <QSet>
#include <algorithm>

namespace readers {

namespace L = ::layout;

// The loop in the header spells the row as a literal 3; should the layout constant move, the build
// stops here instead of the loop starting at the wrong row.
static_assert(L::kFirstDataRow == 3, "forEachChartAccount starts at the first data row");

std::vector<int> itemColumns() { return {icCode, icLevel, icName, icTaken}; }
std::vector<int> itemOpeningColumns() { return {ioAccount, ioItem, ioDebit, ioCredit}; }

std::vector<int> chartColumns(ChartOpenings openings, std::initializer_list<int> more) {
    std::vector<int> c{L::ccCode, L::ccName, L::ccDirection};
    if (openings != ChartOpenings::None) c.insert(c.end(), {L::ccOpenDebit, L::ccOpenCredit});
    if (openings == ChartOpenings::AmountsAndQuantities) c.insert(c.end(), {L::ccOpenQuantityDebit, L::ccOpenQuantityCredit});
    for (int m : more)
        if (std::find(c.begin(), c.end(), m) == c.end()) c.push_back(m);
    return c;
}

// The account may be partly filled when the result is not Account, so use it only then. known is
// only consulted here; the caller has to insert the key after each account, or repeats go
// unnoticed.
ChartRowRead readChartRow(const SheetColumns& chart, int row, const QHash<QString, int>& known, ChartOpenings asked,
                          ChartAccount* account, int* column) {
    const sheet::CellValue& code = chart.at(row, L::ccCode);
    if (layout::isBlank(code)) return ChartRowRead::End;
    if (!keyText(code, &account->key) || known.contains(account->key)) return ChartRowRead::RepeatedCode;
    account->row = row;
    account->name = layout::cellText(chart.at(row, L::ccName));
    const sheet::CellValue& direction = chart.at(row, L::ccDirection);
    account->debitSide = direction.isText() && direction.asText() == QStringLiteral("借");
    double amounts[2] = {};
    // The order matters: the loop treats the first two entries as amounts and takes a prefix of 0,
    // 2 or 4 entries.
    const std::pair<int, double*> openings[] = {{L::ccOpenDebit, &amounts[0]},
                                                {L::ccOpenCredit, &amounts[1]},
                                                {L::ccOpenQuantityDebit, &account->openQuantityDebit},
                                                {L::ccOpenQuantityCredit, &account->openQuantityCredit}};
    const int read = asked == ChartOpenings::None ? 0 : asked == ChartOpenings::Amounts ? 2 : 4;
    for (int k = 0; k < read; ++k) {
        const auto& [c, field] = openings[k];
        // an amount within the limit of a voucher amount, as the lines it stands for
        if (k < 2 ? !voucherNumber(chart.at(row, c), field) : !cellNumber(chart.at(row, c), field)) {
            *column = c;
            return ChartRowRead::BadOpening;
        }
    }
    if (read > 0) {
        account->openDebit = common::Amount::of(amounts[0]);
        account->openCredit = common::Amount::of(amounts[1]);
    }
    return ChartRowRead::Account;
}

QString badOpeningMessage(const SheetColumns& chart, int row, int column) {
    const sheet::CellValue v = chart.at(row, column);
    double d = 0;
    // If the cell does read as a number, the voucher amount limit must be what rejected it;
    // otherwise it is no number at all.
    const QString what = cellNumber(v, &d) ? common::voucherAmountRangeText() : QStringLiteral("不是有效的数字");
    return QStringLiteral("科目设置表第 %1 行%2 %3 列的年初数“%4”%5，请改正后重新计算。")
        .arg(row)
        .arg(openingAccountText(chart, row), sheet::columnName(column), layout::shortText(codeText(v)), what);
}

QString openingAccountText(const SheetColumns& chart, int row) {
    // The caller may have fetched the sheet without the code column; the message then simply
    // leaves the account out.
    if (!chart.has(L::ccCode)) return QString();
    const QString code = codeText(chart.at(row, L::ccCode)).trimmed();
    return code.isEmpty() ? QString() : QStringLiteral("（科目 %1）").arg(layout::shortText(code));
}

QString duplicateCodeMessage(const sheet::CellValue& code) {
    return QStringLiteral("提示，计算过程遇到错误，可能以下科目代码 在科目设置表中的第一列 有重复：    ") + layout::shortText(codeText(code));
}

bool itemTaken(const SheetColumns& items, int row, QChar cls) {
    // The mark wins over everything else: a marked row is taken whatever its class or sub-items.
    if (items.at(row, icTaken).isText() && items.at(row, icTaken).asText() == QStringLiteral("是")) return true;
    const QString text = codeText(items.at(row, icCode));
    if (text.isEmpty() || text.at(0) != cls) return false;
    if (row == items.rows()) return true;
    double level = 0, next = 0;
    cellNumber(items.at(row, icLevel), &level);
    cellNumber(items.at(row + 1, icLevel), &next);
    // Level 1 followed by level 2 has a sub-item and is not taken; level 2 followed by 2 or 1 is.
    // A blank row below reads as level 0, so an item of level 1 above it is taken.
    return level >= next;
}

bool itemOpening(const SheetColumns& openings, const sheet::CellValue& code, const sheet::CellValue& item,
                 common::Amount* dr, common::Amount* cr) {
    // The scan goes on after a match because a second row for the same pair must be found and
    // refused. Without a match the result is true and both amounts stay as the caller set them.
    int matches = 0;
    for (int r = L::kFirstDataRow; r <= openings.rows(); ++r) {
        if (layout::isBlank(openings.at(r, ioAccount))) break;
        if (openings.at(r, ioAccount) != code || openings.at(r, ioItem) != item) continue;
        double d = 0, c = 0;
        // The match count is tested before anything is stored, which keeps the first row's amounts
        // when the pair repeats.
        if (++matches > 1 || !cellNumber(openings.at(r, ioDebit), &d) || !cellNumber(openings.at(r, ioCredit), &c))
            return false;
        *dr = common::Amount::of(d);
        *cr = common::Amount::of(c);
    }
    return true;
}

ItemExpansion expandItems(const SheetColumns& items, const SheetColumns& openings, const QString& accountKey,
                          const sheet::CellValue& accountCode, QChar cls, BadItemCode badCode) {
    ItemExpansion out;
    QSet<QString> seen;
    for (int j = L::kFirstDataRow; j <= items.rows(); ++j) {
        const sheet::CellValue& itemCode = items.at(j, icCode);
        if (layout::isBlank(itemCode)) break;
        if (!itemTaken(items, j, cls)) continue;
        QString itemKey;
        if (!keyText(itemCode, &itemKey)) {
            // Items gathered so far are kept in either mode; only the unclassified row depends on
            // the caller's choice.
            out.unclassified = badCode == BadItemCode::KeepUnclassified;
            break;
        }
        AccountItem item;
        item.row = j;
        // Str puts a blank before a non-negative number, which separates the parts: " 1001" and "
        // 12" join to " 1001 12". Codes that read as the same number, such as "12" and "012",
        // therefore collide and count as a repeat.
        item.key = accountKey + itemKey;
        if (seen.contains(item.key)) {
            out.duplicateRow = j;
            out.unclassified = false;
            break;
        }
        seen.insert(item.key);
        item.name = layout::cellText(items.at(j, icName));
        item.openingRead = itemOpening(openings, accountCode, itemCode, &item.openDebit, &item.openCredit);
        // The item is added before its opening is judged, so the caller finds the failing item
        // last in the list with openingRead false.
        out.items.push_back(item);
        if (!item.openingRead) {
            out.unclassified = false;
            break;
        }
    }
    return out;
}

accounting::AuxItems auxItems(const sheet::Block& items, int lastRow) {
    // Static because the lambda returns a reference to it for columns the block does not have.
    static const sheet::CellValue empty;
    auto at = [&](int r, int c) -> const sheet::CellValue& { return c <= items.cols() ? items(r, c) : empty; };
    std::vector<accounting::AuxItem> rows;
    // A blank code does not end the rows here, so entry 0 stands for the first data row and each
    // later entry for the next sheet row. A lastRow beyond the block is cut to the block's rows.
    for (int r = L::kFirstDataRow; r <= std::min(lastRow, items.rows()); ++r) {
        double level = 0;
        cellNumber(at(r, icLevel), &level);
        rows.push_back({codeText(at(r, icCode)), level, layout::cellText(at(r, icTaken)).trimmed() == QStringLiteral("是")});
    }
    return accounting::AuxItems(rows);
}

} // namespace readers
