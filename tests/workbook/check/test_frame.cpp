// The frame of the data-check steps and the runners that chain them, with stand-in step
// bodies: order and progress texts, batch mode, completion messages, switches, captions,
// marks, and the protection of 凭证表 around a run.

#include "book.h"

#include "app/core/appstate.h"
#include "platform/sheet/model.h"
#include "workbook/check/frame.h"
#include "workbook/check/runners.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/voucherprotection.h"

#include <stdexcept>

using namespace checktest;
using check::StepContext;
using check::StepId;

namespace {

QString progressOf(StepId id) { return check::stepInfo(id).progress; }

class Window : public check::CheckWindow {
public:
    // Each entry is "button:caption", so one list shows which button changed, to what, and in
    // which order.
    QStringList captions;
    int moves = 0;
    void setButtonCaption(int button, const QString& caption) override {
        captions << QStringLiteral("%1:%2").arg(button).arg(caption);
    }
    void moveToLowerRight() override { ++moves; }
};

// The book is made after the base SetUp and let go before the base TearDown, so it lives wholly
// inside the base fixture's set-up state. A test that rebuilds the fixture halfway has to call
// TearDown and then SetUp to keep that nesting.
struct Frame : CheckTest {
    void SetUp() override {
        CheckTest::SetUp();
        book = std::make_unique<Book>();
    }
    void TearDown() override {
        book.reset();
        CheckTest::TearDown();
    }
    std::unique_ptr<Book> book;
    QStringList log;
    // Progress texts go into the same list the fake steps write to. That makes the order of a text
    // and its step visible, which two separate lists could not show.
    check::Progress sink = [this](const QString& t) { log << QStringLiteral("text ") + t; };
};

} // namespace

TEST_F(Frame, RunnersCallTheirStepsInOrderEachAfterItsProgressText) {
    FakeSteps steps(&log);
    // the texts as the window definitions give them
    const QString env = QStringLiteral("  正在进行运行环境检查..."), rep1 = QStringLiteral("  正在进行科目设置表格式修复..."),
                  chk1 = QStringLiteral("  正在进科目设置表数据检查..."), rep2 = QStringLiteral("  正在进行凭证表格式修复..."),
                  chk2 = QStringLiteral("  正在进行凭证表数据检查..."), bal = QStringLiteral("  正在进行凭证表平衡检查...");
    // The block runs by pairs, repair before check, so the step numbers read 2, 1, 3, 4, 5 and not
    // in rising order. The word "batch" in an entry shows that the step ran with batch mode on.
    const QStringList block = {"text " + rep1, "step 2 batch", "text " + chk1, "step 1 batch", "text " + rep2, "step 3 batch",
                               "text " + chk2, "step 4 batch", "text " + bal,  "step 5 batch"};

    chain(check::balanceBlockSteps(), sink);
    EXPECT_EQ(log, block);
    // The steps saw batch mode on, yet the flag has to be 0 again once the chain returns. A flag
    // left up would keep back the completion messages of steps run alone later.
    EXPECT_EQ(app::state().flags.g_batchCheck, 0);

    log.clear();
    chain(check::closingChainSteps(), sink);
    // The closing chain is the same block with the environment check added at its end; the
    // one-click chain below puts that check first.
    EXPECT_EQ(log, block + QStringList({"text " + env, "step 8 batch"}));
    EXPECT_EQ(app::state().flags.g_batchCheck, 0);

    // the one-click check's chain after the start window's environment check
    log.clear();
    chain(check::oneClickSteps(), sink);
    EXPECT_EQ(log, QStringList({"text " + env, "step 8 batch"}) + block);
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_TRUE(rec.all.empty());
}

TEST_F(Frame, StepsOutsideTheBuildAreSkippedAndTheirButtonsSaySo) {
    // Only these two steps get a body. They are named check first, but the chain still runs the
    // repair first, because the order comes from the list passed to chain.
    FakeSteps steps(&log, {StepId::ChartCheck, StepId::ChartRepair});
    chain(check::balanceBlockSteps(), sink);
    EXPECT_EQ(log, QStringList({"text " + progressOf(StepId::ChartRepair), "step 2 batch", "text " + progressOf(StepId::ChartCheck),
                                "step 1 batch"}));
    // In a chain a step without a body is passed over with neither progress text nor message. The
    // same step run alone, as below, tells the user that it is not provided.
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_FALSE(check::stepAvailable(StepId::VoucherCheck));
    step(StepId::VoucherCheck);
    EXPECT_EQ(answers.messages(), QStringList{QStringLiteral("提示：“数据检查2”在当前版本中暂未提供。")});
}

TEST_F(Frame, ANoEndsOnlyItsStep) {
    FakeSteps steps(&log);
    steps.extra[StepId::ChartCheck] = [&](StepContext& ctx) {
        ctx.prompt(QStringLiteral("    发现 科目设置表 中第 5行 C列为空白。"), check::shortTail());
        log << "after the prompt";
    };
    // One queued No answers the single prompt of the chain. It ends the check that asked, while
    // steps 3 to 5 still run.
    answers.pushMessage(ui::vbNo);
    chain(check::balanceBlockSteps(), sink);
    EXPECT_FALSE(log.contains("after the prompt"));
    EXPECT_TRUE(log.contains("step 3 batch"));
    EXPECT_TRUE(log.contains("step 5 batch"));
    // Batch mode holds back completion messages but not prompts, so the prompt is the one dialog
    // of the whole chain.
    ASSERT_EQ(answers.shown().size(), 1u);
    const ui::ShownDialog& d = answers.shown()[0];
    EXPECT_EQ(d.title, QStringLiteral("错误提示"));
    EXPECT_EQ(d.flags, ui::vbYesNo);   // not system-modal
    EXPECT_EQ(d.text, QStringLiteral("    发现 科目设置表 中第 5行 C列为空白。\r\n\r\n    是否继续进行后续检查？"));
    EXPECT_EQ(rec.count(check::MessageKind::Prompt), 1);

    // alone, the same No still brings 数据检查1's completion message; Yes goes on
    answers.clear();
    log.clear();
    answers.pushMessage(ui::vbNo);
    step(StepId::ChartCheck);
    // The two messages are the prompt and the completion. The dialogs of the chain above were
    // cleared first, or they would be counted here too.
    EXPECT_EQ(answers.messages().size(), 2);
    EXPECT_EQ(answers.lastMessage(), check::stepInfo(StepId::ChartCheck).completion);
    answers.pushMessage(ui::vbYes);
    step(StepId::ChartCheck);
    EXPECT_TRUE(log.contains("after the prompt"));
    // The long tail closes with the same question as the short one, so the two differ only in what
    // comes before it.
    EXPECT_TRUE(check::longTail().endsWith(check::shortTail()));
}

TEST_F(Frame, CompletionMessagesFollowTheStepTable) {
    FakeSteps steps(&log);
    const QString asked = QStringLiteral("完成检查，如有其他问题提示，请按提示处理，没有问题提示说明未发现问题。");
    // The two flags say which mode silences a step's completion message. They differ by step:
    // 数据检查1 is quiet in a batch but speaks during an import, the repairs are quiet in both, and
    // Slimming speaks in both.
    struct Row { StepId id; QString text; bool batchQuiet; bool importQuiet; };
    const Row rows[] = {
        {StepId::ChartCheck, asked, true, false},
        {StepId::ChartRepair, QStringLiteral("科目设置表 格式修复 完成。"), true, true},
        {StepId::VoucherRepair, asked, true, true},
        {StepId::VoucherCheck, asked, true, false},
        {StepId::BalanceCheck, QStringLiteral("完成检查，未发现问题。"), true, false},
        {StepId::EnvironmentCheck, asked, true, false},
        {StepId::Slimming, QStringLiteral("删除用不到的模板工作表完成。"), false, false},
    };
    for (const Row& r : rows)
        for (bool batch : {false, true})
            for (bool import : {false, true}) {
                SCOPED_TRACE(QStringLiteral("step %1 batch %2 import %3").arg(n(r.id)).arg(int(batch)).arg(int(import)).toStdString());
                answers.clear();
                step(r.id, batch, import);
                // Either mode is enough to silence a step that heeds it. With batch off and import
                // on, VoucherRepair is quiet and VoucherCheck speaks; with both on, VoucherCheck
                // is quiet because of the batch.
                const bool quiet = (batch && r.batchQuiet) || (import && r.importQuiet);
                EXPECT_EQ(answers.messages(), quiet ? QStringList() : QStringList{r.text});
                if (!quiet) {
                    EXPECT_EQ(answers.shown()[0].flags, ui::vbOKOnly | ui::vbSystemModal);
                }
            }

    // a stop keeps the completion message, an end without it and a failure do not
    struct Ending { std::function<void(StepContext&)> body; QStringList messages; };
    const Ending endings[] = {
        {[](StepContext& c) { c.stop(QStringLiteral("停")); }, {QStringLiteral("停"), asked}},
        {[](StepContext& c) { c.end(false); }, {}},
        {[](StepContext& c) { c.fail(QStringLiteral("找不到表")); }, {QStringLiteral("找不到表")}},
        {[](StepContext& c) { c.inform(QStringLiteral("注意")); }, {QStringLiteral("注意"), asked}},
    };
    for (const Ending& e : endings) {
        answers.clear();
        // Each ending replaces the body set by the one before, so only one of them acts in a run.
        steps.extra[StepId::ChartCheck] = e.body;
        step(StepId::ChartCheck);
        EXPECT_EQ(answers.messages(), e.messages);
    }
}

TEST_F(Frame, SwitchesCaptionAndPlaceFollowTheTableOnEveryPath) {
    FakeSteps steps(&log);
    Window window;
    check::setCheckWindow(&window);
    sheet::Application& xl = *book->wb->Parent();
    // off and on are masks in the bit order of the bits lambda below: 1 alerts, 2 screen updating,
    // 4 events. off is what the step switches off before its body, on is what it switches on
    // afterwards. busy means the button caption changes during the run, moves that the window is
    // moved.
    struct Row { StepId id; int off; int on; bool busy; bool moves; };
    const Row rows[] = {
        {StepId::ChartCheck, 5, 7, true, true},     {StepId::ChartRepair, 5, 7, true, true},
        {StepId::VoucherRepair, 7, 7, false, true}, {StepId::VoucherCheck, 5, 7, false, true},
        {StepId::BalanceCheck, 5, 7, false, true},  {StepId::EnvironmentCheck, 0, 0, false, false},
        {StepId::Slimming, 5, 5, false, false},
    };
    auto bits = [&] { return (xl.DisplayAlerts ? 1 : 0) | (xl.ScreenUpdating ? 2 : 0) | (xl.EnableEvents ? 4 : 0); };
    for (const Row& r : rows)
        for (bool throws : {false, true}) {
            SCOPED_TRACE(QStringLiteral("step %1%2").arg(n(r.id)).arg(throws ? " throwing" : "").toStdString());
            window.captions.clear();
            window.moves = 0;
            // The start state is set anew for each run, since the step before leaves its own
            // switches behind. Mixed values matter: starting with everything on would hide a step
            // that leaves alerts and events off.
            const int before = 2;   // screen updating on, alerts and events off
            xl.DisplayAlerts = false;
            xl.EnableEvents = false;
            xl.ScreenUpdating = true;
            xl.CutCopyMode = sheet::xlCopy;
            // The bits give 0 to 7, so -1 can match no expectation, and a body that never ran
            // fails the test.
            int inside = -1;
            steps.extra[r.id] = [&](StepContext&) {
                inside = bits();
                if (throws) throw std::runtime_error("boom");
            };
            step(r.id);
            EXPECT_EQ(inside, before & ~r.off);
            // ChartCheck starts at 2, has 2 & ~5 = 2 inside and 2 | 7 = 7 after. VoucherRepair
            // with off 7 has 0 inside and 7 after. EnvironmentCheck with 0 and 0 stays at 2. A
            // throwing body must give the same result.
            EXPECT_EQ(bits(), (before & ~r.off) | r.on);
            const QString caption = check::stepInfo(r.id).caption;
            // The busy caption comes first and the table's caption after it, also when the body
            // throws; otherwise the button would go on saying that the step is running.
            EXPECT_EQ(window.captions,
                      r.busy ? QStringList({QStringLiteral("%1:进行中...").arg(n(r.id)), QStringLiteral("%1:%2").arg(n(r.id)).arg(caption)})
                             : QStringList());
            EXPECT_EQ(window.moves, r.moves ? 1 : 0);
            // Only 数据检查2 ends a pending copy; the other steps leave the copy mode as they found
            // it.
            EXPECT_EQ(xl.CutCopyMode, r.id == StepId::VoucherCheck ? 0 : int(sheet::xlCopy));
            // The body refers to variables of this loop pass, so it is taken out before they go
            // out of scope.
            steps.extra.erase(r.id);
        }
}

TEST_F(Frame, TheMarkFillsYellowAndBringsTheRowIntoView) {
    FakeSteps steps(&log);
    sheet::Worksheet& chart = book->chart();
    steps.extra[StepId::ChartCheck] = [&](StepContext& ctx) {
        // The area says which cells turn yellow, and the last two arguments say which cell is
        // selected. The second mark gives no column, and the selection then lands in column C.
        ctx.mark(chart, sheet::Area{30, 1, 30, 2}, 30, 2);
        ctx.mark(book->itemOpenings(), sheet::Area{5, 1, 5, 6}, 5);
    };
    // Another sheet is made active first, so the active sheet found afterwards can only come from
    // the marks. The last mark decides it, while the chart keeps its own selection.
    book->vouchers().Activate();
    step(StepId::ChartCheck);
    EXPECT_TRUE(yellow(chart, 30, 1));
    EXPECT_TRUE(yellow(chart, 30, 2));
    EXPECT_FALSE(yellow(chart, 30, 3));
    EXPECT_EQ(chart.Selection().Address(), QStringLiteral("$B$30"));
    EXPECT_TRUE(yellow(book->itemOpenings(), 5, 6));
    EXPECT_EQ(book->wb->ActiveSheet(), &book->itemOpenings());
    EXPECT_EQ(book->itemOpenings().Selection().Address(), QStringLiteral("$C$5"));
}

TEST_F(Frame, WithoutAnAccountSetAStepSaysSoAndDoesNothing) {
    FakeSteps steps(&log);
    book->wb->Close(false);
    step(StepId::ChartCheck);
    // The empty log shows that the body was never entered. The failure reaches both the observer
    // and the user, once each.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(rec.count(check::MessageKind::Failure), 1);
    EXPECT_EQ(answers.messages().size(), 1);
}

TEST_F(Frame, ARunLiftsTheVoucherSheetOnceAndRestoresTheSameProtection) {
    namespace pr = layout::protection;
    for (const Book::Protection& c : protectionCases())
        for (bool throws : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1%2").arg(c.name).arg(throws ? ", a step throws" : "").toStdString());
            // The test framework has already run SetUp, so each case first takes that book down
            // and builds a new one. Protection left by one case cannot reach the next.
            TearDown();
            SetUp();
            FakeSteps steps(&log);
            sheet::Worksheet& v = book->vouchers();
            book->protectAs(c);
            // This is a copy taken before the run, so it keeps the old hash and options whatever
            // the run does to the sheet.
            const sheet::Protection before = v.protection();
            QList<bool> lockedInside;
            // The step id is captured by value because the loop variable is gone when the body
            // runs. The lock is noted before the throw, so the throwing step leaves its entry too.
            for (StepId id : check::balanceBlockSteps())
                steps.extra[id] = [&, id](StepContext&) {
                    lockedInside << v.ProtectContents();
                    if (throws && id == StepId::ChartCheck) throw std::runtime_error("boom");
                };
            chain(check::balanceBlockSteps(), {});
            // There are five entries, one for each step, all alike. A protection that can be
            // lifted is off for the whole chain, not put back between steps; one that cannot be
            // lifted stays on throughout.
            EXPECT_EQ(lockedInside, QList<bool>(5, !c.lifts()));
            EXPECT_TRUE(v.ProtectContents());
            EXPECT_EQ(v.protection().legacyHash, before.legacyHash);
            EXPECT_EQ(v.protection().options, before.options);
            EXPECT_FALSE(pr::liftHeld(book->wb));
        }
}

TEST_F(Frame, ARunInsideTheWindowsLiftRestoresNothingEarly) {
    namespace pr = layout::protection;
    FakeSteps steps(&log);
    book->protectVouchers(QStringLiteral("4321"));
    sheet::Worksheet& v = book->vouchers();
    // The outer lift sits in a pointer so that the test can choose when it ends. The chain and the
    // single step both run inside it, and neither may protect the sheet when it finishes.
    auto window = std::make_unique<pr::VoucherSheetLift>(book->wb);
    chain(check::balanceBlockSteps(), {});
    step(StepId::ChartCheck);
    EXPECT_FALSE(v.ProtectContents());
    window.reset();
    EXPECT_TRUE(v.ProtectContents());
    // Unprotecting with the first password shows that the sheet got its own protection back, not
    // merely some protection.
    EXPECT_NO_THROW(v.Unprotect(QStringLiteral("4321")));
}

// A step talks to the user only through the request's ask and tell: the caller's functions see
// every prompt, message and completion in order, the dialogs facade sees nothing, and without
// them a prompt is taken as No and the messages go unsaid (the observer still sees them).
TEST_F(Frame, AStepAsksAndTellsThroughItsRequestOnly) {
    FakeSteps steps(&log);
    steps.extra[StepId::ChartCheck] = [&](StepContext& ctx) {
        ctx.inform(QStringLiteral("先说一句"));
        ctx.prompt(QStringLiteral("问一句"), check::shortTail());
        log << "after the prompt";
    };
    // a prompt is Yes/No titled "错误提示", not system-modal; every other message OK only,
    // system-modal, with the program's title
    QStringList said;
    check::StepRequest r = request();
    r.talk.show = [&](const QString& text, int flags, const QString& title) {
        const bool prompt = flags == ui::vbYesNo && title == check::findingTitle();
        const bool message = flags == (ui::vbOKOnly | ui::vbSystemModal) && title.isEmpty();
        // A dialog whose buttons and title fit neither kind is noted as "odd", which makes the
        // comparison below fail.
        said << (prompt ? QStringLiteral("ask ") : message ? QStringLiteral("tell ") : QStringLiteral("odd ")) + text;
        return prompt ? int(ui::vbYes) : int(ui::vbOK);
    };
    step(r, StepId::ChartCheck);
    EXPECT_EQ(said, QStringList({QStringLiteral("tell 先说一句"), QStringLiteral("ask 问一句") + check::shortTail(),
                                 QStringLiteral("tell ") + check::stepInfo(StepId::ChartCheck).completion}));
    EXPECT_TRUE(log.contains("after the prompt"));

    // a step outside the build and a step without a workbook say so the same way
    said.clear();
    // Registering an empty body takes the step out of the build for this test.
    check::registerStep(StepId::Slimming, {});
    step(r, StepId::Slimming);
    EXPECT_EQ(said, QStringList({QStringLiteral("tell ") + check::notInThisVersionText(check::stepInfo(StepId::Slimming).caption)}));
    EXPECT_TRUE(answers.shown().empty());

    // The first run left "after the prompt" in the log, so it has to be emptied before its absence
    // can mean anything.
    log.clear();
    r.talk = {};
    step(r, StepId::ChartCheck);
    EXPECT_FALSE(log.contains("after the prompt"));
    EXPECT_TRUE(answers.shown().empty());
    // The observer is not cleared between runs. Its two prompts and two completions come from the
    // answered run and the silent one; the notice about Slimming counts as neither.
    EXPECT_EQ(rec.count(check::MessageKind::Prompt), 2);
    EXPECT_EQ(rec.count(check::MessageKind::Completion), 2);
}
