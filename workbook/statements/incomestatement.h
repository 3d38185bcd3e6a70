#pragma once
// The 新准则格式 income-statement command of the report tab. It checks and sums everything
// (sheets, 科目设置表, 凭证表, the template's line numbers) before it replaces 利润表, so a
// stopped run leaves the previous sheet as it was.

#include "workbook/statements/formats.h"
#include "workbook/statements/income.h"

namespace statements {

inline const QString kIncomeSheet = QStringLiteral("利润表");

// Command6: 利润表 from the system's template with the period and year-to-date amounts of
// every report line, closing vouchers left out.
Result runIncomeStatement();

// The message when the account set lacks a sheet the run reads (the template or a source).
QString incomeMissingSheetMessage(const QString& name, bool isTemplate);

} // namespace statements
