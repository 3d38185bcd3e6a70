// The ledger tab's year and format dialogs offscreen, driven through a stand-in page.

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
#include "workbook/ledgers/accounts.h"
#include "workbook/ledgers/export.h"
#include "workbook/ledgers/output.h"
#include "workbook/ledgers/ui/form9060.h"
#include "workbook/ledgers/ui/form9061.h"
#include "workbook/ledgers/ui/form9070.h"
#include "workbook/ledgers/ui/handlers.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>

namespace ledgertest {
namespace {

using zt::test::num;
using zt::test::txt;
using L = app::LedgerPage::OptionLabel;
namespace S = layout::settings;
using ledgersui::Form9060;
using ledgersui::Form9070;

// Gives the two dialogs different places, in twips, so a position check also shows which label the
// dialog was placed by. The tests turn the same numbers into pixels with ui::twips before they
// compare.
class Page : public StandInPage {
public:
    QPoint dialogPlace(OptionLabel which) const override { return which == OptionLabel::Years ? QPoint(5000, 2600) : QPoint(5000, 2960); }
};

// Stands for the picker's year label. It keeps the last caption the dialog wrote to it, and its
// left edge of 2400 is the x at which the dialog is expected in YearPicksPullTheOtherEnd.
class Picker : public ledgersui::PickerYearLabel {
public:
    QString caption;
    void setCaption(const QString& text) override { caption = text; }
    double left() const override { return 2400; }
};

// The texts of a list in row order, so that a whole list can be compared with one expected
// QStringList.
QStringList items(QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}

class LedgerDialogs : public LedgerTest {
protected:
    // The dialogs go first, while the state that the base fixture takes down is still there.
    void TearDown() override {
        ui::unloadAll();
        LedgerTest::TearDown();
    }
    // Vouchers over the years; `lines` of them, so that A8 is filled from six on.
    void vouchers(LedgerBook& b, std::initializer_list<int> years, int lines = 6) {
        // Line i takes years[i], and the last year repeats once the list has run out: {2016, 2017,
        // 2018} with 6 lines gives 2016, 2017 and four lines in 2018. The day is 1 + i, so each
        // line has its own date. At least one year is needed, because size() - 1 would wrap on an
        // empty list and the index would run past its end.
        b.account(Account(QStringLiteral("1002"), QStringLiteral("银行存款")));
        const std::vector<int> ys(years);
        for (int i = 0; i < lines; ++i)
            b.line({ys[std::min<std::size_t>(std::size_t(i), ys.size() - 1)], 1, 1 + i, QStringLiteral("1002"), 1.0, {}});
    }
    // The text of a settings cell in the book, which shows what the dialog stored as opposed to
    // what it holds in app::state().
    QString c(LedgerBook& b, int setting) { return S::settingText(*b.wb, setting); }
};

TEST_F(LedgerDialogs, YearDialogOpening) {
    // One opening of the dialog. An empty c33 or c34 leaves that settings cell untouched; start
    // and end are the years expected in the state and as the selected rows of the two lists.
    struct Case {
        const char* name;
        std::initializer_list<int> years;
        int lines;
        sheet::CellValue c33, c34;
        QStringList listed;
        int start, end;
        const char* caption;
        const char* keptC33;   // C33 after opening
    };
    // Stored years are brought into the range of the vouchers: 2030 to 2031 over vouchers of 2016
    // and 2017 gives 2017 for both ends. The lists run without gaps, so vouchers of 2016 and 2018
    // alone still list 2017. The corrected start goes back to C33, except in the last row, where
    // the state gets 2018 but the cell stays empty.
    const Case cases[] = {
        {"nothing stored opens on the last year", {2016, 2017, 2018}, 6, {}, {}, {"2016", "2017", "2018"}, 2018, 2018, "年度： 2018", "2018"},
        {"a stored range", {2016, 2017, 2018}, 6, num(2016), num(2018), {"2016", "2017", "2018"}, 2016, 2018, "年度： 2016-2018", "2016"},
        {"C33 = 0 counts as empty", {2016, 2017, 2018}, 6, num(0), num(2018), {"2016", "2017", "2018"}, 2018, 2018, "年度： 2018", "2018"},
        {"a stored year after the vouchers takes the last", {2016, 2017}, 6, num(2030), num(2031), {"2016", "2017"}, 2017, 2017, "年度： 2017", "2017"},
        {"a stored year before them takes the first", {2016, 2017}, 6, num(2010), num(2016), {"2016", "2017"}, 2016, 2016, "年度： 2016", "2016"},
        {"one year of vouchers", {2020}, 6, {}, {}, {"2020"}, 2020, 2020, "年度： 2020", "2020"},
        {"A8 empty: nothing written", {2016, 2018}, 5, {}, {}, {"2016", "2017", "2018"}, 2018, 2018, "年度： 2018", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The application and its state are shared by the rows, so each row starts from a reset
        // and builds its own book.
        zt::test::resetAll();
        LedgerBook b;
        vouchers(b, k.years, k.lines);
        // Stored before AttachSpreadsheet, so that the values are in the book when it is attached
        // and the dialog opens.
        if (!k.c33.isEmpty()) S::setSetting(*b.wb, S::LedgerStartYear, k.c33);
        if (!k.c34.isEmpty()) S::setSetting(*b.wb, S::LedgerEndYear, k.c34);
        app::AttachSpreadsheet();
        Page page;
        ledgersui::toggleYearDialog(page);
        ASSERT_TRUE(ui::isLoaded<Form9060>());
        Form9060& f = ui::form<Form9060>();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.Caption(), QStringLiteral("选择明细账  起止年度"));
        EXPECT_EQ(items(f.List1), k.listed);
        EXPECT_EQ(items(f.List2), k.listed);
        EXPECT_EQ(app::state().ledger.g_ledgerStartYear, k.start);
        EXPECT_EQ(app::state().ledger.g_ledgerEndYear, k.end);
        EXPECT_EQ(f.List1->currentItem()->text(), QString::number(k.start));
        EXPECT_EQ(f.List2->currentItem()->text(), QString::number(k.end));
        // The caption names one year when both ends are equal and a range otherwise: 2018 and 2018
        // give 2018, 2016 and 2018 give 2016-2018.
        EXPECT_EQ(page.captions[L::Years], QString::fromUtf8(k.caption));
        EXPECT_EQ(c(b, S::LedgerStartYear), QString::fromUtf8(k.keptC33));
        // 0 when the panel opens the dialog; YearPicksPullTheOtherEnd expects -1 when the picker
        // does.
        EXPECT_EQ(f.dk9100, 0);
        EXPECT_EQ(f.pos(), QPoint(ui::twips(5000), ui::twips(2600)));
        // Opening makes one call, with false. The list records the calls in order, so the check
        // after closing also proves that nothing was set twice.
        EXPECT_EQ(page.topmost, QList<bool>{false});
        // The second click closes it and applies nothing; closing brings the panel back.
        S::setSetting(*b.wb, S::LedgerStartYear, 1999.0);
        // 1999 was put in C33 behind the open dialog. If closing applied the selected years, the
        // cell would go back to the start year and the check below would fail.
        ledgersui::toggleYearDialog(page);
        // Pending events are run before the test asks whether the form is gone.
        QCoreApplication::processEvents();
        EXPECT_FALSE(ui::isLoaded<Form9060>());
        EXPECT_EQ(c(b, S::LedgerStartYear), QStringLiteral("1999"));
        EXPECT_EQ(page.shownAgain, 1);
        EXPECT_EQ(page.topmost, (QList<bool>{false, true}));
    }
}

TEST_F(LedgerDialogs, YearPicksPullTheOtherEnd) {
    // One pick in one list. The stored range is the state before it, and the wanted years must
    // show in the state, the lists, the cells and both captions.
    struct Case {
        const char* name;
        int start, end;     // stored
        bool pickStart;     // else the end
        int picked;
        int wantStart, wantEnd;
        const char* caption;
    };
    // The start may not lie after the end, and the end that was just picked wins: with 2016 to
    // 2017 stored, picking 2018 as the start gives 2018 to 2018. In the last row 2017 already lies
    // inside 2016 to 2018, so the end stays.
    const Case cases[] = {
        {"a start after the end pulls the end up", 2016, 2017, true, 2018, 2018, 2018, "年度： 2018"},
        {"an end before the start pulls the start down", 2017, 2018, false, 2016, 2016, 2016, "年度： 2016"},
        {"a start inside keeps the end", 2016, 2018, true, 2017, 2017, 2018, "年度： 2017-2018"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        zt::test::resetAll();
        LedgerBook b;
        // Vouchers in 2016, 2017 and 2018 fill rows 0 to 2 of both lists, which is why the pick
        // below can use picked - 2016 as the row: 2018 is row 2.
        vouchers(b, {2016, 2017, 2018});
        S::setSetting(*b.wb, S::LedgerStartYear, double(k.start));
        S::setSetting(*b.wb, S::LedgerEndYear, double(k.end));
        app::AttachSpreadsheet();
        Page page;
        Picker picker;
        ledgersui::openYearDialogForPicker(page, picker);
        Form9060& f = ui::form<Form9060>();
        EXPECT_EQ(f.dk9100, -1);
        // The x comes from the picker's left edge and not from dialogPlace, whose x of 5000 would
        // show here.
        EXPECT_EQ(f.pos(), QPoint(ui::twips(2400), ui::twips(1280)));
        (k.pickStart ? f.List1 : f.List2)->setCurrentRow(k.picked - 2016);
        // Selecting the row is enough: the state, the other list, C33, C34 and the captions are
        // all checked before Command1_Click, so the pick does not wait for the button.
        EXPECT_EQ(app::state().ledger.g_ledgerStartYear, k.wantStart);
        EXPECT_EQ(app::state().ledger.g_ledgerEndYear, k.wantEnd);
        EXPECT_EQ(f.List1->currentItem()->text(), QString::number(k.wantStart));
        EXPECT_EQ(f.List2->currentItem()->text(), QString::number(k.wantEnd));
        EXPECT_EQ(c(b, S::LedgerStartYear), QString::number(k.wantStart));
        EXPECT_EQ(c(b, S::LedgerEndYear), QString::number(k.wantEnd));
        EXPECT_EQ(page.captions[L::Years], QString::fromUtf8(k.caption));
        // The picker's label gets the same text as the page's, so the two cannot show different
        // ranges.
        EXPECT_EQ(picker.caption, QString::fromUtf8(k.caption));
        // Over a picker the panel keeps its band and does not come forward on closing.
        f.Command1_Click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(page.topmost.isEmpty());
        EXPECT_EQ(page.shownAgain, 0);
    }
}

// A text in C33 must stop the opening with a message that names the cell. The caption and the cell
// keep what they had, so the user can still see and correct the entry.
TEST_F(LedgerDialogs, YearDialogRefusesAStoredYearThatIsNoNumber) {
    LedgerBook b;
    vouchers(b, {2016, 2017});
    S::setSetting(*b.wb, S::LedgerStartYear, QStringLiteral("今年"));
    app::AttachSpreadsheet();
    // Records the message instead of leaving a box waiting for an answer, which would block an
    // offscreen run.
    ui::ScriptedAnswerer answers;
    Page page;
    // Set beforehand, so that a caption written before the refusal would be noticed.
    page.captions[L::Years] = QStringLiteral("年度： 2016");
    ledgersui::toggleYearDialog(page);
    QCoreApplication::processEvents();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("C33"))) << answers.lastMessage().toStdString();
    // Either outcome passes: a form that was never loaded, or one that is loaded but not shown.
    EXPECT_FALSE(ui::isLoaded<Form9060>() && ui::form<Form9060>().isVisible());
    EXPECT_EQ(page.captions[L::Years], QStringLiteral("年度： 2016"));
    EXPECT_EQ(c(b, S::LedgerStartYear), QStringLiteral("今年"));
}

class FormatDialog : public LedgerDialogs {
protected:
    // Two accounts and one voucher line. The 是 in column 11 of chart row 4 belongs to 1405, the
    // second account, and is what gives its line the ≡ mark in the refilled list of
    // PicksAndTheAuxiliaryMode.
    void chart(LedgerBook& b) {
        b.account(Account(QStringLiteral("1002"), QStringLiteral("银行存款")));
        b.account(Account(QStringLiteral("1405"), QStringLiteral("库存商品")));
        b.chartCell(4, 11, txt(QStringLiteral("是")));
        b.line({2024, 1, 1, QStringLiteral("1002"), 1.0, {}});
    }
};

TEST_F(FormatDialog, OpensOnTheStoredFormat) {
    // One opening with a given C35. The button is held as a pointer to member because the form it
    // belongs to does not exist until the dialog is opened.
    struct Case {
        const char* name;
        sheet::CellValue c35;
        QRadioButton* Form9070::*checked;
        int format;
        const char* caption;
        const char* c35After;
        const char* activeSheet;   // "" : none activated
        int auxMode;
    };
    // An empty cell or a text falls back to format 1, which is written to C35. Formats 1 and 2
    // bring their own sheet forward; 3 and 4 leave the active one. Opening on format 1 keeps
    // auxiliary mode 3, while formats 2, 3 and 4 set it to 1.
    const Case cases[] = {
        {"empty", {}, &Form9070::Option1, 1, "格式： 三栏式", "1", "明细账", 3},
        {"3", num(3), &Form9070::Option3, 3, "格式： 外币金额式", "3", "", 1},
        {"4", num(4), &Form9070::Option4, 4, "格式： 多栏式", "4", "", 1},
        {"a text", txt(QStringLiteral("外币")), &Form9070::Option1, 1, "格式： 三栏式", "1", "明细账", 3},
        {"2", num(2), &Form9070::Option2, 2, "格式： 数量金额式", "2", "数量金额明细账", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        zt::test::resetAll();
        LedgerBook b;
        chart(b);
        // Both output sheets exist but are hidden, so the opening has something to bring forward.
        for (const QString& n : {ledgers::kDetailSheet, ledgers::kQuantitySheet}) b.wb->addSheet(n)->setVisible(false);
        // The voucher sheet is made active as a known start: where a row expects no activation, it
        // must still be the active one.
        b.wb->Sheets(layout::kVoucherSheet)->Activate();
        if (!k.c35.isEmpty()) S::setSetting(*b.wb, S::LedgerFormat, k.c35);
        app::AttachSpreadsheet();
        app::state().ledger.g_auxMode = 3;
        app::state().ledger.g_shownAuxMode = 3;
        // 3 differs from the 1 that opening on format 4 sets, so the reset can be told from a
        // value that was there before.
        app::state().ledger.g_multiColumnMode = 3;
        Page page;
        page.list = {QStringLiteral("101          客户甲")};
        ledgersui::toggleFormatDialog(page);
        Form9070& f = ui::form<Form9070>();
        EXPECT_EQ(f.Caption(), QStringLiteral("明细账格式选择"));
        // The brackets are needed: -> binds tighter than .*, so without them the pointer to member
        // itself would be dereferenced.
        EXPECT_TRUE((f.*k.checked)->isChecked());
        EXPECT_EQ(app::state().ledger.g_ledgerFormat, k.format);
        EXPECT_EQ(page.captions[L::Format], QString::fromUtf8(k.caption));
        EXPECT_EQ(c(b, S::LedgerFormat), QString::fromUtf8(k.c35After));
        const QString active = QString::fromUtf8(k.activeSheet);
        EXPECT_EQ(b.wb->ActiveSheet()->Name(), active.isEmpty() ? layout::kVoucherSheet : active);
        EXPECT_EQ(app::state().ledger.g_auxMode, k.auxMode);
        EXPECT_EQ(app::state().ledger.g_multiColumnMode, k.format == 4 ? 1 : 3);
        // Format 4 alone resets the column mode to 1, and the button for that mode must agree with
        // the state.
        if (k.format == 4) {
            EXPECT_TRUE(f.Option5->isChecked());
        }
        EXPECT_EQ(f.pos(), QPoint(ui::twips(5000), ui::twips(2960)));
        EXPECT_EQ(page.topmost, QList<bool>{false});
        ledgersui::toggleFormatDialog(page);
        QCoreApplication::processEvents();
        EXPECT_FALSE(ui::isLoaded<Form9070>());
        EXPECT_EQ(page.topmost, (QList<bool>{false, true}));
    }
}

TEST_F(FormatDialog, PicksAndTheAuxiliaryMode) {
    // One pick with a given auxiliary mode before it. refilled says whether the page's list
    // changes from items to the accounts of the chart.
    struct Case {
        const char* name;
        int auxBefore;                    // 1 none, 2 one item, 3 the items listed
        QRadioButton* Form9070::*pick;
        bool refilled;
        const char* auxCaption;
        int auxAfter;
        int type;                         // the type label after the pick (it showed 总账)
        int format;                       // g_ledgerFormat and C35
        const char* formatCaption;
        const char* activeSheet;          // "" : the pick activates none
    };
    // The list is filled again when the pick ends mode 3, because it then holds items. In mode 2
    // the mode also ends but the list stays. 三栏式 keeps mode 3 and its list. The type falls from 2
    // to 1 with 数量金额式 only.
    const Case cases[] = {
        {"三栏式 keeps the items listed", 3, &Form9070::Option1, false, "辅助核算： 全部科目", 3, 2, 1, "格式： 三栏式", "明细账"},
        {"数量金额式 lists the accounts again", 3, &Form9070::Option2, true, "辅助核算： 无", 1, 1, 2, "格式： 数量金额式", "数量金额明细账"},
        {"外币金额式 in one item's mode", 2, &Form9070::Option3, false, "辅助核算： 无", 1, 2, 3, "格式： 外币金额式", ""},
        {"多栏式 with the items listed", 3, &Form9070::Option4, true, "辅助核算： 无", 1, 2, 4, "格式： 多栏式", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        zt::test::resetAll();
        LedgerBook b;
        chart(b);
        for (const QString& n : {ledgers::kDetailSheet, ledgers::kQuantitySheet}) b.wb->addSheet(n)->setVisible(false);
        app::AttachSpreadsheet();
        Page page;
        ledgersui::toggleFormatDialog(page);   // C35 empty: 三栏式
        Form9070& f = ui::form<Form9070>();
        // Opening with C35 empty has already checked Option1, and setChecked(true) on a checked
        // button signals nothing. Option3 is checked in between, and before the modes are set
        // below, since that pick itself sets the auxiliary mode to 1.
        if (k.pick == &Form9070::Option1) f.Option3->setChecked(true);   // so that 三栏式 is a pick
        // Done after the opening, which has itself activated 明细账; otherwise a pick that activates
        // nothing could not be told from one that does.
        b.wb->Sheets(layout::kVoucherSheet)->Activate();
        app::LedgerRequest& o = app::state().ledger;
        o.g_auxMode = o.g_shownAuxMode = k.auxBefore;
        o.g_shownLedgerType = 2;
        page.list = {QStringLiteral("101          客户甲")};
        (f.*k.pick)->setChecked(true);
        // A refilled list shows both accounts in chart order, 1405 with its quantity mark; an
        // untouched one still holds the single item put there above.
        EXPECT_EQ(page.list, k.refilled ? (QStringList{QStringLiteral("1002          银行存款"), QStringLiteral("1405    ≡    库存商品")})
                                        : QStringList{QStringLiteral("101          客户甲")});
        EXPECT_EQ(page.captions[L::AuxMode], QString::fromUtf8(k.auxCaption));
        EXPECT_EQ(o.g_auxMode, k.auxAfter);
        EXPECT_EQ(o.g_shownLedgerType, k.type);
        EXPECT_EQ(o.g_ledgerFormat, k.format);
        EXPECT_EQ(c(b, S::LedgerFormat), QString::number(k.format));
        EXPECT_EQ(page.captions[L::Format], QString::fromUtf8(k.formatCaption));
        const QString active = QString::fromUtf8(k.activeSheet);
        EXPECT_EQ(b.wb->ActiveSheet()->Name(), active.isEmpty() ? layout::kVoucherSheet : active);
        // Activating a hidden sheet is not enough, it has to be made visible as well.
        if (!active.isEmpty()) {
            EXPECT_EQ(b.wb->findSheet(active)->Visible(), sheet::xlSheetVisible);
        }
        ui::unloadAll();   // while the page it serves is still there
        QCoreApplication::processEvents();
    }
}

TEST_F(FormatDialog, MultiColumnOptions) {
    LedgerBook b;
    chart(b);
    app::AttachSpreadsheet();
    Page page;
    ledgersui::toggleFormatDialog(page);
    Form9070& f = ui::form<Form9070>();
    EXPECT_EQ(f.Frame1->title(), QStringLiteral("多栏式明细账 多栏位置列示选项："));
    EXPECT_EQ(f.Option7->text(), QStringLiteral("借方贷方都列示，借方按正数，贷方按负数。"));
    // A button of the frame and the column mode it must set.
    struct Step { QRadioButton* Form9070::*pick; int mode; };
    // Option6 goes first so that Option5 is a real change when its turn comes, and Option7 goes
    // last so that mode 3 is in force when Option4 is picked below.
    for (const Step& s : {Step{&Form9070::Option6, 2}, Step{&Form9070::Option5, 1}, Step{&Form9070::Option7, 3}}) {
        (f.*s.pick)->setChecked(true);
        EXPECT_EQ(app::state().ledger.g_multiColumnMode, s.mode);
        EXPECT_EQ(app::state().ledger.g_ledgerFormat, 1) << "the options set no format";
    }
    // Picking format 4 puts the column mode back from 3 to 1 and moves the check from Option7 to
    // Option5.
    f.Option4->setChecked(true);
    EXPECT_EQ(app::state().ledger.g_multiColumnMode, 1);
    EXPECT_TRUE(f.Option5->isChecked());
    f.Command1_Click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ui::isLoaded<Form9070>());
    EXPECT_EQ(page.topmost, (QList<bool>{false, true}));
}

TEST_F(FormatDialog, RefillGoesToTheFirstEmptyCode) {
    LedgerBook b;
    // 5002 accounts with the codes 100000 to 105001 and no gap. The whole chart must arrive in the
    // list, so a refill that stopped at a fixed 5000 rows would come out two short.
    for (int i = 0; i < 5002; ++i) b.account(Account(QString::number(100000 + i), QStringLiteral("科目")));
    app::AttachSpreadsheet();
    app::state().ledger.g_shownAuxMode = 3;
    Page page;
    // Called directly, without a dialog: the shown mode of 3 set above is the state in which the
    // list holds items and has to be filled again.
    ledgersui::auxModeOff(page, app::state());
    EXPECT_EQ(page.list.size(), 5002);
}

// The page as a window of its own, which may go before a dialog it opened.
class WindowPage : public QWidget, public Page {};

TEST_F(FormatDialog, ADialogOutlivingItsPanelLeavesIt) {
    LedgerBook b;
    chart(b);
    app::AttachSpreadsheet();
    // On the heap, because the test deletes it while both dialogs are still open.
    auto* page = new WindowPage;
    ledgersui::toggleFormatDialog(*page);
    ledgersui::toggleYearDialog(*page);
    // Each of the two dialogs made its own call with false when it opened.
    EXPECT_EQ(page->topmost, (QList<bool>{false, false}));
    delete page;
    ui::form<Form9070>().Option2->setChecked(true);   // nothing to write the captions to
    // The pick still reaches the state; only the writing to the page falls away.
    EXPECT_EQ(app::state().ledger.g_ledgerFormat, 2);
    // Closing normally brings the panel forward again. With the page deleted, both forms must
    // close without touching it.
    ui::form<Form9070>().Command1_Click();
    ui::form<Form9060>().Command1_Click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ui::isLoaded<Form9070>());
    EXPECT_FALSE(ui::isLoaded<Form9060>());
}

TEST(ExportNotice, ShowsTheAccountAndTheProgressInBlue) {
    // Puts the functions that drive Form9061 into the global notice. The export reports through
    // that notice, so the test can call show, update and hide as an export would.
    ledgersui::installExportNotice();
    ledgersui::ExportNotice& n = ledgersui::exportNotice();
    n.show();
    ASSERT_TRUE(ui::isLoaded<ledgersui::Form9061>());
    ledgersui::Form9061& f = ui::form<ledgersui::Form9061>();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.Label1->text(), QStringLiteral("1、一键导出全部明细账过程正在进行，请勿关闭本窗体........"));
    EXPECT_EQ(f.Label8->text(), QStringLiteral("7、导出完成后，本窗体会自动关闭，excel账套文件和导出到的新明细账文件会自动显示。"));
    // The first text goes to Label6, the account, and the second to Label9, the progress.
    n.update(QStringLiteral("当前正在导出明细账： 1002          银行存款"), QStringLiteral("导出进度： 2 / 9"));
    EXPECT_EQ(f.Label6->text(), QStringLiteral("当前正在导出明细账： 1002          银行存款"));
    EXPECT_EQ(f.Label9->text(), QStringLiteral("导出进度： 2 / 9"));
    for (QLabel* l : {f.Label6, f.Label9}) EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    n.hide();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ui::isLoaded<ledgersui::Form9061>());
    // The notice is global and outlives this test. A default one drops the installed functions, so
    // an export in a later test does not open the form.
    ledgersui::exportNotice() = ledgersui::ExportNotice();
}

} // namespace
} // namespace ledgertest
