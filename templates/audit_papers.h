#pragma once
// The audit window's template workbooks: the papers of each family (01digao.xlsx …
// 06digao.xlsx: the cover BI first and visible, every paper hidden) and the project record
// (shenjijibenxinxi.xlsx, kept on the work drive as 30jibenxinxi.xlsx).

#include "platform/sheet/model.h"

#include <QString>
#include <QStringList>

namespace tpl {

// A paper sheet of a template: its index (the sheet name), title and the function that draws it.
struct PaperSheet {
    QString index, name;
    void (*make)(sheet::Worksheet&);
};

inline const QString kAuditRecordTemplate = QStringLiteral("shenjijibenxinxi.xlsx");
inline const QString kAuditRecordSheet = QStringLiteral("审计项目基本信息");

// "01digao.xlsx" for family 1, …, "06digao.xlsx".
QString auditPapersFileName(int family);
// The families that have a papers template, in order: 1 to 6.
QList<int> auditPaperFamilies();

// Writes the six papers templates and the record template into `folder`; returns the paths.
QStringList writeAuditTemplates(const QString& folder);

} // namespace tpl
