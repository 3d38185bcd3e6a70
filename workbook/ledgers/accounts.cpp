/*
 * Turns the account chart and the voucher rows, already read into SheetColumns, into the text
 * lines of an account list, and reads the ledger options from single cells. accountLines finds
 * where the list ends, then, for used accounts, collects the voucher codes as keys and walks the
 * chart from the bottom up so that children are judged before their parents, and last emits the
 * lines in sheet order. Bad input leaves through stop(), which throws ui::CommandStop. Nothing is
 * kept between calls and no cell is written.
 */
#include "workbook/ledgers/accounts.h"

#include "accounting/chart.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "workbook/ledgers/output.h"
#include "sheetlayout/readers/cells.h"

#include <QHash>
#include <array>

namespace ledgers {

using sheet::CellValue;
namespace L = ::layout;

QString lineSeparator(bool quantityAccount) {
    return quantityAccount ? QStringLiteral("    ≡    ") : vb::Space(10);
}

// accountLines and accountLine read these columns of the chart, so a column newly read there
// belongs in this list too.
std::vector<int> listChartColumns() {
    return {L::ccCode, L::ccLevel, L::ccName, L::ccQuantityFlag, L::ccOpenDebit, L::ccOpenCredit};
}

namespace {

[[noreturn]] void stop(const QString& message) { throw ui::CommandStop(message); }

QString voucherCodeMessage(int row) {
    return QStringLiteral("   错误提示：发现凭证表 第 %1 行，第四列，科目代码位置，录入数据有错，可能非数值或有其他错误，请检查后重新录入。").arg(row);
}

// The account's key: its code as canonical text, so a number and its digits typed as text
// are the same account.
QString keyOf(const CellValue& v) {
    // When keyText yields no key the code text itself serves, so codes that are not plain numbers
    // can still be compared.
    QString key;
    if (readers::keyText(v, &key)) return key;
    return readers::codeText(v);
}

QString accountLine(const readers::SheetColumns& chart, int r) {
    const bool quantity = readers::codeText(chart.at(r, L::ccQuantityFlag)) == QStringLiteral("是");
    return readers::codeText(chart.at(r, L::ccCode)) + lineSeparator(quantity) + readers::codeText(chart.at(r, L::ccName));
}

} // namespace

QStringList accountLines(const readers::SheetColumns& chart, const readers::SheetColumns& vouchers, int lastVoucherRow,
                         bool usedOnly, BadVoucherCode bad) {
    QHash<QString, bool> used;
    // Starts one row above the data: with an empty first code the output loop at the end then has
    // no rows.
    int last = L::kFirstDataRow - 1;
    for (int r = L::kFirstDataRow; r <= chart.rows() && !layout::isBlank(chart.at(r, L::ccCode)); ++r) last = r;
    if (usedOnly) {
        for (int r = L::kFirstDataRow; r <= lastVoucherRow; ++r) {
            // A row past the loaded vouchers counts as an empty cell and ends the scan, so
            // lastVoucherRow may exceed the rows read.
            const CellValue& d = r <= vouchers.rows() ? vouchers.at(r, L::vcCode) : CellValue();
            if (layout::isBlank(d)) break;
            double value = 0;
            // For a text code parseNumber fills value; a number cell fills it after this check.
            // Either way a code of 0 then ends the scan as an empty one does.
            if (!d.isNumber() && !(d.isText() && vb::parseNumber(d.asText(), &value))) {
                if (bad == BadVoucherCode::EndScan) break;
                stop(voucherCodeMessage(r));
            }
            if (d.isNumber()) value = d.asNumber();
            if (value == 0) break;
            used.insert(keyOf(d), true);
        }
        // From the last account up: a leaf is used when a voucher names it or it holds an
        // opening; a parent when a used account lies below it.
        std::array<bool, 6> usedBelow{};
        for (int r = chart.rows(); r >= L::kFirstDataRow; --r) {
            const CellValue& a = chart.at(r, L::ccCode);
            if (layout::isBlank(a)) continue;
            const QString code = readers::codeText(a);
            // A parent is recognised by a longer code right below it: 1002 followed by 100201 is a
            // parent, 100201 followed by 1122 a leaf (6 characters against 4). The last row has
            // nothing below it and is a leaf.
            const bool leaf = r == chart.rows() || code.size() >= readers::codeText(chart.at(r + 1, L::ccCode)).size();
            double level = 0;
            if (!readers::cellNumber(chart.at(r, L::ccLevel), &level) && bad == BadVoucherCode::Stop)
                stop(QStringLiteral("   错误提示：发现科目设置表 第 %1 行，第二列，科目级次位置，录入数据有错，可能非数值或有其他错误，请检查后重新录入。").arg(r));
            const int lv = int(level);
            const QString key = keyOf(a);
            auto mark = [&] {
                used.insert(key, true);
                // Flags the levels above this account and clears its own and the deeper ones. A
                // used leaf at level 3 sets 1 and 2 and clears 3 to 5; the level 2 parent met next
                // finds its flag, is marked, and clears it, so another level 2 parent further up
                // does not inherit the use.
                if (lv >= 1 && lv <= 6)
                    for (int k = 1; k <= 5; ++k) usedBelow[std::size_t(k)] = k < lv;
            };
            if (leaf) {
                if (used.value(key) || !layout::isBlank(chart.at(r, L::ccOpenDebit)) || !layout::isBlank(chart.at(r, L::ccOpenCredit)))
                    mark();
            } else if (lv >= 1 && lv <= 5 && usedBelow[std::size_t(lv)]) {
                mark();
            }
        }
    }
    QStringList lines;
    for (int r = L::kFirstDataRow; r <= last; ++r) {
        const CellValue& a = chart.at(r, L::ccCode);
        if (usedOnly && !used.value(keyOf(a))) continue;
        lines << accountLine(chart, r);
    }
    return lines;
}

QStringList allAccountLines(const readers::SheetColumns& chart) {
    QStringList lines;
    for (int r = L::kFirstDataRow; r <= chart.rows() && !layout::isBlank(chart.at(r, L::ccCode)); ++r)
        lines << accountLine(chart, r);
    return lines;
}

QStringList searchLines(const readers::SheetColumns& block, const QString& text, bool items) {
    std::vector<std::pair<QString, QString>> found;   // code, line
    for (int r = L::kFirstDataRow; r <= block.rows(); ++r) {
        const CellValue& a = block.at(r, L::ccCode);
        if (layout::isBlank(a)) break;
        const QString code = readers::codeText(a);
        const QString name = readers::codeText(block.at(r, L::ccName));
        if (!code.contains(text, Qt::CaseSensitive) && !name.contains(text, Qt::CaseSensitive)) continue;
        // Item lines bypass accountLine because it reads the quantity flag column.
        found.emplace_back(code, items ? code + lineSeparator(false) + name : accountLine(block, r));
    }
    if (!items) accounting::putTypedCodeFirst(found, text, [](const auto& f) { return f.first; });
    QStringList lines;
    for (const auto& f : found) lines << f.second;
    return lines;
}

namespace {

int yearOf(const CellValue& v, const QString& cell) {
    double d = 0;
    // 2024.5 fails the whole-number test and 24 the range, both before the cast to int.
    if (!readers::cellNumber(v, &d) || d != std::floor(d) || d < 1900 || d > 9999)
        stop(QStringLiteral("    提示：账套基础信息表 %1 单元格的明细账年度“%2”不是有效的年份（四位数字），请改正后重新打开账簿。")
                 .arg(cell, readers::codeText(v)));
    return int(d);
}

} // namespace

YearRange ledgerYears(const CellValue& c33, const CellValue& c34, int firstVoucherYear, int lastVoucherYear) {
    // An empty C33 decides alone and C34 is not looked at. With C33 2023, C34 empty and a last
    // voucher year of 2025, the range is 2023 to 2025.
    if (layout::isBlank(c33)) return {firstVoucherYear, lastVoucherYear};
    YearRange y;
    y.start = yearOf(c33, QStringLiteral("C33"));
    y.end = layout::isBlank(c34) ? lastVoucherYear : yearOf(c34, QStringLiteral("C34"));
    return y;
}

QString yearsCaption(int start, int end) {
    return start == end ? QStringLiteral("年度： %1").arg(start) : QStringLiteral("年度： %1-%2").arg(start).arg(end);
}

int ledgerFormatOf(const CellValue& c35) {
    double d = 0;
    if (!readers::cellNumber(c35, &d)) return ThreeColumn;
    // Compared exactly, so 2.5 or 7 falls to ThreeColumn, as a cell that does not read does.
    return d == 2 ? QuantityAmount : d == 3 ? ForeignCurrency : d == 4 ? MultiColumn : ThreeColumn;
}

QString formatName(int format) {
    switch (format) {
    case QuantityAmount: return QStringLiteral("数量金额式");
    case ForeignCurrency: return QStringLiteral("外币金额式");
    case MultiColumn: return QStringLiteral("多栏式");
    default: return QStringLiteral("三栏式");
    }
}

bool usedAccountsOnly(const CellValue& c38) {
    double d = 0;
    return !layout::isBlank(c38) && readers::cellNumber(c38, &d) && d == 1;
}

QString usedMarks(bool usedOnly) { return usedOnly ? vb::Space(14) + QStringLiteral("//") : vb::Space(13) + QStringLiteral("////"); }

} // namespace ledgers
