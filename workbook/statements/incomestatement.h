#pragma once
// The income-statement commands of the report tab built on the one run: 新准则格式 and the
// hidden 收支明细表. Each checks and sums everything (sheets, 科目设置表, 凭证表, the
// template's line numbers) before it replaces its output sheet, so a stopped run leaves the
// previous sheet as it was.

#include "workbook/statements/formats.h"
#include "workbook/statements/income.h"

namespace statements {

inline const QString kIncomeSheet = QStringLiteral("利润表");

// Command6: 利润表 from the system's template with the period and year-to-date amounts of
// every report line, closing vouchers left out. Each statement command takes the request its
// handler (workbook/statements/ui/reportcommands.h) builds: the attached account set, the
// system, the report period, the unit and the code structure.
StatementOutcome incomeStatement(const IncomeRequest& request);

inline const QString kIncomeDetailSheet = QStringLiteral("收支明细表");

// Command16, the hidden 收支明细表 button: 收支明细表 from 收支明细表模板30 in every
// accounting system but the government one, which has its own 利润表模板20 for it; placed
// before the active sheet; 利润表 is not touched.
StatementOutcome incomeDetail(const IncomeRequest& request);

// The message when the account set lacks a sheet the run reads (the template or a source)
// for the output sheet `output`.
QString incomeMissingSheetMessage(const QString& name, bool isTemplate, const QString& output = QStringLiteral("利润表"));

} // namespace statements
