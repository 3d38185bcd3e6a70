#include "import/recognise.h"

#include "import/headerfinder.h"
#include "import/importnotes.h"
#include "import/journal.h"
#include "import/messages.h"
#include "import/wordtables.h"
#include "platform/sheet/address.h"
#include "platform/sheet/model.h"
#include "sheetlayout/cells.h"

#include <algorithm>
#include <functional>

namespace import {

namespace {

// The header rows of a place, top to bottom.
template <class F>
void forEachHeaderCell(const HeaderPlace& place, int lastCol, F&& f) {
    for (int c = 1; c <= lastCol; ++c)
        for (int r = place.topRow(); r <= place.bottomRow(); ++r)
            if (r >= 1) f(r, c);
}

template <std::size_t N>
void firstPass(const sheet::Worksheet& ws, const HeaderPlace& place, const std::array<WordRule, N>& rules,
               ImportColumnMap& map) {
    forEachHeaderCell(place, 80, [&](int r, int c) {
        const QString text = headerText(ws, r, c);
        if (text.isEmpty()) return;
        for (const WordRule& rule : rules)
            if (map.*rule.field == 0 && matches(rule, text)) map.*rule.field = c;
    });
}

// The journal's header cells as its words are matched against them: the book's currency named
// in a heading dropped (借方本位币 is 借方); under a two-row header a column whose lower heading
// names its currency (原币 | 本位币) takes the caption written or merged over it (借方). A column
// of a foreign currency's amounts is told apart: the book's amounts come from the other one
// where both stand.
class JournalHeadings {
public:
    JournalHeadings(const sheet::Worksheet& ws, const HeaderPlace& place) : ws_(ws), place_(place) {}
    QString text(int r, int c) const {
        QString t = headerText(ws_, r, c);
        if (place_.twoRowHeader && r == place_.topRow() && r >= 1 && currencySubheading(headerText(ws_, place_.bottomRow(), c)))
            t = captionOver(ws_, r, c);
        return withoutHomeCurrency(t);
    }
    bool foreign(int c) const {
        for (int r = std::max(1, place_.topRow()); r <= place_.bottomRow(); ++r)
            if (foreignCurrencyHeading(headerText(ws_, r, c))) return true;
        return false;
    }

private:
    const sheet::Worksheet& ws_;
    const HeaderPlace& place_;
};

// A pass of the journal's words over its header cells; the amount columns of a foreign currency
// only with `foreignToo`. `after` runs after each cell.
template <std::size_t N>
void journalPass(const JournalHeadings& headings, const HeaderPlace& place, const std::array<WordRule, N>& rules, ImportColumnMap& map,
                 bool foreignToo, const std::function<void()>& after = {}) {
    forEachHeaderCell(place, 80, [&](int r, int c) {
        const QString text = headings.text(r, c);
        const bool amount = foreignToo || !headings.foreign(c);
        for (const WordRule& rule : rules) {
            if (map.*rule.field != 0 || text.isEmpty() || !matches(rule, text)) continue;
            if (!amount && (rule.field == &ImportColumnMap::jnlDebitCol || rule.field == &ImportColumnMap::jnlCreditCol)) continue;
            map.*rule.field = c;
        }
        if (after) after();
    });
}

constexpr int kFirstTitleYear = 2020;
constexpr int kLastTitleYear = 2037;

// The largest year 2020-2037 the rows above the header mention (columns 1-30 joined), or what
// the copy kept of the rows it deleted, or 0.
int yearFromTitle(const sheet::Worksheet& ws, const HeaderPlace& place) {
    QString joined = journalTitleText(ws, place.topRow());
    if (joined.isEmpty() && ws.Parent())
        if (const sheet::DefinedName* kept = ws.Parent()->findName(kJournalTitleName, &ws); kept && kept->scope == &ws) joined = kept->refersTo;
    int year = 0;
    for (int y = kFirstTitleYear; y <= kLastTitleYear; ++y)
        if (joined.contains(QString::number(y))) year = y;
    return year;
}

// The first cell outside the header rows, rows 1-1000 and columns 1-80 left to right, that
// reads as a date heading: a header the search did not take ("A35"), or empty.
QString dateHeadingElsewhere(const sheet::Worksheet& ws, const HeaderPlace& place) {
    const int last = std::min(ws.UsedRange().area().r2, 1000);
    for (int r = 1; r <= last; ++r) {
        if (r >= place.topRow() && r <= place.bottomRow()) continue;
        for (int c = 1; c <= 80; ++c) {
            const QString text = headerText(ws, r, c);
            if (!text.isEmpty() && (isOneOf(kVoucherDateWords, text) || isOneOf(kPostingDateWords, text)))
                return sheet::columnName(c) + QString::number(r);
        }
    }
    return {};
}

// A column as the journal's messages name it: F 列“金额”.
QString namedColumn(const sheet::Worksheet& ws, const HeaderPlace& place, int c) {
    QString heading;
    for (int r = std::max(1, place.topRow()); r <= place.bottomRow() && heading.isEmpty(); ++r) heading = headerText(ws, r, c);
    return QStringLiteral("%1 列“%2”").arg(sheet::columnName(c), heading);
}

// The words a pass of the journal looks for a field under, as the messages list them.
template <std::size_t N>
QString wordsOf(const std::array<WordRule, N>& rules, std::int32_t ImportColumnMap::*field) {
    for (const WordRule& rule : rules)
        if (rule.field == field) return wordList(rule.words);
    return {};
}

// The words of the single amount column, the strong and the last one.
QString singleAmountWords() {
    return wordsOf(journalSecondPass(), &ImportColumnMap::jnlDebitCol) + QStringLiteral("、") +
           wordsOf(journalLastPass(), &ImportColumnMap::jnlDebitCol);
}

// Why the one amount column of a journal without a direction column is not read as signed
// (positive a debit, negative a credit), or empty when it is so for certain: it holds a
// negative amount and every voucher balances read so. A cell that does not convert leaves it
// to the conversion, which stops there naming the cell.
QString unsignedWhy(const sheet::Worksheet& ws, const ImportColumnMap& m) {
    JournalLines lines;
    bool negative = false;
    const JournalScan scan = scanJournal({&ws, m, false, {}}, [&](const JournalLine& l) {
        negative = negative || (l.credit && *l.credit != 0);
        lines.add(l);
    });
    if (!scan.ok()) return {};
    if (!negative) return QStringLiteral("该列没有负数，不能当作带符号的金额（正数为借方、负数为贷方）读取");
    // the vouchers as the import gathers them, whatever the journal's order
    lines.arrange();
    const std::vector<UnbalancedVoucher> unbalanced = unbalancedVouchers(lines);
    if (unbalanced.empty()) return {};
    return QStringLiteral("当作带符号的金额（正数为借方、负数为贷方）读取时，有 %1 张凭证借贷不平，如 %2，不能确定该列带符号")
        .arg(unbalanced.size())
        .arg(unbalancedVoucherText(unbalanced.front()));
}

// Why the journal's amounts cannot be read from the columns found, or empty. `debitColumn`: the
// debit column was headed as one (借方), not as the one amount column (金额); `scan`: the
// other columns serve, so the signed reading may be tried on the lines.
QString amountsUnread(const sheet::Worksheet& ws, const HeaderPlace& place, const ImportColumnMap& m, bool debitColumn, bool scan) {
    const QString debitWords = wordsOf(journalFirstPass(), &ImportColumnMap::jnlDebitCol);
    const QString creditWords = wordsOf(journalFirstPass(), &ImportColumnMap::jnlCreditCol);
    const QString directionWords = directionWordList();
    switch (amountColumns(m)) {
    case AmountColumns::DebitAndCredit:
    case AmountColumns::WithDirection:
        return {};
    case AmountColumns::None:
        if (m.jnlCreditCol > 0)
            return text::journalAmountsUnread(QStringLiteral("%1是贷方金额列，但未识别到借方金额列（列标题为 %2）")
                                                  .arg(namedColumn(ws, place, m.jnlCreditCol), debitWords));
        if (m.jnlDirectionCol > 0)
            return text::journalAmountsUnread(QStringLiteral("%1是借贷方向列，但未识别到金额列（列标题为 %2）")
                                                  .arg(namedColumn(ws, place, m.jnlDirectionCol), singleAmountWords()));
        return text::journalAmountsUnread(
            QStringLiteral("未识别到金额列（借方、贷方两列的列标题为 %1 和 %2；只有一列金额时为 %3，并有借贷方向列 %4）")
                .arg(debitWords, creditWords, singleAmountWords(), directionWords));
    case AmountColumns::Signed:
        break;
    }
    if (debitColumn)
        return text::journalAmountsUnread(QStringLiteral("%1是借方金额列，但未识别到贷方金额列（列标题为 %2），也未识别到借贷方向列（列标题为 %3）")
                                              .arg(namedColumn(ws, place, m.jnlDebitCol), creditWords, directionWords));
    if (!scan) return {};
    const QString why = unsignedWhy(ws, m);
    if (why.isEmpty()) return {};
    return text::journalAmountUnsigned(QStringLiteral("%1是唯一的金额列，未识别到借贷方向列（列标题为 %2），也未识别到贷方金额列（列标题为 %3）；%4")
                                           .arg(namedColumn(ws, place, m.jnlDebitCol), directionWords, creditWords, why));
}

void resetJournal(ImportColumnMap& m) {
    m.jnlDateCol = m.jnlVoucherNoCol = m.jnlSummaryCol = m.jnlAccountCodeCol = m.jnlAccountNameCol = 0;
    m.jnlDebitCol = m.jnlCreditCol = m.jnlDirectionCol = m.jnlVoucherTypeCol = m.jnlVoucherNumberCol = 0;
    m.jnlYearCol = m.jnlMonthCol = m.jnlDayCol = 0;
    m.stagedFirstDataRow = 0;
}

void resetStagedBalance(ImportColumnMap& m) {
    m.balTwoRowHeader = m.balCodeCol = m.balAccountNameCol = 0;
    m.balOpeningDebitCol = m.balOpeningCreditCol = m.balDirectionCol = 0;
    m.stagedFirstDataRow = 0;
}

const sheet::Worksheet* sheetNamed(const sheet::Workbook& wb, const QString& name) {
    return wb.findSheet(name);
}

} // namespace

const std::vector<NamedField>& journalFields() {
    using M = ImportColumnMap;
    static const std::vector<NamedField> fields{
        {"stagedFirstDataRow", &M::stagedFirstDataRow}, {"jnlDateCol", &M::jnlDateCol},
        {"jnlVoucherNoCol", &M::jnlVoucherNoCol}, {"jnlSummaryCol", &M::jnlSummaryCol},
        {"jnlAccountCodeCol", &M::jnlAccountCodeCol}, {"jnlAccountNameCol", &M::jnlAccountNameCol},
        {"jnlDebitCol", &M::jnlDebitCol}, {"jnlCreditCol", &M::jnlCreditCol},
        {"jnlDirectionCol", &M::jnlDirectionCol}, {"jnlVoucherTypeCol", &M::jnlVoucherTypeCol},
        {"jnlVoucherNumberCol", &M::jnlVoucherNumberCol}, {"jnlYearCol", &M::jnlYearCol},
        {"jnlMonthCol", &M::jnlMonthCol}, {"jnlDayCol", &M::jnlDayCol},
    };
    return fields;
}

const std::vector<NamedField>& stagedBalanceFields() {
    using M = ImportColumnMap;
    static const std::vector<NamedField> fields{
        {"stagedFirstDataRow", &M::stagedFirstDataRow}, {"balTwoRowHeader", &M::balTwoRowHeader},
        {"balCodeCol", &M::balCodeCol}, {"balAccountNameCol", &M::balAccountNameCol},
        {"balOpeningDebitCol", &M::balOpeningDebitCol}, {"balOpeningCreditCol", &M::balOpeningCreditCol},
        {"balDirectionCol", &M::balDirectionCol},
    };
    return fields;
}

StagingRecognition recogniseJournal(const sheet::Worksheet& ws, ImportColumnMap& m) {
    resetJournal(m);
    StagingRecognition out;
    const HeaderPlace place = findHeader(ws, MergedRule::AnyMerged);
    m.stagedFirstDataRow = place.firstDataRow;

    const JournalHeadings headings(ws, place);
    journalPass(headings, place, journalFirstPass(), m, false);
    const bool debitColumn = m.jnlDebitCol > 0;   // headed as a debit, not as the one amount
    journalPass(headings, place, journalSecondPass(), m, false, [&] {
        if (m.jnlAccountNameCol == 0) m.jnlAccountNameCol = m.jnlAccountCodeCol;
    });
    if (m.jnlAccountNameCol == 0) m.jnlAccountNameCol = m.jnlAccountCodeCol;
    journalPass(headings, place, journalLastPass(), m, true);
    // a journal in a foreign currency's columns alone: those are its amounts
    if (m.jnlDebitCol == 0 && m.jnlCreditCol == 0) journalPass(headings, place, journalFirstPass(), m, true);

    const bool yearInMonthColumn = m.jnlYearCol == 0 || m.jnlYearCol == m.jnlMonthCol;
    if (m.jnlDateCol == 0 && m.jnlMonthCol > 0 && m.jnlDayCol > 0 && yearInMonthColumn) {
        if (const int year = yearFromTitle(ws, place)) m.jnlYearCol = year;
    }

    if (m.jnlDateCol == 0 && (m.jnlMonthCol <= 0 || m.jnlDayCol <= 0)) {
        out.failed = true;
        out.messages << text::journalNoDate(std::max(place.topRow(), 1), place.bottomRow(), dateHeadingElsewhere(ws, place));
        return out;
    }
    if (m.jnlDateCol == 0 && (m.jnlYearCol == 0 || m.jnlYearCol == m.jnlMonthCol)) {
        out.failed = true;
        out.messages << text::journalNoYear();
        return out;
    }
    // a voucher word without its number would merge a month's lines into one voucher
    if (m.jnlVoucherNoCol == 0 && m.jnlVoucherNumberCol == 0) {
        out.failed = true;
        out.messages << text::journalNoVoucherNo();
    }
    if (m.jnlSummaryCol == 0) {
        out.failed = true;
        out.messages << text::journalNoSummary();
    }
    if (m.jnlAccountCodeCol == 0) {
        out.failed = true;
        out.messages << text::journalNoAccountCode();
    }
    // a line is never imported without its amount
    if (const QString unread = amountsUnread(ws, place, m, debitColumn, !out.failed); !unread.isEmpty()) {
        out.failed = true;
        out.messages << unread;
    }
    return out;
}

QString postingDateColumn(const sheet::Worksheet& ws, const ImportColumnMap& m) {
    if (m.jnlDateCol <= 0) return {};
    for (int r = std::max(1, m.stagedFirstDataRow - 2); r < m.stagedFirstDataRow; ++r) {
        const QString text = headerText(ws, r, m.jnlDateCol);
        if (isOneOf(kPostingDateWords, text)) return QStringLiteral("%1 列“%2”").arg(sheet::columnName(m.jnlDateCol), text);
    }
    return {};
}

QString journalTitleText(const sheet::Worksheet& ws, int headerTop) {
    QString joined;
    for (int r = 1; r < headerTop; ++r)
        for (int c = 1; c <= 30; ++c) {
            bool isDate = false;
            const sheet::CellValue v = ws.valueAt(r, c, &isDate);
            joined += layout::cellText(v, isDate);
        }
    return joined;
}

StagingRecognition RecogniseJournalColumns(const sheet::Workbook& wb, ImportColumnMap& map) {
    const sheet::Worksheet* ws = sheetNamed(wb, text::kStagedJournalSheet);
    if (!ws) {
        resetJournal(map);
        return {true, {text::noStagedJournalSheet()}};
    }
    return recogniseJournal(*ws, map);
}

StagingRecognition recogniseStagedBalance(const sheet::Worksheet& ws, ImportColumnMap& m) {
    resetStagedBalance(m);
    StagingRecognition out;
    const HeaderPlace place = findHeader(ws, MergedRule::BalanceHeading);
    m.stagedFirstDataRow = place.firstDataRow;
    m.balTwoRowHeader = place.twoRowHeader;

    firstPass(ws, place, stagedBalanceFirstPass(), m);

    // a table of December shows the year's opening (年初) beside the month's (期初): the year's
    // is taken wherever it stands
    OpeningPick debit{true}, credit{true};
    if (m.balTwoRowHeader == 0) {
        // within one kind every match replaces the one before: the rightmost column wins; a
        // foreign currency's column (期初借方原币) only where the book's (期初借方本位币) is none
        OpeningPick foreignDebit{true}, foreignCredit{true};
        const int row = place.bottomRow();
        for (int c = 1; c <= kHeaderSearchCols; ++c) {
            const QString written = headerText(ws, row, c);
            if (written.isEmpty()) continue;
            const bool foreign = foreignCurrencyHeading(written);
            const QString text = withoutHomeCurrency(written);
            for (const WordRule& rule : stagedOpeningOneRow())
                if (matches(rule, text))
                    (rule.field == &ImportColumnMap::balOpeningDebitCol ? (foreign ? foreignDebit : debit) : (foreign ? foreignCredit : credit)).offer(c, text);
        }
        if (debit.col == 0) debit = foreignDebit;
        if (credit.col == 0) credit = foreignCredit;
    } else {
        debit.lastWins = credit.lastWins = false;
        const int upper = place.topRow(), lower = place.bottomRow();
        for (int c = 1; c <= kHeaderSearchCols; ++c) {
            const QString group = headerText(ws, upper, c);
            if (!isOneOf(kOpeningGroupWords, group)) continue;
            if (ws.valueAt(upper, c + 1) != ws.valueAt(upper, c)) continue;
            if (headerText(ws, lower, c) == QStringLiteral("借方")) debit.offer(c, group);
            if (headerText(ws, lower, c + 1) == QStringLiteral("贷方")) credit.offer(c + 1, group);
        }
    }
    m.balOpeningDebitCol = debit.col;
    m.balOpeningCreditCol = credit.col;

    // The single opening-balance heading: the first header cell (columns left to right, rows
    // top to bottom), the year's before the period's.
    auto singleOpening = [&](int lastCol) {
        OpeningPick pick, foreign;
        forEachHeaderCell(place, lastCol, [&](int r, int c) {
            const QString written = headerText(ws, r, c);
            const QString text = withoutHomeCurrency(written);
            if (isOneOf(kOpeningBalanceWords, text)) pick.offer(c, text);
            else if (foreignCurrencyHeading(written) && isOneOf(kOpeningBalanceWords, QString(text).remove(QStringLiteral("原币")).remove(QStringLiteral("外币"))))
                foreign.offer(c, text);
        });
        return pick.col ? pick.col : foreign.col;
    };
    // Its side is told by the column beside it (方向, 余额方向, 期初方向 …, before or after it): with 余额方向 before
    // 期初余额 and again before 期末余额, the opening's is the first. Without one, the leftmost
    // direction heading of the table is kept for the messages.
    const int single = singleOpening(40);
    const int beside = single > 0 ? directionColumnOf(ws, place, single, true) : 0;
    m.balDirectionCol = beside;
    // the year's opening as one balance beside its side (年初方向 年初余额) before the period's in
    // two columns (期初借方 期初贷方), as a year's opening in two columns would be
    if (beside > 0 && m.balOpeningDebitCol > 0 && !debit.year) {
        bool year = false;
        forEachHeaderCell(place, single, [&](int r, int c) { year = year || (c == single && isYearOpening(headerText(ws, r, c))); });
        if (year) m.balOpeningDebitCol = m.balOpeningCreditCol = 0;
    }
    if (m.balDirectionCol == 0)
        forEachHeaderCell(place, 80, [&](int r, int c) {
            const DirectionScope scope = directionHeading(headerText(ws, r, c));
            if (m.balDirectionCol == 0 && (scope == DirectionScope::Any || scope == DirectionScope::Opening)) m.balDirectionCol = c;
        });

    if (m.balCodeCol == 0) return {true, {text::balanceNoCode()}};
    if (m.balAccountNameCol == 0) return {true, {text::balanceNoName()}};

    if (beside > 0 && m.balOpeningDebitCol == 0) {
        // one balance column whose side the direction column tells
        m.balOpeningDebitCol = single;
        if (m.balOpeningCreditCol == 0) m.balOpeningCreditCol = single;
        return out;
    }

    auto firstContaining = [&](const QString& side) {
        OpeningPick pick, foreign;
        forEachHeaderCell(place, kHeaderSearchCols, [&](int r, int c) {
            const QString t = headerText(ws, r, c);
            if (t.contains(side) && (t.contains(QStringLiteral("期初")) || t.contains(QStringLiteral("年初")))) (foreignCurrencyHeading(t) ? foreign : pick).offer(c, t);
        });
        return pick.col ? pick.col : foreign.col;
    };
    // A column right of a single opening heading is its credit only when it says so: 贷方 in
    // its heading, or the opening heading standing over both (merged, repeated, or the
    // column's own heading left empty over figures). Another column there (本期借方) would put
    // the movements in the openings.
    auto creditBeside = [&](int c) {
        bool unheaded = true;
        for (int r = std::max(1, place.topRow()); r <= place.bottomRow(); ++r) {
            const QString t = headerText(ws, r, c + 1);
            if (t.contains(QStringLiteral("贷方"))) return true;
            if (!headerText(ws, r, c).isEmpty() && captionSpansNext(ws, r, c)) return true;
            unheaded = unheaded && t.isEmpty();
        }
        if (!unheaded) return false;
        const int last = ws.UsedRange().area().r2;
        for (int r = place.firstDataRow; r <= last; ++r)
            if (!layout::isBlank(ws.valueAt(r, c + 1))) return true;
        return false;
    };
    if (m.balOpeningDebitCol == 0) m.balOpeningDebitCol = firstContaining(QStringLiteral("借方"));
    if (m.balOpeningCreditCol == 0) m.balOpeningCreditCol = firstContaining(QStringLiteral("贷方"));
    bool sideUnknown = false;   // a single opening column with neither a side nor a credit beside it
    if (m.balOpeningDebitCol == 0 || m.balOpeningCreditCol == 0) {
        if (const int c = singleOpening(kHeaderSearchCols)) {
            if (m.balOpeningDebitCol == 0) m.balOpeningDebitCol = c;
            sideUnknown = m.balOpeningDebitCol == c;
            if (m.balOpeningCreditCol == 0 && creditBeside(m.balOpeningDebitCol)) m.balOpeningCreditCol = m.balOpeningDebitCol + 1;
        }
    }
    if (m.balOpeningDebitCol == 0) {
        out = {true, {m.balDirectionCol > 0 ? text::balanceNoOpening() : text::balanceNoOpeningDebit()}};
    } else if (m.balOpeningCreditCol == 0) {
        // name the columns that were there: the opening and what stands right of it
        auto heading = [&](int c) {
            QString t;
            for (int r = std::max(1, place.topRow()); r <= place.bottomRow() && t.isEmpty(); ++r) t = headerText(ws, r, c);
            return t;
        };
        QString message = text::balanceNoOpeningCredit();
        if (sideUnknown)
            message += text::openingSideUnknown(heading(m.balOpeningDebitCol), heading(m.balOpeningDebitCol + 1), directionWordList());
        out = {true, {message}};
    }
    return out;
}

StagingRecognition RecogniseStagedBalanceColumns(const sheet::Workbook& wb, ImportColumnMap& map) {
    const sheet::Worksheet* ws = sheetNamed(wb, text::kStagedBalanceSheet);
    if (!ws) {
        resetStagedBalance(map);
        return {true, {text::noStagedBalanceSheet()}};
    }
    return recogniseStagedBalance(*ws, map);
}

} // namespace import
