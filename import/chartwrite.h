#pragma once
// The imported chart written into the account set: the code structure (C65) and, for a
// village collective, the system code (C53, C54); 科目设置表 from row 3 in one block with
// nothing of an older chart left below it; its outline, fills, late headers and indents;
// the format repair of 科目设置表 run as an importer runs it; and the account list. The
// chart must have been checked in full (buildChart) before: this is the writing half.

#include "accounting/codestructure.h"
#include "import/chart.h"
#include "platform/ui/core/talk.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace sheet {
class Workbook;
}

namespace import {

// 科目设置表 rows below a chart are deleted down to this row at least.
constexpr int kChartClearedTo = 54000;

struct ChartWriteRequest {
    sheet::Workbook* workbook = nullptr;        // the account set
    const std::vector<ChartEntry>* entries = nullptr;
    QString structure;                          // ChartResult::structure
    bool village = false;                       // 30 goes into C53 and C54
    int accountingSystem = 0;                   // the set's code before the import
    // The step under way as a progress caption; the format repair's notices (OK, system-modal).
    ui::Talk talk;
};

struct ChartWriteResult {
    int accounts = 0;
    int accountingSystem = 0;                   // after the write (30 for a village collective)
    accounting::CodeStructure codeStructure;    // as reloaded from C65: the caller keeps it
    int listRows = 0;                           // rows of the account list
    QStringList skipped;                        // format steps that failed and were skipped
    QString stop;                               // a step reported a fault: the run ends here
    bool ok() const { return stop.isEmpty(); }
};

ChartWriteResult writeImportedChart(const ChartWriteRequest& request);

// Runs the format repair of 科目设置表 (格式修复1) as an importer: no question, no closing
// message; its notices go to `talk` (OK, system-modal). Empty when it ran through; else what it
// reported, naming the step.
QString runChartRepair(sheet::Workbook& wb, int accountingSystem, const accounting::CodeStructure& structure,
                       const ui::Talk& talk = {});

} // namespace import
