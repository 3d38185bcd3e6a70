#pragma once
// The papers that list one account with its sub-accounts and sample its ledger: fixed-asset
// disposal (ZR to ZR3), development costs (ZV to ZV3) and long-term prepaid expenses (ZX to
// ZX4), one procedure over three parameter sets.

#include "audit/paperrun.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace audit {

struct AccountListPapers {
    QString key;                                    // the member key the run entered
    QString progress;
    QStringList sheets;                             // unhidden in this order
    QString list;                                   // the list sheet
    int firstRow = 11;
    std::vector<std::pair<int, int>> columns;       // sheet column, snapshot column
    int filledColumn = 7;                           // its row-14 formula filled over inserted rows
    int depthColumn = 9;                            // hidden: the 合计 counts depth 1 only
    int threshold = 200;
    QString checkTable;
};

const AccountListPapers& assetDisposalPapers();
const AccountListPapers& developmentCostPapers();
const AccountListPapers& longTermPrepaidPapers();

void fillAccountListPapers(PaperRun& run, const AccountListPapers& p);

void fillPapersAssetDisposal(PaperRun& run);
void fillPapersDevelopmentCosts(PaperRun& run);
void fillPapersLongTermPrepaid(PaperRun& run);

} // namespace audit
