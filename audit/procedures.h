#pragma once
// The paper procedures that are built, by the names the families' member table gives them.
// Each paper's source file declares its procedure in its own header; this table joins them.

#include "audit/families.h"

namespace audit {

// The procedure named `procedureName` ("FillPapersCash" …); empty when none is built.
PaperProcedure builtProcedure(const QString& procedureName);

} // namespace audit
