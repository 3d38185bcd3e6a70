#pragma once
// Subtotal and total rows of the staged tables (小计, 合计, 总计, 本月合计, 本年累计 …) hold no
// account and no voucher line, wherever they stand. The steps pass over every row without an
// account code; those whose cells read as a total caption are counted, so that the completion
// message can say how many rows of sums were left out.

#include <QString>

namespace import {

// 合计, 小计 or 总计 anywhere in the text (blanks removed), or 累计 as a period's sum (累计,
// 本年累计, 本月累计：…); 累计折旧 names an account.
bool isTotalCaption(QString text);

// A page's line of a printed table (第 2 页 共 9 页, 共9页): no account and no voucher line.
bool isPageLine(QString text);

// Whether a code text holds a digit: a code with none (小计, 资产类) names no account.
bool holdsDigit(const QString& code);

} // namespace import
