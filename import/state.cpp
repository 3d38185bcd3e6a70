/*
 * Holds the one record the whole program shares, handed out by reference.
 */
#include "import/state.h"

namespace import {

namespace {
ImportState g_state;
}

ImportState& state() { return g_state; }

void resetState() { g_state = ImportState(); }

} // namespace import
