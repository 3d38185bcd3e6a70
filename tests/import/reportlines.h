#pragma once
// The tidy-up's report lines alone, for runs that leave its other commands out: the data check
// the import ends with refuses a level-1 account without them.

#include "import/run.h"
#include "import/tidyup.h"

#include <vector>

namespace importtest {

inline std::vector<import::TidyCommand> reportLinesAlone() {
    for (const import::TidyCommand& c : import::importTidyUp())
        if (c.name == QStringLiteral("ResetReportLines")) return {c};
    return {};
}

} // namespace importtest
