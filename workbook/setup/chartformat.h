#pragma once
// The look of a freshly copied 科目设置表: the outline nested by code length, the fills of
// level-1 and parent rows, the late headings, the columns each system hides, borders,
// alignment and the opening format, the names indented by level, and a non-profit set's
// second report line taken from the first. The upgrade, the copy of a database account set
// into a workbook and the imports share it.

#include <QString>
#include <functional>

namespace sheet {
class Worksheet;
}

namespace setup {

class StepLog;

struct ChartFormatSteps {
    bool outline = true;     // outline and level fills
    bool look = true;        // headings, hidden columns, borders, alignment, number format
    bool indent = true;      // names indented by level, and system 10's second report line
};

// Formats rows 3..lastRow of the chart; `system` is the workbook's accounting-system code (10
// hides the non-profit columns). Each step runs in `log` under its own name, so a failing one
// is recorded and the next runs; `status` gets each step's status text.
void formatChartSheet(sheet::Worksheet& ws, int lastRow, int system, StepLog& log,
                      const std::function<void(const QString&)>& status = {}, const ChartFormatSteps& steps = {});

} // namespace setup
