#include "import/ui/stagingrun.h"

#include "app/core/attach.h"
#include "platform/ui/core/dialogs.h"

namespace importui {

void copyStagingSheet(import::StagingKind kind) {
    // system-modal: the import window stays on top and would hide an ordinary box, which then
    // blocks the window unseen
    auto tell = [](const QString& text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal); };
    sheet::Workbook* accountSet = app::attachedWorkbook();
    const import::ExportChoice choice = import::chooseExport(app::spreadsheetApplication(), accountSet, [] {
        return ui::GetOpenFileName(QStringLiteral("打开其他财务软件导出的文件"), QString(), QStringLiteral("Excel 工作簿 (*.xlsx *.xlsm)"));
    });
    if (!choice.refusal.isEmpty()) {
        tell(choice.refusal);
        return;
    }
    tell(import::copyExportToStaging({accountSet, choice.book, kind}).message);
}

bool askAuxiliaryPause(const QString& title, const QString& text) {
    return ui::MsgBox(text, ui::vbYesNo | ui::vbDefaultButton2, title) == ui::vbYes;
}

} // namespace importui
