/*
 * Fills five families of asset papers through one routine driven by a constant member table. For a
 * member it collects the sub-account rows from the snapshot, grows the schedule to hold them,
 * writes them and, where a summary is named, carries the recalculated totals over. The ledger part
 * comes last: the year's ledger is requested, and its sampled lines go into the check table. Each
 * step relies on the one before, since the totals are read from rows just written and the sampling
 * from the ledger just built.
 */
#include "audit/papers_schedules.h"

#include "audit/papersteps.h"
#include "common/amount.h"
#include "platform/ui/core/errortrap.h"

namespace audit {

using namespace layout;
using sheet::CellValue;

namespace {

// The entries are positional and follow the field order of ScheduleMember, so a field inserted in
// the middle of that struct shifts all values after it. Bools and ints convert silently enough
// that the compiler may not object.
std::vector<ScheduleMember> build() {
    std::vector<ScheduleMember> m(5);
    const std::vector<ScheduleColumn> receivable = {{2, btName}, {5, btOpeningDebit}, {6, btYearDebit}, {7, btYearCredit}, {8, btClosingDebit}};
    m[0] = {QStringLiteral("应收账款"), QStringLiteral("正在生成应收账款底稿"),
            {"ZD", "ZD1", "ZD2", "ZD3", "ZD4", "ZD5", "ZD6", "ZD7", "ZD8"}, QStringLiteral("ZD2"), 11,
            {{2, btName}, {3, btOpeningDebit}, {4, btYearDebit}, {5, btYearCredit}, {6, btClosingDebit}},
            {18, 25, true, 15, 10, {11, 12, 13}}, QString(), QStringLiteral("ZD1"), 12, true, false, 150, QStringLiteral("ZD7"), false, 14};
    m[1] = {QStringLiteral("预付款项"), QStringLiteral("正在生成预付款项 底稿"), {"ZE", "ZE1", "ZE2", "ZE3", "ZE4", "ZE5"},
            QStringLiteral("ZE2"), 18, receivable, {18, 25, true, 8, 17, {13, 14, 15}}, QString(), QStringLiteral("ZE1"), 14, false, true,
            150, QStringLiteral("ZE5"), true, 16};
    m[2] = {QStringLiteral("其他应收款"), QStringLiteral("正在生成 其他应收款 底稿"), {"ZH", "ZH1", "ZH2", "ZH3", "ZH4", "ZH5", "ZH6"},
            QStringLiteral("ZH2"), 11, receivable, {18, 25, true, 15, 10, {13, 14, 15}}, QString(), QStringLiteral("ZH1"), 14, false, true,
            150, QStringLiteral("ZH5"), false, 16};
    m[3] = {QStringLiteral("长期股权投资"), QStringLiteral("正在生成长期股权投资底稿"), {"ZM", "ZM1", "ZM2", "ZM3"}, QStringLiteral("ZM2"), 10,
            {{2, btName}, {7, btOpeningDebit}, {8, btYearDebit}, {9, btYearCredit}, {10, btClosingDebit}}, {13, 15, true, 6, 9, {}},
            QStringLiteral("长期股权投资"), QString(), 0, false, false, 200, QStringLiteral("ZM3"), false, 11};
    m[4] = {QStringLiteral("递延所得税资产"), QStringLiteral("正在生成递延所得税资产底稿"), {"ZY", "ZY1", "ZY2", "ZY3", "ZY4"},
            QStringLiteral("ZY2"), 10, {{1, btName}, {2, btOpeningDebit}, {3, btClosingDebit}}, {17, 15, false, 1, 0, {}}, QString(),
            QString(), 0, false, false, 200, QStringLiteral("ZY4"), false, 6};
    return m;
}

// The first 合计 of A25:A2000 wherever the insertions moved it: its two total columns into
// B12 and B13 of the summary, as the recalculated sheet shows them.
void copyTotals(PaperRun& run, sheet::Worksheet& ws, const ScheduleMember& m) {
    constexpr int first = 25, last = 2000;
    // The totals are read back as values, so the papers must be recalculated after the schedule
    // rows were written; otherwise the old results would be copied.
    run.papers->Calculate();
    const sheet::Block a = ws.RangeOf(ws.Cells(first, 1), ws.Cells(last, 1)).Values();
    for (int i = 1; i <= a.rows(); ++i) {
        if (!(a(i, 1).isText() && a(i, 1).asText() == QStringLiteral("合计"))) continue;
        // Turns the block's 1-based index into a sheet row: a 合计 found at i = 6 lies in row 30,
        // and for 应收账款 (total column 12) L30 goes to B12 and M30 to B13.
        const int r = first + i - 1;
        sheet::Worksheet& summary = steps::paper(run, m.summary, steps::missingTemplateSheet());
        for (int k = 0; k < 2; ++k) {
            const CellValue v = ws.Cells(r, m.totalColumn + k).Value();
            // A total cell that holds no number, such as a blank or a text, is carried over as 0.
            const double total = v.isNumber() ? common::Amount::of(v.asNumber()).toDouble() : 0;
            summary.Cells(12 + k, 2).setValue(total);
        }
        // Later 合计 rows are ignored; without one in the range B12 and B13 keep what they held.
        return;
    }
}

void writeCustomerLetter(PaperRun& run) {
    sheet::Worksheet& ws = steps::paper(run, QStringLiteral("ZD3"), steps::missingTemplateSheet());
    const LetterRecord record = steps::letterRecord(run);
    const LetterLines l = composeLetter(record, steps::accountsLetterRequest(), 0);
    const std::pair<const char*, QString> cells[] = {
        {"A6", l.opening}, {"A8", l.address}, {"A9", l.telephone}, {"A10", l.contact}, {"A15", record.cutOffDate}};
    for (const auto& [cell, t] : cells) ws.RangeA1(QString::fromLatin1(cell)).setValue(CellValue::text(t));
}

} // namespace

const std::vector<ScheduleMember>& scheduleMembers() {
    // Built once, on the first call, so references handed out by scheduleMember stay valid for the
    // rest of the run.
    static const std::vector<ScheduleMember> m = build();
    return m;
}

const ScheduleMember& scheduleMember(const QString& key) {
    for (const ScheduleMember& m : scheduleMembers())
        if (m.key == key) return m;
    throw std::out_of_range("schedule member");
}

void fillScheduleMember(PaperRun& run, const ScheduleMember& m) {
    // Declared first so that its destructor runs last, on the early returns below and on a thrown
    // PaperFailure alike.
    const steps::SwitchesOnAtEnd end(run);
    run.say(m.progress);
    steps::show(run, m.sheets, steps::missingTemplateSheet());
    const int f = run.accountRow.value(m.key);
    std::vector<ScheduleRow> rows = scheduleRows(run.snapshot.values, f, run.snapshot.rowCount);
    // Taken before the fallback row is added: n = 0 must still mean "no sub-accounts" further
    // down.
    const int n = int(rows.size());
    sheet::Worksheet& ws = steps::paper(run, m.schedule, steps::missingTemplateSheet());
    TableGrowth growth = m.growth;
    // Numbering is asked for only when the rows outgrow the template: with 18 template rows, 18
    // sub-accounts turn it off and 19 keep it.
    growth.numbered = growth.numbered && n > growth.templateRows;
    GrowTable(ws, growth, n);
    // An account without sub-accounts is shown as a single line of its own snapshot row.
    if (rows.empty()) rows.push_back({f, 1});
    WriteSchedule(ws, run.snapshot.values, rows, m.firstRow, m.columns, m.depthColumn);
    // Must follow WriteSchedule, which fills the same name cell from the snapshot.
    if (n == 0 && !m.ownName.isEmpty()) ws.Cells(m.firstRow, 2).setValue(CellValue::text(m.ownName));
    if (!m.summary.isEmpty()) copyTotals(run, ws, m);
    if (m.letter) writeCustomerLetter(run);
    // Of the five members only 预付款项 and 其他应收款 test the year; the others go straight to the ledger.
    if (m.testsAuditYear && !steps::auditYearPasses(run)) return;
    steps::requestYearLedger(run, f, steps::kRowLedger);
    if (!steps::ledgerHasLines(run)) return;
    if (!m.skipsFailuresAfterSampling) {
        // The check table is looked up as an argument, so a missing one ends the run before any
        // line is sampled.
        steps::sampleInto(run, m.threshold, steps::paper(run, m.checkTable, steps::missingTemplateSheet()), true);
        return;
    }
    // The sampling stays outside tryStep, so a refused sampling still ends the run here.
    const SampleResult sampled = steps::sample(run, m.threshold);
    // from here on a failing step, a missing check table too, is passed over (and logged)
    if (sampled.end == SampleEnd::Sampled)
        ui::tryStep([&] { CopySampledLines(sampled.table, steps::paper(run, m.checkTable, steps::missingTemplateSheet()), true); });
}

// The key must match a member's key exactly, else scheduleMember throws out_of_range.
void fillPapersAccountsReceivable(PaperRun& run) { fillScheduleMember(run, scheduleMember(QStringLiteral("应收账款"))); }
void fillPapersPrepayments(PaperRun& run) { fillScheduleMember(run, scheduleMember(QStringLiteral("预付款项"))); }
void fillPapersOtherReceivables(PaperRun& run) { fillScheduleMember(run, scheduleMember(QStringLiteral("其他应收款"))); }
void fillPapersLongTermInvestments(PaperRun& run) { fillScheduleMember(run, scheduleMember(QStringLiteral("长期股权投资"))); }
void fillPapersDeferredTaxAssets(PaperRun& run) { fillScheduleMember(run, scheduleMember(QStringLiteral("递延所得税资产"))); }

} // namespace audit
