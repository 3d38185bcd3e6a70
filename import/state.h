#pragma once
// The import's own program-wide record, beside the program state: the column map the steps
// hand on from one to the next, and the workbook the import works on. Only the handlers (the
// import window's buttons, the tools) read it; they hand the map to the steps.

#include "import/columnmap.h"

namespace sheet {
class Workbook;
}

namespace import {

struct ImportState {
    ImportColumnMap g_importColumns;
    // The attached account set once the run picked it: every step's sheets are its sheets.
    sheet::Workbook* g_importWorkbook = nullptr;
};

ImportState& state();
// Back to a fresh record (tests).
void resetState();

} // namespace import
