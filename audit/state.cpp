/*
 * Hands out the program's one audit state and hook set.
 */
#include "audit/hooks.h"
#include "audit/state.h"

namespace audit {

AuditState& state() {
    static AuditState s;
    return s;
}

Hooks& hooks() {
    static Hooks h;
    return h;
}

} // namespace audit
