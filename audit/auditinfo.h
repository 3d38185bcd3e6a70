#pragma once
// The audit project record: the thirteen fields the project window edits and keeps in its
// record workbook (column B of its first sheet), which the papers' header and procedures read.

#include "platform/vb/vb.h"

#include <QString>
#include <array>
#include <optional>

namespace audit {

// The fields in the record's order.
enum AuditField : int {
    afEngagementKind,      // 审计业务类型
    afCutOffDate,          // 财务报表截止日: its first four characters are the audit year
    afPreparer,            // 编制人
    afPreparedOn,          // 编制日期
    afReviewer,            // 复核人
    afReviewedOn,          // 复核日期
    afFieldWorkFrom,       // 外勤开始日期: the cell as read (a date when the record held one)
    afFieldWorkTo,         // 外勤结束日期: likewise
    afReplyAddress,        // 函证回函地址
    afReplyName,           // 回函联系人姓名
    afReplyPhone,          // 回函联系人电话
    afReplyDepartment,     // 回函联系人部门
    afFirmName,            // 会计师事务所名称
    afFieldCount
};

struct AuditInfo {
    std::array<vb::Variant, afFieldCount> fields{};

    const vb::Variant& operator[](AuditField f) const { return fields[std::size_t(f)]; }
    vb::Variant& operator[](AuditField f) { return fields[std::size_t(f)]; }
    // A field as text (a date as the spreadsheet shows it).
    QString text(AuditField f) const;
    // No field equals the empty text.
    bool complete() const;
    // The numeric value of the cut-off date's first four characters (0 when not a number).
    int auditYear() const;
    // The last month of the audit year the papers read: the cut-off date's, 12 when it names none.
    int auditEndMonth() const;
};

// A year and month, as a balance table's period ends and a cut-off date falls.
struct YearMonth {
    int year = 0, month = 0;
    bool operator==(const YearMonth&) const = default;
};
// The month of a cut-off date as the project window completes it ("2025年6月30日") or as typed
// with dashes, dots or slashes; none when it does not read.
std::optional<YearMonth> cutOffMonth(const QString& cutOffDate);
// The year of a cut-off that names a year alone ("2025", "2025年", "2025年度", as typing 2025
// in the project window gives); none for anything else.
std::optional<int> cutOffYearAlone(const QString& cutOffDate);

// The record's row of a field (column B): 3-10, 13-16, 21.
int recordRow(AuditField f);
// The record's row of the unit name.
constexpr int kUnitNameRow = 2;
// The caption of a field in the project window and the record ("审计业务类型：" …).
QString fieldCaption(AuditField f);

} // namespace audit
