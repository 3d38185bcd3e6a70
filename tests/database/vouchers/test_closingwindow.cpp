// The closing window Form8015 on the sample account set (2025 January-March), with March's
// closing voucher 记-28 (结转本月损益) deleted: the period it offers and hands to the entry
// page, the run into the entry grid against the deleted voucher, the save that marks every
// line, a run with nothing to close, and the question before it opens over a modification.

#include "database/books/ui/edge.h"
#include "database/vouchers/lines.h"
#include "database/vouchers/query.h"
#include "database/vouchers/ui/entrypage.h"
#include "database/vouchers/ui/form8015.h"
#include "database/vouchers/ui/hooks.h"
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
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("未启用，直接使用第二个也可以。"));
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

} // namespace
