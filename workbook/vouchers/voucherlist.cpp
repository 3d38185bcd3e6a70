#include "workbook/vouchers/voucherlist.h"

#include "platform/sheet/address.h"
#include "platform/sheet/model.h"
#include "platform/sheet/package.h"
#include "platform/sheet/styles.h"
#include "platform/sheet/sheeterror.h"
#include "platform/sheet/stringpool.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/switches.h"
#include "sheetlayout/readers/cells.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>
#include <thread>

namespace vouchers {

namespace L = ::layout;
using sheet::CellValue;

namespace {

constexpr int kFlagColumn = 21;   // U: 格式标识

QString cellAddress(int column, int row) { return sheet::columnName(column) + QString::number(row); }

// A text cell is its own text: shared, not converted.
QString textOf(const readers::SheetColumns& t, int s, int c) {
    const CellValue& v = t.at(s, c);
    return v.isText() ? v.asText() : layout::cellText(v, t.isDate(s, c));
}

// The 凭证号 as text: a number cell by its digits (5 reads as "5").
QString numberOf(const readers::SheetColumns& t, int s) {
    const CellValue& v = t.at(s, L::vcNumber);
    return v.isText() ? v.asText() : layout::cellText(v, false);
}

QString standard(const CellValue& v) {
    if (layout::isBlank(v)) return QString();
    double d = 0;
    if (readers::cellNumber(v, &d)) return vb::FormatStandard(d);
    return v.isText() ? v.asText() : layout::cellText(v);
}

// Year and month of row s, or false when A does not read as a date.
bool yearMonth(const readers::SheetColumns& t, int s, int* year, int* month) {
    double d = 0;
    if (!lineDate(t, s, &d)) return false;
    *year = vb::Year(d);
    *month = vb::Month(d);
    return true;
}

int monthOf(const readers::SheetColumns& t, int s) {
    int y = 0, m = 0;
    return yearMonth(t, s, &y, &m) ? m : -1;
}

// Rows s and s2 belong to one voucher: same month of A and same 凭证号 (the year is not compared).
bool sameVoucher(const readers::SheetColumns& t, int s, int s2) {
    return monthOf(t, s) == monthOf(t, s2) && numberOf(t, s) == numberOf(t, s2);
}

QString loadFailure(int row, int column) {
    return QStringLiteral("错误提示： 在凭证表第 %1 行，发生【参数不唯一】错误，可能的错误原因是：1、该行的凭证号在本月的其他位置已经使用过，"
                          "2、该行的月份值，在本年度的其他月份凭证位置中已经使用了当前月份期间。请检查处理后重新运行本过程。（单元格 %2）")
        .arg(row)
        .arg(cellAddress(column, row));
}

QString dateFailure(int row) {
    return QStringLiteral("错误提示： 凭证表 %1 单元格的日期无法识别，凭证列表在第 %2 行停止调入，请改正后重新打开凭证列表。")
        .arg(cellAddress(L::vcDate, row))
        .arg(row);
}

// The plain number text of the containment test: " 1234.5", "-3", " 0".
QString plainNumber(double v) { return vb::Str(v); }

// Whether a search text could sit inside a number's plain text or a yyyy-mm-dd date: those
// hold only digits, blanks and - + . E.
bool numberLike(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar ch) {
        const char16_t u = ch.unicode();
        return (u >= '0' && u <= '9') || u == ' ' || u == '-' || u == '+' || u == '.' || u == 'E' || u == 'e';
    });
}

// vb::Format of d, kept in `cache`: a book repeats its days.
const QString& cached(QHash<double, QString>& cache, double d, const QString& format) {
    auto it = cache.constFind(d);
    if (it == cache.cend()) it = cache.insert(d, vb::Format(d, format));
    return *it;
}

// Whether a search key holds a Like pattern character.
bool hasPattern(const QString& key) {
    static const QString special = QStringLiteral("?#*[");
    return std::any_of(key.begin(), key.end(), [](QChar ch) { return special.contains(ch); });
}

} // namespace

std::vector<int> listColumns() {
    return {L::vcDate, L::vcNumber, L::vcSummary, L::vcCode, L::vcName, L::vcDebit, L::vcCredit, kFlagColumn};
}

readers::SheetColumns readVoucherTable(sheet::Workbook& wb, const std::vector<int>& columns,
                                       readers::SheetColumns::Reading reading) {
    sheet::Worksheet* ws = wb.findSheet(L::kVoucherSheet);
    if (!ws) throw VoucherListError(QStringLiteral("提示：账套中没有“凭证表”工作表，无法打开。"));
    return readers::SheetColumns(*ws, columns, reading);
}

bool lineDate(const readers::SheetColumns& t, int s, double* date) {
    const CellValue& a = t.at(s, L::vcDate);
    if (layout::isBlank(a)) return false;
    try {
        *date = layout::cellDate(a, t.isDate(s, L::vcDate), QString());
        return true;
    } catch (const sheet::SheetError&) {
        return false;
    } catch (const vb::VbError&) {
        return false;
    }
}

int lastLine(const readers::SheetColumns& t) {
    int s = t.rows();
    while (s >= L::kFirstDataRow && layout::isBlank(t.at(s, L::vcDate))) --s;
    return std::max(s, L::kFirstDataRow - 1);
}

namespace {
// Anything in B to G: a row without a date is a line then, not an empty row.
bool holdsLine(const readers::SheetColumns& t, int s) {
    for (int c = L::vcNumber; c <= L::vcCredit; ++c)
        if (t.has(c) && !layout::isBlank(t.at(s, c))) return true;
    return false;
}
} // namespace

QString undatedMessage(const std::vector<int>& rows) {
    if (rows.empty()) return {};
    QStringList shown;
    for (std::size_t i = 0; i < rows.size() && i < 5; ++i) shown << QString::number(rows[i]);
    QString text = QStringLiteral("提示： 凭证表第 %1 行").arg(shown.join(QStringLiteral("、")));
    if (rows.size() > 5) text += QStringLiteral("等共 %1 行").arg(rows.size());
    return text + QStringLiteral("有凭证内容但没有日期（A 列为空），这些行已列在凭证列表中，但不在左侧的年度、月份中，请在凭证表中补充日期。");
}

TreeResult buildTree(const readers::SheetColumns& t, const std::function<void(double)>& progress) {
    TreeResult out;
    // the keys met, each text kept once beside a compact index
    sheet::StringPool keys;
    int lastYear = 0, lastMonth = 0;
    const int last = lastLine(t);
    // A voucher has two or three lines in most books: room made once rather than as it fills.
    const qsizetype expected = qsizetype(std::max(0, last - L::kFirstDataRow + 1) / 2 + 16);
    keys.reserve(std::size_t(expected), std::size_t(expected) * 12);
    out.nodes.reserve(std::size_t(expected));
    auto add = [&](const QString& key, const QString& text, const QString& parent, int s) {
        const std::size_t before = keys.size();
        keys.intern(key);
        if (keys.size() == before) {
            out.failedRow = s;
            out.message = loadFailure(s, key.size() <= 7 ? L::vcDate : L::vcNumber);
            return false;
        }
        out.nodes.push_back({key, text, parent});
        return true;
    };
    // The keys are made when the year, month or number changes, not for every line; a line
    // dated as the one above has its year and month.
    QString yk, mk, lastNo;
    double lastDate = 0;
    bool first = true;
    for (int s = L::kFirstDataRow; s <= last; ++s) {
        if (progress && (s & 0xFFFF) == 0) progress(double(s) / last);
        const CellValue a = t.at(s, L::vcDate);
        if (layout::isBlank(a)) {
            // an empty row is passed over; a line without a date is listed and named
            if (holdsLine(t, s)) out.undatedRows.push_back(s);
            continue;
        }
        int y = lastYear, m = lastMonth;
        if (first || !a.isNumber() || a.asNumber() != lastDate) {
            double d = 0;
            if (!lineDate(t, s, &d)) {
                out.failedRow = s;
                out.message = dateFailure(s);
                return out;
            }
            y = vb::Year(d);
            m = vb::Month(d);
            lastDate = a.isNumber() ? a.asNumber() : std::nan("");
        }
        QString no = numberOf(t, s);
        bool ok = true;
        if (first || y != lastYear) {
            yk = QStringLiteral("A%1").arg(y, 4, 10, QLatin1Char('0'));
            mk = yk + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
            ok = add(yk, QStringLiteral("%1年度").arg(y), QString(), s) &&
                 add(mk, QStringLiteral("%1月份").arg(m, 2, 10, QLatin1Char('0')), yk, s) && add(mk + no, no, mk, s);
        } else if (m != lastMonth) {
            mk = yk + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
            ok = add(mk, QStringLiteral("%1月份").arg(m, 2, 10, QLatin1Char('0')), yk, s) && add(mk + no, no, mk, s);
        } else if (no != lastNo) {
            ok = add(mk + no, no, mk, s);
        }
        if (!ok) return out;
        first = false;
        lastYear = y;
        lastMonth = m;
        lastNo = std::move(no);
    }
    return out;
}

void parseKey(const QString& key, int* year, int* month, QString* voucherNo) {
    *month = 0;
    voucherNo->clear();
    if (key.size() == 5) {
        *year = key.right(4).toInt();
    } else if (key.size() == 7) {
        *year = key.mid(1, 4).toInt();
        *month = key.right(2).toInt();
    } else {
        *year = key.mid(1, 4).toInt();
        *month = key.mid(5, 2).toInt();
        *voucherNo = key.mid(7);
    }
}

namespace {

// What a list's lines share, each distinct date and account (code and name) once, by its place.
class SharedTexts {
public:
    std::uint32_t date(const QString& text) {
        auto it = dateIndex_.constFind(text);
        if (it == dateIndex_.cend()) {
            it = dateIndex_.insert(text, std::uint32_t(dates.size()));
            dates.push_back(text);
        }
        return *it;
    }
    std::uint32_t account(const QString& code, const QString& name) {
        for (auto it = accountIndex_.constFind(code); it != accountIndex_.cend() && it.key() == code; ++it)
            if (accounts[*it].name == name) return *it;
        const auto i = std::uint32_t(accounts.size());
        accountIndex_.insert(code, i);
        accounts.push_back({code, name});
        return i;
    }
    std::vector<QString> dates;
    std::vector<ListLines::Account> accounts;

private:
    QHash<QString, std::uint32_t> dateIndex_;
    QMultiHash<QString, std::uint32_t> accountIndex_;   // by code
};

// The full list's texts with each date formatted once: a book repeats its days. Amounts are
// mostly distinct, and formatting one costs less than looking it up.
class ListTexts {
public:
    explicit ListTexts(const readers::SheetColumns& t) : t_(t) {}
    QStringList line(int s) {
        return {QString::number(s - 2), date(s), numberOf(t_, s), textOf(t_, s, L::vcSummary), code(s),
                textOf(t_, s, L::vcName), standard(t_.at(s, L::vcDebit)), standard(t_.at(s, L::vcCredit))};
    }

    // The line's record: the texts as line() gives them, its date and account by their place
    // in `shared` (added when new), the amounts' texts added to `amounts`.
    template <class Chars>
    ListLines::Line record(int s, Chars* amounts) {
        const auto at = amounts->size();
        const auto put = [amounts](const QString& text) {
            amounts->insert(amounts->end(), text.utf16(), text.utf16() + text.size());
            return std::uint16_t(text.size());
        };
        const std::uint16_t dr = put(standard(t_.at(s, L::vcDebit)));
        const std::uint16_t cr = put(standard(t_.at(s, L::vcCredit)));
        return {s, shared.date(date(s)), shared.account(code(s), textOf(t_, s, L::vcName)), std::uint32_t(at),
                numberOf(t_, s), textOf(t_, s, L::vcSummary), dr, cr};
    }
    SharedTexts shared;

private:
    QString date(int s) {
        // A date cell is a number of days: one seen before is a valid date, known already.
        const CellValue& a = t_.at(s, L::vcDate);
        if (a.isNumber()) {
            const auto it = dates_.constFind(a.asNumber());
            if (it != dates_.cend()) return *it;
        }
        double d = 0;
        return lineDate(t_, s, &d) ? cached(dates_, d, QStringLiteral("yyyy-mm-dd")) : textOf(t_, s, L::vcDate);
    }
    // textOf(), a code typed as a number made text once.
    QString code(int s) {
        bool isDate = false;
        const CellValue v = t_.at(s, L::vcCode, &isDate);
        if (!v.isNumber() || isDate) return v.isText() ? v.asText() : layout::cellText(v, isDate);
        auto it = codes_.constFind(v.asNumber());
        if (it == codes_.cend()) it = codes_.insert(v.asNumber(), layout::cellText(v, false));
        return *it;
    }

    const readers::SheetColumns& t_;
    QHash<double, QString> dates_, codes_;
};

} // namespace

QStringList lineCells(const readers::SheetColumns& t, int s) { return ListTexts(t).line(s); }

std::vector<QStringList> fullList(const readers::SheetColumns& t) {
    std::vector<QStringList> out;
    ListTexts texts(t);
    const int last = lastLine(t);
    out.reserve(std::size_t(std::max(0, last - L::kFirstDataRow + 1)));
    for (int s = L::kFirstDataRow; s <= last; ++s) out.push_back(texts.line(s));
    return out;
}

ListLines listLines(const readers::SheetColumns& t) {
    ListLines out;
    ListTexts texts(t);
    const int last = lastLine(t);
    const std::size_t n = std::size_t(std::max(0, last - L::kFirstDataRow + 1));
    out.lines_.reserve(n);
    out.amounts_.reserve(n * 12);
    for (int s = L::kFirstDataRow; s <= last; ++s) out.lines_.push_back(texts.record(s, &out.amounts_));
    out.amounts_.shrink_to_fit();
    out.dates_ = std::move(texts.shared.dates);
    out.accounts_ = std::move(texts.shared.accounts);
    return out;
}

ListLines listLines(std::vector<readers::SheetColumns>& readers, int last) {
    ListLines out;
    const int n = std::max(0, last - L::kFirstDataRow + 1);
    const int parts = int(readers.size());
    if (n == 0 || parts == 0) return out;
    out.lines_.resize(std::size_t(n));
    // each part's amounts apart, joined once all are made
    std::vector<std::vector<char16_t>> amounts(static_cast<std::size_t>(parts));
    // each part's dates and accounts apart too, then taken into the list's, once each
    std::vector<SharedTexts> shared(static_cast<std::size_t>(parts));
    auto firstOf = [&](int k) { return L::kFirstDataRow + int(std::int64_t(n) * k / parts); };
    sheet::runParallel(parts, [&](int k) {
        ListTexts texts(readers[std::size_t(k)]);
        std::vector<char16_t>& chars = amounts[std::size_t(k)];
        chars.reserve(std::size_t(firstOf(k + 1) - firstOf(k)) * 12);
        for (int s = firstOf(k); s < firstOf(k + 1); ++s) out.lines_[std::size_t(s - L::kFirstDataRow)] = texts.record(s, &chars);
        shared[std::size_t(k)] = std::move(texts.shared);
    });
    // a part's places turned into the list's
    std::vector<std::vector<std::uint32_t>> dateAt(static_cast<std::size_t>(parts)), accountAt(static_cast<std::size_t>(parts));
    SharedTexts all;
    for (int k = 0; k < parts; ++k) {
        for (const QString& d : shared[std::size_t(k)].dates) dateAt[std::size_t(k)].push_back(all.date(d));
        for (const ListLines::Account& a : shared[std::size_t(k)].accounts) accountAt[std::size_t(k)].push_back(all.account(a.code, a.name));
    }
    out.dates_ = std::move(all.dates);
    out.accounts_ = std::move(all.accounts);
    std::vector<std::size_t> base(std::size_t(parts) + 1, 0);
    for (int k = 0; k < parts; ++k) base[std::size_t(k) + 1] = base[std::size_t(k)] + amounts[std::size_t(k)].size();
    out.amounts_.resize(base.back());
    sheet::runParallel(parts, [&](int k) {
        const std::vector<char16_t>& chars = amounts[std::size_t(k)];
        std::copy(chars.begin(), chars.end(), out.amounts_.begin() + std::ptrdiff_t(base[std::size_t(k)]));
        const std::vector<std::uint32_t>& dateOf = dateAt[std::size_t(k)];
        const std::vector<std::uint32_t>& accountOf = accountAt[std::size_t(k)];
        for (int s = firstOf(k); s < firstOf(k + 1); ++s) {
            ListLines::Line& l = out.lines_[std::size_t(s - L::kFirstDataRow)];
            l.amounts += std::uint32_t(base[std::size_t(k)]);
            l.date = dateOf[l.date];
            l.account = accountOf[l.account];
        }
    });
    return out;
}

QStringView ListLines::view(int i, int column) const {
    if (i < 0 || i >= size()) return {};
    const Line& l = lines_[std::size_t(i)];
    switch (column) {
    case 1: return dates_[l.date];
    case 2: return l.number;
    case 3: return l.summary;
    case 4: return accounts_[l.account].code;
    case 5: return accounts_[l.account].name;
    case 6: return QStringView(amounts_.data() + l.amounts, l.debitLength);
    case 7: return QStringView(amounts_.data() + l.amounts + l.debitLength, l.creditLength);
    default: return {};
    }
}

QString ListLines::cell(int i, int column) const {
    if (i < 0 || i >= size()) return QString();
    const Line& l = lines_[std::size_t(i)];
    switch (column) {
    case 0: return QString::number(l.row - 2);
    case 1: return dates_[l.date];
    case 2: return l.number;
    case 3: return l.summary;
    case 4: return accounts_[l.account].code;
    case 5: return accounts_[l.account].name;
    default: return view(i, column).toString();
    }
}

QStringList ListLines::cells(int i) const {
    QStringList out;
    out.reserve(8);
    for (int c = 0; c < 8; ++c) out.push_back(cell(i, c));
    return out;
}

void ListLines::joinTo(int i, QChar separator, QString* out) const {
    out->resize(0);     // clear() would give its room back
    if (i < 0 || i >= size()) {
        for (int c = 1; c < 8; ++c) out->append(separator);
        return;
    }
    out->append(QString::number(lines_[std::size_t(i)].row - 2));
    for (int c = 1; c < 8; ++c) {
        out->append(separator);
        out->append(view(i, c));
    }
}

int savedWidth(const CellValue& cell, int defaultWidth) {
    if (!cell.isNumber()) return defaultWidth;
    const double w = cell.asNumber();
    if (w == 960 || !(w > 200 && w < 10000)) return defaultWidth;
    return int(vb::CLng(w));
}

std::vector<int> loadBands(const readers::SheetColumns& t, int rowCount) {
    std::vector<int> out;
    for (int j = 2; j <= rowCount - 3; ++j) {
        const CellValue& u = t.at(j + 2, kFlagColumn);
        double v = 0;
        if (readers::cellNumber(u, &v) && !layout::isBlank(u) && v == -1) out.push_back(j);
    }
    return out;
}

std::vector<int> showAllBands(const readers::SheetColumns& t, int rowCount) {
    // Month and number of each sheet row read once: every row is compared twice.
    const int last = std::max(0, rowCount - 1);
    // A date cell's month is worked out once per day.
    std::vector<std::pair<int, QString>> key(std::size_t(last + 1));
    QHash<double, int> months;
    for (int s = 3; s <= last; ++s) {
        const CellValue& a = t.at(s, L::vcDate);
        int m = 0;
        if (a.isNumber()) {
            auto it = months.constFind(a.asNumber());
            if (it == months.cend()) it = months.insert(a.asNumber(), monthOf(t, s));
            m = *it;
        } else {
            m = monthOf(t, s);
        }
        key[std::size_t(s)] = {m, numberOf(t, s)};
    }
    std::vector<int> out;
    int sign = -1;
    for (int i = 2; i <= rowCount - 3; ++i) {
        if (key[std::size_t(i + 2)] != key[std::size_t(i + 1)]) sign = -sign;
        if (sign == 1) out.push_back(i);
    }
    return out;
}

Highlight voucherHighlight(const readers::SheetColumns& t, int s) {
    Highlight h;
    h.topRow = s < 26 ? 1 : s - 10;
    h.gridRows.push_back(s - 2);
    for (int k = 1; k <= 800 && s + k <= t.rows(); ++k) {
        if (layout::isBlank(t.at(s + k, L::vcDate)) || !sameVoucher(t, s, s + k)) break;
        h.gridRows.push_back(s + k - 2);
    }
    return h;
}

int findNodeRow(const readers::SheetColumns& t, const QString& key) {
    int year = 0, month = 0;
    QString no;
    parseKey(key, &year, &month, &no);
    const int last = lastLine(t);
    for (int s = L::kFirstDataRow; s <= last; ++s) {
        int y = 0, m = 0;
        if (!yearMonth(t, s, &y, &m) || y != year) continue;
        if (key.size() == 5) return s;
        if (m != month) continue;
        if (key.size() == 7 || numberOf(t, s) == no) return s;
    }
    return 0;
}

namespace {

// The containment test of one search text. It finds what the full test finds without building
// a cell's text when the text could not hold the search text: a number's plain text and a
// yyyy-mm-dd date are made only of digits, blanks and - + . E, so a search text with any other
// character is never in them. It leaves the working copy alone; `replaceCells` makes the
// changes the full test makes to the cells it looked at.
class Containment {
public:
    explicit Containment(const QString& text)
        : text_(text), zero_(plainNumber(0).contains(text)), numberLike_(numberLike(text)) {}
    // The first column of row s holding the text; 0 when none.
    int column(const readers::SheetColumns& work, int s) {
        for (int c = L::vcDate; c <= L::vcCredit; ++c)
            if (cellContains(work, s, c)) return c;
        return 0;
    }

private:
    bool cellContains(const readers::SheetColumns& work, int s, int c) {
        const CellValue& v = work.at(s, c);
        if (v.isEmpty()) return zero_;
        if (work.isDate(s, c)) {
            double d = 0;
            if (c == L::vcDate && lineDate(work, s, &d)) return numberLike_ && dateText(d).contains(text_);
            return layout::cellText(v, true).contains(text_);
        }
        if (v.isNumber()) return numberLike_ && plainNumber(v.asNumber()).contains(text_);
        if (v.isText()) {
            // A numeric text is searched as its plain number.
            if (!numberLike_) return layout::cellText(v).contains(text_) && !vb::IsNumeric(layout::toVariant(v));
            if (vb::IsNumeric(layout::toVariant(v))) return plainNumber(vb::CDbl(layout::toVariant(v))).contains(text_);
        }
        return layout::cellText(v).contains(text_);
    }
    const QString& dateText(double d) { return cached(dates_, d, QStringLiteral("yyyy-mm-dd")); }

    QString text_;
    bool zero_ = false, numberLike_ = true;
    QHash<double, QString> dates_;
};

// The cells of row s from A to `last` as the containment test leaves them in the working copy:
// empty cells and numbers (numeric texts too) become their plain number text.
void replaceCells(readers::SheetColumns& work, int s, int last) {
    for (int c = L::vcDate; c <= last; ++c) {
        const CellValue& v = work.at(s, c);
        if (v.isEmpty())
            work.set(s, c, CellValue::text(plainNumber(0)));
        else if (!work.isDate(s, c) && (v.isNumber() || (v.isText() && vb::IsNumeric(layout::toVariant(v)))))
            work.set(s, c, CellValue::text(plainNumber(v.isNumber() ? v.asNumber() : vb::CDbl(layout::toVariant(v)))));
    }
}

} // namespace

bool lineContains(readers::SheetColumns& work, int s, const QString& text) {
    const int c = Containment(text).column(work, s);
    replaceCells(work, s, c ? c : int(L::vcCredit));
    return c != 0;
}

QStringList filterCells(const readers::SheetColumns& work, int s, int n) {
    double d = 0;
    const QString date = lineDate(work, s, &d) ? vb::Format(d, QStringLiteral("yyyy-mm-dd")) : textOf(work, s, L::vcDate);
    const QString code = vb::numberToString(vb::Val(textOf(work, s, L::vcCode)));
    return {QString::number(n), date, textOf(work, s, L::vcNumber), textOf(work, s, L::vcSummary), code,
            textOf(work, s, L::vcName), standard(work.at(s, L::vcDebit)), standard(work.at(s, L::vcCredit))};
}

std::vector<QStringList> filterLines(readers::SheetColumns& work, const QString& text) {
    std::vector<QStringList> out;
    Containment test(text);
    const int last = lastLine(work);
    for (int s = L::kFirstDataRow; s <= last; ++s) {
        // Only a line shown is read again: the others keep their cells as read.
        const int c = test.column(work, s);
        if (!c) continue;
        replaceCells(work, s, c);
        out.push_back(filterCells(work, s, int(out.size()) + 1));
    }
    return out;
}

std::vector<QStringList> filterVouchers(readers::SheetColumns& work, const QString& text) {
    std::vector<QStringList> out;
    Containment test(text);
    // The cells a row's test changed are changed when the row is next read, not before.
    std::vector<signed char> pending(std::size_t(std::max(0, work.rows()) + 2), 0);
    auto settle = [&](int r) {
        if (r < 1 || r > work.rows() || !pending[std::size_t(r)]) return;
        replaceCells(work, r, pending[std::size_t(r)]);
        pending[std::size_t(r)] = 0;
    };
    auto same = [&](int a, int b) {
        settle(a);
        settle(b);
        return sameVoucher(work, a, b);
    };
    const int last = lastLine(work);
    for (int s = L::kFirstDataRow; s <= last; ++s) {
        const int c = test.column(work, s);
        pending[std::size_t(s)] = static_cast<signed char>(c ? c : int(L::vcCredit));
        if (!c) continue;
        int f = s;
        for (int k = 0; k < 600 && f > L::kFirstDataRow && same(f - 1, s); ++k) --f;
        int e = s;
        for (int k = 0; k < 601 && e < work.rows() && !layout::isBlank(work.at(e + 1, L::vcDate)) && same(e + 1, s); ++k)
            ++e;
        for (int r = f; r <= e; ++r) {
            settle(r);
            out.push_back(filterCells(work, r, int(out.size()) + 1));
        }
        s = e;
    }
    return out;
}

std::vector<int> filterBands(const std::vector<QStringList>& rows, int rowCount) {
    std::vector<int> out;
    int sign = -1;
    auto cell = [&](int i, int c) { return i >= 1 && i <= int(rows.size()) ? rows[std::size_t(i - 1)].value(c) : QString(); };
    for (int i = 3; i <= rowCount - 3; ++i) {
        if (i > int(rows.size())) break;
        if (cell(i, 1).mid(5, 2) != cell(i - 1, 1).mid(5, 2) || cell(i - 1, 2) != cell(i, 2)) sign = -sign;
        if (sign == 1) out.push_back(i);
    }
    return out;
}

FindResult findLine(readers::SheetColumns& work, const QString& text, int current) {
    FindResult r;
    const int u = work.rows();
    int m = current > u ? 0 : current;
    const int last = lastLine(work);
    Containment test(text);
    for (int pass = 0; pass < 2; ++pass) {
        for (int s = m + 3; s <= last; ++s) {
            if (test.column(work, s)) {
                r.row = s;
                return r;
            }
        }
        if (m == 0) break;
        m = 0;
        r.wrapped = true;
    }
    r.wrapped = false;
    return r;
}

LoadedList loadList(sheet::Workbook& wb, ListKind kind, const QString& text) {
    LoadedList out;
    // Read where the sheet keeps it: a filter's changes go to a copy of the columns it changes.
    readers::SheetColumns t = readVoucherTable(wb, listColumns(), readers::SheetColumns::Reading::InPlace);
    out.tree = buildTree(t);
    if (out.tree.failedRow) return out;
    const int loadRows = std::max(2, t.rows() - 1);
    if (kind == ListKind::Lines) {
        out.rows = filterLines(t, text);
    } else if (kind == ListKind::Vouchers) {
        out.rows = filterVouchers(t, text);
    } else {
        out.rows = fullList(t);
    }
    out.rowCount = std::max(loadRows, int(out.rows.size()) + 1);
    if (kind == ListKind::Vouchers) out.bands = filterBands(out.rows, out.rowCount);
    else if (kind == ListKind::Full) out.bands = loadBands(t, out.rowCount);
    return out;
}

LoadedLines loadLines(sheet::Workbook& wb, const std::function<void(double)>& progress) {
    LoadedLines out;
    readers::SheetColumns t = readVoucherTable(wb, listColumns(), readers::SheetColumns::Reading::InPlace);
    const int last = lastLine(t);
    // the tree is most of the work the calling thread sees: it reports for the whole
    auto treeProgress = [&](double done) {
        if (progress) progress(0.9 * done);
    };
    // A long list's lines are made in parts on other threads while the tree is built on this
    // one: each part reads with a reader of its own (a reader keeps the texts it met), taken
    // before any text is met. The date looks are known before, so that the readers only read
    // them.
    constexpr int kPartRows = 65536, kParts = 8;
    const int parts = std::clamp((last - L::kFirstDataRow + 1) / kPartRows, 1, kParts);
    if (parts == 1) {
        out.tree = buildTree(t, treeProgress);
        if (out.tree.failedRow) return out;
        out.lines = listLines(t);
    } else {
        std::vector<readers::SheetColumns> readers = t.forThreads(parts);
        ListLines lines;
        std::exception_ptr failure;
        std::thread others([&] {
            try {
                lines = listLines(readers, last);
            } catch (...) {
                failure = std::current_exception();
            }
        });
        try {
            out.tree = buildTree(t, treeProgress);
        } catch (...) {
            others.join();
            throw;
        }
        others.join();
        if (failure) std::rethrow_exception(failure);
        if (out.tree.failedRow) return out;
        out.lines = std::move(lines);
    }
    out.rowCount = std::max(std::max(2, t.rows() - 1), out.lines.size() + 1);
    out.bands = loadBands(t, out.rowCount);
    if (progress) progress(1);
    return out;
}

bool exportRows(sheet::Workbook& wb, const std::vector<QStringList>& grid, QString* error,
                const std::function<void(sheet::Worksheet&)>& beforeWrite) {
    return exportRows(
        wb, int(grid.size()), [&grid](int r, int c) { return grid[std::size_t(r)].value(c); }, error, beforeWrite);
}

bool exportRows(sheet::Workbook& wb, int gridRows, const std::function<QString(int, int)>& text, QString* error,
                const std::function<void(sheet::Worksheet&)>& beforeWrite) {
    int rows = gridRows;
    auto blank = [&text](int r) {
        for (int c = 1; c <= 7; ++c)
            if (!text(r, c).isEmpty()) return false;
        return true;
    };
    while (rows > 1 && blank(rows - 1)) --rows;
    // the rows go in stretches: a block of the whole list would hold it once more
    constexpr int kRowsPerBlock = 16384;
    // one block serves every stretch, emptied after each: a fresh one each time is megabytes
    // of fresh pages faulted in
    sheet::Block block(std::clamp(rows, 1, kRowsPerBlock), 8);
    auto write = [&](sheet::Worksheet* ws, int first, int count) {
        // a text equal to the one above it shares its storage: the block write then looks it
        // up in the book's strings once for the run (lines of a voucher repeat date and number)
        QString above[8];
        for (int k = 0; k < count; ++k)
            for (int c = 1; c <= 7; ++c) {
                QString v = text(first + k, c);
                if (v.isEmpty()) continue;
                if (v == above[c]) v = above[c];
                else above[c] = v;
                block(k + 1, c + 1) = CellValue::text(v);
            }
        ws->Cells(first + 1, 1).Resize(std::max(count, 1), 8).setValues(block);
        for (int k = 1; k <= count; ++k)
            for (int c = 2; c <= 8; ++c) block(k, c) = CellValue();
    };
    layout::SwitchesOff off(wb.Parent());
    sheet::Worksheet* ws = nullptr;
    try {
        ws = wb.addSheet(QString(), nullptr, wb.Sheets(wb.SheetCount()));
        if (beforeWrite) beforeWrite(*ws);
        write(ws, 0, std::min(rows, kRowsPerBlock));
        for (int first = kRowsPerBlock; first < rows; first += kRowsPerBlock) write(ws, first, std::min(kRowsPerBlock, rows - first));
        // Only A to H hold anything: fitting them is fitting every column.
        ws->ColumnsRange(1, 8).AutoFit();
        ws->Activate();
        return true;
    } catch (const std::exception& e) {
        if (ws) {
            try {
                wb.deleteSheet(ws);
            } catch (const std::exception&) {
            }
        }
        if (error) *error = QStringLiteral("导出失败，已撤销新增的工作表：%1").arg(QString::fromStdString(e.what()));
        return false;
    }
}

ViewerContent buildViewer(const readers::SheetColumns& t, int year, int month, const QString& voucherNo) {
    ViewerContent v;
    std::vector<QStringList> lines;
    for (int r = L::kFirstDataRow; r <= t.rows(); ++r) {
        // The number first: it rules out nearly every row without reading a date.
        const CellValue& b = t.at(r, L::vcNumber);
        if (b.isText() ? b.asText() != voucherNo : numberOf(t, r) != voucherNo) continue;
        int y = 0, m = 0;
        if (!yearMonth(t, r, &y, &m) || y != year || m != month) continue;
        for (int c : {int(L::vcDebit), int(L::vcCredit)}) {
            double x = 0;
            if (!readers::cellNumber(t.at(r, c), &x))
                throw VoucherListError(QStringLiteral("提示：凭证表 %1 单元格的金额“%2”不是数字，无法显示此凭证，请改正后再查看。")
                                           .arg(cellAddress(c, r), layout::cellText(t.at(r, c))),
                                       r);
            // each line counts as it shows, in cents
            const std::optional<common::Amount> a = common::Amount::fromDouble(x);
            if (!a)
                throw VoucherListError(QStringLiteral("提示：凭证表 %1 单元格的金额“%2”超出可计算的范围，无法显示此凭证，请改正后再查看。")
                                           .arg(cellAddress(c, r), layout::cellText(t.at(r, c))),
                                       r);
            (c == L::vcDebit ? v.debit : v.credit) += *a;
        }
        if (lines.empty()) {
            double d = 0;
            lineDate(t, r, &d);
            v.day = vb::Day(d);
        }
        lines.push_back({QString::number(lines.size() + 1), textOf(t, r, L::vcSummary), textOf(t, r, L::vcCode),
                         textOf(t, r, L::vcName), standard(t.at(r, L::vcDebit)), standard(t.at(r, L::vcCredit))});
    }
    finishViewer(v, std::move(lines), year, month, true);
    return v;
}

QStringList monthVoucherNumbers(const readers::SheetColumns& t, int year, int month) {
    QStringList numbers;
    QSet<QString> seen;
    for (int r = L::kFirstDataRow; r <= t.rows(); ++r) {
        const QString no = numberOf(t, r);
        if (no.isEmpty() || seen.contains(no)) continue;
        int y = 0, m = 0;
        if (!yearMonth(t, r, &y, &m) || y != year || m != month) continue;
        seen.insert(no);
        numbers << no;
    }
    return numbers;
}

int editRow(const readers::SheetColumns& t, double date, const QString& voucherNo) {
    int s = L::kFirstDataRow;
    for (; s <= t.rows(); ++s) {
        if (layout::isBlank(t.at(s, L::vcDate))) return s;
        double d = 0;
        if (lineDate(t, s, &d) && d == date && numberOf(t, s) == voucherNo) return s;
    }
    return s;
}

bool attachmentFolder(const QString& base, const QString& yearMonth, const QString& voucherNo, QString* folder,
                      QString* message) {
    if (voucherNo.contains(QLatin1Char('/')) || voucherNo.contains(QLatin1Char('\\')) || voucherNo == QStringLiteral(".") ||
        voucherNo == QStringLiteral("..")) {
        if (message)
            *message = QStringLiteral("提示：凭证号“%1”含有“/”或“\\”或为“.”、“..”，不能作为附件文件夹名，请改正凭证号后再查看附件。")
                           .arg(voucherNo);
        return false;
    }
    *folder = QDir(base).filePath(QStringLiteral("附件扫描/%1 %2").arg(yearMonth, voucherNo));
    return true;
}

QString firstPicture(const QString& folder) {
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& f : files)
        for (const char* mask : {"*.jpg", "*.jpeg", "*.bmp", "*.png"})
            if (vb::Like(f, QString::fromLatin1(mask))) return QDir(folder).filePath(f);
    return QString();
}

bool likeContains(const QString& text, const QString& key) {
    // A key without pattern characters matches as plain text, without building a pattern.
    if (!hasPattern(key)) return text.contains(key);
    const QString pattern = QStringLiteral("*") + key + QStringLiteral("*");
    try {
        return vb::Like(text, pattern);
    } catch (const vb::VbError&) {
        return text.contains(key);
    }
}

namespace {

// The plain-text test of the table search. A number's text (no date) holds only digits and
// - + . E, so a key with any other character is tested against text cells only; a date's
// text is built once per day.
class PlainMatch {
public:
    explicit PlainMatch(const QString& key) : key_(key), numberLike_(numberLike(key)) {}
    bool operator()(const CellValue& v, bool isDate) {
        if (v.isText()) return v.asText().contains(key_);
        if (v.isNumber()) {
            if (!isDate) return numberLike_ && layout::cellText(v, false).contains(key_);
            auto it = dates_.constFind(v.asNumber());
            if (it == dates_.cend()) it = dates_.insert(v.asNumber(), layout::cellText(v, true));
            return it->contains(key_);
        }
        return layout::cellText(v, isDate).contains(key_);
    }

private:
    QString key_;
    bool numberLike_ = true;
    QHash<double, QString> dates_;
};

bool cellMatches(const CellValue& v, bool isDate, const QString& key, bool numeric, double number, PlainMatch* plain) {
    if (numeric) {
        if (v.isEmpty()) return number == 0;
        if (v.isNumber()) return v.asNumber() == number;
        return false;
    }
    if (plain) return (*plain)(v, isDate);
    return likeContains(layout::cellText(v, isDate), key);
}

// The search over rows 1..l and columns 1..cols; `block(r)` gives the block holding row r and
// the block row it stands in.
template <class RowBlock>
SearchHit scanTable(int l, int cols, int row, int column, const QString& key, bool numberRule, RowBlock&& block) {
    SearchHit hit;
    if (key.isEmpty()) return hit;
    bool numeric = false;
    double number = 0;
    if (numberRule && vb::IsNumeric(vb::Variant(key)) && !key.trimmed().isEmpty()) {
        numeric = true;
        number = vb::CDbl(vb::Variant(key));
    }
    // A key without pattern characters matches as plain text (see likeContains).
    std::optional<PlainMatch> plain;
    if (!hasPattern(key)) plain.emplace(key);
    int r0 = row > l ? 3 : row;
    auto scanRow = [&](int r, int from) {
        int br = 0;
        const sheet::Block& b = block(r, &br);
        for (int c = from; c <= cols; ++c)
            if (cellMatches(b(br, c), b.isDate(br, c), key, numeric, number, plain ? &*plain : nullptr)) {
                hit = {r, c};
                return true;
            }
        return false;
    };
    for (int r = r0; r <= l; ++r) {
        const int from = r == r0 ? (column > 11 ? 1 : column + 1) : 1;
        if (scanRow(r, from)) return hit;
    }
    if (r0 > 3)
        for (int r = 3; r <= r0 && r <= l; ++r)
            if (scanRow(r, 1)) return hit;
    return hit;
}

// 凭证表 read a slice of rows at a time: the search mostly stops early, and one large block
// costs more to allocate than the cells cost to test.
class SheetSlices {
public:
    SheetSlices(sheet::Worksheet& ws, int rows, int cols) : ws_(ws), rows_(rows), cols_(cols) {}
    const sheet::Block& operator()(int r, int* blockRow) {
        if (r < first_ || r >= first_ + block_.rows() || block_.rows() == 0) {
            first_ = r;
            const int n = std::min(kSlice, rows_ - r + 1);
            block_ = ws_.Cells(r, 1).Resize(n, cols_).Values();
        }
        *blockRow = r - first_ + 1;
        return block_;
    }

private:
    static constexpr int kSlice = 2048;
    sheet::Worksheet& ws_;
    int rows_, cols_;
    int first_ = 0;
    sheet::Block block_{0, 0};
};

} // namespace

SearchHit searchTable(const sheet::Block& block, int row, int column, const QString& key, bool numberRule) {
    return scanTable(block.rows(), std::min(11, block.cols()), row, column, key, numberRule, [&](int r, int* br) -> const sheet::Block& {
        *br = r;
        return block;
    });
}

QString searchVoucherSheet(sheet::Workbook& wb, const QString& key, bool numberRule, SearchHit* hit) {
    sheet::Worksheet* ws = wb.findSheet(L::kVoucherSheet);
    if (!ws) return QStringLiteral("提示：账套中没有“凭证表”工作表，无法搜索。");
    ws->Activate();
    const sheet::Range sel = ws->Selection();
    const int rows = std::max(1, ws->UsedRange().RowsCount());
    const SearchHit found = scanTable(rows, 11, sel.isNull() ? 1 : sel.Row(), sel.isNull() ? 1 : sel.Column(), key, numberRule,
                                      SheetSlices(*ws, rows, 11));
    if (hit) *hit = found;
    if (!found.row) return QStringLiteral("无查找结果");
    ws->Cells(found.row, found.column).Select();
    return QString();
}

} // namespace vouchers
