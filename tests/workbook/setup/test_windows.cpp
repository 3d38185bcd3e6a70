// The setup windows driven as the user does.
#include "tests/workbook/setup/fixture.h"

namespace {
} // namespace
