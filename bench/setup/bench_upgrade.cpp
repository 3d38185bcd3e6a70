// The upgrade into a fresh template and the copy from an older workbook on a generated
// account set (2,000 accounts, 200,000 voucher lines, small-enterprise template). Goals: the
// upgrade from the open old workbook to the saved new one under 3 s; the copy from an older
// workbook, the current one saved, under 2 s. "Smoke" runs use a small book. The template is
// the installed one (the templates folder beside the program). The old workbook is opened from
// its file as users meet it: every copy runs first after opening, and first_ms is the
// upgrade's first run.

#include "bench/firstrun.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "templates/generator.h"
#include "templates/tablepart.h"
#include "tools/bookgen/bigbook.h"
#include "sheetlayout/layout.h"
#include "workbook/setup/copyolder.h"
#include "workbook/setup/upgrade.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

sheet::Workbook* bigBook(sheet::Application& app, int accounts, int lines) {
    bookgen::BigBookOptions o;
    o.system = 0;
    return bookgen::openBigBook(app, accounts, lines, 2025, o);
}

void runUpgrade(benchmark::State& st, int accounts, int lines) {
    sheet::Application app;
    sheet::Workbook* old = bigBook(app, accounts, lines);
    QTemporaryDir folder;
    ui::ScriptedAnswerer answers;
    int n = 0;
    benchfirst::FirstRun first(st);
    for (auto _ : st) {
        setup::UpgradeOptions o;
        o.programFolder = folder.path();
        o.now = QDateTime(QDate(2025, 1, 1), QTime(0, 0)).addSecs(++n);
        o.saveAs = folder.filePath(QStringLiteral("new%1.xlsm").arg(n));
        o.talk = ui::facadeTalk();
        const setup::UpgradeResult r = setup::upgradeWorkbook(*old, o);
        if (r.outcome != setup::UpgradeResult::Completed) {
            st.SkipWithError(answers.lastMessage().toUtf8().constData());
            break;
        }
        st.PauseTiming();
        first.done();
        app.closeWorkbook(r.newWorkbook);
        st.ResumeTiming();
    }
}

void runCopyOlder(benchmark::State& st, int accounts, int lines) {
    sheet::Application app;
    QTemporaryDir folder;
    ui::ScriptedAnswerer answers;
    int n = 0;
    sheet::Workbook* older = nullptr;
    for (auto _ : st) {
        st.PauseTiming();
        while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
        sheet::Workbook* current = tpl::buildAccountSet(app, 0);
        tpl::setVoucherTable(current->Sheets(layout::kVoucherSheet), tpl::kVoucherTableName, QStringLiteral("A2:U3"));
        older = bigBook(app, accounts, lines);
        st.ResumeTiming();
        const setup::CopyOlderResult r = setup::copyFromOlderWorkbook(*current, *older, ui::facadeTalk());
        if (!r.completed) {
            st.SkipWithError(answers.lastMessage().toUtf8().constData());
            break;
        }
        current->SaveAs(folder.filePath(QStringLiteral("current%1.xlsm").arg(++n)));
    }
}

void BM_UpgradeSmoke(benchmark::State& st) { runUpgrade(st, 50, 400); }
void BM_Upgrade(benchmark::State& st) { runUpgrade(st, 2000, 200000); }
void BM_CopyOlderSmoke(benchmark::State& st) { runCopyOlder(st, 50, 400); }
void BM_CopyOlder(benchmark::State& st) { runCopyOlder(st, 2000, 200000); }

BENCHMARK(BM_UpgradeSmoke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Upgrade)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopyOlderSmoke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyOlder)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
