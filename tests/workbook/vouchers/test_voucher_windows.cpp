// The voucher list, the voucher viewer and the progress window offscreen, on a small account
// set attached as the panel attaches it.

#include "treebook.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "platform/sys/paths.h"
#include "platform/sys/shell.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/form9800.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/vouchers/ui/form9090.h"
#include "workbook/vouchers/ui/form9110.h"
#include "workbook/vouchers/voucherlist.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFontMetrics>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <gtest/gtest.h>

using vouchers::ui::Form9090;
using vouchers::ui::Form9110;
using sheet::CellValue;

namespace {

// Fixture shared by the window tests. The windows read the workbook through the global app state,
// so a test changes the sheet through book first and opens a window after that. The counters and
// shellTarget record what the windows ask of the main program, and answers collects their messages
// until a test clears them.
class VoucherWindows : public ::testing::Test {
protected:
    void SetUp() override {
        app::resetState();
        book = std::make_unique<treetest::TreeBook>(&app::spreadsheetApplication());
        treetest::TreeBook& b = *book;
        // Three balanced vouchers on sheet rows 3 to 9: 记-1 of May (100), 记-2 of May (300 + 200
        // against 500) and 记-1 of June (80). The number 记-1 occurs in both months, so a lookup by
        // number alone would mix them up. Sheet row n appears as grid row n - 2 in the full list,
        // which is what the row numbers in the tests rest on.
        struct L { const char* date; const char* no; int code; QVariant dr, cr; const char* summary; };
        const L lines[] = {{"2023-05-01", "记-1", 1001, 100, QVariant(), "提现"},
                           {"2023-05-01", "记-1", 1002, QVariant(), 100, "提现"},
                           {"2023-05-02", "记-2", 6602, 300, QVariant(), "管理费用"},
                           {"2023-05-02", "记-2", 6602, 200, QVariant(), "差旅"},
                           {"2023-05-02", "记-2", 1001, QVariant(), 500, "付款"},
                           {"2023-06-03", "记-1", 1001, 80, QVariant(), "收款"},
                           {"2023-06-03", "记-1", 1122, QVariant(), 80, "收款"}};
        int r = 3;
        for (const L& l : lines) {
            b.line(r, QString::fromUtf8(l.date), QString::fromUtf8(l.no), l.code, l.dr, l.cr, QString::fromUtf8(l.summary));
            ++r;
        }
        // Column U holds the band flag of each line. The -1 on sheet rows 5 to 7, the lines of
        // 记-2, gives the bands on grid rows 3 to 5; the lines flagged 1 stay without colour.
        const int flags[] = {1, 1, -1, -1, -1, 1, 1};
        for (int i = 0; i < 7; ++i) b.set(b.vouchers, 3 + i, 21, flags[i]);
        b.vouchers->Activate();
        b.vouchers->Cells(3, 1).Select();
        app::attachWorkbook(b.wb);
        app::state().params.g_unitName = QStringLiteral("测试单位");
        // These hooks capture the fixture, so TearDown has to replace them before it is destroyed.
        app::hooks().showMainWindow = [this] { ++mainShown; };
        app::hooks().bringSpreadsheetToFront = [this] { ++fronts; };
        // Bound to the real viewer, so that a double click in the list can be followed through to
        // Form9110.
        app::hooks().showVoucherViewer = [] { vouchers::ui::showVoucherViewer(); };
        sys::setShellRecorder(&shellTarget);
    }
    // The order matters. Windows go first, because unloading the list still writes its column
    // widths to the workbook and calls the main window hook. The recorder and the hooks, which
    // point into the fixture, are dropped next, and then the workbook and the state.
    void TearDown() override {
        ::ui::unloadAll();
        sys::setShellRecorder(nullptr);
        app::hooks() = app::Hooks();
        book.reset();
        app::resetState();
    }
    // Opens the list the way the program does and then fetches the window. form<>() also hands out
    // a window that was not open before, so tests that expect no list call showVoucherList
    // themselves and ask isLoaded.
    Form9090& list() {
        vouchers::ui::showVoucherList();
        return ::ui::form<Form9090>();
    }
    // Texts of one grid column from row 1 on, without the header. With rows 0 it reads the whole
    // grid; a count one larger than the expected hits shows that the row after them is blank.
    static QStringList column(const ::ui::FlexGrid* g, int c, int rows = 0) {
        QStringList out;
        for (int r = 1; r < (rows ? rows + 1 : g->Rows()); ++r) out << g->TextMatrix(r, c);
        return out;
    }
    // Background colours of rows 1 to rows, sampled in column 2. CellBackColor reads the current
    // cell, so this moves the grid's row and column; a test that depends on the current row must
    // set it afterwards.
    static std::vector<qint64> colours(::ui::FlexGrid* g, int rows) {
        std::vector<qint64> out;
        for (int r = 1; r <= rows; ++r) {
            g->setRow(r);
            g->setCol(2);
            out.push_back(g->CellBackColor());
        }
        return out;
    }
    std::unique_ptr<treetest::TreeBook> book;
    ::ui::ScriptedAnswerer answers;
    QString shellTarget;
    int mainShown = 0, fronts = 0;
};

constexpr qint64 B = vouchers::kBandColor, H = vouchers::kHighlightColor, G = vouchers::kFilterBandColor;

} // namespace

TEST_F(VoucherWindows, LoadBuildsTreeGridBandsAndWidths) {
    // Settings 80 to 86 are the cells C82 to C88, the widths of grid columns 1 to 7. Here column 1
    // gets a usable number and column 2 a text, which must fall back to the default of 1000.
    layout::settings::setSetting(*book->wb, 80, 1500.0);
    layout::settings::setSetting(*book->wb, 81, QStringLiteral("宽"));
    QWidget panel;
    // A bare widget under the main window's object name is enough to see whether the load hides
    // it.
    panel.setObjectName(QStringLiteral("Form9000"));
    panel.show();
    Form9090& f = list();
    EXPECT_TRUE(panel.isHidden()) << "the main window gives way";
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("凭证列表"));
    // One year, two months and three vouchers make the six nodes. A voucher's key is "A", year and
    // month, then its number, as in A202306记-1, which keeps the two vouchers 记-1 apart.
    EXPECT_EQ(f.TreeView1->nodeCount(), 6);
    EXPECT_FALSE(f.TreeView1->node(QStringLiteral("A202306记-1")).isNull());
    ::ui::FlexGrid* g = f.MSFlexGrid1;
    EXPECT_EQ(g->TextMatrix(0, 3), QStringLiteral("摘    要"));
    EXPECT_EQ(g->ColWidth(1), 1500);
    EXPECT_EQ(g->ColWidth(2), 1000) << "a text width is passed over";
    EXPECT_EQ(column(g, 3, 7), (QStringList{"提现", "提现", "管理费用", "差旅", "付款", "收款", "收款"}));
    EXPECT_EQ(g->TextMatrix(1, 6), QStringLiteral("100.00"));
    // An empty amount stays blank and is not shown as 0.00.
    EXPECT_EQ(g->TextMatrix(1, 7), QString());
    // Rows 2 to row count - 3 by U: row count 8 (used rows 9 - 1), so rows 2..5.
    EXPECT_EQ(g->Rows(), 8);
    EXPECT_EQ(colours(g, 7), (std::vector<qint64>{0, 0, B, B, B, 0, 0}));
    EXPECT_TRUE(f.showsFullList());
    EXPECT_FALSE(f.Command1->isEnabled());
    EXPECT_FALSE(f.Command2->isEnabled());
    EXPECT_TRUE(f.Command3->isHidden());
    EXPECT_TRUE(f.Command5->isHidden());
    EXPECT_EQ(f.Command7->toolTip(), QStringLiteral("定位到包含查找内容的行"));
    EXPECT_FALSE(::ui::isLoaded<Form9800>()) << "the progress window goes at the end";
    f.Command4_Click();
    EXPECT_TRUE(f.TreeView1->node(QStringLiteral("A2023")).Expanded()) << "收 /展 expands first";
}

// The grid reads its lines from the list kept one record a line: what it shows, cell by cell
// and band by band, is the full list as computed, after the load and after show-all; a row
// of 凭证表 below the last line (U still banded) keeps its band.
TEST_F(VoucherWindows, TheGridShowsTheFullListAndItsBands) {
    // A flag without a line stretches the used range to row 11. The grid then has 11 - 1 = 10
    // rows, of which 8 and 9 have no line behind them and must be blank.
    book->set(book->vouchers, 11, 21, -1);
    Form9090& f = list();
    ::ui::FlexGrid* g = f.MSFlexGrid1;
    // Computes the expected rows afresh from the sheet and compares all eight columns. Bands are
    // checked in column 0, which is never coloured, and in 1 and 7, the two ends of the band. It
    // moves the current cell, so the check of Row() has to come before the first call.
    auto expectFullList = [&](const std::vector<int>& bands) {
        const readers::SheetColumns t = vouchers::readVoucherTable(*book->wb, vouchers::listColumns());
        const std::vector<QStringList> rows = vouchers::fullList(t);
        for (int r = 1; r < g->Rows(); ++r) {
            SCOPED_TRACE(r);
            for (int c = 0; c < 8; ++c) EXPECT_EQ(g->TextMatrix(r, c), std::size_t(r) <= rows.size() ? rows[std::size_t(r - 1)][c] : QString());
            for (int c : {0, 1, 7}) {
                g->setRow(r);
                g->setCol(c);
                const bool banded = c >= 1 && std::find(bands.begin(), bands.end(), r) != bands.end();
                EXPECT_EQ(g->CellBackColor(), banded ? B : 0) << c;
            }
        }
    };
    const readers::SheetColumns t = vouchers::readVoucherTable(*book->wb, vouchers::listColumns());
    ASSERT_EQ(g->Rows(), 10);
    // The last row the pass visits is 10 - 3 = 7, and the current cell is left there.
    EXPECT_EQ(g->Row(), 7) << "the band pass ends on the fourth last row";
    expectFullList(vouchers::loadBands(t, g->Rows()));
    // A filter in between replaces the rows, so that show-all has to rebuild both texts and bands
    // instead of finding them still in place.
    f.Text6->setText(QStringLiteral("收款"));
    f.Command6_Click();
    EXPECT_EQ(g->TextMatrix(1, 3), QStringLiteral("收款"));
    f.Command10_Click();
    expectFullList(vouchers::showAllBands(t, g->Rows()));
}

TEST_F(VoucherWindows, LoadFailureNamesTheRowAndLeavesTheTopmostBand) {
    // Row 10 continues 记-1 of June from rows 8 and 9 and needs no new node. Row 11 starts 记-2, so
    // 记-1 on row 12 would add the key A202306记-1 a second time, and the load fails there.
    book->line(10, QStringLiteral("2023-06-05"), QStringLiteral("记-1"), 1001, 5);
    book->line(11, QStringLiteral("2023-06-05"), QStringLiteral("记-2"), 1001, 5);
    book->line(12, QStringLiteral("2023-06-05"), QStringLiteral("记-1"), 1001, 5);
    QWidget panel;
    panel.setObjectName(QStringLiteral("Form9000"));
    panel.show();
    Form9090& f = list();
    EXPECT_FALSE(panel.isHidden()) << "a failed load leaves the main window";
    ASSERT_EQ(answers.messages().size(), 2);
    // The failure gives two messages: first the bare row number, then the error text with the
    // cell.
    EXPECT_EQ(answers.messages()[0], QStringLiteral("12"));
    EXPECT_TRUE(answers.messages()[1].contains(QStringLiteral("参数不唯一")));
    EXPECT_TRUE(answers.messages()[1].contains(QStringLiteral("B12")));
    EXPECT_EQ(f.loadFailedRow(), 12);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(::ui::isLoaded<Form9800>());
}

TEST_F(VoucherWindows, MissingVoucherSheetOpensNothing) {
    // With the sheet renamed, the load finds no 凭证表. The user gets one message naming it and the
    // main window is shown again.
    book->vouchers->setName(QStringLiteral("凭证"));
    vouchers::ui::showVoucherList();
    EXPECT_FALSE(::ui::isLoaded<Form9090>());
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("凭证表")));
    EXPECT_EQ(mainShown, 1);
}

TEST_F(VoucherWindows, TreeClickFindFiltersAndShowAll) {
    Form9090& f = list();
    ::ui::FlexGrid* g = f.MSFlexGrid1;
    f.TreeView1->setSelectedItem(f.TreeView1->node(QStringLiteral("A202305记-2")));
    f.TreeView1_Click();
    EXPECT_EQ(colours(g, 7), (std::vector<qint64>{0, 0, H, H, H, 0, 0})) << "the three lines of 记-2";
    // A month node highlights every line of its month, here grid rows 6 and 7, on top of the rows
    // marked by the click before.
    f.TreeView1->setSelectedItem(f.TreeView1->node(QStringLiteral("A202306")));
    f.TreeView1_Click();
    EXPECT_EQ(colours(g, 7), (std::vector<qint64>{0, 0, H, H, H, H, H})) << "highlights stay";

    f.Text6->setText(QStringLiteral("付款"));
    // Filter 2 keeps whole vouchers: only the third line of 记-2 contains 付款, yet all three are
    // listed. Filter 1, used below, keeps just the lines that match.
    f.Command8_Click();
    EXPECT_FALSE(f.showsFullList());
    EXPECT_EQ(column(g, 3, 4), (QStringList{"管理费用", "差旅", "付款", ""}));

    f.Text6->setText(QStringLiteral("收款"));
    f.Command6_Click();
    EXPECT_EQ(column(g, 3, 3), (QStringList{"收款", "收款", ""}));
    EXPECT_EQ(colours(g, 3), (std::vector<qint64>{0, 0, 0})) << "filter 1 has no bands and no highlights";

    // Lines added since the load: show-all grows the grid and bands like the load.
    book->line(10, QStringLiteral("2023-06-09"), QStringLiteral("记-2"), 1001, 5, QVariant(), QStringLiteral("新增"));
    book->line(11, QStringLiteral("2023-06-09"), QStringLiteral("记-2"), 1001, QVariant(), 5, QStringLiteral("新增"));
    f.Command10_Click();
    EXPECT_TRUE(f.showsFullList());
    // The used range now ends on row 11, so the grid has 10 rows and the second new line stands on
    // row 9.
    EXPECT_EQ(g->Rows(), 10);
    EXPECT_EQ(g->TextMatrix(9, 3), QStringLiteral("新增"));
    EXPECT_EQ(colours(g, 7), (std::vector<qint64>{0, 0, B, B, B, 0, 0}));

    answers.clear();
    f.Text6->setText(QStringLiteral("没有的"));
    f.Command7_Click();
    EXPECT_EQ(answers.messages(), QStringList{QStringLiteral("未找到内容")}) << "said once, after the second pass";
    answers.clear();
    f.Text6->setText(QStringLiteral("提现"));
    // The search starts at the current row. Both lines with 提现 are above row 6, so the first pass
    // finds nothing and the second, from the top, stops on row 1.
    g->setRow(6);
    f.Command7_Click();
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_EQ(g->Row(), 1) << "wraps to the top";
}

// A line without a date in the middle of 凭证表: the list goes on past it, shows it where it
// stands and says which row lacks its date.
TEST_F(VoucherWindows, ALineWithoutADateIsListedAndNamed) {
    // Sheet row 10 is grid row 8. A dated line follows it, which shows that the gap does not end
    // the list.
    book->line(10, QString(), QStringLiteral("记-3"), 1001, 5, QVariant(), QStringLiteral("无日期"));
    book->line(11, QStringLiteral("2023-07-04"), QStringLiteral("记-1"), 1001, 6);
    Form9090& f = list();
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.messages()[0].contains(QStringLiteral("第 10 行"))) << answers.lastMessage().toStdString();
    EXPECT_FALSE(f.TreeView1->node(QStringLiteral("A202307记-1")).isNull()) << "the month below it is in the tree";
    ::ui::FlexGrid* g = f.MSFlexGrid1;
    EXPECT_EQ(g->TextMatrix(8, 2), QStringLiteral("记-3"));
    EXPECT_EQ(g->TextMatrix(8, 3), QStringLiteral("无日期"));
    EXPECT_EQ(g->TextMatrix(9, 1), QStringLiteral("2023-07-04"));
    const int sheets = book->wb->SheetCount();
    // The export writes the serial column too, so grid column c goes to sheet column c + 1 and the
    // date is in column 2.
    f.Command11_Click();
    ASSERT_EQ(book->wb->SheetCount(), sheets + 1);
    sheet::Worksheet* ws = book->wb->Sheets(book->wb->SheetCount());
    EXPECT_EQ(ws->UsedRange().RowsCount(), 10) << "the header and all nine lines";
    EXPECT_EQ(ws->Cells(10, 2).Text(), QStringLiteral("2023-07-04"));
}

// 序号 of a list of more than 100,000 lines shows its six digits whole.
TEST_F(VoucherWindows, SerialColumnFitsSixDigits) {
    // The block follows the seven sample lines, so the last serial number is 100010 + 7 = 100017.
    constexpr int kLines = 100010;
    sheet::Block block(kLines, 4);
    const double day = vb::DateSerial(2023, 8, 1);
    for (int i = 1; i <= kLines; ++i) {
        block(i, 1) = CellValue::number(day);
        // Integer division gives neighbouring lines the same number: i = 1 gives 记-1, i = 2 and 3
        // give 记-2. The lines of a voucher must stay together, since a number that comes back
        // later in the same month fails the load.
        block(i, 2) = CellValue::text(QStringLiteral("记-%1").arg(1 + i / 2));
        block(i, 4) = CellValue::number(1001.0);
    }
    book->vouchers->Cells(10, 1).Resize(kLines, 4).setValues(block);
    book->vouchers->Cells(10, 1).Resize(kLines, 1).setNumberFormat(QStringLiteral("yyyy-mm-dd"));
    Form9090& f = list();
    ::ui::FlexGrid* g = f.MSFlexGrid1;
    const QString last = g->TextMatrix(kLines + 7, 0);
    ASSERT_EQ(last, QString::number(kLines + 7));
    // Column widths are kept in twips and font metrics in pixels, so the width is converted before
    // the two are compared.
    EXPECT_GT(::ui::twips(g->ColWidth(0)), QFontMetrics(g->font()).horizontalAdvance(last) + 6);
    EXPECT_EQ(g->ColWidth(1), vouchers::kListWidths[1]) << "the other columns keep their widths";
}

TEST_F(VoucherWindows, FilterTwoBandsEverySecondVoucher) {
    Form9090& f = list();
    // Every date contains this text, so all three vouchers remain and only the second, grid rows 3
    // to 5, gets the filter's band colour.
    f.Text6->setText(QStringLiteral("2023-0"));
    f.Command8_Click();
    EXPECT_EQ(colours(f.MSFlexGrid1, 7), (std::vector<qint64>{0, 0, G, G, G, 0, 0}));
    answers.clear();
    // An empty search text is answered with a message.
    f.Text6->clear();
    f.Command6_Click();
    EXPECT_EQ(answers.messages().size(), 1);
}

TEST_F(VoucherWindows, ExportAddsTheShownRows) {
    Form9090& f = list();
    f.Text6->setText(QStringLiteral("收款"));
    f.Command6_Click();
    const int sheets = book->wb->SheetCount();
    f.Command11_Click();
    ASSERT_EQ(book->wb->SheetCount(), sheets + 1);
    sheet::Worksheet* ws = book->wb->Sheets(book->wb->SheetCount());
    // The header and the two lines the filter left, not the full list.
    EXPECT_EQ(ws->UsedRange().RowsCount(), 3);
    EXPECT_EQ(ws->Cells(2, 4).Text(), QStringLiteral("收款"));
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("导出excel文件完成,存放在账套数据表最后的工作中。"));
}

TEST_F(VoucherWindows, DoubleClickOpensTheViewer) {
    Form9090& f = list();
    ::ui::FlexGrid* g = f.MSFlexGrid1;
    // Row 4 is the middle line of 记-2. The request names the voucher, not the line, so the viewer
    // still shows it from its first line, with 付款 third.
    g->setRow(4);
    f.MSFlexGrid1_DblClick();
    const app::VoucherViewRequest& rq = app::state().viewer;
    EXPECT_EQ(rq.g_viewVoucherYearMonth, QStringLiteral("2023-05"));
    EXPECT_EQ(rq.g_viewVoucherYear, 2023);
    EXPECT_EQ(rq.g_viewVoucherMonth, 5);
    EXPECT_EQ(rq.g_viewVoucherNo, QStringLiteral("记-2"));
    EXPECT_EQ(rq.g_viewVoucherDate, vb::DateSerial(2023, 5, 2));
    ASSERT_TRUE(::ui::isLoaded<Form9110>());
    Form9110& v = ::ui::form<Form9110>();
    EXPECT_EQ(v.Label2->text(), QStringLiteral("2023  年  5  月  2 日"));
    EXPECT_EQ(v.Label3->text(), QStringLiteral("核算单位： 测试单位"));
    EXPECT_EQ(v.Label4->text(), QStringLiteral("凭证号： 记-2"));
    EXPECT_EQ(v.MSFlexGrid1->TextMatrix(3, 1), QStringLiteral("付款"));
    EXPECT_EQ(v.MSFlexGrid1->TextMatrix(9, 4), QStringLiteral("500.00"));
    EXPECT_TRUE(v.Label5->text().isEmpty());

    // A second request reopens it on the new voucher.
    g->setRow(6);
    f.MSFlexGrid1_DblClick();
    EXPECT_EQ(::ui::form<Form9110>().Label2->text(), QStringLiteral("2023  年  6  月  3 日"));
    g->setRow(0);
    answers.clear();
    f.MSFlexGrid1_DblClick();
    EXPECT_TRUE(answers.messages().isEmpty()) << "the header row does nothing";
}

TEST_F(VoucherWindows, ViewerRefusesAnAmountThatIsNoNumber) {
    // Row 4 is the credit line of 记-1. The message must name the cell, and no half-filled viewer
    // may stay open.
    book->set(book->vouchers, 4, layout::vcCredit, QStringLiteral("一百"));
    app::VoucherViewRequest& rq = app::state().viewer;
    rq.g_viewVoucherYear = 2023;
    rq.g_viewVoucherMonth = 5;
    rq.g_viewVoucherNo = QStringLiteral("记-1");
    vouchers::ui::showVoucherViewer();
    EXPECT_FALSE(::ui::isLoaded<Form9110>());
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("G4")));
}

TEST_F(VoucherWindows, ViewerAttachmentsAndEditJump) {
    app::VoucherViewRequest& rq = app::state().viewer;
    rq.g_viewVoucherYear = 2023;
    rq.g_viewVoucherMonth = 6;
    rq.g_viewVoucherNo = QStringLiteral("记-1");
    rq.g_viewVoucherYearMonth = QStringLiteral("2023-06");
    rq.g_viewVoucherDate = vb::DateSerial(2023, 6, 3);
    vouchers::ui::showVoucherViewer();
    Form9110& v = ::ui::form<Form9110>();
    const QString folder = sys::programFolder() + QStringLiteral("/附件扫描/2023-06 记-1");
    // Files left by an earlier run would hide the case without attachments.
    QDir(folder).removeRecursively();
    v.Command2_Click();
    EXPECT_EQ(answers.lastMessage(), vouchers::kNoAttachmentMessage);
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : {"a.txt", "b.png"}) {
        QFile file(QDir(folder).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    v.Command2_Click();
    EXPECT_EQ(shellTarget, QDir(folder).filePath(QStringLiteral("b.png")));
    QDir(sys::programFolder() + QStringLiteral("/附件扫描")).removeRecursively();

    v.Command3_Click();
    EXPECT_FALSE(::ui::isLoaded<Form9110>());
    // Row 8 is the first line of 记-1 of June. A jump by number alone would end on row 3, in May.
    EXPECT_EQ(book->vouchers->Selection().Address(false, false), QStringLiteral("C8"));
    EXPECT_GE(fronts, 1);
}

TEST_F(VoucherWindows, VoucherTableSearchSelectsAndRaises) {
    book->vouchers->Cells(3, 1).Select();
    // With true the search goes through the amounts and finds the credit of 500 in G7; with false
    // it finds the summary in C7. A search without a hit leaves the selection where it was.
    vouchers::ui::searchVoucherTable(QStringLiteral("500"), true);
    EXPECT_EQ(book->vouchers->Selection().Address(false, false), QStringLiteral("G7"));
    vouchers::ui::searchVoucherTable(QStringLiteral("付"), false);
    EXPECT_EQ(book->vouchers->Selection().Address(false, false), QStringLiteral("C7"));
    EXPECT_TRUE(answers.messages().isEmpty());
    vouchers::ui::searchVoucherTable(QStringLiteral("没有"), false);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("无查找结果"));
    EXPECT_EQ(book->vouchers->Selection().Address(false, false), QStringLiteral("C7"));
    EXPECT_EQ(fronts, 3) << "both rules raise the sheet window, also without a hit";
}

TEST(ProgressWindow, TextsAndBar) {
    Form9800& p = ::ui::form<Form9800>();
    p.setCaption(QStringLiteral("  正在读入凭证数据......"));
    p.Label1->setText(QStringLiteral("  正在调入数据..."));
    p.setBar(2920);
    EXPECT_EQ(p.barWidth(), 2920);
    EXPECT_EQ(p.barTop(), 460);
    EXPECT_EQ(p.Label2->width(), ::ui::twips(2920));
    p.Unload();
    EXPECT_FALSE(::ui::isLoaded<Form9800>());
}

// The close box of a stoppable progress window asks its command to stop and stays until the
// command unloads it; a plain one goes at once.
TEST(ProgressWindow, CloseBoxAsksAStoppableCommandToStop) {
    for (const bool stoppable : {false, true}) {
        SCOPED_TRACE(stoppable);
        Form9800& p = ::ui::form<Form9800>();
        p.setStoppable(stoppable);
        p.Show(::ui::vbModeless);
        // close() returns whether the window accepted the request: a plain window does, a
        // stoppable one refuses and only notes the wish to stop.
        EXPECT_EQ(p.close(), !stoppable);
        EXPECT_EQ(p.stopAsked(), stoppable);
        // No event loop runs in the test, so the deferred deletion of a closed window has to be
        // delivered by hand before isLoaded can tell.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(::ui::isLoaded<Form9800>(), stoppable);
        // Only the stoppable window still exists here. The plain one has been deleted and p must
        // no longer be used.
        if (stoppable) p.Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(::ui::isLoaded<Form9800>());
    }
}

// Closing the progress window while the list is built stops the build: no list window, the
// main window back, the column widths of the account set untouched, nothing said.
TEST_F(VoucherWindows, ClosingTheProgressWindowStopsTheLoad) {
    layout::settings::setSetting(*book->wb, 80, 1500.0);
    QWidget panel;
    panel.setObjectName(QStringLiteral("Form9000"));
    panel.show();
    // heard where the load first takes the events in, as a click on the close box would be
    QTimer::singleShot(0, [] {
        if (::ui::isLoaded<Form9800>()) ::ui::form<Form9800>().close();
    });
    vouchers::ui::showVoucherList();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(::ui::isLoaded<Form9090>());
    EXPECT_FALSE(::ui::isLoaded<Form9800>());
    EXPECT_FALSE(panel.isHidden());
    EXPECT_EQ(mainShown, 1);
    EXPECT_EQ(layout::settings::setting(*book->wb, 80).asNumber(), 1500);
    // Setting 81 was never filled. A value here would mean that the stopped load had saved the
    // grid's widths on its way out.
    EXPECT_TRUE(layout::settings::setting(*book->wb, 81).isEmpty());
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
    // the next opening builds the list
    Form9090& f = list();
    EXPECT_FALSE(f.loadStopped());
    EXPECT_EQ(f.TreeView1->nodeCount(), 6);
}

TEST_F(VoucherWindows, UnloadKeepsTheColumnWidthsInC82ToC88) {
    Form9090& f = list();
    // Each column gets its own width, so a shift by one would show: column 1 with 1100 belongs in
    // C82, column 7 with 1700 in C88.
    for (int c = 1; c <= 7; ++c) f.MSFlexGrid1->setColWidth(c, 1000 + 100 * c);
    f.Unload();
    for (int i = 0; i < 7; ++i) {
        const sheet::CellValue v = layout::settings::setting(*book->wb, 80 + i);
        EXPECT_EQ(v.asNumber(), 1100 + 100 * i) << "C" << 82 + i;
    }
    EXPECT_EQ(mainShown, 1);
}

TEST_F(VoucherWindows, ViewerLayouts) {
    app::VoucherViewRequest& rq = app::state().viewer;
    rq.g_viewVoucherYear = 2023;
    rq.g_viewVoucherMonth = 5;
    rq.g_viewVoucherNo = QStringLiteral("记-1");
    vouchers::ui::showVoucherViewer();
    Form9110& v = ::ui::form<Form9110>();
    ::ui::FlexGrid* g = v.MSFlexGrid1;
    struct Case { bool maximised; double screen; int width, col1, col3, rowHeight; };
    // 19200: 17775 - 14415 = 3360 is not more than 3500, the widths stay.
    const Case cases[] = {{true, 28800, 27375, 6000, 5000, 450}, {false, 28800, 14415, 4000, 3600, 680},
                          {true, 19200, 17775, 4000, 3600, 450}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        v.applyLayout(c.maximised, c.screen, 15000);
        EXPECT_EQ(g->width(), ::ui::twips(c.width));
        EXPECT_EQ(g->ColWidth(1), c.col1);
        EXPECT_EQ(g->ColWidth(3), c.col3);
        // One pixel is 15 twips at 96 dpi, the most that rounding can shift a height.
        EXPECT_NEAR(g->RowHeight(1), c.rowHeight, 15) << "heights are kept in whole pixels";
        EXPECT_NEAR(g->RowHeight(0), 450, 15);
    }
}
