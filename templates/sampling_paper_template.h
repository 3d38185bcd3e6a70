#pragma once
// The hidden template of the voucher-sampling paper (抽凭底稿) every account set carries: the
// audit window's 凭证抽查 copies it and fills the copy.

namespace sheet {
class Worksheet;
}

namespace tpl {

inline constexpr const char* kSamplingPaperTemplate = "抽凭底稿";

// Title, unit line, period and signature lines, the side totals F7 and H7, headings in row 9,
// the debit table in rows 10-17 and the credit table in rows 18-25 (first two numbers, the
// side's caption in I and the check marks of the first row filled in), the legend of the five
// checks, the sampling rule and the 审计说明 box; A4 landscape, one page wide, rows 1-9 repeated.
void choupingdigao(sheet::Worksheet& ws);

} // namespace tpl
