#pragma once
// The hidden template sheets of the ledgers. The ledger builder copies one into 明细账 or
// 数量金额明细账, writes the heading into rows 1-4 and the rows from A6; row 10 is the model
// row whose formats it pastes below row 15.

namespace sheet { class Worksheet; }

namespace tpl {

inline constexpr const char* kDetailLedgerTemplate = "明细账模板";
inline constexpr const char* kQuantityLedgerTemplate = "数量金额明细账模板";

// 明细账模板: A-H the three-column ledger, I-K the child columns of the multi-column
// ledger (removed for the three-column one), L-N spare ruled columns, O for a tip.
void mingxizhangmuban(sheet::Worksheet& ws);
// 数量金额明细账模板: A-D period, day, voucher, summary; quantity, price and amount under
// 借方 (E-G), 贷方 (H-J) and 余额 (L-N), the direction in K.
void shuliangjinemingxizhangmuban(sheet::Worksheet& ws);

} // namespace tpl
