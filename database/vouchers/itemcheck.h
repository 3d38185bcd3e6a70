#pragma once
// The auxiliary items of a database account set as the save and the data check hold a voucher
// line's 核算项目 to them (the rule is accounting/auxitems.h): 项目核算表 in its tree order, the
// accounts that keep items, and the stored lines whose item is none their account keeps; and
// the stored lines whose account the chart does not hold.

#include "accounting/auxitems.h"

#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace dbvouchers {

// 项目核算表 in its tree order.
accounting::AuxItems readAuxItems(db::Connection& connection);
// The accounts of 科目设置表 that keep items: their code (blanks around it aside) to their
// category digit.
QHash<QString, QChar> readAuxAccounts(db::Connection& connection);

// The stored lines whose 核算项目 is no item of their account (an account that keeps none
// included), in voucher order, each named by its voucher and line with what is wrong
// ("2025年3月 凭证 记-5 第 2 行：核算项目“1009”不在项目核算表中，…"); at most `limit`, and
// *total counts them all.
QStringList itemFaultLines(db::Connection& connection, int limit, int* total);

// The stored lines whose 科目代码 names no account of 科目设置表 (an account deleted after its
// lines were saved, a code that is no code, none on a line with an amount): the reports stop on
// them, and the data check names them the same way.
QStringList unknownAccountLines(db::Connection& connection, int limit, int* total);

} // namespace dbvouchers
