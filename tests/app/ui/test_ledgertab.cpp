// The 账簿 page's own controls on the panel: the search box, Enter, the blank box, the
// stretch of the list, the hover of the option labels and the labels that reach the ledgers.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "app/core/ledgerpage.h"
#include "app/fixtures.h"
#include "platform/ui/controls.h"
#include "app/ui/form9000.h"
#include "app_fixture.h"
#include "platform/sheet/model.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace zt::test;

namespace {

struct LedgerTab : AppWindowTest {
    QStringList searches, calls;
    QStringList built;

    void SetUp() override {
        AppWindowTest::SetUp();
        app::hooks().endProgram = [] {};
        app::panelHooks() = app::PanelHooks{};
        auto& h = app::panelHooks();
        h.ledgerPage = [this](app::LedgerPage& page) {
            calls << QStringLiteral("page");
            page.clearList();
            page.fillList({QStringLiteral("1001          库存现金"), QStringLiteral("1002          银行存款")});
            page.showPageControls();
        };
        h.buildLedger = [this](app::LedgerPage& page) { built << page.selectedLine(); };
        h.searchAccounts = [this](app::LedgerPage& page, const QString& text) {
            searches << text;
            page.clearList();
            if (text == QStringLiteral("1002")) page.fillList({QStringLiteral("1002          银行存款")});
        };
        h.switchUsedAccounts = [this](app::LedgerPage&) { calls << QStringLiteral("Label64"); };
        h.switchLedgerType = [this](app::LedgerPage&) { calls << QStringLiteral("Label52"); };
        h.yearDialog = [this](app::LedgerPage&) { calls << QStringLiteral("Label49"); };
        h.formatDialog = [this](app::LedgerPage&) { calls << QStringLiteral("Label50"); };
        h.exportLedgers = [this](app::LedgerPage&) { calls << QStringLiteral("Label69"); };
    }
    void TearDown() override {
        AppWindowTest::TearDown();
        app::panelHooks() = app::PanelHooks{};
    }
    Form9000& ledgerPage() {
        app::attachWorkbook(newAccountSet());
        Form9000& p = ui::form<Form9000>();
        p.Show();
        p.Label7_Click();
        answers.clear();
        return p;
    }
    static double twipsOf(int px) { return ui::toTwips(px); }
};

TEST_F(LedgerTab, SearchBoxAndEnter) {
    Form9000& p = ledgerPage();
    EXPECT_EQ(p.Text8->text(), QStringLiteral("在此搜索科目"));
    // The placeholder click empties the box, which searches for everything.
    p.Text8_Click();
    EXPECT_EQ(p.Text8->text(), QString());
    EXPECT_EQ(p.Text8->font().pointSize(), 9);
    EXPECT_EQ(p.Text8->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(searches, QStringList{QString()});
    // A click on typed text leaves it as it is.
    p.Text8->setText(QStringLiteral("1002"));
    p.Text8_Click();
    EXPECT_EQ(p.Text8->text(), QStringLiteral("1002"));
    EXPECT_EQ(searches.last(), QStringLiteral("1002"));
    struct Case {
        const char* name;
        QString text;
        int key;
        QStringList wantBuilt;
    };
    const Case cases[] = {
        {"Enter builds the first line found", QStringLiteral("1002"), 13, {QStringLiteral("1002          银行存款")}},
        {"another key builds nothing", QStringLiteral("1002"), 65, {}},
        {"Enter on an empty list builds nothing", QStringLiteral("9999"), 13, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        built.clear();
        p.Text8->setText(c.text);
        p.Text8_KeyDown(c.key, 0);
        EXPECT_EQ(built, c.wantBuilt);
    }
    // The return key of the box is Enter.
    built.clear();
    p.Text8->setText(QStringLiteral("1002"));
    QMetaObject::invokeMethod(p.Text8, "returnPressed");
    EXPECT_EQ(built.size(), 1);
}

TEST_F(LedgerTab, BlankBoxPassesTheClickToTheSearchBox) {
    Form9000& p = ledgerPage();
    p.activateWindow();
    QApplication::processEvents();
    if (!p.isActiveWindow()) GTEST_SKIP() << "no window activation on this platform";
    p.List1->setFocus();
    p.Text7_Click();
    EXPECT_EQ(QApplication::focusWidget(), p.Text8);
}

TEST_F(LedgerTab, LabelsReachTheLedgers) {
    Form9000& p = ledgerPage();
    calls.clear();
    for (ui::LinkLabel* l : {p.Label64, p.Label52, p.Label49, p.Label50, p.Label69}) {
        EXPECT_TRUE(l->isEnabled()) << l->objectName().toStdString();
        l->onClick();
    }
    EXPECT_EQ(calls, (QStringList{"Label64", "Label52", "Label49", "Label50", "Label69"}));
    EXPECT_FALSE(p.Label59->isEnabled()) << "the auxiliary-mode window is not there yet";
    EXPECT_EQ(p.Label64->toolTip(), QStringLiteral("点击后，以上窗口中科目在显示全部科目和只显示已使用科目间切换。"));
    EXPECT_EQ(p.Label69->text(), QStringLiteral("导出电子账本"));
    EXPECT_EQ(p.Label69->toolTip(), QStringLiteral("一键导出、打印所有明细账"));
    EXPECT_EQ(p.Label49->toolTip(), QStringLiteral("点击选择起止年度"));
    // Without the ledgers the labels stay disabled with the usual tip.
    app::panelHooks().exportLedgers = nullptr;
    p.Label7_Click();
    EXPECT_FALSE(p.Label69->isEnabled());
}

TEST_F(LedgerTab, HoverAndReset) {
    Form9000& p = ledgerPage();
    for (ui::LinkLabel* l : {p.Label49, p.Label50, p.Label52, p.Label59}) {
        SCOPED_TRACE(l->objectName().toStdString());
        l->onEnter();
        EXPECT_EQ(ui::foreColor(l), 0xFF0000);
        EXPECT_TRUE(l->font().bold());
        p.Form_MouseMove();
        EXPECT_EQ(ui::foreColor(l), 0);
        EXPECT_FALSE(l->font().bold());
    }
}

TEST_F(LedgerTab, StretchAndBack) {
    Form9000& p = ledgerPage();
    p.screenHeightTwips = 15000;
    p.move(p.x(), ui::twips(2000));
    const int topBefore = p.y();
    auto top = [](QWidget* w) { return ui::toTwips(w->y()); };
    const double label39 = top(p.Label39), label34 = top(p.Label34);
    p.Label39_Click();
    EXPECT_NEAR(twipsOf(p.height()), 4850 + 8150, 15);
    EXPECT_NEAR(twipsOf(p.List1->height()), 2760 + 8150, 15);
    EXPECT_EQ(p.y(), ui::twips(300));
    EXPECT_NEAR(top(p.Label39), label39 + 8070, 15);
    EXPECT_NEAR(top(p.Label64), label39 + 8070, 15);
    EXPECT_NEAR(top(p.Label69), label39 + 8070, 15);
    EXPECT_NEAR(top(p.Label34), label34 + 8150, 15);
    p.Label39_Click();
    EXPECT_EQ(p.height(), ui::twips(4850));
    EXPECT_EQ(p.List1->height(), ui::twips(2760));
    EXPECT_EQ(p.y(), topBefore);
    EXPECT_NEAR(top(p.Label39), 3880, 15);
    // Leaving the tab stretched: opening it again gives the plain page, and the next stretch
    // remembers the top the window has then.
    p.Label39_Click();
    p.Label2_Click();
    p.Label7_Click();
    EXPECT_EQ(p.height(), ui::twips(4850));
    EXPECT_EQ(p.List1->height(), ui::twips(2760));
    EXPECT_NEAR(top(p.Label39), 3820, 15);
    p.Label39_Click();
    p.Label39_Click();
    EXPECT_EQ(p.y(), ui::twips(300));
}

// The hint box shows its whole text: wrapped at the label's width it needs no more than the
// label's height, and the label stays inside the frame Line10-Line13 draws round it.
TEST_F(LedgerTab, HintFitsItsFrame) {
    Form9000& p = ledgerPage();
    p.showHint();
    QLabel* hint = p.Label79;
    ASSERT_TRUE(hint->isVisible());
    ASSERT_TRUE(hint->wordWrap());
    EXPECT_TRUE(hint->text().endsWith(QStringLiteral("然后点击列表中的科目查看账簿。")));
    EXPECT_LE(hint->heightForWidth(hint->width()), hint->height()) << hint->width() << "x" << hint->height();
    const QFontMetrics fm(hint->font());
    const QRect need = fm.boundingRect(QRect(0, 0, hint->contentsRect().width(), 10000), Qt::TextWordWrap, hint->text());
    EXPECT_LE(need.height(), hint->contentsRect().height());
    QRect frame;
    for (QFrame* line : p.ledgerLines) frame |= line->geometry();
    EXPECT_TRUE(frame.contains(hint->geometry())) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                                  << frame.height();
}

} // namespace

// Two account sets: the search typed for one is not left in the box when the page is laid out
// for the other, and a list filled anew opens at its top however far the last one was scrolled.
TEST_F(LedgerTab, SearchBoxAndListStartAfreshForAnotherSet) {
    Form9000& p = ledgerPage();
    sheet::Workbook* first = app::attachedWorkbook();
    sheet::Workbook* second = newAccountSet();
    first->Activate();
    p.Text8_Click();
    p.Text8->setText(QStringLiteral("1002"));
    ASSERT_EQ(p.List1->count(), 1);

    second->Activate();
    EXPECT_TRUE(p.followActiveAccountSet());
    EXPECT_EQ(app::attachedWorkbook(), second);
    EXPECT_EQ(p.Text8->text(), QStringLiteral("在此搜索科目"));
    EXPECT_EQ(p.List1->count(), 2) << "the whole list of the set in front, no search run on the old text";
    EXPECT_EQ(searches, (QStringList{QString(), QStringLiteral("1002")})) << "the click that clears the hint, the typing";
    // the same set again keeps what was typed
    p.Text8_Click();
    p.Text8->setText(QStringLiteral("1002"));
    p.Label7_Click();
    EXPECT_EQ(p.Text8->text(), QStringLiteral("1002"));

    QStringList many;
    for (int i = 0; i < 300; ++i) many << QStringLiteral("%1          科目%1").arg(1000 + i);
    p.clearList();
    p.fillList(many);
    QApplication::processEvents();
    p.List1->setCurrentRow(299);
    p.List1->scrollToBottom();
    QApplication::processEvents();
    ASSERT_GT(p.List1->verticalScrollBar()->value(), 0);
    p.clearList();
    p.fillList(many);
    QApplication::processEvents();
    EXPECT_EQ(p.List1->verticalScrollBar()->value(), 0);
    EXPECT_EQ(p.List1->currentRow(), -1);
}

// The panel keeps its width whatever asks it to widen (the income statement's item window
// once left it 733 pixels wide, the development buttons beyond its edge in sight).
TEST_F(LedgerTab, PanelKeepsItsWidth) {
    Form9000& p = ledgerPage();
    p.resize(ui::twips(11000), p.height());
    EXPECT_EQ(p.width(), ui::twips(9600));
    EXPECT_GT(p.Command28->x(), p.width());
    p.Label39_Click();
    EXPECT_EQ(p.width(), ui::twips(9600));
    p.Label39_Click();
    EXPECT_EQ(p.height(), ui::twips(4850));
}
