/*
 * Turns the line table of one ledger into a sheet ready to be written: its cell block, captions,
 * period text and template choice. layoutLedger drives the work: it cuts the table to the chosen
 * years unless the request covers the whole voucher span or says the cut is already done, picks
 * the rows to show, then copies fields into columns. The cut is a small state machine fed row by
 * row in date order and closed by finish(); rows before the first chosen year survive only as the
 * opening balance they carry.
 */
#include "workbook/ledgers/output.h"

#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"

namespace ledgers {

using sheet::CellValue;

// An end month outside 1 to 11 cuts nothing, so 0 and 12 both mean the full end year.
bool cutsMonths(const OutputRequest& r) { return r.endMonth >= 1 && r.endMonth <= 11; }

// Both end years and an uncut last year are needed; when true, layoutLedger takes the table as it
// stands.
bool wholeSpan(const OutputRequest& r) {
    return r.startYear == r.firstVoucherYear && r.endYear == r.lastVoucherYear && !cutsMonths(r);
}

namespace {

int startOf(const OutputRequest& r) { return wholeSpan(r) ? r.firstVoucherYear : r.startYear; }
int endOf(const OutputRequest& r) { return wholeSpan(r) ? r.lastVoucherYear : r.endYear; }

double value(const CellValue& v) { return v.isNumber() ? v.asNumber() : 0; }

} // namespace

QString periodText(const OutputRequest& r) {
    const int end = endOf(r);
    // An explicit cut wins, then the last voucher month in the last voucher year, then December:
    // with vouchers up to 2023-09, end year 2023 gives 9 and end year 2022 gives 12.
    const int endMonth = cutsMonths(r) ? r.endMonth : end == r.lastVoucherYear ? r.lastVoucherMonth : 12;
    return QStringLiteral("期间： %1年1月 至 %2年%3月").arg(startOf(r)).arg(end).arg(endMonth);
}

int lastMonthOf(const readers::LineSpan& lines, int lastYear, int lastMonth) {
    return lines.found() && lines.last().year == lastYear ? lines.last().month : lastMonth;
}

// Gives an empty cell when the foreign amount is blank, zero or not a number, which also keeps the
// division from a zero divisor; 710 over 100 gives 7.1.
CellValue exchangeRate(const CellValue& amount, const CellValue& foreign) {
    if (layout::isBlank(foreign) || value(foreign) == 0) return {};
    return CellValue::number(vb::Round(value(amount) / value(foreign), 4));
}

std::optional<LedgerLine> chosenYearsOpening(const LedgerLine* carried, const LedgerLine* next, int startYear) {
    // Field 8, the balance, alone decides whether there is an opening; a text there counts as 0.
    if (!carried || layout::isBlank(carried->field(8)) || value(carried->field(8)) == 0) return std::nullopt;
    LedgerLine o;
    o.kind = RowKind::Opening;
    // For start year 2023, a next row in 2023-03 puts the opening in 2023-03; a next row in 2024,
    // or none, puts it in 2023-01.
    o.set(1, next && next->year() == startYear ? next->field(1) : CellValue::text(QString::number(startYear) + QStringLiteral("-01")));
    o.set(2, CellValue::number(1));
    o.set(4, CellValue::text(openingLabel()));
    for (int f : {7, 8, 13, 14, 18}) o.set(f, carried->field(f));
    return o;
}

void ChosenYearsCut::push(LedgerLine l) {
    const int y = l.year();
    if (y < from_) {
        // Each earlier row replaces the one before, so the last one pushed supplies the opening.
        carried_ = std::move(l);
        return;
    }
    // Comes before the end test and the append, so the opening precedes the first kept row and is
    // written even when this row lies past the end.
    if (!opened_) open(&l);
    if (y < to_ || (y == to_ && (l.kind == RowKind::Opening || l.month() <= toMonth_))) out_.push_back(std::move(l));
}

void ChosenYearsCut::finish() {
    if (!opened_) open(nullptr);
}

void ChosenYearsCut::open(const LedgerLine* next) {
    // Set even when no opening results, so the attempt is made once per cut.
    opened_ = true;
    if (std::optional<LedgerLine> o = chosenYearsOpening(carried_ ? &*carried_ : nullptr, next, from_)) out_.push_back(std::move(*o));
}

std::vector<LedgerLine> chosenYears(const std::vector<LedgerLine>& lines, int startYear, int endYear, int endMonth) {
    std::vector<LedgerLine> out;
    ChosenYearsCut cut(out, startYear, endYear, endMonth);
    for (const LedgerLine& l : lines) cut.push(l);
    cut.finish();
    return out;
}

namespace {

// The 14 columns of 数量金额明细账 from a line, the labels with 8 blanks.
void quantityRow(sheet::Block& b, int r, const LedgerLine& l, int format) {
    auto put = [&](int c, const CellValue& v) { b(r, c) = v; };
    put(1, l.field(1));
    put(2, l.field(2));
    put(3, l.field(3));
    CellValue label = l.field(4);
    // Opening and total labels carry the line table's wider indent, so they are trimmed and padded
    // again; detail summaries pass unchanged.
    if (l.kind != RowKind::Detail) {
        const QString word = label.asText().trimmed();
        label = CellValue::text(vb::Space(8) + word);
    }
    put(4, label);
    put(7, l.field(5));
    put(10, l.field(6));
    put(11, l.field(7));
    put(14, l.field(8));
    if (format == QuantityAmount) {
        put(5, l.field(9));
        put(6, l.field(10));
        put(8, l.field(11));
        put(9, l.field(12));
        put(12, l.field(13));
        put(13, l.field(14));
    } else {
        put(5, l.field(16));
        put(8, l.field(17));
        put(12, l.field(18));
        put(6, exchangeRate(l.field(5), l.field(16)));
        put(9, exchangeRate(l.field(6), l.field(17)));
        put(13, exchangeRate(l.field(8), l.field(18)));
    }
}

} // namespace

LedgerSheet layoutLedger(const std::vector<LedgerLine>& all, const LedgerAccount& account, const OutputRequest& r) {
    LedgerSheet s;
    const bool quantity = r.format == QuantityAmount || r.format == ForeignCurrency;
    const bool general = r.generalLedger && !quantity;
    // Declared out here because `rows` points into it until the block is filled.
    std::vector<LedgerLine> chosen;
    const std::vector<LedgerLine>* lines = &all;
    if (!wholeSpan(r) && !r.linesChosen) {
        chosen = chosenYears(all, r.startYear, r.endYear, cutsMonths(r) ? r.endMonth : 12);
        lines = &chosen;
    }
    std::vector<const LedgerLine*> rows;
    // The general ledger drops rows with something in field 3, which leaves openings made by the
    // cut and other rows without a voucher number.
    for (const LedgerLine& l : *lines)
        if (!general || layout::isBlank(l.field(3))) rows.push_back(&l);

    s.sheetName = quantity ? kQuantitySheet : kDetailSheet;
    s.templateName = quantity ? kQuantityTemplate : kDetailTemplate;
    s.columns = quantity ? 14 : 8;
    s.generalLedger = general;
    s.chosenYears = !wholeSpan(r);
    s.entries = int(rows.size());
    // -1 means no child columns apply, while 0 is a multi-column ledger without children, which
    // still gets its caption.
    const int children = r.multi && !quantity ? int(r.multi->columns.size()) : -1;
    if (children >= 0) {
        s.childColumns = children;
        s.columns = 8 + children;
        if (!general)
            for (const ChildColumn& c : r.multi->columns) s.childNames << c.name;
        switch (r.multi->mode) {
        case 1: s.childCaption = QStringLiteral("借方明细"); break;
        case 2: s.childCaption = QStringLiteral("贷方明细"); break;
        case 3: s.childCaption = QStringLiteral("借方明细（贷方以负数列示）"); break;
        default: break;
        }
    }
    s.block = sheet::Block(int(rows.size()), s.columns);
    for (int i = 0; i < int(rows.size()); ++i) {
        const LedgerLine& l = *rows[std::size_t(i)];
        if (quantity)
            quantityRow(s.block, i + 1, l, r.format);
        else
            for (int c = 1; c <= 8; ++c) s.block(i + 1, c) = l.field(c);
        // Bounded by the row's own `mc` too: an opening made by the cut has none, and its child
        // cells stay empty.
        if (children > 0 && !general)
            for (int k = 0; k < children && k < int(l.mc.size()); ++k) s.block(i + 1, 9 + k) = l.mc[std::size_t(k)];
    }

    s.title = account.levelOneName + QStringLiteral("  ") + (general ? QStringLiteral("总分类账") : QStringLiteral("明细账"));
    s.unit = QStringLiteral("核算单位： ") + r.unitName;
    if (!quantity && !general && r.auxCategory != 0)
        s.account = QStringLiteral("科目名称： ") + account.caption + QStringLiteral("【") + r.itemName + QStringLiteral("】");
    else
        s.account = QStringLiteral("科目名称：    ") + account.caption;
    s.periodCell = quantity ? kQuantityPeriodCell : kPeriodCell;
    s.period = periodText(r);
    if (quantity)
        s.measure = (r.format == QuantityAmount ? QStringLiteral("计量单位： ") : QStringLiteral("外币币种： ")) +
                    account.unitOrCurrency + vb::Space(15) + QStringLiteral("金额单位： 元") + vb::Space(3);
    s.year = QString::number(startOf(r)) + QStringLiteral("年");
    s.foreignCaptions = r.format == ForeignCurrency;
    return s;
}

} // namespace ledgers
