/*
 * Turns a chart and the sums of voucher lines into the rows, total and result account of a balance
 * report. Lines are gathered by LineSums::add, and their codes are expanded by numberLevelKeys
 * into one key per level. balanceReport adds the sums to the chart rows by those keys, settles the
 * openings, then has rowFigures work out each row and addToTotal sum the level-1 rows. Sums,
 * openings and chart rows are matched by position, so the chart must keep its order throughout.
 */
#include "accounting/balance.h"

#include "accounting/reportline.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace accounting {

using balances::BalanceFigures;
using balances::BalanceReport;
using balances::ResultAccount;
using common::AccountingSystem;
using common::Amount;

// A line of the report month goes into the year sums as well as the period sums, so the year
// figures already include the month and the two must not be added together. Lines of earlier years
// stay apart until rowFigures carries them.
void LineSums::add(LinePeriod when, Amount debit, Amount credit) {
    if (when == LinePeriod::EarlierYear) {
        earlyDebit += debit;
        earlyCredit += credit;
        return;
    }
    yearDebit += debit;
    yearCredit += credit;
    if (when == LinePeriod::Month) {
        periodDebit += debit;
        periodCredit += credit;
    }
}

LineSums& LineSums::operator+=(const LineSums& o) {
    earlyDebit += o.earlyDebit;
    earlyCredit += o.earlyCredit;
    yearDebit += o.yearDebit;
    yearCredit += o.yearCredit;
    periodDebit += o.periodDebit;
    periodCredit += o.periodCredit;
    return *this;
}

// With levels of 4, 7 and 9 digits, a length of 9 gives 9, 7, then 5, which ends no level and is
// lowered to 4; the next step, 2, stops the loop. The lowered length is not looked up again. A
// length below 4 gives an empty list.
std::vector<qsizetype> rollupLengths(qsizetype length, const QMap<int, int>& levelDigits) {
    std::vector<qsizetype> out;
    qsizetype n = length;
    while (n >= 4) {
        // a length beyond any int ends no level
        if (n > std::numeric_limits<int>::max() || !levelDigits.contains(int(n))) --n;
        out.push_back(n);
        n -= 2;
    }
    return out;
}

namespace {

QString blankThen(QStringView digits) {
    QString key;
    key.reserve(1 + digits.size());
    key += QLatin1Char(' ');
    key += digits;
    return key;
}

} // namespace

// The loop stops before the last digit, so a code of zeros keeps one: "0000" gives " 0". Empty
// input gives the blank alone.
QString numberKey(QStringView digits) {
    qsizetype first = 0;
    while (first < digits.size() - 1 && digits.at(first) == QLatin1Char('0')) ++first;
    return blankThen(digits.mid(first));
}

// Each key equals numberKey of the code's prefix, but the leading zeros are counted once for all
// prefixes. With levels of 4, 6 and 8 digits, "00123456" gives " 123456", " 1234" and " 12".
QStringList numberLevelKeys(const QString& digits, const QMap<int, int>& levelDigits, qsizetype longestKey) {
    qsizetype zeros = 0;
    while (zeros < digits.size() && digits.at(zeros) == QLatin1Char('0')) ++zeros;
    QStringList keys;
    for (const qsizetype n : rollupLengths(digits.size(), levelDigits)) {
        // the prefix keeps one digit at least: "0000" keys as " 0"
        const qsizetype first = std::min(zeros, n - 1);
        // The length is worked out before the key is built, so no long text is copied. Later
        // prefixes are shorter and may still fit, hence continue and not break.
        if (1 + n - first > longestKey) continue;
        keys << blankThen(QStringView(digits).mid(first, n - first));
    }
    return keys;
}

ResultAccount resultAccount(const Chart& chart) {
    ResultAccount st;
    for (const ChartRow& c : chart.rows) {
        const balances::BalanceRow& a = c.row;
        if (a.kind != balances::RowKind::Account || a.key.size() != 5) continue;
        auto setLines = [&] {
            for (std::size_t k = 0; k < 3; ++k) st.unrestrictedLines[k] = lineNumber(a.lines[k]);
            st.profitCode = c.shownCode;
        };
        switch (chart.system) {
        case AccountingSystem::NonProfit:
            if (a.name == QStringLiteral("非限定性净资产")) {
                setLines();
            } else if (a.name == QStringLiteral("限定性净资产")) {
                st.restrictedLine = lineNumber(a.lines[0]);
                st.restrictedCode = c.shownCode;
                if (c.nextLonger) st.restrictedHasChildren = true;
            }
            break;
        case AccountingSystem::Government:
            if (a.name == QStringLiteral("本期盈余")) {
                // Government uses slot 3 and leaves slots 0 to 2 alone; hasResultAccount reads the
                // same slot, so the two must change together.
                st.unrestrictedLines[3] = lineNumber(a.lines[0]);
                st.surplusCode = c.shownCode;
            }
            break;
        case AccountingSystem::VillageCollective:
            if (a.name == QStringLiteral("本年收益")) setLines();
            break;
        case AccountingSystem::SmallEnterprise:
            if (a.name == QStringLiteral("本年利润")) setLines();
            break;
        }
    }
    return st;
}

bool hasResultAccount(AccountingSystem system, const ResultAccount& result) {
    return result.unrestrictedLines[system == AccountingSystem::Government ? 3 : 0] != 0;
}

QString resultAccountWarning(AccountingSystem system) {
    switch (system) {
    case AccountingSystem::NonProfit:
        return QStringLiteral("异常提示，在科目设置表中未找到 【非限定性净资产】 科目，建议先增加此科目再运行其他计算过程，否则可能造成结果不准确。");
    case AccountingSystem::Government:
        return QStringLiteral("异常提示，在科目设置表中未找到 【本期盈余】 科目，建议先增加此科目再运行其他计算过程，否则可能造成报表计算结果不准确。");
    case AccountingSystem::VillageCollective:
        return QStringLiteral("异常提示，在科目设置表中未找到 【本年收益】 科目，建议先增加此科目再运行其他计算过程，否则可能造成报表计算结果不准确。");
    case AccountingSystem::SmallEnterprise: break;
    }
    return QStringLiteral("异常提示，在科目设置表中未找到 【本年利润】 科目，建议先增加此科目再运行其他计算过程，否则可能造成报表计算结果不准确。");
}

// Early lines reach the closing exactly once: through the carried opening, or in cross-year mode
// through the year movement, which is why that mode closes from the stored opening. Take a debit
// row with opening 100, early debit 30, year debit 50 and year credit 20. Normally it closes at
// 130 + 30 = 160; cross-year at 100 + (80 - 20) = 160. The opening shown is 130 in both modes.
std::optional<BalanceFigures> rowFigures(bool debitSide, Amount openDebit, Amount openCredit, const LineSums& s,
                                         bool crossYear, bool keepEmpty) {
    const Amount early = s.earlyDebit - s.earlyCredit;
    const Amount carriedDr = debitSide ? openDebit + early : openDebit;
    const Amount carriedCr = debitSide ? openCredit : openCredit - early;
    const Amount yDr = s.yearDebit + (crossYear ? s.earlyDebit : Amount());
    const Amount yCr = s.yearCredit + (crossYear ? s.earlyCredit : Amount());
    // The two sides are tested before netting, so a row with 50 on both sides of its opening is
    // kept although its opening shows zero. Early lines that cancel out keep a row only in
    // cross-year mode, where they count in the year figures.
    if (!keepEmpty && carriedDr.isZero() && carriedCr.isZero() && s.periodDebit.isZero() && s.periodCredit.isZero() &&
        yDr.isZero() && yCr.isZero())
        return std::nullopt;
    BalanceFigures f;
    f.openingDebit = debitSide ? carriedDr - carriedCr : Amount();
    f.openingCredit = debitSide ? Amount() : carriedCr - carriedDr;
    f.periodDebit = s.periodDebit;
    f.periodCredit = s.periodCredit;
    f.yearDebit = yDr;
    f.yearCredit = yCr;
    const Amount d = crossYear ? openDebit : carriedDr;
    const Amount c = crossYear ? openCredit : carriedCr;
    const Amount movement = yDr - yCr;
    (debitSide ? f.closingDebit : f.closingCredit) = debitSide ? d - c + movement : c - d - movement;
    return f;
}

void addToTotal(BalanceFigures& total, const BalanceFigures& row) {
    total.openingDebit += row.openingDebit;
    total.openingCredit += row.openingCredit;
    total.periodDebit += row.periodDebit;
    total.periodCredit += row.periodCredit;
    total.yearDebit += row.yearDebit;
    total.yearCredit += row.yearCredit;
    total.closingDebit += row.closingDebit;
    total.closingCredit += row.closingCredit;
}

BalanceReport balanceReport(const balances::BalanceRequest& request, const Chart& chart, const PostedSums& posted) {
    QHash<QString, std::size_t> index;
    index.reserve(qsizetype(chart.rows.size()));
    // Inserting a key again replaces its position, so of rows that share a key the last one takes
    // the sums.
    for (std::size_t i = 0; i < chart.rows.size(); ++i) index.insert(chart.rows[i].row.key, i);
    std::vector<LineSums> sums(chart.rows.size());
    for (const CodeSums& c : posted.codes)
        for (const QString& key : c.levels) {
            const auto it = index.constFind(key);
            if (it != index.cend()) sums[*it] += c.sums;
        }
    for (const RowSums& r : posted.rows) {
        const auto it = index.constFind(r.key);
        if (it != index.cend()) sums[*it] += r.sums;
    }

    // An account's opening that no item row holds (the account was given items after its
    // opening was entered) is its unclassified row's, so that the item rows add up to it.
    std::vector<std::pair<common::Amount, common::Amount>> openings;
    openings.reserve(chart.rows.size());
    common::Amount unheld;   // the last account's opening net of its items' so far, debit side
    for (const ChartRow& c : chart.rows) {
        openings.emplace_back(c.openDebit, c.openCredit);
        switch (c.row.kind) {
        case balances::RowKind::Account: unheld = c.openDebit - c.openCredit; break;
        case balances::RowKind::Item: unheld -= c.openDebit - c.openCredit; break;
        case balances::RowKind::Unclassified:
            // Relies on the chart order of account, its items, then its unclassified row. An
            // account opening at debit 100 with items of 60 and 30 leaves 10 for the debit side
            // here; items of 120 leave -20, which goes to the credit side as 20. The account's own
            // opening is not changed.
            openings.back().first += unheld > common::Amount() ? unheld : common::Amount();
            openings.back().second += unheld < common::Amount() ? -unheld : common::Amount();
            // Cleared so that another unclassified row before the next account would not take the
            // same remainder again.
            unheld = common::Amount();
            break;
        }
    }

    BalanceReport out;
    // Read from the whole chart and not from the rows put out, so the result account is found even
    // when its row has no figures and is left out.
    out.result = resultAccount(chart);
    for (std::size_t i = 0; i < chart.rows.size(); ++i) {
        const ChartRow& c = chart.rows[i];
        const std::optional<BalanceFigures> f =
            rowFigures(c.row.debitSide, openings[i].first, openings[i].second, sums[i], request.crossYear, request.keepEmpty);
        if (!f) continue;
        out.rows.push_back(c.row);
        out.rows.back().figures = *f;
        // Sub-accounts and item rows have longer keys and already count in their level-1 account;
        // adding them would count the same amounts twice.
        if (c.row.key.size() == 5) addToTotal(out.total, *f);
    }
    return out;
}

} // namespace accounting
