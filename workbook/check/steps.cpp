#include "workbook/check/steps.h"

#include "workbook/check/frame.h"

namespace check {

// One line per step of this build; the frame, the runners and the window take up whatever
// is registered here.
void installSteps() {
}

} // namespace check
