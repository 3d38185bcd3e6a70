#include "database/vouchers/lines.h"

#include "database/store/schema.h"
#include "database/vouchers/rowcheck.h"
#include "platform/db/db.h"

#include <QStringList>
#include <array>

namespace dbvouchers {

namespace {

using store::VoucherField;

QString text(const db::Variant& v) { return v.isNull() || v.isEmpty() ? QString() : vb::CStr(v); }

// The fields read, by name: every field in the order of their positions, or the list's.
const std::vector<VoucherField>& fieldsOf(LineFields which) {
    static const std::vector<VoucherField> all = [] {
        std::vector<VoucherField> f;
        for (int i = 0; i < store::vfFieldCount; ++i) f.push_back(VoucherField(i));
        return f;
    }();
    static const std::vector<VoucherField> list{store::vfDate,    store::vfVoucherNo, store::vfSummary, store::vfCode,
                                                store::vfName,    store::vfDebit,     store::vfCredit,  store::vfLine,
                                                store::vfYear,    store::vfMonth};
    return which == LineFields::All ? all : list;
}

QString fieldList(LineFields which) {
    QStringList names;
    for (VoucherField f : fieldsOf(which)) names << db::quoteIdentifier(store::voucherFieldName(f));
    return names.join(QLatin1Char(','));
}

std::vector<StoredLine> read(db::Connection& connection, const QString& where, const db::Params& params,
                             LineFields which = LineFields::All) {
    static const QString allFields = fieldList(LineFields::All), listFields = fieldList(LineFields::List);
    db::Recordset rs(connection,
                     QStringLiteral("SELECT %1 FROM 凭证表 WHERE ").arg(which == LineFields::All ? allFields : listFields) + where +
                         store::kVoucherOrder,
                     params);
    // the position of each field in this select, -1 when not read
    std::array<int, store::vfFieldCount> at;
    at.fill(-1);
    const std::vector<VoucherField>& fields = fieldsOf(which);
    for (std::size_t i = 0; i < fields.size(); ++i) at[std::size_t(fields[i])] = int(i);
    auto field = [&](VoucherField f) { return at[std::size_t(f)] < 0 ? db::Variant::null() : rs.Field(at[std::size_t(f)]); };
    std::vector<StoredLine> out;
    out.reserve(std::size_t(rs.RecordCount()));
    RowCheck check(connection.path());
    for (; !rs.Eof(); rs.MoveNext()) {
        StoredLine l;
        auto value = [&](VoucherField f) { return StoredValue::of(field(f)); };
        const StoredValue year = value(store::vfYear), month = value(store::vfMonth), line = value(store::vfLine);
        check.nextRow();
        l.year = check.year(year);
        l.month = check.month(month);
        l.line = int(check.whole(store::vfLine, line).value_or(0));
        l.date = check.date(value(store::vfDate));
        l.voucherNo = text(field(store::vfVoucherNo));
        l.summary = text(field(store::vfSummary));
        l.code = text(field(store::vfCode));
        l.name = text(field(store::vfName));
        l.debit = check.amount(store::vfDebit, value(store::vfDebit));
        l.credit = check.amount(store::vfCredit, value(store::vfCredit));
        if (which == LineFields::All) {
            l.word = text(field(store::vfWord));
            l.number = check.whole(store::vfNumber, value(store::vfNumber));
            l.item = text(field(store::vfItem));
            l.foreignDebit = check.number(store::vfForeignDebit, value(store::vfForeignDebit));
            l.foreignCredit = check.number(store::vfForeignCredit, value(store::vfForeignCredit));
            l.quantityDebit = check.number(store::vfQuantityDebit, value(store::vfQuantityDebit));
            l.quantityCredit = check.number(store::vfQuantityCredit, value(store::vfQuantityCredit));
            l.unitPrice = check.number(store::vfUnitPrice, value(store::vfUnitPrice));
            if (const auto c = check.whole(store::vfProfitClosing, value(store::vfProfitClosing))) l.profitClosing = qint32(*c);
        }
        if (check.refused())
            throw db::Error(check.stopMessage(RowPlace::of(year, month, value(store::vfVoucherNo), line)));
        out.push_back(std::move(l));
    }
    return out;
}

QString amountText(const std::optional<common::Amount>& a) {
    return a ? vb::Format(a->toDouble(), QStringLiteral("0.00")) : QString();
}

} // namespace

std::vector<StoredLine> readVoucherLines(db::Connection& connection, int year, std::optional<int> month, LineFields which) {
    checkVoucherKeys(connection);
    if (month) return read(connection, QStringLiteral("年=? AND 月=?"), {db::Variant(year), db::Variant(*month)}, which);
    return read(connection, QStringLiteral("年=?"), {db::Variant(year)}, which);
}

std::vector<StoredLine> readAllVoucherLines(db::Connection& connection, LineFields which) {
    checkVoucherKeys(connection);
    return read(connection, QStringLiteral("1=1"), {}, which);
}

std::vector<StoredLine> readVoucher(db::Connection& connection, const VoucherKey& key) {
    return read(connection, QStringLiteral("年=? AND 月=? AND 凭证号=?"),
                {db::Variant(key.year), db::Variant(key.month), db::Variant(key.voucherNo)});
}

QString lineText(const StoredLine& l) {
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
