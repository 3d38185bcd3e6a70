/*
 * Turns the balance rows of a month into the lines of its closing voucher and works out the
 * periods the closing window offers. closeMonth is the main path: it fills a ClosingInput, has
 * BuildClosingLines run the passes and then puts the lines in voucher order. closingRows later
 * lays those lines out as grid rows, with the names accountFullNames has read. A build with a stop
 * text carries no lines, so a caller tests the stop first. The functions that take an mdbPath open
 * a connection of their own on each call, so their results are separate readings of the file.
 */
#include "database/vouchers/closing.h"

#include "accounting/closing.h"
#include "common/accountingsystem.h"
#include "database/store/schema.h"
#include "database/vouchers/save.h"
#include "platform/db/db.h"

namespace dbvouchers {

using balances::BalanceRow;
using common::AccountingSystem;
using common::Amount;
using vouchers::closing::GroupedLine;
using vouchers::closing::PassRules;
using vouchers::closing::ResultKind;

namespace {

// A missing side counts as zero: a debit of 100 alone nets to 100, a credit of 100 alone to -100.
Amount net(const ClosingLine& l) { return l.debit.value_or(Amount()) - l.credit.value_or(Amount()); }

} // namespace

// Both passes write into one vector of drafts, which becomes lines only after every stop test has
// passed. The report pointer is followed without a test, so the caller must set it.
ClosingBuild BuildClosingLines(const ClosingInput& in) {
    ClosingBuild out;
    const std::optional<AccountingSystem> system = common::systemOfStoreCode(in.system);
    const balances::ResultAccount& result = in.report->result;
    const std::vector<BalanceRow>& rows = in.report->rows;
    std::vector<GroupedLine> drafts;

    // Pass 1: the systems' profit-and-loss categories into their result accounts; a system
    // code the file should not hold closes nothing.
    PassRules first = vouchers::closing::firstPassRules(in.month, true, result);
    // The pass still runs for an unknown system code, but with a test that turns every row down.
    if (!system) first.reads = [](const BalanceRow&) { return false; };
    vouchers::closing::runPass(rows, first, drafts);

    // The result account each system cannot close without (another code asks for 本年利润).
    const AccountingSystem named = system.value_or(AccountingSystem::SmallEnterprise);
    const ResultKind required = named == AccountingSystem::Government ? ResultKind::Surplus : ResultKind::Profit;
    // This test does not look at the drafts, so a chart without the required result account stops
    // the closing even when there is nothing to close.
    if ((required == ResultKind::Surplus ? result.surplusCode : result.profitCode).isEmpty()) {
        out.stop = vouchers::closing::missingResultMessage(required, named);
        return out;
    }
    if (named == AccountingSystem::NonProfit && system) {
        // Pass 2: every level-1 row opens a group; the restricted accounts close into
        // 限定性净资产.
        const PassRules second =
            vouchers::closing::restrictedPassRules(in.month, true, result, [](const BalanceRow&) { return true; });
        // The return value is what separates the two cases below: with restricted lines a missing
        // result account stops the closing, without them it only warns.
        const bool restrictedLines = vouchers::closing::runPass(rows, second, drafts);
        if (result.restrictedCode.isEmpty()) {
            // Restricted lines would close into a group line without a code, which the save
            // cannot take: stop instead of only warning.
            if (restrictedLines) {
                out.stop = vouchers::closing::missingResultMessage(ResultKind::Restricted, named);
                return out;
            }
            out.warning = vouchers::closing::missingResultMessage(ResultKind::Restricted, named);
        }
    }
    // A group of a category whose result account the chart lacks would carry no code.
    for (const GroupedLine& d : drafts)
        if (d.group && d.line.code.isEmpty()) {
            // The kind comes from the draft itself, so the message names the account this group
            // needs, which need not be the one required above. A warning set by pass 2 is dropped
            // so that only the stop is left to show.
            out.stop = vouchers::closing::missingResultMessage(d.result, named);
            out.warning.clear();
            return out;
        }
    if (drafts.empty()) {
        out.stop = vouchers::closing::nothingToCloseMessage();
        return out;
    }
    out.lines.reserve(drafts.size());
    for (const GroupedLine& d : drafts) {
        ClosingLine l;
        l.date = in.date;
        l.summary = d.line.summary;
        l.code = d.line.code.trimmed();
        l.debit = d.line.debit;
        l.credit = d.line.credit;
        // In a draft "xxxx" stands for no item; a ClosingLine says the same with an empty text, so
        // the mark must not get through to the grid.
        l.item = d.line.item == QStringLiteral("xxxx") ? QString() : d.line.item;
        out.lines.push_back(std::move(l));
    }
    return out;
}

// writeOrder sees only the net amounts and answers with indexes into them, so nets has to stay
// parallel to lines: nets[i] belongs to lines[i].
std::vector<ClosingLine> OrderClosingLines(const std::vector<ClosingLine>& lines) {
    std::vector<Amount> nets;
    nets.reserve(lines.size());
    for (const ClosingLine& l : lines) nets.push_back(net(l));
    std::vector<ClosingLine> out;
    out.reserve(lines.size());
    for (std::size_t i : vouchers::closing::writeOrder(nets)) out.push_back(lines[i]);
    return out;
}

ClosingBuild closeMonth(const balances::BalanceReport& report, int system, int year, int month) {
    ClosingInput in;
    in.report = &report;
    in.system = system;
    in.month = month;
    in.date = vb::LastDayOfMonth(year, month);
    ClosingBuild b = BuildClosingLines(in);
    // Only the lines are replaced; the stop and the warning of the build pass through unchanged.
    b.lines = OrderClosingLines(b.lines);
    return b;
}

// The sort order decides which name a repeated code gets, since the first row read wins.
QHash<QString, QString> accountFullNames(const QString& mdbPath) {
    db::Connection conn(mdbPath, store::accountSetRequirements());
    db::Recordset rs(conn, QStringLiteral("SELECT 科目编码, 科目全名称 FROM 科目设置表") + store::kAccountOrder);
    QHash<QString, QString> names;
    for (; !rs.Eof(); rs.MoveNext()) {
        const db::Variant code = rs.Field(0), name = rs.Field(1);
        if (code.isNull() || code.isEmpty()) continue;
        // Trimmed because closingRows looks the names up by trimmed code.
        const QString c = vb::CStr(code).trimmed();
        // QHash::insert would replace an earlier name, hence the test before it. A Null name is
        // kept as an empty text, so a later row of the same code cannot fill it in.
        if (!names.contains(c)) names.insert(c, name.isNull() || name.isEmpty() ? QString() : vb::CStr(name));
    }
    return names;
}

ClosingBasis readClosingBasis(const QString& mdbPath, int year, int month) {
    db::Connection conn(mdbPath, store::accountSetRequirements());
    return {year, month, storedClosings(conn, year, month)};
}

QString laterClosingRefusal(const QString& mdbPath, int year, int month) {
    db::Connection conn(mdbPath, store::accountSetRequirements());
    return laterClosingMessage(conn, year, month);
}

// The foreign-currency, quantity, rate and price cells stay empty, and a code without a name in
// the table gets an empty name. An amount of 1234.5 becomes "1,234.50". Zero has to be an empty
// cell because validLineCount takes "0.00" for a filled one.
std::vector<DraftRow> closingRows(const std::vector<ClosingLine>& lines, const QHash<QString, QString>& fullNames) {
    auto amount = [](const std::optional<Amount>& a) {
        return a && !a->isZero() ? vb::Format(a->toDouble(), QStringLiteral("Standard")) : QString();
    };
    std::vector<DraftRow> rows;
    rows.reserve(lines.size());
    for (const ClosingLine& l : lines) {
        DraftRow r;
        r.cell(ecSummary) = l.summary;
        r.cell(ecCode) = l.code.trimmed();
        r.cell(ecName) = fullNames.value(r.cell(ecCode));
        r.cell(ecItem) = l.item;
        r.cell(ecDebit) = amount(l.debit);
        r.cell(ecCredit) = amount(l.credit);
        rows.push_back(std::move(r));
    }
    return rows;
}

MonthRange openingMonths(const VoucherSpan& span) {
    // no voucher yet: the months from 1
    const int first = span.lines > 0 && span.firstMonth >= 1 ? span.firstMonth : 1;
    // Vouchers from March to July of one year give 3 to 7. If they run from May 2023 to March
    // 2024, the last year is offered, so the result is 1 to 3.
    if (span.firstYear == span.lastYear) return {first, span.lastMonth};
    return {1, span.lastMonth};
}

// With vouchers from May 2022 to March 2024, the year 2022 gives 5 to 12, 2023 gives 1 to 12 and
// 2024 gives 1 to 3. A year outside a span of several years gets all twelve months; in a span of
// one year the chosen year is not looked at.
MonthRange monthsOfYear(const VoucherSpan& span, int year) {
    const int first = span.lines > 0 && span.firstMonth >= 1 ? span.firstMonth : 1;
    if (span.firstYear == span.lastYear) return {first, span.lastMonth};
    if (year == span.lastYear) return {1, span.lastMonth};
    if (year == span.firstYear) return {first, 12};
    return {1, 12};
}

QString closingDateText(int year, int month, bool twoDigits) {
    const vb::DateValue d = vb::LastDayOfMonth(year, month);
    if (twoDigits) return QStringLiteral("%1-%2-%3").arg(vb::Year(d)).arg(vb::Month(d), 2, 10, QLatin1Char('0')).arg(vb::Day(d), 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1-%2-%3").arg(vb::Year(d)).arg(vb::Month(d)).arg(vb::Day(d));
}

// " 12 " gives 12; an empty text, "3.0" and a number too large for an int give none.
std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return v;
}

// The year is tested first, so when both texts are wrong only the year is reported. Year and month
// are filled in together or both stay 0, so they mean something only when ok() holds.
ClosingPeriod readClosingPeriod(const QString& yearText, const QString& monthText) {
    ClosingPeriod p;
    const std::optional<int> year = wholeNumber(yearText), month = wholeNumber(monthText);
    if (!year || *year < 1980 || *year > 2101) {
        p.wrong = ClosingPeriod::Wrong::Year;
        p.problem = QStringLiteral("“%1”不是有效的年度：应为 1980 至 2101 之间的整数").arg(yearText);
    } else if (!month || *month < 1 || *month > 12) {
        p.wrong = ClosingPeriod::Wrong::Month;
        p.problem = QStringLiteral("“%1”不是有效的月份：应为 1 至 12 之间的整数").arg(monthText);
    } else {
        p.year = *year;
        p.month = *month;
    }
    return p;
}

} // namespace dbvouchers
