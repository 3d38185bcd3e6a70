// The closing window Form8015 on the sample account set (2025 January-March), with March's
// closing voucher 记-28 (结转本月损益) deleted: the period it offers and hands to the entry
// page, the run into the entry grid against the deleted voucher, the save that marks every
// line, a run with nothing to close, and the question before it opens over a modification.
// A typed period that is none is refused naming its box. With a January 2026 voucher added:
// December 2025 closed from typed boxes is dated and saved in December.

#include "database/books/ui/edge.h"
#include "database/vouchers/lines.h"
#include "database/vouchers/query.h"
#include "database/vouchers/save.h"
#include "database/vouchers/ui/entrypage.h"
#include "database/vouchers/ui/form8015.h"
#include "database/vouchers/ui/hooks.h"
#include "common/accountingsystem.h"
#include "entrywindow.h"
#include "fixture.h"
#include "platform/ui/flexgrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <map>

using namespace dbwindowtest;
using dbvouchersui::Form8015;
using dbvouchersui::VoucherEntryPage;

namespace {

struct ClosingWindowTest : dbvoucherstest::EntryWindowTest {
    std::vector<dbvouchers::StoredLine> deleted;
    void beforeOpening() override {
        {
            db::Connection c(mdb, store::accountSetRequirements());
            deleted = dbvouchers::readVoucher(c, {2025, 3, QStringLiteral("记-28")});
        }
        ASSERT_EQ(dbvouchers::deleteVoucher(mdb, {2025, 3, QStringLiteral("记-28")}), int(deleted.size()));
    }
    void SetUp() override {
        EntryWindowTest::SetUp();
        dbvouchersui::hooks().runBalances = [] { return dbbooks::runDbAccountBalances().report; };
    }
    Form8015& window() {
        Form8015& f = ui::form<Form8015>();
        if (!f.loaded()) f.load();
        return f;
    }
    QStringList items(const QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    }
    static qint64 cents(const QString& text) {
        const auto v = dbvouchers::cellNumber(text);
        return v ? qRound64(*v * 100) : 0;
    }
};

TEST_F(ClosingWindowTest, OpensOnTheLatestPeriodAndHandsItsLastDayOver) {
    Form8015& f = window();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("期末损益结转"));
    EXPECT_EQ(items(f.Combo1), QStringList{"2025"});
    EXPECT_EQ(items(f.Combo2), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(f.Combo2->currentText(), QStringLiteral("3"));
    EXPECT_EQ(page().Text4->text(), QStringLiteral("2025-3-31"));
    EXPECT_EQ(app::state().params.g_voucherWord, QStringLiteral("记-"));
    f.Option2->click();
    EXPECT_EQ(app::state().params.g_voucherWord, QStringLiteral("转-"));
    f.Combo2->setCurrentIndex(1);
    f.Combo2_Click();
    EXPECT_EQ(page().Text4->text(), QStringLiteral("2025-2-28"));
    f.Combo1_Click();
    EXPECT_EQ(page().Text4->text(), QStringLiteral("2025-02-28"));
    f.Command3_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("按钮2未启用，请使用下面的按钮“1、生成结转凭证”。"));
    // the message and the window's note name the buttons by the numbers of their captions:
    // button 2 stands above button 1, the one that closes
    EXPECT_TRUE(answers.lastMessage().contains(f.Command4->text().left(8)));
    EXPECT_LT(f.Command3->y(), f.Command4->y());
    // and the note is whole in its place
    EXPECT_TRUE(f.Label7->wordWrap());
    EXPECT_LE(f.Label7->heightForWidth(f.Label7->width()), f.Label7->height()) << f.Label7->width() << "x" << f.Label7->height();
    for (const QChar c : f.Label7->text()) {
        if (!c.isDigit()) continue;
        const QString number = QString(c) + QStringLiteral("、");
        EXPECT_TRUE(f.Command3->text().startsWith(number) || f.Command4->text().startsWith(number)) << QString(c).toStdString();
    }
}

TEST_F(ClosingWindowTest, RunMatchesTheDeletedVoucherAndSavesAsAClosing) {
    Form8015& f = window();
    f.Command4_Click();
    EXPECT_FALSE(ui::isLoaded<Form8015>());
    // per (code, item) the detail lines against the deleted voucher, 3103 netting to a credit
    std::map<std::pair<QString, QString>, qint64> written, expected;
    qint64 result = 0;
    int n = 0;
    for (int r = 1; r < grid().Rows() && !grid().TextMatrix(r, dbvouchers::ecCode).isEmpty(); ++r, ++n) {
        const QString code = grid().TextMatrix(r, dbvouchers::ecCode);
        const qint64 net = cents(grid().TextMatrix(r, dbvouchers::ecDebit)) - cents(grid().TextMatrix(r, dbvouchers::ecCredit));
        if (code == QStringLiteral("3103")) result += net;
        else written[{code, grid().TextMatrix(r, dbvouchers::ecItem)}] += net;
        EXPECT_EQ(grid().TextMatrix(r, 0), QString::number(r));
        EXPECT_FALSE(grid().TextMatrix(r, dbvouchers::ecName).isEmpty()) << code.toStdString();
    }
    EXPECT_EQ(grid().Rows(), n + 3);
    EXPECT_EQ(result, -1504482);
    for (const auto& l : deleted)
        if (l.code != QStringLiteral("3103"))
            expected[{l.code, l.item}] += (l.debit.value_or(common::Amount()) - l.credit.value_or(common::Amount())).cents();
    // the sample's lines of 560202, 560204 and 560209 name items; the deleted voucher closed them whole
    std::map<QString, qint64> byCode, expectedByCode;
    for (const auto& [k, v] : written) byCode[k.first] += v;
    for (const auto& [k, v] : expected) expectedByCode[k.first] += v;
    EXPECT_EQ(byCode, expectedByCode);
    EXPECT_EQ(byCode[QStringLiteral("560301")], 30175);
    EXPECT_GE(grid().ColWidth(dbvouchers::ecItem), 1500);
    EXPECT_EQ(page().Text4->text(), QStringLiteral("2025-3-31"));

    page().Command28_Click();
    db::Connection c(mdb, store::accountSetRequirements());
    const auto stored = dbvouchers::readVoucher(c, {2025, 3, QStringLiteral("记-28")});
    ASSERT_EQ(int(stored.size()), n);
    for (const auto& l : stored) EXPECT_EQ(l.profitClosing, 1) << l.line;

    // nothing left to close: the message, the grid as it was
    page().Text4->setText(QStringLiteral("2025-03-31"));
    grid().setTextMatrix(1, dbvouchers::ecSummary, QStringLiteral("未保存"));
    answers.clear();
    Form8015& again = window();
    again.Command4_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("提示： 未找到需要结转的损益科目余额，可能已经结转过或损益科目在结转前无余额。"));
    EXPECT_EQ(grid().TextMatrix(1, dbvouchers::ecSummary), QStringLiteral("未保存"));
    EXPECT_FALSE(ui::isLoaded<Form8015>());
}

// Another user closes March while the window's closing waits in the grid: 保存并新增 refuses
// naming that closing, the month stays closed once and the grid keeps its lines.
TEST_F(ClosingWindowTest, ASaveAfterAnotherClosingOfTheMonthIsRefused) {
    window().Command4_Click();
    ASSERT_FALSE(grid().TextMatrix(1, dbvouchers::ecCode).isEmpty());
    dbvouchers::VoucherDraft other = page().draft();
    other.number = QStringLiteral("29");
    other.closingBasis.reset();
    ASSERT_EQ(dbvouchers::saveVoucher(mdb, other, common::AccountingSystem::SmallEnterprise).message, QString());
    answers.clear();
    page().Command28_Click();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("2025年3月份记-29 号凭证"))) << answers.lastMessage().toStdString();
    EXPECT_FALSE(answers.lastMessage().contains(QStringLiteral("保存完成")));
    db::Connection c(mdb, store::accountSetRequirements());
    std::vector<dbvouchers::VoucherKey> march;
    for (const dbvouchers::VoucherKey& k : dbvouchers::storedClosings(c, 2025, 3))
        if (k.month == 3) march.push_back(k);
    EXPECT_EQ(march, (std::vector<dbvouchers::VoucherKey>{{2025, 3, QStringLiteral("记-29")}}));
    EXPECT_FALSE(grid().TextMatrix(1, dbvouchers::ecCode).isEmpty());
    // emptied and typed again by hand, the page saves as it always did
    page().Command53_Click();
    EXPECT_FALSE(page().draft().closingBasis);
}

TEST_F(ClosingWindowTest, AStaleStepFailureDoesNotEndTheRun) {
    app::state().flags.g_stepFailed = 1;
    window().Command4_Click();
    EXPECT_FALSE(grid().TextMatrix(1, dbvouchers::ecCode).isEmpty());
}

TEST_F(ClosingWindowTest, OpeningOverAModificationAsksFirst) {
    page().enterModifyMode(QStringLiteral("2025-03-15"), QStringLiteral("记-5"));
    int shown = 0;
    ui::setModalHook([&](ui::Form* f) {
        if (dynamic_cast<Form8015*>(f)) ++shown;
    });
    answers.pushMessage(ui::vbNo);
    dbvouchersui::showClosingWindow();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(answers.lastMessage(), dbvouchersui::kDiscardVoucherQuestion);
    EXPECT_EQ(dbwindow::state().g_voucherModifyMode, -1);
    EXPECT_EQ(page().Text4->text(), QStringLiteral("2025-03-15"));
    answers.pushMessage(ui::vbYes);
    dbvouchersui::showClosingWindow();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(dbwindow::state().g_voucherModifyMode, 0);
    EXPECT_EQ(page().Command28->text(), QStringLiteral("保存并新增"));
}

// January asked while February's closing stands (it moved what January's would move again):
// refused naming it before anything is computed, the window and the entry page as they were.
TEST_F(ClosingWindowTest, AMonthBeforeAStandingClosingIsRefusedNamingIt) {
    Form8015& f = window();
    f.Combo1->setEditText(QStringLiteral("2025"));
    f.Combo2->setEditText(QStringLiteral("1"));
    const QSize size = f.size();
    f.Command4_Click();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("2025 年 2 月已有损益结转凭证"))) << answers.lastMessage().toStdString();
    EXPECT_TRUE(ui::isLoaded<Form8015>());
    EXPECT_EQ(f.size(), size);
    EXPECT_EQ(grid().TextMatrix(1, dbvouchers::ecCode), QString());
}

// A typed year or month that is no period: the message names the box, the window stays as
// it was and the entry page keeps its date and grid.
TEST_F(ClosingWindowTest, ATypedPeriodThatIsNoneIsRefusedNamingItsBox) {
    struct Case {
        const char *year, *month, *message;
    } cases[] = {
        {"二〇二五", "3", "结转期间“年：”框中的“二〇二五”不是有效的年度：应为 1980 至 2101 之间的整数，请重新选择或输入后再生成结转凭证。"},
        {"1979", "3", "结转期间“年：”框中的“1979”不是有效的年度：应为 1980 至 2101 之间的整数，请重新选择或输入后再生成结转凭证。"},
        {"2025", "13", "结转期间“月：”框中的“13”不是有效的月份：应为 1 至 12 之间的整数，请重新选择或输入后再生成结转凭证。"},
        {"2025", "3月", "结转期间“月：”框中的“3月”不是有效的月份：应为 1 至 12 之间的整数，请重新选择或输入后再生成结转凭证。"},
        {"2025", "", "结转期间“月：”框中的“”不是有效的月份：应为 1 至 12 之间的整数，请重新选择或输入后再生成结转凭证。"},
    };
    Form8015& f = window();
    grid().setTextMatrix(1, dbvouchers::ecSummary, QStringLiteral("未保存"));
    const QSize size = f.size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        answers.clear();
        f.Combo1->setEditText(QString::fromUtf8(c.year));
        f.Combo2->setEditText(QString::fromUtf8(c.month));
        f.Command4_Click();
        EXPECT_EQ(answers.lastMessage(), QString::fromUtf8(c.message));
        EXPECT_TRUE(ui::isLoaded<Form8015>());
        EXPECT_EQ(f.size(), size);
        EXPECT_FALSE(f.Line3->isVisible());
        EXPECT_EQ(page().Text4->text(), QStringLiteral("2025-3-31"));
        EXPECT_EQ(grid().TextMatrix(1, dbvouchers::ecSummary), QStringLiteral("未保存"));
        EXPECT_EQ(grid().TextMatrix(1, dbvouchers::ecCode), QString());
    }
}

// The vouchers reach into the next year: 1,000.00 of sales in January 2026, with December
// 2025 not closed.
struct ClosingIntoTheNewYearTest : ClosingWindowTest {
    void beforeOpening() override {
        ClosingWindowTest::beforeOpening();
        dbvouchers::VoucherDraft jan;
        jan.date = QStringLiteral("2026-01-15");
        jan.number = QStringLiteral("1");
        jan.rows = {dbvoucherstest::row(QStringLiteral("收货款"), QStringLiteral("1001"), QStringLiteral("库存现金"), QStringLiteral("1,000.00")),
                    dbvoucherstest::row(QStringLiteral("收货款"), QStringLiteral("5001"), QStringLiteral("主营业务收入"), QString(),
                                        QStringLiteral("1,000.00")),
                    {}};
        ASSERT_EQ(dbvouchers::saveVoucher(mdb, jan, common::AccountingSystem::SmallEnterprise).message, QString());
    }
    // The grid's debit of an account, in cents.
    qint64 debitOf(const QString& code) {
        for (int r = 1; r < grid().Rows(); ++r)
            if (grid().TextMatrix(r, dbvouchers::ecCode) == code) return cents(grid().TextMatrix(r, dbvouchers::ecDebit));
        return -1;
    }
};

// The run dates the voucher by the period it closes, however the boxes got their texts.
TEST_F(ClosingIntoTheNewYearTest, TheRunHandsOverThePeriodItCloses) {
    struct Case {
        const char* name;
        bool clickFirst;   // 2025 and 3 chosen from the lists before 12 is typed
    };
    for (const Case& c : {Case{"typed over the opening's January 2026", false}, Case{"typed over a chosen March 2025", true}}) {
        SCOPED_TRACE(c.name);
        Form8015& f = window();
        EXPECT_EQ(page().Text4->text(), QStringLiteral("2026-1-31"));
        if (c.clickFirst) {
            f.Combo1->setCurrentIndex(f.Combo1->findText(QStringLiteral("2025")));
            f.Combo1_Click();
            f.Combo2->setCurrentIndex(f.Combo2->findText(QStringLiteral("3")));
            f.Combo2_Click();
            EXPECT_EQ(page().Text4->text(), QStringLiteral("2025-3-31"));
        }
        f.Combo1->setEditText(QStringLiteral("2025"));
        f.Combo2->setEditText(QStringLiteral("12"));
        f.Command4_Click();
        EXPECT_FALSE(ui::isLoaded<Form8015>());
        // December 2025's sales, not January 2026's
        EXPECT_EQ(debitOf(QStringLiteral("5001")), 18500000);
        EXPECT_EQ(grid().TextMatrix(1, dbvouchers::ecSummary), QStringLiteral("12月份损益结转"));
        EXPECT_EQ(page().Text4->text(), QStringLiteral("2025-12-31"));
        EXPECT_EQ(page().Text12->text(), QStringLiteral("1"));
        page().Command53_Click();
    }
    // saved, it is December's closing; January 2026 keeps its one voucher
    Form8015& f = window();
    f.Combo1->setEditText(QStringLiteral("2025"));
    f.Combo2->setEditText(QStringLiteral("12"));
    f.Command4_Click();
    page().Command28_Click();
    db::Connection c(mdb, store::accountSetRequirements());
    const auto december = dbvouchers::readVoucher(c, {2025, 12, QStringLiteral("记-1")});
    ASSERT_FALSE(december.empty());
    for (const auto& l : december) EXPECT_EQ(l.profitClosing, 1) << l.line;
    EXPECT_TRUE(dbvouchers::readVoucher(c, {2026, 1, QStringLiteral("记-2")}).empty());
    EXPECT_EQ(dbvouchers::readVoucher(c, {2026, 1, QStringLiteral("记-1")}).size(), 2u);
}

} // namespace
