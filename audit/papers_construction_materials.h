#pragma once
// The construction-materials papers ZQ to ZQ3: the closing balance in ZQ1 and the sampled
// lines of the audit year in the check table ZQ3.

#include "audit/paperrun.h"

namespace audit {

void fillPapersConstructionMaterials(PaperRun& run);

} // namespace audit
