/*
 * Provides the shared steps of the paper procedures, working on the ledger's values held by the
 * run rather than on the ledger sheet. requestYearLedger builds the ledger, ledgerHasLines and
 * sample read run.ledgerValues, and CopySampledLines writes the result into a check table;
 * voucherTest chains them in that order. The skip flags and the last sample live in run.sampling
 * between calls. Missing sheets and refused samplings leave as PaperFailure, to be caught by the
 * caller's caller or above.
 */
#include "audit/papersteps.h"

#include "audit/frame.h"
#include "platform/sheet/model.h"
#include "workbook/ledgers/output.h"

namespace audit::steps {

QString missingTemplateSheet() { return QStringLiteral("底稿模板中缺少工作表“%1”。"); }

sheet::Worksheet& paper(PaperRun& run, const QString& name, const QString& missing) {
    // An empty text means the caller wants the workbook's own lookup; a non-empty one must hold
    // %1, which takes the sheet's name in the failure message.
    if (missing.isEmpty()) return *run.papers->Sheets(name);
    sheet::Worksheet* ws = run.papers ? run.papers->findSheet(name) : nullptr;
    if (!ws) throw PaperFailure(missing.arg(name));
    return *ws;
}

std::vector<sheet::Worksheet*> show(PaperRun& run, const QStringList& names, const QString& missing) {
    std::vector<sheet::Worksheet*> shown;
    for (const QString& n : names) {
        // Sheets are shown as they are found, so when a later name is missing the earlier ones are
        // already visible.
        sheet::Worksheet& ws = paper(run, n, missing);
        ws.setVisible(true);
        shown.push_back(&ws);
    }
    return shown;
}

bool auditYearPasses(PaperRun& run) {
    // The limit is the run's ledger end year, and the message is told here, so callers need only
    // return on false.
    const std::optional<QString> stop = CheckAuditYear(run.auditYear(), run.ledgerEndYear());
    if (stop) run.message(*stop);
    return !stop;
}

void requestYearLedger(PaperRun& run, int row, const YearLedger& how) {
    ledgers::LedgerBuildRequest r = run.yearLedger(row, how.format);
    // Only a mode that was given replaces the one yearLedger put in the request.
    if (how.multiColumnMode) r.multiColumnMode = *how.multiColumnMode;
    if (how.runApplication && !r.application) r.application = run.application;
    run.requestLedger(r);
    switch (how.after) {
    case YearLedger::Switches::AllOn:
        finish(run);
        break;
    // The switches are those of the application that applicationOf finds for the account workbook,
    // which also takes the run's own as a candidate.
    case YearLedger::Switches::AllOnOfWorkbook: {
        sheet::Application& xl = ledgers::applicationOf(run.application, *run.accountWorkbook);
        xl.DisplayAlerts = true;
        xl.ScreenUpdating = true;
        xl.EnableEvents = true;
        break;
    }
    // Alerts and screen updating stay as the build left them.
    case YearLedger::Switches::EventsOn:
        if (run.application) run.application->EnableEvents = true;
        break;
    }
    // Comes last, once the ledger is built and the switches are set, whichever case was taken.
    run.fillCounterAccounts();
}

bool ledgerHasLines(const PaperRun& run) { return LedgerHasLines(run.ledgerValues); }

SampleResult sample(PaperRun& run, int threshold, std::optional<Skip> skip) {
    Sampling& s = run.sampling;
    s.g_sampleThreshold = threshold;
    // A given skip replaces both flags, for example credit only gives {1, 0}; without one, flags
    // set earlier on the run still apply to this sampling.
    if (skip) s.g_sampleSkipFlags = {skip->credit ? 1 : 0, skip->debit ? 1 : 0};
    SampleRequest q;
    q.threshold = threshold;
    q.skipCredit = s.g_sampleSkipFlags[0] == 1;
    q.skipDebit = s.g_sampleSkipFlags[1] == 1;
    const SampleResult r = sampleLedgerValues(run.ledgerValues, q, run.random);
    s.g_sampleSkipFlags = {0, 0};   // the flags govern one sampling
    // The flags are already cleared here, so a refusal does not carry them into the next sampling.
    if (r.end == SampleEnd::Stopped) throw PaperFailure(r.stop);
    // An empty or refused sampling keeps the previous lastSample.
    if (r.end == SampleEnd::Sampled) s.lastSample = r.table;
    return r;
}

bool sampleInto(PaperRun& run, int threshold, sheet::Worksheet& table, bool rowFormat, std::optional<Skip> skip) {
    const SampleResult r = sample(run, threshold, skip);
    // On false nothing has been written, and the table keeps its template content.
    if (r.end != SampleEnd::Sampled) return false;
    CopySampledLines(r.table, table, rowFormat);
    return true;
}

bool voucherTest(PaperRun& run, int row, int threshold, sheet::Worksheet& table, const YearLedger& how) {
    requestYearLedger(run, row, how);
    // The && stops at a ledger without lines, so the sampling state is not touched then.
    return ledgerHasLines(run) && sampleInto(run, threshold, table, true);
}

bool moved(const PaperRun& run, int row, layout::BalanceTableColumn c) { return !run.snapshot.amount(row, c).isZero(); }

void copyRow(PaperRun& run, sheet::Worksheet& ws, int at, int row, std::initializer_list<std::pair<int, int>> columns) {
    const sheet::Block& s = run.snapshot.values;
    // Each pair is sheet column, then snapshot column: {3, 5} puts snapshot column 5 into column 3
    // of row `at`. A row or column past the snapshot's end writes an empty cell, which clears any
    // old value.
    for (const auto& [column, snapshotColumn] : columns)
        ws.Cells(at, column).setValue(row <= s.rows() && snapshotColumn <= s.cols() ? s(row, snapshotColumn) : sheet::CellValue());
}

sheet::Worksheet& copyPaperSheet(sheet::Worksheet& source, const QString& name, int lastColumn) {
    sheet::Worksheet& copy = *source.Copy(nullptr, &source);
    copy.setName(name);
    // the frame's index cell sits in row 3 of the right half
    const sheet::Block row3 = copy.RangeOf(copy.Cells(3, 1), copy.Cells(3, lastColumn)).Values();
    const QString caption = QStringLiteral("索引号：");
    for (int c = 1; c <= row3.cols(); ++c)
        if (row3(1, c).isText() && row3(1, c).asText().startsWith(caption)) copy.Cells(3, c).setValue(sheet::CellValue::text(caption + name));
    return copy;
}

LetterRecord letterRecord(const PaperRun& run) {
    const AuditInfo& i = run.info;
    // Positional, in the field order of LetterRecord; swapping two texts would still compile and
    // put them in the wrong lines of the letter.
    return {i.text(afFirmName), i.text(afCutOffDate), i.text(afReplyAddress), i.text(afReplyName), i.text(afReplyPhone)};
}

QString accountsLetterRequest() {
    // Breaks off after 回函请直接寄至, so it reads complete only with an address placed behind it.
    return QStringLiteral("按照中国注册会计师审计准则的要求，应当询证本公司与贵公司的往来账项等事项。下列数据出自本公司账簿记录，如与贵公司记录相符，"
                          "请在本函下端“信息证明无误”处签章证明；如有不符，请在“信息不符”处列明不符项目。如存在与本公司有关的未列入本函的其它项目，"
                          "也请在“信息不符”处列出这些项目的金额及详细资料。回函请直接寄至");
}

void setSwitches(PaperRun& run, bool on) {
    // Without an application the call does nothing, so it can be made on any run.
    if (!run.application) return;
    run.application->DisplayAlerts = on;
    run.application->ScreenUpdating = on;
    run.application->EnableEvents = on;
}

} // namespace audit::steps
