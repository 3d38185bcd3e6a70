#include "import/ui/runcommands.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/core/hooks.h"
#include "import/messages.h"
#include "import/recognise.h"
#include "import/state.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/form6036.h"

namespace importui {

namespace {

// The attached account set, or null when none is open (the steps then say so); any other
// failure of the attachment is the command's.
sheet::Workbook* attachForImport() {
    try {
        app::AttachSpreadsheet();
    } catch (const sheet::SheetError&) {
        if (app::state().link.g_workbook) throw;
    }
    return app::state().link.g_workbook;
}

struct PopupHidden {
    ~PopupHidden() { Form6036::hideStep(); }
};

} // namespace

import::RunOutcome startImport(const import::ImportParts& parts) {
    import::RunOutcome outcome;
    app::AppState& as = app::state();
    import::ImportState& own = import::state();
    ui::runCommand([&] {
        PopupHidden popup;
        sheet::Workbook* wb = attachForImport();
        ui::Talk talk = ui::facadeTalk();
        talk.progress = [](const QString& caption) { Form6036::showStep(caption); };
        import::ImportRun run(wb, own.g_importColumns, std::move(talk));
        run.accountingSystem = as.params.g_accountingSystem;
        // what the run left goes back into the state on every way out, an exception too
        struct WriteBack {
            const import::ImportRun& run;
            app::AppState& as;
            import::ImportState& own;
            ~WriteBack() {
                own.g_importColumns = run.columns;
                own.g_importWorkbook = run.importWorkbook;
                as.flags.g_stepFailed = run.failed ? 1 : 0;
            }
        } writeBack{run, as, own};
        outcome = import::runImportSteps(import::importSteps(parts), run);
        if (run.setWritten) {
            // the tidy-up refreshed the chart: the names collected before are stale, and the
            // voucher rows and the system are read again from the set
            as.params.g_dicAccountName.clear();
            ui::tryStep([] { app::AttachSpreadsheet(); });
        }
        // what the chart wrote stays, also when a later step of it stopped the run
        if (run.chart.codeStructure.read) app::keepCodeStructure(run.chart.codeStructure);
        if (run.chart.accounts > 0) as.params.g_accountingSystem = run.chart.accountingSystem;
    });
    // after the popup is gone: the message may be long
    if (outcome.completed) ui::MsgBox(outcome.message, ui::vbOKOnly | ui::vbSystemModal);
    if (app::hooks().showMainWindow) app::hooks().showMainWindow();
    return outcome;
}

import::StagingRecognition testJournalColumns() {
    import::StagingRecognition found;
    app::AppState& as = app::state();
    ui::runCommand([&] {
        sheet::Workbook* wb = attachForImport();
        if (!wb) {
            found = {true, {import::text::noWorkbook()}};
        } else {
            import::state().g_importWorkbook = wb;
            found = import::RecogniseJournalColumns(*wb, import::state().g_importColumns);
        }
        as.flags.g_stepFailed = found.failed ? 1 : 0;
        for (const QString& m : found.messages) ui::MsgBox(m, ui::vbOKOnly | ui::vbSystemModal);
    });
    return found;
}

} // namespace importui
