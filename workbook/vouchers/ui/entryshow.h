#pragma once
// What voucher typing and the save of an account set leave to be shown, as the program shows
// it: the message boxes of the dialogs facade and today's date. The program's wiring and
// booktool register the procedures with these.

#include "workbook/vouchers/entry.h"

namespace vouchers::ui {

EntryShow entryShow();

} // namespace vouchers::ui
