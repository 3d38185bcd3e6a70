/*
 * Turns the stored account-code structure into tables, using the default when the setting comes
 * back blank.
 */
#include "workbook/check/structure.h"

#include "accounting/codestructure.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/settingsrows.h"

namespace check {

accounting::CodeStructureTables storedCodeStructure(sheet::Workbook& wb) {
    QString structure;
    ui::tryStep([&] { structure = layout::settings::settingText(wb, layout::settings::CodeStructure).trimmed(); });
    if (structure.isEmpty()) structure = accounting::kDefaultCodeStructure;
    // "42a22" stops the count at 2 and passes on "42"; a 0 or a letter in front passes on an empty
    // string.
    int valid = 0;
    while (valid < structure.size() && structure[valid] >= QLatin1Char('1') && structure[valid] <= QLatin1Char('9')) ++valid;
    return accounting::codeStructureTables(structure.left(valid));
}

} // namespace check
