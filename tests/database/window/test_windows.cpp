// The database main window, its navigation pages and the working window's dispatcher, on
// the sample account set and new ones of each system, with stand-in pages.

#include "database/window/navigation.h"
#include "database/window/pages.h"
#include "database/window/ui/controls.h"
#include "fixture.h"
#include "platform/ui/window_helpers.h"
#include "support/unwritable.h"

#include "database/store/schema.h"
#include "platform/db/db.h"

#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <cstdio>
#include <sys/stat.h>

using namespace dbwindowtest;
using dbwindow::NavPage;

namespace {

// The navigation pages that show now, by name.
QStringList shownPages() {
    QStringList out;
    for (NavPage p : dbwindow::kNavPages)
        if (dbwindowui::navigationPageLoaded(p) && dbwindowui::navigationPage(p).isVisible())
            out << dbwindowui::navigationPage(p).Name();
    return out;
}

std::vector<int> visibleTabs(const Form8001& w) {
    std::vector<int> out;
    for (int n = 0; n < dbwindow::kPageCount; ++n)
        if (w.TabVisible(n)) out.push_back(n);
    return out;
}

} // namespace

TEST_F(WindowTest, SampleOpensWithItsCaptionTabsAndNavigation) {
    open(sample());
    ASSERT_TRUE(ui::isLoaded<MDIForm7000>());
    EXPECT_TRUE(main().isVisible());
    EXPECT_EQ(main().Caption(), QStringLiteral("墨枢财务软件  \\账套名称：示例账套.mdb  \\单位名称：江城示例商贸有限公司"));
    EXPECT_EQ(visibleTabs(work()), (std::vector<int>{0, 1, 2, 6, 14, 23, 29, 37, 46}));
    EXPECT_EQ(work().Tab(), 0);
    EXPECT_EQ(work().TabCaption(29), QStringLiteral("资产负债表"));
    EXPECT_EQ(app::state().params.g_workDrive, home.path());
    // a live page nobody registered keeps its tab and says so
    const QLabel* notice = work().tabPage(23)->findChild<QLabel*>(QStringLiteral("notAvailable"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("该功能尚未提供"));
    EXPECT_EQ(work().tabPage(0)->findChild<QLabel*>(QStringLiteral("notAvailable")), nullptr);

    // every entry opens its page beside it, the only one showing
    const char* names[6] = {"Form8020", "Form8040", "Form8060", "Form8080", "Form8082", "Form8090"};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(names[k]);
        main().entryMouseMove(k);
        EXPECT_EQ(shownPages(), QStringList{QString::fromUtf8(names[k])});
        const dbwindowui::NavigationPage& page = dbwindowui::navigationPage(dbwindow::kPanelEntries[k].page);
        EXPECT_EQ(page.y(), ui::twips(2200 + 700 * k - 350));
        EXPECT_EQ(page.x(), 0);
        EXPECT_EQ(page.width(), ui::twips(k == 5 ? 8000 : 3000));
        for (int j = 0; j < 6; ++j) {
            EXPECT_EQ(dbwindowui::backColor(main().backgrounds[std::size_t(j)]), j == k ? 0x8000000E : 0xE0E0E0);
            EXPECT_EQ(dbwindowui::foreColor(main().captions[std::size_t(j)]), j == k ? 0xFF0000 : 0x80000012);
        }
        main().entryMouseMove(k);   // moving within the entry changes nothing
        EXPECT_EQ(shownPages(), QStringList{QString::fromUtf8(names[k])});
    }
    // the page set includes the copy of the reports page, loaded but never shown
    EXPECT_TRUE(dbwindowui::navigationPageLoaded(NavPage::ReportsCopy));
    main().Picture1_MouseMove();
    EXPECT_TRUE(shownPages().isEmpty());
    for (int j = 0; j < 6; ++j) EXPECT_EQ(dbwindowui::backColor(main().backgrounds[std::size_t(j)]), 0xE0E0E0);
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(WindowTest, TabsAndCaptionsOfEachSystem) {
    struct Case { int system; std::vector<int> tabs; const char* caption33; const char* caption47; };
    const Case cases[] = {
        {10, {0, 1, 2, 6, 14, 23, 33, 41, 42, 47}, "资产负债表", "现金流量表"},
        {20, {0, 1, 2, 6, 14, 23, 29, 33, 37, 41, 42, 46, 47}, "资产负债表11", "现金流量表13"},
        {30, {0, 1, 2, 6, 14, 23, 29, 33, 37, 41, 42, 46, 47}, "资产负债表11", "现金流量表13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        open(emptySet(c.system));
        ASSERT_TRUE(ui::isLoaded<MDIForm7000>());
        EXPECT_EQ(visibleTabs(work()), c.tabs);
        EXPECT_EQ(work().TabCaption(33), QString::fromUtf8(c.caption33));
        EXPECT_EQ(work().TabCaption(47), QString::fromUtf8(c.caption47));
        // the reports page names the small-enterprise forms on a non-profit set
        main().entryMouseMove(3);
        EXPECT_EQ(dbwindowui::navigationPage(NavPage::Reports).captions[1]->text(),
                  c.system == 10 ? QStringLiteral("资产负债表（小企业）") : QStringLiteral("资产负债表"));
        main().discard();
        QApplication::processEvents();
    }
}

TEST_F(WindowTest, CollapseAndExpandMoveTheListedGridsAndComeBack) {
    standIns({1, 2, 6, 8, 14, 18, 23, 29, 9});
    open(sample());
    pages[9]->followsPanel = false;   // a page without a listed grid
    for (int n : {1, 2, 6, 8, 14, 18, 23, 29, 9}) {
        SCOPED_TRACE(n);
        work().openPage(n);
        const int formWidth = work().width(), gridWidth = pages[n]->grid->width();
        main().Label9_Click();
        EXPECT_EQ(main().panelWidth(), 300);
        EXPECT_EQ(main().Label9->text(), QStringLiteral(" 》"));
        EXPECT_EQ(main().Label9->x(), 0);
        EXPECT_EQ(work().width(), formWidth + ui::twips(1500) - ui::twips(300));
        EXPECT_EQ(pages[n]->grid->width(), n == 9 ? gridWidth : gridWidth + ui::twips(1200));
        main().Label9_Click();
        EXPECT_EQ(main().panelWidth(), 1500);
        EXPECT_EQ(main().Label9->text(), QStringLiteral("《《"));
        EXPECT_EQ(main().Label9->x(), ui::twips(100));
        EXPECT_EQ(work().width(), formWidth);
        EXPECT_EQ(pages[n]->grid->width(), gridWidth);
    }
    // collapsed, the entries still answer the pointer
    main().Label9_Click();
    main().entryMouseMove(2);
    EXPECT_EQ(shownPages(), QStringList{QStringLiteral("Form8060")});
}

TEST_F(WindowTest, HoverCleanupOfTheWorkingWindow) {
    open(sample());
    // the grids' and trees' cleanup hides the pages and leaves the entry highlighted
    main().entryMouseMove(3);
    dbwindowui::hideNavigationPages();
    EXPECT_TRUE(shownPages().isEmpty());
    EXPECT_EQ(dbwindowui::backColor(main().backgrounds[3]), 0x8000000E);
    // the tab control resets the first four entries; 设 置 keeps its highlight
    main().entryMouseMove(0);
    work().SSTab1_MouseMove();
    EXPECT_TRUE(shownPages().isEmpty());
    EXPECT_EQ(dbwindowui::backColor(main().backgrounds[0]), 0xE0E0E0);
    main().entryMouseMove(4);
    work().SSTab1_MouseMove();
    EXPECT_EQ(dbwindowui::backColor(main().backgrounds[4]), 0x8000000E);
    EXPECT_EQ(dbwindowui::foreColor(main().captions[4]), 0xFF0000);
}

TEST_F(WindowTest, NavigationRowsHighlightOpenAndUnload) {
    standIns({1, 18});
    open(sample());
    int closing = 0, paper = 0, settings = 0, tabAtClosing = -1;
    dbwindowui::hooks().showPeriodEndClosing = [&] {
        ++closing;
        tabAtClosing = work().Tab();
    };
    dbwindowui::hooks().showPaperStyle = [&] { ++paper; };
    dbwindowui::hooks().showVoucherSettings = [&] { ++settings; };

    // a page only hidden keeps its highlight
    main().entryMouseMove(2);
    dbwindowui::navigationPage(NavPage::Books).stripMouseMove(1);
    main().Picture1_MouseMove();
    main().entryMouseMove(2);
    EXPECT_EQ(dbwindowui::navigationPage(NavPage::Books).highlightedRow(), 1);
    EXPECT_EQ(dbwindowui::foreColor(dbwindowui::navigationPage(NavPage::Books).captions[1]), 0xFF0000);
    EXPECT_EQ(dbwindowui::backColor(dbwindowui::navigationPage(NavPage::Books).strips[1]), 0x8000000F);

    // "数量金额式明细账": the page goes, tab 18 shows and is selected, and only then renamed
    ASSERT_FALSE(work().TabVisible(18));
    dbwindowui::navigationPage(NavPage::Books).rowClick(1);
    QApplication::processEvents();
    EXPECT_FALSE(dbwindowui::navigationPageLoaded(NavPage::Books));
    EXPECT_TRUE(work().TabVisible(18));
    EXPECT_EQ(work().Tab(), 18);
    EXPECT_EQ(pages[18]->captionAtBuild, QStringLiteral("明细账数量外币"));
    EXPECT_EQ(work().TabCaption(18), QStringLiteral("明细账数量金额"));
    // after a row action the next showing has no highlight
    main().entryMouseMove(2);
    EXPECT_EQ(dbwindowui::navigationPage(NavPage::Books).highlightedRow(), -1);
    EXPECT_EQ(dbwindowui::foreColor(dbwindowui::navigationPage(NavPage::Books).captions[1]), 0x80000012);
    // an empty row highlights and does nothing
    dbwindowui::navigationPage(NavPage::Books).stripMouseMove(4);
    dbwindowui::navigationPage(NavPage::Books).rowClick(4);
    EXPECT_TRUE(dbwindowui::navigationPageLoaded(NavPage::Books));
    EXPECT_EQ(work().Tab(), 18);

    // 设置: rows 2 and 3 show their dialogs; rows 4-6 are not there
    main().entryMouseMove(4);
    dbwindowui::NavigationPage& set = dbwindowui::navigationPage(NavPage::Settings);
    for (int k = 3; k < 6; ++k) {
        EXPECT_FALSE(set.strips[std::size_t(k)]->isVisible());
        EXPECT_FALSE(set.captions[std::size_t(k)]->isVisible());
    }
    set.rowClick(4);
    EXPECT_EQ(paper + settings, 0);
    set.rowClick(1);
    EXPECT_EQ(paper, 1);
    main().entryMouseMove(4);
    dbwindowui::navigationPage(NavPage::Settings).rowClick(2);
    EXPECT_EQ(settings, 1);
    // a dialog not in this build says so
    main().entryMouseMove(4);
    dbwindowui::navigationPage(NavPage::Settings).rowClick(0);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("提示：“复制账套到Excel文件”在当前版本中暂未提供。"));

    // 期末损益结转: tab 1 current behind the closing dialog
    main().entryMouseMove(0);
    dbwindowui::navigationPage(NavPage::Vouchers).rowClick(2);
    EXPECT_EQ(closing, 1);
    EXPECT_EQ(tabAtClosing, 1);
    EXPECT_EQ(dbwindowui::navigationPage(NavPage::Vouchers).captions[1]->toolTip(), QStringLiteral("凭证查询、凭证修改、凭证删除"));
}

TEST_F(WindowTest, DispatcherBuildsOnceMovesTheFocusAndRebuildsTheQueryAfterASave) {
    standIns({1, 2, 23, 29, 37});
    open(sample());
    main().Show();
    main().activateWindow();
    auto clearChanges = [&] {
        for (auto& [n, p] : pages) p->changes.clear();
    };
    // a laid-out page only gets the focus
    work().openPage(23);
    work().openPage(0);
    work().openPage(23);
    EXPECT_EQ(pages[23]->builds, 1);
    EXPECT_EQ(QApplication::focusWidget(), pages[23]->grid);
    // a page whose builder runs on every visit
    pages[1]->everyVisit = true;
    work().openPage(1);
    work().openPage(0);
    work().openPage(1);
    EXPECT_EQ(pages[1]->builds, 2);

    // the query page once more after a save, then not again
    work().openPage(2);
    EXPECT_EQ(pages[2]->builds, 1);
    work().openPage(0);
    dbwindow::state().g_voucherSaved = -1;
    work().openPage(2);
    EXPECT_EQ(pages[2]->builds, 2);
    EXPECT_EQ(dbwindow::state().g_voucherSaved, 0);
    work().openPage(0);
    work().openPage(2);
    EXPECT_EQ(pages[2]->builds, 2);

    // a placeholder: every page's tab-change step runs, nothing is built
    clearChanges();
    const std::map<int, int> before{{1, pages[1]->builds}, {2, pages[2]->builds}, {23, pages[23]->builds}};
    work().openPage(4);
    EXPECT_EQ(work().Tab(), 4);
    for (auto& [n, p] : pages) {
        SCOPED_TRACE(n);
        EXPECT_EQ(p->changes, (std::vector<std::pair<int, int>>{{2, 4}}));
    }
    for (auto [n, b] : before) EXPECT_EQ(pages[n]->builds, b);
    EXPECT_FALSE(ui::UpdatesPaused::paused(&work()));

    // the balance sheet's report date from the last voucher month, items off
    app::state().flags.g_showAuxDetail = 1;
    work().openPage(29);
    EXPECT_EQ(pages[29]->period->text(), QStringLiteral("2025 年 3 月 31 日"));
    EXPECT_EQ(app::state().flags.g_showAuxDetail, 0);
    EXPECT_EQ(app::state().period.g_reportYear, 2025);
    EXPECT_EQ(app::state().period.g_reportEndMonth, 3);
    EXPECT_EQ(app::state().period.g_reportStartMonth, 0);   // a balance sheet leaves the start month
    work().openPage(37);
    EXPECT_EQ(app::state().period.g_reportStartMonth, 3);

    // a failing builder: its message, the window repaints again, the next visit tries again
    pages[1]->failBuild = true;
    answers.clear();
    work().openPage(1);
    EXPECT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("builder failed")));
    EXPECT_FALSE(ui::UpdatesPaused::paused(&work()));
    EXPECT_TRUE(work().updatesEnabled());
}

TEST_F(WindowTest, TestButtonsOfTheWorkingWindow) {
    standIns({2});
    open(sample());
    // 关闭选项卡2 says which tab it hides or shows, never a bare True/False
    work().Command4_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("将隐藏“凭证录入”选项卡，点“显示1”可重新显示。"));
    EXPECT_FALSE(work().TabVisible(1));
    work().Command4_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("将重新显示“凭证录入”选项卡。"));
    EXPECT_TRUE(work().TabVisible(1));
    work().Command4_Click();
    // 备用 has nothing to do: it says so and cannot be pressed
    EXPECT_FALSE(work().Command20->isEnabled());
    EXPECT_EQ(work().Command20->toolTip(), QStringLiteral("备用按钮，本程序中没有功能"));
    work().Command5_Click();
    EXPECT_TRUE(work().TabVisible(1));
    EXPECT_EQ(work().Tab(), 1);
    // 显示2: the dispatcher builds page 2, then its builder runs once more
    work().Command6_Click();
    EXPECT_EQ(work().Tab(), 2);
    EXPECT_EQ(pages[2]->builds, 2);
}

// Closing the main window asks about the modified workbooks, then each page's unsaved work;
// 取消 anywhere keeps the window.
TEST_F(WindowTest, ClosingAsksAboutWorkbooksAndUnsavedWorkFirst) {
    standIns({1, 8});
    open(sample());
    struct Case { const char* name; bool workbooks, page1, page8; bool closes; int pagesAsked; };
    const Case cases[] = {
        {"a workbook question cancelled", false, true, true, false, 0},
        {"the voucher page keeps its work", true, false, true, false, 1},
        {"the openings page keeps its work", true, true, false, false, 2},
        {"everything settled", true, true, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        workbooksLetClose = c.workbooks;
        pages[1]->letClose = c.page1;
        pages[8]->letClose = c.page8;
        const int asked = workbooksAsked, pagesBefore = pages[1]->asked + pages[8]->asked;
        main().close();
        QApplication::processEvents();
        EXPECT_EQ(workbooksAsked, asked + 1);
        EXPECT_EQ(pages[1]->asked + pages[8]->asked - pagesBefore, c.pagesAsked);
        EXPECT_EQ(ended, c.closes ? 1 : 0);
        EXPECT_EQ(ui::isLoaded<MDIForm7000>(), !c.closes);
    }
}

TEST_F(WindowTest, AnAccountSetThatCannotBeLoadedGoesBackToTheStartWindow) {
    QFile text(home.file(QStringLiteral("不是账套.mdb")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("这不是数据库文件");
    text.close();
    struct Case { const char* name; QString path; };
    const Case cases[] = {
        {"the file is gone", home.file(QStringLiteral("已删除.mdb"))},
        {"a file that is no database", home.file(QStringLiteral("不是账套.mdb"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        const int shown = startShown;
        open(c.path);
        QApplication::processEvents();
        EXPECT_FALSE(ui::isLoaded<MDIForm7000>());
        EXPECT_FALSE(ui::isLoaded<Form8001>());
        EXPECT_EQ(startShown, shown + 1);
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("打开数据库格式账套失败：")));
        EXPECT_EQ(ended, 0);
    }
    // the sample opens after that
    open(sample());
    EXPECT_TRUE(ui::isLoaded<MDIForm7000>());
}

// A set no save can go into (the file, or its folder, kept read-only by its permissions, the
// superuser too) says so as the window opens, before a voucher is typed, and its caption marks
// it; the sample above opens without a word.
TEST_F(WindowTest, AReadOnlySetSaysAtOpeningThatItCanOnlyBeViewed) {
    const char* const says[] = {"账套文件“甲.mdb”是只读文件", "所在的文件夹"};   // by zt::test::kUnwritableCases
    for (std::size_t i = 0; i < std::size(zt::test::kUnwritableCases); ++i) {
        const zt::test::UnwritableCase& c = zt::test::kUnwritableCases[i];
        SCOPED_TRACE(c.what);
        const QString path = zt::test::unwritableCopy(c, sampleSource(), home.path(), QStringLiteral("甲.mdb"));
        answers.clear();
        open(path);
        ASSERT_TRUE(ui::isLoaded<MDIForm7000>());
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.lastMessage().contains(QString::fromUtf8(says[i]))) << answers.lastMessage().toStdString();
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("只能查看，不能修改"))) << answers.lastMessage().toStdString();
        EXPECT_EQ(main().Caption(), QStringLiteral("墨枢财务软件  \\账套名称：甲.mdb [只读]  \\单位名称：江城示例商贸有限公司"));
        main().discard();
        zt::test::writable(path);
    }
}

TEST_F(WindowTest, HintsOnYoungAccountSetsUntilQuxiaotishi) {
    standIns({14, 18, 23, 33});
    open(emptySet(1));
    EXPECT_TRUE(pages[14]->grid->ToolTipText().startsWith(QStringLiteral("提示：选择科目请点击左侧科目区域")));
    EXPECT_TRUE(pages[18]->grid->ToolTipText().startsWith(QStringLiteral("提示：选择科目请点击左上方")));
    EXPECT_TRUE(pages[23]->grid->ToolTipText().startsWith(QStringLiteral("提示：需要生成当前日期报表数据")));
    EXPECT_TRUE(pages[33]->grid->ToolTipText().isEmpty());
    work().quxiaotishi();
    for (int n : {14, 18, 23}) EXPECT_TRUE(pages[n]->grid->ToolTipText().isEmpty()) << n;
    main().discard();
    QApplication::processEvents();
    pages.clear();
    // 271 voucher lines: no hints
    open(sample());
    EXPECT_TRUE(pages[14]->grid->ToolTipText().isEmpty());
    EXPECT_TRUE(pages[23]->grid->ToolTipText().isEmpty());
}

namespace {

// Voucher lines of 2026 appended to a file on a connection of its own, `lines` of them in one
// saving, each with a summary long enough that the saving takes new pages.
void saveLines(const QString& path, const QString& voucher, int lines) {
    db::Connection c(path, store::accountSetRequirements());
    db::Transaction tx(c);
    for (int i = 1; i <= lines; ++i)
        c.execute(QStringLiteral("INSERT INTO 凭证表 (日期, 凭证号, 摘要, 科目代码, 科目名称, 本币借方, 年, 月, 凭证字, 凭证号码, 凭证行号) "
                                 "VALUES ('2026-01-31', ?, ?, '1001', '库存现金', 1, 2026, 1, '记-', ?, ?)"),
                  {db::Variant(voucher), db::Variant(QString(150, QChar(u'摘'))), db::Variant(voucher.mid(2).toInt()), db::Variant(i)});
    tx.commit();
}

} // namespace

// The child of the test below: another program saving vouchers into the file
// (ZT_TEST_WRITTEN_FILE), ZT_TEST_SAVINGS of them, a moment apart, each on a connection of its
// own; each refusal printed on a line of its own ("refused: TEXT").
TEST(DbWindowChild, SavesIntoTheFile) {
    const QString path = qEnvironmentVariable("ZT_TEST_WRITTEN_FILE");
    if (path.isEmpty()) GTEST_SKIP() << "run by WindowTest.OpensASetAnotherProgramSavesInto";
    const int savings = qEnvironmentVariableIntValue("ZT_TEST_SAVINGS");
    for (int n = 1; n <= savings; ++n) {
        try {
            saveLines(path, QStringLiteral("记-%1").arg(n), 20);
        } catch (const db::Error& e) {
            std::printf("refused: %s\n", qPrintable(e.message()));
            std::fflush(stdout);
        }
        QThread::msleep(40);
    }
}

// The window opened, again and again, on an account set another program saves into meanwhile:
// it opens without a word, the pages' first reading waits for the check of the file's pages
// and goes on (no page seen half written by the other program is taken for damage), and every
// saving of the other program is in the file.
TEST_F(WindowTest, OpensASetAnotherProgramSavesInto) {
    const QString path = sample();
    saveLines(path, QStringLiteral("记-1000"), 30000);   // a book of some size
    QProcess other;
    zt::test::startChildTest(other, QStringLiteral("DbWindowChild.SavesIntoTheFile"),
                             {{QStringLiteral("ZT_TEST_WRITTEN_FILE"), path}, {QStringLiteral("ZT_TEST_SAVINGS"), QStringLiteral("80")}});
    ASSERT_TRUE(other.waitForStarted());
    QStringList refused;
    int opened = 0;
    while (other.state() != QProcess::NotRunning) {
        answers.clear();
        open(path);
        ASSERT_TRUE(ui::isLoaded<MDIForm7000>());
        ++opened;
        for (const QString& m : answers.messages()) refused << m;
        // what a page that shows figures does first
        try {
            db::Connection c(path, store::accountSetRequirements());
            c.scalar(QStringLiteral("SELECT count(*) FROM 凭证表"));
        } catch (const db::Error& e) {
            refused << e.message();
        }
        main().discard();
        ui::unloadAll();
        QApplication::processEvents();
        QThread::msleep(30);
    }
    other.waitForFinished();
    for (const QString& line : QString::fromUtf8(other.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QLatin1String("refused: "))) refused << line.mid(9);
    EXPECT_TRUE(refused.isEmpty()) << refused.size() << " of " << opened << " openings refused, first: " << refused.value(0).toStdString();
    EXPECT_GT(opened, 5);
    db::Connection c(path, store::accountSetRequirements());
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM 凭证表 WHERE 年=2026 AND 凭证号码<1000")).number(), 80 * 20);
}
