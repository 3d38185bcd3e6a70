#include "workbook/ledgers/lines.h"

#include "accounting/auxitems.h"
#include "accounting/ledger.h"
#include "common/amount.h"
#include "platform/sheet/address.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/chart.h"
#include "sheetlayout/readers/vouchers.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <optional>

namespace ledgers {

using common::Amount;
using sheet::CellValue;
namespace L = ::layout;

QString openingLabel(int blanks) { return accounting::ledgerLabel(accounting::LedgerRowKind::Opening, blanks); }
QString monthLabel(int blanks) { return accounting::ledgerLabel(accounting::LedgerRowKind::MonthTotal, blanks); }
QString yearLabel(int blanks) { return accounting::ledgerLabel(accounting::LedgerRowKind::YearTotal, blanks); }

double codeValue(const QString& text) { return vb::Val(text); }

bool startsWithCode(const QString& text, const QString& code) {
    return text.size() >= code.size() && codeValue(text.left(code.size())) == codeValue(code);
}

QString periodKey(int year, int month) {
    // a date's year has four digits and its month two: written straight, as "0000" and "00" would
    if (year >= 0 && year <= 9999 && month >= 0 && month <= 99) {
        const QChar key[7] = {QChar(u'0' + year / 1000), QChar(u'0' + year / 100 % 10), QChar(u'0' + year / 10 % 10),
                              QChar(u'0' + year % 10),   QLatin1Char('-'),             QChar(u'0' + month / 10),
                              QChar(u'0' + month % 10)};
        return QString(key, 7);
    }
    return vb::Format(double(year), QStringLiteral("0000")) + QLatin1Char('-') + vb::Format(double(month), QStringLiteral("00"));
}

std::vector<int> chartColumns() {
    return {L::ccCode, L::ccLevel, L::ccName, L::ccDirection, L::ccAuxClass, L::ccCurrency, L::ccQuantityFlag, L::ccUnit,
            L::ccOpenDebit, L::ccOpenCredit, L::ccOpenForeignDebit, L::ccOpenForeignCredit, L::ccOpenQuantityDebit,
            L::ccOpenQuantityCredit};
}

std::vector<int> voucherColumns() {
    return {L::vcDate, L::vcNumber, L::vcSummary, L::vcCode, L::vcDebit, L::vcCredit, L::vcForeignDebit,
            L::vcForeignCredit, L::vcQuantityDebit, L::vcQuantityCredit, L::vcUnitPrice, L::vcItem};
}

std::vector<int> itemOpeningColumns() { return readers::itemOpeningColumns(); }

namespace {

QString text(const readers::SheetColumns& s, int row, int col) { return readers::codeText(s.at(row, col)); }

int categoryOf(const QString& g) { return g.isEmpty() ? 0 : int(codeValue(g.left(1))); }

[[noreturn]] void stop(const QString& message) { throw ui::CommandStop(message); }

} // namespace

ChartCodes chartCodes(const readers::SheetColumns& chart, int firstLevelLength) {
    ChartCodes codes;
    codes.firstLevelLength = firstLevelLength;
    for (int r = L::kFirstDataRow; r <= chart.rows(); ++r) {
        const QString c = text(chart, r, L::ccCode);
        if (c.isEmpty()) break;
        codes.codes << c;
        codes.levelOne.push_back(codeValue(c.left(firstLevelLength)));
    }
    return codes;
}

LedgerAccount findAccount(const readers::SheetColumns& chart, const QString& code, int firstLevelLength, int format,
                          const ChartCodes* codes) {
    std::optional<ChartCodes> own;
    if (!codes || codes->firstLevelLength != firstLevelLength) codes = &own.emplace(chartCodes(chart, firstLevelLength));
    LedgerAccount a;
    a.code = code;
    const double value = codeValue(code);
    const double levelOne = codeValue(code.left(firstLevelLength));
    QString names[7];
    for (int i = 0; i < int(codes->codes.size()); ++i) {
        if (codes->levelOne[std::size_t(i)] != levelOne) continue;
        const int r = L::kFirstDataRow + i;
        const QString& c = codes->codes[i];
        const int level = int(codeValue(text(chart, r, L::ccLevel)));
        const QString name = text(chart, r, L::ccName);
        QStringList path;
        if (level >= 1 && level <= 6) {
            names[level] = name;
            for (int k = 1; k < level; ++k) path << names[k];
        }
        path << name;
        if (codeValue(c) == levelOne) a.levelOneName = name;   // the level-1 account itself
        if (codeValue(c) != value) continue;
        a.row = r;
        a.caption = c + QStringLiteral("  ") + path.join(QLatin1Char('-'));
        a.side = text(chart, r, L::ccDirection) == QStringLiteral("借") ? QStringLiteral("借") : QStringLiteral("贷");
        a.unitOrCurrency = text(chart, r, format == QuantityAmount ? L::ccUnit : L::ccCurrency);
        a.auxCategory = categoryOf(text(chart, r, L::ccAuxClass));
        a.leaf = r == chart.rows() || text(chart, r + 1, L::ccCode).size() <= c.size();
        return a;
    }
    stop(QStringLiteral("    提示：科目设置表中找不到科目代码“%1”，无法生成明细账。请检查科目设置表后重新选择科目。").arg(code));
}

QString itemCodeText(double code) { return code > 0 ? vb::numberToString(code) : QString(); }

bool itemIsLeaf(const readers::SheetColumns& items, const QString& code) {
    for (int r = L::kFirstDataRow; r <= items.rows(); ++r) {
        const QString c = text(items, r, readers::icCode);
        if (c.isEmpty()) return true;
        if (codeValue(c) != codeValue(code)) continue;
        return r == items.rows() || text(items, r + 1, readers::icCode).size() <= c.size();
    }
    return true;
}

Amount itemOpeningNet(const readers::SheetColumns& s, int r) {
    auto read = [&](int col) {
        const CellValue& v = s.at(r, col);
        double d = 0;
        if (!readers::voucherNumber(v, &d))
            stop(QStringLiteral("    提示：项目核算科目期初余额表第 %1 行 %2 列的期初余额“%3”不是有效的数字，请改正后重新生成明细账。")
                     .arg(r).arg(sheet::columnName(col), readers::codeText(v)));
        return Amount::of(d);
    };
    return read(readers::ioDebit) - read(readers::ioCredit);
}

QString openingPeriod(const readers::LineSpan& span, int startYear) {
    return span.found() ? periodKey(span.first().year, span.first().month) : periodKey(startYear, 1);
}

MultiColumns childColumns(const readers::SheetColumns& chart, const LedgerAccount& account, int childDigits, int mode,
                          const readers::SheetColumns& itemOpenings, const ItemChoice& item) {
    MultiColumns m;
    m.mode = mode;
    m.childDigits = childDigits;
    if (childDigits <= 0) return m;   // the last level has no children
    const QString& code = account.code;
    const bool filled = mode >= 1 && mode <= 3;
    const bool credit = mode == 2;
    // The item openings by account and item text, the first row of a pair counting.
    QHash<QString, Amount> itemRows;
    if (item && item.leaf)
        for (int r = L::kFirstDataRow; r <= itemOpenings.rows(); ++r) {
            const QString a = text(itemOpenings, r, readers::ioAccount);
            if (a.isEmpty()) break;
            const QString key = a + text(itemOpenings, r, readers::ioItem);
            if (!itemRows.contains(key))
                itemRows.insert(key, itemOpeningNet(itemOpenings, r));
        }
    for (int r = L::kFirstDataRow; r <= chart.rows(); ++r) {
        const QString a = text(chart, r, L::ccCode);
        if (a.isEmpty()) break;
        if (a.size() - code.size() != childDigits || !startsWithCode(a, code)) continue;
        ChildColumn c;
        c.key = codeValue(a);
        c.name = text(chart, r, L::ccName);
        if (filled) {
            std::optional<Amount> net;
            if (item && item.leaf) {
                const auto it = itemRows.constFind(vb::numberToString(c.key) + item.code);
                if (it != itemRows.constEnd()) net = *it;
            } else if (item) {
                Amount sum;
                for (int j = L::kFirstDataRow; j <= itemOpenings.rows(); ++j) {
                    const QString f = text(itemOpenings, j, readers::ioItem);
                    if (f.isEmpty()) break;
                    if (f.size() > item.code.size() && codeValue(text(itemOpenings, j, readers::ioAccount)) == c.key &&
                        startsWithCode(f, item.code))
                        sum += itemOpeningNet(itemOpenings, j);
                }
                net = sum;
            } else {
                auto read = [&](int col) {
                    const CellValue& v = chart.at(r, col);
                    double d = 0;
                    if (!readers::voucherNumber(v, &d))
                        stop(readers::badOpeningMessage(chart, r, col));
                    return Amount::of(d);
                };
                net = read(L::ccOpenDebit) - read(L::ccOpenCredit);
            }
            if (net) c.opening = CellValue::number((credit ? -*net : *net).toDouble());
        }
        m.columns.push_back(std::move(c));
    }
    return m;
}

namespace {

// A number from a cell that must read: empty stays empty (none).
std::optional<double> number(const readers::SheetColumns& s, int row, int col, const std::function<QString()>& fault) {
    const CellValue& v = s.at(row, col);
    if (layout::isBlank(v)) return std::nullopt;
    double d = 0;
    if (!readers::voucherNumber(v, &d)) stop(fault());
    return d;
}

CellValue cell(const std::optional<double>& d) { return d ? CellValue::number(*d) : CellValue(); }

// A voucher line of the account as read: what the shared walk takes and the fields only this
// format has.
struct ReadLine {
    int day = 0;
    int row = 0;
    QString code;
    std::optional<double> dr, cr, fxDr, fxCr, qDr, qCr, price;
    CellValue number, summary;    // as the row shows them
};

using accounting::LedgerRowKind;
using accounting::PeriodSums;

class Builder {
public:
    Builder(const LineInput& in) : in_(in), side_(in.account.side), debit_(in.account.debitSide()) {
        if (in.chosenFrom) cut_.emplace(lines, in.chosenFrom, in.chosenTo, in.chosenToMonth);
        if (in.multi) {
            const std::size_t n = in.multi->columns.size();
            columnSums_.assign(n, PeriodSums<Amount>());
            // A second child of the same code value gets a column but never its lines.
            for (std::size_t k = 0; k < n; ++k)
                if (!columnOf_.contains(in.multi->columns[k].key)) columnOf_.insert(in.multi->columns[k].key, int(k));
        }
    }

    std::vector<LedgerLine> lines;

    // The opening of the account (or of the chosen item), read before any line. Its balance
    // starts the walk; quantity and foreign amount start with it when the chart holds one.
    void opening(const readers::SheetColumns& chart, const readers::LineSpan& span,
                 const readers::SheetColumns& itemOpenings) {
        const int r = in_.account.row;
        auto read = [&](int col) {
            const CellValue& v = chart.at(r, col);
            double d = 0;
            if (!readers::voucherNumber(v, &d))
                stop(readers::badOpeningMessage(chart, r, col));
            return d;
        };
        const double p = read(L::ccOpenDebit), q = read(L::ccOpenCredit);
        const double fxDr = read(L::ccOpenForeignDebit), fxCr = read(L::ccOpenForeignCredit);
        const double qtyDr = read(L::ccOpenQuantityDebit), qtyCr = read(L::ccOpenQuantityCredit);
        Amount balance;
        bool hasRow = p != 0 || q != 0;
        if (hasRow) {
            balance = debit_ ? Amount::of(p) - Amount::of(q) : Amount::of(q) - Amount::of(p);
            quantity_ = debit_ ? qtyDr : qtyCr;
            foreign_ = Amount::of(debit_ ? fxDr : fxCr);
        }
        QString direction = side_;
        if (in_.multi) {
            // The column openings stand on the opening row only, and make it.
            Amount total;
            bool any = false;
            for (const ChildColumn& c : in_.multi->columns) {
                openings_.push_back(c.opening);
                if (c.opening.isNumber()) {
                    total += Amount::of(c.opening.asNumber());
                    any = any || c.opening.asNumber() != 0;
                }
            }
            if (in_.item) {
                // The item's opening is the openings' total, turned to the account's side.
                const int mode = in_.multi->mode;
                const bool own = debit_ == (mode == 1 || mode == 3);
                balance = own ? total : -total;
                hasRow = hasRow || !total.isZero();
            } else if (!hasRow) {
                direction = QStringLiteral("平");
            }
            hasRow = hasRow || any;
            if (!hasRow) openings_.clear();
        } else if (in_.itemOpening && in_.item && in_.itemOpeningRule == LedgerPolicy::ItemOpening::NoRow) {
            // The item's opening replaces the account's whatever it is; 0 opens no row.
            balance = itemOpening(itemOpenings).value_or(Amount());
            hasRow = !balance.isZero();
        } else if (in_.itemOpening && in_.item) {
            // The item's opening replaces the account's; without an account opening it still
            // opens the ledger when it is not 0.
            const std::optional<Amount> item = itemOpening(itemOpenings);
            if (!item) {
                balance = Amount();
                direction = QStringLiteral("平");
            } else {
                balance = *item;
                hasRow = hasRow || !item->isZero();
            }
        }
        request_.debitNormal = debit_;
        request_.side = side_;
        request_.opening.balance = balance;
        request_.opening.row = hasRow;
        request_.opening.side = direction;
        if (folding()) {
            // the row is decided once the earlier years are folded in (scan)
            columnOpening_ = in_.multi && !openings_.empty() &&
                             std::any_of(openings_.begin(), openings_.end(), [](const CellValue& c) { return c.isNumber() && c.asNumber() != 0; });
            request_.opening.side = side_;
            return;
        }
        if (hasRow) request_.opening.period = openingPeriod(span, in_.startYear);
    }

    // Reads the account's lines (a cell that does not read stops here, in sheet order), puts
    // them in date order (a voucher typed after later ones goes to its date), then walks them.
    void scan(const readers::SheetColumns& v, const std::vector<int>& rows) {
        // An account's lines are read in parts side by side, each with a reader of its own,
        // and joined in order; the first cell that does not read stops its part, and the
        // upper part's stop is the one told.
        struct Part {
            std::vector<ReadLine> read;
            std::vector<accounting::LedgerLineValue> values;
            std::vector<int> days;
        };
        const int count = int(rows.size());
        const int parts = readers::SheetColumns::partsFor(count, 8192);
        std::vector<Part> done(static_cast<std::size_t>(parts));
        v.readInParts(0, count, parts, [&](const readers::SheetColumns& reader, int k, int from, int to) {
            Part& p = done[std::size_t(k)];
            readLines(reader, rows, from, to, p.read, p.values, p.days);
        });
        std::vector<ReadLine> read;
        std::vector<accounting::LedgerLineValue> values;
        std::vector<int> days;
        if (parts == 1) {
            read = std::move(done[0].read);
            values = std::move(done[0].values);
            days = std::move(done[0].days);
        } else {
            read.reserve(rows.size());
            values.reserve(rows.size());
            days.reserve(rows.size());
            for (Part& p : done) {
                std::move(p.read.begin(), p.read.end(), std::back_inserter(read));
                values.insert(values.end(), p.values.begin(), p.values.end());
                days.insert(days.end(), p.days.begin(), p.days.end());
            }
        }
        accounting::putInLedgerOrder(days, read, values);
        if (folding()) fold(read, values);
        walk(read, values);
    }

private:
    // The lines of rows[from, to) as the ledger reads them, the item chosen, into the three lists.
    void readLines(const readers::SheetColumns& v, const std::vector<int>& rows, int from, int to, std::vector<ReadLine>& read,
                   std::vector<accounting::LedgerLineValue>& values, std::vector<int>& days) const {
        const QString& item = in_.item.code;
        read.reserve(std::size_t(to - from));
        values.reserve(std::size_t(to - from));
        days.reserve(std::size_t(to - from));
        for (int i = from; i < to; ++i) {
            const int r = rows[std::size_t(i)];
            if (!item.isEmpty() && !startsWithCode(accounting::lineItemCode(readers::codeText(v.at(r, L::vcItem))), item)) continue;
            vb::DateValue date;
            try {
                bool isDate = false;
                const CellValue dateCell = v.at(r, L::vcDate, &isDate);   // one look-up for the value and its date style
                date = layout::cellDate(dateCell, isDate, QString());
            } catch (const std::exception&) {
                stop(readers::badCellMessage(v, {r, L::vcDate}));
            }
            auto number = [&](int col) { return ledgers::number(v, r, col, [&] { return readers::badCellMessage(v, {r, col}); }); };
            ReadLine l;
            l.row = r;
            l.day = vb::Day(date);
            l.code = readers::codeText(v.at(r, L::vcCode)).trimmed();
            l.dr = number(L::vcDebit);
            l.cr = number(L::vcCredit);
            l.fxDr = number(L::vcForeignDebit);
            l.fxCr = number(L::vcForeignCredit);
            l.qDr = number(L::vcQuantityDebit);
            l.qCr = number(L::vcQuantityCredit);
            l.price = number(L::vcUnitPrice);
            l.number = v.at(r, L::vcNumber);
            l.summary = v.at(r, L::vcSummary);
            const int year = vb::Year(date), month = vb::Month(date);
            values.push_back({periodKey(year, month), year, Amount::of(l.dr.value_or(0)), Amount::of(l.cr.value_or(0))});
            days.push_back(accounting::dayKey(year, month, l.day));
            read.push_back(std::move(l));
        }
    }

    bool folding() const { return in_.openingRule == LedgerPolicy::Opening::FoldedYears; }

    // The lines before the start year, up to the first line in or after it, move the opening
    // and get no row; the opening row stands in January of the start year whenever the
    // opening is not 0 (or a column opens), before that first line or alone.
    void fold(std::vector<ReadLine>& read, std::vector<accounting::LedgerLineValue>& values) {
        std::size_t n = 0;
        Amount& balance = request_.opening.balance;
        while (n < values.size() && values[n].year < in_.startYear) {
            const ReadLine& l = read[n];
            const Amount dr = values[n].debit, cr = values[n].credit;
            const Amount fxDr = Amount::of(l.fxDr.value_or(0)), fxCr = Amount::of(l.fxCr.value_or(0));
            const double qDr = l.qDr.value_or(0), qCr = l.qCr.value_or(0);
            if (debit_) {
                balance += dr - cr;
                foreign_ += fxDr - fxCr;
                quantity_ += qDr - qCr;
            } else {
                balance += cr - dr;
                foreign_ += fxCr - fxDr;
                quantity_ += qCr - qDr;
            }
            ++n;
        }
        read.erase(read.begin(), read.begin() + std::ptrdiff_t(n));
        values.erase(values.begin(), values.begin() + std::ptrdiff_t(n));
        // a folded opening row shows no column openings: they are the book's start, not its
        if (n > 0) {
            std::fill(openings_.begin(), openings_.end(), CellValue());
            columnOpening_ = false;
        }
        request_.opening.row = !balance.isZero() || columnOpening_;
        request_.opening.period = periodKey(in_.startYear, 1);
        if (!request_.opening.row) openings_.clear();
        else if (in_.multi) openings_.resize(in_.multi->columns.size());
    }

    const LineInput& in_;
    bool columnOpening_ = false;
    QString side_;
    bool debit_;
    accounting::LedgerRequest request_;
    std::vector<CellValue> openings_;         // the multi-column ledger's opening row
    Amount foreign_;
    double quantity_ = 0;
    PeriodSums<Amount> foreignSums_;
    PeriodSums<double> quantitySums_;
    QHash<double, int> columnOf_;             // child code value -> column (0-based)
    std::vector<PeriodSums<Amount>> columnSums_;   // the column sums (debits only)

    // The item's opening in 项目核算科目期初余额表 by the four cases of account and item with or
    // without children; none when the item has no row there.
    std::optional<Amount> itemOpening(const readers::SheetColumns& s) const {
        const QString& acc = in_.account.code;
        const QString& item = in_.item.code;
        const bool accLeaf = in_.account.leaf, itemLeaf = in_.item.leaf;
        auto signedToSide = [&](Amount net) { return debit_ ? net : -net; };
        if (accLeaf && itemLeaf) {
            for (int r = L::kFirstDataRow; r <= s.rows(); ++r) {
                const QString a = text(s, r, readers::ioAccount);
                if (a.isEmpty()) break;
                if (codeValue(a) == codeValue(acc) && codeValue(text(s, r, readers::ioItem)) == codeValue(item))
                    return signedToSide(itemOpeningNet(s, r));
            }
            return std::nullopt;
        }
        Amount sum;
        bool any = false;
        for (int r = L::kFirstDataRow; r <= s.rows(); ++r) {
            const QString a = text(s, r, readers::ioAccount);
            const QString f = text(s, r, readers::ioItem);
            const bool accountMatches = accLeaf ? codeValue(a) == codeValue(acc) : a.size() > acc.size() && startsWithCode(a, acc);
            const bool itemMatches = itemLeaf ? codeValue(f) == codeValue(item) : f.size() > item.size() && startsWithCode(f, item);
            if (!accountMatches || !itemMatches) continue;
            sum += itemOpeningNet(s, r);
            any = true;
        }
        if (!any || sum.isZero()) return std::nullopt;
        return signedToSide(sum);
    }

    void balanceFields(LedgerLine& l, const accounting::LedgerRow& w) const {
        l.set(7, CellValue::text(w.side));
        l.set(8, CellValue::number(w.balance.toDouble()));
        l.set(13, CellValue::number(quantity_));
        if (quantity_ != 0) l.set(14, CellValue::number(w.balance.toDouble() / quantity_));
        l.set(18, CellValue::number(foreign_.toDouble()));
    }

    void walk(const std::vector<ReadLine>& read,
              const std::vector<accounting::LedgerLineValue>& values) {
        const std::vector<accounting::LedgerRow> rows = accounting::ledgerRows(request_, values);
        if (!in_.chosenFrom) lines.reserve(rows.size());
        for (const accounting::LedgerRow& w : rows) {
            switch (w.kind) {
            case LedgerRowKind::Opening: openingRow(w); break;
            case LedgerRowKind::Line: line(read[std::size_t(w.line)], w); break;
            case LedgerRowKind::MonthTotal:
            case LedgerRowKind::YearTotal: total(w); break;
            }
        }
    }

    void openingRow(const accounting::LedgerRow& w) {
        LedgerLine o;
        o.kind = RowKind::Opening;
        o.set(1, CellValue::text(w.period));
        o.set(2, CellValue::number(1));
        o.set(4, CellValue::text(openingLabel()));
        o.set(7, CellValue::text(w.side));
        if (w.side != QStringLiteral("平") || in_.multi) o.set(8, CellValue::number(w.balance.toDouble()));
        o.set(13, CellValue::number(quantity_));
        if (quantity_ != 0) {
            const double price = w.balance.toDouble() / quantity_;
            o.set(14, CellValue::number(folding() ? vb::Round(price, 4) : price));
        }
        o.set(18, CellValue::number(foreign_.toDouble()));
        if (in_.multi) o.mc = std::move(openings_);
        push(std::move(o));
    }

    void total(const accounting::LedgerRow& w) {
        const bool month = w.kind == LedgerRowKind::MonthTotal;
        LedgerLine t;
        t.kind = month ? RowKind::MonthTotal : RowKind::YearTotal;
        t.set(1, CellValue::text(w.period));
        t.set(4, CellValue::text(month ? monthLabel() : yearLabel()));
        const double dr = w.debit.toDouble(), cr = w.credit.toDouble();
        const auto [qDr, qCr] = quantitySums_.close(w);
        const auto [fxDr, fxCr] = foreignSums_.close(w);
        t.set(5, CellValue::number(dr));
        t.set(6, CellValue::number(cr));
        t.set(9, CellValue::number(qDr));
        if (qDr != 0) t.set(10, CellValue::number(dr / qDr));
        t.set(11, CellValue::number(qCr));
        if (qCr != 0) t.set(12, CellValue::number(cr / qCr));
        t.set(16, CellValue::number(fxDr.toDouble()));
        t.set(17, CellValue::number(fxCr.toDouble()));
        balanceFields(t, w);
        if (in_.multi)
            for (PeriodSums<Amount>& c : columnSums_) t.mc.push_back(CellValue::number(c.close(w).first.toDouble()));
        push(std::move(t));
    }

    // The line's amount in the column of the child that heads its branch; a line of the
    // account itself has no column.
    void distribute(LedgerLine& d, const QString& code, const std::optional<double>& dr, const std::optional<double>& cr) {
        const MultiColumns& m = *in_.multi;
        d.mc.assign(m.columns.size(), CellValue());
        const int len = in_.account.code.size() + m.childDigits;
        if (code.size() < len) return;
        const auto it = columnOf_.constFind(codeValue(code.left(len)));
        if (it == columnOf_.constEnd()) return;
        const int k = *it;
        CellValue v;
        switch (m.mode) {
        case 1: v = cell(dr); break;
        case 2: v = cell(cr); break;
        case 3: {
            // debits positive, credits negative: a line with both shows its net amount
            const double d = dr.value_or(0), c = cr.value_or(0);
            v = d != 0 && c != 0 ? CellValue::number((Amount::of(d) - Amount::of(c)).toDouble())
                : d != 0         ? cell(dr)
                                 : CellValue::number(0.0 - c);
            break;
        }
        default: return;
        }
        columnSums_[std::size_t(k)].add(Amount::of(v.isNumber() ? v.asNumber() : 0), Amount());
        d.mc[std::size_t(k)] = v;
    }

    void line(const ReadLine& l, const accounting::LedgerRow& w) {
        LedgerLine d;
        d.kind = RowKind::Detail;
        d.set(1, CellValue::text(w.period));
        d.set(2, CellValue::number(l.day));
        d.set(3, l.number);
        d.set(4, l.summary);
        d.set(5, cell(l.dr));
        d.set(6, cell(l.cr));
        d.set(9, cell(l.qDr));
        d.set(11, cell(l.qCr));
        d.set(16, cell(l.fxDr));
        d.set(17, cell(l.fxCr));
        auto unitPrice = [&](const std::optional<double>& qty, const std::optional<double>& amount) -> CellValue {
            if (!qty) return {};
            if (l.price) return CellValue::number(*l.price);
            if (*qty == 0) return {};
            return CellValue::number(amount.value_or(0) / *qty);
        };
        d.set(10, unitPrice(l.qDr, l.dr));
        d.set(12, unitPrice(l.qCr, l.cr));

        const Amount fxDr = Amount::of(l.fxDr.value_or(0)), fxCr = Amount::of(l.fxCr.value_or(0));
        const double qDr = l.qDr.value_or(0), qCr = l.qCr.value_or(0);
        if (debit_) {
            foreign_ += fxDr - fxCr;
            quantity_ = vb::RoundQuantity(quantity_ + qDr - qCr);
        } else {
            foreign_ += fxCr - fxDr;
            quantity_ = vb::RoundQuantity(quantity_ + qCr - qDr);
        }
        foreignSums_.add(fxDr, fxCr);
        quantitySums_.add(qDr, qCr);
        balanceFields(d, w);
        if (in_.multi) distribute(d, l.code, l.dr, l.cr);
        push(std::move(d));
    }

    // A row into the lines; with chosen years, as chosenYears keeps it.
    void push(LedgerLine&& l) {
        if (cut_) cut_->push(std::move(l));
        else lines.push_back(std::move(l));
    }

public:
    // The opening of chosen years without a row in or after them.
    void finish() {
        if (cut_) cut_->finish();
    }

private:
    std::optional<ChosenYearsCut> cut_;
};

// The lines of rows [from, to) of 凭证表, grouped by their code cell: a number by its value, any
// other cell by its text, a code cell turned into its text once per value, not once per line.
// An empty row is passed over; a line without a date stops the part, `bad` naming it.
struct CodeGroups {
    struct Group {
        bool number = false;
        double value = 0;         // a number's, + 0.0: -0 is 0
        QString text;
        std::vector<int> rows;
    };
    std::vector<Group> groups;    // in order of first line
    readers::LineSpan span;       // sees every line's date
    readers::BadCell bad;
};

CodeGroups groupCodes(const readers::SheetColumns& vouchers, int from, int to) {
    CodeGroups out;
    QHash<double, std::size_t> numbers;
    QHash<QString, std::size_t> texts;
    for (int r = from; r < to; ++r) {
        const CellValue date = vouchers.at(r, L::vcDate);
        if (layout::isBlank(date)) {
            int y = 0, m = 0;
            if (readers::voucherDate(vouchers, r, &y, &m) == readers::LineDate::Empty) continue;
            out.bad = {r, L::vcDate};
            return out;
        }
        out.span.see(date);
        const CellValue c = vouchers.at(r, L::vcCode);
        const bool number = c.isNumber();
        const double value = number ? c.asNumber() + 0.0 : 0;
        // a text code by the reports' rule: " 1001 " is 1001, "10 01" or "1001a" no account's
        // code, on which the ledger stops as they do rather than leave the line out
        QString text;
        if (!number) {
            const accounting::LineCode code = accounting::lineCode(readers::codeText(c));
            if (code.kind == accounting::LineCode::Kind::Invalid) {
                out.bad = {r, L::vcCode};
                return out;
            }
            text = code.code;
        }
        const std::size_t at = number ? numbers.value(value, out.groups.size()) : texts.value(text, out.groups.size());
        if (at == out.groups.size()) {
            // a number that is no whole code (1001.5, -1001) names no account either
            if (number && accounting::lineCode(readers::codeText(c)).kind != accounting::LineCode::Kind::Code) {
                out.bad = {r, L::vcCode};
                return out;
            }
            if (number) numbers.insert(value, at);
            else texts.insert(text, at);
            out.groups.push_back({number, value, number ? readers::codeText(c) : std::move(text), {}});
        }
        out.groups[at].rows.push_back(r);
    }
    return out;
}

} // namespace

VoucherIndex::Key VoucherIndex::keyOf(const QString& code) {
    // + 0.0 makes a -0 the same key as 0, as the comparison of values has it
    return {code.size(), codeValue(code) + 0.0};
}

VoucherIndex::VoucherIndex(const readers::SheetColumns& vouchers, const QStringList& codes) {
    // the lines grouped by code first: a book has a few thousand codes over a million lines
    const VoucherLines lines(vouchers);
    span_ = lines.span_;
    for (const QString& code : codes) cover(lines, code);
}

void VoucherIndex::cover(const VoucherLines& lines, const QString& code) {
    span_ = lines.span_;
    const Key key = keyOf(code);
    if (rows_.contains(key)) return;
    std::vector<int>& rows = rows_[key];
    for (const auto& [text, found] : lines.byCode_)
        if (text.size() >= code.size() && keyOf(text.left(code.size())) == key) rows.insert(rows.end(), found.begin(), found.end());
    std::sort(rows.begin(), rows.end());
}

VoucherLines::VoucherLines(const readers::SheetColumns& vouchers) {
    // A long table is grouped in parts side by side, each with a reader of its own, and the
    // parts' groups joined in order: a group's rows stay in sheet order.
    std::vector<CodeGroups> read = readers::readLinesInParts<CodeGroups>(
        vouchers, [](const readers::SheetColumns& reader, int from, int to) { return groupCodes(reader, from, to); });
    for (const CodeGroups& part : read)
        if (part.bad) stop(readers::badCellMessage(vouchers, part.bad));
    if (read.size() == 1) {
        span_ = read[0].span;
        for (CodeGroups::Group& g : read[0].groups) byCode_.push_back({std::move(g.text), std::move(g.rows)});
        return;
    }
    // each code's place and count of rows first, so that its rows are copied into room taken once
    QHash<double, std::size_t> numbers;
    QHash<QString, std::size_t> texts;
    std::vector<std::vector<std::size_t>> placeOf(read.size());
    std::vector<std::size_t> counts;
    for (std::size_t k = 0; k < read.size(); ++k) {
        CodeGroups& part = read[k];
        if (part.span.found()) {
            span_.see(CellValue::number(part.span.first().date));
            span_.see(CellValue::number(part.span.last().date));
        }
        for (CodeGroups::Group& g : part.groups) {
            const std::size_t at = g.number ? numbers.value(g.value, byCode_.size()) : texts.value(g.text, byCode_.size());
            if (at == byCode_.size()) {
                if (g.number) numbers.insert(g.value, at);
                else texts.insert(g.text, at);
                byCode_.push_back({std::move(g.text), {}});
                counts.push_back(0);
            }
            placeOf[k].push_back(at);
            counts[at] += g.rows.size();
        }
    }
    for (std::size_t at = 0; at < byCode_.size(); ++at) byCode_[at].second.reserve(counts[at]);
    for (std::size_t k = 0; k < read.size(); ++k)
        for (std::size_t i = 0; i < read[k].groups.size(); ++i) {
            const std::vector<int>& rows = read[k].groups[i].rows;
            std::vector<int>& into = byCode_[placeOf[k][i]].second;
            into.insert(into.end(), rows.begin(), rows.end());
        }
}

bool VoucherIndex::covers(const QString& code) const { return rows_.contains(keyOf(code)); }

const std::vector<int>& VoucherIndex::rowsOf(const QString& code) const {
    static const std::vector<int> kNone;
    const auto it = rows_.constFind(keyOf(code));
    return it == rows_.cend() ? kNone : *it;
}

std::vector<LedgerLine> buildLines(const readers::SheetColumns& chart, const readers::SheetColumns& vouchers,
                                   const readers::SheetColumns& itemOpenings, const LineInput& in, const VoucherIndex* index) {
    std::optional<VoucherIndex> own;
    if (!index || !index->covers(in.account.code)) index = &own.emplace(vouchers, QStringList{in.account.code});
    const std::vector<int>& rows = index->rowsOf(in.account.code);
    Builder b(in);
    // a detail row per line, and a month and a year total now and then
    if (!in.chosenFrom) b.lines.reserve(rows.size() + rows.size() / 4 + 8);
    b.opening(chart, index->span(), itemOpenings);
    b.scan(vouchers, rows);
    b.finish();
    return std::move(b.lines);
}

} // namespace ledgers
