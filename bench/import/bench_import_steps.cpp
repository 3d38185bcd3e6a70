// The import's steps on a raw export staged in memory: a balance table of 2,000 accounts with
// dotted codes (two-row header, code prefixes and "\" paths in the names, 合计 rows) and a
// journal of 200,000 lines naming some customers as "[code]". Goals: tidying under 0.5 s,
// preparation (the marks read the journal's names) under 0.5 s, renumbering (the journal's
// code column rewritten) under 0.5 s. "Smoke" runs use 200 accounts and 2,000 lines. Each
// iteration stages the sheets afresh outside the timing.

#include "import/normalisecodes.h"
#include "import/preparebalance.h"
#include "import/tidybalance.h"
#include "platform/sheet/model.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The members are initialised in the order they are declared, so app must stay ahead of wb. The
// sheet pointers are plain ones into that workbook and are of no use once the Staged object is
// gone.
struct Staged {
    std::unique_ptr<sheet::Application> app = std::make_unique<sheet::Application>();
    sheet::Workbook* wb = app->Add();
    sheet::Worksheet* balance = nullptr;
    sheet::Worksheet* journal = nullptr;
};

// Stores the string as text even when it looks like a number; a code such as 1001.010 would lose
// its last zero as a number.
void text(sheet::Block& b, int r, int c, const QString& t) { b(r, c) = sheet::CellValue::text(t); }

// Level-1 accounts with 19 children each, every fifth child with a grandchild.
std::unique_ptr<Staged> stage(int accounts, int lines) {
    auto s = std::make_unique<Staged>();
    s->balance = s->wb->Sheets(1);
    s->balance->setName(import::kStagedBalanceSheet);
    QStringList codes;
    // The size is tested before each code is added, so the list ends at exactly the number asked
    // for, even in the middle of a group. A full group has 23 codes: the parent, 19 children and 3
    // grandchildren (under .005, .010 and .015). 2,000 accounts therefore take 87 parents, the
    // last group one code short.
    for (int top = 0; codes.size() < accounts; ++top) {
        const QString parent = QString::number(1001 + top);
        codes << parent;
        for (int k = 1; k <= 19 && codes.size() < accounts; ++k) {
            const QString child = parent + QStringLiteral(".%1").arg(k, 3, 10, QLatin1Char('0'));
            codes << child;
            if (k % 5 == 0 && codes.size() < accounts) codes << child + QStringLiteral(".01");
        }
    }
    // Three rows more than the codes: two for the header and one for the total.
    sheet::Block b(int(codes.size()) + 3, 10);
    const QStringList upper = {"科目编码", "科目名称", "期初余额", "期初余额", "本期发生额", "本期发生额", "本年累计", "本年累计", "期末余额", "期末余额"};
    // The first two are blank because the code and name headings span both header rows and are
    // merged below.
    const QStringList lower = {"", "", "借方", "贷方", "借方", "贷方", "借方", "贷方", "借方", "贷方"};
    for (int c = 1; c <= 10; ++c) {
        text(b, 1, c, upper[c - 1]);
        if (!lower[c - 1].isEmpty()) text(b, 2, c, lower[c - 1]);
    }
    for (int i = 0; i < codes.size(); ++i) {
        const int r = i + 3;
        text(b, r, 1, codes[i]);
        // Every third name repeats its own code in front (1001科目 for i = 0); the others carry a
        // parent path before a backslash (上级\科目1 for i = 1).
        text(b, r, 2, i % 3 == 0 ? codes[i] + QStringLiteral("科目") : QStringLiteral("上级\\科目%1").arg(i));
        // Two dots mark a grandchild, and one is left without amounts when its index divides by 7:
        // index 35, 1002.010.01, stays empty, while index 6, 1001.005.01, gets 106. Opening and
        // closing debit are equal because no movements are written.
        if (codes[i].count(QLatin1Char('.')) < 2 || i % 7 != 0) {   // some leaves without amounts
            b(r, 3) = sheet::CellValue::number(100 + i);
            b(r, 9) = sheet::CellValue::number(100 + i);
        }
    }
    text(b, int(codes.size()) + 3, 1, QStringLiteral("合计"));
    b(int(codes.size()) + 3, 3) = sheet::CellValue::number(1);
    s->balance->RangeOf(s->balance->Cells(1, 1), s->balance->Cells(b.rows(), 10)).setValues(b);
    // Merged after the values are in; the second row of both columns was left blank, so no heading
    // text is covered.
    s->balance->RangeA1(QStringLiteral("A1:A2")).Merge();
    s->balance->RangeA1(QStringLiteral("B1:B2")).Merge();

    s->journal = s->wb->addSheet(import::kStagedJournalSheet);
    sheet::Block j(lines + 1, 5);
    text(j, 1, 1, QStringLiteral("日期"));
    text(j, 1, 2, QStringLiteral("摘要"));
    text(j, 1, 3, QStringLiteral("科目编码"));
    text(j, 1, 4, QStringLiteral("科目名称"));
    text(j, 1, 5, QStringLiteral("借方"));
    for (int r = 2; r <= lines + 1; ++r) {
        // The step of 7 shares no factor with 2,000 or 200, so the lines visit every account once
        // before any repeats. Row 2 takes index 14, which is 1001.012.
        const QString& code = codes[(r * 7) % codes.size()];
        text(j, r, 1, QStringLiteral("2025-01-05"));
        text(j, r, 2, QStringLiteral("摘要"));
        // Every 50th line names a code that the balance table lacks, as no generated code ends in
        // .9: with 2,000 accounts, row 50 gives 1016.005.9.
        text(j, r, 3, r % 50 == 0 ? code + QStringLiteral(".9") : code);
        // The code in brackets is the plain account code, without the .9, so in a row such as 550
        // the name and the code column differ.
        text(j, r, 4, r % 11 == 0 ? QStringLiteral("应收账款-[%1]客户").arg(code) : QStringLiteral("科目%1").arg(code));
        j(r, 5) = sheet::CellValue::number(r);
    }
    s->journal->RangeOf(s->journal->Cells(1, 1), s->journal->Cells(j.rows(), 5)).setValues(j);
    return s;
}

import::PrepareOutcome prepare(Staged& s) {
    import::PrepareRequest req;
    req.workbook = s.wb;
    // Answers yes to whatever the step asks, so the run never waits for a user.
    req.talk.show = [](const QString&, int, const QString&) { return int(ui::vbYes); };
    return import::PrepareStagedBalanceTable(req);
}

void tidy(benchmark::State& st, int accounts, int lines) {
    for (auto _ : st) {
        st.PauseTiming();
        // Tidying works on the sheet itself, so a second pass over the same one would no longer
        // meet the raw export.
        auto s = stage(accounts, lines);
        st.ResumeTiming();
        const import::TidyOutcome o = import::TidyBalanceTable(*s->balance);
        if (!o.stop.isEmpty()) {
            st.SkipWithError(o.stop.toUtf8().constData());
            break;
        }
        st.PauseTiming();
        // Released while the clock is stopped, so that taking down the workbook is not counted.
        s.reset();
        st.ResumeTiming();
    }
}

// Preparation expects a tidied table, so tidying runs first, outside the timing.
void prepareStep(benchmark::State& st, int accounts, int lines) {
    for (auto _ : st) {
        st.PauseTiming();
        auto s = stage(accounts, lines);
        import::TidyBalanceTable(*s->balance);
        st.ResumeTiming();
        const import::PrepareOutcome o = prepare(*s);
        if (o.stopped) {
            st.SkipWithError(o.stop.toUtf8().constData());
            break;
        }
        st.PauseTiming();
        s.reset();
        st.ResumeTiming();
    }
}

// Runs the whole chain of tidying, preparation and renumbering on each fresh staging, with the
// clock on for the last step alone.
void normalise(benchmark::State& st, int accounts, int lines) {
    for (auto _ : st) {
        st.PauseTiming();
        auto s = stage(accounts, lines);
        import::TidyBalanceTable(*s->balance);
        const import::PrepareOutcome p = prepare(*s);
        import::NormaliseRequest req;
        req.workbook = s->wb;
        // The header row, last row, code column and dotted-code flag come from what preparation
        // found, not from the layout stage() wrote, since tidying may have moved them.
        req.balHeaderRow = p.fields.balHeaderRow;
        req.balLastRow = p.fields.balLastRow;
        req.balCodeCol = p.fields.balCodeCol;
        req.balDottedCodes = p.fields.balDottedCodes;
        // A constant in place of a random number makes every pass do the same work.
        req.random01 = [] { return 0.5; };
        st.ResumeTiming();
        const import::NormaliseOutcome o = import::NormaliseStagedCodes(req);
        // The step can end in two ways without a result: with a message in stop, or with ran false
        // and no message, which is reported as a table without dotted codes.
        if (!o.stop.isEmpty() || !o.ran) {
            st.SkipWithError(o.stop.isEmpty() ? "no dotted codes" : o.stop.toUtf8().constData());
            break;
        }
        st.PauseTiming();
        s.reset();
        st.ResumeTiming();
    }
}

void BM_Tidy(benchmark::State& st) { tidy(st, 2000, 200000); }
void BM_Prepare(benchmark::State& st) { prepareStep(st, 2000, 200000); }
void BM_Normalise(benchmark::State& st) { normalise(st, 2000, 200000); }
void BM_SmokeTidy(benchmark::State& st) { tidy(st, 200, 2000); }
void BM_SmokePrepare(benchmark::State& st) { prepareStep(st, 200, 2000); }
void BM_SmokeNormalise(benchmark::State& st) { normalise(st, 200, 2000); }

} // namespace

// The count is fixed because the library would otherwise choose it from the timed part alone and
// repeat the much longer untimed staging many times.
BENCHMARK(BM_Tidy)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Normalise)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SmokeTidy)->Iterations(1);
BENCHMARK(BM_SmokePrepare)->Iterations(1);
BENCHMARK(BM_SmokeNormalise)->Iterations(1);

BENCHMARK_MAIN();
