// The closing window (period and voucher word, the checks before a closing, the jump to a
// month) and the depreciation window, offscreen on small account sets and on the sample.

#include "treebook.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/twips.h"
#include "platform/vb/vb.h"
#include "workbook/balances/hooks.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/vouchers/entry.h"
#include "workbook/vouchers/ui/closinghooks.h"
#include "workbook/vouchers/ui/form9028.h"
#include "workbook/vouchers/ui/form9902.h"
#include "workbook/vouchers/ui/entryshow.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using vouchers::ui::Form9028;
using vouchers::ui::Form9902;

namespace {

// Drives the two windows through their own click handlers and reads the result back from widgets,
// sheet cells and app state. SetUp builds a small account set, attaches it and puts counters into
// the hooks; a test then opens a window, sets its boxes or options and calls a handler directly.
// Message boxes are answered from a script, so a reply has to be queued before the click that asks
// for it. The derived fixture swaps the small set for the sample workbook and keeps the counters
// and the scripted answers. Windows, hooks and app state are shared by the whole process, so each
// TearDown clears them for the next test.
class PeriodEndWindows : public ::testing::Test {
protected:
    void SetUp() override {
        app::resetState();
        book = std::make_unique<treetest::TreeBook>(&app::spreadsheetApplication());
        treetest::TreeBook& b = *book;
        struct L { const char* date; const char* no; };
        const L lines[] = {{"2024-11-03", "记-1"}, {"2025-02-03", "记-1"}, {"2025-02-10", "记-2"}, {"2025-02-10", "记-2"},
                           {"2025-02-11", "记-3"}, {"2025-02-12", "记-4"}, {"2025-02-13", "记-5"}, {"2025-03-01", "记-1"},
                           {"2026-02-01", "记-1"}};
        // Rows 1 and 2 are title and header, so the nine lines fill rows 3 to 11: November 2024 in
        // row 3, February 2025 in rows 4 to 9, March 2025 in row 10, February 2026 in row 11. The
        // expected rows of the month jump rest on this order.
        int r = 3;
        for (const L& l : lines) b.line(r++, QString::fromUtf8(l.date), QString::fromUtf8(l.no), 1001, 1);
        // The lines are written before the workbook is attached, so whatever attaching reads from
        // the sheet finds them in place.
        app::attachWorkbook(b.wb);
        app::AttachSpreadsheet();
        // The hooks capture this fixture, so they must be emptied before it is destroyed.
        app::hooks().showMainWindow = [this] { ++mainShown; };
        app::hooks().bringSpreadsheetToFront = [this] { ++fronts; };
        vouchers::periodEndHooks().showFloatingButton = [this] { ++floating; };
    }
    // The order matters: unloading a window still calls hooks and may look at the workbook, so
    // windows go first, then the hooks, then the workbook, and the app state last.
    void TearDown() override {
        ::ui::unloadAll();
        app::hooks() = app::Hooks();
        vouchers::periodEndHooks() = {};
        book.reset();
        app::resetState();
    }
    // The reference is good until the window is unloaded; after Unload a test has to call this
    // again.
    Form9902& closingWindow() {
        vouchers::ui::showPeriodEndClosing();
        return ::ui::form<Form9902>();
    }
    static QStringList items(const QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    }
    std::unique_ptr<treetest::TreeBook> book;
    ::ui::ScriptedAnswerer answers;
    // Raised by the hooks set in SetUp. The sample fixture hooks fronts and floating but leaves
    // mainShown at 0.
    int mainShown = 0, fronts = 0, floating = 0;
};

TEST_F(PeriodEndWindows, ClosingWindowPeriodAndWord) {
    // An empty setting falls back to 记-, and a bare 记 stays without its dash in pzzx though both
    // show the same caption. Another word such as 收- is shown as it stands, after one blank.
    struct Case {
        const char* c20;
        const char* word;
        const char* caption;
    } const cases[] = {{"", "记-", " 记 - XX"}, {"记", "记", " 记 - XX"}, {"收-", "收-", " 收-"}};
    for (const Case& c : cases) {
        // Set before the window opens, because the word and the caption are expected right after
        // opening. The Unload ending each pass lets the next one start from its own setting.
        layout::settings::setSetting(*book->wb, layout::settings::VoucherWord, QString::fromUtf8(c.c20));
        Form9902& f = closingWindow();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("期末损益结转"));
        EXPECT_EQ(f.pzzx, QString::fromUtf8(c.word));
        EXPECT_EQ(f.Option1->text(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(f.Option1->isChecked());
        f.Option2_Click();
        EXPECT_EQ(f.pzzx, QStringLiteral("转-"));
        f.Option1_Click();
        EXPECT_EQ(f.pzzx, QString::fromUtf8(c.word)) << "the configured word comes back";
        f.Unload();
    }
    Form9902& f = closingWindow();
    // The years run without a gap from the first voucher year to the last. The preselected period
    // is that of the last line, 2026-02-01, so the month is 2 although November also occurs.
    EXPECT_EQ(items(f.Combo1), (QStringList{"2024", "2025", "2026"}));
    EXPECT_EQ(f.Combo1->currentText(), QStringLiteral("2026"));
    EXPECT_EQ(f.Combo2->count(), 12);
    EXPECT_EQ(f.Combo2->currentText(), QStringLiteral("2"));
    EXPECT_EQ(f.Command3->text(), QStringLiteral("2、生成结转凭证（只按明细科目结转不区分辅助核算项目）"));
    // Positions are given in twips; at 96 dpi a pixel is 15 twips, which makes this point 48 by
    // 128 pixels.
    EXPECT_EQ(f.Command3->pos(), QPoint(::ui::twips(720), ::ui::twips(1920)));
    EXPECT_GE(f.Label8->x(), ::ui::twips(8760) - 1) << "the notes lie beyond the client area";
    EXPECT_GT(f.Label8->x(), f.width());
    // closing the window brings the panel back and ends a batch
    app::state().flags.g_batchCheck = -1;
    // The windows closed in the loop may already have raised the counter, so the difference is
    // checked and not the total.
    const int shownBefore = mainShown;
    f.Unload();
    EXPECT_EQ(mainShown, shownBefore + 1);
    EXPECT_EQ(app::state().flags.g_batchCheck, 0);
}

TEST_F(PeriodEndWindows, PeriodPromptShowsYearAndMonthBeforeTheirBoxes) {
    // the prompt's blanks place 年 and 月 in front of the two boxes; 月 is drawn between them,
    // not hidden under the year box
    Form9902& f = closingWindow();
    ASSERT_EQ(f.Label10->text(), QStringLiteral("  请选择要结转损益的会计期间：   年：              月："));
    const QImage shot = f.grab().toImage();
    // Counts dark pixels (grey below 128) in the label's rows, from column x1 to x2 inclusive,
    // clipped to the picture. Widget coordinates serve as pixel positions, which holds at a device
    // pixel ratio of 1.
    auto ink = [&](int x1, int x2) {
        int n = 0;
        for (int x = std::max(0, x1); x <= x2 && x < shot.width(); ++x)
            for (int y = f.Label10->y(); y < f.Label10->y() + f.Label10->height(); ++y) n += qGray(shot.pixel(x, y)) < 128;
        return n;
    };
    // QRect::right() is the last column inside the box, so +2 starts one pixel clear of its edge:
    // a box at x 100 and 50 wide ends at 149 and counting begins at 151. The limits are lower
    // bounds, since the exact count depends on the font.
    EXPECT_GE(ink(f.Combo1->geometry().right() + 2, f.Combo2->x() - 1), 25) << "月： shows between the boxes";
    EXPECT_GE(ink(f.Label10->x(), f.Combo1->x() - 1), 200) << "the prompt and 年： show before the year box";
    EXPECT_LE(f.Combo2->geometry().right(), f.width());
}

TEST_F(PeriodEndWindows, ClosingWindowWithoutYears) {
    app::state().link.g_firstVoucherYear = 2027;   // a first year after the last: no items, the text set
    app::state().link.g_lastVoucherYear = 2026;
    // Taken straight from form(), so the window loads with the two years just set. Counting from
    // 2027 up to 2026 adds no item, yet an editable box can still carry the text 2026.
    Form9902& g = ::ui::form<Form9902>();
    EXPECT_EQ(g.Combo1->count(), 0);
    EXPECT_EQ(g.Combo1->currentText(), QStringLiteral("2026"));
}

TEST_F(PeriodEndWindows, ChecksBeforeClosing) {
    QStringList steps;
    int batchDuring = 0;
    // Stands in for the real checks and reads Label7 straight after each progress call, which
    // proves the text is on the window while the checks still run and not just at the end.
    vouchers::periodEndHooks().runClosingChecks = [&](const std::function<void(const QString&)>& progress) {
        batchDuring = app::state().flags.g_batchCheck;
        for (const char* t : {"  正在进行科目设置表格式修复...", "  正在进科目设置表数据检查...", "  正在进行运行环境检查..."}) {
            progress(QString::fromUtf8(t));
            steps << ::ui::form<Form9902>().Label7->text();
        }
    };
    Form9902& f = closingWindow();
    // The button is disabled and another sheet activated first, so the later expectations can hold
    // only if the click itself enabled the button and went back to the voucher sheet.
    f.Command3->setEnabled(false);
    book->chart->Activate();
    f.Command1_Click();
    EXPECT_EQ(steps, (QStringList{"  正在进行科目设置表格式修复...", "  正在进科目设置表数据检查...", "  正在进行运行环境检查..."}));
    EXPECT_EQ(batchDuring, -1);
    EXPECT_EQ(app::state().flags.g_batchCheck, 0);
    EXPECT_TRUE(f.Command3->isEnabled());
    EXPECT_EQ(book->wb->ActiveSheet(), book->vouchers);
    EXPECT_EQ(f.Label7->text(), QStringLiteral("  完成数据检查。"));
    // 3720 twips are 248 pixels at 96 dpi; the tolerance of 15 allows one pixel of rounding.
    EXPECT_NEAR(::ui::toTwips(f.height()), 3720, 15);

    // Without the checks in this build the user is told so; nothing else happens.
    vouchers::periodEndHooks().runClosingChecks = nullptr;
    // Drops earlier messages so that the count of one belongs to this click alone.
    answers.clear();
    f.Command1_Click();
    EXPECT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(app::state().flags.g_batchCheck, 0);
}

TEST_F(PeriodEndWindows, JumpToTheChosenMonth) {
    Form9902& f = closingWindow();
    // The cases run in order on one window. The last expects row 2 because the case before it left
    // the selection there, so reordering them changes the expected rows.
    struct Case {
        const char* year;
        const char* month;
        int row;
    } const cases[] = {
        {"2025", "2", 9},    // February 2025's last line, not 2026's
        {"2024", "11", 3},   // in rows 3-6
        {"2025", "5", 2},    // no line: the header's 摘要 cell
        {"2025", "x", 2},    // no number: nothing happens (the last selection stays)
    };
    for (const Case& c : cases) {
        // Typed as text and not picked from the list, which is how a month such as x can get in.
        f.Combo1->setEditText(QString::fromUtf8(c.year));
        f.Combo2->setEditText(QString::fromUtf8(c.month));
        f.Command2_Click();
        EXPECT_EQ(book->vouchers->Selection().Row(), c.row) << c.year << '-' << c.month;
        EXPECT_EQ(book->vouchers->Selection().Column(), 3);
        // Checked after every case, so events must be on again also where no line was found or the
        // month was no number.
        EXPECT_TRUE(app::spreadsheetApplication().EnableEvents);
    }
    EXPECT_TRUE(answers.messages().isEmpty());
}

// The closing and depreciation windows on the sample account set.
class SampleWindows : public PeriodEndWindows {
protected:
    // Replaces the base SetUp without calling it, so book stays null here and tests use wb. If the
    // sample is not found, the fatal assertion ends SetUp and the test body is not run, but
    // TearDown still is.
    void SetUp() override {
        app::resetState();
        const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        wb = app::spreadsheetApplication().Open(path);
        app::attachWorkbook(wb);
        app::AttachSpreadsheet();
        vouchers::registerProcedures(app::spreadsheetApplication(), {}, vouchers::ui::entryShow());
        app::hooks().bringSpreadsheetToFront = [this] { ++fronts; };
        vouchers::periodEndHooks().showFloatingButton = [this] { ++floating; };
    }
    void TearDown() override {
        ::ui::unloadAll();
        // The loop closes the first workbook each time because the collection shrinks and the rest
        // move up.
        sheet::Application& a = app::spreadsheetApplication();
        while (a.WorkbooksCount() > 0) a.Workbooks(1)->Close(false);
        app::hooks() = app::Hooks();
        vouchers::periodEndHooks() = {};
        app::resetState();
    }
    // Not owned here: the application holds the workbook until TearDown closes it.
    sheet::Workbook* wb = nullptr;
};

TEST_F(SampleWindows, ClosingWindowWritesMarchsVoucher) {
    sheet::Worksheet* ws = wb->Sheets(layout::kVoucherSheet);
    // Guards the fixed row numbers below: if the sample changes and 记-28 no longer starts in row
    // 255, the test stops before deleting the wrong rows.
    ASSERT_EQ(ws->Cells(255, 2).Text(), QStringLiteral("记-28"));
    // Removes rows 255 to 271, leaving 记-27 in row 254 as the last voucher before the new one.
    ws->deleteRows(255, 17);   // March's closing voucher
    vouchers::periodEndHooks().draw = [] { return 99; };
    vouchers::ui::showPeriodEndClosing();
    Form9902& f = ::ui::form<Form9902>();
    EXPECT_EQ(f.Combo1->currentText(), QStringLiteral("2025"));
    EXPECT_EQ(f.Combo2->currentText(), QStringLiteral("3"));
    f.Option2->setChecked(true);
    f.Command3_Click();
    // Each voucher word has its own numbering: March already reaches 记-27, but its first 转 voucher
    // gets number 1.
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("自动结转损益完成，凭证号为：2025 年 3 月份 转-1 号。"));
    EXPECT_EQ(f.pzzx, QStringLiteral("转-"));
    EXPECT_EQ(ws->Cells(255, 2).Text(), QStringLiteral("转-1"));
    EXPECT_EQ(ws->Cells(254, 2).Text(), QStringLiteral("记-27"));
    EXPECT_EQ(f.Label7->text(), QStringLiteral("  完成损益结转。"));
    // 6480 twips are 432 pixels at 96 dpi, with two pixels of tolerance.
    EXPECT_NEAR(f.line3End(), 6480, 30);
    EXPECT_TRUE(f.Line3->isVisible());
    EXPECT_NEAR(::ui::toTwips(f.width()), 7380, 15);
}

// March holds its depreciation voucher (记-23): the window asks, naming it, and books a second
// on 是 only.
TEST_F(SampleWindows, BooksTheVoucherAndShowsTheFloatingButton) {
    vouchers::ui::showDepreciationWindow();
    Form9028& f = ::ui::form<Form9028>();
    EXPECT_EQ(f.Label1->text(), QStringLiteral("1、请确认折旧计提期间为：  2025 年 3 月份。 "));
    EXPECT_EQ(f.Label4->text(), QStringLiteral("   如要修改生成凭证的期间请关闭本窗体退出，在Excel文件中修改固定资产表的报表日期后重新执行。"));
    EXPECT_EQ(app::state().params.g_voucherWord, QStringLiteral("记-"));
    f.Option2->setChecked(true);
    sheet::Worksheet* vouchersSheet = wb->Sheets(layout::kVoucherSheet);
    // Taken before the first click, so that an unchanged row count shows the answer 否 wrote
    // nothing.
    const int used = vouchersSheet->UsedRange().RowsCount();
    answers.pushMessage(::ui::vbNo);
    f.Command1_Click();
    ASSERT_FALSE(answers.shown().empty());
    EXPECT_TRUE(answers.shown().back().text.contains(QStringLiteral("2025 年 3 月已有折旧计提凭证 记-23"))) << answers.lastMessage().toStdString();
    EXPECT_TRUE(::ui::isLoaded<Form9028>()) << "nothing booked on 否";
    EXPECT_EQ(vouchersSheet->UsedRange().RowsCount(), used);
    answers.pushMessage(::ui::vbYes);
    // This run unloads the window, so f must not be used afterwards; what follows is read from app
    // state and the sheet.
    f.Command1_Click();
    EXPECT_FALSE(::ui::isLoaded<Form9028>()) << "unloaded after a run";
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("计提折旧完成，凭证号为：2025 年 3 月份 转-1 号。"));
    EXPECT_EQ(app::state().params.g_voucherWord, QStringLiteral("转-"));
    EXPECT_GE(floating, 1);
    sheet::Worksheet* ws = wb->Sheets(layout::kVoucherSheet);
    // The selection is left on the new voucher, so its row leads to the number without knowing
    // where the voucher was written.
    EXPECT_EQ(ws->Cells(ws->Selection().Row(), 2).Text(), QStringLiteral("转-1"));
}

// A refusal brings the window back whole, its button and choices in sight for another try.
TEST_F(SampleWindows, ARefusalBringsTheWindowBackWhole) {
    sheet::Worksheet* assets = wb->Sheets(layout::kFixedAssetSheet);
    assets->Unprotect(layout::kFixedAssetPassword);
    // Row 2, column 12 holds the report date the window takes its period from. The sheet has to be
    // unprotected for the write, and the date must be in place before the window opens.
    assets->Cells(2, 12).setDate(vb::DateSerial(2025, 5, 31));   // no vouchers in May
    vouchers::ui::showDepreciationWindow();
    Form9028& f = ::ui::form<Form9028>();
    EXPECT_EQ(f.Label1->text(), QStringLiteral("1、请确认折旧计提期间为：  2025 年 5 月份。 "));
    const QRect before = f.geometry(), label = f.Label1->geometry();
    // what the window looks like while the refusal is told
    struct Watching : ::ui::ScriptedAnswerer {
        // Runs before the message is answered, while the click handler is still busy, which is the
        // one moment the waiting text and the reduced height can be seen.
        std::function<void()> seen;
        int message(const QString& text, int flags, const QString& title) override {
            if (seen) seen();
            return ScriptedAnswerer::message(text, flags, title);
        }
    } watching;
    QString during;
    int heightDuring = 0;
    watching.seen = [&] {
        during = f.Label1->text();
        heightDuring = f.height();
    };
    f.Command1_Click();
    ASSERT_TRUE(::ui::isLoaded<Form9028>());
    EXPECT_TRUE(watching.lastMessage().contains(QStringLiteral("2025 年 5 月"))) << watching.messages().join("|").toStdString();
    EXPECT_EQ(during, QStringLiteral("       计算中，请等待..."));
    // 1385 twips are about 92.3 pixels, so the height cannot match exactly and gets one pixel of
    // tolerance.
    EXPECT_NEAR(::ui::toTwips(heightDuring), 1385, 15);
    EXPECT_EQ(f.Label1->text(), QStringLiteral("1、请确认折旧计提期间为：  2025 年 5 月份。 "));
    EXPECT_EQ(f.geometry(), before);
    EXPECT_EQ(f.Label1->geometry(), label);
    EXPECT_TRUE(f.rect().contains(f.Command1->geometry())) << "the button in sight again";
    // One showing comes from the refused run, and the Unload below adds the second.
    EXPECT_EQ(floating, 1);
    f.Unload();
    EXPECT_EQ(floating, 2) << "closing shows the floating button";
}

TEST_F(SampleWindows, GoToTheReportDate) {
    vouchers::ui::showDepreciationWindow();
    ::ui::form<Form9028>().Label7_Click();
    // The handler unloads its own window, so the form is fetched afresh for the call and no
    // reference to it is kept.
    EXPECT_FALSE(::ui::isLoaded<Form9028>());
    sheet::Worksheet* assets = wb->Sheets(layout::kFixedAssetSheet);
    EXPECT_EQ(wb->ActiveSheet(), assets);
    EXPECT_EQ(assets->Selection().Row(), 2);
    EXPECT_EQ(assets->Selection().Column(), 12);
    EXPECT_EQ(fronts, 1);
}

} // namespace
