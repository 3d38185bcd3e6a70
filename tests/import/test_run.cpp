#include "import/fullimport.h"
#include "import/messages.h"
#include "import/normalisecodes.h"
#include "import/run.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/ui/core/dialogs.h"
#include "stagedsheet.h"

#include <gtest/gtest.h>

using import::ImportRun;
using import::ImportStep;

namespace {

// Every value of every sheet but the staging ones, to show that a run changed none.
QStringList ownSheets(sheet::Workbook& wb) {
    QStringList out;
    for (int i = 1; i <= wb.SheetCount(); ++i) {
        sheet::Worksheet* ws = wb.Sheets(i);
        // The suffix 导入用 marks a staging sheet, which a run may rewrite even when it stops, so it
        // stays out of the comparison.
        if (ws->Name().endsWith(QStringLiteral("导入用"))) continue;
        // Empty cells add nothing to the list, so a used range that grew without gaining a value
        // still compares equal.
        const sheet::Block b = ws->UsedRange().Values();
        for (int r = 1; r <= b.rows(); ++r)
            for (int c = 1; c <= b.cols(); ++c)
                if (!b(r, c).isEmpty()) out << QStringLiteral("%1!%2,%3=%4").arg(ws->Name()).arg(r).arg(c).arg(b(r, c).isText() ? b(r, c).asText() : QString::number(b(r, c).asNumber()));
    }
    return out;
}

// A blank account set with a staged B1 balance table.
sheet::Workbook* blankSet(sheet::Application& app, bool staged = true) {
    // 凭证表 gets its two heading rows and nothing from row 3 down. That is what lets a run get as
    // far as its question: a value in A3 or C3 makes it stop with the vouchersPresent message.
    sheet::Workbook* wb = app.Add();
    importtest::fillRows(*wb->addSheet(QStringLiteral("凭证表")), {{"凭证表"}, {"日期", "凭证号", "摘要", "科目代码"}});
    importtest::fillRows(*wb->addSheet(QStringLiteral("科目设置表")),
                         {{"科目设置表"}, {"科目编码", "科目级次", "科目名称"}, {"1001", "1", "库存现金"}, {"1002", "1", "银行存款"}});
    // Row 1 is the heading, rows 2 and 3 are accounts and row 4 is their total, 100 + 200 = 300.
    // The apostrophe before 1002.01 makes the cell text and is not part of it: the full run reads
    // the code back as the text 1002.01. Without staged the sheet is not added at all, which
    // leaves a test free to add an empty one.
    if (staged)
        importtest::fillRows(*wb->addSheet(QStringLiteral("余额表导入用")),
                             {{"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方"},
                              {"1001", "库存现金", "100", "", "5", "6"},
                              {"'1002.01", "工商银行", "200", "", "", ""},
                              {"合计", "", "300", "", "", ""}});
    return wb;
}

// Stands in for the parts of an import and records what reaches them. The steps it hands out keep
// a pointer to the probe, so it has to stay in place until the run is over.
struct Probe {
    import::ImportColumnMap map;
    std::optional<ImportRun> held;   // the run the probe made
    QStringList captions;
    QStringList ran;
    int chartCalls = 0;
    import::StagedBalance staged;
    // This and the next two start at the opposite of what a full run gives, so a chart that was
    // never called cannot pass the checks on them.
    bool confirmedInChart = false;
    int systemInChart = -1;
    bool eventsInChart = true;

    ImportRun& run(sheet::Workbook* wb) {
        // The facade's talk still carries questions and messages to the test's ScriptedAnswerer;
        // its progress part alone is replaced, to collect the captions.
        ui::Talk talk = ui::facadeTalk();
        talk.progress = [this](const QString& c) { captions << c; };
        held.emplace(wb, map, std::move(talk));
        held->failed = true;   // left by an earlier run: the run starts from a clear flag
        // The full run looks for this 10 in the chart's request, to show that the run's value is
        // passed on.
        held->accountingSystem = 10;
        return *held;
    }
    import::StepFn step(const QString& name, bool fails = false) {
        // The name is noted before the flag is set, so a failing step counts among those that ran.
        return [this, name, fails](ImportRun& r) {
            ran << name;
            if (fails) r.failed = true;
        };
    }
    import::ImportParts parts(import::ChartWritten written = {}) {
        import::ImportParts p;
        p.tidyBalanceTable = step(QStringLiteral("tidy"));
        p.prepareStagedBalanceTable = step(QStringLiteral("prepare"));
        p.normaliseStagedCodes = step(QStringLiteral("normalise"));
        // The request merely points at the staged table, so its content is copied out for the
        // checks made after the run.
        p.chart = [this, written](const import::ChartPhaseRequest& r) {
            ++chartCalls;
            staged = *r.staged;
            systemInChart = r.accountingSystem;
            confirmedInChart = held->confirmed;
            // The workbook's parent is the application, which holds the events switch; it is read
            // here to catch its value during the run.
            eventsInChart = r.workbook->Parent()->EnableEvents;
            return written;
        };
        return p;
    }
};

} // namespace

TEST(ImportSteps, TheRunStopsAtTheFirstFailingStep) {
    // each step failing in turn, and none
    for (int failing = 0; failing <= 4; ++failing) {
        // Steps have the indexes 0 to 3, so failing = 4 matches none of them and is the round in
        // which the run completes.
        SCOPED_TRACE(failing);
        ui::ScriptedAnswerer answers;
        Probe p;
        std::vector<ImportStep> steps;
        const QStringList names{"a", "b", "c", "d"};
        for (int i = 0; i < names.size(); ++i)
            steps.push_back({names[i], p.step(names[i], i == failing), QStringLiteral("step ") + names[i]});
        // These steps never look at the workbook, so the runner can do without one.
        ImportRun& run = p.run(nullptr);
        const import::RunOutcome out = import::runImportSteps(steps, run);
        // The failing step is in the list too: failing = 2 gives the first 3 names, a, b and c,
        // and failing = 4 gives min(5, 4) = 4, the whole list.
        const QStringList ran = names.mid(0, std::min<qsizetype>(failing + 1, names.size()));
        EXPECT_EQ(p.ran, ran);
        // Each step here has a caption, also the one that fails, so there are as many captions as
        // steps run.
        EXPECT_EQ(p.captions.size(), ran.size());
        EXPECT_EQ(out.completed, failing == 4);
        EXPECT_EQ(out.stoppedAt, failing < 4 ? names[failing] : QString());
        EXPECT_EQ(p.held->failed, failing < 4);
        // the completion message is the caller's to show
        EXPECT_EQ(answers.messages(), QStringList{});
        EXPECT_EQ(out.message, failing == 4 ? import::text::kImportDone : QString());
    }
}

// The runner puts the application's switches back and lets the exception through to its caller. It
// adds no message of its own, so telling the user about the error is left to that caller.
TEST(ImportSteps, AnExceptionStillSwitchesEventsAndScreenUpdatingBackOn) {
    ui::ScriptedAnswerer answers;
    sheet::Application app;
    sheet::Workbook* wb = blankSet(app);
    Probe p;
    // Two real steps go first, so that the throw comes after the question has been answered and
    // the start announced.
    std::vector<ImportStep> steps{
        {QStringLiteral("PickImportWorkbook"), import::PickImportWorkbook, QString()},
        {QStringLiteral("CheckImportable"), import::CheckImportable, QString()},
        {QStringLiteral("throws"), [](ImportRun& r) {
             // importWorkbook can be used here because PickImportWorkbook has set it. Screen
             // updating is switched off by hand so that its return to true can be put down to the
             // runner.
             r.importWorkbook->Parent()->ScreenUpdating = false;
             throw sheet::SheetError(QStringLiteral("坏了"));
         }, QString()},
    };
    ImportRun& run = p.run(wb);
    EXPECT_THROW(import::runImportSteps(steps, run), sheet::SheetError);
    EXPECT_TRUE(app.EnableEvents);
    EXPECT_TRUE(app.ScreenUpdating);
    EXPECT_EQ(answers.messages(), (QStringList{import::text::confirmOverwrite(), import::text::importStarted()}));
}

TEST(ImportSteps, TheRunAsksAndTellsThroughItsRequestAlone) {
    // the facade's answerer sees nothing: the question and the messages go to the run's talk,
    // with the box's flags and title as the user sees them
    auto said = [](const QString& text, int flags, const QString& title) {
        // Text, flags and title go into one string, so that a single list comparison checks all
        // three and their order.
        return QStringLiteral("%1 | %2 | %3").arg(text).arg(flags).arg(title);
    };
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        ui::ScriptedAnswerer facade;
        sheet::Application app;
        sheet::Workbook* wb = blankSet(app);
        const QStringList before = ownSheets(*wb);
        Probe p;
        QStringList told;
        ui::Talk talk;
        talk.show = [&](const QString& text, int flags, const QString& title) {
            told << said(text, flags, title);
            // The yes/no box alone can be answered with No; the notice that the import has started
            // gets vbYes in either round.
            return flags == ui::vbYesNo && !yes ? int(ui::vbNo) : int(ui::vbYes);
        };
        ImportRun run(wb, p.map, talk);
        const std::vector<ImportStep> steps{{QStringLiteral("PickImportWorkbook"), import::PickImportWorkbook, QString()},
                                            {QStringLiteral("CheckImportable"), import::CheckImportable, QString()}};
        const import::RunOutcome out = import::runImportSteps(steps, run);
        // The question comes first in both rounds. A Yes brings the start notice after it, a No
        // ends the run at CheckImportable with nothing more said.
        QStringList expected{said(import::text::confirmOverwrite(), ui::vbYesNo, import::text::kConfirmTitle)};
        if (yes) expected << said(import::text::importStarted(), ui::vbOKOnly | ui::vbSystemModal, QString());
        EXPECT_EQ(told, expected);
        EXPECT_EQ(facade.shown().size(), 0u);
        EXPECT_EQ(out.completed, yes);
        EXPECT_EQ(out.stoppedAt, yes ? QString() : QStringLiteral("CheckImportable"));
        // Even after a Yes these two steps have written nothing to the set's own sheets.
        EXPECT_EQ(ownSheets(*wb), before);
    }
    // a run without a talk shows nothing and takes no answer for a Yes
    ui::ScriptedAnswerer facade;
    sheet::Application app;
    sheet::Workbook* wb = blankSet(app);
    Probe p;
    ImportRun run(wb, p.map, ui::Talk());
    const import::RunOutcome out =
        import::runImportSteps({{QStringLiteral("PickImportWorkbook"), import::PickImportWorkbook, QString()},
                                {QStringLiteral("CheckImportable"), import::CheckImportable, QString()}},
                               run);
    EXPECT_FALSE(out.completed);
    EXPECT_FALSE(run.confirmed);
    EXPECT_EQ(facade.shown().size(), 0u);
}

TEST(ImportRunTable, AFullRunHandsTheStagedTableToTheChartAndEndsWithItsMessage) {
    ui::ScriptedAnswerer answers;
    sheet::Application app;
    sheet::Workbook* wb = blankSet(app);
    // Switched on beforehand, so that finding it off at the end shows that the run did it.
    wb->setPrecisionAsDisplayed(true);
    Probe p;
    // A wrong value on purpose: the staged table has a single heading row, so the run has to end
    // with 0 here.
    p.map.balTwoRowHeader = 1;
    import::ChartWritten written;
    // An arbitrary result, looked for again in run.chart to show that the run keeps what the chart
    // returns.
    written.accounts = 2;
    ImportRun& run = p.run(wb);
    const import::RunOutcome out = import::runImportSteps(import::importSteps(p.parts(written)), run);
    EXPECT_TRUE(out.completed);
    // Captions and steps do not pair off: the preparing caption comes after the renumbering's,
    // although the prepare step runs before normalise.
    EXPECT_EQ(p.ran, (QStringList{"tidy", "prepare", "normalise"}));
    // the code renumbering says what it does before it runs
    EXPECT_EQ(p.captions, (QStringList{import::text::kCaptionTidying, import::kNormaliseCaption, import::text::kCaptionPreparing}));
    // the 合计 row is left out and counted
    EXPECT_EQ(answers.messages(), (QStringList{import::text::confirmOverwrite(), import::text::importStarted()}));
    EXPECT_EQ(out.message, import::text::kImportDone + import::text::totalRowsLeftOut(1, 0));
    EXPECT_EQ(answers.shown()[0].title, import::text::kConfirmTitle);
    ASSERT_EQ(p.chartCalls, 1);
    EXPECT_TRUE(p.confirmedInChart);
    EXPECT_EQ(p.systemInChart, 10);
    // Events were off while the chart was written and are on again once the runner has returned.
    EXPECT_FALSE(p.eventsInChart);
    EXPECT_TRUE(app.EnableEvents);
    EXPECT_FALSE(wb->PrecisionAsDisplayed());
    EXPECT_EQ(wb->ActiveSheet()->Name(), QStringLiteral("凭证表"));
    EXPECT_EQ(run.chart.accounts, 2);
    EXPECT_EQ(run.columns.balTwoRowHeader, 0);
    // the rows from the first data row to the last code, the columns the map named
    EXPECT_EQ(p.staged.firstDataRow, 2);
    EXPECT_EQ(p.staged.lastRow, 4);
    // Sheet rows 2 to 4 make 3 entries, so rows[0] is sheet row 2 and rows[1] is row 3. The 合计 row
    // is still among them and is counted apart in totalRows.
    ASSERT_EQ(p.staged.rows.size(), 3u);
    EXPECT_EQ(p.staged.rows[1].code, sheet::CellValue::text(QStringLiteral("1002.01")));
    EXPECT_EQ(p.staged.rows[1].debit, sheet::CellValue::number(200));
    // An empty amount cell stays empty and does not become a zero.
    EXPECT_TRUE(p.staged.rows[0].credit.isEmpty());
    EXPECT_EQ(p.staged.columns.balOpeningCreditCol, 4);
    EXPECT_EQ(p.staged.totalRows, 1);
}

TEST(ImportRunTable, StopsChangeNoSheetOfTheAccountSetAndSayNoCompletion) {
    struct Case {
        const char* name;
        // May be null, for a case that needs no change to the sheets.
        std::function<void(sheet::Workbook*)> setUp;   // on a blank set with its staged table
        // Left empty, the answerer's own reply applies, and that takes the run past the
        // confirmation.
        std::vector<int> answers;                      // to the questions, in order
        QStringList messages;
        // Not the opposite of completed: vouchers already present and a No both stop the run with
        // the flag clear, although the probe had set it beforehand. A lacking sheet, code column
        // or numeric code sets it.
        bool failed;
        QStringList ran;
        int chartCalls;
    };
    const QString confirm = import::text::confirmOverwrite(), started = import::text::importStarted();
    const std::vector<Case> cases = {
        {"vouchers in A3", [](sheet::Workbook* wb) { wb->Sheets(QStringLiteral("凭证表"))->Cells(3, 1).setValue(45658.0); },
         {}, {import::text::vouchersPresent()}, 0, {}, 0},
        {"a summary in C3", [](sheet::Workbook* wb) { wb->Sheets(QStringLiteral("凭证表"))->Cells(3, 3).setValue(QStringLiteral("x")); },
         {}, {import::text::vouchersPresent()}, 0, {}, 0},
        {"No to the confirmation", nullptr, {ui::vbNo}, {confirm}, 0, {}, 0},
        {"no staged balance table", [](sheet::Workbook* wb) { wb->deleteSheet(wb->Sheets(QStringLiteral("余额表导入用"))); },
         {}, {import::text::noStagedBalanceSheet()}, 1, {}, 0},
        {"the recogniser finds no code column",
         [](sheet::Workbook* wb) { wb->Sheets(QStringLiteral("余额表导入用"))->Cells(1, 1).setValue(QStringLiteral("编号")); },
         {}, {confirm, started, import::text::balanceNoCode()}, 1, {"tidy", "prepare", "normalise"}, 0},
        {"no numeric code",
         [](sheet::Workbook* wb) {
             // With words in rows 2 and 3 and 合计 in row 4, no row has a numeric code, and the
             // message names rows 2 and 4 as the range searched.
             sheet::Worksheet* ws = wb->Sheets(QStringLiteral("余额表导入用"));
             ws->Cells(2, 1).setValue(QStringLiteral("现金"));
             ws->Cells(3, 1).setValue(QStringLiteral("银行"));
         },
         {}, {confirm, started, import::text::noNumericCode(QStringLiteral("第 2 行"), QStringLiteral("第 4 行"))}, 1, {"tidy", "prepare", "normalise"}, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        ui::ScriptedAnswerer answers;
        for (int a : t.answers) answers.pushMessage(a);
        sheet::Application app;
        sheet::Workbook* wb = blankSet(app);
        if (t.setUp) t.setUp(wb);
        // Taken after setUp, so that what the case itself changed does not count as the run's
        // doing.
        const QStringList before = ownSheets(*wb);
        Probe p;
        ImportRun& run = p.run(wb);
        const import::RunOutcome out = import::runImportSteps(import::importSteps(p.parts()), run);
        EXPECT_FALSE(out.completed);
        EXPECT_EQ(answers.messages(), t.messages);
        EXPECT_EQ(p.held->failed, t.failed);
        EXPECT_EQ(p.ran, t.ran);
        EXPECT_EQ(p.chartCalls, t.chartCalls);
        EXPECT_EQ(ownSheets(*wb), before);
    }
}

TEST(ImportRunTable, AFailedTidyingStopsBeforeThePreparation) {
    ui::ScriptedAnswerer answers;
    sheet::Application app;
    sheet::Workbook* wb = blankSet(app);
    Probe p;
    import::ImportParts parts = p.parts();
    // The other parts stay as the probe made them, so the absence of prepare and normalise from
    // ran is due to this failure.
    parts.tidyBalanceTable = p.step(QStringLiteral("tidy"), true);
    ImportRun& run = p.run(wb);
    const import::RunOutcome out = import::runImportSteps(import::importSteps(parts), run);
    EXPECT_EQ(out.stoppedAt, QStringLiteral("TidyBalanceTable"));
    EXPECT_EQ(p.ran, QStringList{"tidy"});
    EXPECT_EQ(p.captions, QStringList{import::text::kCaptionTidying});
    EXPECT_EQ(p.chartCalls, 0);
}

// Having no workbook counts as a failure, unlike a No to the question, and the step shows the
// message itself.
TEST(ImportRunTable, NoAccountSetAttachedStopsAtTheFirstStep) {
    ui::ScriptedAnswerer answers;
    Probe p;
    ImportRun& run = p.run(nullptr);
    const import::RunOutcome out = import::runImportSteps(import::importSteps(p.parts()), run);
    EXPECT_EQ(out.stoppedAt, QStringLiteral("PickImportWorkbook"));
    EXPECT_EQ(answers.messages(), QStringList{import::text::noWorkbook()});
    EXPECT_TRUE(p.held->failed);
    EXPECT_TRUE(p.ran.isEmpty());
}

TEST(ImportRunTable, TheChartsRefusalIsShownAndStopsTheRun) {
    ui::ScriptedAnswerer answers;
    sheet::Application app;
    sheet::Workbook* wb = blankSet(app);
    Probe p;
    import::ChartWritten refused;
    // A text in stop is how the chart refuses; the run shows it unchanged as its last message.
    refused.stop = QStringLiteral("科目代码 1001 在第 2 行和第 5 行重复。");
    import::ImportParts parts = p.parts(refused);
    // Chart and journal belong to one step, ImportChartAndJournal, so the journal has to be
    // skipped inside that step. Giving it a recording part makes its absence from ran mean
    // something.
    parts.journalPhase = p.step(QStringLiteral("journal"));
    ImportRun& run = p.run(wb);
    const import::RunOutcome out = import::runImportSteps(import::importSteps(parts), run);
    EXPECT_FALSE(out.completed);
    EXPECT_EQ(out.stoppedAt, QStringLiteral("ImportChartAndJournal"));
    EXPECT_EQ(answers.lastMessage(), refused.stop);
    EXPECT_FALSE(p.ran.contains(QStringLiteral("journal")));
}

// A run that stops before it writes the set's own sheets leaves the set's modified mark as it
// found it: what it changed were the staging sheets, which the next run tidies again.
TEST(ImportRunTable, AStoppedRunLeavesTheModifiedMarkAsItFoundIt) {
    // Both starting values are needed: a run that always marked the set as saved, or always as
    // modified, would pass one round.
    for (const bool savedBefore : {true, false}) {
        SCOPED_TRACE(savedBefore ? "saved" : "modified before");
        ui::ScriptedAnswerer answers;
        sheet::Application app;
        sheet::Workbook* wb = blankSet(app, false);
        wb->addSheet(QStringLiteral("余额表导入用"));   // as a new set brings it: empty
        // Set after the sheets are built, so the mark the run meets is this one and not what the
        // building left.
        wb->setSaved(savedBefore);
        Probe p;
        ImportRun& run = p.run(wb);
        // These are the real parts and not the probe's; the tidying finds nothing to recognise on
        // the empty sheet and stops.
        const import::RunOutcome out = import::runImportSteps(import::importSteps(import::fullImportParts({})), run);
        EXPECT_FALSE(out.completed);
        EXPECT_EQ(out.stoppedAt, QStringLiteral("TidyBalanceTable")) << qPrintable(answers.messages().join(QLatin1Char('\n')));
        EXPECT_EQ(wb->Saved(), savedBefore);
    }
}
