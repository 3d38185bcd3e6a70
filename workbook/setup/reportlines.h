#pragma once
// The report-line reset of 科目设置表 (智能重设报表行次): every level-1 account takes the
// line numbers the preset chart of its accounting system gives an account of the same name,
// else fixed numbers by the words of its name, else none (and the user is told); detail
// accounts under four expense and tax accounts get their lines of the small-enterprise
// format. Run from the options window and, silently, by the import.

#include "platform/sheet/model.h"
#include "platform/ui/core/talk.h"
#include "workbook/setup/cellwrites.h"

#include <QString>
#include <vector>

namespace readers {
class SheetColumns;
}

namespace setup {

// The four line columns of 科目设置表 (V, X, Z, AB) as the reset leaves them, from row 3 to
// the row the walk stopped at.
struct ReportLines {
    std::vector<ColumnEdit> edits;   // V, X, Z, AB
    bool unmatched = false;          // a level-1 account matched nothing: its lines are empty
};

// Decides the lines from 科目设置表 and the preset chart (both read with columns A, B, C, V,
// X, Z, AB). Throws ui::CommandStop when the preset holds a level-1 name twice.
ReportLines decideReportLines(const readers::SheetColumns& chart, const readers::SheetColumns& preset, int systemCode,
                              const QString& presetName);

// Command15_Click of the options window on the attached account set (nullptr: none is open)
// of accounting system `systemCode` (the handler has hidden the window): asks kReportLinesQuestion
// (Yes/No, titled "操作提示!"; No ends it), decides and writes the changed line cells of
// 科目设置表, and tells how it went (OK only, system-modal). The import runs it silently: an
// empty talk, nothing asked or told. A missing
// preset chart or a system other than 0, 10, 20 or 30 is refused with a message naming it;
// nothing is written then. True when the lines were written.
bool resetReportLines(sheet::Workbook* wb, int systemCode, const ui::Talk& talk);

extern const QString kReportLinesQuestion;

} // namespace setup
