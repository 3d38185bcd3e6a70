// The data check's handlers: the one-click check around its chain (window, environment
// check, batch mode, closing message), and what the steps leave kept in the state.

#include "book.h"

#include "app/core/appstate.h"
#include "platform/sheet/model.h"
#include "workbook/check/ui/run.h"

#include <stdexcept>

using namespace checktest;
using check::StepContext;
using check::StepId;

namespace {

struct OneClick : CheckTest {
    void SetUp() override {
        CheckTest::SetUp();
        book = std::make_unique<Book>();
    }
    void TearDown() override {
        check::hooks() = check::Hooks();
        book.reset();
        CheckTest::TearDown();
    }
    std::unique_ptr<Book> book;
    QStringList log;
    check::Progress sink = [this](const QString& t) { log << QStringLiteral("text ") + t; };
};

} // namespace

TEST_F(OneClick, ShrinksRunsTheEnvironmentCheckInBatchModeThenTheChainAndComesBack) {
    FakeSteps steps(&log);
    const QString env = check::stepInfo(StepId::EnvironmentCheck).progress;
    QStringList block;
    for (StepId id : check::balanceBlockSteps())
        block << "text " + check::stepInfo(id).progress << QStringLiteral("step %1 batch").arg(n(id));
    check::hooks().environmentCheck = [&] {
        log << QStringLiteral("environment%1").arg(app::state().flags.g_batchCheck == -1 ? " batch" : "");
    };
    check::OneClickView view{[&] { log << "shrink"; }, sink, [&] {
                                 log << "restore";
                                 EXPECT_EQ(answers.lastMessage(), check::oneClickDoneText());
                             }};
    check::runOneClick(app::state(), view);
    EXPECT_EQ(log, QStringList({"shrink", "text " + env, "environment batch", "text " + env, "step 8 batch"}) + block +
                       QStringList{"restore"});
    EXPECT_EQ(app::state().flags.g_batchCheck, 0);
    // in batch mode only the one-click check's own closing message is shown
    EXPECT_EQ(answers.messages(), QStringList{check::oneClickDoneText()});
    EXPECT_EQ(answers.shown().back().flags, ui::vbOKOnly | ui::vbSystemModal);
    EXPECT_TRUE(rec.all.empty());
}

TEST_F(OneClick, AFailingStepEndsOnlyItselfAndEveryFlagComesBack) {
    FakeSteps steps(&log);
    steps.extra[StepId::ChartRepair] = [](StepContext&) { throw std::runtime_error("boom"); };
    steps.extra[StepId::BalanceCheck] = [](StepContext&) { throw sheet::SheetError(QStringLiteral("坏了")); };
    check::hooks().environmentCheck = [] { throw std::runtime_error("no programs"); };
    bool restored = false;
    check::OneClickView view{{}, [](const QString&) { throw std::runtime_error("label gone"); }, [&] { restored = true; }};
    check::runOneClick(app::state(), view);
    EXPECT_TRUE(restored);
    EXPECT_EQ(app::state().flags.g_batchCheck, 0);
    EXPECT_TRUE(log.contains("step 1 batch"));     // after the failing 格式修复1
    EXPECT_TRUE(log.contains("step 5 batch"));
    EXPECT_EQ(rec.count(check::MessageKind::Failure), 2);
    // the closing message names the steps that failed and claims no complete check
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("检查没有全部完成：格式修复1、平衡检查未能进行，原因见前面的提示。请按提示处理后重新检查。"));
    sheet::Application& xl = *book->wb->Parent();
    EXPECT_TRUE(xl.DisplayAlerts && xl.ScreenUpdating && xl.EnableEvents);
}

TEST_F(OneClick, TheHandlersKeepWhatTheStepsLeftAndNothingElse) {
    FakeSteps steps(&log);
    // a step that counts the used rows of 凭证表, and one that reloads the code structure
    steps.extra[StepId::VoucherCheck] = [](StepContext& ctx) { ctx.result().voucherUsedRows = 77; };
    steps.extra[StepId::ChartRepair] = [](StepContext& ctx) {
        accounting::CodeStructure& cs = ctx.result().codeStructure.emplace();
        cs.read = true;
        cs.text = QStringLiteral("4322");
        cs.levelNumber = {{4, 1}, {7, 2}};
    };
    // the next step of a chain starts from them
    steps.extra[StepId::BalanceCheck] = [&](StepContext& ctx) {
        log << QStringLiteral("rows %1 level %2").arg(ctx.request().voucherUsedRows).arg(ctx.levelNumber().value(7));
    };
    app::state().link.g_voucherUsedRows = 5;
    check::runStep(app::state(), StepId::ChartCheck);   // counts nothing: the state keeps its rows
    EXPECT_EQ(app::state().link.g_voucherUsedRows, 5);
    check::runBalanceBlock(app::state(), {});
    EXPECT_TRUE(log.contains(QStringLiteral("rows 77 level 2")));
    EXPECT_EQ(app::state().link.g_voucherUsedRows, 77);
    EXPECT_EQ(app::state().params.g_codeStructure, QStringLiteral("4322"));
    EXPECT_EQ(app::state().params.g_dicLevelNumber.value(7), 2);
}
