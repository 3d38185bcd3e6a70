#pragma once
// The reference the engine's speed is measured against: one plain scan of 凭证表 in the table's
// order summing both amounts by code, item, year and month (the grouping in a temporary
// b-tree, as the sqlite3 shell runs the query with NOT INDEXED), as dbtool balance-time and the
// benchmark run it.

#include <QtGlobal>

namespace db {
class Connection;
}

namespace dbbooks {

// Runs the scan and returns the number of groups it gave.
qint64 referenceScan(db::Connection& connection);

} // namespace dbbooks
