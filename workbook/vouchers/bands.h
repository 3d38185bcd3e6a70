#pragma once
// The colour bands of 凭证表: every second voucher's lines carry a light fill, so that the
// vouchers stand apart while the user reads down the sheet. Column U's formula keeps the
// same rule as a sign (+1 for the first voucher, flipping at each new one); the account-set
// workbook's macro "fensexiufu" paints the fills from the rule itself, never from U, whose
// formula may have been lost or typed over.

#include "platform/sheet/model.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace vouchers {

inline const QString kBandMacro = QStringLiteral("fensexiufu");
// The fill of the banded vouchers (BGR): a light green of the sheet's palette.
constexpr std::int64_t kBandFill = 0xDAEFE2;

// The month of a line's date for telling vouchers apart: 1-12, 0 for an empty cell, -1 for a
// cell that holds no date.
int lineMonth(const sheet::CellValue& date, bool isDate);
// Column U's rule: a line starts a new voucher when its month or its voucher number differs
// from the line above. A line with no readable date starts one too.
bool startsVoucher(int month, const sheet::CellValue& number, int monthAbove, const sheet::CellValue& numberAbove);

// The sign of column U for the lines of a block of columns A and B (block row 1 is the first
// line): +1 for the first voucher, flipping at each line that starts a voucher.
std::vector<signed char> bandSigns(const sheet::Block& dateAndNumber);

// The last row of 凭证表 with anything in columns A to D (2 when there is none).
int lastLineRow(sheet::Worksheet& vouchers);

// Repaints the bands of 凭证表 from row 3 to its last line: a row whose fill in column A is not
// what its voucher's sign asks for gets the band fill or none across A:U, written in runs of
// rows. A fill of another colour in A (a finding mark) is left as it is.
void paintBands(sheet::Worksheet& vouchers);

// Registers "fensexiufu": the bands of the active workbook's 凭证表.
void registerBandMacro(sheet::Application& app);

} // namespace vouchers
