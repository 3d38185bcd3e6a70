#include "workbook/vouchers/ui/entryshow.h"

#include "platform/ui/core/dialogs.h"

namespace vouchers::ui {

EntryShow entryShow() {
    EntryShow show;
    show.refuse = ::ui::tellBox(::ui::vbExclamation);
    show.scanHint = [] { ::ui::MsgBox(scanHintText(), ::ui::vbInformation); };
    show.inform = ::ui::tellBox(::ui::vbInformation);
    show.backupFailed = ::ui::tellBox(::ui::vbExclamation);
    return show;
}

} // namespace vouchers::ui
