#pragma once
// The asset papers centred on a schedule of the family's sub-accounts: accounts receivable
// (with its confirmation letter), prepayments and other receivables in the current-asset run,
// long-term equity investments and deferred tax assets in the non-current one. One routine
// serves all five from their row of the member table.

#include "audit/frame.h"
#include "audit/paperrun.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace audit {

struct ScheduleMember {
    QString key;                         // the family word the run entered the row under
    QString progress;
    QStringList sheets;                  // made visible, in order
    QString schedule;                    // sheet 2
    int firstRow = 0;
    std::vector<ScheduleColumn> columns;
    TableGrowth growth;                  // capacity, insertion row, numbering, formula cells
    QString ownName;                     // written instead of the snapshot's name when n = 0
    QString summary;                     // sheet 1: B12, B13 from the 合计 row; empty: none
    int totalColumn = 0;                 // the 合计 row's 期末审定数; the next one is 未经函证确认金额
    bool letter = false;                 // ZD3
    bool testsAuditYear = false;
    int threshold = 0;
    QString checkTable;
    bool skipsFailuresAfterSampling = false;
    int depthColumn = 0;                 // the hidden column the 合计 row reads
};

// The five rows of the member table, in the order above.
const std::vector<ScheduleMember>& scheduleMembers();
const ScheduleMember& scheduleMember(const QString& key);

void fillScheduleMember(PaperRun& run, const ScheduleMember& member);

void fillPapersAccountsReceivable(PaperRun& run);
void fillPapersPrepayments(PaperRun& run);
void fillPapersOtherReceivables(PaperRun& run);
void fillPapersLongTermInvestments(PaperRun& run);
void fillPapersDeferredTaxAssets(PaperRun& run);

} // namespace audit
