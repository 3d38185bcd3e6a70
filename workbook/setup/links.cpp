/*
 * Keeps the one shared Links object, created empty on first use.
 */
#include "workbook/setup/links.h"

namespace setup {

Links& links() {
    static Links l;
    return l;
}

} // namespace setup
