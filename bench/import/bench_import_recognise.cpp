// The import's recognition of its staging sheets on the sizes another program exports: a
// journal of 200,000 lines under a title (30 rows searched, 80 columns of the header read),
// and a balance table of 2,000 accounts recognised and read into memory for the chart.

#include <benchmark/benchmark.h>
#include "import/chartphase.h"
#include "import/recognise.h"
#include "platform/sheet/model.h"

namespace {

// Row 1 is the title, row 2 the headings, and the lines fill rows 3 to lines + 2, which is why the
// block has two extra rows.
sheet::Workbook* journalBook(sheet::Application& app, int lines) {
    sheet::Workbook* wb = app.Add();
    sheet::Worksheet* ws = wb->addSheet(QStringLiteral("序时账导入用"));
    sheet::Block b(lines + 2, 9);
    // The headings have a month and a day but no year column, so the title is the one place in the
    // top rows that gives the year. recogniseJournal checks that 2024 was found.
    b(1, 1) = sheet::CellValue::text(QStringLiteral("2024年度 序时账"));
    const char16_t* heads[] = {u"月", u"日", u"凭证字", u"凭证编号", u"摘要", u"科目代码", u"科目名称", u"借方", u"贷方"};
    for (int c = 1; c <= 9; ++c) b(2, c) = sheet::CellValue::text(QString::fromUtf16(heads[c - 1]));
    for (int r = 3; r <= lines + 2; ++r) {
        b(r, 1) = sheet::CellValue::number(1 + r % 12);
        // Days stay within 1 to 28, so each is valid in whatever month the row gets.
        b(r, 2) = sheet::CellValue::number(1 + r % 28);
        b(r, 3) = sheet::CellValue::text(QStringLiteral("记"));
        // Integer division gives four neighbouring rows one voucher number: rows 4 to 7 are
        // voucher 1.
        b(r, 4) = sheet::CellValue::number(r / 4);
        b(r, 5) = sheet::CellValue::text(QStringLiteral("摘要%1").arg(r % 97));
        // Code and name use the same remainder, so each of the 50 codes keeps one name.
        b(r, 6) = sheet::CellValue::number(1001 + r % 50);
        b(r, 7) = sheet::CellValue::text(QStringLiteral("科目%1").arg(r % 50));
        // Each line has one amount, on the debit side in even rows and the credit side in odd
        // ones: row 3 puts 3.75 in column 9, row 4 puts 5 in column 8. The other side stays empty.
        b(r, 8 + r % 2) = sheet::CellValue::number(r * 1.25);
    }
    ws->Cells(1, 1).Resize(lines + 2, 9).setValues(b);
    return wb;
}

sheet::Workbook* balanceBook(sheet::Application& app, int accounts) {
    sheet::Workbook* wb = app.Add();
    sheet::Worksheet* ws = wb->addSheet(QStringLiteral("余额表导入用"));
    sheet::Block b(accounts + 1, 10);
    const char16_t* heads[] = {u"科目编码", u"科目名称", u"期初借方", u"期初贷方", u"本期借方",
                               u"本期贷方", u"本年累计借方", u"本年累计贷方", u"期末借方", u"期末贷方"};
    for (int c = 1; c <= 10; ++c) b(1, c) = sheet::CellValue::text(QString::fromUtf16(heads[c - 1]));
    for (int r = 2; r <= accounts + 1; ++r) {
        // Quotient and remainder of the row together make each code unique: row 2 gives 1001.02,
        // row 20 gives 1002.00 and row 21 gives 1002.01. They are stored as text, which keeps the
        // zeros at the end.
        b(r, 1) = sheet::CellValue::text(QStringLiteral("%1.%2").arg(1001 + r / 20).arg(r % 20, 2, 10, QLatin1Char('0')));
        b(r, 2) = sheet::CellValue::text(QStringLiteral("科目%1").arg(r));
        for (int c = 3; c <= 10; ++c) b(r, c) = sheet::CellValue::number(r * c * 0.5);
    }
    ws->Cells(1, 1).Resize(accounts + 1, 10).setValues(b);
    return wb;
}

// The workbook is built once, before the timed loop, while the column map starts empty in each
// pass so that nothing found earlier helps the next one.
void recogniseJournal(benchmark::State& state, int lines) {
    sheet::Application app;
    sheet::Workbook* wb = journalBook(app, lines);
    for (auto _ : state) {
        import::ImportColumnMap map;
        const import::StagingRecognition r = import::RecogniseJournalColumns(*wb, map);
        if (r.failed || map.jnlYearCol != 2024) state.SkipWithError("journal not recognised");
        benchmark::DoNotOptimize(map.stagedFirstDataRow);
    }
}

// Times two steps together. Recognition must come first, because it fills the map that tells
// readStagedBalance where the columns are.
void readBalance(benchmark::State& state, int accounts) {
    sheet::Application app;
    sheet::Workbook* wb = balanceBook(app, accounts);
    for (auto _ : state) {
        import::ImportColumnMap map;
        if (import::RecogniseStagedBalanceColumns(*wb, map).failed) state.SkipWithError("balance table not recognised");
        const import::StagedBalance staged =
            import::readStagedBalance(*wb->Sheets(QStringLiteral("余额表导入用")), map);
        benchmark::DoNotOptimize(staged.rows.size());
    }
}

void BM_RecogniseJournal200k(benchmark::State& state) { recogniseJournal(state, 200000); }
BENCHMARK(BM_RecogniseJournal200k)->Unit(benchmark::kMillisecond);

void BM_ReadStagedBalance2000(benchmark::State& state) { readBalance(state, 2000); }
BENCHMARK(BM_ReadStagedBalance2000)->Unit(benchmark::kMillisecond);

void BM_SmokeJournal(benchmark::State& state) { recogniseJournal(state, 50); }
BENCHMARK(BM_SmokeJournal)->Iterations(1);
void BM_SmokeBalance(benchmark::State& state) { readBalance(state, 20); }
BENCHMARK(BM_SmokeBalance)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
