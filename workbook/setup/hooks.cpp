/*
 * Keeps the one shared Hooks object, created empty on first use.
 */
#include "workbook/setup/hooks.h"

namespace setup {

Hooks& hooks() {
    static Hooks h;
    return h;
}

} // namespace setup
