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
// Column U's rule: two neighbouring lines belong to one voucher when their dates name the same
// month and their voucher numbers are equal. A line without a readable date belongs to no
// voucher of its neighbours.
bool sameVoucher(int month, const sheet::CellValue& number, int monthOther, const sheet::CellValue& numberOther);

// The sign of column U for the lines of a block of columns A and B (block row 1 is the first
// line): +1 for the first voucher, flipping at each line that starts a voucher.
std::vector<signed char> bandSigns(const sheet::Block& dateAndNumber);

// The last row of 凭证表 with anything in columns A to D (2 when there is none).
int lastLineRow(sheet::Worksheet& vouchers);

// Repaints the bands of 凭证表 from row 3 to its last line: a row whose fill in column A is not
// what its voucher's sign asks for gets the band fill or none across A:U, written in runs of
// rows. A fill of another colour in A (a finding mark) is left as it is.
void paintBands(sheet::Worksheet& vouchers);

// Repaints the bands of the vouchers around rows first..last (rows just changed): from the
// first line of the voucher they begin in down to the first voucher below them whose fill
// already differs from the voucher above it, so the rest of the sheet, banded as the
// whole-sheet repaint left it, is not read. The voucher above the rows keeps its fill and
// the ones after it alternate from it.
void paintBandsAround(sheet::Worksheet& vouchers, int first, int last);

// Whether the account-set workbooks keep bands: their macro is there to repaint them.
bool bandsKept(sheet::Application& app);

// Registers "fensexiufu": the bands of the active workbook's 凭证表.
void registerBandMacro(sheet::Application& app);

} // namespace vouchers
