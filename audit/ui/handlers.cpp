/*
 * Runs the audit window's paper and sampling commands against the program state, without widgets
 * of its own. Each command copies state into a request, passes it to the audit code, shows any
 * resulting message and stores what later commands need. The commands are linked by the sampling
 * threshold and side flags in the audit state: a family run that reached its papers replaces them,
 * the sampling paper only reads them, and the plain sampling reads them and then clears the flags.
 * The order in which a user presses the buttons therefore affects the result.
 */
#include "audit/ui/handlers.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "audit/hooks.h"
#include "audit/state.h"
#include "platform/sys/paths.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/settingsrows.h"

namespace auditui {

namespace {

constexpr int kMessage = ui::vbOKOnly | ui::vbSystemModal;

// What a run's procedures left as the ledger options: the next ledger of the panel starts from them.
void keepLedgerOptions(app::LedgerRequest& o, const ledgers::LedgerBuildRequest& r) {
    o.g_ledgerStartYear = r.startYear;
    o.g_ledgerEndYear = r.endYear;
    o.g_ledgerFormat = r.format;
    o.g_multiColumnMode = r.multiColumnMode;
    o.g_auxMode = r.auxMode;
    o.g_auxCategory = r.auxCategory;
    // Unlike the options above, the auxiliary item and the requested mark are reset, not carried
    // over, so no earlier choice or pending request reaches the next ledger.
    o.g_auxItemCode = 0;
    o.g_auxItemName.clear();
    o.g_ledgerRequested = 0;
}

} // namespace

// Fills in only what the account set determines. The account and the ledger years are not set here
// and remain for the code that uses the request.
ledgers::LedgerBuildRequest ledgerBase(const app::AppState& as) {
    ledgers::LedgerBuildRequest r;
    r.requested = true;
    r.format = ledgers::ThreeColumn;
    r.auxMode = 1;
    // The keys are code lengths in ascending order, so the first is the top level's: keys 4, 6, 8
    // give 4. The same 4 is used when no code structure is loaded.
    r.firstLevelLength = as.params.g_dicLevelDigits.isEmpty() ? 4 : as.params.g_dicLevelDigits.firstKey();
    r.nextLevelDigits = as.params.g_dicNextLevelDigits;
    r.unitName = as.params.g_unitName;
    r.firstVoucherYear = as.link.g_firstVoucherYear;
    r.lastVoucherYear = as.link.g_lastVoucherYear;
    r.lastVoucherMonth = as.link.g_lastVoucherMonth;
    r.application = &app::spreadsheetApplication();
    return r;
}

int levelTwoLength(const app::AppState& as) {
    // the level tables are keyed by the length a level's codes end at
    const QList<int> lengths = as.params.g_dicLevelDigits.keys();
    // With keys 4, 7, 10 this gives 7; with a single level or none it falls back to 6.
    return lengths.size() >= 2 ? lengths[1] : 6;
}

audit::SampleResult sampleCurrentLedger(app::AppState& as, std::optional<std::uint64_t> seed) {
    audit::Sampling& s = audit::state().sampling;
    // Without a workbook this returns an empty result silently and leaves the side flags set,
    // whereas writeSamplingPaper shows a message in that case.
    if (!as.link.g_workbook) return {};
    audit::SampleRequest request;
    request.threshold = s.g_sampleThreshold;
    // Slot 0 leaves out the credit side and slot 1 the debit side, and only the value 1 counts as
    // set. Flags {1, 0} thus sample debits alone.
    request.skipCredit = s.g_sampleSkipFlags[0] == 1;
    request.skipDebit = s.g_sampleSkipFlags[1] == 1;
    audit::RandomSource random = seed ? audit::RandomSource(*seed) : audit::RandomSource::fromClock();
    const audit::SampleResult result = audit::SampleVouchers(*as.link.g_workbook, request, random);
    // Cleared after the request has taken its copy, and also when the sampling was stopped, so the
    // next sampling covers both sides unless a paper sets the flags again.
    s.g_sampleSkipFlags = {0, 0};
    // A run that yields no sheet keeps the previously sampled one on record.
    if (result.sheet) s.g_sampleSheet = result.sheet;
    if (result.end == audit::SampleEnd::Stopped) {
        ui::MsgBox(result.stop, kMessage);
    } else if (result.sheet && app::hooks().raiseWorkbookWindow) {
        // the table where the user reads it
        result.sheet->Activate();
        app::hooks().raiseWorkbookWindow(as.link.g_workbook);
    }
    return result;
}

QString noWorkbookMessage() { return QStringLiteral("凭证抽查只用于 Excel 账套：当前没有打开 Excel 账套文件。"); }

audit::SamplingPaperResult writeSamplingPaper(app::AppState& as, const PaperEdges& edges) {
    const audit::Sampling& s = audit::state().sampling;
    if (!as.link.g_workbook) {
        ui::MsgBox(noWorkbookMessage(), kMessage);
        audit::SamplingPaperResult none;
        none.end = audit::PaperEnd::Stopped;
        none.message = noWorkbookMessage();
        return none;
    }
    sheet::Workbook& wb = *as.link.g_workbook;
    audit::SamplingPaperRequest request;
    request.threshold = s.g_sampleThreshold;
    request.skipCredit = s.g_sampleSkipFlags[0] == 1;
    request.skipDebit = s.g_sampleSkipFlags[1] == 1;
    // With no path given, request.save stays unset and the saving is left to the audit code. The
    // lambda holds its own copy of the path, so it does not depend on the lifetime of edges.
    if (!edges.saveAs.isEmpty()) {
        const QString path = edges.saveAs;
        request.save = [path](sheet::Workbook& book) { book.SaveAs(path); };
    }
    audit::RandomSource random = edges.seed ? audit::RandomSource(*edges.seed) : audit::RandomSource::fromClock();
    const audit::SamplingPaperResult result = audit::writeSamplingPaper(wb, request, random);
    // Done before the stop test, so even a stopped run that found the template makes it the active
    // sheet.
    if (result.templateSheet) as.link.g_activeSheet = result.templateSheet;
    if (result.end == audit::PaperEnd::Stopped) {
        ui::MsgBox(result.message, kMessage);
        return result;
    }
    // A failed save does not return early: the paper already exists in the workbook and is still
    // brought to the front.
    if (result.end == audit::PaperEnd::NotSaved) ui::MsgBox(result.message, ui::vbOKOnly | ui::vbExclamation);
    // the paper where the user reads it
    if (result.paper && app::hooks().raiseWorkbookWindow) {
        result.paper->Activate();
        app::hooks().raiseWorkbookWindow(&wb);
    }
    return result;
}

audit::RunOutcome runPaperFamily(app::AppState& as, const audit::Family& family, const RunEdges& edges) {
    audit::AuditState& st = audit::state();
    const audit::Hooks& h = audit::hooks();
    audit::RunRequest q;
    q.family = &family;
    q.application = &app::spreadsheetApplication();
    q.accountWorkbook = as.link.g_workbook;
    q.info = st.g_auditInfo;
    q.unitName = as.params.g_unitName;
    // the set's own name, as the settings sheet holds it now: the project window may have put
    // an earlier engagement's name into the program's
    if (as.link.g_workbook)
        ui::tryStep([&] { q.accountSetUnitName = layout::settings::settingText(*as.link.g_workbook, layout::settings::UnitName); });
    q.programFolder = edges.programFolder.isEmpty() ? sys::programFolder() : edges.programFolder;
    q.ledger = ledgerBase(as);
    q.levelTwoLength = levelTwoLength(as);
    q.seed = edges.seed;
    q.sampling = st.sampling;
    q.showProgress = h.showProgress;
    q.hideProgress = h.hideProgress;
    q.hideWindow = edges.hideWindow;
    q.talk = ui::facadeTalk();
    // Must follow the assignment of the whole talk object, which would otherwise overwrite this
    // progress callback.
    q.talk.progress = h.progressText;
    audit::RunOutcome o = audit::generatePapers(q);
    // Results are kept only for a run that got as far as hiding the window. One that ended earlier
    // leaves the previous snapshot, account rows, sampling values and papers in the state.
    if (o.windowHidden) {
        // what the run left lives until the next run replaces it
        st.snapshot = o.run.snapshot;
        st.g_dicPaperAccountRow = o.run.accountRow;
        st.sampling = o.run.sampling;
        st.g_papersWorkbook = o.papers;
        // A run may finish without having built a ledger; the panel's ledger options then stay
        // untouched.
        if (o.run.lastLedger) keepLedgerOptions(as.ledger, *o.run.lastLedger);
        // a way back whatever happened: the floating button
        if (h.minimisePanel) h.minimisePanel();
        // the papers in front, as the run left them active
        if (o.papers && app::hooks().raiseWorkbookWindow) app::hooks().raiseWorkbookWindow(o.papers);
    }
    // Shown after the papers have been raised, and before the audit window returns, so the user
    // reads the reason first.
    if (!o.message.isEmpty()) ui::MsgBox(o.message, kMessage);
    if (o.showWindowAgain && edges.showWindow) edges.showWindow();
    return o;
}

} // namespace auditui
