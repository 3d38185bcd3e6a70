#pragma once
// The entry page's database reads end the command with the database's own message.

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
