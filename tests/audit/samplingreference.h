#pragma once
// The sampling as the spreadsheet steps take it, one by one through the sheet layer (filters,
// deletion of visible rows, sorts over formula columns, cut and insert): what the engine's
// one-pass result must equal.

#include "audit/randomsource.h"

namespace sheet {
class Workbook;
}
namespace audit {
struct SampleRequest;
}

namespace audittest {

void referenceSample(sheet::Workbook& wb, const audit::SampleRequest& request, audit::RandomSource& random);

} // namespace audittest
