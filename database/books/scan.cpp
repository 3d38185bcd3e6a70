#include "database/books/scan.h"

#include "database/books/query.h"

namespace dbbooks {

qint64 referenceScan(db::Connection& connection) {
    // NOT INDEXED: left to itself the planner walks the code index and reads the table in its
    // order (three to four times slower); a plain scan reads the table once, as the engine does.
    Query q(connection, QStringLiteral("SELECT 科目代码, 核算项目, 年, 月, SUM(本币借方), SUM(本币贷方) FROM 凭证表 NOT INDEXED "
                                       "GROUP BY 1, 2, 3, 4"));
    qint64 groups = 0;
    while (q.next()) ++groups;
    return groups;
}

} // namespace dbbooks
