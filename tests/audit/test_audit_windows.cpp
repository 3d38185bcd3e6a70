// The audit window and the project window: their texts and buttons, the way between them and
// back to the panel, the date boxes completed while typing, and the record loaded and saved
// with the cut-off check against the account set's vouchers.
#include "fixture.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "audit/record.h"
#include "audit/sampling.h"
#include "audit/samplingpaper.h"
#include "audit/ui/handlers.h"
#include "platform/print/recording.h"
#include "templates/sampling_paper_template.h"
#include "audit/state.h"
#include "audit/ui/form6000.h"
#include "audit/ui/form6002.h"
#include "platform/ui/core/dialogs.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <array>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>

using zt::test::ScratchDir;

namespace {

// A program home of its own (the work drive of the record) and an attached book whose 凭证表
// holds a voucher dated in `voucherYear` (none: 0).
struct WindowFixture {
    // Declared first and so destroyed last: the destructor body has closed the book and unset
    // ZHANGTAO_HOME before the folder goes.
    ScratchDir home;
    sheet::Application& app = app::spreadsheetApplication();
    sheet::Workbook* book = nullptr;
    // Counts the calls of the showMainWindow hook, which is how a test sees that closing a window
    // led back to the panel.
    int panelShown = 0;

    // The home is set before a window can look for its record there, and both states are reset
    // before the hook, the workbook and the unit name are put in. A reset after those lines could
    // undo them.
    explicit WindowFixture(int voucherYear = 2025) {
        qputenv("ZHANGTAO_HOME", home.path().toUtf8());
        app::resetState();
        audit::state() = audit::AuditState();
        // The hook holds a pointer to this fixture, so it must not outlive it; the destructor
        // empties it.
        app::hooks().showMainWindow = [this] { ++panelShown; };
        book = app.Add();
        book->Sheets(1)->setName(QStringLiteral("凭证表"));
        book->Sheets(1)->Cells(1, 1).setValue(sheet::CellValue::text(QStringLiteral("凭证表")));
        book->Sheets(1)->Cells(2, 1).setValue(sheet::CellValue::text(QStringLiteral("日期")));
        // Only the year varies: 2025 puts 2025-03-31 in row 3, below the title and the heading,
        // while 0 leaves the table with no voucher row at all.
        if (voucherYear) book->Sheets(1)->Cells(3, 1).setDate(vb::DateSerial(voucherYear, 3, 31));
        app::state().link.g_workbook = book;
        app::state().params.g_unitName = QStringLiteral("甲公司");
    }
    // The windows go first, while the book and the hook still exist, because unloading the audit
    // window calls showMainWindow and so touches panelShown. The book is closed without saving, so
    // a test that changed it leaves nothing behind.
    ~WindowFixture() {
        ui::unloadAll();
        book->Close(false);
        app::hooks().showMainWindow = {};
        qunsetenv("ZHANGTAO_HOME");
    }
};

// Fills every box of the project window, so that a test can then spoil a single one. Call it
// before clearing a box, since it overwrites them all.
void fill(auditui::Form6002& f, const QString& cutOff) {
    const audit::AuditInfo info = zt::test::audit::completeRecord();
    f.Text(1)->setText(QStringLiteral("甲公司"));
    // Box n takes field n - 2, from box 2 with field 0 to box 14 with field 12. Box 1 stands
    // outside this mapping because the unit name is not one of the record's fields.
    for (int n = 2; n <= 14; ++n) f.Text(n)->setText(info.text(audit::AuditField(n - 2)));
    // Box 3 is the cut-off date. The loop has just written the complete record's own date there,
    // so this line has to come after it.
    f.Text(3)->setText(cutOff);
}

} // namespace

TEST(AuditWindow, ButtonsTextsAndTheWayBetweenTheWindows) {
    WindowFixture fx;
    ui::ScriptedAnswerer answers;
    auditui::showAuditWindow();
    auditui::Form6000& f = ui::form<auditui::Form6000>();
    EXPECT_EQ(f.Caption(), QStringLiteral("生成审计底稿"));
    EXPECT_TRUE(f.standsInForPanel());
    const std::pair<QPushButton*, const char*> families[] = {{f.Command2, "1、流动资产 类底稿生成"},
                                                             {f.Command3, "2、非流动资产 类底稿生成"},
                                                             {f.Command4, "3、流动负债 类底稿生成"},
                                                             {f.Command5, "4、权益类 底稿生成"},
                                                             {f.Command7, "6、其他损益类底稿生成"}};
    for (const auto& [button, caption] : families) {
        EXPECT_EQ(button->text(), QString::fromUtf8(caption));
        EXPECT_TRUE(button->isEnabled());
    }
    const std::pair<QPushButton*, const char*> others[] = {
        {f.Command1, "凭证抽查"}, {f.Command9, "凭证抽查02"}, {f.Command11, "表格打印示例"}, {f.Command12, "打开三行文字"}};
    for (const auto& [button, caption] : others) {
        EXPECT_EQ(button->text(), QString::fromUtf8(caption));
        // The buttons are enabled although the fixture's book has neither a ledger nor a paper
        // template; what is lacking is reported on the press, not by greying the button.
        EXPECT_TRUE(button->isEnabled()) << caption;
    }
    // a run without 科目余额表 stops at its message, the window stays
    f.Command2->click();
    // The fixture's book holds nothing but 凭证表, so the run ends at its first need, the balance
    // table.
    EXPECT_EQ(answers.lastMessage(), audit::missingBalanceSheetMessage());
    EXPECT_TRUE(f.isVisible());
    // 录入审计项目信息: this window hides for the project window, which brings it back
    f.Command8->click();
    EXPECT_FALSE(f.isVisible());
    // An assertion that stops the test, since the lines below work on the project window.
    ASSERT_TRUE(ui::isLoaded<auditui::Form6002>());
    auditui::Form6002& p = ui::form<auditui::Form6002>();
    EXPECT_TRUE(p.isVisible());
    EXPECT_TRUE(p.windowFlags() & Qt::WindowStaysOnTopHint);
    p.Unload();
    EXPECT_TRUE(ui::form<auditui::Form6000>().isVisible());
    // Closing the project window returns to the audit window and must not reach the panel, hence
    // still 0. Only unloading the audit window itself, below, raises the count to 1.
    EXPECT_EQ(fx.panelShown, 0);
    ui::form<auditui::Form6000>().Unload();
    EXPECT_EQ(fx.panelShown, 1);
}

TEST(ProjectWindow, DateBoxesCompleteAsTheUserTypes) {
    WindowFixture fx;
    ui::ScriptedAnswerer answers;
    auditui::showProjectWindow();
    auditui::Form6002& f = ui::form<auditui::Form6002>();
    // A 1 after the year may still become 10, 11 or 12, so it waits for the next key: "20231231"
    // reads on to month 12, and the dot in "20231." ends month 1. A 3 can begin no two-digit
    // month, so "20233" gets its 月 at once and in "202335" the 5 is already the day.
    const std::pair<int, const char*> typed[] = {{3, "20231231"}, {5, "202335"}, {7, "20231."}, {8, "2023"}, {9, "20233"}};
    for (const auto& [box, keys] : typed) {
        // Opening the window may have filled the box, and the keys would be added to that text.
        f.Text(box)->clear();
        // Keys are sent one by one because the completion works on each keystroke; setting the
        // whole text at once would not test the steps between.
        QTest::keyClicks(f.Text(box), QString::fromLatin1(keys));
    }
    EXPECT_EQ(f.Text(3)->text(), QStringLiteral("2023年12月31日"));
    // The completion rewrites the text, so the cursor has to end up behind it, or the next key
    // would land inside the date.
    EXPECT_EQ(f.Text(3)->cursorPosition(), int(f.Text(3)->text().size()));
    // the hint beside the boxes asks for as many digits as a whole date takes (yyyymmdd)
    const QLabel* hint = f.findChild<QLabel*>(QStringLiteral("Label15"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->text().contains(QStringLiteral("yyyymmdd")));
    const QString digits = QStringLiteral("零一二三四五六七八九");
    const QRegularExpressionMatch asked = QRegularExpression(QStringLiteral("输入(.)位")).match(hint->text());
    ASSERT_TRUE(asked.hasMatch()) << hint->text().toStdString();
    // The position of a numeral in the string above is its value: 八 stands at index 8, which
    // equals the eight characters of 20231231.
    EXPECT_EQ(digits.indexOf(asked.captured(1)), QStringLiteral("20231231").size()) << hint->text().toStdString();
    EXPECT_EQ(f.Text(5)->text(), QStringLiteral("2023年3月5"));
    EXPECT_EQ(f.Text(7)->text(), QStringLiteral("2023年1月"));
    EXPECT_EQ(f.Text(8)->text(), QStringLiteral("2023年"));
    EXPECT_EQ(f.Text(9)->text(), QStringLiteral("2023年3月"));
    // the other boxes take what is typed
    f.Text(4)->clear();
    // Box 4 is not a date box: the same four digits that become 2023年 in box 8 stay as typed here.
    QTest::keyClicks(f.Text(4), QStringLiteral("2023"));
    EXPECT_EQ(f.Text(4)->text(), QStringLiteral("2023"));
}

TEST(ProjectWindow, LoadFillsTheBoxesFromTheRecordWithTheDefaults) {
    WindowFixture fx;
    ui::ScriptedAnswerer answers;
    auditui::showProjectWindow();
    auditui::Form6002& f = ui::form<auditui::Form6002>();
    EXPECT_TRUE(answers.messages().isEmpty());
    // Nothing has been saved by the user yet, so opening the window is enough to create the record
    // file in the home.
    EXPECT_TRUE(QFileInfo::exists(audit::recordPath(fx.home.path())));
    // The unit name comes from the program's parameters, where the fixture put it, and the boxes
    // below show the record's defaults.
    EXPECT_EQ(f.Text(1)->text(), QStringLiteral("甲公司"));
    EXPECT_EQ(f.Text(2)->text(), QStringLiteral("财务报表审计"));
    EXPECT_EQ(f.Text(13)->text(), QStringLiteral("审计部"));
    EXPECT_EQ(f.Text(2)->toolTip(), QStringLiteral("填写：财务报表审计、专项审计  等。"));
}

TEST(ProjectWindow, SaveChecksTheBoxesAndTheCutOffYear) {
    struct Case {
        int voucherYear;    // 0: no voucher, the current year stands in
        QString cutOff;
        bool closes;
    };
    // Taken from the clock, so that the cases without a voucher hold in whatever year the test
    // runs.
    const int thisYear = QDate::currentDate().year();
    // The check compares years, not days: with no voucher, 31 December of this year passes even
    // when it is still ahead, while 31 January of the next year is refused. With a voucher of
    // 2025, a cut-off in 2025 passes and one in 2026 does not.
    const Case cases[] = {{2025, QStringLiteral("2025年3月31日"), true},
                          {2025, QStringLiteral("2026年3月31日"), false},
                          {0, QStringLiteral("%1年12月31日").arg(thisYear), true},
                          {0, QStringLiteral("%1年1月31日").arg(thisYear + 1), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cutOff.toStdString());
        // A new fixture for each case gives an empty home, so the record read back below cannot
        // come from the case before.
        WindowFixture fx(c.voucherYear);
        ui::ScriptedAnswerer answers;
        auditui::showProjectWindow();
        auditui::Form6002& f = ui::form<auditui::Form6002>();
        fill(f, c.cutOff);
        f.Command1->click();
        // saved either way; the record is read back as typed
        const audit::LoadResult saved = audit::readRecordFile(audit::recordPath(fx.home.path()), QString(), false);
        EXPECT_EQ(saved.info.text(audit::afCutOffDate), c.cutOff);
        EXPECT_EQ(saved.unitName, QStringLiteral("甲公司"));
        EXPECT_EQ(audit::state().g_auditInfo.text(audit::afFirmName), QStringLiteral("明信会计师事务所"));
        // A refused cut-off keeps the window open for correction, with the one message checked
        // below; an accepted one closes it without a word.
        EXPECT_EQ(ui::isLoaded<auditui::Form6002>(), !c.closes);
        EXPECT_EQ(answers.messages(), c.closes ? QStringList() : QStringList{audit::cutOffAfterVouchersMessage()});
    }
}

TEST(ProjectWindow, AnEmptyBoxSavesNothingButTheProgramFollowsTheBoxes) {
    WindowFixture fx;
    ui::ScriptedAnswerer answers;
    auditui::showProjectWindow();
    auditui::Form6002& f = ui::form<auditui::Form6002>();
    fill(f, QStringLiteral("2025年3月31日"));
    // One empty box is enough to stop the save, whatever the other boxes hold.
    f.Text(12)->clear();
    f.Command1->click();
    EXPECT_EQ(answers.messages(), QStringList{audit::incompleteBoxesMessage()});
    EXPECT_TRUE(ui::isLoaded<auditui::Form6002>());
    // The state in memory takes over the boxes even though the save is refused, so the two can
    // differ after this message.
    EXPECT_EQ(audit::state().g_auditInfo.text(audit::afCutOffDate), QStringLiteral("2025年3月31日"));
    // The file is still as the opening of the window left it, with no cut-off date.
    EXPECT_TRUE(audit::readRecordFile(audit::recordPath(fx.home.path()), QString(), false).info.text(audit::afCutOffDate).isEmpty());
}

namespace {

// 明细账 as the three-column ledger leaves it: captions in row 4, the lines from row 6 (month,
// day, 凭证号, 摘要, 借方, 贷方).
void writeSmallLedger(sheet::Workbook& book) {
    sheet::Worksheet& ws = *book.addSheet(QStringLiteral("明细账"));
    auto t = [](const char* s) { return sheet::CellValue::text(QString::fromUtf8(s)); };
    const char* captions[] = {"凭证号", "摘要", "借方", "贷方", "借或贷", "余额", "对方科目"};
    ws.Cells(4, 1).setValue(t("2025年"));
    // Column 3 takes caption 0 and column 9 caption 6; columns 1 and 2 get their headings in rows
    // 4 and 5 instead.
    for (int c = 3; c <= 9; ++c) ws.Cells(4, c).setValue(t(captions[c - 3]));
    ws.Cells(5, 1).setValue(t("月"));
    ws.Cells(5, 2).setValue(t("日"));
    struct L { const char* number; double dr, cr; };
    // Two debit and two credit lines with four different amounts, so that a threshold or a skipped
    // side each leaves a recognisable set of voucher numbers. The credits add up to 380.
    const L lines[] = {{"记-1", 100, 0}, {"记-2", 500, 0}, {"记-3", 0, 300}, {"记-4", 0, 80}};
    int r = 6;
    for (const L& l : lines) {
        ws.Cells(r, 1).setValue(t("2025-01"));
        // The row number serves as the day, giving 6 to 9.
        ws.Cells(r, 2).setValue(sheet::CellValue::number(r));
        ws.Cells(r, 3).setValue(t(l.number));
        ws.Cells(r, 4).setValue(t("摘要"));
        // A side without an amount stays an empty cell instead of holding 0.
        if (l.dr) ws.Cells(r, 5).setValue(sheet::CellValue::number(l.dr));
        if (l.cr) ws.Cells(r, 6).setValue(sheet::CellValue::number(l.cr));
        ++r;
    }
    ws.RangeA1(QStringLiteral("A:A")).setNumberFormat(QStringLiteral("@"));
}

// The voucher numbers of the sampled lines, from row 2 to the first empty A.
QStringList sampledVouchers(sheet::Worksheet& ws) {
    QStringList out;
    for (int r = 2; !ws.Cells(r, 1).Value().isEmpty(); ++r) {
        const sheet::CellValue v = ws.Cells(r, 2).Value();
        out << (v.isText() ? v.asText() : QString::number(v.asNumber()));
    }
    // Sorted so that the comparison does not depend on the order in which the lines were drawn; a
    // line drawn twice would still show.
    out.sort();
    return out;
}

} // namespace

TEST(AuditWindow, SampleButtonSamplesTheLedgerAtHandWithTheLastPapersSettings) {
    struct Case {
        const char* what;
        int threshold;
        std::array<std::int32_t, 2> flags;   // credit, debit
        QStringList vouchers;
    };
    // A threshold of 150 drops 100 and 80 and keeps 500 (记-2) and 300 (记-3). A flag leaves its
    // side out only when it is exactly 1, which the last case shows with 2: all four lines are
    // sampled.
    const Case cases[] = {
        {"everything", 0, {0, 0}, {QStringLiteral("记-1"), QStringLiteral("记-2"), QStringLiteral("记-3"), QStringLiteral("记-4")}},
        {"the threshold drops the small lines", 150, {0, 0}, {QStringLiteral("记-2"), QStringLiteral("记-3")}},
        {"the credit flag leaves the credit side out", 0, {1, 0}, {QStringLiteral("记-1"), QStringLiteral("记-2")}},
        {"the debit flag leaves the debit side out", 0, {0, 1}, {QStringLiteral("记-3"), QStringLiteral("记-4")}},
        {"a flag other than 1 samples the side", 0, {2, 0}, {QStringLiteral("记-1"), QStringLiteral("记-2"), QStringLiteral("记-3"), QStringLiteral("记-4")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowFixture fx;
        ui::ScriptedAnswerer answers;
        writeSmallLedger(*fx.book);
        // The settings go in after the fixture, whose constructor resets the audit state, and
        // before the press that reads them.
        audit::state().sampling.g_sampleThreshold = c.threshold;
        audit::state().sampling.g_sampleSkipFlags = c.flags;
        auditui::showAuditWindow();
        auditui::Form6000& f = ui::form<auditui::Form6000>();
        ASSERT_TRUE(f.Command9->isEnabled());
        QTest::mouseClick(f.Command9, Qt::LeftButton);
        // The result is looked for on the ledger sheet itself, whose first three rows were empty
        // before the press.
        sheet::Worksheet* ledger = fx.book->findSheet(QStringLiteral("明细账"));
        EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
        EXPECT_EQ(ledger->Cells(1, 8).Value().asText(), QStringLiteral("借方必抽项"));
        EXPECT_EQ(sampledVouchers(*ledger), c.vouchers);
        // the flags govern one run; the threshold and the sheet stay for the next
        EXPECT_EQ(audit::state().sampling.g_sampleSkipFlags, (std::array<std::int32_t, 2>{0, 0}));
        EXPECT_EQ(audit::state().sampling.g_sampleThreshold, c.threshold);
        EXPECT_EQ(audit::state().sampling.g_sampleSheet, ledger);
    }
}

TEST(AuditWindow, SampleButtonWithoutALedgerShowsTheEnginesMessageOnly) {
    WindowFixture fx;
    ui::ScriptedAnswerer answers;
    // Set to a value other than the expected {0, 0}, so that the check below proves the flags are
    // reset even when the run fails.
    audit::state().sampling.g_sampleSkipFlags = {1, 0};
    auditui::showAuditWindow();
    ui::form<auditui::Form6000>().Command9->click();
    EXPECT_EQ(answers.messages(), QStringList{audit::noLedgerSheetMessage()});
    // The failed run must not leave behind an empty ledger sheet of its own.
    EXPECT_EQ(fx.book->findSheet(QStringLiteral("明细账")), nullptr);
    EXPECT_EQ(audit::state().sampling.g_sampleSkipFlags, (std::array<std::int32_t, 2>{0, 0}));
    EXPECT_EQ(audit::state().sampling.g_sampleSheet, nullptr);
}

namespace {

// The account set saved in the fixture's home with the small ledger and the paper template.
QString withPaperTemplate(WindowFixture& fx, bool templ = true) {
    writeSmallLedger(*fx.book);
    if (templ) {
        sheet::Worksheet* t = fx.book->addSheet(audit::kSamplingPaperTemplate);
        tpl::choupingdigao(*t);
        t->setVisible(sheet::xlSheetHidden);
    }
    const QString path = QDir(fx.home.path()).filePath(QStringLiteral("账套.xlsx"));
    // Saving gives the book a file, which the paper button can then save to, and leaves it
    // unmodified, which the stopping cases rely on.
    fx.book->SaveAs(path);
    return path;
}

} // namespace

TEST(AuditWindow, PaperButtonWritesTheSamplingPaperAndSavesTheAccountSet) {
    struct Case {
        const char* what;
        std::array<std::int32_t, 2> flags;   // credit, debit
        bool debitTable;
    };
    // With the threshold of 90 set below, only the credit of 80 falls short. Both debits pass, and
    // 记-2 with 500 is expected in the first row ahead of 记-1 with 100; without the debit table
    // that row shows the credit 记-3.
    const Case cases[] = {{"both sides", {0, 0}, true}, {"the debit flag leaves the debit table out", {0, 1}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowFixture fx;
        ui::ScriptedAnswerer answers;
        const QString path = withPaperTemplate(fx);
        audit::state().sampling.g_sampleThreshold = 90;
        audit::state().sampling.g_sampleSkipFlags = c.flags;
        auditui::showAuditWindow();
        QTest::mouseClick(ui::form<auditui::Form6000>().Command1, Qt::LeftButton);
        EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
        // the flags and the threshold are the last paper's and stay so
        EXPECT_EQ(audit::state().sampling.g_sampleSkipFlags, c.flags);
        EXPECT_EQ(audit::state().sampling.g_sampleThreshold, 90);
        // The sheet noted as active is the template, not the new paper, which is saved under the
        // name with (2).
        EXPECT_EQ(app::state().link.g_activeSheet, fx.book->findSheet(audit::kSamplingPaperTemplate));
        // saved: the file holds the paper
        sheet::Application other;
        // A second application reads the file from disk, so the check sees what was saved and not
        // the book still open in memory.
        sheet::Workbook* saved = other.Open(path);
        sheet::Worksheet* paper = saved->findSheet(QStringLiteral("抽凭底稿 (2)"));
        ASSERT_NE(paper, nullptr);
        EXPECT_EQ(paper->Cells(10, 3).Value().asText(), c.debitTable ? QStringLiteral("记-2") : QStringLiteral("记-3"));
        EXPECT_EQ(paper->RangeA1(QStringLiteral("F7")).Value().isEmpty(), !c.debitTable);
        // 300 + 80: the total covers every credit line of the ledger, including the 80 that the
        // threshold keeps out of the sample.
        EXPECT_EQ(paper->RangeA1(QStringLiteral("H7")).Value().asNumber(), 380.0);
    }
}

TEST(AuditWindow, PaperButtonStopsWithAMessageAndChangesNothing) {
    struct Case {
        const char* what;
        bool attached, templ;
        QString message;
    };
    const Case cases[] = {{"no account-set workbook", false, true, auditui::noWorkbookMessage()},
                          {"an account set without the template", true, false, audit::noPaperTemplateMessage()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowFixture fx;
        ui::ScriptedAnswerer answers;
        withPaperTemplate(fx, c.templ);
        // Counted after the ledger and the template are in place, so a later difference could only
        // come from the press.
        const int sheets = fx.book->SheetCount();
        // Detached only now, because the setup above needs the book; the fixture keeps its own
        // pointer for the checks and for closing.
        if (!c.attached) app::state().link.g_workbook = nullptr;
        auditui::showAuditWindow();
        ui::form<auditui::Form6000>().Command1->click();
        EXPECT_EQ(answers.messages(), QStringList{c.message});
        EXPECT_EQ(fx.book->SheetCount(), sheets);
        // The setup has just saved the book, so any change made by the press would show here as an
        // unsaved one.
        EXPECT_TRUE(fx.book->Saved());
    }
}

TEST(AuditWindow, PrintButtonsPrintADocumentPerPress) {
    WindowFixture fx;
    ui::ScriptedAnswerer answers;
    print::RecordingPrinter printer;
    QStringList names;
    // Stands in for real printing: it draws each document into the recorder and reports success.
    // It holds references to the two locals above, so it must be replaced before they go out of
    // scope.
    auditui::Form6000::setPrintCall([&](const printui::Drawing& draw, const QString& name, const QString&) {
        names << name;
        draw(printer);
        return true;
    });
    auditui::showAuditWindow();
    auditui::Form6000& f = ui::form<auditui::Form6000>();
    QTest::mouseClick(f.Command11, Qt::LeftButton);
    QTest::mouseClick(f.Command11, Qt::LeftButton);
    QTest::mouseClick(f.Command12, Qt::LeftButton);
    EXPECT_EQ(printer.documents(), 3);
    // Each document is named after the caption of its button, in the order of the presses.
    EXPECT_EQ(names, QStringList({"表格打印示例", "表格打印示例", "打开三行文字"}));
    EXPECT_NE(printer.findText(QStringLiteral("这是第三行文字")), nullptr);
    // without a printer: the question, and nothing printed when the user declines
    auditui::Form6000::setPrintCall([](const printui::Drawing& draw, const QString& name, const QString& suggestion) {
        // The last argument tells the real print function that there is no printer.
        return printui::printDocument(draw, name, suggestion, false);
    });
    // The answer has to be queued before the click, since the question is asked and answered
    // within it.
    answers.pushMessage(ui::vbNo);
    f.Command12->click();
    EXPECT_EQ(answers.messages(), QStringList{printui::noPrinterQuestion()});
    EXPECT_TRUE(f.isVisible());
    // The print call belongs to the class and not to the window, so one left in place would also
    // serve the tests that follow.
    auditui::Form6000::setPrintCall({});
}
