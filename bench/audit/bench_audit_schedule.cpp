// The sub-account schedule of one paper family on 1,000 sub-accounts: the growth of the
// template table (rows, numbers, formulas filled down), the schedule written with its depths
// and the totals read back after the recalculation (goal: under 0.5 s). No ledger: the
// family's account has no voucher year, so the run stops at the ledger as the ledger would.

#include "audit/papers_schedules.h"
#include "audit/snapshot.h"
#include "platform/sheet/model.h"
#include "templates/audit_papers.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// 科目余额表 of 1122 with `n` sub-accounts, as the balance command lays it out.
sheet::Block balanceRows(int n) {
    sheet::Block b(5 + 1 + n, layout::btColumnCount);
    b(6, 1) = sheet::CellValue::text(QStringLiteral("1122"));
    b(6, 2) = sheet::CellValue::text(QStringLiteral("应收账款"));
    b(6, layout::btClosingDebit) = sheet::CellValue::number(n * (n + 1) / 2.0);
    for (int k = 1; k <= n; ++k) {
        b(6 + k, 1) = sheet::CellValue::text(QStringLiteral("1122%1").arg(k, 4, 10, QLatin1Char('0')));
        b(6 + k, 2) = sheet::CellValue::text(QStringLiteral("单位%1").arg(k));
        b(6 + k, layout::btOpeningDebit) = sheet::CellValue::number(k);
        b(6 + k, layout::btClosingDebit) = sheet::CellValue::number(k);
    }
    return b;
}

void BM_ScheduleOfThousandSubAccounts(benchmark::State& st) {
    QTemporaryDir folder;
    const QString papersPath = tpl::writeAuditTemplates(folder.path()).first();
    sheet::Application app;
    sheet::Workbook* book = app.Add();
    sheet::Worksheet& balance = *book->addSheet(QStringLiteral("科目余额表"));
    const sheet::Block rows = balanceRows(1000);
    balance.RangeOf(balance.Cells(1, 1), balance.Cells(rows.rows(), rows.cols())).setValues(rows);
    const audit::BalanceSnapshot snapshot = audit::readBalanceSnapshot(balance);
    double total = 0;
    for (auto _ : st) {
        st.PauseTiming();
        sheet::Workbook* papers = app.Open(papersPath);
        audit::PaperRun run;
        run.application = &app;
        run.accountWorkbook = book;
        run.papers = papers;
        run.snapshot = snapshot;
        run.accountRow.Add(QStringLiteral("应收账款"), 6);
        run.buildLedger = [](sheet::Workbook&, const ledgers::LedgerBuildRequest&) {
            ledgers::LedgerBuild b;
            b.stop = ui::Stop{QString(), 0};
            return b;
        };
        st.ResumeTiming();
        try {
            audit::fillPapersAccountsReceivable(run);
        } catch (const audit::PaperFailure&) {
        }
        st.PauseTiming();
        total = papers->Sheets(QStringLiteral("ZD1"))->Cells(12, 2).Value().asNumber();
        papers->Close(false);
        st.ResumeTiming();
    }
    st.counters["total"] = total;
}

} // namespace

BENCHMARK(BM_ScheduleOfThousandSubAccounts)->Unit(benchmark::kMillisecond)->Iterations(5);
