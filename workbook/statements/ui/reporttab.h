#pragma once
// The report tab's statement procedures and the context of the year's export and the
// indicator table, made of the program state by the windows and tools that run them, and the
// new workbook shown in its sheet window.

#include "workbook/statements/indicators.h"
#include "workbook/statements/ui/balancesheetrun.h"

namespace app { struct AppState; }
namespace sheet { class Workbook; }

namespace statements {

// The whole account set's statements (no item of the panel's label), run on `as` with the
// period each is asked for as its report period.
StatementProcedures reportTabProcedures(app::AppState& as);
ReportContext reportContext(app::AppState& as);

// Shows a new workbook in its own sheet window when the program has one.
void showNewWorkbook(sheet::Workbook* book);

} // namespace statements
