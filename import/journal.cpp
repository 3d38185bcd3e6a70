#include "import/journal.h"

#include "import/amountcell.h"
#include "import/chart.h"
#include "import/headerfinder.h"
#include "accounting/codestructure.h"
#include "common/amount.h"
#include "import/messages.h"
#include "import/totalrows.h"
#include "platform/sheet/address.h"
#include "platform/sheet/calc.h"
#include "platform/sheet/model.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>

namespace import {

namespace {

bool isNumeric(const QString& s) {
    double d = 0;
    return !s.trimmed().isEmpty() && vb::parseNumber(s, &d);
}

QString withoutPoints(QString s) { return s.remove(QLatin1Char('.')); }

bool asciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// "E+16", "e400": the exponent of a number written so, which may be beyond any double.
bool isExponent(QStringView s) {
    if (s.size() < 2 || !QStringView(u"eEdD").contains(s[0])) return false;
    const qsizetype first = s[1] == QLatin1Char('+') || s[1] == QLatin1Char('-') ? 2 : 1;
    if (first >= s.size()) return false;
    for (qsizetype i = first; i < s.size(); ++i)
        if (!asciiDigit(s[i])) return false;
    return true;
}

QString badCell(int row, int column, const QString& shown, const QString& why) {
    return QStringLiteral("%1 工作表 %2 单元格“%3”%4，导入已停止，账套未作任何改动。")
        .arg(text::kStagedJournalSheet, sheet::cellAddress(row, column), shown, why);
}

// The code lengths of a structure's levels: "4、6、8、10、12、14".
QString levelLengths(const QMap<int, int>& levels) {
    QStringList out;
    for (auto it = levels.cbegin(); it != levels.cend(); ++it) out << QString::number(it.key());
    return out.join(QStringLiteral("、"));
}

// y-m-d (a time after a blank ignored) as a day of the calendar; 2023-13-05 is none.
std::optional<vb::DateValue> dayOf(const QString& text) {
    const QStringList parts = text.trimmed().section(QLatin1Char(' '), 0, 0).split(QLatin1Char('-'));
    if (parts.size() != 3) return std::nullopt;
    int n[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        n[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return std::nullopt;
    }
    if (n[0] < 1900 || n[0] > 9999 || n[1] < 1 || n[1] > 12 || n[2] < 1 || n[2] > vb::DaysInMonth(n[0], n[1]))
        return std::nullopt;
    return vb::DateSerial(n[0], n[1], n[2]);
}

// The date text as the journal writes it: "." and "/" as "-", 20230105 as 2023-01-05.
QString dashed(QString t) {
    t.replace(QLatin1Char('.'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('-'));
    if (!t.contains(QLatin1Char('-')) && t.size() == 8) t = t.left(4) + QLatin1Char('-') + t.mid(4, 2) + QLatin1Char('-') + t.right(2);
    return t;
}

// A date cell's text as a day: as the journal writes dates, else as a date text reads
// anywhere (2024年1月1日, 2024年 1月 1日), a time of day after it dropped; none before 1900.
std::optional<vb::DateValue> dateTextDay(const QString& text) {
    if (const auto d = dayOf(dashed(text))) return d;
    vb::DateValue d = 0;
    if (!vb::parseDate(text, &d) || d < vb::DateSerial(1900, 1, 1)) return std::nullopt;
    return std::floor(d);
}

// Which cell a value came from, for remembering what was worked out from it: a text cell by
// where its characters lie (the in-place reader hands out one string per distinct text of the
// book and holds it while it lives), any other cell by its type and value.
struct CellKey {
    quint64 a = 0, b = 0;
    bool operator==(const CellKey&) const = default;
};

CellKey keyOf(const sheet::CellValue& v) {
    if (v.isText()) return {quint64(quintptr(v.asText().constData())), quint64(v.asText().size()) << 8 | 1u};
    const double d = v.asNumber();
    quint64 bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return {bits, quint64(v.type()) << 1};
}

// What was worked out from up to N cells, remembered at one place per key: a journal repeats
// its numbers, codes and names line after line. A key that meets another at its place is
// worked out again, never mistaken for it.
template <std::size_t N, class V> class Memo {
public:
    using Key = std::array<CellKey, N>;
    const V* find(const Key& k) const {
        const Slot& s = slots_[place(k)];
        return s.used && s.key == k ? &s.value : nullptr;
    }
    const V& put(const Key& k, V v) {
        Slot& s = slots_[place(k)];
        s = {k, std::move(v), true};
        return s.value;
    }

private:
    static constexpr std::size_t kPlaces = 8192;
    struct Slot {
        Key key{};
        V value{};
        bool used = false;
    };
    static std::size_t place(const Key& k) {
        quint64 h = 0;
        for (const CellKey& c : k) h = (h ^ c.a ^ (c.b << 17)) * 0x9E3779B97F4A7C15ull;
        return std::size_t(h >> 51) & (kPlaces - 1);
    }
    std::vector<Slot> slots_ = std::vector<Slot>(kPlaces);
};

// A code cell as the journal reads it: a line's code (leading zeros dropped), the code it is
// written as (widened with the chart), and the name it carries when code and name share a
// column; or no code (abc, -1001, 1E+16: a row of sums, or else a stop), or left quietly
// (blanks only).
struct CodeCell {
    enum class Kind { Line, NotACode, Left } kind = Kind::Line;
    QString code, written, name;
};

// The cells of ranges merged below the header in the columns a line's date, number, summary and
// account come from, each holding its range's value (and whether it shows a date): a voucher's
// cells merged down its lines are read on each of them. Amount columns are left as written: an
// amount merged over two lines is one amount.
class MergedCells {
public:
    MergedCells(const sheet::Worksheet& ws, int firstRow, const std::set<int>& columns) {
        for (const sheet::Area& a : ws.merges) {
            if (a.r2 < firstRow || a.r2 == a.r1) continue;
            bool isDate = false;
            const sheet::CellValue v = ws.valueAt(a.r1, a.c1, &isDate);
            for (int c = a.c1; c <= a.c2; ++c)
                if (columns.count(c))
                    for (int r = std::max(a.r1, firstRow); r <= a.r2; ++r)
                        if (r != a.r1 || c != a.c1) cells_.insert(key(r, c), {v, isDate});
        }
    }
    const std::pair<sheet::CellValue, bool>* find(int r, int c) const {
        if (cells_.isEmpty()) return nullptr;
        const auto it = cells_.constFind(key(r, c));
        return it == cells_.constEnd() ? nullptr : &*it;
    }

private:
    static quint64 key(int r, int c) { return quint64(quint32(r)) << 32 | quint32(c); }
    QHash<quint64, std::pair<sheet::CellValue, bool>> cells_;
};

class Converter {
public:
    Converter(const readers::SheetColumns& cols, const MergedCells& merged, const ImportColumnMap& m, bool widen)
        : cols_(cols), merged_(merged), m_(m), widen_(widen), sharedName_(m.jnlAccountNameCol == m.jnlAccountCodeCol) {}

    sheet::CellValue at(int r, int c) const { return c > 0 ? read(r, c) : sheet::CellValue(); }
    sheet::CellValue read(int r, int c, bool* isDate = nullptr) const {
        if (const auto* m = merged_.find(r, c)) {
            if (isDate) *isDate = m->second;
            return m->first;
        }
        return cols_.at(r, c, isDate);
    }

    const CodeCell& code(const sheet::CellValue& v) {
        const Memo<1, CodeCell>::Key k{keyOf(v)};
        if (const CodeCell* known = codes_.find(k)) return *known;
        return codes_.put(k, codeOf(v));
    }

    // Fills the line's date; a stop message otherwise.
    QString date(int r, JournalLine& line, const JournalLine* previous) {
        if (m_.jnlDateCol > 0) {
            bool isDate = false;
            const sheet::CellValue v = read(r, m_.jnlDateCol, &isDate);
            if (layout::isBlank(v)) {
                if (!previous)
                    return QStringLiteral("%1 工作表第 %2 行是第一条凭证行，但日期（%3）为空，导入已停止，账套未作任何改动。")
                        .arg(text::kStagedJournalSheet)
                        .arg(r)
                        .arg(sheet::cellAddress(r, m_.jnlDateCol));
                line.date = previous->date;
                return {};
            }
            if (v.isError()) return badCell(r, m_.jnlDateCol, layout::cellText(v), QStringLiteral("是错误值"));
            if (isDate) {
                line.date = std::floor(v.asNumber());
                return {};
            }
            const Memo<1, vb::DateValue>::Key k{keyOf(v)};
            if (const vb::DateValue* known = days_.find(k)) {
                line.date = *known;
                return {};
            }
            if (const auto d = dateTextDay(layout::cellText(v).trimmed())) {
                line.date = days_.put(k, *d);
                return {};
            }
            // a number under no date format is a day as 凭证表 reads one
            if (v.isNumber() && v.asNumber() >= 1 && v.asNumber() < 2958466) {
                line.date = days_.put(k, std::floor(v.asNumber()));
                return {};
            }
            return badCell(r, m_.jnlDateCol, layout::cellText(v), QStringLiteral("不是有效的日期"));
        }
        const bool yearColumn = m_.jnlYearCol > 0 && m_.jnlYearCol < 150;
        const sheet::CellValue month = at(r, m_.jnlMonthCol), day = at(r, m_.jnlDayCol);
        const sheet::CellValue year = yearColumn ? at(r, m_.jnlYearCol) : sheet::CellValue();
        if (layout::isBlank(month) || layout::isBlank(day) || (yearColumn && layout::isBlank(year)))
            return QStringLiteral("错误提示： 发现 序时账导入用 工作表中第 %1 行，年月日列有填写不完整情况，请补充完整后重新运行本过程。").arg(r);
        const Memo<3, vb::DateValue>::Key k{keyOf(year), keyOf(month), keyOf(day)};
        if (const vb::DateValue* known = yearMonthDays_.find(k)) {
            line.date = *known;
            return {};
        }
        const QString y = yearColumn ? layout::cellText(year).trimmed() : QString::number(m_.jnlYearCol);
        const QString t = y + QLatin1Char('-') + layout::cellText(month).trimmed() + QLatin1Char('-') + layout::cellText(day).trimmed();
        if (const auto d = dayOf(t)) {
            line.date = yearMonthDays_.put(k, *d);
            return {};
        }
        return QStringLiteral("%1 工作表第 %2 行的年月日“%3”不是有效的日期，导入已停止，账套未作任何改动。")
            .arg(text::kStagedJournalSheet)
            .arg(r)
            .arg(t);
    }

    QString number(int r, JournalLine& line, const JournalLine* previous) {
        sheet::CellValue first, second;   // the cells the number is made of
        bool carried = false;
        if (m_.jnlVoucherNoCol > 0) {
            const sheet::CellValue v = at(r, m_.jnlVoucherNoCol);
            if (v.isError()) return badCell(r, m_.jnlVoucherNoCol, layout::cellText(v), QStringLiteral("是错误值"));
            carried = layout::isBlank(v);
            second = v;
            // the export's word beside its number (收 3, 付 3): programs that number per word
            // would otherwise have 收-3 and 付-3 run together as one voucher 记-3
            if (m_.jnlVoucherTypeCol > 0 && m_.jnlVoucherTypeCol != m_.jnlVoucherNoCol) {
                first = at(r, m_.jnlVoucherTypeCol);
                if (first.isError()) return badCell(r, m_.jnlVoucherTypeCol, layout::cellText(first), QStringLiteral("是错误值"));
                // a blank word on a line repeating the number above is the same voucher's: its word
                // is carried down as a blank number is, else 收-3 would part into 收-3 and 记-3
                const QString numberText = layout::cellText(v).trimmed();
                if (previous && layout::isBlank(first) && (carried || numberText == aboveNumber_)) first = aboveWord_;
                if (!carried) aboveNumber_ = numberText;
                aboveWord_ = first;
            }
        } else if (m_.jnlVoucherTypeCol > 0) {
            const sheet::CellValue word = at(r, m_.jnlVoucherTypeCol), no = at(r, m_.jnlVoucherNumberCol);
            if (word.isError()) return badCell(r, m_.jnlVoucherTypeCol, layout::cellText(word), QStringLiteral("是错误值"));
            if (no.isError()) return badCell(r, m_.jnlVoucherNumberCol, layout::cellText(no), QStringLiteral("是错误值"));
            carried = layout::isBlank(word);
            first = word;
            second = no;
        }
        if (carried) {
            line.number = finishedNumber(previous ? previous->number : QString());
            return {};
        }
        const Memo<2, QString>::Key k{keyOf(first), keyOf(second)};
        if (const QString* known = numbers_.find(k)) {
            line.number = *known;
            return {};
        }
        QString n;
        if (m_.jnlVoucherNoCol > 0) {
            n = layout::cellText(second);
            // a number cell that holds its word already (收-3) keeps it
            if (!layout::isBlank(first) && isNumeric(n)) n = layout::cellText(first).trimmed() + QLatin1Char('-') + n.trimmed();
        } else if (m_.jnlVoucherTypeCol > 0 && m_.jnlVoucherNumberCol > 0)
            n = layout::cellText(first) + QLatin1Char('-') + layout::cellText(second);
        line.number = numbers_.put(k, finishedNumber(n));
        return {};
    }

    // The name beside the code, freed of the code where it leads.
    QString name(int r, const sheet::CellValue& codeCell, const CodeCell& code) {
        if (sharedName_) return code.name;
        const sheet::CellValue v = at(r, m_.jnlAccountNameCol);
        const Memo<2, QString>::Key k{keyOf(v), keyOf(codeCell)};
        if (const QString* known = names_.find(k)) return *known;
        QString name = vb::Trim(layout::cellText(v));
        if (name.startsWith(code.code)) {
            name = name.mid(code.code.size());
            if (name.startsWith(QLatin1Char('\\'))) name.remove(0, 1);
        }
        return names_.put(k, name);
    }

    QString amounts(int r, JournalLine& line) const {
        auto amount = [&](int c, std::optional<double>& out) -> QString {
            const sheet::CellValue v = at(r, c);
            if (layout::isBlank(v)) return {};
            double d = 0;
            if (v.isError()) return badCell(r, c, layout::cellText(v), QStringLiteral("是错误值"));
            switch (readAmountCell(v, &d)) {
            case AmountCell::Number: break;
            case AmountCell::NotANumber: return badCell(r, c, layout::cellText(v), QStringLiteral("不是金额"));
            case AmountCell::StrayComma: return badCell(r, c, layout::cellText(v), text::strayComma());
            }
            // copied as read, but only what a voucher line of the book may hold
            if (!common::voucherAmountFits(d)) return badCell(r, c, layout::cellText(v), QStringLiteral("超出金额的范围"));
            out = d;
            return {};
        };
        switch (amountColumns(m_)) {
        case AmountColumns::WithDirection: {
            std::optional<double> a;
            if (QString stop = amount(m_.jnlDebitCol, a); !stop.isEmpty()) return stop;
            const sheet::CellValue side = at(r, m_.jnlDirectionCol);
            switch (readSide(side)) {
            case Side::Debit: line.debit = a; break;
            case Side::Credit: line.credit = a; break;
            case Side::Other:
                // an amount on no side named would be taken for a credit unsaid
                if (a && *a != 0)
                    return badCell(r, m_.jnlDirectionCol, layout::cellText(side),
                                   QStringLiteral("不是借贷方向（应为“借”或“贷”），同一行的金额 %1 无法确定记入借方还是贷方")
                                       .arg(vb::numberToString(*a)));
                line.credit = a;
                break;
            }
            break;
        }
        case AmountColumns::Signed: {
            // the recogniser took the column for signed only where every voucher balances so
            std::optional<double> a;
            if (QString stop = amount(m_.jnlDebitCol, a); !stop.isEmpty()) return stop;
            if (a && *a < 0) line.credit = -*a;
            else line.debit = a;
            break;
        }
        case AmountColumns::DebitAndCredit: {
            std::optional<double> debit, credit;
            if (QString stop = amount(m_.jnlDebitCol, debit); !stop.isEmpty()) return stop;
            if (QString stop = amount(m_.jnlCreditCol, credit); !stop.isEmpty()) return stop;
            if (debit && *debit != 0) {
                line.debit = debit;
                // a line with both amounts keeps both; the caller splits it in two
                if (credit && *credit != 0) line.credit = credit;
            } else {
                line.credit = credit;
            }
            break;
        }
        case AmountColumns::None:
            break;
        }
        return {};
    }

private:
    static QString finishedNumber(QString n) {
        if (n.isEmpty() || isNumeric(n)) n = QStringLiteral("记-") + n;
        return n.remove(QLatin1Char(' '));
    }

    CodeCell codeOf(const sheet::CellValue& v) const {
        CodeCell out;
        const CodeCellParts parts = splitCodeCell(layout::cellText(v));
        if (parts.code.isEmpty()) {
            out.kind = CodeCell::Kind::Left;
            return out;
        }
        if (sharedName_) out.name = parts.rest.trimmed();
        const QString code = codeDigits(parts.code);
        if (code.isEmpty()) {
            out.kind = CodeCell::Kind::NotACode;
            return out;
        }
        out.code = code;
        out.written = widen_ ? widenedCode(code) : code;
        return out;
    }

    const readers::SheetColumns& cols_;
    const MergedCells& merged_;
    const ImportColumnMap& m_;
    const bool widen_, sharedName_;
    // The number and word cells of the line above, with what it carried down.
    QString aboveNumber_;
    sheet::CellValue aboveWord_;
    Memo<1, CodeCell> codes_;
    Memo<1, vb::DateValue> days_;
    Memo<3, vb::DateValue> yearMonthDays_;
    Memo<2, QString> numbers_, names_;
};

constexpr std::uint32_t kNoNumber = ~std::uint32_t(0);

// Voucher numbers in the order a book lists them: by what leads the number's last digits
// (its word, 记- or 转-), then by those digits' value, so that 记-2 comes before 记-10.
bool voucherNumberBefore(const QString& a, const QString& b) {
    auto split = [](const QString& t) {
        qsizetype digits = t.size();
        while (digits > 0 && asciiDigit(t[digits - 1])) --digits;
        qsizetype significant = digits;
        while (significant < t.size() - 1 && t[significant] == QLatin1Char('0')) ++significant;
        return std::pair{QStringView(t).left(digits), QStringView(t).mid(significant)};
    };
    const auto [wordA, numberA] = split(a);
    const auto [wordB, numberB] = split(b);
    if (const int c = wordA.compare(wordB)) return c < 0;
    if (numberA.size() != numberB.size()) return numberA.size() < numberB.size();
    if (const int c = numberA.compare(numberB)) return c < 0;
    return a < b;
}

} // namespace

AmountColumns amountColumns(const ImportColumnMap& m) {
    if (m.jnlDebitCol > 0 && m.jnlCreditCol > 0) return AmountColumns::DebitAndCredit;
    if (m.jnlDebitCol > 0 && m.jnlDirectionCol > 0) return AmountColumns::WithDirection;
    if (m.jnlDebitCol > 0) return AmountColumns::Signed;
    return AmountColumns::None;
}

QString codeDigits(const QString& code) {
    QString digits = withoutPoints(code);
    if (!accounting::allDigits(digits)) return QString();
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
    return digits;
}

QString widenedCode(const QString& code) { return code.left(2) + QLatin1Char('0') + code.mid(2); }

namespace {

// A mark between a code's digit groups: a point or hyphen, and any other punctuation of either
// width (1002/01, 1002_01, 1002．01, 1002·01), but no bracket or quote, which open an item's code
// or a name ([001]甲公司).
bool isSeparator(QChar c) {
    switch (c.category()) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
        return true;
    case QChar::Punctuation_Other:
        return c != QLatin1Char('\'') && c != QLatin1Char('"') && c != QChar(u'＇') && c != QChar(u'＂');
    default:
        return false;
    }
}

bool digitsAndPoints(QStringView s) {
    for (const QChar c : s)
        if (!asciiDigit(c) && c != QLatin1Char('.')) return false;
    return true;
}

} // namespace

CodeCellParts splitCodeCell(const QString& cell) {
    const QString t = cell.trimmed();
    qsizetype end = 0;
    while (end < t.size() && !t[end].isSpace()) ++end;
    qsizetype k = 0;
    while (k < end && (asciiDigit(t[k]) || t[k] == QLatin1Char('.'))) ++k;
    if (k > 0 && k < end && !isNumeric(withoutPoints(t.left(end))) && !isExponent(QStringView(t).mid(k, end - k))) end = k;
    QString code = t.left(end);
    // Parts after a separator or blanks (1002-01, 1002/01, 1122 03 01) are the code's as parts
    // after a point are; blanks then digits running on into a name (1122 001甲公司) leave the
    // digits to it.
    if (!code.isEmpty() && asciiDigit(code[0]) && digitsAndPoints(code)) {
        for (;;) {
            qsizetype s = end;
            while (s < t.size() && t[s].isSpace()) ++s;
            const bool hyphen = s < t.size() && isSeparator(t[s]);
            if (hyphen)
                for (++s; s < t.size() && t[s].isSpace();) ++s;
            if (s == end || s >= t.size() || !asciiDigit(t[s])) break;
            // the part's digits, and points between digits as the cell writes them (1002-01.02)
            qsizetype e = s;
            while (e < t.size() && (asciiDigit(t[e]) || (t[e] == QLatin1Char('.') && e + 1 < t.size() && asciiDigit(t[e + 1])))) ++e;
            if (!hyphen && e < t.size() && !t[e].isSpace() && !isSeparator(t[e])) break;
            code += QLatin1Char('.') + t.mid(s, e - s);
            end = e;
        }
    }
    return {code, t.mid(end)};
}

QString pointedCode(const QString& cell) {
    const CodeCellParts parts = splitCodeCell(cell);
    return parts.rest.trimmed().isEmpty() && !parts.code.isEmpty() ? parts.code : cell;
}

JournalScan scanJournal(const JournalRequest& rq, const std::function<void(const JournalLine&)>& take) {
    JournalScan out;
    const ImportColumnMap& m = rq.columns;
    std::set<int> wanted;
    for (int c : {m.jnlDateCol, m.jnlVoucherNoCol, m.jnlSummaryCol, m.jnlAccountCodeCol, m.jnlAccountNameCol, m.jnlDebitCol,
                  m.jnlCreditCol, m.jnlDirectionCol, m.jnlVoucherTypeCol, m.jnlVoucherNumberCol, m.jnlMonthCol, m.jnlDayCol})
        if (c > 0) wanted.insert(c);
    if (m.jnlYearCol > 0 && m.jnlYearCol < 150) wanted.insert(m.jnlYearCol);
    // read in place: the sheet is only read, and a large journal is not copied
    const readers::SheetColumns cols(const_cast<sheet::Worksheet&>(*rq.journal), std::vector<int>(wanted.begin(), wanted.end()),
                                     readers::SheetColumns::Reading::InPlace);
    std::set<int> texts(wanted);
    for (int c : {m.jnlDebitCol, m.jnlCreditCol, m.jnlDirectionCol})
        if (c != m.jnlAccountCodeCol && c != m.jnlSummaryCol) texts.erase(c);
    const MergedCells merged(*rq.journal, std::max(1, m.stagedFirstDataRow), texts);
    Converter conv(cols, merged, m, rq.widen);
    // a code longer than the structure's longest would go on as an account no level holds
    const QMap<int, int> levels = accounting::codeStructureTables(rq.structure).levelNumber;
    const int longest = levels.isEmpty() ? 0 : levels.lastKey();
    // a row of sums (本日合计, 本年累计 …), counted
    auto totalRow = [&](int r) {
        for (int c : {m.jnlAccountCodeCol, m.jnlAccountNameCol, m.jnlSummaryCol})
            if (isTotalCaption(layout::cellText(conv.at(r, c)))) {
                ++out.totalRows;
                return true;
            }
        return false;
    };
    JournalLine previous, line;
    bool any = false;
    // the code column's own heading, which a printed journal repeats on each page
    const QString codeHeading = m.stagedFirstDataRow > 1 ? layout::cellText(rq.journal->valueAt(m.stagedFirstDataRow - 1, m.jnlAccountCodeCol)).trimmed() : QString();
    // rows without a code (blank rows, day and month totals) are passed over wherever they stand
    for (int r = std::max(1, m.stagedFirstDataRow); r <= cols.rows(); ++r) {
        const sheet::CellValue codeCell = conv.at(r, m.jnlAccountCodeCol);
        if (layout::isBlank(codeCell)) {
            totalRow(r);
            continue;
        }
        if (codeCell.isError()) {
            out.stop = badCell(r, m.jnlAccountCodeCol, layout::cellText(codeCell), QStringLiteral("是错误值"));
            break;
        }
        const CodeCell& code = conv.code(codeCell);
        if (code.kind == CodeCell::Kind::Left) continue;
        if (code.kind == CodeCell::Kind::NotACode) {
            if (totalRow(r)) continue;
            // a printed journal's heading repeated on each page, and its page lines
            const QString text = layout::cellText(codeCell).trimmed();
            if (accountCodeHeading(text) || text == codeHeading || isPageLine(text)) continue;
            // a line left out here would take its amount out of its voucher unsaid
            out.stop = badCell(r, m.jnlAccountCodeCol, layout::cellText(codeCell).trimmed(),
                               QStringLiteral("不是科目代码（科目代码由数字组成，各级之间可用小数点分隔；科目代码为空的行不导入）"));
            break;
        }
        if (longest > 0 && code.written.size() > longest) {
            out.stop = badCell(r, m.jnlAccountCodeCol, layout::cellText(codeCell).trimmed(),
                               QStringLiteral("的科目代码 %1 有 %2 位，长于科目代码结构 %3 中最长的科目代码（%4 位）")
                                   .arg(code.written)
                                   .arg(code.written.size())
                                   .arg(structureText(rq.structure))
                                   .arg(longest));
            break;
        }
        // a length between two levels' (an 11-digit code under 4-2-2-2-2-2) is no account either
        if (longest > 0 && !levels.contains(int(code.written.size()))) {
            out.stop = badCell(r, m.jnlAccountCodeCol, layout::cellText(codeCell).trimmed(),
                               QStringLiteral("的科目代码 %1 有 %2 位，不是科目代码结构 %3 中任何一级科目代码的位数（%4 位）")
                                   .arg(code.written)
                                   .arg(code.written.size())
                                   .arg(structureText(rq.structure), levelLengths(levels)));
            break;
        }
        line = JournalLine();
        line.row = r;
        line.code = code.written;
        const JournalLine* before = any ? &previous : nullptr;
        if (QString stop = conv.date(r, line, before); !stop.isEmpty()) {
            out.stop = stop;
            break;
        }
        if (m.jnlVoucherNoCol > 0 || m.jnlVoucherTypeCol > 0 || m.jnlVoucherNumberCol > 0) {
            if (QString stop = conv.number(r, line, before); !stop.isEmpty()) {
                out.stop = stop;
                break;
            }
        }
        if (m.jnlSummaryCol > 0) {
            const sheet::CellValue s = conv.at(r, m.jnlSummaryCol);
            line.summary = layout::isBlank(s) ? (before ? before->summary : QString()) : layout::cellText(s);
        }
        line.name = conv.name(r, codeCell, code);
        if (QString stop = conv.amounts(r, line); !stop.isEmpty()) {
            out.stop = stop;
            break;
        }
        if (line.debit && line.credit) {
            // one row of both a debit and a credit: two lines of its voucher, the debit first
            JournalLine credit = line;
            line.credit.reset();
            credit.debit.reset();
            out.splitRows.push_back(r);
            take(line);
            take(credit);
            previous = std::move(credit);
        } else {
            take(line);
            previous = std::move(line);
        }
        any = true;
    }
    return out;
}

JournalResult convertJournal(const JournalRequest& rq) {
    JournalResult out;
    static_cast<JournalScan&>(out) = scanJournal(rq, [&](const JournalLine& l) { out.lines.push_back(l); });
    if (!out.ok()) out.lines.clear();
    return out;
}

JournalLines::JournalLines() : texts_{QString()}, recent_(4096) {}

std::uint32_t JournalLines::textOf(const QString& text) {
    if (text.isEmpty()) return 0;
    const QChar* data = text.constData();
    Recent& seen = recent_[(quintptr(data) >> 3) * 0x9E3779B97F4A7C15ull >> 52 & (recent_.size() - 1)];
    if (seen.data == data && seen.size == text.size()) return seen.entry;
    const std::pair<quintptr, qsizetype> key{quintptr(data), text.size()};
    auto it = index_.constFind(key);
    if (it == index_.cend()) {
        texts_.push_back(text);
        it = index_.insert(key, std::uint32_t(texts_.size() - 1));
    }
    seen = {data, text.size(), *it};
    return *it;
}

void JournalLines::add(const JournalLine& l) {
    constexpr std::size_t chunk = std::size_t(1) << kChunkBits;
    if (size_ == chunks_.size() * chunk) chunks_.emplace_back().reserve(chunk);
    Line& p = chunks_.back().emplace_back();
    ++size_;
    order_.clear();
    p.row = std::uint32_t(std::max(0, l.row));
    p.date = l.date;
    p.number = textOf(l.number);
    p.summary = textOf(l.summary);
    p.code = textOf(l.code);
    p.name = textOf(l.name);
    if (l.debit) {
        p.side = Side::Debit;
        p.amount = *l.debit;
    } else if (l.credit) {
        p.side = Side::Credit;
        p.amount = *l.credit;
    }
}

bool JournalLines::arrange() {
    order_.clear();
    const std::size_t n = size_;
    // a number by what it says: the table may hold one text twice, from cells of its own
    std::vector<std::uint32_t> numberOf(texts_.size(), kNoNumber);
    QHash<QString, std::uint32_t> numberIds;
    QStringList numbers;
    auto numberId = [&](std::uint32_t text) {
        std::uint32_t& id = numberOf[text];
        if (id == kNoNumber) {
            auto it = numberIds.constFind(texts_[text]);
            if (it == numberIds.cend()) {
                it = numberIds.insert(texts_[text], std::uint32_t(numbers.size()));
                numbers << texts_[text];
            }
            id = *it;
        }
        return id;
    };
    struct Voucher {
        vb::DateValue date = 0;
        std::uint32_t number = 0, lines = 0;
    };
    std::vector<Voucher> vouchers;                   // by their first line
    std::vector<std::uint32_t> voucherOf(n);
    QHash<quint64, std::uint32_t> voucherIds;
    bool inOrder = true;
    quint64 above = ~quint64(0);
    std::uint32_t voucher = 0;
    vb::DateValue aboveDate = -1;
    int aboveMonth = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Line& l = line(i);
        const std::uint32_t number = numberId(l.number);
        const quint64 key = quint64(std::uint32_t(qint64(l.date))) << 32 | number;
        if (key != above) {
            auto it = voucherIds.constFind(key);
            if (it == voucherIds.cend()) {
                it = voucherIds.insert(key, std::uint32_t(vouchers.size()));
                vouchers.push_back({l.date, number, 0});
            } else {
                inOrder = false;   // a voucher met again after another's lines
            }
            voucher = *it;
            above = key;
            if (l.date != aboveDate) {
                const int month = vb::Year(l.date) * 12 + vb::Month(l.date);
                if (month < aboveMonth) inOrder = false;
                aboveMonth = month;
                aboveDate = l.date;
            }
        }
        voucherOf[i] = voucher;
        ++vouchers[voucher].lines;
    }
    if (inOrder) return false;
    // the numbers in order: by their word, then by the number after it (记-2 before 记-10)
    std::vector<std::uint32_t> byNumber(std::size_t(numbers.size()));
    for (std::uint32_t i = 0; i < byNumber.size(); ++i) byNumber[i] = i;
    std::sort(byNumber.begin(), byNumber.end(), [&](std::uint32_t a, std::uint32_t b) { return voucherNumberBefore(numbers[a], numbers[b]); });
    std::vector<std::uint32_t> numberRank(byNumber.size());
    for (std::uint32_t r = 0; r < byNumber.size(); ++r) numberRank[byNumber[r]] = r;
    std::vector<std::uint32_t> byVoucher(vouchers.size());
    for (std::uint32_t v = 0; v < byVoucher.size(); ++v) byVoucher[v] = v;
    std::sort(byVoucher.begin(), byVoucher.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Voucher &x = vouchers[a], &y = vouchers[b];
        return x.date != y.date ? x.date < y.date : numberRank[x.number] < numberRank[y.number];
    });
    std::vector<std::uint32_t> next(vouchers.size());   // each voucher's next place
    std::uint32_t place = 0;
    for (std::uint32_t v : byVoucher) {
        next[v] = place;
        place += vouchers[v].lines;
    }
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i) order_[next[voucherOf[i]]++] = std::uint32_t(i);
    return true;
}

std::vector<JournalLines::RepeatedNumber> JournalLines::numbersOnSeveralDays() const {
    // a number by what it says, as arrange() tells them
    std::vector<std::uint32_t> numberOf(texts_.size(), kNoNumber);
    QHash<QString, std::uint32_t> numberIds;
    constexpr std::uint32_t kNoDigit = kNoNumber - 1;
    struct Day {
        vb::DateValue date;
        int row;
        qint64 net;   // debit − credit in cents
    };
    struct Group {
        std::uint32_t text;
        std::vector<Day> days;
    };
    std::vector<Group> groups;           // a month's number, its days in the journal's order
    QHash<quint64, std::size_t> groupOf;
    Day* day = nullptr;
    vb::DateValue aboveDate = -1;
    std::uint32_t aboveText = kNoNumber;
    for (std::size_t i = 0; i < size_; ++i) {
        const Line& l = line(i);
        if (l.date != aboveDate || l.number != aboveText) {
            aboveDate = l.date;
            aboveText = l.number;
            day = nullptr;
            std::uint32_t& id = numberOf[l.number];
            if (id == kNoNumber) {
                const QString& t = texts_[l.number];
                if (!std::any_of(t.begin(), t.end(), asciiDigit)) id = kNoDigit;
                else if (const auto it = numberIds.constFind(t); it != numberIds.cend()) id = *it;
                else id = *numberIds.insert(t, std::uint32_t(numberIds.size()));
            }
            if (id == kNoDigit || l.date <= 0) continue;
            const quint64 key = quint64(std::uint32_t(vb::Year(l.date) * 12 + vb::Month(l.date))) << 32 | id;
            auto it = groupOf.constFind(key);
            if (it == groupOf.cend()) {
                it = groupOf.insert(key, groups.size());
                groups.push_back({l.number, {}});
            }
            std::vector<Day>& days = groups[*it].days;
            const auto found = std::find_if(days.begin(), days.end(), [&](const Day& d) { return d.date == l.date; });
            day = found != days.end() ? &*found : &days.emplace_back(Day{l.date, int(l.row), 0});
        }
        if (!day) continue;
        const qint64 cents = qRound64(l.amount * 100);
        day->net += l.side == Side::Debit ? cents : l.side == Side::Credit ? -cents : 0;
    }
    // a day's lines that do not balance alone are one voucher's, whose lines carry two days
    std::vector<RepeatedNumber> out;
    for (const Group& g : groups) {
        if (g.days.size() < 2 || std::any_of(g.days.begin(), g.days.end(), [](const Day& d) { return d.net != 0; })) continue;
        RepeatedNumber r{texts_[g.text], {}};
        for (const Day& d : g.days) r.days.emplace_back(d.date, d.row);
        out.push_back(std::move(r));
    }
    return out;
}

void JournalLines::forEach(const std::function<void(const JournalLine&)>& visit) const {
    JournalLine out;
    for (std::size_t i = 0; i < size_; ++i) {
        const Line& l = placed(i);
        out.row = int(l.row);
        out.date = l.date;
        out.number = texts_[l.number];
        out.summary = texts_[l.summary];
        out.code = texts_[l.code];
        out.name = texts_[l.name];
        out.debit.reset();
        out.credit.reset();
        if (l.side == Side::Debit) out.debit = l.amount;
        if (l.side == Side::Credit) out.credit = l.amount;
        visit(out);
    }
}

void JournalLines::clear() {
    order_ = {};
    chunks_ = {};
    size_ = 0;
    texts_ = {QString()};
    index_ = {};
    recent_.assign(recent_.size(), Recent());
}

void JournalLines::write(sheet::Worksheet& vouchers) {
    if (empty()) return;
    // a block of rows at a time: the memory of one block, not of the whole journal
    constexpr int kBlockRows = 8192;
    // a code's cell once per distinct code: a number where it survives as one, else its text
    QHash<std::uint32_t, sheet::CellValue> codes;
    auto codeCell = [&](std::uint32_t id) -> const sheet::CellValue& {
        auto it = codes.constFind(id);
        if (it == codes.cend()) {
            const QString& code = texts_[id];
            it = codes.insert(id, readers::numberCode(code) ? sheet::CellValue::number(code.toDouble()) : sheet::CellValue::text(code));
        }
        return *it;
    };
    const sheet::CalcScope calc(vouchers.Parent());
    sheet::Block b;
    const int n = int(size_);
    for (int first = 0; first < n; first += kBlockRows) {
        const int rows = std::min(kBlockRows, n - first);
        b.reset(rows, layout::vcCredit);
        for (int r = 1; r <= rows; ++r) {
            const Line& l = placed(std::size_t(first + r - 1));
            b(r, layout::vcDate) = sheet::CellValue::number(l.date);
            b.setDate(r, layout::vcDate, true);
            b(r, layout::vcNumber) = sheet::CellValue::text(texts_[l.number]);
            if (l.summary) b(r, layout::vcSummary) = sheet::CellValue::text(texts_[l.summary]);
            b(r, layout::vcCode) = codeCell(l.code);
            if (l.name) b(r, layout::vcName) = sheet::CellValue::text(texts_[l.name]);
            if (l.side == Side::Debit) b(r, layout::vcDebit) = sheet::CellValue::number(l.amount);
            if (l.side == Side::Credit) b(r, layout::vcCredit) = sheet::CellValue::number(l.amount);
        }
        const int top = layout::kFirstDataRow + first;
        vouchers.RangeOf(vouchers.Cells(top, 1), vouchers.Cells(top + rows - 1, layout::vcCredit)).setValues(b);
        // a chunk written whole is not needed again, where the lines go in the order they came
        const std::size_t done = std::size_t(first + rows);
        if (order_.empty() && done % (std::size_t(1) << kChunkBits) == 0) chunks_[(done >> kChunkBits) - 1] = {};
    }
    clear();
}

} // namespace import
