// Typing a voucher on a generated book (2,000 accounts, 200,000 voucher lines over two years,
// as dbtool generate writes it, with 5,000 auxiliary items added). Goals, each on its own
// connection as the page runs them: refiltering the account list for one more typed character
// under 20 ms; loading the account dictionary under 20 ms; one cell placement (with its
// proposals) under 5 ms; an item search over the 5,000 items under 20 ms. "Smoke" runs use a
// small book. Linked into bench_dbvouchers, whose main runs them.

#include "app/core/appstate.h"
#include "bench/dbbooks.h"
#include "database/store/schema.h"
#include "database/vouchers/accountlist.h"
#include "database/vouchers/ui/entrypage.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/mdiform7000.h"
#include "database/window/ui/page.h"
#include "database/window/ui/window.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/flexgrid.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <map>

namespace {

using namespace dbvouchers;

// The generated book of that size with `items` auxiliary items of category 5 in three levels
// (10 groups of 10 subgroups of items), made once per size.
QString bookWithItems(int accounts, int lines, int items) {
    static std::map<std::tuple<int, int, int>, QString> made;
    QString& path = made[{accounts, lines, items}];
    if (!path.isEmpty()) return path;
    path = benchdb::copyOf(accounts, lines, 2);
    db::Connection c(path, store::accountSetRequirements());
    db::Transaction t(c);
    const auto add = [&](const QString& code, int level, const QString& fullName) {
        c.execute(QStringLiteral("INSERT INTO 项目核算表 (项目代码, 级次, 项目名称, 排序代码, 项目全名称, 项目代码及全名称) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                  {db::Variant(code), db::Variant(level), db::Variant(fullName.section(QLatin1Char('-'), -1)),
                   db::Variant(code.leftJustified(19, QLatin1Char('0'))), db::Variant(fullName),
                   db::Variant(code + QLatin1Char('\t') + fullName)});
    };
    for (int i = 0; i < items; ++i) {
        const int group = i % 10 + 1, sub = i / 10 % 10 + 1, leaf = i / 100 + 1;
        const QString g = QStringLiteral("5%1").arg(group, 3, 10, QLatin1Char('0'));
        const QString s = g + QStringLiteral("%1").arg(sub, 3, 10, QLatin1Char('0'));
        if (i < 10) add(g, 2, QStringLiteral("客户组%1").arg(group));
        if (i < 100) add(s, 3, QStringLiteral("客户组%1-片区%2").arg(group).arg(sub));
        add(s + QStringLiteral("%1").arg(leaf, 3, 10, QLatin1Char('0')), 4,
            QStringLiteral("客户组%1-片区%2-客户%3").arg(group).arg(sub).arg(i + 1));
    }
    t.commit();
    return path;
}

// What the list holds after "1", then "10" … : the refilter of one typed character.
void runRefilter(benchmark::State& st, int accounts, int lines) {
    const QString path = bookWithItems(accounts, lines, 0);
    const QStringList typed = {QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("1002")};
    std::size_t i = 0;
    for (auto _ : st) benchmark::DoNotOptimize(accountListEntries(path, typed[i++ % std::size_t(typed.size())]));
}

void runDictionary(benchmark::State& st, int accounts, int lines) {
    const QString path = bookWithItems(accounts, lines, 0);
    for (auto _ : st) benchmark::DoNotOptimize(loadAccountDictionary(path).size());
}

void runItemSearch(benchmark::State& st, int accounts, int lines, int items) {
    const QString path = bookWithItems(accounts, lines, items);
    const QStringList typed = {QString(), QStringLiteral("片区3"), QStringLiteral("客户4999")};
    std::size_t i = 0;
    for (auto _ : st) benchmark::DoNotOptimize(itemListEntries(path, 5, typed[i++ % std::size_t(typed.size())]));
}

// One placement on the entry page: 贷方金额 of the ninth line under eight debits (the
// balancing amount computed and written), then its 摘要 (the summary copied).
void runPlacement(benchmark::State& st, int accounts, int lines) {
    const QString path = bookWithItems(accounts, lines, 0);
    ui::ScriptedAnswerer answers;
    dbvouchersui::registerVoucherPages();
    app::state().params.g_mdbPath = path;
    dbwindowui::showDatabaseWindow();
    QApplication::processEvents();
    ui::form<Form8001>().openPage(1);
    dbvouchersui::VoucherEntryPage* page = dbvouchersui::voucherEntryPage();
    ui::FlexGrid* g = page->MSFlexGrid4;
    const QString code = accountListEntries(path, QString()).first().section(QLatin1Char('\t'), 0, 0);
    for (int r = 1; r <= 8; ++r) {
        g->setTextMatrix(r, ecSummary, QStringLiteral("摘要%1").arg(r));
        g->setTextMatrix(r, ecCode, code);
        g->setTextMatrix(r, ecName, QStringLiteral("科目"));
        g->setTextMatrix(r, ecDebit, QStringLiteral("1,234.5%1").arg(r));
    }
    g->setTextMatrix(9, ecCode, code);
    g->setTextMatrix(9, ecName, QStringLiteral("科目"));
    int n = 0;
    for (auto _ : st) {
        g->setTextMatrix(9, ecSummary, QString());
        g->setTextMatrix(9, ecCredit, QString());
        g->setTextMatrix(9, ecDebit, QString());
        g->setRow(9);
        g->setCol(++n % 2 ? ecCredit : ecSummary);
        page->MSFlexGrid4_Click();
    }
    if (g->TextMatrix(9, ecCredit).isEmpty() && g->TextMatrix(9, ecSummary).isEmpty()) st.SkipWithError("nothing proposed");
    ui::form<MDIForm7000>().discard();
    QApplication::processEvents();
    dbwindowui::unregisterPages();
}

void BM_RefilterAccountList(benchmark::State& st) { runRefilter(st, 2000, 200000); }
void BM_LoadAccountDictionary(benchmark::State& st) { runDictionary(st, 2000, 200000); }
void BM_PlaceEditor(benchmark::State& st) { runPlacement(st, 2000, 200000); }
void BM_SearchItems5000(benchmark::State& st) { runItemSearch(st, 2000, 200000, 5000); }
void BM_SmokeRefilter(benchmark::State& st) { runRefilter(st, 100, 2000); }
void BM_SmokeDictionary(benchmark::State& st) { runDictionary(st, 100, 2000); }
void BM_SmokePlacement(benchmark::State& st) { runPlacement(st, 100, 2000); }
void BM_SmokeItemSearch(benchmark::State& st) { runItemSearch(st, 100, 2000, 200); }

BENCHMARK(BM_RefilterAccountList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAccountDictionary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaceEditor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchItems5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeRefilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeDictionary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokePlacement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeItemSearch)->Unit(benchmark::kMillisecond);

} // namespace
