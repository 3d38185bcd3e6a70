#include "audit/snapshot.h"

#include "workbook/layout/cells.h"

namespace audit {

namespace {

// The snapshot's rows keep their first code cell as read until the count is settled.
bool emptyText(const sheet::CellValue& v) { return v.isEmpty() || (v.isText() && v.asText().isEmpty()); }

} // namespace

BalanceSnapshot readBalanceSnapshot(const sheet::Worksheet& sheet) {
    BalanceSnapshot s;
    s.values = sheet.UsedRange().Values();
    const int rows = s.values.rows();
    s.rowCount = rows;
    if (s.values.cols() < layout::btName) return s;
    for (int r = rows; r >= 10; --r)
        if (!emptyText(s.values(r, layout::btKey))) {
            s.rowCount = r;
            break;
        }
    for (int r = layout::kBalanceTableFirstRow; r <= s.rowCount; ++r) {
        sheet::CellValue& code = s.values(r, layout::btKey);
        const QString trimmed = vb::Trim(layout::cellText(code, s.values.isDate(r, layout::btKey)));
        code = sheet::CellValue::text(trimmed);
        if (s.values.isDate(r, layout::btKey)) s.values.setDate(r, layout::btKey, false);
        if (trimmed.size() == 4) s.paperAccounts += layout::cellText(s.values(r, layout::btName));
    }
    return s;
}

void StampPapersHeader(sheet::Workbook& papers, const AuditInfo& info, const QString& unitName) {
    const QString firm = info.text(afFirmName);
    for (int i = 1; i <= papers.SheetCount(); ++i) {
        sheet::Worksheet* ws = papers.Sheets(i);
        if (ws->Cells(1, 1).Text().contains(QStringLiteral("会计师事务所"))) ws->Cells(1, 1).setValue(sheet::CellValue::text(firm));
    }
    sheet::Worksheet& bi = *papers.Sheets(QStringLiteral("BI"));
    auto put = [&](const char* cell, const vb::Variant& v) {
        const sheet::Range r = bi.RangeA1(QString::fromLatin1(cell));
        if (v.type() == vb::VarType::Date) r.setDate(v.number());
        else r.setValue(sheet::CellValue::text(vb::CStr(v)));
    };
    put("B5", info[afEngagementKind]);
    put("B6", vb::Variant(unitName));
    put("B7", info[afCutOffDate]);
    put("D6", info[afPreparer]);
    put("D7", info[afPreparedOn]);
    put("F6", info[afReviewer]);
    put("F7", info[afReviewedOn]);
    put("B10", info[afFieldWorkFrom]);
    put("D10", info[afFieldWorkTo]);
}

} // namespace audit
