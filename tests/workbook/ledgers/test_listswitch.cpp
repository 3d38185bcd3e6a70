// The ledger tab's list switch (all/used), the account search and the type label, through a
// stand-in page.

#include "standin_page.h"
#include "fixture.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/ledgerpage.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/ledgers/accounts.h"
#include "workbook/ledgers/ui/handlers.h"

namespace ledgertest {
namespace {

using zt::test::num;
using zt::test::txt;
using L = app::LedgerPage::OptionLabel;
namespace S = layout::settings;

using Page = StandInPage;

// Keeps what stands before the first space, so "140501    ≡    纸AB" gives "140501" and the tests
// compare accounts without tying themselves to the rest of the line. A line without a space comes
// back whole.
QStringList codes(const QStringList& lines) {
    QStringList out;
    for (const QString& l : lines) out << l.section(QLatin1Char(' '), 0, 0);
    return out;
}

class ListSwitch : public LedgerTest {
protected:
    // Fills the chart with three parents and one child under each. The levels go to column 2 by a
    // row counter of their own that starts at row 3, so they line up with the accounts only if the
    // book has no other accounts yet.
    void chart(LedgerBook& b) {
        const std::tuple<const char*, int, const char*> rows[] = {
            {"1122", 1, "应收账款"}, {"112201", 2, "甲公司"}, {"1405", 1, "库存商品"}, {"140501", 2, "纸AB"},
            {"6602", 1, "管理费用"}, {"660201", 2, "办公费ab"}};
        int r = 3;
        for (const auto& [code, level, name] : rows) {
            b.account(Account(QString::fromUtf8(code), QString::fromUtf8(name)));
            b.chartCell(r++, 2, num(level));
        }
        // Row 6 is the fourth account, 140501, as 1122 stands on row 3. The search test expects
        // the ≡ in this account's line.
        b.chartCell(6, 11, txt(QStringLiteral("是")));
    }
};

// The codes in the order chart() writes them; change both together, since the lists are compared
// in order.
const QStringList kAll = {"1122", "112201", "1405", "140501", "6602", "660201"};

TEST_F(ListSwitch, TwoSwitchesRestoreModeSettingAndMarks) {
    struct Case {
        const char* name;
        bool usedFirst;   // the mode (and C38) before the switches
        // The list after the first switch. The second switch must bring the other mode's list.
        QStringList afterOne;
    };
    const Case cases[] = {
        {"from all accounts", false, {"1405", "140501"}},
        {"from used accounts", true, kAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run in one test body, so the application state of the first would otherwise
        // carry over into the second.
        zt::test::resetAll();
        LedgerBook b;
        chart(b);
        // One voucher on the child is enough to make its parent 1405 count as used too.
        b.voucher(2024, 1, 1, QStringLiteral("140501"), 1, 0);
        // Switched off means an empty cell, not 0, so the setting is written only for the used
        // mode; the checks below expect an empty text likewise.
        if (c.usedFirst) S::setSetting(*b.wb, S::UsedAccountsOnly, 1.0);
        app::AttachSpreadsheet();
        app::state().ledger.g_usedAccountsOnly = c.usedFirst ? 1 : 0;
        Page page;
        // A leftover line that the switch has to replace; codes() would turn it into "a".
        page.list = {QStringLiteral("a search result")};
        ledgersui::switchUsedAccounts(app::state(), page);
        EXPECT_EQ(codes(page.list), c.afterOne);
        EXPECT_EQ(app::state().ledger.g_usedAccountsOnly, c.usedFirst ? 0 : 1);
        EXPECT_EQ(page.captions[L::UsedMarks], ledgers::usedMarks(!c.usedFirst));
        EXPECT_EQ(S::settingText(*b.wb, S::UsedAccountsOnly), c.usedFirst ? QString() : QStringLiteral("1"));
        ledgersui::switchUsedAccounts(app::state(), page);
        EXPECT_EQ(codes(page.list), (c.usedFirst ? QStringList{"1405", "140501"} : kAll));
        EXPECT_EQ(app::state().ledger.g_usedAccountsOnly, c.usedFirst ? 1 : 0);
        EXPECT_EQ(page.captions[L::UsedMarks], ledgers::usedMarks(c.usedFirst));
        EXPECT_EQ(S::settingText(*b.wb, S::UsedAccountsOnly), c.usedFirst ? QStringLiteral("1") : QString());
    }
}

TEST_F(ListSwitch, VoucherScanEndsSilentlyAtACodeThatIsNoNumber) {
    LedgerBook b;
    chart(b);
    b.voucher(2024, 1, 1, QStringLiteral("660201"), 1, 0);
    // The scan ends at this code. 660201 before it still counts, together with its parent 6602,
    // while 140501 after it does not, though the chart has it.
    b.voucher(2024, 1, 1, QStringLiteral("1001A"), 1, 0);
    b.voucher(2024, 1, 1, QStringLiteral("140501"), 1, 0);
    app::AttachSpreadsheet();
    ui::ScriptedAnswerer answers;
    Page page;
    ledgersui::switchUsedAccounts(app::state(), page);
    EXPECT_EQ(codes(page.list), (QStringList{"6602", "660201"}));
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(ListSwitch, WithoutTheSettingsSheetNothingSwitches) {
    LedgerBook b;
    chart(b);
    app::AttachSpreadsheet();
    // Removed only after attaching, so that the switch is the step that misses the sheet.
    b.wb->deleteSheet(b.wb->findSheet(QStringLiteral("账套基础信息表")));
    ui::ScriptedAnswerer answers;
    answers.pushMessage(ui::vbOK);
    Page page;
    // The list and the caption are filled beforehand so that a page left alone can be told from
    // one that was emptied or rewritten.
    page.list = {QStringLiteral("kept")};
    page.captions[L::UsedMarks] = ledgers::usedMarks(false);
    ledgersui::switchUsedAccounts(app::state(), page);
    EXPECT_EQ(app::state().ledger.g_usedAccountsOnly, 0);
    EXPECT_EQ(page.captions[L::UsedMarks], ledgers::usedMarks(false));
    EXPECT_EQ(page.list, QStringList{QStringLiteral("kept")});
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("账套基础信息表"))) << answers.lastMessage().toStdString();
}

TEST_F(ListSwitch, SearchByCodeOrNameCaseSensitive) {
    struct Case {
        const char* text;
        QStringList want;
    };
    const Case cases[] = {
        {"", kAll},
        {"14", {"1405", "140501"}},
        {"01", {"112201", "140501", "660201"}},
        {"甲", {"112201"}},
        {"AB", {"140501"}},
        {"ab", {"660201"}},
        {"没有", {}},
    };
    LedgerBook b;
    chart(b);
    // The only voucher is on 6602, so a search limited to used accounts would miss most of the
    // expected results.
    b.voucher(2024, 1, 1, QStringLiteral("6602"), 1, 0);
    S::setSetting(*b.wb, S::UsedAccountsOnly, 1.0);
    app::AttachSpreadsheet();
    app::state().ledger.g_usedAccountsOnly = 1;   // the search ignores the mode
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Page page;
        // Must be gone after each search, even the one that finds nothing.
        page.list = {QStringLiteral("old")};
        ledgersui::searchAccounts(app::state(), page, QString::fromUtf8(c.text));
        EXPECT_EQ(codes(page.list), c.want);
    }
    Page page;
    ledgersui::searchAccounts(app::state(), page, QStringLiteral("纸"));
    EXPECT_EQ(page.list, QStringList{QStringLiteral("140501    ≡    纸AB")});
    EXPECT_EQ(S::settingText(*b.wb, S::UsedAccountsOnly), QStringLiteral("1"));
    // The comprehensive auxiliary mode finds items, without the quantity mark.
    b.item(QStringLiteral("101"), 1, QStringLiteral("客户甲"));
    // Does not contain 甲, so it must stay out of the result. The account 甲公司 does contain it and
    // must stay out as well, because this mode searches items instead of accounts.
    b.item(QStringLiteral("201"), 1, QStringLiteral("供应商"));
    app::state().ledger.g_auxMode = 3;
    ledgersui::searchAccounts(app::state(), page, QStringLiteral("甲"));
    EXPECT_EQ(page.list, QStringList{QStringLiteral("101          客户甲")});
}

TEST_F(ListSwitch, TypeLabel) {
    struct Case {
        const char* name;
        int type, format, shownAux;
        int wantType, wantFormat, wantAux;
        // True only where the items were listed before the switch (auxiliary mode 3); in the other
        // cases the line set on the page has to survive.
        bool refilled;
        const char* wantC35;
    };
    const Case cases[] = {
        {"明细账 to 总账 forces 三栏式", 1, 2, 1, 2, 1, 1, false, "1"},
        {"with the items listed the accounts come back", 1, 1, 3, 2, 1, 1, true, "1"},
        {"one item's mode leaves the list", 1, 4, 2, 2, 1, 1, false, "1"},
        {"总账 back to 明细账 changes nothing else", 2, 1, 1, 1, 1, 1, false, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::test::resetAll();
        LedgerBook b;
        chart(b);
        // Starts at 3, a value no switch here writes, so "1" proves that the setting was written
        // and "3" that it was left alone.
        S::setSetting(*b.wb, S::LedgerFormat, 3.0);
        app::AttachSpreadsheet();
        app::LedgerRequest& o = app::state().ledger;
        o.g_shownLedgerType = c.type;
        o.g_ledgerFormat = o.g_shownLedgerFormat = c.format;
        o.g_auxMode = o.g_shownAuxMode = c.shownAux;
        Page page;
        page.list = {QStringLiteral("101          客户甲")};
        ledgersui::switchLedgerType(app::state(), page);
        EXPECT_EQ(o.g_shownLedgerType, c.wantType);
        EXPECT_EQ(o.g_ledgerFormat, c.wantFormat);
        // Coming from type 2 the auxiliary mode must be what it was before; coming from type 1 it
        // must be wantAux, for example 3 becomes 1.
        EXPECT_EQ(o.g_auxMode, c.wantAux == 1 && c.type == 2 ? c.shownAux : c.wantAux);
        EXPECT_EQ(page.captions[L::Type], c.wantType == 2 ? QStringLiteral("类型： 总账") : QStringLiteral("类型： 明细账"));
        // The switch back from type 2 leaves format and auxiliary mode as they are, so their
        // captions are checked only when coming from type 1.
        if (c.type == 1) {
            EXPECT_EQ(page.captions[L::Format], QStringLiteral("格式： 三栏式"));
            EXPECT_EQ(page.captions[L::AuxMode], QStringLiteral("辅助核算： 无"));
        }
        EXPECT_EQ(S::settingText(*b.wb, S::LedgerFormat), QString::fromUtf8(c.wantC35));
        EXPECT_EQ(codes(page.list), c.refilled ? kAll : QStringList{"101"});
    }
}

} // namespace
} // namespace ledgertest
