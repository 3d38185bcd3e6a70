// The panel's 凭证表搜索 strip: each trigger hands the search its own match rule.

#include "app/core/hooks.h"
#include "platform/ui/controls.h"
#include "app/ui/form9000.h"
#include "app_fixture.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace zt::test;

// Swaps the search hook for a recorder and fires the label, then Enter, on the same text, so the
// recorded calls differ only in their flag.
TEST_F(AppWindowTest, SearchStripPassesTheRuleOfEachTrigger) {
    app::panelHooks() = app::PanelHooks{};
    std::vector<std::pair<QString, bool>> calls;
    app::panelHooks().searchVoucherTable = [&calls](const QString& key, bool numberRule) { calls.push_back({key, numberRule}); };
    Form9000& p = ui::form<Form9000>();
    p.Show();
    p.Label2_Click();
    p.Text6->setText(QStringLiteral("12"));
    ASSERT_TRUE(p.Label78->onClick);
    p.Label78->onClick();
    QTest::keyClick(p.Text6, Qt::Key_Return);
    p.Text6->clear();
    QTest::keyClick(p.Text6, Qt::Key_Return);   // an empty box searches nothing
    // Two calls from three triggers show that the empty box added none; stopping here also keeps
    // the indexing below in range.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(QStringLiteral("12"), true)) << "Label78: numbers match numbers";
    EXPECT_EQ(calls[1], std::make_pair(QStringLiteral("12"), false)) << "Enter: the text rule";
    // The recorder refers to the local vector, so the shared hook must not outlive it.
    app::panelHooks() = app::PanelHooks{};
}
