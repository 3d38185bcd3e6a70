// Page 1 of the working window, 凭证录入, on the sample account set (2025 January-March; March
// holds 记-1 … 记-28, the last on 2025-03-31): layout, row and height commands, the word, date
// and number boxes with the calendar, the save in both modes, the unsaved voucher.

#include "database/vouchers/lines.h"
#include "database/vouchers/save.h"
#include "database/vouchers/ui/entrypage.h"
#include "entrywindow.h"
#include "fixture.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace dbwindowtest;
using namespace dbvouchers;
using dbvouchersui::VoucherEntryPage;

namespace {

struct EntryPageTest : dbvoucherstest::EntryWindowTest {
    VoucherEntryPage* page() { return dbvouchersui::voucherEntryPage(); }
    std::vector<StoredLine> stored(int year, int month, const QString& no) {
        db::Connection c(mdb, store::accountSetRequirements());
        return readVoucher(c, {year, month, no});
    }
    QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
    // Two lines of March: 差旅费 against cash.
    std::vector<DraftRow> twoLines(const QString& amount = QStringLiteral("2,000.00")) {
        return {dbvoucherstest::row(QStringLiteral("报销差旅费"), QStringLiteral("560204"), QStringLiteral("管理费用-差旅费"), amount),
                dbvoucherstest::row(QStringLiteral("报销差旅费"), QStringLiteral("1001"), QStringLiteral("库存现金"), QString(), amount)};
    }
};

// Within a pixel of a place given in twips.
void expectAt(const QWidget* w, double left, double top) {
    EXPECT_NEAR(w->x(), ui::twips(left), 1) << w->objectName().toStdString();
    EXPECT_NEAR(w->y(), ui::twips(top), 1) << w->objectName().toStdString();
}

} // namespace

TEST_F(EntryPageTest, BuiltAsLaidOut) {
    VoucherEntryPage& p = *page();
    EXPECT_TRUE(p.built());
    EXPECT_EQ(p.Label3->text(), QStringLiteral("记  账  凭  证"));
    expectAt(p.Label3, 7000, 760);
    expectAt(p.Label1, 1200, 1080);
    expectAt(p.Text5, 1920, 990);
    expectAt(p.Text4, 1940, 1070);
    EXPECT_NEAR(p.Text4->width(), ui::twips(1655), 1);
    expectAt(p.Label2, 12780, 1080);
    expectAt(p.Text8, 13760, 990);
    expectAt(p.Text10, 13790, 1075);
    expectAt(p.Text11, 14447.5, 1060);
    expectAt(p.Text12, 14677.5, 1060);
    EXPECT_NEAR(p.Text10->width(), ui::twips(627.5), 1);
    EXPECT_EQ(p.Text12->width(), p.Text10->width());
    EXPECT_EQ(p.Text10->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    expectAt(p.Command28, 15760, 950);
    expectAt(p.Command48, 17060, 950);
    EXPECT_EQ(p.Command48->toolTip(), QStringLiteral("生成损益结转凭证"));
    expectAt(p.Command49, 120, 2600);
    expectAt(p.Command27, 120, 8100);
    expectAt(p.MSFlexGrid4, 1000, 1400);
    EXPECT_EQ(p.Command28->text(), QStringLiteral("保存并新增"));
    EXPECT_EQ(p.Text10->text(), QStringLiteral("记"));
    EXPECT_EQ(p.Text11->text(), QStringLiteral("-"));
    // the latest voucher date of the sample and March's next number
    EXPECT_EQ(p.Text4->text(), QStringLiteral("2025-03-31"));
    EXPECT_EQ(p.Text12->text(), QStringLiteral("29"));
    EXPECT_FALSE(p.Text3->isVisible());
    EXPECT_FALSE(p.List1->isVisible());
    EXPECT_FALSE(p.MonthView1->isVisible());

    ui::FlexGrid& g = grid();
    ASSERT_EQ(g.Cols(), 13);
    EXPECT_EQ(g.Rows(), 11);
    EXPECT_EQ(g.Row(), 0);
    EXPECT_EQ(g.TextMatrix(0, 1), QStringLiteral("摘     要"));
    EXPECT_EQ(g.TextMatrix(0, 12), QStringLiteral("贷方金额"));
    const int widths[] = {600, 4200, 2200, 4000, 0, 0, 0, 0, 0, 0, 0, 2200, 2200};
    for (int c = 0; c < 13; ++c) EXPECT_EQ(g.ColWidth(c), widths[c]) << c;
    EXPECT_EQ(g.RowHeightMin(), 700);
    EXPECT_TRUE(g.WordWrap());
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(g.TextMatrix(r, 0), QString::number(r));
    EXPECT_EQ(g.ColAlignment(11), ui::flexAlignRightCenter);
    g.setRow(0);
    g.setCol(5);
    EXPECT_EQ(g.CellAlignment(), ui::flexAlignCenterCenter);
    EXPECT_TRUE(answers.messages().isEmpty());
}

// The keyboard reaches the grid from the date: Tab opens the first line's 摘要; a Tab or
// Shift+Tab into the grid itself never leaves a fixed cell current.
TEST_F(EntryPageTest, TabFromTheDateOpensTheFirstLine) {
    VoucherEntryPage& p = *page();
    ui::FlexGrid& g = grid();
    p.Text4->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), p.Text4);
    QTest::keyClick(p.Text4, Qt::Key_Tab);
    EXPECT_EQ(std::pair(g.Row(), g.Col()), std::pair(1, 1));
    EXPECT_TRUE(p.Text3->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), p.Text3);
    QTest::keyClicks(p.Text3, QStringLiteral("ab"));
    p.Timer2_Timer();
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("ab"));
    EXPECT_EQ(p.Text4->text(), QStringLiteral("2025-03-31"));

    // Shift+Tab from the number box lands on the grid with a line cell current
    g.setRow(0);
    g.setCol(0);
    p.Text10->setFocus();
    QApplication::processEvents();
    QTest::keyClick(p.Text10, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), &g);
    EXPECT_EQ(std::pair(g.Row(), g.Col()), std::pair(1, 1));
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
}

// A frame box hands the focus on to its box a moment after it gets it. A button pressed in
// that moment keeps the focus and its click: the hand-off no longer takes the focus from it.
TEST_F(EntryPageTest, AButtonPressedWhileTheDateFrameHandsOnIsClicked) {
    VoucherEntryPage& p = *page();
    int clicks = 0;
    QObject::connect(p.Command49, &QPushButton::clicked, [&] { ++clicks; });
    p.Text5->setFocus();
    QTest::mousePress(p.Command49, Qt::LeftButton);
    QApplication::processEvents();
    QTest::mouseRelease(p.Command49, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // alone, the frame still passes the focus to the date
    p.Text5->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), p.Text4);
}

// 序号 shows every row's number whole: the designed width, widened for five digits.
TEST_F(EntryPageTest, NumberColumnShowsLongNumbersWhole) {
    VoucherEntryPage& p = *page();
    ui::FlexGrid& g = grid();
    const QFontMetrics fm(g.font());
    const auto whole = [&](const QString& number) {
        return fm.elidedText(number, Qt::ElideRight, ui::twips(g.ColWidth(0)) - 6) == number;
    };
    g.setRows(9999);
    p.Command27_Click();
    EXPECT_EQ(g.TextMatrix(9999, 0), QStringLiteral("9999"));
    EXPECT_TRUE(whole(QStringLiteral("9999")));
    p.Command27_Click();
    EXPECT_EQ(g.TextMatrix(10000, 0), QStringLiteral("10000"));
    EXPECT_TRUE(whole(QStringLiteral("10000"))) << g.ColWidth(0);
}

TEST_F(EntryPageTest, RowCommands) {
    VoucherEntryPage& p = *page();
    ui::FlexGrid& g = grid();
    // without a current line row
    p.Command25_Click();
    p.Command26_Click();
    EXPECT_EQ(answers.messages(), (QStringList{QStringLiteral("请先选中要插入行的位置，选中位置后会在选中行的上方插入行。"),
                                                QStringLiteral("请先选中要删除的行。")}));
    EXPECT_EQ(g.Rows(), 11);

    // insert above row 3: 11 line rows, the old 3 … 10 now 4 … 11
    for (int r = 1; r <= 10; ++r) g.setTextMatrix(r, 1, QStringLiteral("行%1").arg(r));
    g.setRow(3);
    p.Command25_Click();
    ASSERT_EQ(g.Rows(), 12);
    EXPECT_TRUE(g.TextMatrix(3, 1).isEmpty());
    EXPECT_EQ(g.TextMatrix(4, 1), QStringLiteral("行3"));
    EXPECT_EQ(g.TextMatrix(11, 1), QStringLiteral("行10"));
    for (int r = 1; r <= 11; ++r) EXPECT_EQ(g.TextMatrix(r, 0), QString::number(r));

    // delete while other rows hold text: only rows and numbers change
    dbwindow::state().g_voucherModifyMode = -1;
    p.Command28->setText(QStringLiteral("保存修改"));
    g.setRow(3);
    p.Command26_Click();
    EXPECT_EQ(g.Rows(), 11);
    EXPECT_EQ(g.TextMatrix(3, 1), QStringLiteral("行3"));
    EXPECT_EQ(dbwindow::state().g_voucherModifyMode, -1);

    // deleting the last filled row returns to a new voucher with a fresh date and number
    p.Command53_Click();
    g.setTextMatrix(2, 12, QStringLiteral("5.00"));
    dbwindow::state().g_voucherModifyMode = -1;
    p.Command28->setText(QStringLiteral("保存修改"));
    p.Text4->setText(QStringLiteral("2025-01-15"));
    p.Text12->setText(QStringLiteral("3"));
    g.setRow(2);
    p.Command26_Click();
    EXPECT_EQ(g.Rows(), 10);
    EXPECT_EQ(dbwindow::state().g_voucherModifyMode, 0);
    EXPECT_EQ(p.Command28->text(), QStringLiteral("保存并新增"));
    EXPECT_EQ(p.Text4->text(), QStringLiteral("2025-03-31"));
    EXPECT_EQ(p.Text12->text(), QStringLiteral("29"));

    // never fewer than two line rows
    while (g.Rows() > 3) {
        g.setRow(1);
        p.Command26_Click();
    }
    g.setRow(1);
    p.Command26_Click();
    EXPECT_EQ(g.Rows(), 3);

    // append: scrolls from 15 rows on (a grid two line rows high, so that it can)
    g.resize(g.width(), ui::twips(560 + 2 * 700 + 100));
    while (g.Rows() < 14) p.Command27_Click();
    EXPECT_EQ(g.TopRow(), 1);
    p.Command27_Click();
    EXPECT_EQ(g.Rows(), 15);
    EXPECT_EQ(g.TopRow(), 13);
    for (int r = 1; r < g.Rows(); ++r) EXPECT_EQ(g.TextMatrix(r, 0), QString::number(r));
    EXPECT_EQ(answers.messages().size(), 2);
}

TEST_F(EntryPageTest, RowHeightsAndTheWordBox) {
    VoucherEntryPage& p = *page();
    std::vector<int> up, down;
    for (int i = 0; i < 7; ++i) {
        p.Command49_Click();
        up.push_back(grid().RowHeightMin());
    }
    EXPECT_EQ(up, (std::vector<int>{740, 780, 820, 860, 900, 900, 900}));
    grid().setRowHeightMin(700);
    for (int i = 0; i < 7; ++i) {
        p.Command50_Click();
        down.push_back(grid().RowHeightMin());
    }
    EXPECT_EQ(down, (std::vector<int>{640, 580, 520, 460, 400, 400, 400}));

    // during the quiet period a change stays; outside it the word comes back
    p.startQuietPeriod();
    p.Text10->setText(QStringLiteral("转"));
    EXPECT_EQ(p.Text10->text(), QStringLiteral("转"));
    EXPECT_TRUE(answers.messages().isEmpty());
    p.Timer2_Timer();
    EXPECT_FALSE(p.inQuietPeriod());
    p.Text10->setText(QStringLiteral("收"));
    EXPECT_EQ(p.Text10->text(), QStringLiteral("记"));
    EXPECT_EQ(answers.messages(), QStringList{QStringLiteral("凭证字暂不可修改。")});
    // the separator hands the focus on and keeps its "-"
    p.Text11->setText(QStringLiteral("-5"));
    EXPECT_EQ(p.Text11->text(), QStringLiteral("-"));
}

TEST_F(EntryPageTest, DateBoxAndCalendar) {
    VoucherEntryPage& p = *page();
    struct Case { const char* text; const char* message; const char* shown; const char* number; };
    const Case cases[] = {
        {"1980-01-01", nullptr, "1980-01-01", "1"},
        {"2101-12-31", nullptr, "2101-12-31", "1"},
        {"2025-2-3", nullptr, "2025-2-3", "27"},
        {"2024/3/5", nullptr, "2024/3/5", "1"},
        {"1979-12-31", "无效的日期格式或输入超限，", nullptr, "77"},
        {"2102-01-01", "无效的日期格式或输入超限，", nullptr, "77"},
        {"abc", "无效的日期格式，", nullptr, "77"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        answers.clear();
        p.Text12->setText(QStringLiteral("77"));
        p.Text4->setText(QString::fromUtf8(c.text));
        p.Text4_LostFocus();
        if (c.message) {
            ASSERT_EQ(answers.messages().size(), 1);
            EXPECT_TRUE(answers.lastMessage().startsWith(QString::fromUtf8(c.message)));
            EXPECT_EQ(p.Text4->text(), today());   // today, not renumbered
        } else {
            EXPECT_TRUE(answers.messages().isEmpty());
            EXPECT_EQ(p.Text4->text(), QString::fromUtf8(c.shown));
        }
        EXPECT_EQ(p.Text12->text(), QString::fromUtf8(c.number));
    }

    // the calendar opens beside the date box at its date, or at the date value 0
    answers.clear();
    p.Text4->setText(QStringLiteral("2025-01-20"));
    p.Text4_Click();
    EXPECT_TRUE(p.MonthView1->isVisible());
    EXPECT_EQ(p.MonthView1->selectedDate(), QDate(2025, 1, 20));
    expectAt(p.MonthView1, 1920 + 1695 + 20, 990);
    EXPECT_TRUE(p.inQuietPeriod());
    p.Text4->setText(QStringLiteral("abc"));
    p.Text4_Click();
    EXPECT_EQ(answers.messages(), QStringList{QStringLiteral("无效的日期格式")});
    EXPECT_EQ(p.MonthView1->selectedDate(), QDate(1899, 12, 30));
    p.Text4->setText(QStringLiteral("2025-13-01"));   // a number, yet no date: today
    p.Text4_Click();
    EXPECT_EQ(p.MonthView1->selectedDate(), QDate::currentDate());

    // a day picked: written as yyyy-mm-dd and numbered at once, the calendar still open
    p.MonthView1->setSelectedDate(QDate(2025, 2, 10));
    p.MonthView1_DateClick();
    EXPECT_EQ(p.Text4->text(), QStringLiteral("2025-02-10"));
    EXPECT_EQ(p.Text12->text(), QStringLiteral("27"));
    EXPECT_TRUE(p.MonthView1->isVisible());
    // any change of tab closes it and empties the cell editor
    p.Text3->setPlainText(QStringLiteral("x"));
    work().openPage(0);
    EXPECT_FALSE(p.MonthView1->isVisible());
    EXPECT_TRUE(p.Text3->toPlainText().isEmpty());
}

// A voucher under modification keeps its number while its date stays in its month.
TEST_F(EntryPageTest, ModifiedVoucherKeepsItsNumberInItsMonth) {
    VoucherEntryPage& p = *page();
    p.putRows(twoLines());
    p.enterModifyMode(QStringLiteral("2025-03-10"), QStringLiteral("记-7"));
    EXPECT_EQ(p.Text12->text(), QStringLiteral("7"));
    EXPECT_EQ(p.Command28->text(), QStringLiteral("保存修改"));
    p.Text4->setText(QStringLiteral("2025-03-20"));
    p.Text4_LostFocus();
    EXPECT_EQ(p.Text12->text(), QStringLiteral("7"));
    p.MonthView1->setSelectedDate(QDate(2025, 2, 1));
    p.MonthView1_DateClick();
    EXPECT_EQ(p.Text12->text(), QStringLiteral("27"));
    p.MonthView1->setSelectedDate(QDate(2025, 3, 1));
    p.MonthView1_DateClick();
    EXPECT_EQ(p.Text12->text(), QStringLiteral("27"));   // back in March: the number as it stands
}

TEST_F(EntryPageTest, SecondVisitKeepsThePage) {
    VoucherEntryPage& p = *page();
    p.putRows(twoLines());
    p.Text4->setText(QStringLiteral("2025-03-15"));
    p.Text12->setText(QStringLiteral("40"));
    grid().setColWidth(1, 1500);   // the account list narrowed 摘要
    grid().setColWidth(8, 1600);
    p.enterModifyMode(QStringLiteral("2025-03-15"), QStringLiteral("记-40"));
    work().openPage(2);
    work().openPage(1);
    EXPECT_EQ(p.Text4->text(), QStringLiteral("2025-03-15"));
    EXPECT_EQ(p.Text12->text(), QStringLiteral("40"));
    EXPECT_EQ(grid().ColWidth(1), 1500);
    EXPECT_EQ(grid().ColWidth(8), 1600);
    EXPECT_EQ(grid().TextMatrix(2, ecCode), QStringLiteral("1001"));
    EXPECT_EQ(dbwindow::state().g_voucherModifyMode, -1);
    EXPECT_TRUE(p.inQuietPeriod());
}

// On a copy of the sample: a two-line March voucher saved with March's next number, the page
// cleared with the number after it; loaded again for modification, an amount changed, saved
// in place.
TEST_F(EntryPageTest, SaveThenModify) {
    VoucherEntryPage& p = *page();
    p.putRows(twoLines());
    EXPECT_TRUE(p.hasUnsavedVoucher());
    grid().setRow(3);   // where the typing of the two lines ended
    grid().setCol(ecCode);
    p.Command28_Click();
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
    // the next voucher starts on row 1's 摘要, with the keys
    EXPECT_EQ(grid().Row(), 1);
    EXPECT_EQ(grid().Col(), ecSummary);
    EXPECT_EQ(grid().TopRow(), 1);
    std::vector<StoredLine> lines = stored(2025, 3, QStringLiteral("记-29"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].debit, common::Amount::fromCents(200000));
    EXPECT_EQ(p.Text12->text(), QStringLiteral("30"));
    EXPECT_EQ(p.Text4->text(), QStringLiteral("2025-03-31"));
    for (int r = 1; r < grid().Rows(); ++r)
        for (int c = 1; c < 13; ++c) EXPECT_TRUE(grid().TextMatrix(r, c).isEmpty());
    EXPECT_EQ(dbwindow::state().g_voucherSaved, -1);
    EXPECT_EQ(dbwindow::state().g_voucherCheckResult, 0);
    EXPECT_FALSE(p.hasUnsavedVoucher());

    // loaded for modification as the query page's 修改 does: cleared, filled, modify mode
    dbwindow::state().g_voucherSaved = 0;
    p.Command53_Click();
    std::vector<DraftRow> rows;
    for (const StoredLine& l : lines) {
        DraftRow r;
        r.cell(ecSummary) = l.summary;
        r.cell(ecCode) = l.code;
        r.cell(ecName) = l.name;
        if (l.debit) r.cell(ecDebit) = vb::Format(l.debit->toDouble(), QStringLiteral("Standard"));
        if (l.credit) r.cell(ecCredit) = vb::Format(l.credit->toDouble(), QStringLiteral("Standard"));
        rows.push_back(r);
    }
    p.putRows(rows);
    p.enterModifyMode(QStringLiteral("2025-03-31"), QStringLiteral("记-29"));
    EXPECT_FALSE(p.hasUnsavedVoucher());
    grid().setTextMatrix(1, ecDebit, QStringLiteral("2,500.00"));
    grid().setTextMatrix(2, ecCredit, QStringLiteral("2,500.00"));
    EXPECT_TRUE(p.hasUnsavedVoucher());

    // a refused modification keeps page, mode and the old voucher
    grid().setTextMatrix(2, ecCredit, QStringLiteral("2,400.00"));
    p.Command28_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("凭证借贷方不平，请检查后再保存。差额：  100"));
    EXPECT_EQ(dbwindow::state().g_voucherModifyMode, -1);
    EXPECT_EQ(dbwindow::state().g_voucherSaved, 0);
    EXPECT_EQ(grid().TextMatrix(2, ecCredit), QStringLiteral("2,400.00"));
    EXPECT_EQ(stored(2025, 3, QStringLiteral("记-29"))[0].debit, common::Amount::fromCents(200000));

    grid().setTextMatrix(2, ecCredit, QStringLiteral("2,500.00"));
    answers.clear();
    p.Command28_Click();
    EXPECT_EQ(answers.messages(), QStringList{QStringLiteral("保存完成")});
    lines = stored(2025, 3, QStringLiteral("记-29"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].line, 1);
    EXPECT_EQ(lines[1].line, 2);
    EXPECT_EQ(lines[0].debit, common::Amount::fromCents(250000));
    EXPECT_EQ(lines[1].credit, common::Amount::fromCents(250000));
    EXPECT_EQ(dbwindow::state().g_voucherModifyMode, 0);
    EXPECT_TRUE(dbwindow::state().g_modifyVoucherNo.isEmpty());
    EXPECT_EQ(p.Command28->text(), QStringLiteral("保存并新增"));
    EXPECT_EQ(p.Text12->text(), QStringLiteral("30"));
    EXPECT_EQ(dbwindow::state().g_voucherSaved, -1);
}

// A refused new voucher: the message, the page as it was, g_voucherSaved set all the same.
TEST_F(EntryPageTest, RefusedSaveKeepsThePage) {
    VoucherEntryPage& p = *page();
    std::vector<DraftRow> rows = twoLines();
    rows[1].cell(ecCode) = QStringLiteral("9999");
    p.putRows(rows);
    p.Command28_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("异常提示：第2行【科目代码】9999不在科目设置表中，请修改后再保存。"));
    EXPECT_EQ(p.bubaocun, -1);
    EXPECT_EQ(grid().TextMatrix(2, ecCode), QStringLiteral("9999"));
    EXPECT_EQ(p.Text12->text(), QStringLiteral("29"));
    grid().setTextMatrix(2, ecCode, QStringLiteral("1001"));
    p.Text12->setText(QStringLiteral("05"));
    p.Command28_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("异常提示：当前凭证号已经存在，请检查当前凭证是否已经保存过。"));
    p.Text12->setText(QStringLiteral("abc"));
    p.Command28_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("异常提示：凭证号“abc”无效，凭证号应为大于等于1的整数，请修改后再保存。"));
    EXPECT_EQ(p.Text12->text(), QStringLiteral("abc"));
    EXPECT_EQ(dbwindow::state().g_voucherSaved, -1);
    EXPECT_TRUE(stored(2025, 3, QStringLiteral("记-29")).empty());
}

// An item 差旅费 (kept by department) does not keep: refused naming the row and what the item
// should be, the page as it was; the department saves.
TEST_F(EntryPageTest, AnItemTheAccountDoesNotKeepIsRefused) {
    VoucherEntryPage& p = *page();
    std::vector<DraftRow> rows = twoLines();
    rows[0].cell(ecItem) = QStringLiteral("4001");
    p.putRows(rows);
    p.Command28_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("异常提示：第1行【辅助核算代码】核算项目“4001”是第 4 类的项目，科目 560204 的核算项目应为"
                                                    "项目核算表中以 3 开头的末级项目（或标为既是客户又是供应商的项目）的代码，或不填，请修改后再保存。"));
    EXPECT_EQ(grid().TextMatrix(1, ecItem), QStringLiteral("4001"));
    EXPECT_TRUE(stored(2025, 3, QStringLiteral("记-29")).empty());
    grid().setTextMatrix(1, ecItem, QStringLiteral("3002"));
    answers.clear();
    p.Command28_Click();
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
    const std::vector<StoredLine> lines = stored(2025, 3, QStringLiteral("记-29"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].item, QStringLiteral("3002"));
}

// The unsaved voucher's one question, asked before the main window closes.
TEST_F(EntryPageTest, UnsavedVoucherIsAskedAbout) {
    VoucherEntryPage& p = *page();
    EXPECT_TRUE(p.confirmDiscardVoucher());   // an empty grid asks nothing
    EXPECT_TRUE(answers.messages().isEmpty());
    p.putRows(twoLines());
    answers.pushMessage(ui::vbNo);
    main().close();
    QApplication::processEvents();
    EXPECT_TRUE(ui::isLoaded<MDIForm7000>());
    ASSERT_EQ(answers.messages(), QStringList{dbvouchersui::kDiscardVoucherQuestion});
    EXPECT_EQ(answers.shown().back().flags, ui::vbYesNo | ui::vbQuestion);
    // a summary proposal in one cell is a change as well; 清 空 leaves nothing to ask about
    p.Command53_Click();
    EXPECT_FALSE(p.hasUnsavedVoucher());
    grid().setTextMatrix(1, ecSummary, QStringLiteral("摘要"));
    EXPECT_TRUE(p.hasUnsavedVoucher());
    answers.pushMessage(ui::vbYes);
    EXPECT_TRUE(p.confirmDiscardVoucher());
}
