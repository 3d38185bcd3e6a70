/*
 * Holds the one Hooks instance, created with its hooks empty on the first call.
 */
#include "service/hooks.h"

namespace service {

Hooks& hooks() {
    static Hooks h;
    return h;
}

} // namespace service
