#pragma once
// Files the tools' tests hand to booktool: the audit project's record audit-papers reads
// (--record) and another program's journal export for copy-staging.

#include "platform/sheet/model.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <utility>

namespace tooltest {

// A file the build put beside the tools (templates/示例账套.xlsx …).
inline QString builtFile(const QString& name) { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(name); }

// A file's bytes, empty when it cannot be read.
inline QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The installed record template with column B filled for `unit` and its March 2025 report.
inline void writeAuditRecord(const QString& path, const QString& unit) {
    sheet::Application app;
    sheet::Workbook* wb = app.Open(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/shenjijibenxinxi.xlsx")));
    sheet::Worksheet* ws = wb->Sheets(1);
    ws->Cells(2, 2).setValue(sheet::CellValue::text(unit));
    const std::pair<int, const char*> rows[] = {
        {3, "财务报表审计"}, {4, "2025年3月31日"}, {5, "张三"}, {6, "2025年4月10日"}, {7, "李四"}, {8, "2025年4月12日"},
        {9, "2025年4月8日"}, {10, "2025年4月15日"}, {13, "江城市解放路1号"}, {14, "王五"}, {15, "027-12345678"},
        {16, "审计部"}, {21, "江城会计师事务所"}};
    for (const auto& [row, value] : rows) ws->Cells(row, 2).setValue(sheet::CellValue::text(QString::fromUtf8(value)));
    wb->SaveAs(path);
}

// A journal export of two lines under its header, as another program writes one.
inline void writeJournalExport(const QString& path) {
    sheet::Application app;
    sheet::Workbook* wb = app.Add();
    const char* lines[][7] = {{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"},
                              {"2025-01-05", "记-1", "收款", "1001", "库存现金", "500", ""},
                              {"2025-01-05", "记-1", "收款", "1122", "应收账款", "", "500"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 7; ++c) wb->Sheets(1)->Cells(r + 1, c + 1).setValue(sheet::CellValue::text(QString::fromUtf8(lines[r][c])));
    wb->SaveAs(path);
}

} // namespace tooltest
