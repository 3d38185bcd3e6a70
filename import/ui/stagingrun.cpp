#include "import/ui/stagingrun.h"

#include "app/core/attach.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace importui {

void copyStagingSheet(import::StagingKind kind) {
    // The export opened and closed in between takes the activation with it; the message goes
    // over the window whose button asked (the import window, which stays on top and would
    // otherwise hide the box and be blocked by it unseen), and system-modal as the others.
    const QPointer<QWidget> asking = QApplication::activeWindow();
    auto tell = [&asking](const QString& text) {
        if (asking && asking->isVisible()) ui::bringWindowToFront(asking);
        ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal);
    };
    sheet::Workbook* accountSet = app::attachedWorkbook();
    const import::ExportChoice choice = import::chooseExport(app::spreadsheetApplication(), accountSet, [] {
        return ui::GetOpenFileName(QStringLiteral("打开其他财务软件导出的文件"), QString(), QStringLiteral("Excel 工作簿 (*.xlsx *.xlsm)"));
    });
    if (choice.cancelled) return;
    if (!choice.refusal.isEmpty()) {
        tell(choice.refusal);
        return;
    }
    tell(import::copyExportToStaging({accountSet, choice.book, kind, choice.opened}).message);
}

} // namespace importui
