// The ledger year dialog (Form8010) and the report period dialog (Form8012) over stand-in
// ledger and report pages.

#include "database/window/periods.h"
#include "database/window/ui/form8010.h"
#include "database/window/ui/form8012.h"
#include "fixture.h"
#include "tools/bookgen/dbbook.h"
#include "tools/bookgen/systembook.h"

#include <QDate>
#include <QListWidget>
#include <QPushButton>

using namespace dbwindowtest;

namespace {

QStringList items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

QString selected(const QListWidget* list) { return list->currentItem() ? list->currentItem()->text() : QString(); }

void click(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    list->setCurrentItem(found.first());
}

// Saves a picture of a dialog when ZT_SCREENSHOTS names a folder (for looking at by hand).
void picture(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("ZT_SCREENSHOTS");
    if (!dir.isEmpty()) w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

struct DialogTest : WindowTest {
    // A generated book: vouchers from January of the year before to December of `year`.
    QString twoYears() {
        const QString path = home.file(QStringLiteral("两年.mdb"));
        bookgen::writeDatabaseBook(bookgen::generateSystemBook(0, 80, 600, 2025, 2), path);
        return path;
    }
};

TEST_F(DialogTest, LedgerYearsFirstOpeningChoosesTheLastYear) {
    standIns({14, 18});
    open(twoYears());
    work().openPage(14);
    Form8010& d = ui::form<Form8010>();
    EXPECT_EQ(d.Caption(), QStringLiteral("选择明细账  起止年度"));
    EXPECT_EQ(items(d.List1), (QStringList{QStringLiteral("2024"), QStringLiteral("2025")}));
    EXPECT_EQ(items(d.List2), items(d.List1));
    EXPECT_EQ(selected(d.List1), QStringLiteral("2025"));
    EXPECT_EQ(selected(d.List2), QStringLiteral("2025"));
    const auto& l = app::state().ledger;
    EXPECT_EQ(l.g_ledgerStartYear, 2025);
    EXPECT_EQ(l.g_ledgerEndYear, 2025);
    EXPECT_EQ(pages[14]->year->text(), QStringLiteral("年度： 2025"));
    // a start year before the end, then an end before the start
    click(d.List1, QStringLiteral("2024"));
    EXPECT_EQ(pages[14]->year->text(), QStringLiteral("年度： 2024-2025"));
    click(d.List2, QStringLiteral("2024"));
    EXPECT_EQ(pages[14]->year->text(), QStringLiteral("年度： 2024"));
    click(d.List2, QStringLiteral("2025"));
    click(d.List1, QStringLiteral("2025"));   // after the end: the end follows
    EXPECT_EQ(selected(d.List2), QStringLiteral("2025"));
    EXPECT_EQ(pages[14]->year->text(), QStringLiteral("年度： 2025"));
    picture(&d, QStringLiteral("Form8010"));
    // a list text that is no number changes no year
    d.List1->addItem(QStringLiteral("全部"));
    click(d.List1, QStringLiteral("全部"));
    EXPECT_EQ(l.g_ledgerStartYear, 2025);
    // placed under the year label, centred on its left edge
    const QPoint label = pages[14]->year->mapToGlobal(QPoint(0, 0));
    EXPECT_NEAR(d.x() + d.width() / 2, label.x(), ui::twips(300));
    EXPECT_GT(d.y(), label.y());
    d.Unload();
    QApplication::processEvents();
    // the range stays for the next opening
    click(ui::form<Form8010>().List1, QStringLiteral("2024"));
    ui::form<Form8010>().Unload();
    QApplication::processEvents();
    EXPECT_EQ(selected(ui::form<Form8010>().List1), QStringLiteral("2024"));
    EXPECT_EQ(selected(ui::form<Form8010>().List2), QStringLiteral("2025"));
}

TEST_F(DialogTest, LedgerYearsConfirmAsksTheLedgerPageForItsAccount) {
    standIns({14, 18});
    open(sample());
    struct Case { const char* name; int page; const char* caption; std::optional<dbwindow::LedgerRequest> request; };
    const Case cases[] = {
        {"an item ledger", 14, "科目名称： 1122  应收账款【101 办公室】",
         dbwindow::LedgerRequest{QStringLiteral("1122"), QStringLiteral("101"), QStringLiteral("101 办公室"), 1}},
        {"an account", 14, "科目名称： 1002  银行存款", dbwindow::LedgerRequest{QStringLiteral("1002"), {}, {}, 0}},
        {"no account chosen yet", 14, "科目名称：", std::nullopt},
        {"a quantity account", 18, "科目名称： 1403 原材料", dbwindow::LedgerRequest{QStringLiteral("1403"), {}, {}, 0}},
        {"the quantity page before a choice", 18, "点击选择会计科目", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        work().openPage(c.page);
        pages[c.page]->requests.clear();
        pages[c.page]->caption = QString::fromUtf8(c.caption);
        ui::form<Form8010>().Command1_Click();
        QApplication::processEvents();
        EXPECT_FALSE(ui::isLoaded<Form8010>());
        if (c.request) {
            ASSERT_EQ(pages[c.page]->requests.size(), 1u);
            EXPECT_EQ(pages[c.page]->requests[0], *c.request);
        } else {
            EXPECT_TRUE(pages[c.page]->requests.empty());
        }
    }
}

TEST_F(DialogTest, LedgerYearsWithoutVouchersChangeNothing) {
    standIns({14});
    open(emptySet(1));
    work().openPage(14);
    app::state().ledger.g_ledgerStartYear = 2019;
    app::state().ledger.g_ledgerEndYear = 2020;
    Form8010& d = ui::form<Form8010>();
    EXPECT_EQ(d.List1->count(), 0);
    EXPECT_EQ(d.List2->count(), 0);
    EXPECT_EQ(app::state().ledger.g_ledgerStartYear, 2019);
    EXPECT_EQ(app::state().ledger.g_ledgerEndYear, 2020);
    EXPECT_EQ(pages[14]->year->text(), QStringLiteral("年度： "));
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(DialogTest, PeriodDialogOnABalanceTableAndAStatementPage) {
    standIns({23, 37, 46});
    open(sample());
    // the balance table: narrow, no quarters, items on
    work().openPage(23);
    Form8012& d = ui::form<Form8012>();
    EXPECT_EQ(d.Caption(), QStringLiteral("选择报表截止年度、月份"));
    EXPECT_EQ(d.width(), ui::twips(dbwindow::kPeriodDialogWidth));
    EXPECT_FALSE(d.List3->isVisibleTo(&d));
    EXPECT_EQ(items(d.List1), QStringList{QStringLiteral("2025")});
    EXPECT_EQ(items(d.List2), dbwindow::monthItems(1, 3));
    EXPECT_EQ(selected(d.List2), QStringLiteral("03"));
    picture(&d, QStringLiteral("Form8012-5700"));
    click(d.List2, QStringLiteral("02"));
    d.Command1_Click();
    QApplication::processEvents();
    EXPECT_EQ(pages[23]->period->text(), QStringLiteral("期间： 2025 年 01 月 - 2025 年 02 月"));
    EXPECT_EQ(pages[23]->writes, 1);
    EXPECT_EQ(app::state().flags.g_showAuxDetail, 1);
    EXPECT_FALSE(ui::isLoaded<Form8012>());

    // the income statement: wide with the quarter list; a quarter, then 确 定
    work().openPage(37);
    Form8012& q = ui::form<Form8012>();
    EXPECT_EQ(q.width(), ui::twips(dbwindow::kPeriodDialogQuarterWidth));
    EXPECT_TRUE(q.List3->isVisibleTo(&q));
    EXPECT_EQ(q.List2->x(), ui::twips(2080));
    EXPECT_EQ(q.Command1->x(), ui::twips(4950));
    EXPECT_EQ(selected(q.List2), QStringLiteral("02"));   // the month chosen before
    picture(&q, QStringLiteral("Form8012-6900"));
    click(q.List3, QStringLiteral("三季度"));
    const auto& p = app::state().period;
    EXPECT_EQ(p.g_reportQuarter, 3);
    EXPECT_EQ(p.g_reportStartMonth, 7);
    EXPECT_EQ(p.g_reportEndMonth, 9);
    EXPECT_TRUE(selected(q.List2).isEmpty());
    q.Command1_Click();
    QApplication::processEvents();
    EXPECT_EQ(pages[37]->period->text(), QStringLiteral("2025 年 09 月份"));
    EXPECT_EQ(app::state().flags.g_showAuxDetail, 0);
    // opening again: month mode; the quarter's last month is not listed, so nothing is
    // selected and the start month stays the quarter's first
    Form8012& again = ui::form<Form8012>();
    EXPECT_EQ(p.g_reportQuarter, 0);
    EXPECT_TRUE(selected(again.List2).isEmpty());
    EXPECT_EQ(p.g_reportStartMonth, 7);
    // a month click after a quarter click leaves no quarter selected
    click(again.List3, QStringLiteral("一季度"));
    click(again.List2, QStringLiteral("03"));
    EXPECT_EQ(p.g_reportQuarter, 0);
    EXPECT_EQ(p.g_reportStartMonth, 3);
    EXPECT_TRUE(selected(again.List3).isEmpty());
    again.Unload();   // the close box: no label, no writer, the period as clicked
    QApplication::processEvents();
    EXPECT_EQ(pages[37]->writes, 1);
    EXPECT_EQ(pages[37]->period->text(), QStringLiteral("2025 年 09 月份"));
    EXPECT_EQ(p.g_reportEndMonth, 3);
}

TEST_F(DialogTest, PeriodDialogYearOutsideTheSpanAndYearClicks) {
    standIns({29});
    open(twoYears());
    work().openPage(29);
    auto& p = app::state().period;
    p.g_reportYear = 2019;   // the span changed since this year was chosen
    p.g_reportEndMonth = 5;
    Form8012& d = ui::form<Form8012>();
    EXPECT_EQ(items(d.List1), (QStringList{QStringLiteral("2024"), QStringLiteral("2025")}));
    EXPECT_EQ(selected(d.List1), QStringLiteral("2025"));
    EXPECT_EQ(p.g_reportYear, 2025);
    EXPECT_EQ(items(d.List2), dbwindow::monthItems(1, 12));
    EXPECT_EQ(selected(d.List2), QStringLiteral("05"));
    // a year chosen without a month keeps the month
    click(d.List1, QStringLiteral("2024"));
    EXPECT_EQ(p.g_reportYear, 2024);
    EXPECT_TRUE(selected(d.List2).isEmpty());
    d.Command1_Click();
    QApplication::processEvents();
    EXPECT_EQ(pages[29]->period->text(), QStringLiteral("2024 年 05 月 31 日"));
    EXPECT_EQ(pages[29]->writes, 1);
}

TEST_F(DialogTest, PeriodDialogWithoutVouchers) {
    standIns({46});
    open(emptySet(1));
    work().openPage(46);
    const QDate today = QDate::currentDate();
    app::state().period.g_reportEndMonth = 11;   // chosen earlier in this run
    Form8012& d = ui::form<Form8012>();
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("当前账套尚未录入过凭证，录入凭证后，有关的凭证选择期间会在本页显示"));
    EXPECT_EQ(items(d.List1), QStringList{QString::number(today.year())});
    EXPECT_EQ(items(d.List2), dbwindow::monthItems(1, 12));
    EXPECT_EQ(selected(d.List1), QString::number(today.year()));
    EXPECT_EQ(selected(d.List2), QStringLiteral("11"));
    d.Command1_Click();
    QApplication::processEvents();
    EXPECT_EQ(pages[46]->period->text(), QStringLiteral("%1 年 11 月份").arg(today.year()));
    EXPECT_EQ(pages[46]->writes, 1);
}
