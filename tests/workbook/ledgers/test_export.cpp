// The bulk ledger export: the sheets it moves into the print workbook compared with single
// builds, the table of contents, and every way it stops leaving the account set as it was.

#include "standin_page.h"
#include "fixture.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "app/core/ledgerpage.h"
#include "platform/net/net.h"
#include "platform/sheet/celldump.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/sys/paths.h"
#include "platform/ui/core/dialogs.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/ledgers/accounts.h"
#include "workbook/ledgers/auxledger.h"
#include "workbook/ledgers/builder.h"
#include "workbook/ledgers/export.h"
#include "workbook/ledgers/ui/handlers.h"

#include <QDir>
#include <QTemporaryDir>

#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ledgertest {
namespace {

using zt::test::cellText;
using zt::test::num;
using zt::test::txt;
namespace S = layout::settings;

using Page = StandInPage;

// Hands the text through unchanged, for the escape argument of cellLines.
QString noEscape(const QString& s) { return s; }
// A sheet as one string, so that two sheets can be compared in a single check and a difference
// shows in the failure text.
QString dump(sheet::Worksheet& ws) { return sheet::cellLines(ws, noEscape); }

// An account set with four accounts, the ledger page open on it and a folder to export to. Tests
// with several rows call resetAll and SetUp again for each row; book is then replaced, while page
// and dir live on with their counters and files.
class LedgerExport : public LedgerTest {
protected:
    void SetUp() override {
        LedgerTest::SetUp();
        // Replaces whatever value the surrounding environment has. Tests that want a template
        // folder of their own set it after this.
        qputenv("ZHANGTAO_TEMPLATES", QByteArray());
        ledgers::registerExportMacros(app::spreadsheetApplication());
        book = std::make_unique<LedgerBook>();
        // The accounts take chart rows 3 to 6 in this order, so row 4 is 1012 and row 5 is 1405 in
        // the cells filled below.
        book->accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 1000),
                        Account(QStringLiteral("1012"), QStringLiteral("外币存款"), QStringLiteral("借"), 0),
                        Account(QStringLiteral("1405"), QStringLiteral("库存商品"), QStringLiteral("借"), 0),
                        Account(QStringLiteral("6602"), QStringLiteral("管理费用"))});
        book->chartCell(4, 9, txt(QStringLiteral("USD")));     // 1012: a currency
        book->chartCell(5, 11, txt(QStringLiteral("是")));     // 1405: quantities
        book->chartCell(5, 12, txt(QStringLiteral("件")));
        for (int r = 3; r <= 6; ++r) book->chartCell(r, 2, num(1));
        // 1002, 1012 and 1405 get voucher lines and 6602 gets none, so a list of used accounts has
        // three entries where the full one has four. The amounts agree with their details: 1405
        // has 3 pieces at 10, which makes 30.
        book->line({2024, 1, 5, QStringLiteral("1002"), 10.0, {}});
        book->line({2024, 2, 6, QStringLiteral("1012"), 70.0, {}, QStringLiteral("记-2"), QStringLiteral("摘要"), 10.0, {}});
        book->line({2024, 3, 7, QStringLiteral("1405"), 30.0, {}, QStringLiteral("记-3"), QStringLiteral("摘要"), {}, {}, 3.0, {}, 10.0});
        book->line({2024, 3, 8, QStringLiteral("1002"), {}, 30.0});
        app::AttachSpreadsheet();
        ledgersui::openLedgerPage(app::state(), page);
        // The page opens with all four accounts, the unused 6602 among them; the export is
        // expected to shorten this list.
        ASSERT_EQ(page.list.size(), 4);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        // The fault hook is global, and the tests give it lambdas that refer to their own locals.
        // It must not outlast them.
        ledgers::exportFault() = nullptr;
        qunsetenv("ZHANGTAO_TEMPLATES");
        LedgerTest::TearDown();
    }
    // The single build of an account as the export makes it, its sheet dumped.
    QString singleBuild(const QString& line, int format) {
        // Set around the build because the export builds with this flag on, and the sheet is to be
        // compared with an exported one.
        app::state().flags.g_exportingLedgers = -1;
        app::state().ledger.g_ledgerFormat = format;
        EXPECT_TRUE(ledgersui::buildLedger(app::state(), line, nullptr));
        app::state().flags.g_exportingLedgers = 0;
        // Format 1 is built in the detail sheet; the other formats used here, 2 and 3, both in the
        // quantity sheet.
        sheet::Worksheet* ws = book->wb->findSheet(format == 1 ? ledgers::kDetailSheet : ledgers::kQuantitySheet);
        // Takes out six columns from column 16, P to U, as the export does before it hands the
        // sheet over. Without this the dumps would differ in each row that reaches so far right.
        if (format != 1) ws->deleteColumns(16, 6);
        return dump(*ws);
    }
    // The sheets an export could have left behind: 明细账 itself and the numbered ones. The template
    // is left out by name, and 数量金额明细账 is not caught because it does not begin with these
    // characters.
    QStringList ledgerSheets(sheet::Workbook& wb) {
        QStringList names;
        for (int i = 1; i <= wb.SheetCount(); ++i)
            if (wb.Sheets(i)->Name().startsWith(QStringLiteral("明细账")) && wb.Sheets(i)->Name() != QStringLiteral("明细账模板"))
                names << wb.Sheets(i)->Name();
        return names;
    }

public:
    // Public because the set-up lambdas in StopsLeaveTheAccountSetAsItWas reach these members
    // through a LedgerExport&, which protected access from the derived test class would not allow.
    std::unique_ptr<LedgerBook> book;
    Page page;
    QTemporaryDir dir;
};

TEST_F(LedgerExport, EachSheetEqualsASingleBuild) {
    // A ledger type and the format in which each used account is expected to be built.
    struct Case {
        const char* type;
        std::vector<int> formats;   // per listed account, in list order
    };
    // For 明细账 the format follows the account: 1002 is plain (1), 1012 has a currency (3) and 1405
    // has quantities (2). For 总账 all three are built in format 1.
    const Case cases[] = {{"明细账", {1, 3, 2}}, {"总账", {1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        if (QString::fromUtf8(c.type) == QStringLiteral("总账")) ledgersui::switchLedgerType(app::state(), page);
        // Switched off and the page opened again, so that the second round starts with all
        // accounts too, although the first export left the setting at 1.
        app::state().ledger.g_usedAccountsOnly = 0;
        ledgersui::openLedgerPage(app::state(), page);
        // The list as the user left it: all accounts, so the export switches it to used.
        QStringList used = {page.list[0], page.list[1], page.list[2]};
        // page is shared by both rounds, so its counter goes back to 0 before the export that is
        // to raise it to 1.
        page.hidden = 0;
        // A mark right of P:U shows that those columns went.
        book->wb->findSheet(QStringLiteral("数量金额明细账模板"))->Cells(2, 22).setValue(txt(QStringLiteral("标记")));
        // The expected sheets are built one by one before the export, from the same list lines and
        // in the formats of the case.
        QStringList want;
        for (int i = 0; i < 3; ++i) want << singleBuild(used[i], c.formats[std::size_t(i)]);
        // Format 4 is not among those the export builds in here, so finding it again afterwards
        // proves that it was put back and not just left over.
        app::state().ledger.g_ledgerFormat = 4;
        app::state().ledger.g_shownLedgerFormat = 4;
        // The single builds above left their output sheets. A 明细账 that stayed would be kept by the
        // export and would break the check that no ledger sheet is left in the account set.
        for (const QString& n : {ledgers::kDetailSheet, ledgers::kQuantitySheet})
            if (sheet::Worksheet* ws = book->wb->findSheet(n)) book->wb->deleteSheet(ws);
        ui::ScriptedAnswerer answers;
        const QString path = ledgersui::exportLedgers(app::state(), page, dir.path());
        ASSERT_FALSE(path.isEmpty()) << answers.messages().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("03打印用明细账")));
        // The list was switched to used accounts: 6602 is gone and the three others keep their
        // order.
        EXPECT_EQ(page.list, used);
        EXPECT_EQ(app::state().ledger.g_usedAccountsOnly, 1);
        EXPECT_EQ(S::settingText(*book->wb, S::UsedAccountsOnly), QStringLiteral("1"));
        EXPECT_EQ(app::state().ledger.g_ledgerFormat, 4);   // the user's format comes back
        EXPECT_EQ(app::state().flags.g_exportingLedgers, 0);
        EXPECT_EQ(page.hidden, 1);
        EXPECT_TRUE(ledgerSheets(*book->wb).isEmpty());
        sheet::Workbook* out = app::spreadsheetApplication().Open(path);
        ASSERT_TRUE(out);
        // The table of contents and one sheet for each of the three used accounts.
        ASSERT_EQ(out->SheetCount(), 4) << answers.messages().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(out->Sheets(1)->Name(), QStringLiteral("总目录"));
        for (int i = 0; i < 3; ++i) {
            sheet::Worksheet* ws = out->Sheets(i + 2);
            EXPECT_EQ(ws->Name(), QStringLiteral("明细账%1").arg(i + 1));
            EXPECT_EQ(dump(*ws), want[i]) << i;
            // The mark stood in column 22 of the quantity template. With the six columns P to U
            // gone it must be in column 16, which a plain comparison of texts would not say so
            // clearly.
            if (c.formats[std::size_t(i)] != 1) {
                EXPECT_EQ(cellText(*ws, 2, 16), QStringLiteral("标记"));
            }
            EXPECT_TRUE(ws->Shapes().isEmpty());
        }
        sheet::Worksheet& toc = *out->Sheets(1);
        // The contents start their entries in row 4, so ledger i stands in row 3 + i: the third,
        // 1405, is in row 6, and the print area ends there.
        EXPECT_EQ(cellText(toc, 2, 1), cellText(*out->Sheets(2), 2, 1));
        EXPECT_EQ(cellText(toc, 4, 2), QStringLiteral("明细账1"));
        EXPECT_EQ(cellText(toc, 6, 3), QStringLiteral("1405  库存商品"));
        EXPECT_TRUE(cellText(toc, 6, 5).startsWith(QStringLiteral("期间：")));
        ASSERT_EQ(toc.Hyperlinks().size(), 3u);
        EXPECT_EQ(toc.Hyperlinks()[2].location, QStringLiteral("'明细账3'!A1"));
        EXPECT_EQ(toc.PageSetup().PrintArea(), QStringLiteral("$A$1:$E$6"));
        out->Close(false);
        app::spreadsheetApplication().setActiveWorkbook(book->wb);
        QFile::remove(path);   // the next export may fall in the same second
    }
}

// The notice before the export says where the template comes from as this computer is set up:
// with no download server it asks for no connection.
TEST_F(LedgerExport, TheNoticeSaysWhereTheTemplateComesFrom) {
    // The server address set on this computer and the words the notice must then contain.
    const struct {
        const char* server;
        const char* says;
    } cases[] = {
        {"", "   （1）导出用的模板取自本机的模板文件夹，不需要联网；导出前需要先在账簿标签下选择"},
        {"http://127.0.0.1:9/files", "   （1）导出用的模板取自本机的模板文件夹，那里没有时从设置的下载服务器获取（需要联网）；导出前需要"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        net::setServerAddress(QString::fromUtf8(c.server));
        ui::ScriptedAnswerer answers;
        // Cancel at the notice, so that no template is looked for and no connection is tried in
        // either case.
        answers.pushMessage(ui::vbCancel);
        EXPECT_TRUE(ledgersui::exportLedgers(app::state(), page, dir.path()).isEmpty());
        // Put back before the assertion, since a failing ASSERT leaves the test at once and the
        // address would stay set for the tests that follow.
        net::setServerAddress(QString());
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.messages().first().contains(QString::fromUtf8(c.says))) << answers.messages().first().toStdString();
    }
}

TEST_F(LedgerExport, StopsLeaveTheAccountSetAsItWas) {
    // One way to stop. setUp spoils the state after the fixture has been built, and message must
    // be part of the last text shown; an empty message matches anything, so the cancelled row
    // checks no wording.
    struct Case {
        const char* name;
        std::function<void(LedgerExport&)> setUp;
        const char* message;   // part of the last message
        bool switchedToUsed;   // the list was switched before the stop
    };
    // The first five rows stop before the list is switched to used accounts, the last two after
    // it. For those two the list and C38 are not compared, because the switch is made by then.
    const Case cases[] = {
        {"cancel at the notice", [](LedgerExport&) {}, "", false},
        {"C33 is no year", [](LedgerExport& t) { S::setSetting(*t.book->wb, S::LedgerStartYear, QStringLiteral("去年")); }, "C33", false},
        {"C34 is no year", [](LedgerExport& t) { S::setSetting(*t.book->wb, S::LedgerEndYear, QStringLiteral("2024年")); }, "C34", false},
        {"no settings sheet", [](LedgerExport& t) { t.book->wb->deleteSheet(t.book->wb->findSheet(layout::kSettingsSheet)); },
         "账套基础信息表", false},
        {"an empty list", [](LedgerExport& t) {
             app::state().ledger.g_usedAccountsOnly = 1;
             t.page.list.clear();
         }, "没有可导出", false},
        {"a stale 明细账1", [](LedgerExport& t) { t.book->wb->addSheet(QStringLiteral("明细账1")); }, "明细账1", true},
        {"no template", [](LedgerExport&) { qputenv("ZHANGTAO_TEMPLATES", QDir::tempPath().toUtf8() + "/none-here"); },
         "none-here”不存在（由环境变量 ZHANGTAO_TEMPLATES 指定），也没有设置下载服务器，导出没有进行。", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows damage the account set in different ways, so each gets a new one.
        zt::test::resetAll();
        SetUp();
        c.setUp(*this);
        // Taken after the row's own set-up, so that a cleared list, a deleted settings sheet or an
        // added 明细账1 counts as the state to be kept.
        const QStringList listBefore = page.list;
        const int sheetsBefore = book->wb->SheetCount();
        // One row deletes the settings sheet; C38 can be read only where the sheet is still there.
        const bool hasSettings = book->wb->findSheet(layout::kSettingsSheet);
        const QString c38Before = hasSettings ? S::settingText(*book->wb, S::UsedAccountsOnly) : QString();
        ui::ScriptedAnswerer answers;
        answers.pushMessage(QString::fromUtf8(c.name) == QStringLiteral("cancel at the notice") ? ui::vbCancel : ui::vbOK);
        EXPECT_TRUE(ledgersui::exportLedgers(app::state(), page, dir.path()).isEmpty());
        EXPECT_TRUE(answers.lastMessage().contains(QString::fromUtf8(c.message))) << answers.lastMessage().toStdString();
        EXPECT_EQ(app::state().flags.g_exportingLedgers, 0);
        EXPECT_EQ(book->wb->SheetCount(), sheetsBefore);
        // dir is the same for all rows, so a file left by one stop would also fail the rows after
        // it.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        if (!c.switchedToUsed) {
            EXPECT_EQ(page.list, listBefore);
            if (hasSettings) {
                EXPECT_EQ(S::settingText(*book->wb, S::UsedAccountsOnly), c38Before);
            }
        }
        // A stopped export must not hide the panel; a completed one hides it once.
        EXPECT_EQ(page.hidden, 0);
        qunsetenv("ZHANGTAO_TEMPLATES");
    }
}

TEST_F(LedgerExport, AStaleDetailLedgerIsNeverExported) {
    // A 明细账 left by an earlier build, and a list (a search result in used mode) whose only
    // account is built as 数量金额明细账.
    ASSERT_TRUE(ledgersui::buildLedger(app::state(), page.list[0], nullptr));
    // Changes the title of the earlier build, so that its sheet can be told from one built by the
    // export.
    book->wb->findSheet(ledgers::kDetailSheet)->Cells(1, 1).setValue(txt(QStringLiteral("旧的明细账")));
    // With the setting already on, the export takes the list as it stands. Otherwise it would
    // switch it to used accounts and this one-line list would be lost.
    app::state().ledger.g_usedAccountsOnly = 1;
    page.list = {page.list[2]};   // 1405, quantities
    ui::ScriptedAnswerer answers;
    const QString path = ledgersui::exportLedgers(app::state(), page, dir.path());
    ASSERT_FALSE(path.isEmpty()) << answers.lastMessage().toStdString();
    // Fetched by name from the open workbooks: after a successful export the new file is still
    // open.
    sheet::Workbook* out = app::spreadsheetApplication().Workbooks(QFileInfo(path).fileName());
    ASSERT_TRUE(out);
    // The contents and one ledger, so the old 明细账 did not go along as a sheet of its own.
    ASSERT_EQ(out->SheetCount(), 2);
    EXPECT_EQ(cellText(*out->Sheets(2), 1, 1), QStringLiteral("库存商品  明细账"));   // built now, not the old one
    // The stale sheet stays in the account set under its own name.
    ASSERT_TRUE(book->wb->findSheet(ledgers::kDetailSheet));
    EXPECT_EQ(cellText(*book->wb->findSheet(ledgers::kDetailSheet), 1, 1), QStringLiteral("旧的明细账"));
}

TEST_F(LedgerExport, AnExistingExportFileIsNotOverwritten) {
    // Every second gives a new name; fill the folder with the names of the next minute.
    const QDateTime now = QDateTime::currentDateTime();
    // The name carries the time to the second, so sixty files cover any export that picks its name
    // within a minute of now.
    for (int s = 0; s < 60; ++s) {
        QFile f(QDir(dir.path()).filePath(QStringLiteral("03打印用明细账") + now.addSecs(s).toString(QStringLiteral("yyyyMMddhhmmss")) +
                                          QStringLiteral(".xlsm")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    ui::ScriptedAnswerer answers;
    EXPECT_TRUE(ledgersui::exportLedgers(app::state(), page, dir.path()).isEmpty());
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("已经存在"))) << answers.lastMessage().toStdString();
    // Still exactly the sixty files made above: nothing was added and nothing removed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 60);
}

TEST_F(LedgerExport, AFailedMoveOrSaveRemovesWhatTheExportMade) {
    // Where the fault strikes: the stage, the index within it and the reason that must reach the
    // user.
    struct Case {
        const char* stage;
        int at;
        const char* reason;
    };
    // The index counts from 0. With three ledgers, a fault at move 2 comes when two sheets have
    // already gone over, at move 0 before any has, and at save after all of them.
    const Case cases[] = {{"move", 2, "磁盘已满"}, {"move", 0, "不能移动"}, {"save", 0, "无法写入文件"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stage) + " " + std::to_string(c.at));
        zt::test::resetAll();
        SetUp();
        // SetUp does not make a new page, so the counts of the row before would add up.
        page.shownAgain = page.hidden = 0;
        app::state().ledger.g_ledgerFormat = 4;
        // Throws at the one point the row names and lets the other calls pass. It refers to c, so
        // it is taken out again before the row ends.
        ledgers::exportFault() = [&c](const QString& stage, int i) {
            if (stage == QString::fromUtf8(c.stage) && i == c.at) throw sheet::SheetError(QString::fromUtf8(c.reason));
        };
        int shown = 0, hiddenWindows = 0;
        // Counts how often the spreadsheet window is hidden and shown. A failed export must hide
        // it once and show it again, or the user would be left without a window.
        app::hooks().setSpreadsheetVisible = [&](bool on) { on ? ++shown : ++hiddenWindows; };
        const int sheetsBefore = book->wb->SheetCount();
        ui::ScriptedAnswerer answers;
        EXPECT_TRUE(ledgersui::exportLedgers(app::state(), page, dir.path()).isEmpty());
        app::hooks().setSpreadsheetVisible = nullptr;
        ledgers::exportFault() = nullptr;
        // The real cause is told, not a guess about the office version.
        EXPECT_TRUE(answers.lastMessage().contains(QString::fromUtf8(c.reason))) << answers.lastMessage().toStdString();
        EXPECT_FALSE(answers.lastMessage().contains(QStringLiteral("office版本")));
        EXPECT_TRUE(ledgerSheets(*book->wb).isEmpty());
        EXPECT_LE(book->wb->SheetCount(), sheetsBefore + 2);   // at most the pair's own output sheets
        // The export sets a format of its own for each account; the failure must not leave the
        // last of them in the state.
        EXPECT_EQ(app::state().ledger.g_ledgerFormat, 4);
        EXPECT_EQ(app::state().flags.g_exportingLedgers, 0);
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        EXPECT_EQ(hiddenWindows, 1);
        EXPECT_GE(shown, 1);
        EXPECT_EQ(page.shownAgain, 1);
        // Only the account set is still open, so the half-filled export file was closed too.
        EXPECT_EQ(app::spreadsheetApplication().WorkbooksCount(), 1);
        const sheet::Application& a = app::spreadsheetApplication();
        // These switches belong to the whole application. Left off, the spreadsheet would stop
        // reacting or redrawing long after the failed export.
        EXPECT_TRUE(a.EnableEvents && a.ScreenUpdating && a.DisplayAlerts);
    }
}

// A template without 总目录 stops the export when the export file opens, before the first ledger
// is built: nobody waits through every ledger for a stop that was known from the start.
TEST_F(LedgerExport, ATemplateWithoutContentsStopsBeforeAnyLedgerIsBuilt) {
    QTemporaryDir templates;
    ASSERT_TRUE(templates.isValid());
    {
        sheet::Application& xl = app::spreadsheetApplication();
        // kExportTemplatePath begins with a separator, and filePath would take such a path as
        // absolute and drop the folder. mid(1) cuts it off here; in SaveAs below the separator is
        // what joins the two parts.
        sheet::Workbook* t = xl.Open(QDir(sys::templateFolder()).filePath(ledgers::kExportTemplatePath.mid(1)));
        ASSERT_TRUE(t);
        // The only change to the copied template is this sheet name, so the stop can have no other
        // cause.
        t->findSheet(ledgers::kContentsSheet)->setName(QStringLiteral("目录"));
        t->SaveAs(templates.path() + ledgers::kExportTemplatePath);
        t->Close(false);
        // The account set becomes the active workbook again before the export.
        xl.setActiveWorkbook(book->wb);
    }
    // From here the export finds the changed template. SetUp had left the variable empty, and
    // TearDown removes it.
    qputenv("ZHANGTAO_TEMPLATES", templates.path().toUtf8());
    int built = 0;
    // The progress text is written for each ledger, so a count of 0 means that building never
    // began. The function refers to built and is cleared as soon as the export returns.
    ledgersui::exportNotice().update = [&](const QString&, const QString&) { ++built; };
    const int sheetsBefore = book->wb->SheetCount();
    ui::ScriptedAnswerer answers;
    EXPECT_TRUE(ledgersui::exportLedgers(app::state(), page, dir.path()).isEmpty());
    ledgersui::exportNotice().update = nullptr;
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("没有工作表【总目录】"))) << answers.lastMessage().toStdString();
    EXPECT_EQ(built, 0);
    EXPECT_EQ(book->wb->SheetCount(), sheetsBefore);
    // Hidden entries are asked for as well, since the work folder's name begins with a dot and a
    // plain listing would miss it.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(app::spreadsheetApplication().WorkbooksCount(), 1);
    EXPECT_EQ(page.shownAgain, 1);
}

// While the ledgers go into the export file (where a kill may come), no file of that name is
// in the folder: the template waits in a hidden work folder, and the save alone names the file.
TEST_F(LedgerExport, TheExportFileTakesItsNameOnlyWhenSaved) {
    // Everything in the export folder with the hidden entries, used both during the export and
    // after it.
    const auto everything = [this] { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot); };
    QStringList during;
    // The fault hook is used here only to look: it throws nothing, and takes its listing just
    // before the first sheet is moved.
    ledgers::exportFault() = [&](const QString& stage, int i) {
        if (stage == QStringLiteral("move") && i == 0) during = everything();
    };
    ui::ScriptedAnswerer answers;
    const QString path = ledgersui::exportLedgers(app::state(), page, dir.path());
    ledgers::exportFault() = nullptr;
    ASSERT_FALSE(path.isEmpty()) << answers.messages().join(QLatin1Char('|')).toStdString();
    // One entry and no more: the work folder, and no export file under its final name or any
    // other.
    ASSERT_EQ(during.size(), 1) << during.join(' ').toStdString();
    EXPECT_TRUE(during[0].startsWith(QStringLiteral(".~work."))) << during[0].toStdString();
    // After the save the work folder has gone and the named file is all that is left.
    EXPECT_EQ(everything(), QStringList{QFileInfo(path).fileName()});
}

// An export killed on its way left its work folder and the empty temporary of its save in the
// folder named for the export, where no program start looks: the next export there removes
// them; a living command's work folder stays.
TEST_F(LedgerExport, TheNextExportRemovesWhatAKilledOneLeft) {
    // A child that ends at once and is waited for gives a process number that was real but no
    // longer runs, which is what a killed export leaves in its names.
    const pid_t dead = ::fork();
    // _exit leaves without the exit handlers and without flushing output buffers copied from the
    // parent, which would otherwise be written twice.
    if (dead == 0) ::_exit(0);
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    const QDir folder(dir.path());
    // The process number stands in the middle of each name, and that is what tells a dead owner
    // from a living one. The third name carries the number of this test's own process.
    const QString work = QStringLiteral(".~work.%1.abcdefghijkl").arg(dead);
    const QString temporary = QStringLiteral(".~03打印用明细账20250101080000.xlsm.%1.bcdefghijklm.tmp").arg(dead);
    const QString living = QStringLiteral(".~work.%1.cdefghijklmn").arg(::getpid());
    // The dead work folder gets a subfolder, and a file in it below, so it can be removed only
    // together with its contents.
    ASSERT_TRUE(folder.mkpath(work + QStringLiteral("/模板")) && folder.mkpath(living));
    for (const QString& name : {temporary, work + QStringLiteral("/模板/03dayinyongmingxizhang.xlsm")}) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // written before this process started, as a killed run's are
    for (const QString& name : {work, temporary, living}) {
        // Set after the files are made, because making an entry in a folder renews that folder's
        // time. The living folder gets the same old time as the others, so its age cannot be what
        // saves it.
        const struct timeval old[2] = {{1700000000, 0}, {1700000000, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(folder.filePath(name)).constData(), old), 0);
    }
    ui::ScriptedAnswerer answers;
    const QString path = ledgersui::exportLedgers(app::state(), page, dir.path());
    ASSERT_FALSE(path.isEmpty()) << answers.messages().join(QLatin1Char('|')).toStdString();
    QStringList expected{QFileInfo(path).fileName(), living};
    // Sorted to match the listing below, which comes in order of name.
    expected.sort();
    EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name), expected);
}

// In the comprehensive auxiliary mode the list holds items: the export writes the ledgers of
// those that have openings or lines, each as its single build, and leaves the list and the
// used-accounts setting alone. A mode picked but not applied leaves accounts in the list, and
// their ledgers go out. Items with nothing to show stop the export with a message.
// A category listed with its items is not exported: its ledger would repeat every line of
// theirs. Listed alone it is, and so is every item.
TEST(ExportedItemLines, ACategoryGoesWhenItsItemsAreListed) {
    // The lines listed and those of them that should be exported, in the same order.
    struct Case {
        const char* name;
        QStringList lines, kept;
    };
    const QString c3 = QStringLiteral("3          部门核算"), i3001 = QStringLiteral("3001          办公室"),
                  i3002 = QStringLiteral("3002          财务部"), c1 = QStringLiteral("1          客户核算"),
                  g1013 = QStringLiteral("1013          华东集团");
    // The first digit ties an item to its category: 3001 belongs to 3, and the group 1013 to 1. So
    // in {1, 3, 3001} the 3 goes because 3001 is listed, and the 1 stays because no line of its
    // own is.
    const Case cases[] = {
        {"a category with its items", {c3, i3001, i3002}, {i3001, i3002}},
        {"a category alone (a search)", {c3}, {c3}},
        {"two categories, one with items", {c1, c3, i3001}, {c1, i3001}},
        {"a group is an item of its category", {c1, g1013}, {g1013}},
        {"items only", {i3001, i3002}, {i3001, i3002}},
    };
    for (const Case& c : cases) EXPECT_EQ(ledgers::exportedItemLines(c.lines), c.kept) << c.name;
}

TEST_F(LedgerExport, TheItemExportDoesNotRepeatACategorysLines) {
    // Category 3 with two items, and below one voucher line for each item. A ledger of the
    // category would show both lines a second time.
    book->item(QStringLiteral("3"), 1, QStringLiteral("部门核算"))
        .item(QStringLiteral("3001"), 2, QStringLiteral("办公室"))
        .item(QStringLiteral("3002"), 2, QStringLiteral("财务部"));
    book->line({2024, 3, 9, QStringLiteral("6602"), 20.0, {}, QStringLiteral("记-4"), QStringLiteral("办公"), {}, {}, {}, {}, {}, QStringLiteral("3001")})
        .line({2024, 3, 9, QStringLiteral("6602"), 30.0, {}, QStringLiteral("记-5"), QStringLiteral("财务"), {}, {}, {}, {}, {}, QStringLiteral("3002")});
    app::AttachSpreadsheet();
    app::LedgerRequest& o = app::state().ledger;
    // Both are set to 3: the mode is chosen and the list already shows it. With the shown mode at
    // 1 the lines would be taken for accounts.
    o.g_auxMode = o.g_shownAuxMode = 3;
    page.list = {QStringLiteral("3          部门核算"), QStringLiteral("3001          办公室"), QStringLiteral("3002          财务部")};
    ui::ScriptedAnswerer answers;
    const QString path = ledgersui::exportLedgers(app::state(), page, dir.path());
    ASSERT_FALSE(path.isEmpty()) << answers.messages().join(QLatin1Char('|')).toStdString();
    sheet::Workbook* out = app::spreadsheetApplication().Workbooks(QFileInfo(path).fileName());
    ASSERT_TRUE(out);
    // 总目录 and one ledger per item: each voucher line once
    ASSERT_EQ(out->SheetCount(), 3);
    // Walks each ledger from row 6 for as long as column 4 has text and counts the rows that also
    // have column 3, which are the voucher lines. Two lines came in, so two must come out; with
    // the category's ledger it would be four.
    int lines = 0;
    for (int i = 2; i <= out->SheetCount(); ++i)
        for (int r = 6; !cellText(*out->Sheets(i), r, 4).isEmpty(); ++r)
            if (!cellText(*out->Sheets(i), r, 3).isEmpty()) ++lines;
    EXPECT_EQ(lines, 2);
    out->Close(false);
    app::spreadsheetApplication().setActiveWorkbook(book->wb);
    QFile::remove(path);
}

TEST_F(LedgerExport, TheComprehensiveAuxiliaryModeExportsItemLedgers) {
    // Three items: 3001 gets two lines below on different accounts, 3002 gets nothing, and 3003
    // gets an opening of 500 on 1002 and no lines.
    book->item(QStringLiteral("3001"), 1, QStringLiteral("张三")).item(QStringLiteral("3002"), 1, QStringLiteral("李四"));
    book->item(QStringLiteral("3003"), 1, QStringLiteral("王五")).itemOpening(QStringLiteral("1002"), QStringLiteral("3003"), 500, 0);
    book->line({2024, 3, 9, QStringLiteral("1002"), 20.0, {}, QStringLiteral("记-4"), QStringLiteral("收回"), {}, {}, {}, {}, {}, QStringLiteral("3001")})
        .line({2024, 3, 9, QStringLiteral("6602"), {}, 20.0, QStringLiteral("记-4"), QStringLiteral("收回"), {}, {}, {}, {}, {}, QStringLiteral("3001")});
    app::AttachSpreadsheet();
    const QStringList items = {QStringLiteral("3001          张三"), QStringLiteral("3002          李四"), QStringLiteral("3003          王五")};
    app::LedgerRequest& o = app::state().ledger;
    // Off, so the check after the export can show that the item export does not switch it on as
    // the account export does.
    o.g_usedAccountsOnly = 0;
    o.g_auxMode = o.g_shownAuxMode = 3;
    // 3001 with lines of two accounts, 3002 with nothing (left out), 3003 with an opening only
    QStringList want;
    // Builds the two ledgers that are expected. Each sheet is deleted once it is dumped, so the
    // next build and the export start without one.
    for (const QString& item : {items[0], items[2]}) {
        app::state().flags.g_exportingLedgers = -1;
        EXPECT_TRUE(ledgersui::buildItemLedger(app::state(), item, nullptr));
        app::state().flags.g_exportingLedgers = 0;
        want << dump(*book->wb->findSheet(ledgers::kDetailSheet));
        book->wb->deleteSheet(book->wb->findSheet(ledgers::kDetailSheet));
    }
    page.list = items;
    {
        ui::ScriptedAnswerer answers;
        const QString path = ledgersui::exportLedgers(app::state(), page, dir.path());
        ASSERT_FALSE(path.isEmpty()) << answers.messages().join(QLatin1Char('|')).toStdString();
        // the account set has no folder here: the export file is named
        EXPECT_EQ(answers.lastMessage(), QStringLiteral("导出全部明细账到新文件完成，新导出明细账文件保存为“%1”。").arg(QDir::toNativeSeparators(path)));
        EXPECT_EQ(page.list, items);
        EXPECT_EQ(o.g_usedAccountsOnly, 0);
        EXPECT_EQ(o.g_auxMode, 3);
        sheet::Workbook* out = app::spreadsheetApplication().Workbooks(QFileInfo(path).fileName());
        ASSERT_TRUE(out);
        // The contents and two ledgers, since 3002 has nothing to show and gets none.
        ASSERT_EQ(out->SheetCount(), 3);
        // The numbers run on without a gap: 3003 is the third item but becomes 明细账2.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(out->Sheets(i + 2)->Name(), QStringLiteral("明细账%1").arg(i + 1));
            EXPECT_EQ(dump(*out->Sheets(i + 2)), want[i]) << i;
        }
        EXPECT_EQ(cellText(*out->Sheets(2), 1, 1), ledgers::kItemLedgerTitle);
        // The opening of 3003 appears as the balance in row 6, so an item without any line still
        // has its ledger.
        EXPECT_EQ(cellText(*out->Sheets(3), 6, 8), QStringLiteral("500"));
        out->Close(false);
        app::spreadsheetApplication().setActiveWorkbook(book->wb);
        QFile::remove(path);
    }
    {
        // picked in the dialog, not applied: the list holds accounts and their ledgers go out
        o.g_shownAuxMode = 1;
        // Already on, so the export does not refill the list and the one account put in it stays.
        o.g_usedAccountsOnly = 1;
        page.list = {QStringLiteral("1002  银行存款")};
        ui::ScriptedAnswerer answers;
        const QString path = ledgersui::exportLedgers(app::state(), page, dir.path());
        ASSERT_FALSE(path.isEmpty()) << answers.messages().join(QLatin1Char('|')).toStdString();
        sheet::Workbook* out = app::spreadsheetApplication().Workbooks(QFileInfo(path).fileName());
        ASSERT_TRUE(out);
        EXPECT_EQ(cellText(*out->Sheets(2), 1, 1), QStringLiteral("银行存款  明细账"));
        // The mode that was picked but not applied is left as it is; the export went by the shown
        // mode and did not change the other.
        EXPECT_EQ(o.g_auxMode, 3);
        out->Close(false);
        app::spreadsheetApplication().setActiveWorkbook(book->wb);
        QFile::remove(path);
    }
    {
        // Back to a list of items, holding only 3002, which has neither an opening nor a line.
        o.g_shownAuxMode = 3;
        page.list = {items[1]};
        const int sheetsBefore = book->wb->SheetCount();
        ui::ScriptedAnswerer answers;
        EXPECT_TRUE(ledgersui::exportLedgers(app::state(), page, dir.path()).isEmpty());
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("没有可导出的明细账"))) << answers.lastMessage().toStdString();
        // The stop leaves no sheet in the account set and no file in the folder.
        EXPECT_EQ(book->wb->SheetCount(), sheetsBefore);
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
}

// Calls moveSheetsAfterLast without an export around it. A move either takes all the named sheets,
// with everything that belongs to them, or throws and leaves both workbooks as they were.
TEST(LedgerSheetMove, CopiesMatchTheirSourcesAndAFailureChangesNothing) {
    using sheet::CellValue;
    // There is no fixture here to do it, so the test clears the shared application itself.
    zt::test::resetAll();
    sheet::Application& xl = app::spreadsheetApplication();
    sheet::Workbook* from = xl.Add();
    sheet::Workbook* to = xl.Add();
    // The target begins with one sheet, so a failed move must leave a count of 1 and moved sheets
    // start at position 2.
    to->Sheets(1)->setName(QStringLiteral("总目录"));
    QStringList names;
    for (int i = 1; i <= 3; ++i) {
        sheet::Worksheet* ws = from->addSheet(QStringLiteral("明细账%1").arg(i));
        names << ws->Name();
        // From here each sheet gets one of the things a move could lose: a merge, fonts, number
        // formats, colours, widths, a comment, a conditional format, the page set-up and frozen
        // panes. The values depend on i, so sheets that changed places would be noticed.
        ws->Cells(1, 1).setValue(CellValue::text(QStringLiteral("标题%1").arg(i)));
        ws->RangeA1(QStringLiteral("A1:D1")).Merge();
        ws->Cells(1, 1).Font().setBold(true);
        ws->Cells(2, 2).setValue(1234.5 * i);
        ws->Cells(2, 2).setNumberFormat(QStringLiteral("#,##0.00"));
        ws->Cells(2, 2).Interior().setColor(0x00FFFF);
        ws->Columns(3).setColumnWidth(21);
        ws->AddComment(2, 2, QStringLiteral("批注"));
        ws->addFormatCondition(ws->RangeA1(QStringLiteral("B2:B9")), QStringLiteral("B2<0"), 0x0000FF);
        ws->PageSetup().setPrintArea(QStringLiteral("$A$1:$D$9"));
        ws->PageSetup().setOrientation(sheet::xlLandscape);
        ws->freezePanes(5, 0);
        // The same name three times, each belonging to its own sheet. Such a name has to travel
        // with its sheet and may not clash with the others in the target.
        from->addName(QStringLiteral("本表"), QStringLiteral("='明细账%1'!$A$1").arg(i), ws);
        if (i == 1) from->addSheet(QStringLiteral("其他"));   // the ledgers need not stand together
    }
    const int fromSheets = from->SheetCount();
    auto sheetNames = [](sheet::Workbook& wb) {
        QStringList out;
        for (int i = 1; i <= wb.SheetCount(); ++i) out << wb.Sheets(i)->Name();
        return out;
    };
    // Includes 其他, which stands among the ledgers, so putting the sheets back at the end would not
    // pass for their old places.
    const QStringList order = sheetNames(*from);
    std::vector<QString> before;
    for (const QString& n : names) before.push_back(dump(*from->Sheets(n)));
    struct Case { const char* name; int failAt; };
    // The failures come first, because the whole move empties the source of the sheets they need.
    // At index 1 one sheet has already gone over, at index 2 two have; -1 matches no index, so
    // nothing is thrown.
    for (const Case& c : {Case{"a failure at the second sheet", 1}, Case{"a failure at the last sheet", 2},
                          Case{"the whole move", -1}}) {
        SCOPED_TRACE(c.name);
        ledgers::exportFault() = [&c](const QString&, int i) {
            if (i == c.failAt) throw sheet::SheetError(QStringLiteral("中途失败"));
        };
        if (c.failAt >= 0) {
            EXPECT_THROW(ledgers::moveSheetsAfterLast(*from, names, *to), sheet::SheetError);
            // The names must be back in their old order, not merely all present.
            EXPECT_EQ(sheetNames(*from), order);
            EXPECT_EQ(to->SheetCount(), 1);
            // the sheets already moved are back in their places as they were
            for (int i = 0; i < 3; ++i) {
                sheet::Worksheet& ws = *from->Sheets(names[i]);
                EXPECT_EQ(dump(ws), before[std::size_t(i)]) << i;
                // The name must belong to this sheet again; a name left with the target or made
                // valid for the whole workbook would not be found for it.
                EXPECT_TRUE(from->findName(QStringLiteral("本表"), &ws)) << i;
                EXPECT_EQ(ws.PageSetup().PrintArea(), QStringLiteral("$A$1:$D$9")) << i;
            }
            continue;
        }
        std::vector<QString> dumps;
        for (const QString& n : names) dumps.push_back(dump(*from->Sheets(n)));
        ledgers::moveSheetsAfterLast(*from, names, *to);
        // Three sheets fewer: the ledgers are moved and not copied, and 其他 stays.
        EXPECT_EQ(from->SheetCount(), fromSheets - 3);
        ASSERT_EQ(to->SheetCount(), 4);
        for (int i = 0; i < 3; ++i) {
            // Ledger i lands at position i + 2, behind the contents and in the order of names.
            sheet::Worksheet& ws = *to->Sheets(i + 2);
            EXPECT_EQ(ws.Name(), names[i]);
            EXPECT_EQ(dump(ws), dumps[std::size_t(i)]);
            // The checks from here name each property by itself, so a loss is reported as what it
            // is and does not depend on what the dump covers.
            EXPECT_TRUE(ws.Cells(1, 1).MergeCells());
            EXPECT_TRUE(ws.Cells(1, 1).Font().Bold());
            EXPECT_EQ(ws.Cells(2, 2).Interior().Color(), 0x00FFFF);
            EXPECT_DOUBLE_EQ(ws.Columns(3).ColumnWidth(), 21);
            ASSERT_EQ(ws.Comments().size(), 1u);
            EXPECT_EQ(ws.FormatConditionsCount(), 1);
            EXPECT_EQ(ws.PageSetup().PrintArea(), QStringLiteral("$A$1:$D$9"));
            EXPECT_EQ(ws.PageSetup().Orientation(), int(sheet::xlLandscape));
            EXPECT_EQ(ws.frozenRows(), 5);
            EXPECT_TRUE(to->findName(QStringLiteral("本表"), &ws));
        }
    }
    // Cleared by hand, since the last lambda refers to the loop's c and no TearDown follows a
    // plain TEST.
    ledgers::exportFault() = nullptr;
}

} // namespace
} // namespace ledgertest

// The closing message says where the export file went: beside the account set as the window's
// text says, elsewhere (a folder given to booktool, relative ones too) by its whole path.
TEST(LedgerExportMessage, NamesWhereTheFileWent) {
    // Both full paths are built from the current folder, so beside and set differ only in the file
    // name. None of the files needs to exist, as the message is made from the paths alone.
    const QString set = QDir::current().absoluteFilePath(QStringLiteral("账套/测试账套.xlsm"));
    const QString beside = QDir::current().absoluteFilePath(QStringLiteral("账套/03打印用明细账20250101.xlsm"));
    const QString elsewhere = QStringLiteral("lg/exp/03打印用明细账20250101.xlsm");
    // In the same folder the message names no path. For the relative one it gives the absolute
    // path with the system's own separators, so the user can find the file without knowing where
    // the program was started.
    const struct { QString exported; QString message; } cases[] = {
        {beside, QStringLiteral("导出全部明细账到新文件完成，新导出明细账文件和账套文件保存在同一文件夹。")},
        {elsewhere, QStringLiteral("导出全部明细账到新文件完成，新导出明细账文件保存为“%1”。")
                        .arg(QDir::toNativeSeparators(QDir::current().absoluteFilePath(elsewhere)))},
    };
    for (const auto& c : cases) EXPECT_EQ(ledgers::exportDoneMessage(c.exported, set), c.message) << c.exported.toStdString();
}
