// Form9200 and the progress window of the data-check block: the window's lift of 凭证表's
// protection for its loaded lifetime, its buttons, the size toggle, the one-click layout,
// and the balance table's Yes running the block behind Form9800.

#include "book.h"

#include "app/core/appstate.h"
#include "app/core/hooks.h"
#include "platform/sheet/model.h"
#include "platform/ui/controls.h"
#include "platform/ui/form9800.h"
#include "platform/ui/twips.h"
#include "templates/balance_templates.h"
#include "workbook/balances/commands.h"
#include "workbook/balances/hooks.h"
#include "workbook/balances/ui/tablecommands.h"
#include "workbook/check/runners.h"
#include "workbook/check/ui/form9200.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/voucherprotection.h"

#include <QLabel>
#include <QPushButton>

using namespace checktest;
using check::StepContext;
using check::StepId;
using checkui::Form9200;
namespace pr = layout::protection;

namespace {

// The tests drive the data-check window by calling its click handlers directly and then read its
// widgets, the voucher sheet's protection and the messages shown. Where the look of a window
// during a run matters, FakeSteps stands in for the real steps, and its extra callbacks record the
// widgets from inside the run. The hooks are global and hold lambdas that refer to the fixture or
// to a test's locals, so TearDown resets them. It unloads the forms before that, while the
// workbook and the hooks they use on unloading still exist.
struct Window : CheckTest {
    void SetUp() override {
        CheckTest::SetUp();
        book = std::make_unique<Book>();
        app::hooks().showMainWindow = [this] { ++mainShown; };
    }
    void TearDown() override {
        if (ui::isLoaded<Form9200>()) ui::form<Form9200>().Unload();
        if (ui::isLoaded<Form9800>()) ui::form<Form9800>().Unload();
        app::hooks() = app::Hooks();
        balances::hooks() = balances::Hooks();
        book.reset();
        CheckTest::TearDown();
    }
    Form9200& open() {
        Form9200& f = ui::form<Form9200>();
        f.Show();
        return f;
    }
    std::unique_ptr<Book> book;
    int mainShown = 0;
};

} // namespace

// Protection cases are crossed with three ways for the window's hold on the sheet to end;
// whichever it is, the sheet must end up protected as before.
TEST_F(Window, WhileLoadedTheVoucherSheetStaysOpenAndItsProtectionComesBack) {
    const QString noPassword = QStringLiteral("提示：凭证表可能有数据保护，请先解除保护后再运行数据检查功能。");
    enum End { Unload, Close, ProgramEnd };
    for (const Book::Protection& c : protectionCases())
        for (End end : {Unload, Close, ProgramEnd}) {
            SCOPED_TRACE(QStringLiteral("%1, end %2").arg(c.name).arg(int(end)).toStdString());
            // The framework calls these once per test, so they are called by hand to give each
            // combination its own workbook, hooks and window.
            TearDown();
            SetUp();
            answers.clear();
            mainShown = 0;
            sheet::Worksheet& v = book->vouchers();
            book->protectAs(c);
            // A copy taken before the window opens, since opening may lift the protection it is
            // later compared with.
            const sheet::Protection before = v.protection();
            Form9200& f = open();
            // The prompt is due when c.set holds and the password text is empty; in the other
            // cases the window opens without a word.
            const bool message = c.set && QString::fromUtf8(c.password).isEmpty();
            EXPECT_EQ(answers.messages(), message ? QStringList{noPassword} : QStringList());
            EXPECT_EQ(v.ProtectContents(), !c.lifts());
            // a step run from the window restores nothing
            f.Command1_Click();
            // If the step put the protection back when it finished, a lifted sheet would already
            // read as protected here.
            EXPECT_EQ(v.ProtectContents(), !c.lifts());
            int ended = 0;
            // The hook only counts, so that app::endProgram() can run its course without ending
            // the test process.
            app::hooks().endProgram = [&] { ++ended; };
            if (end == Unload) {
                f.Unload();
                EXPECT_EQ(mainShown, 1);
            } else if (end == Close) {
                // Only the application's before-close event is raised; the workbook and the window
                // both stay, and the protection must be back all the same.
                book->wb->Parent()->onBeforeClose(*book->wb);
            } else {
                app::endProgram();
                EXPECT_EQ(ended, 1);
            }
            EXPECT_TRUE(v.ProtectContents());
            // Equal hash and options mean that the former password and permissions are back, not
            // just some protection.
            EXPECT_EQ(v.protection().legacyHash, before.legacyHash);
            EXPECT_EQ(v.protection().options, before.options);
            // the window unloading later changes nothing
            if (ui::isLoaded<Form9200>()) ui::form<Form9200>().Unload();
            EXPECT_TRUE(v.ProtectContents());
            EXPECT_EQ(v.protection().legacyHash, before.legacyHash);
        }
}

TEST_F(Window, ButtonsOfStepsOutsideTheBuildAreDisabledWithTheTip) {
    Form9200& f = open();
    EXPECT_EQ(f.Caption(), QStringLiteral("数据检查与格式修复"));
    // The list is indexed by s.button - 1. Buttons 6 and 7 open the upgrade page and run the
    // one-click check, so they have no step; their null entries keep 8 and 9 in position.
    const QList<QPushButton*> buttons = {f.Command1, f.Command2, f.Command3, f.Command4, f.Command5,
                                         nullptr,    nullptr,    f.Command8, f.Command9};
    for (const check::StepInfo& s : check::stepTable()) {
        QPushButton* b = buttons[s.button - 1];
        SCOPED_TRACE(s.caption.toStdString());
        EXPECT_EQ(b->text(), s.caption);
        EXPECT_EQ(b->isEnabled(), check::stepAvailable(s.id));
        if (!b->isEnabled()) {
            EXPECT_EQ(b->toolTip(), app::kNotAvailableTip);
        }
    }
    // The chart's check and repair have to be available whatever else the build leaves out.
    EXPECT_TRUE(f.Command1->isEnabled());
    EXPECT_TRUE(f.Command2->isEnabled());
    EXPECT_EQ(f.Command7->text(), QStringLiteral("一键完成数据检查"));
    // the upgrade page is not part of this build: the window says so and stays
    f.Command6_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("提示：“转到Excel数据文件升级页面”在当前版本中暂未提供。"));
    EXPECT_TRUE(f.isVisible());
    int upgrade = 0;
    // With a handler present, the same button calls it and hides the window instead of showing the
    // message.
    app::hooks().showUpgradeWindow = [&] { ++upgrade; };
    f.Command6_Click();
    EXPECT_EQ(upgrade, 1);
    EXPECT_FALSE(f.isVisible());
    // Hidden but not unloaded: the window's loaded lifetime, and with it the lifted protection,
    // goes on.
    EXPECT_TRUE(ui::isLoaded<Form9200>());
}

TEST_F(Window, TheSizeToggle) {
    Form9200& f = open();
    // Sizes go through the program's own conversion, so rounding to pixels cannot make them
    // differ.
    auto px = [](double twips) { return ui::twips(twips); };
    EXPECT_EQ(f.width(), px(5800));
    EXPECT_EQ(f.height(), px(5820));
    // The first click leaves the opening size of 5800 by 5820 for good; after that two sizes
    // alternate, which the repeated pairs show.
    const std::pair<double, double> steps[] = {{6100, 3990}, {11800, 4245}, {6100, 3990}, {11800, 4245}};
    for (const auto& [w, h] : steps) {
        // the toggle itself stays within reach at every size
        EXPECT_LT(f.Label11->geometry().bottom(), f.height());
        f.Label11_Click();
        EXPECT_EQ(f.width(), px(w));
        EXPECT_EQ(f.height(), px(h));
    }
}

TEST_F(Window, ABusyCaptionAndTheMoveTowardsTheLowerRight) {
    QStringList log;
    FakeSteps steps(&log);
    Form9200& f = open();
    // Starting from the corner, a move to the right and down shows as positive coordinates.
    f.move(0, 0);
    QString during;
    // The busy caption exists only while the click handler is running, so it has to be read from
    // inside the step.
    steps.extra[StepId::ChartCheck] = [&](StepContext&) { during = f.Command1->text(); };
    f.Command1_Click();
    EXPECT_EQ(during, QStringLiteral("进行中..."));
    EXPECT_EQ(f.Command1->text(), QStringLiteral("数据检查1"));
    EXPECT_GT(f.x(), 0);
    EXPECT_GT(f.y(), 0);
}

TEST_F(Window, TheOneClickCheckShrinksToItsProgressLineAndComesBack) {
    QStringList log;
    FakeSteps steps(&log);
    Form9200& f = open();
    struct Seen { QString label; bool command7; int height; int labelTop; };
    std::vector<Seen> seen;
    for (StepId id : check::balanceBlockSteps())
        steps.extra[id] = [&](StepContext&) {
            seen.push_back({f.Label12->text(), f.Command7->isVisible(), f.height(), f.Label12->y()});
        };
    // Set after the loop, because it replaces the callback given to this step there. It still
    // records before it throws, so the count stays at one entry per step.
    steps.extra[StepId::ChartRepair] = [&](StepContext&) {
        seen.push_back({f.Label12->text(), f.Command7->isVisible(), f.height(), f.Label12->y()});
        throw std::runtime_error("a step fails");
    };
    f.Command7_Click();
    // Five entries although the first step threw: a failed step does not stop the ones after it.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].label, QStringLiteral("  正在进行科目设置表格式修复..."));
    EXPECT_EQ(seen[1].label, QStringLiteral("  正在进科目设置表数据检查..."));
    for (const Seen& s : seen) {
        EXPECT_FALSE(s.command7);
        // The height of 1485 twips and the label at 360 hold during all five steps, so the window
        // does not jump between them.
        EXPECT_EQ(s.height, ui::twips(1485));
        EXPECT_EQ(s.labelTop, ui::twips(360));
    }
    // The batch flag has to be cleared after a failure too, or later single runs would keep their
    // completion messages back.
    EXPECT_EQ(app::state().flags.g_batchCheck, 0);
    EXPECT_TRUE(f.Command7->isVisible());
    // The window comes back at 5700 twips, not at the 5820 it opened with.
    EXPECT_EQ(f.height(), ui::twips(5700));
    EXPECT_EQ(f.Label12->text(), QStringLiteral("1、数据检查及格式修复："));
    // the step that failed is named: the check is not told as complete
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("检查没有全部完成：格式修复1未能进行，原因见前面的提示。请按提示处理后重新检查。"));
    // the steps brought the sheet window forward; the window stays above it, in the panel's place
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.standsInForPanel());
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    // afterwards a button's own run shows its completion message again
    answers.clear();
    f.Command1_Click();
    EXPECT_EQ(answers.messages(), QStringList{check::stepInfo(StepId::ChartCheck).completion});
}

TEST_F(Window, TheBalanceTablesYesRunsTheBlockBehindTheProgressWindow) {
    QStringList log;
    FakeSteps steps(&log);
    // a balance table whose openings do not balance
    sheet::Worksheet* tpl = book->wb->addSheet(QStringLiteral("科目余额表模板"), nullptr, book->wb->Sheets(book->wb->SheetCount()));
    tpl::kemuyuebiaomuban(*tpl);
    tpl->setVisible(sheet::xlSheetHidden);
    // One account opens with 100 and the other with nothing, so the openings are 100 apart and the
    // balance table asks its question.
    book->accounts({{"1001", "库存现金", 100}, {"3103", "本年利润", 0, 0, QStringLiteral("所有者权益类")}});
    app::state().period.g_reportYear = 2024;
    app::state().period.g_reportStartMonth = 1;
    app::state().period.g_reportEndMonth = 1;
    // The balance table reaches the checks through this hook alone, so the test connects it
    // itself.
    balances::hooks().runDataChecks = [] { checkui::runDataCheckBlock(); };
    struct Seen { QString text; QString caption; bool shown; };
    std::vector<Seen> seen;
    for (StepId id : check::balanceBlockSteps())
        steps.extra[id] = [&](StepContext&) {
            // The progress window is looked at from within the steps, since it is unloaded by the
            // time the run returns.
            Form9800& p = ui::form<Form9800>();
            seen.push_back({p.Label1->text(), p.Caption(), p.isVisible()});
        };
    // The Yes has to be queued beforehand, because the question is asked and answered inside the
    // call below.
    answers.pushMessage(ui::vbYes);
    balances::runAccountBalanceTable(app::state());
    ASSERT_FALSE(answers.shown().empty());
    // The low three bits hold the set of buttons; the mask leaves out the icon and the default
    // button.
    EXPECT_EQ(answers.shown()[0].flags & 7, int(ui::vbYesNo));
    const QStringList texts = {QStringLiteral("  正在进行科目设置表格式修复..."), QStringLiteral("  正在进科目设置表数据检查..."),
                               QStringLiteral("  正在进行凭证表格式修复..."), QStringLiteral("  正在进行凭证表数据检查..."),
                               QStringLiteral("  正在进行凭证表平衡检查...")};
    ASSERT_EQ(seen.size(), 5u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // The text must already name the step that is running, so it has to be set before the step
        // starts.
        EXPECT_EQ(seen[i].text, texts[int(i)]);
        EXPECT_EQ(seen[i].caption, QStringLiteral("  数据检查进度提示："));
        EXPECT_TRUE(seen[i].shown);
    }
    // Each sheet is repaired before it is checked, hence step 2 ahead of step 1, and the balance
    // check comes last. The word batch shows that every step ran with its batch flag set.
    EXPECT_EQ(log, QStringList({"step 2 batch", "step 1 batch", "step 3 batch", "step 4 batch", "step 5 batch"}));
    EXPECT_FALSE(ui::isLoaded<Form9800>());
    EXPECT_EQ(app::state().flags.g_batchCheck, 0);
    EXPECT_FALSE(ui::isLoaded<Form9200>());   // the block does not need the window
}
