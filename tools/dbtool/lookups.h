#pragma once
// dbtool's look-ups of voucher entry, on the same queries as the entry page's windows:
//   dbtool accounts FILE TEXT            what the account list shows for TEXT: code, full
//                                        name, 末级 or 非末级 (the list's leaf test), and
//                                        the account's kinds (辅助核算 with its category,
//                                        外币 with currency and rate, 数量)
//   dbtool items FILE CATEGORY TEXT      what the item picker Form8005 lists for TEXT in
//                                        CATEGORY (1-9): code, full name, 末级 or 非末级
// Lines are tab-separated; an empty TEXT ("") lists everything.

#include <QStringList>

namespace dbtool {

// args[0] is the command name; the exit code (0 done, 1 failed, 2 wrong arguments), or -1
// when args[0] is neither command.
int lookupCommand(const QStringList& args);

} // namespace dbtool
