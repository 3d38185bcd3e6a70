#pragma once
// The audit project's record audit-papers reads (--record): the installed template with
// column B filled for the sample set's unit and its March 2025 report.

#include "platform/sheet/model.h"

#include <QDir>
#include <QString>
#include <utility>

namespace tooltest {

inline void writeSampleAuditRecord(const QString& path) {
    sheet::Application app;
    sheet::Workbook* wb = app.Open(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/shenjijibenxinxi.xlsx")));
    sheet::Worksheet* ws = wb->Sheets(1);
    const std::pair<int, const char*> rows[] = {
        {2, "江城示例商贸有限公司"}, {3, "财务报表审计"}, {4, "2025年3月31日"}, {5, "张三"}, {6, "2025年4月10日"},
        {7, "李四"}, {8, "2025年4月12日"}, {9, "2025年4月8日"}, {10, "2025年4月15日"}, {13, "江城市解放路1号"},
        {14, "王五"}, {15, "027-12345678"}, {16, "审计部"}, {21, "江城会计师事务所"}};
    for (const auto& [row, value] : rows) ws->Cells(row, 2).setValue(sheet::CellValue::text(QString::fromUtf8(value)));
    wb->SaveAs(path);
}

} // namespace tooltest
