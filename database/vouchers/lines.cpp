/*
 * Reads voucher lines from 凭证表 through a forward cursor that checks each row before handing it
 * out. A constructor or factory builds an Impl holding the query, the row checker and a map from
 * field to select position; the keys are bound next, and only then may next() step through the
 * rows. The choice of fields fixes both the SELECT text and that map, so the two cannot drift
 * apart. The free functions gather a cursor's lines into a vector or turn one line into text.
 */
#include "database/vouchers/lines.h"

#include "database/store/schema.h"
#include "database/vouchers/forwardquery.h"
#include "database/vouchers/rowcheck.h"
#include "platform/db/db.h"

#include <QStringList>
#include <array>

namespace dbvouchers {

namespace {

using store::VoucherField;

// The fields read, by name: every field in the order of their positions, or the list's.
const std::vector<VoucherField>& fieldsOf(LineFields which) {
    // Built once, on first use, and returned by reference. It relies on the VoucherField values
    // running from 0 to vfFieldCount - 1 without a gap.
    static const std::vector<VoucherField> all = [] {
        std::vector<VoucherField> f;
        for (int i = 0; i < store::vfFieldCount; ++i) f.push_back(VoucherField(i));
        return f;
    }();
    // The order here sets only the select order, since Impl::at maps fields back to columns. These
    // are the ten fields next() reads for either choice; dropping one would give it a default
    // value there.
    static const std::vector<VoucherField> list{store::vfDate,    store::vfVoucherNo, store::vfSummary, store::vfCode,
                                                store::vfName,    store::vfDebit,     store::vfCredit,  store::vfLine,
                                                store::vfYear,    store::vfMonth};
    return which == LineFields::All ? all : list;
}

// Keeps the order of fieldsOf, so column i of the select is its element i, which Impl::at depends
// on.
QString fieldList(LineFields which) {
    QStringList names;
    for (VoucherField f : fieldsOf(which)) names << db::quoteIdentifier(store::voucherFieldName(f));
    return names.join(QLatin1Char(','));
}

// No amount gives empty text, while a stored zero gives 0.00.
QString amountText(const std::optional<common::Amount>& a) {
    return a ? vb::Format(a->toDouble(), QStringLiteral("0.00")) : QString();
}

} // namespace

struct LineCursor::Impl {
    // `where` goes into the SQL as it stands, so it must be fixed text with ? markers whose values
    // are bound afterwards. In the initialisers `which` is the parameter; the member of that name
    // is set only after query and check.
    Impl(db::Connection& connection, const QString& where, LineFields which)
        : query(connection, QStringLiteral("SELECT %1 FROM 凭证表 WHERE ").arg(fieldList(which)) + where + store::kVoucherOrder),
          check(connection.path()), which(which) {
        at.fill(-1);
        const std::vector<VoucherField>& fields = fieldsOf(which);
        // With the List fields vfDate gets 0 and vfMonth gets 9, while vfWord keeps -1.
        for (std::size_t i = 0; i < fields.size(); ++i) at[std::size_t(fields[i])] = int(i);
    }
    StoredValue value(VoucherField f) const { return at[std::size_t(f)] < 0 ? StoredValue() : query.value(at[std::size_t(f)]); }

    Query query;
    RowCheck check;
    LineFields which;
    // the position of each field in the select, -1 when not read
    std::array<int, store::vfFieldCount> at;
};

LineCursor::LineCursor(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The move and the destructor are defaulted here, where Impl is complete, because unique_ptr needs
// the full type to delete it. A cursor moved from has no Impl, so next() must not be called on it.
LineCursor::LineCursor(LineCursor&&) noexcept = default;
LineCursor::~LineCursor() = default;

LineCursor::LineCursor(db::Connection& connection, int year, std::optional<int> month, LineFields which) {
    checkVoucherKeys(connection);
    impl_ = std::make_unique<Impl>(connection, month ? QStringLiteral("年=? AND 月=?") : QStringLiteral("年=?"), which);
    impl_->query.bind(1, year);
    // Markers count from 1, and the second one exists only when a month was given.
    if (month) impl_->query.bind(2, *month);
}

LineCursor LineCursor::all(db::Connection& connection, LineFields which) {
    checkVoucherKeys(connection);
    // Impl always writes WHERE, so reading everything needs a condition that holds for every row.
    return LineCursor(std::make_unique<Impl>(connection, QStringLiteral("1=1"), which));
}

LineCursor LineCursor::voucher(db::Connection& connection, const VoucherKey& key) {
    auto impl = std::make_unique<Impl>(connection, QStringLiteral("年=? AND 月=? AND 凭证号=?"), LineFields::All);
    impl->query.bind(1, key.year);
    impl->query.bind(2, key.month);
    impl->query.bind(3, Field::text(key.voucherNo));
    return LineCursor(std::move(impl));
}

// The row is built in a local and moved to `out` at the very end, so a false return or a throw
// leaves the caller's line as it was.
bool LineCursor::next(StoredLine* out) {
    Impl& d = *impl_;
    if (!d.query.next()) return false;
    RowCheck& check = d.check;
    StoredLine l;
    // Kept as raw values because the refusal message below names the row by them, even when one of
    // them is what was refused.
    const StoredValue year = d.value(store::vfYear), month = d.value(store::vfMonth), line = d.value(store::vfLine);
    // One checker serves all rows of the cursor, so this has to come before the first check of a
    // row.
    check.nextRow();
    l.year = check.year(year);
    l.month = check.month(month);
    l.line = int(check.whole(store::vfLine, line).value_or(0));
    l.date = check.date(d.value(store::vfDate));
    l.voucherNo = storedText(d.value(store::vfVoucherNo));
    l.summary = storedText(d.value(store::vfSummary));
    l.code = storedText(d.value(store::vfCode));
    l.name = storedText(d.value(store::vfName));
    l.debit = check.amount(store::vfDebit, d.value(store::vfDebit));
    l.credit = check.amount(store::vfCredit, d.value(store::vfCredit));
    // The List select does not contain these fields; they keep their StoredLine defaults.
    if (d.which == LineFields::All) {
        l.word = storedText(d.value(store::vfWord));
        l.number = check.whole(store::vfNumber, d.value(store::vfNumber));
        l.item = storedText(d.value(store::vfItem));
        l.foreignDebit = check.number(store::vfForeignDebit, d.value(store::vfForeignDebit));
        l.foreignCredit = check.number(store::vfForeignCredit, d.value(store::vfForeignCredit));
        l.quantityDebit = check.number(store::vfQuantityDebit, d.value(store::vfQuantityDebit));
        l.quantityCredit = check.number(store::vfQuantityCredit, d.value(store::vfQuantityCredit));
        l.unitPrice = check.number(store::vfUnitPrice, d.value(store::vfUnitPrice));
        if (const auto c = check.whole(store::vfProfitClosing, d.value(store::vfProfitClosing))) l.profitClosing = qint32(*c);
    }
    // Tested once, after all the row's checks, so no partly read line reaches the caller.
    if (check.refused())
        throw db::Error(check.stopMessage(RowPlace::of(year, month, d.value(store::vfVoucherNo), line)));
    *out = std::move(l);
    return true;
}

namespace {

std::vector<StoredLine> drain(LineCursor&& cursor) {
    std::vector<StoredLine> out;
    // Moving `l` away is harmless: next() assigns a whole new line, so nothing carries over to the
    // following round.
    for (StoredLine l; cursor.next(&l);) out.push_back(std::move(l));
    return out;
}

} // namespace

std::vector<StoredLine> readVoucherLines(db::Connection& connection, int year, std::optional<int> month, LineFields which) {
    return drain(LineCursor(connection, year, month, which));
}

std::vector<StoredLine> readVoucher(db::Connection& connection, const VoucherKey& key) {
    return drain(LineCursor::voucher(connection, key));
}

QString lineText(const StoredLine& l) {
    // 核算项目 and 损益结转 come only from a read with LineFields::All; after a List read those two
    // columns are empty.
    return QStringList{vb::Format(vb::Variant::date(l.date), QStringLiteral("yyyy-mm-dd")),
                       l.voucherNo,
                       QString::number(l.line),
                       l.summary,
                       l.code,
                       l.name,
                       amountText(l.debit),
                       amountText(l.credit),
                       l.item,
                       l.profitClosing ? QString::number(*l.profitClosing) : QString()}
        .join(QLatin1Char('\t'));
}

} // namespace dbvouchers
