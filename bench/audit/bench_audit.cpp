// The paper-generation run on a generated account set (2,000 accounts, 200,000 voucher lines,
// system 0) with the 科目余额表 of its year: the run's own part (fetch of the template, open,
// snapshot, stamp, scan, end steps) of each family, no paper procedure built in yet (goal:
// under 0.3 s; a family with its procedures under 5 s). "Smoke" runs it on a small book.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "audit/run.h"
#include "audit/ui/handlers.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "tools/bookgen/bigbook.h"
#include "workbook/balances/ui/tablecommands.h"

#include <QGuiApplication>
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

void runFamily(benchmark::State& st, const QString& id, int accounts, int lines, const QString& onlyMember = QString()) {
    attachBook(accounts, lines);
    QTemporaryDir folder;
    audit::RunRequest q;
    audit::Family family = *audit::familyById(id);
    if (!onlyMember.isEmpty())
        for (audit::Member& m : family.members)
            if (m.key != onlyMember) m.procedure = {};
    q.family = &family;
    q.ledger = auditui::ledgerBase(app::state());
    q.seed = 1;
    q.application = &app::spreadsheetApplication();
    q.accountWorkbook = app::state().link.g_workbook;
    q.info = record();
    q.unitName = QStringLiteral("甲公司");
    q.programFolder = folder.path();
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

void BM_CurrentAssets(benchmark::State& st) { runFamily(st, QStringLiteral("01"), 2000, 200000); }
void BM_NonCurrentAssets(benchmark::State& st) { runFamily(st, QStringLiteral("02"), 2000, 200000); }
void BM_CurrentLiabilities(benchmark::State& st) { runFamily(st, QStringLiteral("03"), 2000, 200000); }
void BM_Equity(benchmark::State& st) { runFamily(st, QStringLiteral("04"), 2000, 200000); }
void BM_OtherProfitAndLoss(benchmark::State& st) { runFamily(st, QStringLiteral("06"), 2000, 200000); }
void BM_CurrentAssetsMillion(benchmark::State& st) { runFamily(st, QStringLiteral("01"), 2000, 1000000); }
void BM_SmokeRun(benchmark::State& st) { runFamily(st, QStringLiteral("02"), 50, 2000); }
// The run with the inventory papers only: every inventory account's ledger and sample, the cost tables, the save.
void BM_Inventory(benchmark::State& st) { runFamily(st, QStringLiteral("01"), 2000, 200000, QStringLiteral("存货")); }
void BM_InventoryMillion(benchmark::State& st) { runFamily(st, QStringLiteral("01"), 2000, 1000000, QStringLiteral("存货")); }
void BM_SmokeInventory(benchmark::State& st) { runFamily(st, QStringLiteral("01"), 50, 2000, QStringLiteral("存货")); }

} // namespace

BENCHMARK(BM_CurrentAssets)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NonCurrentAssets)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CurrentLiabilities)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Equity)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OtherProfitAndLoss)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CurrentAssetsMillion)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SmokeRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inventory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InventoryMillion)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SmokeInventory)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QGuiApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
