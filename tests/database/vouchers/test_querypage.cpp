// Page 2 of the working window, 凭证查询, and the voucher viewer Form8110, on the sample
// account set (2025 January-March: 269 lines, March 92 of them; January's 记-9 is 张伟's
// travel expenses of 2,860.00 in lines 23-24 of the year) and on small sets made for a case.

#include "app/core/attach.h"
#include "database/chart/ui/forms.h"
#include "database/vouchers/lines.h"
#include "database/vouchers/print.h"
#include "database/vouchers/query.h"
#include "database/vouchers/save.h"
#include "database/vouchers/ui/entrypage.h"
#include "database/vouchers/ui/form8048.h"
#include "database/vouchers/ui/form8110.h"
#include "database/vouchers/ui/hooks.h"
#include "database/vouchers/ui/querypage.h"
#include "database/window/fixture.h"
#include "fixture.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/voucherprint.h"
#include "platform/ui/treeview.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace dbwindowtest;
using namespace dbvouchers;
using dbvouchersui::VoucherEntryPage;
using dbvouchersui::VoucherQueryPage;

namespace {

constexpr qint64 kBand = 15130800;
constexpr qint64 kFound = 8438015;

struct QueryPageTest : WindowTest {
    QString mdb;
    void SetUp() override {
        WindowTest::SetUp();
        dbvouchersui::registerVoucherPages();
    }
    void TearDown() override {
        dbvouchersui::hooks() = dbvouchersui::Hooks{};
        // the print workbook a print left open
        sheet::Application& xl = app::spreadsheetApplication();
        while (xl.WorkbooksCount() > 0) xl.closeWorkbook(xl.Workbooks(1));
        WindowTest::TearDown();
    }
    void openOn(const QString& path) {
        mdb = path;
        open(mdb);
        work().openPage(2);
        QApplication::processEvents();
    }
    VoucherQueryPage& page() { return *dbvouchersui::voucherQueryPage(); }
    VoucherEntryPage& entry() { return *dbvouchersui::voucherEntryPage(); }
    ui::FlexGrid& grid() { return *page().MSFlexGrid1; }
    qint64 colour(int row, int col = 1) {
        grid().setRow(row);
        grid().setCol(col);
        return grid().CellBackColor();
    }
    // The row of the list holding the first line of a voucher.
    int rowOf(const QString& date, const QString& no) {
        for (int r = 1; r < grid().Rows(); ++r)
            if (grid().TextMatrix(r, 1) == date && grid().TextMatrix(r, 2) == no) return r;
        return 0;
    }
    void pick(int row) {
        grid().setRow(row);
        grid().setCol(3);
    }
    std::vector<StoredLine> stored(int year, int month, const QString& no) {
        db::Connection c(mdb, store::accountSetRequirements());
        return readVoucher(c, {year, month, no});
    }
    void clickNode(const QString& key) {
        page().TreeView1->setSelectedItem(page().TreeView1->node(key));
        page().TreeView1_Click();
    }
    // A new account set holding the raw lines.
    QString setWith(const std::vector<dbvoucherstest::RawLine>& lines) {
        const QString path = emptySet(1);
        db::Connection c(path, store::accountSetRequirements());
        for (const auto& l : lines) dbvoucherstest::addRaw(c, l);
        return path;
    }
};

// Within a pixel of a place given in twips, relative to the page.
void expectAt(const QWidget* w, double left, double top) {
    EXPECT_NEAR(w->x(), ui::twips(left), 1) << w->objectName().toStdString();
    EXPECT_NEAR(w->y(), ui::twips(top), 1) << w->objectName().toStdString();
}

dbvoucherstest::RawLine raw(const char* date, const char* no, int number, int line, double debit, double credit) {
    return {QString::fromUtf8(date), QString::fromUtf8(no), QStringLiteral("记-"), db::Variant(number), line,
            QStringLiteral("1001"), QStringLiteral("库存现金"), debit, credit};
}

} // namespace

TEST_F(QueryPageTest, FirstVisitListsTheLatestMonth) {
    openOn(sample());
    VoucherQueryPage& p = page();
    ui::FlexGrid& g = grid();
    EXPECT_TRUE(p.Option1->isChecked());
    EXPECT_EQ(p.fanwei, kRangeMonth);
    EXPECT_TRUE(p.laidOut());
    EXPECT_FALSE(p.Combo1->isVisibleTo(p.tab));   // one year only
    ASSERT_EQ(g.Rows(), 92 + 3);
    EXPECT_EQ(g.Row(), 93);
    EXPECT_EQ(g.Col(), 1);
    const QString header[] = {"序号", "日期", "凭证号", "摘    要", "科目代码", "科目名称", "借   方", "贷   方"};
    const int widths[] = {600, 1300, 1000, 4000, 1600, 4000, 2000, 2000};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(g.TextMatrix(0, c), header[c]);
        EXPECT_EQ(g.ColWidth(c), widths[c]);
    }
    EXPECT_TRUE(g.TextMatrix(1, 1).startsWith(QStringLiteral("2025-03-")));
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("记-1"));
    // the first voucher plain, the second shaded, the third plain
    int second = 1;
    while (g.TextMatrix(second, 2) == QStringLiteral("记-1")) ++second;
    int third = second;
    while (g.TextMatrix(third, 2) == QStringLiteral("记-2")) ++third;
    ASSERT_GT(second, 2);
    EXPECT_EQ(colour(1), 0);
    EXPECT_EQ(colour(second - 1, 7), 0);
    EXPECT_EQ(colour(second), kBand);
    EXPECT_EQ(colour(third - 1, 7), kBand);
    EXPECT_EQ(colour(second, 0), 0);
    EXPECT_EQ(colour(third), 0);
    // the tree: one year, one month, March's vouchers
    EXPECT_EQ(p.TreeView1->node(QStringLiteral("A2025")).Text(), QStringLiteral("2025年度"));
    EXPECT_EQ(p.TreeView1->node(QStringLiteral("A202503")).Text(), QStringLiteral("03月份"));
    EXPECT_FALSE(p.TreeView1->node(QStringLiteral("A202503记-28")).isNull());
    EXPECT_TRUE(p.TreeView1->node(QStringLiteral("A202501")).isNull());
    EXPECT_FALSE(p.TreeView1->node(QStringLiteral("A2025")).Expanded());
}

// The find field's frame hands the focus on a moment later; 修改 pressed in that moment (the
// page's focus coming back to it after a message) keeps its click.
TEST_F(QueryPageTest, AButtonPressedWhileTheFindFrameHandsOnIsClicked) {
    openOn(sample());
    VoucherQueryPage& p = page();
    int clicks = 0;
    QObject::connect(p.Command11, &QPushButton::clicked, [&] { ++clicks; });
    grid().setRow(grid().Rows() - 2);   // a blank row: 修改 only asks for a voucher
    p.Text9->setFocus();
    QTest::mousePress(p.Command11, Qt::LeftButton);
    QApplication::processEvents();
    QTest::mouseRelease(p.Command11, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(answers.messages(), QStringList{QStringLiteral("请先选中要修改的凭证")});
    p.Text9->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), p.Text6);
}

TEST_F(QueryPageTest, LaidOutAsDesigned) {
    openOn(sample());
    VoucherQueryPage& p = page();
    expectAt(p.TreeView1, 120, 400);
    expectAt(p.MSFlexGrid1, 3960, 400);
    EXPECT_EQ(p.TreeView1->height(), p.MSFlexGrid1->height());
    expectAt(p.Command12, 3030, 905);
    expectAt(p.Frame1, 2980, 1700);
    expectAt(p.Combo1, 2980, 3500);
    expectAt(p.Text9, 3000, 4600);
    expectAt(p.Text6, 3025, 4685);
    EXPECT_TRUE(p.Text6->isVisibleTo(p.tab));
    struct Button { QPushButton* b; const char* caption; double top; const char* tip; };
    const Button buttons[] = {{p.Command12, "收 /展", 905, ""},
                              {p.Command7, "查找", 5200, "定位到包含查找内容的行"},
                              {p.Command1, "筛选1", 5700, "仅显示所有包含查找内容的行"},
                              {p.Command8, "筛选2", 6200, "显示所有包含查看内容的凭证"},
                              {p.Command10, "全显", 6700, "显示所有凭证"},
                              {p.Command11, "修改", 7450, "修改选中凭证"},
                              {p.Command51, "打印", 7950, "打印选中凭证"},
                              {p.Command55, "删除", 8450, "删除选中凭证"},
                              {p.Command76, "复制", 8950, "复制选中凭证到凭证录入页面"},
                              {p.Command77, "存模板", 9450, "将当前选中凭证保存为凭证模板"}};
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(b.b->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.b->toolTip(), QString::fromUtf8(b.tip));
        expectAt(b.b, 3030, b.top);
    }
    EXPECT_EQ(p.Frame1->title(), QStringLiteral("范 围"));
    EXPECT_EQ(p.Combo1->placeholderText(), QStringLiteral("按年"));
    // 模板 stands on page 1 beside 损益结转
    EXPECT_EQ(entry().Command74->text(), QStringLiteral("模板"));
}

namespace {

// What the page shows of a list: every cell, the band or highlight of columns 0 and 1, the tree
// (key, text, parent) in order, the grid's size and where it stands.
struct Shown {
    std::vector<QStringList> cells;
    std::vector<std::pair<qint64, qint64>> colours;
    QStringList tree;
    int rows = 0, row = 0, topRow = 0;
    bool operator==(const Shown&) const = default;
};

Shown shown(VoucherQueryPage& p) {
    Shown s;
    ui::FlexGrid& g = *p.MSFlexGrid1;
    s.rows = g.Rows();
    s.row = g.Row();
    s.topRow = g.TopRow();
    for (int r = 1; r < g.Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.Cols(); ++c) cells << g.TextMatrix(r, c);
        s.cells.push_back(cells);
    }
    const int row = g.Row(), col = g.Col();
    for (int r = 1; r < g.Rows(); ++r) {
        g.setRow(r);
        g.setCol(0);
        const qint64 first = g.CellBackColor();
        g.setCol(1);
        s.colours.emplace_back(first, g.CellBackColor());
    }
    g.setRow(row);
    g.setCol(col);
    for (QTreeWidgetItem* n : p.TreeView1->allNodes()) {
        const ui::TreeNode node(n);
        s.tree << node.Key() + QLatin1Char('|') + node.Text() + QLatin1Char('|') + node.Parent().Key();
    }
    return s;
}

// Until the page has read its range, or `steps` steps.
int readOn(VoucherQueryPage& p, int steps = 100000) {
    int taken = 0;
    while (p.loading() && taken < steps) {
        QApplication::processEvents();
        ++taken;
    }
    return taken;
}

} // namespace

// A long range is read in steps between the window's events: the first rows at once, the rest
// as the window goes on, and in the end the page shows what one read of the whole range shows.
TEST_F(QueryPageTest, ARangeReadInStepsListsWhatAWholeReadLists) {
    openOn(sample());
    VoucherQueryPage& p = page();
    p.Option2_Click();
    ASSERT_FALSE(p.loading());
    const Shown whole = shown(p);
    ASSERT_EQ(whole.rows, 269 + 3);
    EXPECT_EQ(whole.row, 270);
    EXPECT_GT(whole.topRow, 200);   // the newest lines in view
    EXPECT_FALSE(p.LoadLabel->isVisibleTo(p.tab));

    p.firstStep = 10;
    p.laterStep = 7;
    p.Option2_Click();
    ASSERT_TRUE(p.loading());
    // the first rows, as the whole read has them, with the two empty rows below; the current
    // row the first empty one and the first rows in view
    EXPECT_EQ(grid().Rows(), 10 + 3);
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(shown(p).cells[std::size_t(r - 1)], whole.cells[std::size_t(r - 1)]) << r;
    EXPECT_EQ(grid().Row(), 11);
    EXPECT_EQ(grid().TopRow(), 1);
    EXPECT_TRUE(p.LoadLabel->isVisibleTo(p.tab));
    EXPECT_TRUE(p.LoadLabel->text().contains(QStringLiteral("已列出 10 行，共 269 行"))) << p.LoadLabel->text().toStdString();
    EXPECT_TRUE(p.LoadStop->isVisibleTo(p.tab));
    // one step: seven more lines
    QApplication::processEvents();
    EXPECT_EQ(grid().Rows(), 17 + 3);
    EXPECT_EQ(grid().Row(), 18);
    EXPECT_GT(readOn(p), 30);
    EXPECT_EQ(shown(p), whole);
    EXPECT_FALSE(p.LoadLabel->isVisibleTo(p.tab));
    EXPECT_FALSE(p.LoadStop->isVisibleTo(p.tab));
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();

    // find on a list being read reads on until a row matches (the first one is not read yet),
    // and the rest is read as before
    p.Option2_Click();
    p.Text6->setText(QStringLiteral("差旅费"));
    p.Command7_Click();
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
    EXPECT_EQ(grid().Row(), 24);
    EXPECT_TRUE(p.loading());
    EXPECT_LT(p.list().rows.size(), 269u);
    readOn(p);
    // the user's place stays where the user put it
    EXPECT_EQ(grid().Row(), 24);
    EXPECT_EQ(grid().TopRow(), 1);
    EXPECT_EQ(colour(23), kFound);
    // from a row below the only match read so far, find reads on for a later match before it
    // comes round to the one above
    p.firstStep = 30;
    p.Option2_Click();
    ASSERT_TRUE(p.loading());
    grid().setRow(25);
    p.Command7_Click();
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
    EXPECT_GT(grid().Row(), 30);
    EXPECT_EQ(colour(grid().Row(), 7), kFound);
    readOn(p);
    p.firstStep = 10;
    // nothing found only once the whole range is read
    p.Option2_Click();
    p.Text6->setText(QStringLiteral("没有这样的摘要"));
    p.Command7_Click();
    EXPECT_FALSE(p.loading());
    EXPECT_EQ(p.list().rows.size(), 269u);
    EXPECT_EQ(answers.messages(), QStringList{QStringLiteral("未找到内容")});
    EXPECT_EQ(shown(p), whole);
}

TEST_F(QueryPageTest, StoppingLeavingAndWritingEndTheReading) {
    openOn(sample());
    VoucherQueryPage& p = page();
    p.firstStep = 10;
    p.laterStep = 7;
    // 停止: the rows read so far stay, and say so
    p.Option2_Click();
    QApplication::processEvents();
    p.LoadStop->click();
    EXPECT_FALSE(p.loading());
    EXPECT_EQ(grid().Rows(), 17 + 3);
    EXPECT_EQ(p.LoadLabel->text(), QStringLiteral("已停止读入：列出了 17 行，共 269 行；点“全显”重新列出。"));
    EXPECT_FALSE(p.LoadStop->isVisibleTo(p.tab));
    readOn(p);
    EXPECT_EQ(grid().Rows(), 17 + 3);
    // 全显 reads the range again
    p.Command10_Click();
    readOn(p);
    EXPECT_EQ(grid().Rows(), 269 + 3);

    // leaving the page ends the reading (another page may write), coming back reads again
    p.Option2_Click();
    work().openPage(1);
    EXPECT_FALSE(p.loading());
    readOn(p);
    work().openPage(2);
    EXPECT_TRUE(p.loading());
    EXPECT_EQ(p.fanwei, kRangeYear);
    readOn(p);
    EXPECT_EQ(grid().Rows(), 269 + 3);

    // a delete while the list is being read: the read ends first, the list is read again
    p.Option2_Click();
    pick(1);
    answers.pushMessage(ui::vbYes);
    p.Command55_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("凭证删除完成"));
    readOn(p);
    db::Connection c(mdb, store::accountSetRequirements());
    EXPECT_EQ(grid().Rows(), int(dbvoucherstest::count(c, QStringLiteral("年=2025"))) + 3);
}

// 序号 runs past the column's width in a long month: the column widens so that the last one
// shows whole rather than cut short.
TEST_F(QueryPageTest, TheNumberColumnShowsTheLastNumberWhole) {
    const QString path = emptySet(1);
    {
        db::Connection c(path, store::accountSetRequirements());
        db::Transaction t(c);
        for (int v = 1; v <= 5025; ++v) {
            dbvoucherstest::addRaw(c, raw("2024-03-05", "记-1", v, 1, 1, 0));
            dbvoucherstest::addRaw(c, raw("2024-03-05", "记-1", v, 2, 0, 1));
        }
        t.commit();
    }
    openOn(path);
    VoucherQueryPage& p = page();
    readOn(p);
    ASSERT_EQ(grid().Rows(), 10050 + 3);
    EXPECT_EQ(grid().TextMatrix(10050, 0), QStringLiteral("10050"));
    const int shownWidth = ui::twips(grid().ColWidth(0));
    EXPECT_GE(shownWidth, QFontMetrics(grid().font()).horizontalAdvance(QStringLiteral("10050")) + 8);
}

// A line the list cannot take, met in a later step, ends the reading as in the first: its
// message and an empty list.
TEST_F(QueryPageTest, ALineRefusedInALaterStep) {
    const QString path = sample();
    {
        db::Connection c(path, store::accountSetRequirements());
        c.execute(QStringLiteral("UPDATE 凭证表 SET 本币借方='abc' WHERE rowid=(SELECT rowid FROM 凭证表 WHERE 月=1 ORDER BY 凭证号码 DESC LIMIT 1)"));
    }
    openOn(path);
    VoucherQueryPage& p = page();
    p.firstStep = 10;
    // met by the reading between events, or by a find that reads on: only the refusal is said
    for (const bool byFind : {false, true}) {
        answers.clear();
        p.Option2_Click();
        ASSERT_TRUE(p.loading());
        if (byFind) {
            p.Text6->setText(QStringLiteral("没有这样的摘要"));
            p.Command7_Click();
        }
        readOn(p);
        ASSERT_EQ(answers.messages().size(), 1) << byFind << answers.messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("本币借方"))) << answers.lastMessage().toStdString();
        EXPECT_TRUE(p.list().rows.empty());
        EXPECT_TRUE(grid().TextMatrix(1, 3).isEmpty());
        EXPECT_FALSE(p.LoadLabel->isVisibleTo(p.tab));
    }
}

TEST_F(QueryPageTest, RangesYearsAndTheRebuildAfterASave) {
    // two years: the year list is filled and shown; 本年 and a chosen year
    openOn(setWith({raw("2023-05-02", "记-1", 1, 1, 5, 0), raw("2023-05-02", "记-1", 1, 2, 0, 5),
                    raw("2024-02-01", "记-1", 1, 1, 6, 0), raw("2024-02-01", "记-1", 1, 2, 0, 6),
                    raw("2024-03-05", "记-2", 2, 1, 7, 0), raw("2024-03-05", "记-2", 2, 2, 0, 7)}));
    VoucherQueryPage& p = page();
    EXPECT_EQ(grid().Rows(), 2 + 3);
    ASSERT_TRUE(p.Combo1->isVisibleTo(p.tab));
    EXPECT_EQ(p.Combo1->count(), 2);
    EXPECT_EQ(p.Combo1->itemText(0), QStringLiteral("2023"));
    p.Option2_Click();
    EXPECT_EQ(grid().Rows(), 4 + 3);
    p.Option3_Click();
    EXPECT_EQ(grid().Rows(), 6 + 3);
    EXPECT_TRUE(p.Option3->isChecked());
    p.Combo1->setCurrentIndex(0);
    p.Combo1_Click();
    EXPECT_EQ(p.fanwei, 2023);
    EXPECT_EQ(grid().Rows(), 2 + 3);
    EXPECT_TRUE(p.Option3->isChecked());   // the options keep their choice
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
    // 全显 keeps the range
    p.Command10_Click();
    EXPECT_EQ(grid().Rows(), 2 + 3);

    // a saved voucher makes the next visit build again, from 本月
    work().openPage(1);
    dbwindow::state().g_voucherSaved = -1;
    work().openPage(2);
    EXPECT_EQ(p.fanwei, kRangeMonth);
    EXPECT_EQ(dbwindow::state().g_voucherSaved, 0);
}

TEST_F(QueryPageTest, RangesWithTooFewLines) {
    // one line in the latest month: the message, the flag, an empty grid of 20 rows and the
    // tree of the build before
    openOn(setWith({raw("2024-02-01", "记-1", 1, 1, 6, 0), raw("2024-02-01", "记-1", 1, 2, 0, 6),
                    raw("2024-03-05", "记-2", 2, 1, 7, 0)}));
    EXPECT_EQ(answers.messages(), QStringList{dbvouchersui::kNoVouchersInRange});
    EXPECT_EQ(app::state().flags.g_stepFailed, 1);
    EXPECT_EQ(grid().Rows(), 20);
    EXPECT_EQ(page().TreeView1->nodeCount(), 0);
    page().Option2_Click();
    EXPECT_EQ(grid().Rows(), 3 + 3);
    const int nodes = page().TreeView1->nodeCount();
    answers.clear();
    app::state().flags.g_stepFailed = 0;
    page().Option1_Click();
    EXPECT_EQ(answers.messages(), QStringList{dbvouchersui::kNoVouchersInRange});
    EXPECT_EQ(page().TreeView1->nodeCount(), nodes);
    // the tree click rebuilds first, finds no list either, and says so in its own words
    answers.clear();
    clickNode(QStringLiteral("A202402记-1"));
    EXPECT_EQ(answers.messages(), (QStringList{dbvouchersui::kNoVouchersInRange, dbvouchersui::kNoVouchersForTree}));
    EXPECT_EQ(app::state().flags.g_stepFailed, 1);
}

TEST_F(QueryPageTest, AllIsRefusedAboveFortyThousandLines) {
    const QString path = emptySet(1);
    {
        db::Connection c(path, store::accountSetRequirements());
        c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40001) "
                                 "INSERT INTO 凭证表 (日期, 凭证号, 摘要, 科目代码, 科目名称, 本币借方, 年, 月, 凭证字, 凭证号码, 凭证行号) "
                                 "SELECT '2024-01-02', '记-1', '摘要', '1001', '库存现金', 1, 2024, 1, '记-', 1, i FROM n"));
    }
    openOn(path);
    EXPECT_FALSE(page().Option3->isEnabled());
    // deleting lines does not bring it back
    page().MSFlexGrid1->setRow(1);
    answers.pushMessage(ui::vbYes);
    page().Command55_Click();
    EXPECT_FALSE(page().Option3->isEnabled());
}

TEST_F(QueryPageTest, ShadingAndTreeOfNeighbouringAndInterleavedVouchers) {
    // 记-9 of March 31 and 记-9 of April 1; then May's 记-5 and 记-05, whose lines interleave
    openOn(setWith({raw("2024-03-31", "记-9", 9, 1, 5, 0), raw("2024-03-31", "记-9", 9, 2, 0, 5),
                    raw("2024-04-01", "记-9", 9, 1, 6, 0), raw("2024-04-01", "记-9", 9, 2, 0, 6),
                    raw("2024-05-02", "记-5", 5, 1, 7, 0), raw("2024-05-02", "记-05", 5, 1, 8, 0),
                    raw("2024-05-02", "记-5", 5, 2, 0, 7), raw("2024-05-02", "记-05", 5, 2, 0, 8)}));
    page().Option2_Click();
    ASSERT_EQ(grid().Rows(), 8 + 3);
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
    EXPECT_EQ(grid().TextMatrix(6, 2), QStringLiteral("记-05"));
    const qint64 expected[] = {0, 0, kBand, kBand, 0, kBand, 0, kBand};
    for (int r = 1; r <= 8; ++r) EXPECT_EQ(colour(r), expected[r - 1]) << r;
    const char* keys[] = {"A2024", "A202403", "A202403记-9", "A202404", "A202404记-9", "A202405", "A202405记-5", "A202405记-05"};
    for (const char* k : keys) EXPECT_FALSE(page().TreeView1->node(QString::fromUtf8(k)).isNull()) << k;
    EXPECT_EQ(page().TreeView1->nodeCount(), 8);
}

TEST_F(QueryPageTest, FindVisitsTheMatchesAndWraps) {
    openOn(sample());
    VoucherQueryPage& p = page();
    p.Option2_Click();
    ASSERT_EQ(grid().Rows(), 269 + 3);
    p.Text6->setText(QStringLiteral("差旅费"));
    p.Command7_Click();
    // 记-9 of January, both lines, the current row its last
    ASSERT_EQ(grid().TextMatrix(23, 2), QStringLiteral("记-9"));
    EXPECT_EQ(colour(23), kFound);
    EXPECT_EQ(colour(24, 7), kFound);
    EXPECT_EQ(colour(25), kBand);
    grid().setRow(24);
    std::vector<int> visited{24};
    for (int i = 0; i < 12 && (visited.size() < 2 || visited.back() != 24); ++i) {
        p.Command7_Click();
        visited.push_back(grid().Row());
    }
    // it came round to 记-9 again after the other vouchers with 差旅费
    EXPECT_GT(visited.size(), 2u);
    EXPECT_EQ(visited.back(), 24);
    EXPECT_TRUE(answers.messages().isEmpty());
    // an amount with its commas taken out
    p.Text6->setText(QStringLiteral("2860.00"));
    grid().setRow(1);
    p.Command7_Click();
    EXPECT_EQ(grid().Row(), 24);
    EXPECT_EQ(grid().TopRow(), 1);
    // nothing found; an empty field does nothing
    p.Text6->setText(QStringLiteral("没有这样的摘要"));
    p.Command7_Click();
    EXPECT_EQ(answers.messages(), QStringList{QStringLiteral("未找到内容")});
    answers.clear();
    p.Text6->clear();
    p.Command7_Click();
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(QueryPageTest, FindOnATwoLineListAndAfterAnEmptyBuild) {
    openOn(setWith({raw("2024-02-01", "记-1", 1, 1, 6, 0), raw("2024-02-01", "记-1", 1, 2, 0, 6),
                    raw("2024-03-05", "记-2", 2, 1, 7, 0), raw("2024-03-05", "记-2", 2, 2, 0, 7)}));
    ASSERT_EQ(grid().Rows(), 5);
    page().Text6->setText(QStringLiteral("7.00"));
    page().Command7_Click();
    // row 2 first (rows 2 … n after a build), without a rebuild on a probe row above the list
    EXPECT_EQ(grid().Row(), 2);
    EXPECT_EQ(colour(2), kFound);
    EXPECT_EQ(colour(1), 0);
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(QueryPageTest, ExpandAndCollapseShareOneState) {
    openOn(sample());
    VoucherQueryPage& p = page();
    const ui::TreeNode month = p.TreeView1->node(QStringLiteral("A202503"));
    p.Command12_Click();
    EXPECT_EQ(dbwindow::state().ex, -1);
    EXPECT_TRUE(month.Expanded());
    p.Command12_Click();
    EXPECT_EQ(dbwindow::state().ex, 0);
    EXPECT_FALSE(month.Expanded());
    // the other page's button expanded last: this click collapses
    dbwindow::state().ex = -1;
    p.Command12_Click();
    EXPECT_FALSE(month.Expanded());
}

TEST_F(QueryPageTest, TreeClickColoursAndScrolls) {
    openOn(sample());
    VoucherQueryPage& p = page();
    p.Option2_Click();
    p.Command12_Click();
    // January's 记-9 starts at position 23: the top row stays 1
    clickNode(QStringLiteral("A202501记-9"));
    EXPECT_EQ(grid().Row(), 23);
    EXPECT_EQ(grid().TopRow(), 1);
    EXPECT_EQ(colour(23), kFound);
    EXPECT_EQ(colour(24, 7), kFound);
    // the neighbours keep their bands (记-8 and 记-10 are even vouchers)
    EXPECT_EQ(colour(22), kBand);
    EXPECT_EQ(colour(25), kBand);
    // one further down: position p shows at p - 8; the first voucher keeps its colour
    clickNode(QStringLiteral("A202502"));
    const int february = grid().Row();
    EXPECT_TRUE(grid().TextMatrix(february, 1).startsWith(QStringLiteral("2025-02")));
    EXPECT_FALSE(grid().TextMatrix(february - 1, 1).startsWith(QStringLiteral("2025-02")));
    EXPECT_EQ(grid().TopRow(), february - 8);
    EXPECT_EQ(colour(february), kFound);
    EXPECT_EQ(colour(23), kFound);
    // a year node colours the year's first voucher
    clickNode(QStringLiteral("A2025"));
    EXPECT_EQ(grid().Row(), 1);
    EXPECT_EQ(colour(1), kFound);
    EXPECT_EQ(colour(2), kFound);
    EXPECT_EQ(colour(3), kBand);
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(QueryPageTest, TreeClickOnANodeTheListNoLongerHolds) {
    openOn(sample());
    // January is not in the list of March (as when the list changed after the tree was built)
    page().TreeView1->addNode(QStringLiteral("A2025"), ui::tvwChild, QStringLiteral("A202501"), QStringLiteral("01月份"));
    clickNode(QStringLiteral("A202501"));
    EXPECT_EQ(grid().Row(), 93);
    EXPECT_EQ(colour(0, 1), 0);
    EXPECT_EQ(colour(1, 1), 0);
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(QueryPageTest, OperationsNeedAChosenRow) {
    openOn(sample());
    VoucherQueryPage& p = page();
    int templates = 0;
    dbvouchersui::hooks().saveAsTemplate = [&](const dbvouchersui::TemplateRequest&) { ++templates; };
    p.Command11_Click();
    p.Command76_Click();
    p.Command77_Click();
    p.Command55_Click();
    // the header row is no voucher either
    grid().setRow(0);
    p.Command11_Click();
    EXPECT_EQ(answers.messages(), (QStringList{QStringLiteral("请先选中要修改的凭证"), QStringLiteral("请先选中要复制的凭证"),
                                               QStringLiteral("请先选中要修改的凭证"), QStringLiteral("请先选中要删除的科目行。"),
                                               QStringLiteral("请先选中要修改的凭证")}));
    EXPECT_EQ(templates, 0);
    EXPECT_EQ(work().Tab(), 2);
    answers.clear();
    p.Command1_Click();
    p.Command8_Click();
    EXPECT_EQ(answers.messages(), (QStringList{QStringLiteral("功能暂未启用"), QStringLiteral("功能暂未启用")}));
}

TEST_F(QueryPageTest, ModifyLoadsTheVoucherAndItsSaveReplacesIt) {
    openOn(sample());
    VoucherQueryPage& p = page();
    p.Option2_Click();
    pick(24);
    p.Command11_Click();
    ASSERT_EQ(work().Tab(), 1);
    VoucherEntryPage& e = entry();
    ui::FlexGrid& g = *e.MSFlexGrid4;
    EXPECT_EQ(g.Rows(), 10);
    EXPECT_EQ(g.TextMatrix(1, ecSummary), QStringLiteral("张伟报销广州出差差旅费"));
    EXPECT_EQ(g.TextMatrix(1, ecCode), QStringLiteral("560204"));
    EXPECT_EQ(g.TextMatrix(1, ecDebit), QStringLiteral("2,860.00"));
    EXPECT_EQ(g.TextMatrix(2, ecCredit), QStringLiteral("2,860.00"));
    EXPECT_EQ(g.TextMatrix(2, ecDebit), QString());
    EXPECT_EQ(g.TextMatrix(9, 0), QStringLiteral("9"));
    EXPECT_EQ(g.TextMatrix(1, ecItem), QStringLiteral("3003"));
    EXPECT_EQ(g.ColWidth(ecItem), 1600);
    EXPECT_EQ(g.ColWidth(ecForeignDebit), 0);
    EXPECT_EQ(e.Text4->text(), QStringLiteral("2025-01-15"));
    EXPECT_EQ(e.Text12->text(), QStringLiteral("9"));
    EXPECT_EQ(e.Command28->text(), QStringLiteral("保存修改"));
    EXPECT_EQ(dbwindow::state().g_voucherModifyMode, -1);
    EXPECT_EQ(dbwindow::state().g_modifyVoucherNo, QStringLiteral("记-9"));
    EXPECT_FALSE(e.hasUnsavedVoucher());
    // both amounts changed, 保存修改: the stored voucher is replaced
    g.setTextMatrix(1, ecDebit, QStringLiteral("3,000.00"));
    g.setTextMatrix(2, ecCredit, QStringLiteral("3,000.00"));
    e.Command28_Click();
    const std::vector<StoredLine> now = stored(2025, 1, QStringLiteral("记-9"));
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0].debit, common::Amount::of(3000));
    EXPECT_EQ(now[1].credit, common::Amount::of(3000));
}

TEST_F(QueryPageTest, LoadingAsksAboutAnUnsavedVoucherFirst) {
    openOn(sample());
    work().openPage(1);
    VoucherEntryPage& e = entry();
    e.MSFlexGrid4->setTextMatrix(1, ecSummary, QStringLiteral("没存的凭证"));
    work().openPage(2);
    VoucherQueryPage& p = page();
    pick(1);
    struct Case { void (VoucherQueryPage::*command)(); int answer; bool loaded; };
    const Case cases[] = {{&VoucherQueryPage::Command11_Click, ui::vbNo, false},
                          {&VoucherQueryPage::Command76_Click, ui::vbNo, false},
                          {&VoucherQueryPage::Command76_Click, ui::vbYes, true}};
    for (const Case& c : cases) {
        work().openPage(2);
        pick(1);
        answers.clear();
        answers.pushMessage(c.answer);
        (p.*c.command)();
        EXPECT_EQ(answers.messages(), QStringList{dbvouchersui::kDiscardVoucherQuestion});
        EXPECT_EQ(e.MSFlexGrid4->TextMatrix(1, ecSummary) == QStringLiteral("没存的凭证"), !c.loaded);
        EXPECT_EQ(dbwindow::state().g_voucherModifyMode, 0);
        EXPECT_TRUE(dbwindow::state().g_modifyVoucherNo.isEmpty());
    }
}

TEST_F(QueryPageTest, CopyTakesTheLatestDateAndNextNumber) {
    openOn(sample());
    VoucherQueryPage& p = page();
    p.Option2_Click();
    pick(23);
    p.Command76_Click();
    VoucherEntryPage& e = entry();
    ASSERT_EQ(work().Tab(), 1);
    EXPECT_EQ(e.MSFlexGrid4->TextMatrix(1, ecDebit), QStringLiteral("2,860.00"));
    EXPECT_EQ(e.Text4->text(), QStringLiteral("2025-03-31"));
    EXPECT_EQ(e.Text12->text(), QStringLiteral("29"));
    EXPECT_EQ(e.Command28->text(), QStringLiteral("保存并新增"));
    EXPECT_EQ(dbwindow::state().g_voucherModifyMode, 0);
}

TEST_F(QueryPageTest, ModifyOfAnotherWordAndAVoucherThatIsGone) {
    openOn(setWith({raw("2024-03-05", "转-3", 3, 1, 7, 0), raw("2024-03-05", "转-3", 3, 2, 0, 7),
                    raw("2024-03-06", "记-4", 4, 1, 8, 0), raw("2024-03-06", "记-4", 4, 2, 0, 8)}));
    VoucherQueryPage& p = page();
    pick(1);
    p.Command11_Click();
    EXPECT_EQ(entry().Text12->text(), QStringLiteral("3"));
    EXPECT_EQ(entry().Text10->text(), QStringLiteral("记"));
    EXPECT_EQ(dbwindow::state().g_modifyVoucherNo, QStringLiteral("转-3"));
    // 记-4 deleted behind the page: 复制 says so and leaves page 1 as it is
    work().openPage(2);
    pick(3);
    dbwindow::state() = {};
    entry().Command53_Click();
    deleteVoucher(mdb, {2024, 3, QStringLiteral("记-4")});
    answers.clear();
    p.Command76_Click();
    ASSERT_EQ(answers.messages().size(), 1) << answers.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("2024年3月份记-4 号凭证没有凭证行")));
    EXPECT_EQ(work().Tab(), 2);
    EXPECT_EQ(entry().MSFlexGrid4->TextMatrix(1, ecSummary), QString());
}

TEST_F(QueryPageTest, DeleteAsksRemovesAndKeepsThePlace) {
    openOn(sample());
    VoucherQueryPage& p = page();
    p.Option2_Click();
    const int row = rowOf(QStringLiteral("2025-01-15"), QStringLiteral("记-9"));
    ASSERT_EQ(row, 23);
    grid().setTopRow(20);
    pick(row);
    answers.pushMessage(ui::vbNo);
    p.Command55_Click();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, QStringLiteral("确定要删除  2025年1月份记-9 号凭证?"));
    EXPECT_EQ(answers.shown()[0].title, QStringLiteral("凭证删除"));
    EXPECT_EQ(answers.shown()[0].flags & (ui::vbYesNo | ui::vbQuestion), ui::vbYesNo | ui::vbQuestion);
    EXPECT_EQ(stored(2025, 1, QStringLiteral("记-9")).size(), 2u);
    answers.clear();
    answers.pushMessage(ui::vbYes);
    p.Command55_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("凭证删除完成"));
    EXPECT_TRUE(stored(2025, 1, QStringLiteral("记-9")).empty());
    EXPECT_EQ(grid().Rows(), 267 + 3);
    EXPECT_EQ(grid().TopRow(), 20);
    EXPECT_EQ(grid().TextMatrix(23, 2), QStringLiteral("记-10"));

    // a voucher deleted behind the page: nothing removed, said so, the list built again
    pick(23);
    deleteVoucher(mdb, {2025, 1, QStringLiteral("记-10")});
    answers.clear();
    answers.pushMessage(ui::vbYes);
    p.Command55_Click();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("已不存在"))) << answers.lastMessage().toStdString();
    EXPECT_NE(answers.lastMessage(), QStringLiteral("凭证删除完成"));
    EXPECT_EQ(grid().Rows(), 264 + 3);
}

// The voucher page 1 is modifying: with changes there its delete is refused; an untouched
// load goes with it and page 1 turns to a new voucher; deleted behind the page, the save of the
// modification writes nothing back and leaves page 1 in new-voucher mode.
TEST_F(QueryPageTest, DeletingTheVoucherUnderModification) {
    openOn(sample());
    VoucherQueryPage& p = page();
    p.Option2_Click();
    const int row = rowOf(QStringLiteral("2025-01-15"), QStringLiteral("记-9"));
    ASSERT_GT(row, 0);
    auto modify = [&] {
        work().openPage(2);
        pick(rowOf(QStringLiteral("2025-01-15"), QStringLiteral("记-9")));
        p.Command11_Click();
        ASSERT_EQ(entry().voucherUnderModification(), (VoucherKey{2025, 1, QStringLiteral("记-9")}));
        work().openPage(2);
        pick(rowOf(QStringLiteral("2025-01-15"), QStringLiteral("记-9")));
    };
    VoucherEntryPage& e = entry();

    // changed on page 1: refused, nothing asked, nothing deleted
    modify();
    e.MSFlexGrid4->setTextMatrix(1, ecSummary, QStringLiteral("改过的摘要"));
    answers.clear();
    p.Command55_Click();
    EXPECT_EQ(answers.messages(), QStringList{voucherUnderModificationMessage({2025, 1, QStringLiteral("记-9")})});
    EXPECT_EQ(stored(2025, 1, QStringLiteral("记-9")).size(), 2u);
    EXPECT_EQ(dbwindow::state().g_voucherModifyMode, -1);

    // untouched: deleted, page 1 emptied and in new-voucher mode
    answers.clear();
    answers.pushMessage(ui::vbYes);   // 清空 asks nothing; the first answer is the delete's
    e.Command53_Click();
    modify();
    answers.clear();
    answers.pushMessage(ui::vbYes);
    p.Command55_Click();
    EXPECT_TRUE(stored(2025, 1, QStringLiteral("记-9")).empty());
    EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("凭证删除完成"))) << answers.lastMessage().toStdString();
    EXPECT_EQ(dbwindow::state().g_voucherModifyMode, 0);
    EXPECT_EQ(e.Command28->text(), QStringLiteral("保存并新增"));
    EXPECT_EQ(e.MSFlexGrid4->TextMatrix(1, ecSummary), QString());
    EXPECT_FALSE(e.voucherUnderModification());

    // deleted behind the page (another program): 保存修改 refuses and the voucher stays gone
    work().openPage(2);
    int tenth = 0;
    for (int r = 1; r < grid().Rows() && !tenth; ++r)
        if (grid().TextMatrix(r, 1).startsWith(QStringLiteral("2025-01")) && grid().TextMatrix(r, 2) == QStringLiteral("记-10")) tenth = r;
    ASSERT_GT(tenth, 0);
    pick(tenth);
    p.Command11_Click();
    ASSERT_EQ(e.Command28->text(), QStringLiteral("保存修改"));
    deleteVoucher(mdb, {2025, 1, QStringLiteral("记-10")});
    answers.clear();
    e.Command28_Click();
    EXPECT_TRUE(stored(2025, 1, QStringLiteral("记-10")).empty());
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().startsWith(voucherGoneMessage({2025, 1, QStringLiteral("记-10")}))) << answers.lastMessage().toStdString();
    EXPECT_EQ(dbwindow::state().g_voucherModifyMode, 0);
    EXPECT_EQ(e.Command28->text(), QStringLiteral("保存并新增"));
}

// A first sub-account that takes over the lines of the voucher page 1 is modifying: with
// changes on page 1 the add is refused before its question; untouched, page 1 reads the
// voucher again on the new account, and its 保存修改 keeps it there. Whatever page 1 holds, a
// line on an account with sub-accounts is never saved.
TEST_F(QueryPageTest, ASubAccountTakingTheLinesOfTheVoucherUnderModification) {
    openOn(sample());
    VoucherQueryPage& p = page();
    p.Option2_Click();
    const QString parent = QStringLiteral("100201"), child = QStringLiteral("10020101");
    const VoucherKey first{2025, 1, QStringLiteral("记-1")};
    auto codes = [&] {
        QStringList out;
        for (const StoredLine& l : stored(first.year, first.month, first.voucherNo)) out << l.code;
        return out;
    };
    ASSERT_TRUE(codes().contains(parent)) << codes().join(' ').toStdString();
    auto modify = [&] {
        work().openPage(2);
        p.Option2_Click();   // a save lays the list out again on its month
        int row = 0;
        for (int r = 1; r < grid().Rows() && !row; ++r)
            if (grid().TextMatrix(r, 1).startsWith(QStringLiteral("2025-01")) && grid().TextMatrix(r, 2) == first.voucherNo) row = r;
        ASSERT_GT(row, 0);
        pick(row);
        p.Command11_Click();
        ASSERT_EQ(entry().voucherUnderModification(), first);
    };
    VoucherEntryPage& e = entry();
    auto gridCodes = [&] {
        QStringList out;
        for (int r = 1; r < e.MSFlexGrid4->Rows(); ++r)
            if (!e.MSFlexGrid4->TextMatrix(r, ecCode).isEmpty()) out << e.MSFlexGrid4->TextMatrix(r, ecCode);
        return out;
    };
    auto addChild = [&] {
        dbchartui::Form8007& w = ui::form<dbchartui::Form8007>();
        w.Text14->setText(child);
        w.Text14_LostFocus();
        w.Text15->setText(QStringLiteral("基本户"));
        w.Command5_Click();
    };
    auto childStored = [&] {
        db::Connection c(mdb, store::accountSetRequirements());
        return !c.scalar(QStringLiteral("SELECT 1 FROM 科目设置表 WHERE 科目编码=?"), {db::Variant(child)}).isNull();
    };

    // changed on page 1: refused, nothing asked, nothing added or moved
    modify();
    e.MSFlexGrid4->setTextMatrix(1, ecSummary, QStringLiteral("改过的摘要"));
    answers.clear();
    addChild();
    ASSERT_EQ(answers.messages().size(), 1) << answers.messages().join('|').toStdString();
    EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("提示：2025年1月份记-1 号凭证正在凭证录入页中修改"))) << answers.lastMessage().toStdString();
    EXPECT_FALSE(childStored());
    EXPECT_TRUE(codes().contains(parent));

    // untouched: added with the lines moved, page 1 shows them on the sub-account
    answers.clear();
    answers.pushMessage(ui::vbYes);   // the discard of the changed voucher
    modify();
    answers.clear();
    answers.pushMessage(ui::vbYes);   // move the lines
    addChild();
    EXPECT_TRUE(childStored());
    EXPECT_FALSE(codes().contains(parent));
    EXPECT_TRUE(codes().contains(child));
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("已重新读入"))) << answers.lastMessage().toStdString();
    EXPECT_FALSE(gridCodes().contains(parent)) << gridCodes().join(' ').toStdString();
    EXPECT_TRUE(gridCodes().contains(child));
    EXPECT_EQ(e.voucherUnderModification(), first);
    EXPECT_FALSE(e.hasUnsavedVoucher());
    answers.clear();
    e.Command28_Click();
    EXPECT_FALSE(codes().contains(parent));
    EXPECT_TRUE(codes().contains(child));

    // the parent typed back on page 1: the save is refused and the voucher stays as stored
    modify();
    const int row = int(gridCodes().indexOf(child)) + 1;
    e.MSFlexGrid4->setTextMatrix(row, ecCode, parent);
    answers.clear();
    e.Command28_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("异常提示：第%1行【科目代码】100201已有下级科目，不是末级科目，凭证只能记在末级科目上，请改为其下级科目后再保存。").arg(row));
    EXPECT_FALSE(codes().contains(parent));
    EXPECT_EQ(e.voucherUnderModification(), first);
}

TEST_F(QueryPageTest, DeleteOnALockedFileKeepsTheList) {
    openOn(sample());
    VoucherQueryPage& p = page();
    pick(1);
    const int rows = grid().Rows();
    db::Connection hold(mdb);
    hold.execute(QStringLiteral("BEGIN IMMEDIATE"));
    answers.pushMessage(ui::vbYes);
    ui::runCommand([&] { p.Command55_Click(); });
    hold.execute(QStringLiteral("ROLLBACK"));
    ASSERT_GE(answers.messages().size(), 2);
    EXPECT_NE(answers.lastMessage(), QStringLiteral("凭证删除完成"));
    EXPECT_EQ(grid().Rows(), rows);
    EXPECT_EQ(grid().TextMatrix(1, 2), QStringLiteral("记-1"));
    EXPECT_EQ(stored(2025, 3, QStringLiteral("记-1")).size(), 3u);
}

TEST_F(QueryPageTest, SaveAsTemplateLeavesAPendingModificationAlone) {
    openOn(sample());
    VoucherQueryPage& p = page();
    pick(1);
    p.Command11_Click();
    const QString date = dbwindow::state().g_modifyVoucherDate, no = dbwindow::state().g_modifyVoucherNo;
    std::vector<dbvouchersui::TemplateRequest> requests;
    dbvouchersui::hooks().saveAsTemplate = [&](const dbvouchersui::TemplateRequest& r) { requests.push_back(r); };
    work().openPage(2);
    int other = 1;
    while (grid().TextMatrix(other, 2) == QStringLiteral("记-1")) ++other;
    pick(other);
    p.Command77_Click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].sourcePage, 2);
    EXPECT_EQ(requests[0].dateText, grid().TextMatrix(other, 1));
    EXPECT_EQ(requests[0].voucherNo, grid().TextMatrix(other, 2));
    EXPECT_NE(requests[0].voucherNo, no);
    EXPECT_EQ(dbwindow::state().g_modifyVoucherDate, date);
    EXPECT_EQ(dbwindow::state().g_modifyVoucherNo, no);
    EXPECT_EQ(dbwindow::state().g_voucherModifyMode, -1);
    // 打印 of another voucher leaves the modification alone too; 模板 opens its window
    answers.clear();
    p.Command51_Click();
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
    EXPECT_EQ(dbwindow::state().g_modifyVoucherNo, no);
    EXPECT_EQ(dbwindow::state().g_voucherModifyMode, -1);
    int shown = 0;
    ui::setModalHook([&](ui::Form* f) {
        if (!dynamic_cast<dbvouchersui::Form8048*>(f)) return;
        ++shown;
        f->Unload();
    });
    entry().Command74->click();
    ui::setModalHook(nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
    EXPECT_EQ(dbwindow::state().g_voucherModifyMode, -1);
}

// ---- The viewer -------------------------------------------------------------------------

struct ViewerTest : QueryPageTest {
    dbvouchersui::Form8110& show(int year, int month, const QString& no, int day) {
        app::VoucherViewRequest& rq = app::state().viewer;
        rq.g_viewVoucherYear = std::int16_t(year);
        rq.g_viewVoucherMonth = std::int16_t(month);
        rq.g_viewVoucherNo = no;
        rq.g_viewVoucherDate = vb::DateSerial(year, month, day);
        rq.g_viewVoucherYearMonth = QStringLiteral("%1-%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
        dbvouchersui::showVoucherView();
        return ui::form<dbvouchersui::Form8110>();
    }
};

TEST_F(ViewerTest, ShowsTheVoucherAsPrinted) {
    openOn(sample());
    app::state().params.g_unitName = QStringLiteral("示例单位");
    dbvouchersui::Form8110& f = show(2025, 1, QStringLiteral("记-9"), 15);
    ASSERT_TRUE(f.loaded());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("凭证查询页"));
    ui::FlexGrid& g = *f.MSFlexGrid1;
    EXPECT_EQ(g.Rows(), 10);
    EXPECT_EQ(g.TextMatrix(0, 1), QStringLiteral("摘    要"));
    EXPECT_EQ(g.TextMatrix(1, 4), QStringLiteral("2,860.00"));
    EXPECT_EQ(g.TextMatrix(2, 5), QStringLiteral("2,860.00"));
    EXPECT_EQ(g.TextMatrix(9, 1), QStringLiteral("                  合     计  "));
    EXPECT_EQ(g.TextMatrix(9, 4), QStringLiteral("2,860.00"));
    EXPECT_EQ(g.TextMatrix(9, 5), QStringLiteral("2,860.00"));
    EXPECT_NEAR(g.RowHeight(1), 680, 15);
    EXPECT_EQ(f.Label5->text(), QString());
    EXPECT_EQ(f.Label3->text(), QStringLiteral("核算单位： 示例单位"));
    EXPECT_EQ(f.Label2->text(), QStringLiteral("2025  年  1  月  15 日"));
    EXPECT_EQ(f.Label4->text(), QStringLiteral("凭证号： 记-9"));
    EXPECT_EQ(f.Command1->text(), QStringLiteral("关  闭"));
    EXPECT_EQ(f.Command3->text(), QStringLiteral("凭证修改"));

    // a second request while open shows the new voucher
    dbvouchersui::Form8110& again = show(2025, 1, QStringLiteral("记-4"), 8);
    EXPECT_EQ(again.Label4->text(), QStringLiteral("凭证号： 记-4"));
    EXPECT_EQ(again.MSFlexGrid1->TextMatrix(6, 4), QString());
    EXPECT_EQ(again.MSFlexGrid1->TextMatrix(6, 5), QStringLiteral("22,136.80"));
    EXPECT_TRUE(again.isVisible());
}

TEST_F(ViewerTest, LinesTotalsAndTheWarning) {
    std::vector<dbvoucherstest::RawLine> lines;
    for (int i = 1; i <= 9; ++i) lines.push_back(raw("2024-03-05", "记-12", 12, i, i == 9 ? 0 : 10, i == 9 ? 79.99 : 0));
    for (int i = 1; i <= 8; ++i) lines.push_back(raw("2024-03-06", "记-13", 13, i, i <= 4 ? 1 : 0, i > 4 ? 1 : 0));
    openOn(setWith(lines));
    dbvouchersui::Form8110& nine = show(2024, 3, QStringLiteral("记-12"), 5);
    EXPECT_EQ(nine.MSFlexGrid1->Rows(), 11);
    EXPECT_EQ(nine.MSFlexGrid1->TextMatrix(10, 4), QStringLiteral("80.00"));
    EXPECT_EQ(nine.MSFlexGrid1->TextMatrix(10, 5), QStringLiteral("79.99"));
    EXPECT_EQ(nine.Label5->text(), QStringLiteral("借贷不平，请检查！"));
    EXPECT_EQ(nine.Label2->text(), QStringLiteral("2024  年  3  月  5 日"));
    dbvouchersui::Form8110& eight = show(2024, 3, QStringLiteral("记-13"), 6);
    EXPECT_EQ(eight.MSFlexGrid1->Rows(), 10);
    EXPECT_EQ(eight.MSFlexGrid1->TextMatrix(9, 4), QStringLiteral("4.00"));
    EXPECT_EQ(eight.Label5->text(), QString());
    // not found: only the total row
    dbvouchersui::Form8110& none = show(2024, 3, QStringLiteral("记-99"), 6);
    EXPECT_EQ(none.MSFlexGrid1->TextMatrix(1, 1), QString());
    EXPECT_EQ(none.MSFlexGrid1->TextMatrix(9, 4), QStringLiteral("0.00"));
}

TEST_F(ViewerTest, MaximisedLayoutWidensOnlyAboveThreeThousandFiveHundred) {
    openOn(sample());
    dbvouchersui::Form8110& f = show(2025, 1, QStringLiteral("记-9"), 15);
    ui::FlexGrid& g = *f.MSFlexGrid1;
    struct Case { double extra; int col1, col3; };
    for (const Case c : {Case{3501, 6000, 5000}, Case{3500, 4000, 3600}}) {
        f.applyLayout(false, 20000, 12000);
        f.applyLayout(true, 14415 + 1425 + c.extra, 12000);
        EXPECT_EQ(g.ColWidth(1), c.col1) << c.extra;
        EXPECT_EQ(g.ColWidth(3), c.col3) << c.extra;
        EXPECT_NEAR(g.RowHeight(1), 450, 15);
        EXPECT_NEAR(g.height(), ui::twips(12000 - 2295), 1);
    }
    f.applyLayout(false, 20000, 12000);
    EXPECT_EQ(g.ColWidth(1), 4000);
    EXPECT_NEAR(g.RowHeight(1), 680, 15);
    EXPECT_NEAR(g.width(), ui::twips(14415), 1);
}

TEST_F(ViewerTest, ModifyHandsTheVoucherToPageOne) {
    std::vector<dbvoucherstest::RawLine> lines{raw("2024-03-05", "记-12", 12, 1, 1234.5, 0),
                                               raw("2024-03-05", "记-12", 12, 2, 0, 1234.5)};
    openOn(setWith(lines));
    dbvouchersui::Form8110& f = show(2024, 3, QStringLiteral("记-12"), 5);
    f.Command3_Click();
    EXPECT_FALSE(ui::isLoaded<dbvouchersui::Form8110>());
    ASSERT_EQ(work().Tab(), 1);
    EXPECT_EQ(entry().Text12->text(), QStringLiteral("12"));
    EXPECT_EQ(entry().Text4->text(), QStringLiteral("2024-03-05"));
    EXPECT_EQ(entry().MSFlexGrid4->TextMatrix(1, ecDebit), QStringLiteral("1,234.50"));
    EXPECT_EQ(entry().Command28->text(), QStringLiteral("保存修改"));
    EXPECT_EQ(dbwindow::state().g_modifyVoucherDate, QStringLiteral("2024-03-05"));
    EXPECT_EQ(dbwindow::state().g_modifyVoucherNo, QStringLiteral("记-12"));
}

// 打印: a selection on the list prints its whole vouchers into the print workbook, which the
// next print reuses; a selection without data is refused before anything is read.
TEST_F(QueryPageTest, PrintsTheSelectedVouchers) {
    openOn(sample());
    int shown = 0;
    app::hooks().showWorkbookWindow = [&](sheet::Workbook*) { ++shown; };
    // the page opens on the empty row below the list
    page().Command51->click();
    EXPECT_EQ(answers.lastMessage(), kPrintNoData);
    EXPECT_EQ(shown, 0);

    page().Option2_Click();
    const int first = rowOf(QStringLiteral("2025-01-02"), QStringLiteral("记-1"));
    int last = rowOf(QStringLiteral("2025-01-06"), QStringLiteral("记-3"));
    ASSERT_EQ(first, 1);
    ASSERT_GT(last, first);
    // from the first line of 记-1 to the first of 记-3, made upwards
    grid().setRow(last);
    grid().setRowSel(first);
    answers.clear();
    page().Command51->click();
    ASSERT_TRUE(answers.lastMessage().isEmpty()) << answers.lastMessage().toStdString();
    sheet::Application& xl = app::spreadsheetApplication();
    ASSERT_EQ(xl.WorkbooksCount(), 1);
    sheet::Workbook* book = xl.Workbooks(1);
    EXPECT_EQ(QFileInfo(book->FullName()).fileName(), QStringLiteral("pingzhengdayin.xlsm"));
    sheet::Worksheet* ws = book->findSheet(layout::kPrintSheet);
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(book->ActiveSheet(), ws);
    EXPECT_EQ(ws->RangeA1(QStringLiteral("C3")).Text(), QStringLiteral("2025年 1月 2日"));
    EXPECT_EQ(ws->RangeA1(QStringLiteral("F4")).Text(), QStringLiteral("凭证号： 记-1 - 1/1"));
    EXPECT_TRUE(ws->RangeA1(QStringLiteral("A1:F60")).Find(QStringLiteral("凭证号： 记-3 - 1/1")).has_value());
    EXPECT_FALSE(ws->RangeA1(QStringLiteral("A1:F60")).Find(QStringLiteral("凭证号： 记-4")).has_value());
    EXPECT_GE(shown, 1);

    // again, on the second line of January's 记-9: the same workbook, its 凭证打印 replaced
    ASSERT_EQ(grid().TextMatrix(24, 2), QStringLiteral("记-9"));
    pick(24);
    page().Command51->click();
    ASSERT_EQ(xl.WorkbooksCount(), 1);
    ASSERT_EQ(xl.Workbooks(1), book);
    EXPECT_EQ(book->findSheet(layout::kPrintSheet)->RangeA1(QStringLiteral("F4")).Text(), QStringLiteral("凭证号： 记-9 - 1/1"));
    xl.closeWorkbook(book);
    app::hooks().showWorkbookWindow = nullptr;
}
