#pragma once
// The sheets of an account-set template workbook, one function per sheet, each named after
// the sheet it writes (pinyin of the sheet name). A function fills an empty sheet: title,
// headers, formats, column widths and the starting content. Visibility and sheet order are
// the generator's business (generator.cpp).

#include "common/accountingsystem.h"
#include "templates/charts.h"
#include "sheetlayout/layout.h"

#include <QString>
#include <QStringList>

namespace sheet { class Worksheet; }

namespace tpl {

using sheet::Worksheet;

// Header texts of the data sheets, row 2.
using layout::voucherHeaders;   // 凭证表 A-U
QStringList chartHeaders(int system);// 科目设置表 A-AC
QStringList itemHeaders();           // 项目核算表 A-D
QStringList itemOpeningHeaders();    // 项目核算科目期初余额表 A-I

// 凭证表 and 凭证表模板: title with the unit, headers, formats, U3 = 1 and the band formula.
void pingzhengbiao(Worksheet& ws);
using layout::voucherBandFormula;
// 科目设置表 and its templates 科目设置表模板01/10/20/30/51: headers and a chart.
void kemushezhibiao(Worksheet& ws, int system, const std::vector<ChartRow>& chart);
// 账套基础信息表: the 100 settings rows with the values a fresh account set of the system has.
void zhangtaojichuxinxibiao(Worksheet& ws, int system);
// 项目核算表 and 项目核算表模板: headers and the preset auxiliary items.
void xiangmuhesuanbiao(Worksheet& ws);
// 项目核算科目期初余额表 and its template: headers only.
void xiangmuhesuankemuqichuyuebiao(Worksheet& ws);
// 固定资产表: register with depreciation formulas, protected.
void gudingzichanbiao(Worksheet& ws);
// The formulas of 固定资产表 columns N-R for an asset row.
QStringList assetRowFormulas(int row);
// Re-writes the 合计 row at `row` (asset rows 4 .. row-1).
void assetTotalsRow(Worksheet& ws, int row);
inline const QString kAssetPassword = QStringLiteral("plivorad");
// 备忘录 and 备忘录模板.
void beiwanglu(Worksheet& ws);
// 费用分摊表: the allocation block A4:R20.
void feiyongfentanbiao(Worksheet& ws);
// 首页: the welcome sheet.
void shouye(Worksheet& ws, int system);
// kemushaixuan: the account lookup list of a chart.
void kemushaixuan(Worksheet& ws, const std::vector<ChartRow>& chart);
// 余额表导入用, 序时账导入用: empty staging sheets.
void yuebiaodaoruyong(Worksheet& ws);
void xushizhangdaoruyong(Worksheet& ws);
// 图表数据: the chart data sheet.
void tubiaoshuju(Worksheet& ws);

} // namespace tpl
