#include "workbook/check/steps.h"

#include "workbook/check/chart.h"
#include "workbook/check/frame.h"

namespace check {

// One line per step of this build; the frame, the runners and the window take up whatever
// is registered here.
void installSteps() {
    registerStep(StepId::ChartCheck, &chartCheck);
    registerStep(StepId::ChartRepair, &chartRepair);
}

} // namespace check
