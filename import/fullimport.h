#pragma once
// The parts of 开始导入 joined into one step table: the tidying, the preparation and the code
// normalisation of 余额表导入用 as steps, and the chart built from the staged table and
// written. Every question (the preparation's pause too) goes to the run's Talk; the window and
// booktool differ only in how they answer it and where the draws for new journal codes come from.

#include "import/chartphase.h"
#include "import/run.h"

#include <QString>
#include <functional>
#include <vector>

namespace import {

// The chart phase's builder: the staged rows built with the full import's rules, checked,
// then written. The preparation's 是 marks are for the user's review only: a marked row with
// a numeric code is an account like any other.
ChartWritten importStagedChart(const ChartPhaseRequest& request);

struct FullImportOptions {
    // Numbers in [0, 1) for new journal codes; empty: seeded once from the clock.
    std::function<double()> random01;
    // The account set's commands run after 凭证表 is written, in order; the first fault ends the run.
    std::vector<TidyCommand> tidyUp;
};

// The step parts of the whole import.
ImportParts fullImportParts(const FullImportOptions& options);

} // namespace import
