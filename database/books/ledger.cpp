#include "database/books/ledger.h"

#include "platform/vb/vb.h"

namespace dbbooks {

using common::Amount;

namespace {

const QString kDebit = QStringLiteral("借");
const QString kCredit = QStringLiteral("贷");
const QString kEven = QStringLiteral("平");

QString yearMonthOf(int year, int month) {
    return QString::number(year) + QLatin1Char('-') + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

// The year-month text of consecutive lines, made once per month.
class YearMonths {
public:
    const QString& of(int year, int month) {
        if (year != year_ || month != month_) {
            year_ = year;
            month_ = month;
            text_ = yearMonthOf(year, month);
        }
        return text_;
    }
private:
    int year_ = -1, month_ = -1;
    QString text_;
};

int yearOf(const QString& yearMonth) { return int(vb::Val(yearMonth.left(4))); }

bool startsWith(const QString& text, const QString& prefix) { return text.startsWith(prefix); }

// The price of an amount over a quantity, rounded half to even to two decimals; none for a
// quantity of 0.
std::optional<double> priceOf(Amount amount, qint64 quantity) {
    if (quantity == 0) return std::nullopt;
    return vb::Round((double(amount.cents()) / 100.0) / (double(quantity) / 10000.0), 2);
}

// The lines the query selects: the account and its sub-accounts, the item and its sub-items,
// up to the end year.
bool selected(const LedgerLine& l, const QString& code, const LedgerItem& item, int endYear) {
    return l.year <= endYear && startsWith(l.code, code) && (!item.any() || startsWith(l.item, item.code));
}

// The month and year sums of one side pair (amounts or quantities) and the running balance on
// the account's normal side, moved by each line.
template <class T>
struct Sums {
    T monthDebit{}, monthCredit{}, yearDebit{}, yearCredit{}, running{};
    // Adds the line's values, writing them into the row's cells.
    void take(const std::optional<T>& debit, const std::optional<T>& credit, bool debitNormal, std::optional<T>& rowDebit,
              std::optional<T>& rowCredit) {
        if (debit) {
            rowDebit = *debit;
            monthDebit += *debit;
            yearDebit += *debit;
            running += debitNormal ? *debit : -*debit;
        }
        if (credit) {
            rowCredit = *credit;
            monthCredit += *credit;
            yearCredit += *credit;
            running += debitNormal ? -*credit : *credit;
        }
    }
};

// The row of a voucher line: its month, day, voucher number and summary.
template <class Row>
Row lineRowOf(const LedgerLine& l, const QString& ym) {
    Row r;
    r.yearMonth = ym;
    r.day = l.day;
    r.voucherNo = l.voucherNo;
    r.summary = l.summary;
    return r;
}

// The walk both ledgers share, over the lines in ledger order: a selected line before the
// start year goes into the opening (`carry`); before the first line of the range the opening
// row is written when it is due (`openIfDue`); a line of another month than the last row's
// closes that month with its two total rows (`closeMonth`, given the line's year) first; the
// last month is closed after the last line unless the opening row stands alone.
template <class Row, class Carry, class OpenIfDue, class CloseMonth, class LineRow>
void walkLines(const std::vector<LedgerLine>& lines, const QString& code, const LedgerItem& item, YearSpan years,
               std::vector<Row>& rows, Carry carry, OpenIfDue openIfDue, CloseMonth closeMonth, LineRow lineRow) {
    YearMonths months;
    auto onlyOpening = [&] { return rows.empty() || (rows.size() == 1 && rows[0].voucherNo.isEmpty()); };
    for (const LedgerLine& l : lines) {
        if (!selected(l, code, item, years.end)) continue;
        if (l.year < years.start) {
            carry(l);
            continue;
        }
        openIfDue();
        const QString& ym = months.of(l.year, l.month);
        if (!onlyOpening() && rows.back().yearMonth != ym) closeMonth(l.year, true);
        rows.push_back(lineRow(l, ym));
    }
    if (!onlyOpening()) closeMonth(0, false);
    openIfDue();
}

} // namespace

QString LedgerAccount::title() const { return found ? code + QStringLiteral("  ") + fullName : QString(); }

int LedgerAccount::auxCategoryDigit() const {
    if (!auxiliary || auxCategory.isEmpty()) return 0;
    return int(vb::Val(auxCategory.left(1)));
}

const QString& openingLabel() {
    static const QString s = QString(20, QLatin1Char(' ')) + QStringLiteral("期初余额");
    return s;
}
const QString& monthTotalLabel() {
    static const QString s = QString(20, QLatin1Char(' ')) + QStringLiteral("本月合计");
    return s;
}
const QString& yearTotalLabel() {
    static const QString s = QString(20, QLatin1Char(' ')) + QStringLiteral("本年累计");
    return s;
}

bool buildableCode(const QString& code) {
    if (code.isEmpty()) return false;
    for (QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

Amount itemOpening(const std::vector<ItemOpening>& openings, const LedgerItem& item) {
    if (item.leaf) {
        const ItemOpening* only = nullptr;
        int n = 0;
        for (const ItemOpening& o : openings)
            if (o.itemCode == item.code) {
                only = &o;
                ++n;
            }
        return n == 1 ? only->debit - only->credit : Amount();
    }
    Amount sum;
    for (const ItemOpening& o : openings)
        if (startsWith(o.itemCode, item.code)) sum += o.debit - o.credit;
    return sum;
}

// ---- Three-column walk ------------------------------------------------------------------------

std::vector<LedgerRow> threeColumnRows(const LedgerAccount& account, const std::vector<ItemOpening>& openings,
                                       const std::vector<LedgerLine>& lines, YearSpan years, const LedgerItem& item) {
    const bool debitNormal = account.debitNormal();
    const QString direction = account.found ? account.direction : QString();
    Amount opening = item.any() ? itemOpening(openings, item) : account.openingDebit - account.openingCredit;
    Sums<Amount> sums;
    Amount &running = sums.running, &monthDebit = sums.monthDebit, &monthCredit = sums.monthCredit,
           &yearDebit = sums.yearDebit, &yearCredit = sums.yearCredit;
    bool openingWritten = false;
    std::vector<LedgerRow> rows;
    rows.reserve(lines.size() + lines.size() / 8 + 4);

    auto balanceOf = [&](LedgerRow& r) {
        if (!running.isZero()) {
            r.side = direction;
            r.balance = running;
        } else {
            r.side = kEven;
        }
    };
    auto writeOpening = [&] {
        LedgerRow r;
        r.yearMonth = yearMonthOf(years.start, 1);
        r.day = 1;
        r.summary = openingLabel();
        running = debitNormal ? opening : -opening;
        r.side = debitNormal ? kDebit : kCredit;
        r.balance = running;
        rows.push_back(r);
        openingWritten = true;
    };
    auto closeMonth = [&](int nextYear, bool resetYear) {
        const QString ym = rows.back().yearMonth;
        LedgerRow m;
        m.yearMonth = ym;
        m.summary = monthTotalLabel();
        m.debit = monthDebit;
        m.credit = monthCredit;
        balanceOf(m);
        rows.push_back(m);
        monthDebit = monthCredit = Amount();
        LedgerRow y;
        y.yearMonth = ym;
        y.summary = yearTotalLabel();
        y.debit = yearDebit;
        y.credit = yearCredit;
        balanceOf(y);
        rows.push_back(y);
        if (resetYear && yearOf(ym) != nextYear) yearDebit = yearCredit = Amount();
    };

    walkLines(
        lines, account.code, item, years, rows,
        [&](const LedgerLine& l) {
            if (l.debit) opening += *l.debit;
            if (l.credit) opening -= *l.credit;
        },
        [&] {
            if (!opening.isZero() && !openingWritten) writeOpening();
        },
        closeMonth,
        [&](const LedgerLine& l, const QString& ym) {
            LedgerRow r = lineRowOf<LedgerRow>(l, ym);
            sums.take(l.debit, l.credit, debitNormal, r.debit, r.credit);
            balanceOf(r);
            return r;
        });
    return rows;
}

// ---- Quantity-amount walk ---------------------------------------------------------------------

std::vector<QuantityRow> quantityRows(const LedgerAccount& account, const std::vector<LedgerLine>& lines, YearSpan years) {
    const bool debitNormal = account.debitNormal();
    const QString direction = account.found ? account.direction : QString();
    Amount opening = account.openingDebit - account.openingCredit;
    qint64 openingQuantity = account.openingQuantityDebit - account.openingQuantityCredit;
    Sums<Amount> sums;
    Sums<qint64> quantities;
    Amount &running = sums.running, &monthDebit = sums.monthDebit, &monthCredit = sums.monthCredit,
           &yearDebit = sums.yearDebit, &yearCredit = sums.yearCredit;
    qint64 &runningQ = quantities.running, &monthQD = quantities.monthDebit, &monthQC = quantities.monthCredit,
           &yearQD = quantities.yearDebit, &yearQC = quantities.yearCredit;
    bool openingWritten = false;
    std::vector<QuantityRow> rows;
    rows.reserve(lines.size() + lines.size() / 8 + 4);

    auto balanceOf = [&](QuantityRow& r) {
        r.side = running.isZero() ? kEven : direction;
        r.balance = running;
        r.quantityBalance = runningQ;
        r.priceBalance = priceOf(running, runningQ);
    };
    auto writeOpening = [&] {
        QuantityRow r;
        r.yearMonth = yearMonthOf(years.start, 1);
        r.day = 1;
        r.summary = openingLabel();
        r.side = debitNormal ? kDebit : kCredit;
        running = debitNormal ? opening : -opening;
        runningQ = debitNormal ? openingQuantity : -openingQuantity;
        r.balance = running;
        r.quantityBalance = runningQ;
        r.priceBalance = priceOf(running, runningQ);
        rows.push_back(r);
        openingWritten = true;
    };
    auto total = [&](const QString& ym, const QString& label, Amount d, Amount c, qint64 qd, qint64 qc) {
        QuantityRow t;
        t.yearMonth = ym;
        t.summary = label;
        t.debit = d;
        t.credit = c;
        t.quantityDebit = qd;
        t.quantityCredit = qc;
        t.priceDebit = priceOf(d, qd);
        t.priceCredit = priceOf(c, qc);
        balanceOf(t);
        rows.push_back(t);
    };
    auto closeMonth = [&](int nextYear, bool resetYear) {
        const QString ym = rows.back().yearMonth;
        total(ym, monthTotalLabel(), monthDebit, monthCredit, monthQD, monthQC);
        total(ym, yearTotalLabel(), yearDebit, yearCredit, yearQD, yearQC);
        monthDebit = monthCredit = Amount();
        monthQD = monthQC = 0;
        if (resetYear && yearOf(ym) != nextYear) {
            yearDebit = yearCredit = Amount();
            yearQD = yearQC = 0;
        }
    };

    walkLines(
        lines, account.code, LedgerItem(), years, rows,
        [&](const LedgerLine& l) {
            if (l.debit) opening += *l.debit;
            if (l.credit) opening -= *l.credit;
            if (l.quantityDebit) openingQuantity += *l.quantityDebit;
            if (l.quantityCredit) openingQuantity -= *l.quantityCredit;
        },
        [&] {
            if (!opening.isZero() && !openingWritten) writeOpening();
        },
        closeMonth,
        [&](const LedgerLine& l, const QString& ym) {
            QuantityRow r = lineRowOf<QuantityRow>(l, ym);
            sums.take(l.debit, l.credit, debitNormal, r.debit, r.credit);
            quantities.take(l.quantityDebit, l.quantityCredit, debitNormal, r.quantityDebit, r.quantityCredit);
            // a stored 单价 wins over the price the amount and quantity give
            if (l.quantityDebit)
                r.priceDebit = l.unitPrice ? l.unitPrice : priceOf(r.debit.value_or(Amount()), *l.quantityDebit);
            if (l.quantityCredit)
                r.priceCredit = l.unitPrice ? l.unitPrice : priceOf(r.credit.value_or(Amount()), *l.quantityCredit);
            balanceOf(r);
            return r;
        });
    return rows;
}

// ---- Grid texts -------------------------------------------------------------------------------

QString amountText(const std::optional<Amount>& a) {
    if (!a || a->isZero()) return QString();
    return a->standardText();
}

QString quantityText(const std::optional<qint64>& q) {
    if (!q || *q == 0) return QString();
    return vb::numberToString(double(*q) / 10000.0);
}

QString priceText(const std::optional<double>& p) {
    if (!p || *p == 0) return QString();
    return vb::numberToString(*p);
}

namespace {

QString dayText(int day) { return day ? QString::number(day) : QString(); }

QStringList threeColumnCells(int number, const LedgerRow* r) {
    if (!r) return {QString::number(number), {}, {}, {}, {}, {}, {}, {}, {}};
    return {QString::number(number), r->yearMonth,       dayText(r->day),    r->voucherNo,         r->summary,
            amountText(r->debit),    amountText(r->credit), r->side,           amountText(r->balance)};
}

bool totalLabel(const QString& s) { return s == monthTotalLabel() || s == yearTotalLabel(); }

void placeCurrentCell(LedgerGrid& g, int amountCol, int otherCol) {
    g.currentCol = !g.rows.empty() && int(g.rows[0].size()) > amountCol && g.rows[0][amountCol].isEmpty() ? amountCol : otherCol;
}

} // namespace

LedgerGrid threeColumnGrid(const std::vector<LedgerRow>& rows, bool general) {
    LedgerGrid g;
    const int n = int(rows.size());
    if (!general) {
        g.gridRows = n >= 29 ? n + 3 : 30;
        for (int i = 0; i < n; ++i) g.rows.push_back(threeColumnCells(i + 1, &rows[std::size_t(i)]));
        g.rows.push_back(threeColumnCells(n + 1, nullptr));
        while (int(g.rows.size()) < g.gridRows - 1) g.rows.push_back(QStringList(9, QString()));
    } else {
        int k = 0;
        for (const LedgerRow& r : rows)
            if (!r.isLine()) g.rows.push_back(threeColumnCells(++k, &r));
        g.rows.push_back(threeColumnCells(++k, nullptr));
        g.gridRows = int(g.rows.size()) + 1;
    }
    if (n >= 2)
        for (int r = 2; r <= int(g.rows.size()); ++r)
            if (totalLabel(g.rows[std::size_t(r - 1)][4])) g.shaded.push_back(r);
    // the cell after the first row's amount: 贷方 when it has a debit, else 借方
    g.currentCol = !g.rows.empty() && g.rows[0][5].isEmpty() ? 5 : 6;
    return g;
}

LedgerGrid quantityGrid(const std::vector<QuantityRow>& rows) {
    LedgerGrid g;
    const int counter = int(rows.size()) + 1;
    g.gridRows = counter >= 30 ? counter + 2 : 30;
    for (int i = 0; i < int(rows.size()); ++i) {
        const QuantityRow& r = rows[std::size_t(i)];
        g.rows.push_back({QString::number(i + 1), r.yearMonth, dayText(r.day), r.voucherNo, r.summary,
                          quantityText(r.quantityDebit), priceText(r.priceDebit), amountText(r.debit),
                          quantityText(r.quantityCredit), priceText(r.priceCredit), amountText(r.credit), r.side,
                          quantityText(r.quantityBalance), priceText(r.priceBalance), amountText(r.balance)});
    }
    QStringList numbered(15, QString());
    numbered[0] = QString::number(counter);
    g.rows.push_back(numbered);
    while (int(g.rows.size()) < g.gridRows - 1) g.rows.push_back(QStringList(15, QString()));
    if (counter >= 3)
        for (int r = 2; r <= int(g.rows.size()); ++r)
            if (totalLabel(g.rows[std::size_t(r - 1)][4])) g.shaded.push_back(r);
    placeCurrentCell(g, 5, 8);
    return g;
}

QString ledgerCaption(const LedgerAccount& account, const LedgerItem& item) {
    QString s = QStringLiteral("科目名称： ") + account.title();
    if (item.any()) s += QStringLiteral("【") + item.text + QStringLiteral("】");
    return s;
}

std::optional<VoucherRequest> voucherOfRow(const QString& yearMonth, const QString& day, const QString& voucherNo) {
    if (voucherNo.isEmpty()) return std::nullopt;
    VoucherRequest v;
    v.yearMonth = yearMonth;
    v.year = int(vb::Val(yearMonth.left(4)));
    v.month = int(vb::Val(yearMonth.right(2)));
    v.day = int(vb::Val(day));
    v.voucherNo = voucherNo;
    return v;
}

int findInLedger(const std::vector<QStringList>& rows, int gridRows, int current, const QString& text, int lastCol) {
    if (text.isEmpty()) return 0;
    const int last = gridRows - 3;
    int start = current;
    if (start > last) start = 1;
    auto hit = [&](int r) {
        if (r < 1 || r > int(rows.size())) return false;
        const QStringList& cells = rows[std::size_t(r - 1)];
        for (int c = 1; c <= lastCol && c < cells.size(); ++c) {
            const QString cell = c >= 5 ? QString(cells[c]).remove(QLatin1Char(',')) : cells[c];
            if (cell.contains(text, Qt::CaseSensitive)) return true;
        }
        return false;
    };
    for (int r = start + 1; r <= last; ++r)
        if (hit(r)) return r;
    if (start != 0)
        for (int r = 1; r <= last; ++r)
            if (hit(r)) return r;
    return 0;
}

int findTopRow(int row) { return row >= 26 ? row - 10 : 1; }

} // namespace dbbooks
