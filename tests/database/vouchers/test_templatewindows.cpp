// The template window Form8048 and the dialog Form8052 on page 1 of the sample account set:
// the summary page's input area and its writes through the row data, the double click into
// the entry grid, the template preview and write (with the question before a voucher is
// overwritten), and the save of a typed and of a listed voucher.

#include "database/vouchers/templates.h"
#include "database/vouchers/ui/entrypage.h"
#include "database/vouchers/ui/form8048.h"
#include "database/vouchers/ui/form8052.h"
#include "database/vouchers/ui/hooks.h"
#include "entrywindow.h"
#include "database/window/pages.h"
#include "fixture.h"
#include "platform/ui/flexgrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace dbwindowtest;
using dbvouchersui::Form8048;
using dbvouchersui::Form8052;
using dbvouchersui::VoucherEntryPage;

namespace {

// Adds to the entry window fixture a handler for modal forms and helpers that work on the lists
// and the grid. A test sets modal before the step that opens a dialog, because the handler does
// its work while that dialog is being shown.
struct TemplateWindowTest : dbvoucherstest::EntryWindowTest {
    std::function<void(ui::Form*)> modal;
    void SetUp() override {
        EntryWindowTest::SetUp();
        // The hook looks up modal at each call instead of keeping a copy, so a test can change the
        // handler halfway. The check is needed because calling an empty std::function throws.
        ui::setModalHook([this](ui::Form* f) {
            if (modal) modal(f);
        });
    }
    // Loads the form only if it is not loaded. The form closes itself after writing into the grid,
    // so a test has to call this again before it goes on using the window.
    Form8048& window() {
        Form8048& f = ui::form<Form8048>();
        if (!f.loaded()) f.load();
        return f;
    }
    // Selects the first item with exactly this text. A missing item is recorded as a failure, but
    // the test carries on with the selection unchanged, so later failures may only follow from
    // this one.
    void choose(QListWidget* list, const QString& text) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == text) {
                list->setCurrentRow(i);
                return;
            }
        ADD_FAILURE() << "no item " << text.toStdString();
    }
    QStringList items(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    // Sets all five cells of the row. A credit left out is written as an empty text, so nothing
    // from an earlier filling stays behind.
    void typeRow(int r, const QString& summary, const QString& code, const QString& name, const QString& debit,
                 const QString& credit = QString()) {
        grid().setTextMatrix(r, dbvouchers::ecSummary, summary);
        grid().setTextMatrix(r, dbvouchers::ecCode, code);
        grid().setTextMatrix(r, dbvouchers::ecName, name);
        grid().setTextMatrix(r, dbvouchers::ecDebit, debit);
        grid().setTextMatrix(r, dbvouchers::ecCredit, credit);
    }
};

TEST_F(TemplateWindowTest, SummaryPageAddModifyTwiceAndDeleteAwkwardTexts) {
    db::Connection(mdb).execute(QStringLiteral("DELETE FROM 常用摘要表"));
    Form8048& f = window();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("摘要模板、凭证模板"));
    EXPECT_FALSE(f.inputOpen());
    // Taken before the input area opens, because the checks below compare the window with its
    // closed state.
    const double height = f.twipsHeight(), top = f.Top();
    f.Command1_Click();
    EXPECT_TRUE(f.inputOpen());
    // Opening the area makes the window 1800 twips higher and moves it up by 1000. The margin of
    // 30 twips is two pixels at 96 dpi and absorbs the rounding to whole pixels.
    EXPECT_NEAR(f.twipsHeight(), height + 1800, 30);
    EXPECT_NEAR(f.Top(), top - 1000, 30);
    EXPECT_EQ(f.Command4->text(), QStringLiteral("保存增加"));
    struct Add {
        const char* number;
        const char* text;
    };
    // The area stays open after a save, so all three summaries are added without pressing Command1
    // again. The number 12abc ends up as 012 in the list.
    for (const Add& a : {Add{"5", "提现"}, Add{"12abc", "三个   空格"}, Add{"3", "带\"引号"}}) {
        f.Text1->setText(QString::fromUtf8(a.number));
        f.Text2->setText(QString::fromUtf8(a.text));
        f.Command4_Click();
    }
    f.Text1->setText(QStringLiteral("5.5"));
    f.Command4_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("异常提示：序号录入超范围，请重新录入1-999之间的数值。"));
    EXPECT_EQ(items(f.List1), (QStringList{"003   带\"引号", "005   提现", "012   三个   空格"}));

    // (5, 提现) to (7, 取现), then a second 保存修改 replaces what the first wrote
    f.Command1_Click();   // closes the area
    choose(f.List1, QStringLiteral("005   提现"));
    f.Command2_Click();
    EXPECT_EQ(f.Command4->text(), QStringLiteral("保存修改"));
    // The field gets the plain number, not the padded 005 of the list item.
    EXPECT_EQ(f.Text1->text(), QStringLiteral("5"));
    f.Text1->setText(QStringLiteral("7"));
    f.Text2->setText(QStringLiteral("取现"));
    f.Command4_Click();
    f.Text2->setText(QStringLiteral("取现金"));
    // The form has to remember the pair it wrote last: this save replaces (7, 取现). If it still
    // looked for (5, 提现), the row 取现 would stay in the list.
    f.Command4_Click();
    EXPECT_EQ(items(f.List1), (QStringList{"003   带\"引号", "007   取现金", "012   三个   空格"}));

    // a text with three blanks modified, one with a quote deleted
    f.Command2_Click();   // closes the area
    choose(f.List1, QStringLiteral("012   三个   空格"));
    f.Command2_Click();
    // The number and the text of an item are also separated by three blanks, so splitting the
    // item's text at the blanks would damage this summary. It has to arrive whole in the field.
    EXPECT_EQ(f.Text2->text(), QStringLiteral("三个   空格"));
    f.Text2->setText(QStringLiteral("三个空格"));
    f.Command4_Click();
    choose(f.List1, QStringLiteral("003   带\"引号"));
    // The answer is queued before the click because the question is asked and answered while
    // Command3_Click runs.
    answers.pushMessage(ui::vbYes);
    f.Command3_Click();
    // The area was still open from the modification; deleting closes it.
    EXPECT_FALSE(f.inputOpen());
    EXPECT_EQ(items(f.List1), (QStringList{"007   取现金", "012   三个空格"}));
}

TEST_F(TemplateWindowTest, DoubleClickWritesTheSummaryWithItsVariablesIntoLineOne) {
    dbvouchers::addSummary(mdb, {1, QStringLiteral("计提（x-1）月份工资")});
    // The variable is replaced by the date in this field, so it must be set before the double
    // click: January 2024 gives 上年12月份.
    page().Text4->setText(QStringLiteral("2024-01-20"));
    grid().setTextMatrix(1, dbvouchers::ecCode, QStringLiteral("1001"));
    // Row 0 is the heading. With the current row there, the summary must still go to row 1 and
    // leave the heading alone.
    grid().setRow(0);
    Form8048& f = window();
    choose(f.List1, QStringLiteral("001   计提（x-1）月份工资"));
    f.List1_DblClick();
    EXPECT_EQ(grid().TextMatrix(1, dbvouchers::ecSummary), QStringLiteral("计提上年12月份工资"));
    // Only the summary cell is written; the code typed before stays.
    EXPECT_EQ(grid().TextMatrix(1, dbvouchers::ecCode), QStringLiteral("1001"));
    EXPECT_FALSE(ui::isLoaded<Form8048>());
}

TEST_F(TemplateWindowTest, PreviewAndWriteTemplates) {
    std::vector<dbvouchers::TemplateLine> eight;
    for (int i = 1; i <= 8; ++i)
        eight.push_back({QStringLiteral("行%1（x）月份").arg(i), "1001", "库存现金", i == 1 ? std::optional(common::Amount::fromCents(150000)) : std::nullopt,
                         i == 2 ? std::optional(common::Amount()) : std::nullopt});
    std::vector<dbvouchers::TemplateLine> twelve = eight;
    twelve.insert(twelve.end(), eight.begin(), eight.begin() + 4);
    dbvouchers::saveTemplate(mdb, 801, QStringLiteral("八行"), eight, true);
    dbvouchers::saveTemplate(mdb, 802, QStringLiteral("两行"), {eight[0], eight[1]}, false);
    dbvouchers::saveTemplate(mdb, 803, QStringLiteral("三行"), {eight[0], eight[1], eight[2]}, true);
    dbvouchers::saveTemplate(mdb, 804, QStringLiteral("十二行"), twelve, true);

    Form8048& f = window();
    f.SSTab1->setCurrentIndex(1);
    EXPECT_NEAR(f.twipsWidth(), 16415, 30);
    choose(f.List3, QStringLiteral("801   八行"));
    f.List3_Click();
    ui::FlexGrid& preview = *f.MSFlexGrid87;
    // The row count includes the heading: eight lines and one heading make 9.
    EXPECT_EQ(preview.Rows(), 9);
    EXPECT_EQ(preview.TextMatrix(1, 1), QStringLiteral("行1（x）月份"));   // shown unreplaced
    EXPECT_EQ(preview.TextMatrix(1, 4), QStringLiteral("1,500.00"));
    EXPECT_EQ(preview.TextMatrix(2, 5), QStringLiteral("0.00"));
    choose(f.List3, QStringLiteral("802   两行"));
    f.List3_Click();
    // Two lines would need only 3 rows, but the preview keeps 7, the heading and six lines. The
    // rows left over must not show lines of the template chosen before.
    EXPECT_EQ(preview.Rows(), 7);
    EXPECT_EQ(preview.TextMatrix(1, 4), QString());   // saved without amounts
    EXPECT_EQ(preview.TextMatrix(3, 1), QString());

    // three lines into the grid of 11 rows, over amounts typed before
    page().Text4->setText(QStringLiteral("2025-03-31"));
    // Ten filled lines under the heading, more than the three lines of the template, so that
    // leftovers would show in rows 4 to 10.
    grid().setRows(11);
    for (int r = 1; r <= 10; ++r) typeRow(r, QStringLiteral("旧"), "1002", "银行存款", "9.00");
    // Marks the typed rows as needing no saving, so the write below can go through without a
    // question; no answer is queued for one.
    page().markVoucherClean();
    choose(f.List3, QStringLiteral("803   三行"));
    f.pingzhengmubanxieru();
    EXPECT_FALSE(ui::isLoaded<Form8048>());
    EXPECT_EQ(grid().Rows(), 11);
    EXPECT_EQ(grid().TextMatrix(1, dbvouchers::ecSummary), QStringLiteral("行13月份"));
    EXPECT_EQ(grid().TextMatrix(1, dbvouchers::ecDebit), QStringLiteral("1,500.00"));
    EXPECT_EQ(grid().TextMatrix(2, dbvouchers::ecCredit), QStringLiteral("0.00"));
    // The row held a debit of 9.00 before. A template line without a debit must clear it, or the
    // old amount would end up beside the new credit.
    EXPECT_EQ(grid().TextMatrix(2, dbvouchers::ecDebit), QString());
    for (int r = 4; r <= 10; ++r) EXPECT_EQ(grid().TextMatrix(r, dbvouchers::ecSummary), QString()) << r;

    // twelve lines while a voucher is under modification: asked first; 否 changes nothing
    page().enterModifyMode(QStringLiteral("2025-03-31"), QStringLiteral("记-1"));
    // The write before closed the form, so it is loaded afresh and the page and the template have
    // to be chosen again.
    Form8048& g = window();
    g.SSTab1->setCurrentIndex(1);
    choose(g.List3, QStringLiteral("804   十二行"));
    answers.clear();
    answers.pushMessage(ui::vbNo);
    g.pingzhengmubanxieru();
    EXPECT_EQ(answers.lastMessage(), dbvouchersui::kDiscardVoucherQuestion);
    // -1 stands for a voucher under modification. After 否 the mode, the grid and the form are as
    // they were, so the same call can be repeated below.
    EXPECT_EQ(dbwindow::state().g_voucherModifyMode, -1);
    EXPECT_EQ(grid().Rows(), 11);
    answers.pushMessage(ui::vbYes);
    g.pingzhengmubanxieru();
    // Twelve lines and the heading: the grid grows from 11 to 13 rows. Answering yes also ends the
    // modification, as the mode and the button text show.
    EXPECT_EQ(grid().Rows(), 13);
    EXPECT_EQ(dbwindow::state().g_voucherModifyMode, 0);
    EXPECT_EQ(page().Command28->text(), QStringLiteral("保存并新增"));
}

TEST_F(TemplateWindowTest, SaveATypedAndAListedVoucher) {
    // a typed voucher: three complete lines and a fourth with a summary only
    typeRow(1, QStringLiteral("收到货款"), "1002", "银行存款", "1,500.00");
    typeRow(2, QStringLiteral("收到货款"), "1122", "应收账款【某客户】", "", "1,000.00");
    typeRow(3, QStringLiteral("收到货款"), "5001", "主营业务收入", "", "500.00");
    grid().setTextMatrix(4, dbvouchers::ecSummary, QStringLiteral("只有摘要"));
    Form8048& f = window();
    f.SSTab1->setCurrentIndex(1);
    const int listed = f.List3->count();
    int opened = 0;
    // Runs inside Command6_Click while the dialog is shown. The dialog stays open after each
    // refusal, so the handler can fill in one missing entry after another. Other modal forms are
    // passed over.
    modal = [&](ui::Form* w) {
        auto* d = dynamic_cast<Form8052*>(w);
        if (!d) return;
        ++opened;
        EXPECT_EQ(d->Command1->text(), QStringLiteral("确 定"));
        EXPECT_FALSE(d->Label5->isVisibleTo(d));
        EXPECT_EQ(d->Text2->text(), QStringLiteral("收到货款"));
        d->Command1_Click();
        EXPECT_EQ(answers.lastMessage(), QStringLiteral("请选择凭证模板序号"));
        d->Combo1->setCurrentIndex(d->Combo1->findText(QStringLiteral("900")));
        d->Text2->setText(QStringLiteral("货款"));
        d->Command1_Click();
        EXPECT_EQ(answers.lastMessage(), QStringLiteral("请先选择是否保存金额信息在凭证模板中"));
        // Option2 saves without amounts, which the check of the stored lines below confirms;
        // Option1, used further down, keeps them.
        d->Option2->setChecked(true);
        d->Command1_Click();
    };
    f.Command6_Click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("添加到凭证模板完成"));
    EXPECT_FALSE(ui::isLoaded<Form8052>());
    EXPECT_EQ(f.List3->count(), listed + 1);
    const auto lines = dbvouchers::templateLines(mdb, 900);
    // The fourth row, with only a summary, is left out without a message, since only the first two
    // rows are required to be complete.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].name, QStringLiteral("应收账款"));
    for (const auto& l : lines) EXPECT_FALSE(l.debit || l.credit);
    EXPECT_EQ(grid().TextMatrix(2, dbvouchers::ecName), QStringLiteral("应收账款【某客户】"));   // the grid as it was

    // the first two rows are checked before the dialog opens
    grid().setTextMatrix(2, dbvouchers::ecName, QString());
    f.Command6_Click();
    // The count still stands at 1: the refusal came before a second dialog was opened.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("异常提示：当前凭证录入界面数据录入不全，第二行科目名称列未录入。"));

    // a listed voucher, by its date text and number; the name proposed is its first summary
    modal = [&](ui::Form* w) {
        auto* d = dynamic_cast<Form8052*>(w);
        if (!d) return;
        EXPECT_EQ(d->Command1->text(), QStringLiteral("保存到凭证模板"));
        EXPECT_EQ(d->Text2->text(), QStringLiteral("提取备用金"));
        // The combo box offers the free numbers from the lowest up, and 1 is not taken in this
        // account set.
        EXPECT_EQ(d->Combo1->itemText(0), QStringLiteral("1"));
        d->Combo1->setCurrentIndex(d->Combo1->findText(QStringLiteral("901")));
        d->Option1->setChecked(true);
        d->Command1_Click();
    };
    // The handler set above does its work within this call, so the template is already stored when
    // the next line reads it.
    dbvouchersui::showSaveAsTemplate({dbwindow::kVoucherQueryPage, QStringLiteral("2025-01-02"), QStringLiteral("记-1")});
    const auto listedLines = dbvouchers::templateLines(mdb, 901);
    ASSERT_EQ(listedLines.size(), 2u);
    EXPECT_TRUE(listedLines[0].debit || listedLines[0].credit);
    // The viewer's month follows from the date text 2025-01-02 that was passed in.
    EXPECT_EQ(app::state().viewer.g_viewVoucherMonth, 1);
}

} // namespace
