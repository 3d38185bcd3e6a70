#pragma once
// The three balance-sheet commands of the report tab, given the program state by the panel
// hook or tool that runs them. Each checks and reads everything it
// needs (sheets, balance computation, line sums, the template's line numbers, signers)
// before it replaces 资产负债表, so a stopped run leaves the previous sheet as it was. A format
// the system's report tab does not offer (原制度格式 for non-profit and government sets,
// 小企业准则 for government ones) stops, saying so.

#include "workbook/statements/formats.h"

namespace statements {

// Command4 (新准则格式; 民非格式, 行政事业单位制度, 村集体制度 by system): 资产负债表 from
// 资产负债表模板01, 10, 20 or 30 with the format-1 lines.
Result runBalanceSheet(app::AppState& as);
// Command9 (原制度格式): from 资产负债表模板02 with the format-2 lines.
Result runBalanceSheetOldFormat(app::AppState& as);
// Command13 (小企业准则, 会小企01表): from 资产负债表模板03 with the format-3 lines, the
// inventory sub-lines and the balance check of row 36.
Result runBalanceSheetSmallEnterprise(app::AppState& as);

// The question shown when the small-enterprise sheet does not balance, and its title.
QString unbalancedQuestion();
QString unbalancedTitle();
// Captions of the progress window over the data checks, in their order.
QStringList dataCheckCaptions();

} // namespace statements
