#pragma once
// The parts of 开始导入 joined into one step table: the tidying, the preparation and the code
// normalisation of 余额表导入用 as steps, and the chart built from the staged table and
// written. The window and booktool differ only in how the preparation's pause is answered and
// where the draws for new journal codes come from.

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
    // The preparation's pause question; true to go on.
    std::function<bool(const QString& title, const QString& text)> askToContinue;
    // Numbers in [0, 1) for new journal codes; empty: seeded once from the clock.
    std::function<double()> random01;
    // The account set's commands run after 凭证表 is written, in order; the first fault ends the run.
    std::vector<TidyCommand> tidyUp;
};

// The step parts of the whole import.
ImportParts fullImportParts(const FullImportOptions& options);

} // namespace import
