/*
 * Turns an account's openings and voucher lines into ledger rows, then into the texts and sheet
 * cells that show them. Both walks filter the lines first, adding those before the start year to
 * the opening, and only then hand the opening and the remaining lines to the shared accounting
 * walk, which decides the order of rows, totals and balances. Its result is joined back to the
 * source lines by index. The grid functions take finished rows and rely on fixed column positions,
 * which the search, the shading and the current cell also use. Nothing is kept between calls
 * except the label texts.
 */
#include "database/books/ledger.h"

#include "accounting/ledger.h"

#include "platform/vb/vb.h"

namespace dbbooks {

using common::Amount;

namespace {

const QString kDebit = QStringLiteral("借");
const QString kCredit = QStringLiteral("贷");

// Pads the month to two digits, so 2024 and 3 give "2024-03"; voucherOfRow cuts the year and month
// back out by position and depends on this width.
QString yearMonthOf(int year, int month) {
    return QString::number(year) + QLatin1Char('-') + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

// The year-month text of consecutive lines, made once per month.
class YearMonths {
public:
    // The returned reference is to the member text, which the next call for another month
    // overwrites, so a caller that keeps it must copy it.
    const QString& of(int year, int month) {
        if (year != year_ || month != month_) {
            year_ = year;
            month_ = month;
            text_ = yearMonthOf(year, month);
        }
        return text_;
    }
private:
    // Starting at -1 makes the first real year and month differ, so the text is built before it is
    // first returned.
    int year_ = -1, month_ = -1;
    QString text_;
};

bool startsWith(const QString& text, const QString& prefix) { return text.startsWith(prefix); }

// The price of an amount over a quantity, rounded half to even to two decimals; none for a
// quantity of 0.
std::optional<double> priceOf(Amount amount, qint64 quantity) {
    // Cents and ten-thousandths are scaled to whole units before dividing: 10000 cents over a
    // quantity of 30000 is 100.00 / 3, giving 33.33.
    if (quantity == 0) return std::nullopt;
    return vb::Round((double(amount.cents()) / 100.0) / (double(quantity) / 10000.0), 2);
}

// The lines the query selects: the account and its sub-accounts, the item and its sub-items,
// up to the end year.
bool selected(const LedgerLine& l, const QString& code, const LedgerItem& item, int endYear) {
    // Sub-accounts are found by prefix, so 1002 also takes 100201. There is no lower bound on the
    // year, because earlier lines are still needed for the opening.
    return l.year <= endYear && startsWith(l.code, code) && (!item.any() || startsWith(l.item, item.code));
}

// The lines of the range and what the shared walk takes of them; a selected line before the
// start year goes into the opening instead (`carry`).
struct RangeLines {
    // Both vectors grow together, so index i means the same line in each; the walk's rows refer
    // back to `lines` by that index. The pointers lead into the caller's vector, which must stay
    // alive and unchanged while they are used.
    std::vector<const LedgerLine*> lines;
    std::vector<accounting::LedgerLineValue> values;
};
// `carry` runs during the loop, so the caller's opening is complete only once this returns; the
// walk request must be built after it.
template <class Carry>
RangeLines rangeLines(const std::vector<LedgerLine>& lines, const QString& code, const LedgerItem& item, YearSpan years,
                      Carry carry) {
    RangeLines r;
    r.lines.reserve(lines.size());
    r.values.reserve(lines.size());
    YearMonths months;
    for (const LedgerLine& l : lines) {
        if (!selected(l, code, item, years.end)) continue;
        if (l.year < years.start) {
            carry(l);
            continue;
        }
        r.lines.push_back(&l);
        // A missing amount counts as 0 for the walk, while the source line keeps the difference
        // between missing and 0 for display. The last value tells the walk whether the line has a
        // voucher number.
        r.values.push_back({months.of(l.year, l.month), l.year, l.debit.value_or(Amount()), l.credit.value_or(Amount()),
                            !l.voucherNo.isEmpty()});
    }
    return r;
}

// The walk's request: the opening (debits less credits) turned to the account's side stands
// in January of the start year when it is not 0, on the account's side; a balance not 0 reads
// the stored direction.
accounting::LedgerRequest walkRequest(const LedgerAccount& account, Amount opening, YearSpan years) {
    accounting::LedgerRequest r;
    // A direction other than 借, an empty one included, is treated as credit-normal.
    r.debitNormal = account.debitNormal();
    r.side = account.found ? account.direction : QString();
    r.opening.row = !opening.isZero();
    // The sign is relative to the account's side: on a credit account, debits of 100 and credits
    // of 300 make an opening of -200, which becomes a balance of 200. An opening against the
    // account's side stays negative.
    r.opening.balance = r.opening.row ? (r.debitNormal ? opening : -opening) : Amount();
    r.opening.side = r.debitNormal ? kDebit : kCredit;
    r.opening.period = yearMonthOf(years.start, 1);
    r.unnumberedFirstLineOpens = true;
    return r;
}

bool isTotal(accounting::LedgerRowKind k) {
    return k == accounting::LedgerRowKind::MonthTotal || k == accounting::LedgerRowKind::YearTotal;
}

const QString& labelOf(accounting::LedgerRowKind k);

} // namespace

QString LedgerAccount::title() const { return found ? code + QStringLiteral("  ") + fullName : QString(); }

int LedgerAccount::auxCategoryDigit() const {
    // Only the first character of the category is read, so any text after the digit has no effect.
    if (!auxiliary || auxCategory.isEmpty()) return 0;
    return int(vb::Val(auxCategory.left(1)));
}

// Each label is made on first use and lives until the program ends, so the reference can be kept.
// The grids recognise total rows by comparing against these same texts.
const QString& openingLabel() {
    static const QString s = accounting::ledgerLabel(accounting::LedgerRowKind::Opening);
    return s;
}
const QString& monthTotalLabel() {
    static const QString s = accounting::ledgerLabel(accounting::LedgerRowKind::MonthTotal);
    return s;
}
const QString& yearTotalLabel() {
    static const QString s = accounting::ledgerLabel(accounting::LedgerRowKind::YearTotal);
    return s;
}

namespace {
const QString& labelOf(accounting::LedgerRowKind k) {
    return k == accounting::LedgerRowKind::Opening ? openingLabel()
           : k == accounting::LedgerRowKind::MonthTotal ? monthTotalLabel()
                                                        : yearTotalLabel();
}
} // namespace

bool buildableCode(const QString& code) {
    if (code.isEmpty()) return false;
    // The comparison accepts only the ASCII digits, so full-width digits, blanks and signs are
    // refused.
    for (QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

Amount itemOpening(const std::vector<ItemOpening>& openings, const LedgerItem& item) {
    // A leaf needs exactly one matching row; with none or with duplicates the opening is 0, not a
    // sum. The count is also what keeps `only` from being read while null.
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
    // The prefix takes in the parent's own row as well: item 01 sums 01, 0101 and 0102.
    Amount sum;
    for (const ItemOpening& o : openings)
        if (startsWith(o.itemCode, item.code)) sum += o.debit - o.credit;
    return sum;
}

// ---- Three-column walk ------------------------------------------------------------------------

std::vector<LedgerRow> threeColumnRows(const LedgerAccount& account, const std::vector<ItemOpening>& openings,
                                       const std::vector<LedgerLine>& lines, YearSpan years, const LedgerItem& item) {
    // With an item, the opening comes from the item's rows instead of the account's. The codes in
    // `openings` are matched by item alone, so the caller must pass only rows of this account.
    Amount opening = item.any() ? itemOpening(openings, item) : account.openingDebit - account.openingCredit;
    const RangeLines range = rangeLines(lines, account.code, item, years, [&](const LedgerLine& l) {
        if (l.debit) opening += *l.debit;
        if (l.credit) opening -= *l.credit;
    });
    const std::vector<accounting::LedgerRow> walk = accounting::ledgerRows(walkRequest(account, opening, years), range.values);
    std::vector<LedgerRow> rows;
    rows.reserve(walk.size());
    for (const accounting::LedgerRow& w : walk) {
        LedgerRow r;
        r.yearMonth = w.period;
        r.side = w.side;
        // a balance of 0 reads 平 with no figure; the opening row is never 0
        if (!w.balance.isZero()) r.balance = w.balance;
        if (w.kind == accounting::LedgerRowKind::Line) {
            // The amounts come from the source line, not the walk, so a side that was never
            // entered stays empty instead of becoming 0.
            const LedgerLine& l = *range.lines[std::size_t(w.line)];
            r.day = l.day;
            r.voucherNo = l.voucherNo;
            r.summary = l.summary;
            r.debit = l.debit;
            r.credit = l.credit;
        } else {
            r.summary = labelOf(w.kind);
            if (w.kind == accounting::LedgerRowKind::Opening) {
                r.day = 1;
                r.balance = w.balance;
            } else {
                // Total rows carry the walk's period sums and keep day 0, which the grid shows as
                // blank.
                r.debit = w.debit;
                r.credit = w.credit;
            }
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

// ---- Quantity-amount walk ---------------------------------------------------------------------

std::vector<QuantityRow> quantityRows(const LedgerAccount& account, const std::vector<LedgerLine>& lines, YearSpan years) {
    const bool debitNormal = account.debitNormal();
    Amount opening = account.openingDebit - account.openingCredit;
    // Quantities are carried into the opening alongside the amounts, as debits less credits, and
    // are turned to the account's side later.
    qint64 openingQuantity = account.openingQuantityDebit - account.openingQuantityCredit;
    const RangeLines range = rangeLines(lines, account.code, LedgerItem(), years, [&](const LedgerLine& l) {
        if (l.debit) opening += *l.debit;
        if (l.credit) opening -= *l.credit;
        if (l.quantityDebit) openingQuantity += *l.quantityDebit;
        if (l.quantityCredit) openingQuantity -= *l.quantityCredit;
    });
    // Kept in a variable because its opening flag also decides where the running quantity starts.
    const accounting::LedgerRequest request = walkRequest(account, opening, years);
    const std::vector<accounting::LedgerRow> walk = accounting::ledgerRows(request, range.values);
    // the quantities run beside the amounts, from the opening's when it has a row
    qint64 runningQ = request.opening.row ? (debitNormal ? openingQuantity : -openingQuantity) : 0;
    // The shared walk knows only amounts, so quantities are summed here in step with it: every
    // line row is added before the total row that closes its period is reached.
    accounting::PeriodSums<qint64> quantities;
    std::vector<QuantityRow> rows;
    rows.reserve(walk.size());
    for (const accounting::LedgerRow& w : walk) {
        QuantityRow r;
        r.yearMonth = w.period;
        if (w.kind == accounting::LedgerRowKind::Line) {
            const LedgerLine& l = *range.lines[std::size_t(w.line)];
            r.day = l.day;
            r.voucherNo = l.voucherNo;
            r.summary = l.summary;
            r.debit = l.debit;
            r.credit = l.credit;
            r.quantityDebit = l.quantityDebit;
            r.quantityCredit = l.quantityCredit;
            const qint64 qd = l.quantityDebit.value_or(0), qc = l.quantityCredit.value_or(0);
            quantities.add(qd, qc);
            // The quantity grows on the account's own side: on a credit account, 20000 out on
            // debit and 50000 on credit add 30000, that is 3 units.
            runningQ += debitNormal ? qd - qc : qc - qd;
            // a stored 单价 wins over the price the amount and quantity give
            if (l.quantityDebit)
                r.priceDebit = l.unitPrice ? l.unitPrice : priceOf(r.debit.value_or(Amount()), *l.quantityDebit);
            // A side without a quantity gets no price, even when the line stores one. A quantity
            // of 0 yields a price only if one is stored.
            if (l.quantityCredit)
                r.priceCredit = l.unitPrice ? l.unitPrice : priceOf(r.credit.value_or(Amount()), *l.quantityCredit);
        } else if (isTotal(w.kind)) {
            r.summary = labelOf(w.kind);
            const auto [qd, qc] = quantities.close(w);
            r.debit = w.debit;
            r.credit = w.credit;
            r.quantityDebit = qd;
            r.quantityCredit = qc;
            // The price of a total is the summed amount over the summed quantity, not a mean of
            // line prices: 10 units for 100.00 and 20 for 300.00 give 13.33, not 12.50.
            r.priceDebit = priceOf(w.debit, qd);
            r.priceCredit = priceOf(w.credit, qc);
        } else {
            r.day = 1;
            r.summary = labelOf(w.kind);
        }
        r.side = w.side;
        // The balance is set even when it is 0, unlike in the three-column walk; amountText then
        // shows it as blank. Total rows repeat the running quantity as it stands after the last
        // line.
        r.balance = w.balance;
        r.quantityBalance = runningQ;
        r.priceBalance = priceOf(w.balance, runningQ);
        rows.push_back(std::move(r));
    }
    return rows;
}

// ---- Grid texts -------------------------------------------------------------------------------

QString amountText(const std::optional<Amount>& a) {
    if (!a || a->isZero()) return QString();
    return a->standardText();
}

QString quantityText(const std::optional<qint64>& q) {
    if (!q || *q == 0) return QString();
    // Stored ten-thousandths become units here, so 12500 reads as 1.25.
    return vb::numberToString(double(*q) / 10000.0);
}

QString priceText(const std::optional<double>& p) {
    if (!p || *p == 0) return QString();
    return vb::numberToString(*p);
}

namespace {

QString dayText(int day) { return day ? QString::number(day) : QString(); }

// The column order is relied on elsewhere: the summary in 4 is tested for total labels, and debit
// and credit in 5 and 6 place the current cell. A null row gives the numbered empty row.
QStringList threeColumnCells(int number, const LedgerRow* r) {
    if (!r) return {QString::number(number), {}, {}, {}, {}, {}, {}, {}, {}};
    return {QString::number(number), r->yearMonth,       dayText(r->day),    r->voucherNo,         r->summary,
            amountText(r->debit),    amountText(r->credit), r->side,           amountText(r->balance)};
}

bool totalLabel(const QString& s) { return s == monthTotalLabel() || s == yearTotalLabel(); }

void placeCurrentCell(LedgerGrid& g, int amountCol, int otherCol) {
    // Takes `amountCol` while the first row is blank there; a filled cell, a missing row or a row
    // too short leads to `otherCol`. The size is tested before the cell is read.
    g.currentCol = !g.rows.empty() && int(g.rows[0].size()) > amountCol && g.rows[0][amountCol].isEmpty() ? amountCol : otherCol;
}

} // namespace

LedgerGrid threeColumnGrid(const std::vector<LedgerRow>& rows, bool general) {
    LedgerGrid g;
    const int n = int(rows.size());
    if (!general) {
        // The count includes the header, so `rows` is filled to one less. With 29 rows the grid
        // has 32: header, data, the numbered row and one blank. With 28 it has 30, and no blank
        // row is left over.
        g.gridRows = n >= 29 ? n + 3 : 30;
        for (int i = 0; i < n; ++i) g.rows.push_back(threeColumnCells(i + 1, &rows[std::size_t(i)]));
        g.rows.push_back(threeColumnCells(n + 1, nullptr));
        while (int(g.rows.size()) < g.gridRows - 1) g.rows.push_back(QStringList(9, QString()));
    } else {
        // Numbers run over the kept rows only, without gaps. A row is dropped for having a voucher
        // number, so a line without one stays in this view.
        int k = 0;
        for (const LedgerRow& r : rows)
            if (!r.isLine()) g.rows.push_back(threeColumnCells(++k, &r));
        g.rows.push_back(threeColumnCells(++k, nullptr));
        g.gridRows = int(g.rows.size()) + 1;
    }
    // Grid row r is rows[r - 1]. The scan begins at 2, so the first row is never shaded.
    if (n >= 2)
        for (int r = 2; r <= int(g.rows.size()); ++r)
            if (totalLabel(g.rows[std::size_t(r - 1)][4])) g.shaded.push_back(r);
    // the cell after the first row's amount: 贷方 when it has a debit, else 借方
    g.currentCol = !g.rows.empty() && g.rows[0][5].isEmpty() ? 5 : 6;
    return g;
}

LedgerGrid quantityGrid(const std::vector<QuantityRow>& rows) {
    LedgerGrid g;
    // This is the number of the empty row after the data: 29 rows give 30 and a grid of 32, while
    // 28 rows give 29 and the minimum of 30.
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
    // Columns 5 and 8 hold the debit and credit quantities here, not amounts.
    placeCurrentCell(g, 5, 8);
    return g;
}

std::vector<sheet::CellValue> quantitySheetCells(const QuantityRow& r) {
    using sheet::CellValue;
    const auto text = [](const QString& t) { return t.isEmpty() ? CellValue() : CellValue::text(t); };
    const auto quantity = [](const std::optional<qint64>& q) { return !q || *q == 0 ? CellValue() : CellValue::number(double(*q) / 10000.0); };
    const auto price = [](const std::optional<double>& p) { return !p || *p == 0 ? CellValue() : CellValue::number(*p); };
    const auto amount = [](const std::optional<common::Amount>& a) {
        return !a || a->isZero() ? CellValue() : CellValue::number(a->toDouble());
    };
    // The grid's number column is left out, so a grid column counted from 0 has the same number as
    // the sheet column counted from 1: the debit amount is 7 in both.
    return {text(r.yearMonth),         r.day ? CellValue::number(r.day) : CellValue(), text(r.voucherNo), text(r.summary),
            quantity(r.quantityDebit), price(r.priceDebit),  amount(r.debit),  quantity(r.quantityCredit),
            price(r.priceCredit),      amount(r.credit),     text(r.side),     quantity(r.quantityBalance),
            price(r.priceBalance),     amount(r.balance)};
}

QString ledgerCaption(const LedgerAccount& account, const LedgerItem& item) {
    // An account that was not found has an empty title, which leaves only the lead words and any
    // item.
    QString s = QStringLiteral("科目名称： ") + account.title();
    if (item.any()) s += QStringLiteral("【") + item.text + QStringLiteral("】");
    return s;
}

std::optional<VoucherRequest> voucherOfRow(const QString& yearMonth, const QString& day, const QString& voucherNo) {
    // Opening, total and padding rows have no voucher number, so this one test rules them all out.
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
    // An empty text is contained in every cell and would match the first row searched.
    if (text.isEmpty()) return 0;
    // Row 0 is the header, so a grid of 32 rows is searched from 1 to 29.
    const int last = gridRows - 3;
    int start = current;
    // A current row beyond the searched range counts as row 1, so the search begins at row 2 and
    // reaches row 1 only on wrapping.
    if (start > last) start = 1;
    auto hit = [&](int r) {
        // `gridRows` is passed separately from `rows`, so the row is checked against the texts
        // really present.
        if (r < 1 || r > int(rows.size())) return false;
        const QStringList& cells = rows[std::size_t(r - 1)];
        for (int c = 1; c <= lastCol && c < cells.size(); ++c) {
            // Amounts are shown with separators, so searching 1234.50 finds 1,234.50. Commas in
            // the earlier text columns, such as the summary, are kept.
            const QString cell = c >= 5 ? QString(cells[c]).remove(QLatin1Char(',')) : cells[c];
            if (cell.contains(text, Qt::CaseSensitive)) return true;
        }
        return false;
    };
    for (int r = start + 1; r <= last; ++r)
        if (hit(r)) return r;
    // The second pass runs through the current row again, so a sole match there is still returned.
    // Starting from 0, the first pass has already covered everything.
    if (start != 0)
        for (int r = 1; r <= last; ++r)
            if (hit(r)) return r;
    return 0;
}

// Row 26 puts row 16 at the top, while row 25 still shows the grid from row 1.
int findTopRow(int row) { return row >= 26 ? row - 10 : 1; }

} // namespace dbbooks
