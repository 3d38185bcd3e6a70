#pragma once
// The print workbook the bulk ledger export fills: one visible sheet 总目录 (the table of
// contents), to which the export moves every ledger sheet.

#include <QString>

namespace tpl {

inline const QString kLedgerExportTemplate = QStringLiteral("03dayinyongmingxizhang.xlsm");
inline const QString kContentsSheet = QStringLiteral("总目录");

// Writes the template into `folder`; returns its path.
QString writeLedgerExportTemplate(const QString& folder);

} // namespace tpl
