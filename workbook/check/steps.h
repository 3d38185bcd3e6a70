#pragma once
// The registration of every step of this build, run once before the first step is looked up.

namespace check {

void installSteps();

} // namespace check
