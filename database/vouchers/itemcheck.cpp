#include "database/vouchers/itemcheck.h"

#include "database/store/schema.h"
#include "platform/db/db.h"
#include "platform/vb/vb.h"

namespace dbvouchers {

namespace {

QString storedText(const db::Variant& v) {
    if (v.isNull() || v.isEmpty()) return QString();
    if (v.isString()) return v.string();
    return v.isNumber() ? vb::numberToString(v.number()) : vb::CStr(v);
}

} // namespace

accounting::AuxItems readAuxItems(db::Connection& c) {
    std::vector<accounting::AuxItem> rows;
    db::forEachRow(c, QStringLiteral("SELECT 项目代码,级次,是否既是客户又是供应商 FROM 项目核算表") + store::kItemOrder, {},
                   [&](const db::Variant* v, int) {
                       accounting::AuxItem item;
                       item.code = storedText(v[0]);
                       item.level = v[1].isNumber() ? v[1].number() : vb::Val(storedText(v[1]));
                       item.everywhere = storedText(v[2]).trimmed() == QStringLiteral("是");
                       rows.push_back(std::move(item));
                   });
    return accounting::AuxItems(rows);
}

QHash<QString, QChar> readAuxAccounts(db::Connection& c) {
    QHash<QString, QChar> out;
    db::forEachRow(c, QStringLiteral("SELECT 科目编码,辅助核算类别 FROM 科目设置表 WHERE 辅助核算类别 IS NOT NULL"), {},
                   [&](const db::Variant* v, int) {
                       const QString code = storedText(v[0]).trimmed();
                       if (const std::optional<QChar> category = accounting::auxCategory(storedText(v[1])); category && !code.isEmpty())
                           out.insert(code, *category);
                   });
    return out;
}

QStringList itemFaultLines(db::Connection& c, int limit, int* total) {
    *total = 0;
    QStringList out;
    const QHash<QString, QChar> accounts = readAuxAccounts(c);
    if (accounts.isEmpty()) return out;
    const accounting::AuxItems items = readAuxItems(c);
    db::forEachRow(c,
                   QStringLiteral("SELECT 年,月,凭证号,凭证行号,科目代码,核算项目 FROM 凭证表 WHERE 核算项目 IS NOT NULL") +
                       store::kVoucherOrder,
                   {}, [&](const db::Variant* v, int) {
                       const QString code = storedText(v[4]).trimmed();
                       const auto account = accounts.constFind(code);
                       if (account == accounts.cend()) return;
                       const QString item = storedText(v[5]);
                       const accounting::ItemFault fault = items.judge(*account, item);
                       if (fault == accounting::ItemFault::None) return;
                       if (++*total > limit) return;
                       out << QStringLiteral("%1年%2月 凭证 %3 第 %4 行：%5")
                                  .arg(storedText(v[0]), storedText(v[1]), storedText(v[2]), storedText(v[3]),
                                       accounting::itemFaultText(fault, item, code, *account));
                   });
    return out;
}

} // namespace dbvouchers
