#pragma once
// dbtool balance-time FILE YEAR MONTH: milliseconds of the reference scan of 凭证表 and of the
// balance engine run as the balance page runs it (item rows on), each on a connection of its
// own, and the page fill's.

#include <QStringList>

namespace dbtool {

// The exit code, or -1 when the arguments name no such command.
int balanceTimeCommand(const QStringList& args);

} // namespace dbtool
