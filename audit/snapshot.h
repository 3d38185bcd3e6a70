#pragma once
// The snapshot of 科目余额表 a paper run works on, and the papers' header stamped from the
// project record.

#include "audit/paperrun.h"

namespace audit {

inline const QString kBalanceSheetName = QStringLiteral("科目余额表");

// The used range of `sheet` in one read; the row count is the number of used rows, moved up to
// the last row from there down to row 10 whose code cell is not the empty text (the total row
// has none). Codes of rows 6 to the count are trimmed of ordinary blanks and stored back as
// text; the level-1 names are joined into paperAccounts.
BalanceSnapshot readBalanceSnapshot(const sheet::Worksheet& sheet);

// The firm's name into A1 of every sheet whose A1 contains 会计师事务所 (hidden sheets too),
// wrapped onto more lines when it is wider than its line, then the record into the cover BI (B5, B6 the unit, B7, D6, D7, F6, F7, B10, D10). Throws
// when the papers have no BI.
void StampPapersHeader(sheet::Workbook& papers, const AuditInfo& info, const QString& unitName);

} // namespace audit
