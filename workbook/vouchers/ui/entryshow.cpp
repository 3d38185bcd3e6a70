/*
 * Fills an EntryShow with the dialogs facade's message boxes; nothing else is set.
 */
#include "workbook/vouchers/ui/entryshow.h"

#include "platform/ui/core/dialogs.h"

namespace vouchers::ui {

EntryShow entryShow() {
    EntryShow show;
    show.talk = ::ui::facadeTalk();
    return show;
}

} // namespace vouchers::ui
