#pragma once
// The hidden template of the financial indicator table (财务指标分析模板, small-enterprise
// account sets). The run copies it and writes A4, I4 and the values of column D; the names
// (A:C), the formulas in words (E:I), the number formats of D and the page are its own.

namespace sheet { class Worksheet; }

namespace tpl {

void caiwuzhibiaofenximuban(sheet::Worksheet& ws);

} // namespace tpl
