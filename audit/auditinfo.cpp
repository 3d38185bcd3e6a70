/*
 * Reads the audit project record's fields as text and derives from the cut-off date the year and
 * the last month to audit. The two date parsers return nothing for text they cannot read, and
 * auditEndMonth turns that into 12. AuditField indexes both the row table and the caption table,
 * so all three must keep one order.
 */
#include "audit/auditinfo.h"

#include <QRegularExpression>

namespace audit {

QString AuditInfo::text(AuditField f) const { return vb::CStr((*this)[f]); }

bool AuditInfo::complete() const {
    for (int f = 0; f < afFieldCount; ++f)
        if (text(AuditField(f)).isEmpty()) return false;
    return true;
}

int AuditInfo::auditYear() const { return int(vb::Val(text(afCutOffDate).left(4))); }

int AuditInfo::auditEndMonth() const {
    const std::optional<YearMonth> at = cutOffMonth(text(afCutOffDate));
    return at ? at->month : 12;
}

std::optional<YearMonth> cutOffMonth(const QString& cutOffDate) {
    // Only the start is anchored, so a day may follow: "2025-6-30" gives 2025 and 6, while "2025"
    // alone lacks month digits and gives nothing.
    static const QRegularExpression date(QStringLiteral("^\\s*(\\d{4})\\s*[年./-]?\\s*(\\d{1,2})"));
    const QRegularExpressionMatch m = date.match(cutOffDate);
    if (!m.hasMatch()) return std::nullopt;
    const YearMonth ym{m.captured(1).toInt(), m.captured(2).toInt()};
    if (ym.month < 1 || ym.month > 12) return std::nullopt;
    return ym;
}

std::optional<int> cutOffYearAlone(const QString& cutOffDate) {
    static const QRegularExpression year(QStringLiteral("^\\s*(\\d{4})\\s*(年度?)?\\s*$"));
    const QRegularExpressionMatch m = year.match(cutOffDate);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt();
}

int recordRow(AuditField f) {
    // The rows have gaps after 10 and 16, so they are listed, not computed; f must be below
    // afFieldCount.
    static constexpr int rows[afFieldCount] = {3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16, 21};
    return rows[f];
}

QString fieldCaption(AuditField f) {
    static const QString captions[afFieldCount] = {
        QStringLiteral("审计业务类型："), QStringLiteral("财务报表截止日："), QStringLiteral("编制人："),
        QStringLiteral("编制日期："),     QStringLiteral("复核人："),         QStringLiteral("复核日期："),
        QStringLiteral("外勤开始日期："), QStringLiteral("外勤结束日期："),   QStringLiteral("函证回函地址："),
        QStringLiteral("回函联系人姓名："), QStringLiteral("回函联系人电话："), QStringLiteral("回函联系人部门："),
        QStringLiteral("会计师事务所名称：")};
    return captions[f];
}

} // namespace audit
