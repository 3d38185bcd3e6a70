#include "import/exportcheck.h"

#include "accounting/codestructure.h"
#include "import/amountcell.h"
#include "import/chart.h"
#include "import/messages.h"
#include "import/recognise.h"
#include "import/tidybalance.h"
#include "import/totalrows.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/codestructure.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"
#include "workbook/balances/engine.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>

namespace import {

namespace {

using common::Amount;

// The columns the header search looks through.
constexpr int kStatedSearchCols = 80;

enum class Group { None, Opening, Period, Year, Closing };
enum class Part { None, Debit, Credit, Balance, Side };

struct Sense {
    Group group = Group::None;
    Part part = Part::None;
};

// What a header (both rows of a two-row one joined) says its column holds. Foreign-currency
// and quantity columns hold no amount of the set's.
Sense senseOf(QString t) {
    for (const QChar ch : QStringView(u"()（）[]【】/"))
        t.remove(ch);
    Sense s;
    if (t.isEmpty()) return s;
    for (const char16_t* word : {u"原币", u"外币", u"数量", u"单价"})
        if (t.contains(QStringView(word))) return s;
    auto has = [&](const char16_t* word) { return t.contains(QStringView(word)); };
    // the words the tidying takes the closing columns by (初, 末, 累计), and the month's
    if (has(u"初"))
        s.group = Group::Opening;
    else if (has(u"末"))
        s.group = Group::Closing;
    else if (has(u"累计") || has(u"本年"))
        s.group = Group::Year;
    else if (has(u"本期") || has(u"本月") || has(u"发生"))
        s.group = Group::Period;
    const bool debit = has(u"借"), credit = has(u"贷");
    if (has(u"方向") || (debit && credit))
        s.part = Part::Side;
    else if (debit)
        s.part = Part::Debit;
    else if (credit)
        s.part = Part::Credit;
    else if (s.group == Group::Closing && (has(u"余额") || has(u"金额") || has(u"数") || t.endsWith(QChar(u'末'))))
        s.part = Part::Balance;   // 期末, 期末余额, 期末金额, 期末数
    return s;
}

QString columnHeader(const sheet::Worksheet& ws, const HeaderPlace& place, int col) {
    if (place.twoRowHeader == 0 || place.topRow() < 1) return headerText(ws, place.bottomRow(), col);
    return captionOver(ws, place.topRow(), col) + headerText(ws, place.bottomRow(), col);
}

// The column the preparation inserts for its marks of auxiliary detail; 0 when none.
const QString kAuxFlagHeader = QStringLiteral("是否辅助核算代码");
int auxFlagColumn(const sheet::Worksheet& ws, const HeaderPlace& place) {
    for (int c = 1; c <= kStatedSearchCols; ++c)
        for (int r = std::max(place.topRow(), 1); r <= place.bottomRow(); ++r)
            if (headerText(ws, r, c) == kAuxFlagHeader) return c;
    return 0;
}

// A stated amount: none when the cell is blank (the group may state nothing), unread when it
// holds no number.
struct StatedCell {
    bool blank = true;
    bool unread = false;
    Amount amount;
};

StatedCell statedCell(const sheet::CellValue& v) {
    StatedCell out;
    if (layout::isBlank(v)) return out;
    out.blank = false;
    double d = 0;
    std::optional<Amount> a;
    if (readAmountCell(v, &d) == AmountCell::Number) a = Amount::fromDouble(d);
    if (a)
        out.amount = *a;
    else
        out.unread = true;
    return out;
}

// One account row of the table with what it states.
struct StatedAccount {
    QString code, importedCode, name;
    // the closing: debit − credit, or the balance on the account's own side (`ownSide`)
    std::optional<Amount> closing;
    bool ownSide = false;
    std::optional<Amount> period[2], year[2];   // debit, credit
};

// The engine's figures of one account at one month: the month's movements, the year's, and
// those since the journal's first month (a table over several months states its 本期 so, one
// over a journal of two years its 本年累计).
struct Imported {
    Amount closing, period[2], year[2], since[2];
};

// The figures of `a` that differ from `got`. `spanKnown`: the table states the span of its
// movements, and `got` holds them for that span; else a movement may be the month's or that
// since the journal's first month, and both are named where it is neither.
std::vector<FigureDifference> differing(const StatedAccount& a, const Imported& got, bool debitSide, bool spanKnown) {
    std::vector<FigureDifference> out;
    if (a.closing) {
        const Amount stated = a.ownSide && !debitSide ? -*a.closing : *a.closing;
        if (stated != got.closing) out.push_back({Stated::Closing, stated, got.closing});
    }
    auto movement = [&](Stated what, const std::optional<Amount>& stated, const Amount& imported, const Amount& since) {
        if (!stated || *stated == imported || (!spanKnown && *stated == since)) return;
        FigureDifference d{what, *stated, imported};
        if (!spanKnown && since != imported) d.since = since;
        out.push_back(d);
    };
    const Stated period[2] = {Stated::PeriodDebit, Stated::PeriodCredit};
    const Stated year[2] = {Stated::YearDebit, Stated::YearCredit};
    for (int s : {0, 1}) movement(period[s], a.period[s], got.period[s], got.since[s]);
    for (int s : {0, 1}) movement(year[s], a.year[s], got.year[s], got.since[s]);
    return out;
}

// The lines of 凭证表: the months they run over, as year * 12 + month - 1 (none without a dated
// line), and how many fall in each year.
struct JournalSpan {
    std::optional<std::pair<int, int>> months;
    std::map<int, int> linesByYear;
    // The year most lines fall in, the earlier on a tie; 0 without a dated line.
    int mainYear() const {
        int year = 0, most = 0;
        for (const auto& [y, n] : linesByYear)
            if (n > most) {
                year = y;
                most = n;
            }
        return year;
    }
};

bool isDay(const sheet::CellValue& v) { return v.isNumber() && v.asNumber() >= 1 && v.asNumber() <= 2958465; }

JournalSpan journalSpan(const readers::SheetColumns& lines, int lastRow) {
    JournalSpan span;
    for (int r = layout::kFirstDataRow; r <= std::min(lastRow, lines.rows()); ++r) {
        const sheet::CellValue v = lines.at(r, layout::vcDate);
        if (!isDay(v)) continue;
        const vb::DateValue d = v.asNumber();
        const int ym = vb::Year(d) * 12 + vb::Month(d) - 1;
        if (!span.months) span.months = std::pair{ym, ym};
        span.months->first = std::min(span.months->first, ym);
        span.months->second = std::max(span.months->second, ym);
        ++span.linesByYear[vb::Year(d)];
    }
    return span;
}

// The vouchers of 凭证表 dated outside `year`, each once (its date and number), in order.
QStringList vouchersOutside(const readers::SheetColumns& lines, int lastRow, int year) {
    QStringList out;
    QSet<QString> seen;
    for (int r = layout::kFirstDataRow; r <= std::min(lastRow, lines.rows()); ++r) {
        const sheet::CellValue v = lines.at(r, layout::vcDate);
        if (!isDay(v) || vb::Year(v.asNumber()) == year) continue;
        const vb::DateValue d = v.asNumber();
        const QString number = layout::cellText(lines.at(r, layout::vcNumber)).trimmed();
        // a voucher is its month and number, as 凭证表 tells them apart
        const QString key = QStringLiteral("%1-%2 %3").arg(vb::Year(d)).arg(vb::Month(d)).arg(number);
        if (seen.contains(key)) continue;
        seen.insert(key);
        out << QStringLiteral("%1-%2-%3 %4").arg(vb::Year(d)).arg(vb::Month(d), 2, 10, QLatin1Char('0')).arg(vb::Day(d), 2, 10, QLatin1Char('0')).arg(number);
    }
    return out;
}

// The vouchers outside the table's year, said after the check's findings.
QString outsideText(const ExportCheck& check) {
    if (check.outsideVouchers == 0) return {};
    return QStringLiteral("\n序时账中有 %1 张凭证不在余额表的 %2 年度内（余额表只列一个年度的数，导入结果按 %2 年 %3 月末与它核对）：%4%5。"
                          "这些凭证已照原样导入，但未与余额表核对；请确认序时账的日期列读得对（见【测试】），以及导出的序时账是否多出了其他年度的凭证。")
        .arg(check.outsideVouchers)
        .arg(check.year)
        .arg(check.month)
        .arg(check.outsideNamed.join(QStringLiteral("、")), check.outsideVouchers > check.outsideNamed.size() ? QStringLiteral(" 等") : QString());
}

QString amountText(const Amount& a) { return a.standardText(); }

QString figureText(const FigureDifference& f, const ExportCheck& check) {
    // a movement of a table stating no span: since the journal's first month too
    const QString since = f.since ? QStringLiteral("（自 %1 年 %2 月起为 %3）").arg(check.journalFirstYear).arg(check.journalFirstMonth).arg(amountText(*f.since))
                                  : QString();
    switch (f.what) {
    case Stated::Closing:
        return QStringLiteral("期末余额 %1，导入后 %2").arg(balanceText(f.stated), balanceText(f.imported));
    case Stated::PeriodDebit:
        return QStringLiteral("本期借方 %1，导入后 %2").arg(amountText(f.stated), amountText(f.imported)) + since;
    case Stated::PeriodCredit:
        return QStringLiteral("本期贷方 %1，导入后 %2").arg(amountText(f.stated), amountText(f.imported)) + since;
    case Stated::YearDebit:
        return QStringLiteral("本年累计借方 %1，导入后 %2").arg(amountText(f.stated), amountText(f.imported)) + since;
    case Stated::YearCredit:
        return QStringLiteral("本年累计贷方 %1，导入后 %2").arg(amountText(f.stated), amountText(f.imported)) + since;
    }
    return {};
}

// Accounts as the message names them, the first ones.
QString namedAccounts(const std::vector<std::pair<QString, QString>>& accounts) {
    QStringList named;
    for (std::size_t i = 0; i < accounts.size() && i < std::size_t(kDifferencesShown); ++i) named << accounts[i].first + QLatin1Char(' ') + accounts[i].second;
    return named.join(QStringLiteral("、")) + (accounts.size() > std::size_t(kDifferencesShown) ? QStringLiteral(" 等") : QString());
}

// What the check could not compare: cells that hold no amount, and the rows marked as item detail.
QString leftOutText(const ExportCheck& check) {
    QString out;
    if (check.unreadCells > 0)
        out += QStringLiteral("\n余额表中有 %1 个期末余额或发生额单元格不是金额，未作核对：%2。").arg(check.unreadCells).arg(namedAccounts(check.unreadAccounts));
    if (!check.itemRows.empty())
        out += QStringLiteral("\n余额表导入用中标为辅助核算明细（【是否辅助核算代码】列为“是”）的 %1 行未与余额表核对：%2。")
                   .arg(check.itemRows.size())
                   .arg(namedAccounts(check.itemRows));
    return out;
}

// The header the recogniser found; a row of 借方 and 贷方 captions below it, where no code
// stands (the recogniser reads it as a row without an account, or took a title above the
// captions for the upper header row), is the lower header row under the captions.
HeaderPlace statedHeader(const sheet::Worksheet& ws, const ImportColumnMap& map) {
    HeaderPlace place{map.stagedFirstDataRow, map.balTwoRowHeader};
    if (!layout::isBlank(ws.valueAt(place.firstDataRow, map.balCodeCol))) return place;
    int sides = 0;
    for (int c = 1; c <= kStatedSearchCols; ++c) {
        const QString t = headerText(ws, place.firstDataRow, c);
        sides += t == QStringLiteral("借方") || t == QStringLiteral("贷方") || t == QStringLiteral("借") || t == QStringLiteral("贷");
    }
    if (sides >= 2) place = {place.firstDataRow + 1, 1};
    return place;
}

// The rows from `first` down that hold an amount (a nonzero figure in an opening, closing or
// movement column) but are no account the chart took, passed over: rows of sums, and item rows
// without a code of their own under an account (客户：甲公司). Any other such row (a code the
// import could not read, a row above every account) is named as the user's sheet has it.
std::vector<QString> lostRows(const readers::SheetColumns& cols, int first, const ImportColumnMap& map, const StatedColumns& stated,
                              const std::vector<std::pair<int, QString>>& accountRows, const SheetMoves* moves) {
    std::vector<QString> out;
    std::set<int> taken;
    for (const auto& [row, code] : accountRows) taken.insert(row);
    const int lastAccount = taken.empty() ? 0 : *taken.rbegin();
    std::vector<int> amountCols;
    for (int c : {map.balOpeningDebitCol, map.balOpeningCreditCol, stated.closingDebit, stated.closingCredit, stated.closing,
                  stated.periodDebit, stated.periodCredit, stated.yearDebit, stated.yearCredit})
        if (c > 0 && std::find(amountCols.begin(), amountCols.end(), c) == amountCols.end()) amountCols.push_back(c);
    bool underAccount = false;
    for (int r = std::max(first, 1); r <= cols.rows(); ++r) {
        if (taken.count(r)) {
            underAccount = true;
            continue;
        }
        const QString code = layout::cellText(cols.at(r, map.balCodeCol)).trimmed();
        const QString name = layout::cellText(cols.at(r, map.balAccountNameCol)).trimmed();
        if (isTotalCaption(code) || isTotalCaption(name)) {
            if (r > lastAccount) break;   // the table's total row
            continue;
        }
        const bool amount = std::any_of(amountCols.begin(), amountCols.end(), [&](int c) {
            const StatedCell cell = statedCell(cols.at(r, c));
            return !cell.blank && !cell.unread && !cell.amount.isZero();
        });
        if (!amount) continue;
        const bool itemRow = underAccount && (code.isEmpty() || !code.front().isDigit());
        if (!itemRow) out.push_back(shownRow(moves, r) + QLatin1Char(' ') + QStringList({code, name}).join(QLatin1Char(' ')).trimmed());
    }
    return out;
}

// The rows holding an amount that are in no comparison, said after the differences.
QString lostText(const ExportCheck& check) {
    if (check.lostRows.empty()) return {};
    QStringList named;
    for (std::size_t i = 0; i < check.lostRows.size() && i < std::size_t(kDifferencesShown); ++i) named << check.lostRows[i];
    return QStringLiteral("\n余额表中有 %1 行有金额，却既没有作为科目导入，也不是科目下没有代码的辅助核算行，未能与导入结果核对：%2%3。"
                          "请检查这些行的科目代码是否读对（科目代码由数字组成，各级之间可用小数点或其他符号分隔）。")
        .arg(check.lostRows.size())
        .arg(named.join(QStringLiteral("、")), check.lostRows.size() > std::size_t(named.size()) ? QStringLiteral(" 等") : QString());
}

} // namespace

QString balanceText(const Amount& net) {
    if (net.isZero()) return QStringLiteral("平");
    return (net.cents() > 0 ? QStringLiteral("借 ") : QStringLiteral("贷 ")) + amountText(net.cents() > 0 ? net : -net);
}

ExportCheck nothingCompared(const QString& why) {
    ExportCheck out;
    out.result = ExportCheck::Result::NothingCompared;
    out.notCompared = why;
    return out;
}

StatedColumns findStatedColumns(const sheet::Worksheet& ws, const HeaderPlace& place) {
    StatedColumns out;
    std::vector<Sense> senses(kStatedSearchCols + 2);
    int closingSide = 0;
    for (int c = 1; c <= kStatedSearchCols; ++c) {
        const Sense s = senseOf(columnHeader(ws, place, c));
        senses[std::size_t(c)] = s;
        auto take = [c](int& field) {
            if (field == 0) field = c;
        };
        if (s.group == Group::Closing) {
            if (s.part == Part::Debit) take(out.closingDebit);
            if (s.part == Part::Credit) take(out.closingCredit);
            if (s.part == Part::Balance) take(out.closing);
            if (s.part == Part::Side) take(closingSide);
        } else if (s.group == Group::Period) {
            if (s.part == Part::Debit) take(out.periodDebit);
            if (s.part == Part::Credit) take(out.periodCredit);
        } else if (s.group == Group::Year) {
            if (s.part == Part::Debit) take(out.yearDebit);
            if (s.part == Part::Credit) take(out.yearCredit);
        }
    }
    if (out.closingDebit > 0 && out.closingCredit > 0) {
        out.closing = 0;
        return out;
    }
    out.closingDebit = out.closingCredit = 0;
    if (out.closing == 0) return out;
    // a side column of its own, else one just before it (方向 期末余额), else just after: headed
    // as a side, or unheaded with a side in its first row, as the tidying takes it
    out.closingSide = closingSide;
    for (const int c : {out.closing - 1, out.closing + 1}) {
        if (out.closingSide > 0 || c < 1) continue;
        const Sense& s = senses[std::size_t(c)];
        const bool sideHeading = s.part == Part::Side && s.group == Group::None;
        const sheet::CellValue below = ws.valueAt(place.firstDataRow, c);
        const bool sideBelow = s.part == Part::None && (readSide(below) != Side::Other || layout::cellText(below).trimmed() == QStringLiteral("平"));
        if (sideHeading || sideBelow) out.closingSide = c;
    }
    return out;
}

namespace {

// The period one cell states: its year, first and last month; none (year 0) for a cell that
// states none or the date the table was printed or made on.
StatedSpan cellSpan(const QString& t) {
    // a year and a month (2024年12月, 2024.12, 2024-12, 2024/12), the last one a cell writes
    static const QRegularExpression yearMonth(QStringLiteral("(20\\d\\d)\\s*[年.\\-/]\\s*(\\d{1,2})(?!\\d)"));
    // months of one year (2024年1-12月, 2024年1期至12期)
    static const QRegularExpression months(
        QStringLiteral("(20\\d\\d)\\s*年\\s*(\\d{1,2})\\s*[月期]?\\s*[-－—~～至到]\\s*(\\d{1,2})\\s*[月期]"));
    static const QRegularExpression yearOnly(QStringLiteral("(20\\d\\d)\\s*年度"));
    StatedSpan out;
    if (t.isEmpty() || t.contains(QStringLiteral("打印")) || t.contains(QStringLiteral("制表")) || t.contains(QStringLiteral("日期"))) return out;
    if (const QRegularExpressionMatch m = months.match(t); m.hasMatch()) {
        const int first = m.captured(2).toInt(), last = m.captured(3).toInt();
        if (first >= 1 && first <= last && last <= 12) return {m.captured(1).toInt(), first, last};
    }
    std::vector<std::pair<int, int>> found;
    for (auto it = yearMonth.globalMatch(t); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int month = m.captured(2).toInt();
        if (month >= 1 && month <= 12) found.emplace_back(m.captured(1).toInt(), month);
    }
    if (!found.empty()) {
        const auto [year, month] = found.back();
        // from the first date the cell writes, where it is of the same year; else the year's start
        const int first = found.front().first == year && found.front().second <= month ? found.front().second : 1;
        return {year, first, month};
    }
    if (const QRegularExpressionMatch m = yearOnly.match(t); m.hasMatch()) return {m.captured(1).toInt(), 1, 12};
    return out;
}

} // namespace

QString statedPeriodText(const sheet::Worksheet& ws, int headerTop) {
    QString found;
    for (int r = 1; r < headerTop; ++r)
        for (int c = 1; c <= 30; ++c)
            if (const QString t = layout::cellText(ws.valueAt(r, c)).trimmed(); cellSpan(t).year > 0) found = t;
    return found;
}

StatedSpan statedSpan(const sheet::Worksheet& ws, int headerTop) {
    QString text = statedPeriodText(ws, headerTop);
    if (text.isEmpty() && ws.Parent())
        if (const sheet::DefinedName* kept = ws.Parent()->findName(kStatedPeriodName, &ws); kept && kept->scope == &ws) {
            // a text constant: ="期间：2024年1期至2024年12期"
            text = kept->refersTo;
            if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) text = text.mid(1, text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        }
    return cellSpan(text);
}

std::pair<int, int> statedPeriod(const sheet::Worksheet& ws, int headerTop) {
    const StatedSpan s = statedSpan(ws, headerTop);
    return {s.year, s.month};
}

ExportCheck checkAgainstExport(const ExportCheckRequest& rq) {
    sheet::Workbook& wb = *rq.workbook;
    sheet::Worksheet* staged = wb.findSheet(text::kStagedBalanceSheet);
    if (!staged || !rq.accountRows) return nothingCompared(QStringLiteral("账套中已没有余额表导入用"));
    ImportColumnMap map;
    if (recogniseStagedBalance(*staged, map).failed) return nothingCompared(QStringLiteral("余额表导入用的列未能识别"));
    const HeaderPlace place = statedHeader(*staged, map);
    const StatedColumns stated = findStatedColumns(*staged, place);
    if (!stated.anyClosing())
        return nothingCompared(QStringLiteral("余额表中没有期末余额列（期末借方和期末贷方，或期末余额）"));
    const int aux = auxFlagColumn(*staged, place);

    std::set<int> wanted{map.balCodeCol, map.balAccountNameCol};
    for (int c : {aux, map.balOpeningDebitCol, map.balOpeningCreditCol, stated.closingDebit, stated.closingCredit, stated.closing, stated.closingSide, stated.periodDebit,
                  stated.periodCredit, stated.yearDebit, stated.yearCredit})
        if (c > 0) wanted.insert(c);
    const readers::SheetColumns cols(*staged, std::vector<int>(wanted.begin(), wanted.end()), readers::SheetColumns::Reading::InPlace);
    auto at = [&](int r, int c) { return c > 0 ? cols.at(r, c) : sheet::CellValue(); };

    QHash<QString, QString> written;   // new code -> the export's
    if (rq.renumbered)
        for (const auto& [from, to] : *rq.renumbered) written.insert(to, from);

    ExportCheck out;
    std::vector<StatedAccount> accounts;
    bool closingStated = false, periodStated = false, yearStated = false;
    for (const auto& [row, code] : *rq.accountRows) {
        const QString shown = readers::codeText(at(row, map.balCodeCol)).trimmed();
        if (aux > 0 && layout::cellText(at(row, aux)).trimmed() == QStringLiteral("是")) {
            out.itemRows.emplace_back(written.value(shown, shown.isEmpty() ? code : shown), layout::cellText(at(row, map.balAccountNameCol)).trimmed());
            continue;
        }
        StatedAccount a;
        a.code = written.value(shown, shown.isEmpty() ? code : shown);
        a.importedCode = code;
        a.name = layout::cellText(at(row, map.balAccountNameCol)).trimmed();
        auto read = [&](int col, bool& anyStated) -> std::optional<Amount> {
            const StatedCell cell = statedCell(at(row, col));
            anyStated = anyStated || !cell.blank;
            if (cell.unread) {
                if (out.unreadAccounts.empty() || out.unreadAccounts.back().first != a.code) out.unreadAccounts.emplace_back(a.code, a.name);
                ++out.unreadCells;
                return std::nullopt;
            }
            return cell.amount;
        };
        if (stated.closing > 0) {
            const std::optional<Amount> v = read(stated.closing, closingStated);
            const Side side = stated.closingSide > 0 ? readSide(at(row, stated.closingSide)) : Side::Other;
            if (v) {
                a.closing = side == Side::Credit ? -*v : *v;
                a.ownSide = side == Side::Other;
            }
        } else {
            const std::optional<Amount> d = read(stated.closingDebit, closingStated), c = read(stated.closingCredit, closingStated);
            if (d && c) a.closing = *d - *c;
        }
        if (stated.periodDebit > 0) a.period[0] = read(stated.periodDebit, periodStated);
        if (stated.periodCredit > 0) a.period[1] = read(stated.periodCredit, periodStated);
        if (stated.yearDebit > 0) a.year[0] = read(stated.yearDebit, yearStated);
        if (stated.yearCredit > 0) a.year[1] = read(stated.yearCredit, yearStated);
        accounts.push_back(std::move(a));
    }
    out.lostRows = lostRows(cols, place.firstDataRow, map, stated, *rq.accountRows, rq.moves);
    if (accounts.empty()) return nothingCompared(QStringLiteral("余额表中没有可核对的科目"));
    if (!closingStated) return nothingCompared(QStringLiteral("余额表的期末余额列中没有数字"));
    // a group of columns left empty throughout states nothing
    for (StatedAccount& a : accounts) {
        if (!periodStated) a.period[0] = a.period[1] = std::nullopt;
        if (!yearStated) a.year[0] = a.year[1] = std::nullopt;
    }

    accounting::CodeStructure cs;
    layout::readCodeStructure(wb, cs);
    std::optional<readers::SheetColumns> lines;
    if (rq.lastVoucherRow >= layout::kFirstDataRow)
        lines.emplace(*wb.Sheets(layout::kVoucherSheet), std::vector<int>{layout::vcDate, layout::vcNumber}, readers::SheetColumns::Reading::InPlace);
    const JournalSpan span = lines ? journalSpan(*lines, rq.lastVoucherRow) : JournalSpan();
    const std::optional<std::pair<int, int>>& months = span.months;
    const int first = months ? months->first : QDate::currentDate().year() * 12;
    const int last = months ? months->second : first;
    // the one year the table covers: the period it states, else the journal's main year
    const StatedSpan tableSpan = statedSpan(*staged, place.topRow());
    const int statedMonth = tableSpan.month;
    out.periodStated = tableSpan.year > 0;
    if (out.periodStated) out.spanFirstMonth = tableSpan.first;
    out.journalFirstYear = first / 12;
    out.journalFirstMonth = first % 12 + 1;
    const int tableYear = out.periodStated ? tableSpan.year : months ? span.mainYear() : first / 12;

    // the month the table states, else the month of its year the fewest accounts differ at,
    // the later one on a tie
    int best = -1;
    std::vector<AccountDifference> bestDifferences;
    std::vector<std::array<Amount, 2>> since(accounts.size());
    {
        const int year = tableYear;
        balances::BalanceRequest request;
        request.year = year;
        request.month = 12;
        request.levelDigits = cs.levelDigits;
        request.levelNumber = cs.levelNumber;
        const balances::MonthlyReport report = balances::computeMonthlyBalances(wb, request);
        if (!report.ok()) return nothingCompared(QStringLiteral("计算导入后的余额时未能完成（%1）").arg(report.failure->message));
        QHash<QString, const balances::MonthlyRow*> rows;
        for (const balances::MonthlyRow& r : report.rows) rows.insert(r.key.trimmed(), &r);
        for (int m = 1; m <= 12; ++m) {
            const int ym = year * 12 + m - 1;
            const bool inJournal = ym >= first && ym <= last;
            const bool candidate = out.periodStated ? m == statedMonth : inJournal;
            if (!inJournal && !candidate) continue;
            std::vector<AccountDifference> found;
            for (std::size_t i = 0; i < accounts.size(); ++i) {
                const StatedAccount& a = accounts[i];
                const balances::MonthlyRow* r = rows.value(a.importedCode);
                Imported got;
                bool debitSide = true;
                if (r) {
                    debitSide = r->debitSide;
                    const balances::MonthFigures& f = r->months[std::size_t(m - 1)];
                    got.closing = f.closingDebit - f.closingCredit;
                    got.period[0] = f.debit;
                    got.period[1] = f.credit;
                    // a table stating its span (2024年1期至2024年12期) states its 本期 over it
                    if (out.periodStated)
                        for (int k = tableSpan.first; k < m; ++k) {
                            got.period[0] += r->months[std::size_t(k - 1)].debit;
                            got.period[1] += r->months[std::size_t(k - 1)].credit;
                        }
                    for (int k = 0; k < m; ++k) {
                        got.year[0] += r->months[std::size_t(k)].debit;
                        got.year[1] += r->months[std::size_t(k)].credit;
                    }
                    since[i][0] += f.debit;
                    since[i][1] += f.credit;
                }
                got.since[0] = since[i][0];
                got.since[1] = since[i][1];
                if (!candidate) continue;
                std::vector<FigureDifference> figures = differing(a, got, debitSide, out.periodStated);
                if (!figures.empty()) found.push_back({a.code, a.importedCode, a.name.isEmpty() && r ? r->name.trimmed() : a.name, std::move(figures)});
            }
            if (candidate && (best < 0 || found.size() <= bestDifferences.size())) {
                best = ym;
                bestDifferences = std::move(found);
            }
        }
    }
    out.year = best / 12;
    out.month = best % 12 + 1;
    if (lines) {
        const QStringList outside = vouchersOutside(*lines, rq.lastVoucherRow, tableYear);
        out.outsideVouchers = int(outside.size());
        out.outsideNamed = outside.mid(0, 5);
    }
    out.accounts = int(accounts.size());
    out.differences = std::move(bestDifferences);
    // a row holding an amount that is in no comparison, or vouchers outside the period the
    // table states, leave the result unproven
    const bool unproven = !out.lostRows.empty() || (out.periodStated && out.outsideVouchers > 0);
    out.result = out.differences.empty() && !unproven ? ExportCheck::Result::Agrees : ExportCheck::Result::Differs;
    return out;
}

QString withExportCheck(const QString& done, const ExportCheck& check) {
    if (check.result == ExportCheck::Result::Agrees) {
        const QString left = leftOutText(check) + outsideText(check);
        return done + (left.isEmpty() ? QString() : QStringLiteral("\n") + left);
    }
    // the notes after the head, when the message is headed as usual
    const QString notes = done.startsWith(text::kImportDone) ? done.mid(text::kImportDone.size()) : QStringLiteral("\n\n") + done;
    if (check.result == ExportCheck::Result::NothingCompared) {
        const QString note = QStringLiteral("%1，导入结果未能与余额表核对。").arg(check.notCompared);
        // a message headed otherwise (by what the data check refuses) keeps its head
        return done.startsWith(text::kImportDone) ? text::kImportDone + QStringLiteral("\n\n") + note + notes : done + QStringLiteral("\n\n") + note;
    }
    QString out = check.differences.empty()
                      ? QStringLiteral("导入结束，但导入结果未能与余额表全部核对：按序时账 %1 年 %2 月末核对，余额表的 %3 个科目都相同，但：")
                            .arg(check.year)
                            .arg(check.month)
                            .arg(check.accounts)
                      : QStringLiteral("导入结束，但导入后的余额与余额表不符：按序时账 %1 年 %2 月末核对，余额表的 %3 个科目中有 %4 个不同"
                                       "（前为余额表所列，后为导入后的数）：")
                            .arg(check.year)
                            .arg(check.month)
                            .arg(check.accounts)
                            .arg(check.differences.size());
    const std::size_t shown = std::min(check.differences.size(), std::size_t(kDifferencesShown));
    for (std::size_t i = 0; i < shown; ++i) {
        const AccountDifference& d = check.differences[i];
        QStringList figures;
        for (const FigureDifference& f : d.figures) figures << figureText(f, check);
        const QString imported = d.importedCode != d.code ? QStringLiteral("（账套中为 %1）").arg(d.importedCode) : QString();
        out += QStringLiteral("\n    %1 %2%3：%4").arg(d.code, d.name, imported, figures.join(QStringLiteral("；")));
    }
    if (check.differences.size() > shown) out += QStringLiteral("\n    另有 %1 个科目未列出。").arg(check.differences.size() - shown);
    out += lostText(check);
    out += leftOutText(check);
    out += outsideText(check);
    out += QStringLiteral("\n科目和凭证已照导入的结果写入账套，可在科目余额表中查看。请检查余额表与序时账是否出自同一账套、序时账是否从年初记到余额表的月份，"
                          "以及【测试】所示的列是否读对。");
    return out + notes;
}

} // namespace import
