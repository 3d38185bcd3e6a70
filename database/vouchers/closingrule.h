#pragma once
// The voucher rule of a save: which vouchers are profit-and-loss closings (stored with
// 损益结转 = 1 on every line, so that the statements leave them out) and which misuse the
// result account.

#include "common/accountingsystem.h"

#include <QString>
#include <optional>
#include <vector>

namespace dbvouchers {

enum class ClosingRule {
    Ordinary = 0,        // stored as it is
    Closing = 1,         // a profit-and-loss closing: 损益结转 = 1
    ProfitAgainstBalance = 2,   // 本年利润 against asset, liability or cost accounts: refused
    ProfitMixed = 3,     // a closing mixed with balance-sheet accounts: refused
};

struct RuleLine {
    QString name;                    // 科目名称 of the line (column 3)
    std::optional<QString> category; // 科目类别 of its code in 科目设置表, none for an unknown code
};

// The rule of the lines of one voucher under an accounting system. The 本年利润 table holds in
// every system: a line whose name contains 本年利润 is a profit line; against 损益类 lines
// alone the voucher is a closing, against assets, liabilities or costs it is refused (2), and
// both at once are refused too (3); against 权益类 alone (the transfer to 利润分配) it is
// ordinary. Systems 10, 20 and 30 close into accounts of their own: there a voucher whose lines
// are all on that result account (科目名称 containing 非限定性净资产 or 限定性净资产 in system
// 10, 本期盈余 in 20, 本年收益 in 30) or of a profit-and-loss class (损益类, 损益类（限定性）,
// 收入类, 费用类), at least one of each, is a closing as well.
ClosingRule closingRule(const std::vector<RuleLine>& lines, common::AccountingSystem system);

// The refusal texts of rules 2 and 3; empty for the others.
QString closingRuleMessage(ClosingRule rule);

} // namespace dbvouchers
