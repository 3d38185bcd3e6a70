#pragma once
// The hidden template sheets of the balance tables. Each is copied into its output sheet
// by the table command, which writes the unit into A3, the period, and the rows from A6;
// row 8 is the pattern whose formats the command copies down past row 24.

namespace sheet { class Worksheet; }

namespace tpl {

// 科目余额表模板: A:J, opening, month, year to date and closing, debit and credit.
void kemuyuebiaomuban(sheet::Worksheet& ws);
// 科目余额表模板02: A:AZ, the opening and four columns for each month.
void kemuyuebiaomuban02(sheet::Worksheet& ws);
// 科目余额表模板03: A:AA, unit, then quantity, unit price and amount in eight groups.
void kemuyuebiaomuban03(sheet::Worksheet& ws);
// 科目汇总表模板: A:D, the month's debit and credit per account.
void kemuhuizongbiaomuban(sheet::Worksheet& ws);

} // namespace tpl
