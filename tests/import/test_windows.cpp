// The import windows offscreen: Form9032's links, widening and closing, Form9033's texts,
// and Form9038's boxes, options, 刷新, 开始导入 on an attached account set and closing.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "import/ui/form9032.h"
#include "import/ui/form9038.h"
#include "platform/sheet/model.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/twips.h"
#include "templates/generator.h"
#include "sheetlayout/layout.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace importui;

namespace {

// Counts the panel's comebacks while a test runs.
struct PanelWatch {
    int shown = 0;
    // Initialised before the constructor body runs, so it holds the hook as it stood before the
    // counter replaced it; the destructor puts that one back.
    std::function<void()> before = app::hooks().showMainWindow;
    // The hook captures this, so the watch must stay in place, neither copied nor moved, until its
    // destructor runs.
    PanelWatch() { app::hooks().showMainWindow = [this] { ++shown; }; }
    ~PanelWatch() { app::hooks().showMainWindow = before; }
};

// A blank small-enterprise set attached as the program attaches it, with a balance table.
struct Attached {
    sheet::Application& app = app::spreadsheetApplication();
    // Built from app, which therefore has to stay declared above it: members are initialised in
    // declaration order.
    sheet::Workbook* wb = tpl::buildAccountSet(app, 0);
    Attached() {
        sheet::Worksheet* ws = wb->addSheet(QStringLiteral("余额表"), nullptr, wb->Sheets(wb->SheetCount()));
        const QList<QStringList> rows = {{"1001", "库存现金", "借", "100"}, {"1002", "银行存款", "贷", "40"}, {"100201", "工行", "借", "10"}};
        // Row 1 is left free, so the three accounts land in A2:D4; the import test enters these
        // rows as 2 and 4.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 4; ++c) ws->Cells(r + 2, c + 1).setValue(rows[r][c]);
        // Leaves 余额表 as the active sheet before attaching; the refresh test expects its name in
        // Label4.
        ws->Activate();
        app::attachWorkbook(wb);
        app::AttachSpreadsheet();
    }
    ~Attached() {
        // The global link is cleared before the workbook closes, so it never points at a closed
        // one. The isOpen check covers a test that has already closed the workbook.
        app::state().link.g_workbook = nullptr;
        if (app::isOpen(app, wb)) wb->Close(false);
    }
};

} // namespace

TEST(ImportWindow, ClosingBringsThePanelBackButNotOnTheWayToTheBalanceWindow) {
    PanelWatch panel;
    showImportWindow();
    Form9032& f = ui::form<Form9032>();
    EXPECT_EQ(f.Caption(), QStringLiteral("从其他财务软件导入数据  （将本软件作为一个通用看账软件）"));
    // (the offscreen screen may be narrower than the window: only growth is checked)
    const int before = f.width();
    f.Label13_Click();
    EXPECT_GE(f.width(), before);
    EXPECT_GE(ui::toTwips(f.Label14->y()), 10000);
    // the full import's buttons wait for their commands
    for (QPushButton* b : {f.Command1, f.Command2, f.Command3, f.Command5}) {
        EXPECT_FALSE(b->isEnabled()) << qPrintable(b->objectName());
        EXPECT_EQ(b->toolTip(), app::kNotAvailableTip);
    }
    EXPECT_TRUE(f.Label9->text().startsWith(QStringLiteral("本功能一直在完善")));
    f.Unload();
    EXPECT_EQ(panel.shown, 1);

    showImportWindow();
    // The count is cumulative: it stays at 1 while Form9032 gives way to Form9038, and reaches 2
    // when Form9038 itself is unloaded.
    ui::form<Form9032>().Command4_Click();
    EXPECT_FALSE(ui::isLoaded<Form9032>());
    EXPECT_TRUE(ui::isLoaded<Form9038>());
    EXPECT_EQ(panel.shown, 1);
    ui::form<Form9038>().Unload();
    EXPECT_EQ(panel.shown, 2);
}

// Before the user starts, the window says that 开始导入 takes both staging sheets (a journal
// alone stops at the balance table's first message), in a place no other control covers.
TEST(ImportWindow, SaysBeforeTheStartThatBothTablesAreNeeded) {
    showImportWindow();
    Form9032& f = ui::form<Form9032>();
    QLabel* note = nullptr;
    // Finds the note by the three names it must mention, not by a member, so it may be reworded or
    // moved to another label as long as those names remain.
    for (QLabel* l : f.findChildren<QLabel*>()) {
        const QString t = l->text();
        if (t.contains(QStringLiteral("开始导入")) && t.contains(QStringLiteral("余额表导入用")) && t.contains(QStringLiteral("序时账导入用"))) note = l;
    }
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisibleTo(&f));
    EXPECT_LT(note->y(), f.Command1->y());
    // Direct children share the form's coordinates, so their rectangles can be compared with that
    // of a note placed straight on the form; hidden controls are passed over.
    for (QWidget* w : f.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != note && w->isVisibleTo(&f)) {
            EXPECT_FALSE(w->geometry().intersects(note->geometry())) << qPrintable(w->objectName());
        }
    f.Unload();
}

TEST(ImportWindow, NotesInOrder) {
    ui::form<Form9032>().Label2_Click();
    Form9033& notes = ui::form<Form9033>();
    // Fatal on a mismatch, because first() and last() below need a list that isn't empty.
    ASSERT_EQ(notes.labels.size(), 18);
    EXPECT_EQ(notes.labels.first()->text(), QStringLiteral("一、功能说明及使用场景：  "));
    EXPECT_EQ(notes.labels.last()->text(), QStringLiteral("   源数据科目级次非 4-2-2-2-2-2 设置的，暂不能正确处理，需要用户自行整理。"));
    notes.Unload();
    ui::form<Form9032>().Unload();
}

TEST(BalanceWindow, OpensWithBoxesUnchosenAndKeepsTextsAcrossOptions) {
    PanelWatch panel;
    Form9038& f = ui::form<Form9038>();
    EXPECT_EQ(f.Label4->text(), QStringLiteral("自以下文件导入："));
    // The prompt 下拉选择 is not one of the 13 entries: index 0 is column A and index 12 column M, so
    // an index is the column number less one.
    for (QComboBox* c : {f.Combo1, f.Combo2, f.Combo3, f.Combo4, f.Combo5, f.Combo6}) {
        EXPECT_EQ(c->currentText(), QStringLiteral("下拉选择"));
        ASSERT_EQ(c->count(), 13);
        EXPECT_EQ(c->itemText(0), QStringLiteral("A 列"));
        EXPECT_EQ(c->itemText(12), QStringLiteral("M 列"));
    }
    for (QComboBox* c : {f.Combo3, f.Combo4, f.Combo5, f.Combo6}) EXPECT_FALSE(c->isEnabled());
    EXPECT_FALSE(f.Option1->isChecked());
    EXPECT_FALSE(f.Option2->isChecked());
    // click() emits clicked as a user's press would, which setChecked() does not, so handlers tied
    // to either signal run.
    f.Option1->click();
    EXPECT_TRUE(f.Combo3->isEnabled());
    f.Combo3->setCurrentIndex(2);
    f.Combo4->setCurrentIndex(3);
    f.Option2->click();
    EXPECT_FALSE(f.Combo3->isEnabled());
    EXPECT_TRUE(f.Combo6->isEnabled());
    // Index 2 chosen under Option1 still reads C 列 after the switch: the box is disabled, not
    // reset.
    EXPECT_EQ(f.Combo3->currentText(), QStringLiteral("C 列"));
    // only the chosen option's pair is read
    const import::BalanceSheetBoxes b = f.boxes();
    EXPECT_EQ(b.option, 2);
    f.Unload();
    EXPECT_EQ(panel.shown, 1);
}

TEST(BalanceWindow, RefreshTakesTheSheetAndStartImportsIt) {
    PanelWatch panel;
    Attached set;
    ui::ScriptedAnswerer answers;
    Form9038& f = ui::form<Form9038>();
    // no sheet taken yet: refused, nothing asked
    f.Combo1->setCurrentIndex(0);
    // Indexes 0 and 1 pick columns A and B, the codes and names of 余额表. These choices are made
    // before 刷新 and are not entered again, so the later import relies on them surviving it.
    f.Combo2->setCurrentIndex(1);
    f.Text1->setText(QStringLiteral("2"));
    f.Text2->setText(QStringLiteral("4"));
    f.Command2_Click();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("刷新"))) << qPrintable(answers.lastMessage());
    f.Command1_Click();
    EXPECT_EQ(f.Label4->text(), QStringLiteral("自当前文件中的以下工作表导入： 余额表"));
    f.Option2->click();
    // Index 2 is column C with 借 or 贷, index 3 column D with the amount, the pair that Option2
    // enables.
    f.Combo5->setCurrentIndex(2);
    f.Combo6->setCurrentIndex(3);
    // Drops the earlier refusal, so that first() below is the overwrite question; the Yes must be
    // queued before the click, since the question is answered while Command2_Click runs.
    answers.clear();
    answers.pushMessage(ui::vbYes);
    f.Command2_Click();
    const QStringList shown = answers.messages();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().contains(QStringLiteral("覆盖当前打开的excel账套数据文件中的 科目设置表")));
    EXPECT_EQ(shown.last(), QStringLiteral("导入完成"));
    EXPECT_EQ(app::state().flags.g_importRunning, 0);
    // The six-digit code 100201 lies one level below 1002, so key 6 gives level 2.
    EXPECT_EQ(app::state().params.g_dicLevelNumber.value(6), 2);
    sheet::Worksheet& chart = *set.wb->Sheets(layout::kChartSheet);
    // The chart's accounts start at row 3, so row 4 is 1002, whose 贷 with 40 becomes a credit
    // opening, and row 5 is 100201 at level 2.
    EXPECT_EQ(chart.Cells(4, layout::ccOpenCredit).Value().asNumber(), 40);
    EXPECT_EQ(chart.Cells(5, layout::ccLevel).Value().asNumber(), 2);
    // the sheet deleted after 刷新: refused by name
    set.wb->Sheets(QStringLiteral("余额表"))->Delete();
    answers.clear();
    answers.pushMessage(ui::vbYes);
    f.Command2_Click();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("找不到工作表“余额表”"))) << qPrintable(answers.lastMessage());
    // A refused import must also bring the running flag back to 0, just as a finished one does.
    EXPECT_EQ(app::state().flags.g_importRunning, 0);
    f.Unload();
}
