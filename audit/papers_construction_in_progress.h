#pragma once
// The construction-in-progress papers ZP to ZP4, from the snapshot alone: the schedule of the
// projects (the sub-accounts of 在建工程) in ZP2, the projects with additions in ZP3 and those
// with transfers out in ZP4.

#include "audit/frame.h"
#include "audit/paperrun.h"

#include <utility>
#include <vector>

namespace audit {

struct ProjectTable {
    QString sheet;
    int column = 0;                                 // the project's movement that lists it; 0 every project
    std::vector<std::pair<int, int>> columns;       // sheet column, snapshot column
    TableGrowth growth;                             // capacity, insertion row, formulas filled down
    int depthColumn = 0;                            // hidden: the 合计 counts depth 1 only
};

// ZP2, ZP3 and ZP4 as data.
const std::vector<ProjectTable>& projectTables();

void fillPapersConstructionInProgress(PaperRun& run);

} // namespace audit
