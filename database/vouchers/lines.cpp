#include "database/vouchers/lines.h"

#include "database/store/schema.h"
#include "platform/db/db.h"

#include <QStringList>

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

// Every field by name, in the order of their positions, whatever order a file keeps them in.
const QString& fieldList() {
    static const QString list = [] {
        QStringList names;
        for (int f = 0; f < store::vfFieldCount; ++f) names << db::quoteIdentifier(store::voucherFieldName(VoucherField(f)));
        return names.join(QLatin1Char(','));
    }();
    return list;
}

std::vector<StoredLine> read(db::Connection& connection, const QString& where, const db::Params& params) {
    db::Recordset rs(connection, QStringLiteral("SELECT %1 FROM 凭证表 WHERE ").arg(fieldList()) + where + store::kVoucherOrder,
                     params);
    std::vector<StoredLine> out;
    out.reserve(std::size_t(rs.RecordCount()));
    for (; !rs.Eof(); rs.MoveNext()) {
        StoredLine l;
        const db::Variant date = rs.Field(store::vfDate);
        if (!date.isNull()) l.date = vb::CDate(date);
        l.voucherNo = text(rs.Field(store::vfVoucherNo));
        l.year = int(number(rs.Field(store::vfYear)).value_or(0));
        l.month = int(number(rs.Field(store::vfMonth)).value_or(0));
        l.line = int(number(rs.Field(store::vfLine)).value_or(0));
        l.word = text(rs.Field(store::vfWord));
        if (const auto n = number(rs.Field(store::vfNumber))) l.number = qint64(*n);
        l.summary = text(rs.Field(store::vfSummary));
        l.code = text(rs.Field(store::vfCode));
        l.name = text(rs.Field(store::vfName));
        l.item = text(rs.Field(store::vfItem));
        l.debit = amount(rs.Field(store::vfDebit), l);
        l.credit = amount(rs.Field(store::vfCredit), l);
        l.foreignDebit = number(rs.Field(store::vfForeignDebit));
        l.foreignCredit = number(rs.Field(store::vfForeignCredit));
        l.quantityDebit = number(rs.Field(store::vfQuantityDebit));
        l.quantityCredit = number(rs.Field(store::vfQuantityCredit));
        l.unitPrice = number(rs.Field(store::vfUnitPrice));
        if (const auto c = number(rs.Field(store::vfProfitClosing))) l.profitClosing = qint32(*c);
        out.push_back(std::move(l));
    }
    return out;
}

QString amountText(const std::optional<common::Amount>& a) {
    return a ? vb::Format(a->toDouble(), QStringLiteral("0.00")) : QString();
}

} // namespace

std::vector<StoredLine> readVoucherLines(db::Connection& connection, int year, std::optional<int> month) {
    if (month) return read(connection, QStringLiteral("年=? AND 月=?"), {db::Variant(year), db::Variant(*month)});
    return read(connection, QStringLiteral("年=?"), {db::Variant(year)});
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
