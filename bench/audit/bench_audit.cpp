// The paper-generation run on a generated account set (2,000 accounts, 200,000 voucher lines,
// system 0) with the 科目余额表 of its year: each family's run with the paper procedures built
// so far (goal: a family with its procedures under 5 s; the run's own part under 0.3 s), the
// equity and expense families at 1,000,000 lines beside, and the expenses' monthly analysis
// alone. "Smoke" runs it on a small book. BalanceRun is the floor beside them: the 科目余额表
// of the same book (goal: a family's run within twice it).
// The creditor schedules: accounts payable's tables on 1,000 creditors (growth, formulas
// filled down, the schedule written), the ledger left out (goal: under 0.5 s).

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "audit/frame.h"
#include "audit/papers_expenses.h"
#include "audit/run.h"
#include "audit/ui/handlers.h"
#include "audit/papers_liabilities.h"
#include "templates/audit_liabilities.h"
#include "workbook/ledgers/counteraccounts.h"
#include "workbook/ledgers/output.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "tools/bookgen/bigbook.h"
#include "workbook/balances/ui/tablecommands.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void attachBook(int accounts, int lines) {
    static int built[2] = {0, 0};
    if (built[0] == accounts && built[1] == lines) return;
    sheet::Application& app = app::spreadsheetApplication();
    while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
    app::resetState();
    bookgen::BigBookOptions o;
    o.system = 0;
    sheet::Workbook* wb = bookgen::openBigBook(app, accounts, lines, 2025, o);
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    ledgers::registerCounterAccountProcedure(app);
    app::AppState& st = app::state();
    st.period.g_reportYear = 2025;
    st.period.g_reportStartMonth = 1;
    st.period.g_reportEndMonth = 12;
    ui::ScriptedAnswerer answers;
    balances::runAccountBalanceTable(st);
    built[0] = accounts;
    built[1] = lines;
}

audit::AuditInfo record() {
    audit::AuditInfo info;
    for (int f = 0; f < audit::afFieldCount; ++f) info.fields[std::size_t(f)] = vb::Variant(QStringLiteral("2025年12月31日"));
    return info;
}

// `only`: the member keys whose procedures run (all when empty).
void runFamily(benchmark::State& st, const QString& id, int accounts, int lines, const QStringList& only = {}) {
    attachBook(accounts, lines);
    QTemporaryDir folder;
    audit::Family family = *audit::familyById(id);
    if (!only.isEmpty())
        for (audit::Member& m : family.members)
            if (!only.contains(m.key)) m.procedure = {};
    audit::RunRequest q;
    q.family = &family;
    q.ledger = auditui::ledgerBase(app::state());
    q.seed = 7;
    q.application = &app::spreadsheetApplication();
    q.accountWorkbook = app::state().link.g_workbook;
    q.info = record();
    q.unitName = QStringLiteral("甲公司");
    q.programFolder = folder.path();
    q.ledger = auditui::ledgerBase(app::state());
    q.levelTwoLength = auditui::levelTwoLength(app::state());
    q.seed = 7;
    q.talk.show = [&](const QString& t, int, const QString&) {
        st.SkipWithError(t.toUtf8().constData());
        return int(ui::vbOK);
    };
    int rows = 0;
    for (auto _ : st) {
        audit::RunOutcome o = audit::generatePapers(q);
        if (!o.completed) {
            st.SkipWithError(o.message.toUtf8().constData());
            return;
        }
        rows = o.run.snapshot.rowCount;
        st.PauseTiming();
        o.papers->Close(false);
        st.ResumeTiming();
    }
    st.counters["rows"] = rows;
}

// The floor of a family's run: the 科目余额表 of the same book, the run every family starts from.
void balanceRun(benchmark::State& st, int lines) {
    attachBook(2000, lines);
    ui::ScriptedAnswerer answers;
    for (auto _ : st)
        if (!balances::runAccountBalanceTable(app::state())) {
            st.SkipWithError("no 科目余额表");
            return;
        }
}
void BM_BalanceRun(benchmark::State& st) { balanceRun(st, 200000); }
void BM_BalanceRunMillion(benchmark::State& st) { balanceRun(st, 1000000); }

void BM_CurrentAssets(benchmark::State& st) { runFamily(st, QStringLiteral("01"), 2000, 200000); }
void BM_NonCurrentAssets(benchmark::State& st) { runFamily(st, QStringLiteral("02"), 2000, 200000); }
void BM_CurrentLiabilities(benchmark::State& st) { runFamily(st, QStringLiteral("03"), 2000, 200000); }
void BM_Equity(benchmark::State& st) { runFamily(st, QStringLiteral("04"), 2000, 200000); }
void BM_OtherProfitAndLoss(benchmark::State& st) { runFamily(st, QStringLiteral("06"), 2000, 200000); }
void BM_CurrentAssetsMillion(benchmark::State& st) { runFamily(st, QStringLiteral("01"), 2000, 1000000); }
void BM_NonCurrentAssetsMillion(benchmark::State& st) { runFamily(st, QStringLiteral("02"), 2000, 1000000); }
// The fixed-asset papers alone: the additions and disposals samples and the depreciation step
// with its two ledgers, the cost lines appended below the depreciation's.
void BM_FixedAssetPapers(benchmark::State& st) { runFamily(st, QStringLiteral("02"), 2000, 200000, {QStringLiteral("固定资产")}); }
void BM_CurrentLiabilitiesMillion(benchmark::State& st) { runFamily(st, QStringLiteral("03"), 2000, 1000000); }
void BM_SmokeRun(benchmark::State& st) { runFamily(st, QStringLiteral("02"), 50, 2000); }
void BM_EquityMillion(benchmark::State& st) { runFamily(st, QStringLiteral("04"), 2000, 1000000); }
void BM_OtherProfitAndLossMillion(benchmark::State& st) { runFamily(st, QStringLiteral("06"), 2000, 1000000); }

// The month-by-month analysis of 管理费用 once its multi-column ledger is built (goal: under 0.2 s).
void BM_MonthlyAnalysis(benchmark::State& st) {
    attachBook(2000, 200000);
    app::AppState& as = app::state();
    const ledgers::LedgerBuildRequest base = auditui::ledgerBase(as);
    audit::AuditLedgerRequest q;
    q.code = QStringLiteral("5602");
    q.name = QStringLiteral("管理费用");
    q.auditYear = 2025;
    q.format = ledgers::MultiColumn;
    q.firstLevelLength = base.firstLevelLength;
    q.nextLevelDigits = base.nextLevelDigits;
    q.unitName = base.unitName;
    q.firstVoucherYear = base.firstVoucherYear;
    q.lastVoucherYear = base.lastVoucherYear;
    q.lastVoucherMonth = base.lastVoucherMonth;
    q.application = &app::spreadsheetApplication();
    if (!audit::RequestAuditLedger(*as.link.g_workbook, q).written) {
        st.SkipWithError("no ledger of 5602");
        return;
    }
    sheet::Worksheet& ledger = *as.link.g_workbook->findSheet(ledgers::kDetailSheet);
    std::size_t keys = 0;
    for (auto _ : st) keys = std::size_t(audit::monthlyAmounts(ledger).size());
    st.counters["keys"] = double(keys);
    st.counters["ledgerRows"] = ledger.UsedRange().area().r2;
}

void BM_CreditorSchedules(benchmark::State& st) {
    constexpr int creditors = 1000;
    sheet::Application app;
    sheet::Workbook* book = app.Add();
    audit::PaperRun run;
    run.application = &app;
    run.accountWorkbook = book;
    run.snapshot.values = sheet::Block(creditors + 6, layout::btColumnCount);
    run.snapshot.rowCount = creditors + 6;
    for (int k = 0; k <= creditors; ++k) {
        const int r = 6 + k;
        run.snapshot.values(r, layout::btKey) = sheet::CellValue::text(k ? QStringLiteral("2202%1").arg(k, 4, 10, QLatin1Char('0')) : QStringLiteral("2202"));
        run.snapshot.values(r, layout::btName) = sheet::CellValue::text(QStringLiteral("供应商%1").arg(k));
        for (int c = layout::btOpeningCredit; c <= layout::btClosingCredit; c += 2) run.snapshot.values(r, c) = sheet::CellValue::number(100.5 * k + c);
    }
    run.accountRow.Item(QStringLiteral("应付账款")) = 6;
    // an empty ledger: the schedules alone are timed
    run.buildLedger = [](sheet::Workbook& wb, const ledgers::LedgerBuildRequest&) {
        if (sheet::Worksheet* old = wb.findSheet(ledgers::kDetailSheet)) wb.deleteSheet(old);
        wb.addSheet(ledgers::kDetailSheet);
        ledgers::LedgerBuild b;
        b.written = true;
        return b;
    };
    for (auto _ : st) {
        st.PauseTiming();
        sheet::Workbook* papers = app.Add();
        for (const tpl::PaperSheet& p : tpl::liabilityPapers())
            if (p.index.startsWith(QStringLiteral("FD"))) p.make(*papers->addSheet(p.index, nullptr, papers->Sheets(papers->SheetCount())));
        run.papers = papers;
        st.ResumeTiming();
        audit::fillPapersAccountsPayable(run);
        st.PauseTiming();
        papers->Close(false);
        st.ResumeTiming();
    }
    st.counters["creditors"] = creditors;
}
// The run with the inventory papers only: every inventory account's ledger and sample, the cost tables, the save.
void BM_Inventory(benchmark::State& st) { runFamily(st, QStringLiteral("01"), 2000, 200000, {QStringLiteral("存货")}); }
void BM_InventoryMillion(benchmark::State& st) { runFamily(st, QStringLiteral("01"), 2000, 1000000, {QStringLiteral("存货")}); }
void BM_SmokeInventory(benchmark::State& st) { runFamily(st, QStringLiteral("01"), 50, 2000, {QStringLiteral("存货")}); }

} // namespace

BENCHMARK(BM_BalanceRun)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CurrentAssets)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NonCurrentAssets)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CurrentLiabilities)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Equity)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OtherProfitAndLoss)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BalanceRunMillion)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CurrentAssetsMillion)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NonCurrentAssetsMillion)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FixedAssetPapers)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CurrentLiabilitiesMillion)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CreditorSchedules)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SmokeRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthlyAnalysis)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EquityMillion)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OtherProfitAndLossMillion)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Inventory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InventoryMillion)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SmokeInventory)->Unit(benchmark::kMillisecond);
