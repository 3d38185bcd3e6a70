#pragma once
// The pages' commands on the account set: a database failure (a locked or damaged file) ends
// the running command with the layer's own message, leaving the page as it was.

#include "platform/db/db.h"
#include "platform/ui/core/errortrap.h"

namespace dbvouchersui {

template <class F>
auto stopOnDatabaseError(F&& f) {
    try {
        return f();
    } catch (const db::Error& e) {
        throw ui::CommandStop(e.message());
    }
}

} // namespace dbvouchersui
