#include "database/vouchers/lines.h"

#include "database/store/schema.h"
#include "platform/db/db.h"

#include <QStringList>
#include <array>

namespace dbvouchers {

namespace {

using store::VoucherField;

QString text(const db::Variant& v) { return v.isNull() || v.isEmpty() ? QString() : vb::CStr(v); }

std::optional<double> number(const db::Variant& v) {
    if (v.isNumber()) return v.number();
    if (v.isString()) {
        double d = 0;
        if (vb::parseNumber(v.string(), &d)) return d;
    }
    return std::nullopt;
}

std::optional<common::Amount> amount(const db::Variant& v, const StoredLine& l) {
    const std::optional<double> d = number(v);
    if (!d) return std::nullopt;
    const std::optional<common::Amount> a = common::Amount::fromDouble(*d);
    if (!a)
        throw db::Error(QStringLiteral("凭证表中 %1年%2月 %3 第%4行的金额超出了可计算的范围。")
                            .arg(l.year)
                            .arg(l.month)
                            .arg(l.voucherNo)
                            .arg(l.line));
    return a;
}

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
    for (; !rs.Eof(); rs.MoveNext()) {
        StoredLine l;
        const db::Variant date = field(store::vfDate);
        if (!date.isNull()) l.date = vb::CDate(date);
        l.voucherNo = text(field(store::vfVoucherNo));
        l.year = int(number(field(store::vfYear)).value_or(0));
        l.month = int(number(field(store::vfMonth)).value_or(0));
        l.line = int(number(field(store::vfLine)).value_or(0));
        l.summary = text(field(store::vfSummary));
        l.code = text(field(store::vfCode));
        l.name = text(field(store::vfName));
        l.debit = amount(field(store::vfDebit), l);
        l.credit = amount(field(store::vfCredit), l);
        if (which == LineFields::All) {
            l.word = text(field(store::vfWord));
            if (const auto n = number(field(store::vfNumber))) l.number = qint64(*n);
            l.item = text(field(store::vfItem));
            l.foreignDebit = number(field(store::vfForeignDebit));
            l.foreignCredit = number(field(store::vfForeignCredit));
            l.quantityDebit = number(field(store::vfQuantityDebit));
            l.quantityCredit = number(field(store::vfQuantityCredit));
            l.unitPrice = number(field(store::vfUnitPrice));
            if (const auto c = number(field(store::vfProfitClosing))) l.profitClosing = qint32(*c);
        }
        out.push_back(std::move(l));
    }
    return out;
}

QString amountText(const std::optional<common::Amount>& a) {
    return a ? vb::Format(a->toDouble(), QStringLiteral("0.00")) : QString();
}

} // namespace

std::vector<StoredLine> readVoucherLines(db::Connection& connection, int year, std::optional<int> month, LineFields which) {
    if (month) return read(connection, QStringLiteral("年=? AND 月=?"), {db::Variant(year), db::Variant(*month)}, which);
    return read(connection, QStringLiteral("年=?"), {db::Variant(year)}, which);
}

std::vector<StoredLine> readAllVoucherLines(db::Connection& connection, LineFields which) {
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
