#pragma once
// The preset charts of accounts as the template workbooks carry them: the same presets the
// database account sets are seeded from, addressed by the workbook's system code.

#include "accounting/chart.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tpl {

// The workbook codes (common::workbookCode) of the four accounting systems, in the order the
// templates list them; the chart template sheets are named by them.
inline constexpr int kSystems[] = {0, 10, 20, 30};

// One account: the 29 columns A-AC of 科目设置表.
using ChartRow = QStringList;

// The preset chart of a workbook system (0, 10, 20, 30); throws for another code.
std::vector<ChartRow> presetChart(int system);
// The preset chart of the set's system by code (name, category, side), for the accounts an
// import or a refresh adds; any code but 10, 20 and 30 reads as small enterprise, as the
// workbook's settings cell does.
const accounting::PresetChart& presetAccounts(int system);
// 科目设置表模板51: the small-enterprise chart with the report-line columns V-AB left empty.
std::vector<ChartRow> chartWithoutReportLines();

// Full names ("应交税费-增值税-进项税额") of a chart in row order, from levels and names.
QStringList fullNames(const std::vector<ChartRow>& chart);

// The template sheet name of a chart: 科目设置表模板01, 10, 20, 30 (51 has no system).
QString chartTemplateSheet(int system);

} // namespace tpl
