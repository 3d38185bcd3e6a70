#pragma once
// Shared by the VB layer's tests.

#include "platform/vb/vb.h"

namespace vbtest {

// The VB error number `f` raises, or 0 when it raises none.
template <class F>
int errorOf(F&& f) {
    try {
        f();
    } catch (const vb::VbError& e) {
        return e.number();
    }
    return 0;
}

} // namespace vbtest
