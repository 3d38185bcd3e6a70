#include "import/ui/runcommands.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/core/hooks.h"
#include "import/messages.h"
#include "import/recognise.h"
#include "import/state.h"
#include "platform/sheet/address.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/form6036.h"
#include "sheetlayout/cells.h"

#include <algorithm>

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

// The heading of a column as the journal shows it: the header row above the first data row,
// or the row above that where the lower cell is empty (a two-row header).
QString headingOf(const sheet::Worksheet& ws, int firstDataRow, int column) {
    for (int r = firstDataRow - 1; r >= std::max(1, firstDataRow - 2); --r) {
        const QString t = layout::cellText(ws.valueAt(r, column)).simplified();
        if (!t.isEmpty()) return t;
    }
    return QString();
}

} // namespace

QString journalColumnsRead(const sheet::Workbook& wb, const import::ImportColumnMap& m) {
    const sheet::Worksheet* ws = wb.findSheet(import::text::kStagedJournalSheet);
    if (!ws) return QString();
    const bool direction = m.jnlDirectionCol > 0;
    // 凭证号 matched twice (凭证字号 and the exact 凭证号) is listed once
    const std::pair<const char*, std::int32_t> fields[] = {
        {"日期", m.jnlDateCol},
        {"年", m.jnlYearCol},
        {"月", m.jnlMonthCol},
        {"日", m.jnlDayCol},
        {"凭证字", m.jnlVoucherTypeCol},
        {"凭证号", m.jnlVoucherNoCol},
        {"凭证号", m.jnlVoucherNumberCol == m.jnlVoucherNoCol ? 0 : m.jnlVoucherNumberCol},
        {"摘要", m.jnlSummaryCol},
        {"科目代码", m.jnlAccountCodeCol},
        {"科目名称", m.jnlAccountNameCol},
        {"借贷方向", m.jnlDirectionCol},
        {direction ? "金额" : "借方金额", m.jnlDebitCol},
        {"贷方金额", direction && m.jnlCreditCol == m.jnlDebitCol ? 0 : m.jnlCreditCol},
    };
    QStringList lines{QStringLiteral("%1的列都已识别（数据从第 %2 行开始）：").arg(import::text::kStagedJournalSheet).arg(m.stagedFirstDataRow)};
    for (const auto& [what, column] : fields) {
        if (column <= 0) continue;
        const QString name = QString::fromUtf8(what);
        if (column >= import::kYearValueFloor) {
            lines << QStringLiteral("%1 → %2（取自表头上方的标题）").arg(name).arg(column);
            continue;
        }
        const QString heading = headingOf(*ws, m.stagedFirstDataRow, column);
        lines << QStringLiteral("%1 → %2 列%3").arg(name, sheet::columnName(column), heading.isEmpty() ? QString() : QStringLiteral("（%1）").arg(heading));
    }
    if (const QString posting = import::postingDateColumn(*ws, m); !posting.isEmpty()) lines << import::text::postingDateUsed(posting);
    return lines.join(QStringLiteral("\r\n"));
}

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
        // what was read, so that a column taken for another is seen before the import
        if (!found.failed) ui::MsgBox(journalColumnsRead(*wb, import::state().g_importColumns), ui::vbOKOnly | ui::vbInformation);
    });
    return found;
}

} // namespace importui
