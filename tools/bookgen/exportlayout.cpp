/*
 * Lays out a balance report or a list of voucher lines as a sheet table in one of twelve shapes. A
 * layout's name is turned into its enum value by position, and its header list sets both the
 * header text and the width of the table. The two public writers fill a block in memory, indexed
 * from 1, and assign it to the sheet in one step; merging and ruling follow that. The balance
 * writer passes B4 on to a writer of its own, because that layout needs title rows, gaps and a
 * total.
 */
#include "tools/bookgen/exportlayout.h"

#include "platform/sheet/model.h"
#include "platform/vb/vb.h"

#include <QDate>

#include <cmath>

namespace bookgen {

using sheet::CellValue;

namespace {

CellValue amount(const common::Amount& a) { return a.isZero() ? CellValue() : CellValue::number(a.toDouble()); }

// 借, 贷 or 平 of debit − credit, and the balance without its sign.
std::pair<CellValue, CellValue> net(const common::Amount& debit, const common::Amount& credit) {
    const double n = debit.toDouble() - credit.toDouble();
    // Rounding comes before the test for zero, because subtracting doubles leaves a residue:
    // 100.10 less 100.00 gives slightly under 0.1 and is brought back to 0.10. A balanced account
    // shows 0 with 平, whatever the caller chose for zero amounts.
    const double rounded = std::round(n * 100) / 100;
    if (rounded == 0) return {CellValue::text(QStringLiteral("平")), CellValue::number(0)};
    return {CellValue::text(rounded > 0 ? QStringLiteral("借") : QStringLiteral("贷")), CellValue::number(std::fabs(rounded))};
}

} // namespace

// The order must be that of the ExportLayout enum, since exportLayoutNamed casts the index to it.
QStringList exportLayoutNames() {
    return {QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3"), QStringLiteral("B4"), QStringLiteral("B5"), QStringLiteral("B6"),
            QStringLiteral("B7"), QStringLiteral("J1"), QStringLiteral("J2"), QStringLiteral("J3"), QStringLiteral("J4"), QStringLiteral("J5")};
}

std::optional<ExportLayout> exportLayoutNamed(const QString& name) {
    const QStringList names = exportLayoutNames();
    // Case does not matter: "b3" matches at index 2, which is ExportLayout::B3.
    for (qsizetype i = 0; i < names.size(); ++i)
        if (name.compare(names[i], Qt::CaseInsensitive) == 0) return ExportLayout(i);
    return std::nullopt;
}

// Holds only while the enum keeps the journal layouts after the balance ones.
bool isJournalLayout(ExportLayout layout) { return layout >= ExportLayout::J1; }

// The writers place values by fixed column numbers, so adding or moving a header here needs the
// same change there.
QStringList exportLayoutHeaders(ExportLayout layout) {
    if (layout == ExportLayout::J1)
        return {QStringLiteral("日期"), QStringLiteral("凭证号"), QStringLiteral("摘要"), QStringLiteral("科目编码"),
                QStringLiteral("科目名称"), QStringLiteral("借方"), QStringLiteral("贷方")};
    if (layout == ExportLayout::J2)
        return {QStringLiteral("月"), QStringLiteral("日"), QStringLiteral("凭证字"), QStringLiteral("凭证号"), QStringLiteral("摘要"),
                QStringLiteral("会计科目"), QStringLiteral("借方金额"), QStringLiteral("贷方金额")};
    if (layout == ExportLayout::J3 || layout == ExportLayout::J4)
        return {QStringLiteral("日期"), QStringLiteral("凭证号"), QStringLiteral("摘要"), QStringLiteral("科目编码"),
                QStringLiteral("科目名称"), layout == ExportLayout::J3 ? QStringLiteral("方向") : QStringLiteral("借/贷"), QStringLiteral("金额")};
    if (layout == ExportLayout::J5)
        return {QStringLiteral("日期"), QStringLiteral("凭证号"), QStringLiteral("摘要"), QStringLiteral("科目编码"),
                QStringLiteral("科目名称"), QStringLiteral("金额")};
    if (layout == ExportLayout::B7)
        return {QStringLiteral("科目编码"), QStringLiteral("科目名称"), QStringLiteral("年初借方"), QStringLiteral("年初贷方"),
                QStringLiteral("期初借方"), QStringLiteral("期初贷方"), QStringLiteral("本期借方"), QStringLiteral("本期贷方"),
                QStringLiteral("本年累计借方"), QStringLiteral("本年累计贷方"), QStringLiteral("期末借方"), QStringLiteral("期末贷方")};
    if (layout == ExportLayout::B6)
        return {QStringLiteral("科目代码"), QStringLiteral("科目名称"), QStringLiteral("余额方向"), QStringLiteral("期初余额"),
                QStringLiteral("本期借方"), QStringLiteral("本期贷方"), QStringLiteral("余额方向"), QStringLiteral("期末余额")};
    if (layout == ExportLayout::B3 || layout == ExportLayout::B4) {
        QStringList h{QStringLiteral("科目编码"), QStringLiteral("科目名称")};
        // Each group name is entered twice, giving ten headers with the two before them; the
        // second header row tells the pair apart as 借方 and 贷方.
        for (const char* group : {"期初余额", "本期发生额", "本年累计", "期末余额"}) h << QString::fromUtf8(group) << QString::fromUtf8(group);
        return h;
    }
    if (layout == ExportLayout::B5)
        return {QStringLiteral("科目编码"), QStringLiteral("科目名称"), QStringLiteral("币别"), QStringLiteral("期初借方"), QStringLiteral("期初贷方"),
                QStringLiteral("本期借方"), QStringLiteral("本期贷方"), QStringLiteral("本年累计借方"), QStringLiteral("本年累计贷方"),
                QStringLiteral("期末借方"), QStringLiteral("期末贷方")};
    if (layout == ExportLayout::B1)
        return {QStringLiteral("科目编码"), QStringLiteral("科目名称"), QStringLiteral("期初借方"), QStringLiteral("期初贷方"),
                QStringLiteral("本期借方"), QStringLiteral("本期贷方"), QStringLiteral("本年累计借方"), QStringLiteral("本年累计贷方"),
                QStringLiteral("期末借方"), QStringLiteral("期末贷方")};
    return {QStringLiteral("科目代码"), QStringLiteral("科目名称"), QStringLiteral("方向"), QStringLiteral("期初余额"),
            QStringLiteral("本期借方"), QStringLiteral("本期贷方"), QStringLiteral("方向"), QStringLiteral("期末余额")};
}

namespace {

// B4: title and period rows, B3's header, names led by code and path, class gaps, 合计, rules.
int writeRawExport(sheet::Worksheet& ws, const balances::BalanceReport& report, const QString& period,
                   const std::function<CellValue(const common::Amount&)>& amount) {
    const QStringList headers = exportLayoutHeaders(ExportLayout::B4);
    const int cols = int(headers.size());
    std::vector<std::vector<CellValue>> rows;
    // Kept as a stack, which works only if a parent's row comes before its children's. After 1002,
    // the code 100201 starts with 1002 and so keeps it as parent; a following 1012 matches neither
    // and empties the stack.
    std::vector<std::pair<QString, QString>> parents;   // code and name of the open ancestors
    QChar lastClass;
    int accounts = 0;
    for (const balances::BalanceRow& r : report.rows) {
        if (r.kind != balances::RowKind::Account) continue;
        ++accounts;
        while (!parents.empty() && !r.code.startsWith(parents.back().first)) parents.pop_back();
        QStringList path;
        for (const auto& p : parents) path << p.second;
        path << r.name;
        parents.emplace_back(r.code, r.name);
        // The class is the first character of the code, so a code must not be empty. No gap comes
        // before the first account, and gaps are not counted in `accounts`.
        if (!lastClass.isNull() && r.code.at(0) != lastClass) rows.emplace_back(static_cast<std::size_t>(cols));
        lastClass = r.code.at(0);
        std::vector<CellValue> row(static_cast<std::size_t>(cols));
        row[0] = CellValue::text(r.code);
        row[1] = CellValue::text(r.code + path.join(QLatin1Char('\\')));
        const auto figures = r.figures.columns();
        // `amount` is the caller's function here, which carries its choice between 0 and an empty
        // cell.
        for (int c = 0; c < 8; ++c) row[std::size_t(c + 2)] = amount(figures[std::size_t(c)]);
        rows.push_back(std::move(row));
    }
    std::vector<CellValue> total(static_cast<std::size_t>(cols));
    total[0] = CellValue::text(QStringLiteral("合计"));
    // Taken from the report's own total, not added up from the rows above, where parents and
    // children would count twice.
    const auto totals = report.total.columns();
    for (int c = 0; c < 8; ++c) total[std::size_t(c + 2)] = amount(totals[std::size_t(c)]);
    rows.push_back(std::move(total));

    constexpr int top = 5;   // the first data row
    sheet::Block b(top - 1 + int(rows.size()), cols);
    b(1, 1) = CellValue::text(QStringLiteral("科目余额表"));
    b(2, 1) = CellValue::text(QStringLiteral("单位：元"));
    // With ten columns this is column 9, two to the left of nothing but the last one.
    b(2, cols - 1) = CellValue::text(period);
    for (int c = 0; c < cols; ++c) b(3, c + 1) = CellValue::text(headers[c]);
    // Odd columns are debit and even ones credit, starting at column 3. Columns 1 and 2 stay empty
    // in this row, as they are merged with the row above.
    for (int c = 3; c <= cols; ++c) b(4, c) = CellValue::text(c % 2 ? QStringLiteral("借方") : QStringLiteral("贷方"));
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < cols; ++c) b(top + int(i), c + 1) = rows[i][std::size_t(c)];
    ws.RangeOf(ws.Cells(1, 1), ws.Cells(b.rows(), cols)).setValues(b);
    ws.RangeOf(ws.Cells(1, 1), ws.Cells(1, cols)).Merge();
    for (int c : {1, 2}) ws.RangeOf(ws.Cells(3, c), ws.Cells(4, c)).Merge();
    // The ruling starts at the header, leaving out the title and unit rows, and takes in the gap
    // rows and the total.
    ws.RangeOf(ws.Cells(3, 1), ws.Cells(b.rows(), cols)).Borders().setLineStyle(sheet::xlContinuous);
    return accounts;
}

} // namespace

// Expects a balance layout: the journal layouts have too few columns for the figures placed here.
int writeExportLayout(sheet::Worksheet& ws, const balances::BalanceReport& report, ExportLayout layout,
                      const std::function<QString(const QString&)>& dotted, bool zeros, const QString& period) {
    // Hides the function of the same name, which is why that one is called with its namespace.
    auto amount = [zeros](const common::Amount& a) { return zeros ? CellValue::number(a.toDouble()) : bookgen::amount(a); };
    if (layout == ExportLayout::B4) return writeRawExport(ws, report, period, amount);
    const QStringList headers = exportLayoutHeaders(layout);
    int accounts = 0;
    // Item rows are skipped, so the accounts are counted first to size the block. The filling loop
    // must use the same test, or its rows would not fit the block.
    for (const balances::BalanceRow& r : report.rows) accounts += r.kind == balances::RowKind::Account ? 1 : 0;
    const int headerRows = layout == ExportLayout::B3 ? 2 : 1;
    sheet::Block b(accounts + headerRows, int(headers.size()));
    for (int c = 0; c < headers.size(); ++c) b(1, c + 1) = CellValue::text(headers[c]);
    if (headerRows == 2)
        for (int c = 3; c <= headers.size(); ++c) b(2, c) = CellValue::text(c % 2 ? QStringLiteral("借方") : QStringLiteral("贷方"));
    // Raised before each row is written, so the first account lands in row 2, or in row 3 for B3.
    int row = headerRows;
    for (const balances::BalanceRow& r : report.rows) {
        if (r.kind != balances::RowKind::Account) continue;
        ++row;
        const balances::BalanceFigures& f = r.figures;
        const QString code = dotted ? dotted(r.code) : r.code;
        b(row, 1) = CellValue::text(code);
        // B5 puts the code in front as it stands in column 1, so with dotted codes the name begins
        // with the dotted form.
        b(row, 2) = CellValue::text(layout == ExportLayout::B5 ? code + r.name : r.name);
        if (layout == ExportLayout::B5) {
            b(row, 3) = CellValue::text(QStringLiteral("人民币"));
            const auto columns = f.columns();
            for (int c = 0; c < 8; ++c) b(row, c + 4) = amount(columns[std::size_t(c)]);
        } else if (layout == ExportLayout::B7) {
            // the month's opening: the closing before the month's lines, net on its side
            const common::Amount monthOpening = f.closingDebit - f.closingCredit - (f.periodDebit - f.periodCredit);
            // With a closing credit of 100 and a debit of 50 in the month, the opening is -100 -
            // 50 = -150, shown as 150 on the credit side. Zero counts as the debit side, and the
            // other column then gets a zero too.
            const bool debitSide = monthOpening.cents() >= 0;
            const common::Amount zero;
            const std::array<common::Amount, 10> columns{f.openingDebit, f.openingCredit, debitSide ? monthOpening : zero,
                                                         debitSide ? zero : -monthOpening, f.periodDebit, f.periodCredit,
                                                         f.yearDebit, f.yearCredit, f.closingDebit, f.closingCredit};
            for (int c = 0; c < 10; ++c) b(row, c + 3) = amount(columns[std::size_t(c)]);
        } else if (layout != ExportLayout::B2 && layout != ExportLayout::B6) {
            const auto columns = f.columns();
            for (int c = 0; c < 8; ++c) b(row, c + 3) = amount(columns[std::size_t(c)]);
        } else {
            // Only the opening and closing are netted to one side; the month's debit and credit
            // stay apart in columns 5 and 6.
            const auto [openSide, opening] = net(f.openingDebit, f.openingCredit);
            const auto [closeSide, closing] = net(f.closingDebit, f.closingCredit);
            b(row, 3) = openSide;
            b(row, 4) = opening;
            b(row, 5) = amount(f.periodDebit);
            b(row, 6) = amount(f.periodCredit);
            b(row, 7) = closeSide;
            b(row, 8) = closing;
        }
    }
    ws.RangeOf(ws.Cells(1, 1), ws.Cells(b.rows(), b.cols())).setValues(b);
    if (headerRows == 2)
        for (int c : {1, 2}) ws.RangeOf(ws.Cells(1, c), ws.Cells(2, c)).Merge();
    return accounts;
}

// The lines must come in date order with each voucher's lines together, because a voucher's start
// and a day's end are found by comparing neighbours only.
int writeJournalLayout(sheet::Worksheet& ws, const std::vector<ExportedLine>& lines, ExportLayout layout) {
    const QStringList headers = exportLayoutHeaders(layout);
    const int top = layout == ExportLayout::J2 ? 2 : 1;
    std::vector<std::vector<CellValue>> rows;
    // Runs parallel to `rows` and tells whether column 1 holds a date; each row added needs an
    // entry here.
    std::vector<bool> dated;
    auto text = [](const QString& t) { return t.isEmpty() ? CellValue() : CellValue::text(t); };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ExportedLine& l = lines[i];
        // The date is compared as well, so the same number on the next day starts a new voucher.
        const bool first = i == 0 || l.number != lines[i - 1].number || l.date != lines[i - 1].date;
        std::vector<CellValue> r(std::size_t(headers.size()));
        if (layout == ExportLayout::J2) {
            const QDate d = vb::toQDate(l.date);
            // Splits at the first dash: 记-12 gives 记 and 12. A number without a dash is kept whole
            // under the word 记.
            const qsizetype dash = l.number.indexOf(QLatin1Char('-'));
            r[0] = CellValue::number(d.month());
            r[1] = CellValue::number(d.day());
            r[2] = CellValue::text(dash >= 0 ? l.number.left(dash) : QStringLiteral("记"));
            r[3] = CellValue::text(dash >= 0 ? l.number.mid(dash + 1) : l.number);
            r[4] = text(l.summary);
            r[5] = CellValue::text(l.code + QLatin1Char(' ') + l.name);
            r[6] = amount(l.debit);
            r[7] = amount(l.credit);
        } else {
            const bool shown = layout != ExportLayout::J3 || first;
            if (shown) {
                r[0] = CellValue::number(l.date);
                r[1] = CellValue::text(l.number);
                r[2] = text(l.summary);
            }
            r[3] = CellValue::text(l.code);
            r[4] = CellValue::text(l.name);
            if (layout == ExportLayout::J1) {
                r[5] = amount(l.debit);
                r[6] = amount(l.credit);
            } else if (layout == ExportLayout::J5) {
                // A credit of 80 becomes -80. This bypasses `amount`, so a zero is written as 0
                // rather than left empty.
                r[5] = CellValue::number((l.debit - l.credit).toDouble());
            } else {
                // A line is taken to carry one side only. When the debit is zero it counts as a
                // credit, even if that is zero as well.
                const bool debit = !l.debit.isZero();
                r[5] = CellValue::text(debit ? QStringLiteral("借") : QStringLiteral("贷"));
                r[6] = CellValue::number((debit ? l.debit : l.credit).toDouble());
            }
        }
        // J2 has the month's number in column 1, and J3 leaves the column empty after a voucher's
        // first line, so neither is marked as a date there.
        dated.push_back(layout != ExportLayout::J2 && (layout != ExportLayout::J3 || first));
        rows.push_back(std::move(r));
        // a day's total closes each day, as some programs print it
        const bool lastOfDay = i + 1 == lines.size() || lines[i + 1].date != l.date;
        if (layout == ExportLayout::J3 && lastOfDay) {
            std::vector<CellValue> total(std::size_t(headers.size()));
            total[2] = CellValue::text(QStringLiteral("本日合计"));
            rows.push_back(std::move(total));
            dated.push_back(false);
        }
    }
    sheet::Block b(int(rows.size()) + top, int(headers.size()));
    // The year comes from the first line, so an empty list gets no title, only the header in row
    // 2.
    if (top == 2 && !lines.empty())
        b(1, 1) = CellValue::text(QStringLiteral("%1年序时账").arg(vb::toQDate(lines.front().date).year()));
    for (int c = 0; c < headers.size(); ++c) b(top, c + 1) = CellValue::text(headers[c]);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = top + 1 + int(i);
        for (int c = 0; c < headers.size(); ++c) b(r, c + 1) = rows[i][std::size_t(c)];
        // The date was stored as a plain number; this marks the cell as a date before the block
        // goes to the sheet.
        if (dated[i]) b.setDate(r, 1, true);
    }
    ws.RangeOf(ws.Cells(1, 1), ws.Cells(b.rows(), b.cols())).setValues(b);
    // Counts voucher lines, so the day total rows of J3 are not included.
    return int(lines.size());
}

} // namespace bookgen
