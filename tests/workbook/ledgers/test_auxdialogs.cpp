// The auxiliary-mode dialog and the item picker offscreen, driven through a stand-in page.

#include "standin_page.h"
#include "fixture.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/ledgerpage.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/twips.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/ledgers/output.h"
#include "workbook/ledgers/ui/form9400.h"
#include "workbook/ledgers/ui/form9410.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace ledgertest {
namespace {

using zt::test::txt;
using L = app::LedgerPage::OptionLabel;
namespace S = layout::settings;
using ledgersui::Form9400;
using ledgersui::Form9410;

// Fixes the place where a dialog opens, in twips and whatever label is asked about, so that
// ModeDialogApplies can compare the form's position with a known pair.
class Page : public StandInPage {
public:
    QPoint dialogPlace(OptionLabel) const override { return QPoint(4510, 2880); }
};

QStringList lines(QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}

// Account rows as the page lists them: code, ten blanks, name. The tests that expect the list
// narrowed to used accounts look for the first of them alone.
const QString kAccounts[] = {QStringLiteral("1002          银行存款"), QStringLiteral("1221          其他应收款")};

// Gives each test a book with two accounts, one voucher line and five items, attached as the open
// spreadsheet. The items cover what the picker has to tell apart: codes starting with 1 and with
// 3, two items marked for every category (2001 and 0101), a Latin name for the case-sensitive
// search, and a code with a leading zero.
class AuxDialogs : public LedgerTest {
protected:
    void SetUp() override {
        LedgerTest::SetUp();
        book = std::make_unique<LedgerBook>();
        book->account(Account(QStringLiteral("1002"), QStringLiteral("银行存款")));
        book->account(Account(QStringLiteral("1221"), QStringLiteral("其他应收款"), QStringLiteral("借"), 0, 0, QStringLiteral("1")));
        // Only 1002 has a voucher line, which makes 1221 the account that drops out when the list
        // is limited to used accounts.
        book->line({2024, 1, 1, QStringLiteral("1002"), 1.0, {}});
        book->item(QStringLiteral("1001"), 1, QStringLiteral("甲公司"));
        book->item(QStringLiteral("1101"), 1, QStringLiteral("乙ABC"));
        book->item(QStringLiteral("2001"), 1, QStringLiteral("丙公司"), true);
        book->item(QStringLiteral("3001"), 1, QStringLiteral("张伟"));
        book->item(QStringLiteral("0101"), 1, QStringLiteral("丁公司"), true);
        // the code with its leading zero stays text
        book->sheet(layout::kItemSheet).Cells(7, 1).setValue(txt(QStringLiteral("0101")));
        // Both output sheets exist and are visible from the start, so a hidden quantity sheet or
        // an active detail sheet later on is the dialog's doing.
        for (const QString& n : {ledgers::kDetailSheet, ledgers::kQuantitySheet}) book->wb->addSheet(n)->setVisible(sheet::xlSheetVisible);
        book->wb->Sheets(layout::kVoucherSheet)->Activate();
        app::AttachSpreadsheet();
    }
    // The forms go first, then the events still posted are run, and only after that does the base
    // fixture tear down what the forms were working with.
    void TearDown() override {
        ui::unloadAll();
        QCoreApplication::processEvents();
        LedgerTest::TearDown();
    }
    std::unique_ptr<LedgerBook> book;
};

TEST_F(AuxDialogs, ModeDialogApplies) {
    // Ten blanks stand between code and name here, where the picker's own lines have four. The
    // order is that of the item sheet, so 0101 comes last and is not sorted to the top.
    const QStringList itemLines = {QStringLiteral("1001          甲公司"), QStringLiteral("1101          乙ABC"),
                                   QStringLiteral("2001          丙公司"), QStringLiteral("3001          张伟"),
                                   QStringLiteral("0101          丁公司")};
    // One run of the dialog: the mode shown before, the option picked, and what confirming leaves
    // behind. formatOne and sheets are separate because the picks differ: items over accounts set
    // both, a single account switches the sheets but leaves the format, and none touches neither.
    struct Case {
        const char* name;
        int shownBefore;      // 3: the list holds the items
        int pick;
        bool itemsAfter;
        const char* caption;
        bool formatOne;       // 三栏式 set with C35 = 1
        bool sheets;          // 明细账 active, 数量金额明细账 hidden, type 明细账
    };
    const Case cases[] = {
        {"items over the accounts", 1, 3, true, "辅助核算： 全部科目", true, true},
        {"items again: the list stays", 3, 3, true, "辅助核算： 全部科目", true, true},
        {"none from the items: the accounts back", 3, 1, false, "辅助核算： 无", false, false},
        {"single account over the accounts", 1, 2, false, "辅助核算： 单科目", false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        app::LedgerRequest& o = app::state().ledger;
        o.g_auxMode = o.g_shownAuxMode = k.shownBefore;
        // Format and type start at 2, so a change to format 1 or to the detail ledger's caption
        // can be seen. The stored setting gets the same 2, because both the field and the cell are
        // checked afterwards.
        o.g_ledgerFormat = o.g_shownLedgerFormat = 2;
        o.g_shownLedgerType = 2;
        o.g_usedAccountsOnly = 0;
        S::setSetting(*book->wb, S::LedgerFormat, 2.0);
        S::setSetting(*book->wb, S::UsedAccountsOnly, QString());
        // The cases share one book, and an earlier one may have activated the detail sheet and
        // hidden the quantity sheet; both are undone here.
        book->wb->Sheets(layout::kVoucherSheet)->Activate();
        book->wb->Sheets(ledgers::kQuantitySheet)->setVisible(sheet::xlSheetVisible);
        Page page;
        // "marker" is a text that no refill from the accounts or the items would produce, so
        // finding it afterwards proves that the list was left alone.
        page.list = k.shownBefore == 3 ? QStringList{QStringLiteral("marker")} : QStringList{kAccounts[0], kAccounts[1]};
        ledgersui::toggleAuxModeDialog(page);
        Form9400& f = ui::form<Form9400>();
        EXPECT_EQ(f.Caption(), QStringLiteral("辅助核算明细账 选项："));
        EXPECT_EQ(f.pos(), QPoint(ui::twips(4510), ui::twips(2880)));
        QRadioButton* picks[] = {f.Option1, f.Option2, f.Option3};
        picks[k.pick - 1]->click();
        // An option writes g_auxMode at once, while the captions wait for Command1. This gap is
        // why a dialog closed without Command1 leaves a mode picked but not shown.
        EXPECT_EQ(o.g_auxMode, k.pick);
        EXPECT_TRUE(page.captions.isEmpty()) << "a pick alone changes nothing shown";
        f.Command1->click();
        // Lets any deferred part of the unloading run before the form is looked for.
        QCoreApplication::processEvents();
        EXPECT_FALSE(ui::isLoaded<Form9400>());
        if (k.shownBefore == 3 && k.pick == 3)
            EXPECT_EQ(page.list, QStringList{QStringLiteral("marker")});
        else if (k.itemsAfter)
            EXPECT_EQ(page.list, itemLines);
        else
            EXPECT_EQ(page.list, (QStringList{kAccounts[0], kAccounts[1]}));
        if (!(k.shownBefore == 3 && k.pick == 3)) {
            EXPECT_EQ(page.captions[L::AuxMode], QString::fromUtf8(k.caption));
        }
        EXPECT_EQ(o.g_usedAccountsOnly, 0);
        // C38 holds the used-accounts setting and C35 the ledger format. Each cell is read next to
        // its field in the app state, since the two have to agree.
        EXPECT_EQ(zt::test::cellText(*book->wb->Sheets(QStringLiteral("账套基础信息表")), 38, 3), QString());
        EXPECT_EQ(o.g_ledgerFormat, k.formatOne ? 1 : 2);
        EXPECT_EQ(zt::test::cellText(*book->wb->Sheets(QStringLiteral("账套基础信息表")), 35, 3), k.formatOne ? QStringLiteral("1") : QStringLiteral("2"));
        if (k.sheets) {
            EXPECT_EQ(book->wb->ActiveSheet()->Name(), ledgers::kDetailSheet);
            EXPECT_EQ(book->wb->Sheets(ledgers::kQuantitySheet)->Visible(), sheet::xlSheetHidden);
            EXPECT_EQ(page.captions[L::Type], QStringLiteral("类型： 明细账"));
        } else {
            EXPECT_EQ(book->wb->ActiveSheet()->Name(), layout::kVoucherSheet);
        }
        // The page gives up its topmost place once and takes it back once, in that order.
        EXPECT_EQ(page.topmost, (QList<bool>{false, true}));
    }
}

// Leaving the items refills the list through the used-accounts filter, so 1002 comes back and 1221
// does not. The filter and its stored setting both stay at 1.
TEST_F(AuxDialogs, BackFromTheItemsKeepsUsedAccountsOnly) {
    app::LedgerRequest& o = app::state().ledger;
    o.g_auxMode = o.g_shownAuxMode = 3;
    o.g_usedAccountsOnly = 1;
    S::setSetting(*book->wb, S::UsedAccountsOnly, 1.0);
    Page page;
    page.list = {QStringLiteral("1001          甲公司")};
    ledgersui::toggleAuxModeDialog(page);
    ui::form<Form9400>().Option2->click();
    ui::form<Form9400>().Command1->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.list, QStringList{kAccounts[0]}) << "only the account with lines";
    EXPECT_EQ(o.g_usedAccountsOnly, 1);
    EXPECT_EQ(zt::test::cellText(*book->wb->Sheets(QStringLiteral("账套基础信息表")), 38, 3), QStringLiteral("1"));
    EXPECT_EQ(page.captions[L::AuxMode], QStringLiteral("辅助核算： 单科目"));
}

// Closing without Command1 keeps the pick but applies nothing: g_auxMode is 3 while the list and
// the caption are still those of mode 1. Code that reads the mode has to cope with this state, and
// the item ledger tests build a ledger from it.
TEST_F(AuxDialogs, ClosedByItsCloseBoxTheModeStaysPicked) {
    app::LedgerRequest& o = app::state().ledger;
    o.g_auxMode = o.g_shownAuxMode = 1;
    Page page;
    page.list = {kAccounts[0]};
    ledgersui::toggleAuxModeDialog(page);
    Form9400& f = ui::form<Form9400>();
    EXPECT_TRUE(f.Option1->isChecked());
    f.Option3->click();
    ledgersui::toggleAuxModeDialog(page);   // the label again closes it
    QCoreApplication::processEvents();
    EXPECT_FALSE(ui::isLoaded<Form9400>());
    EXPECT_EQ(o.g_auxMode, 3);
    EXPECT_EQ(page.list, QStringList{kAccounts[0]});
    EXPECT_FALSE(page.captions.contains(L::AuxMode));
    EXPECT_EQ(page.shownAgain, 1);
}

// The search looks anywhere in the code or the name: "01" finds 1001, 1101, 2001 and 0101 alike,
// and 公司 finds names ending in it. The category goes by the code's first digit, which is why 3001
// shows under 3 only.
TEST_F(AuxDialogs, PickerListsAndSearches) {
    struct Case {
        int category;
        const char* search;
        QStringList want;
    };
    const Case cases[] = {
        // the category's items, the ones marked 是 for every category, the leading zero kept
        {1, "", {"1001    甲公司", "1101    乙ABC", "2001    丙公司", "0101    丁公司"}},
        {3, "", {"2001    丙公司", "3001    张伟", "0101    丁公司"}},
        {1, "01", {"1001    甲公司", "1101    乙ABC", "2001    丙公司", "0101    丁公司"}},
        {1, "公司", {"1001    甲公司", "2001    丙公司", "0101    丁公司"}},
        {1, "abc", {}},   // case-sensitive
        {1, "ABC", {"1101    乙ABC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        app::state().ledger.g_auxCategory = c.category;
        // A leftover from an earlier pick. open() has to drop it to 0, or a picker closed without
        // a choice would hand on the old item.
        app::state().ledger.g_auxItemCode = 5;
        Form9410& f = ui::form<Form9410>();
        f.open();
        EXPECT_EQ(app::state().ledger.g_auxItemCode, 0);
        f.Text2->setText(QString::fromUtf8(c.search));
        EXPECT_EQ(lines(f.List1), c.want);
        f.Unload();
    }
}

// The chosen code is handed over as a number. Row 3 of category 1 is 0101, which comes back as 101
// with "101 丁公司" as its name, so the zero kept in the list is gone in the result. When there is
// nothing to take, the form stays open and the code stays 0.
TEST_F(AuxDialogs, PickerConfirms) {
    struct Case {
        const char* name;
        int row;              // -1: nothing selected
        int how;              // 0 button, 1 double-click, 2 Enter in the search box
        const char* search;
        double code;
        const char* itemName;
        bool closes;
    };
    const Case cases[] = {
        {"button", 0, 0, "", 1001, "1001 甲公司", true},
        {"double-click", 3, 1, "", 101, "101 丁公司", true},
        {"Enter takes the first", -1, 2, "乙", 1101, "1101 乙ABC", true},
        {"no selection keeps it open", -1, 0, "", 0, "", false},
        {"Enter on an empty list", -1, 2, "无此项", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::LedgerRequest& o = app::state().ledger;
        o.g_auxCategory = 1;
        // Emptied here so that an empty name in the last two cases means that the picker wrote
        // nothing.
        o.g_auxItemName.clear();
        Form9410& f = ui::form<Form9410>();
        f.open();
        f.Show();
        if (*c.search) f.Text2->setText(QString::fromUtf8(c.search));
        if (c.row >= 0) f.List1->setCurrentRow(c.row);
        if (c.how == 0) f.Command1->click();
        if (c.how == 1) f.List1_DblClick();
        // 13 is the Enter key. It needs no selection: the search for 乙 leaves 1101 as the first
        // row, and that row is taken.
        if (c.how == 2) f.Text2_KeyDown(13);
        QCoreApplication::processEvents();
        EXPECT_EQ(o.g_auxItemCode, c.code);
        EXPECT_EQ(o.g_auxItemName, QString::fromUtf8(c.itemName));
        EXPECT_EQ(ui::isLoaded<Form9410>(), !c.closes);
        if (ui::isLoaded<Form9410>()) ui::form<Form9410>().Unload();
    }
}

TEST_F(AuxDialogs, WithoutItemSheet) {
    // With alerts on, deleting a sheet would ask for confirmation. They come back on at once,
    // because the messages are what the rest of the test counts.
    app::spreadsheetApplication().DisplayAlerts = false;
    book->wb->findSheet(layout::kItemSheet)->Delete();
    app::spreadsheetApplication().DisplayAlerts = true;
    app::LedgerRequest& o = app::state().ledger;
    o.g_auxCategory = 1;
    EXPECT_TRUE(ledgersui::pickerLines(1, QString()).isEmpty());
    EXPECT_TRUE(ledgersui::itemListLines().isEmpty());
    // the picker says so and leaves the whole account
    {
        // This answerer has its own scope, so the picker's single message is not counted together
        // with the mode dialog's below.
        ui::ScriptedAnswerer answers;
        o.g_auxItemCode = 0;
        ledgersui::pickItem();
        EXPECT_EQ(answers.shown().size(), 1u);
        EXPECT_FALSE(ui::isLoaded<Form9410>());
        EXPECT_EQ(o.g_auxItemCode, 0);
    }
    // the mode dialog keeps the mode and the account list
    ui::ScriptedAnswerer answers;
    o.g_auxMode = o.g_shownAuxMode = 2;
    Page page;
    page.list = {kAccounts[0]};
    ledgersui::toggleAuxModeDialog(page);
    Form9400& f = ui::form<Form9400>();
    // The option sets the mode to 3, then Command1 finds no item sheet, says so once and puts the
    // mode back to 2. This differs from closing the dialog, where the pick stays.
    f.Option3->click();
    f.Command1->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(o.g_auxMode, 2);
    EXPECT_EQ(o.g_shownAuxMode, 2);
    EXPECT_EQ(page.list, QStringList{kAccounts[0]});
    EXPECT_FALSE(page.captions.contains(L::AuxMode));
}

} // namespace
} // namespace ledgertest
