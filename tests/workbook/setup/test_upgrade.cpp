// The upgrade into a fresh template: what arrives, the stops, and a failing step that leaves
// everything open and unsaved.
#include "tests/workbook/setup/fixture.h"

#include "platform/ui/core/dialogs.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/setup/upgrade.h"
#include "support/test_env.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QDir>
#include <QFile>

namespace {

using namespace sheet;
using setuptest::SetupTest;
namespace s = layout::settings;

// Adds to the shared setup fixture a ready set of upgrade options and two logs. The options send
// progress values to bars and status lines to statuses, where a test reads them after the upgrade
// has returned.
class UpgradeTest : public SetupTest {
protected:
    // The clock is fixed at 2025-03-04 05:06:07, so a default file name is known in advance: its
    // stamp reads 20250304050607. saveAs is left unset, and a test that wants its own target fills
    // it in. The callbacks hold a pointer to the fixture, so the options must not outlive the
    // test.
    setup::UpgradeOptions options(setup::UpgradeScheme scheme = setup::UpgradeScheme::One) {
        setup::UpgradeOptions o;
        o.scheme = scheme;
        o.programFolder = program.path();
        o.now = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7));
        o.bar = [this](int x) { bars << x; };
        o.status = [this](const QString& t) { statuses << t; };
        o.talk = ui::facadeTalk();
        return o;
    }
    QList<int> bars;
    QStringList statuses;
};

// One old workbook and what the new one must show. Rows 1 and 2 are title and headings, so
// lastVoucherRow n means n - 2 voucher lines.
struct Case {
    const char* what;
    setup::UpgradeScheme scheme;
    int lastVoucherRow;   // 2 = no voucher
    int accounts;         // chart rows of the old workbook
    int assets;           // asset rows of the old register (the template has 10)
    int system;
    const char* structure;
    const char* header;   // expected 科目设置表 A2 second line, "" = the template's
};

TEST_F(UpgradeTest, WhatArrivesInTheNewWorkbook) {
    // The asset counts lie below, at and above the template's ten, because the register has to
    // lose rows, keep them or gain some. The header is not always the structure spelled out:
    // 422222 leaves the heading on one line, and 4222222 under system 10 is expected as 4-2-2-2.
    const Case cases[] = {
        {"26 rows, short chart, fewer assets", setup::UpgradeScheme::One, 26, 40, 3, 0, "422222", ""},
        {"27 rows, long chart, equal assets", setup::UpgradeScheme::One, 27, 400, 10, 0, "4222", "4-2-2-2"},
        {"no voucher, more assets", setup::UpgradeScheme::One, 2, 80, 14, 0, "422223", "4-2-2-2-2-3"},
        {"non-profit, seven levels", setup::UpgradeScheme::One, 300, 120, 10, 10, "4222222", "4-2-2-2"},
        {"scheme 2, long chart", setup::UpgradeScheme::Two, 60, 200, 12, 0, "", ""},
        {"scheme 2, short chart", setup::UpgradeScheme::Two, 5, 30, 2, 0, "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        answers.clear();
        Workbook* old = accountSet(k.system);
        addVouchers(*old, k.lastVoucherRow);
        setChart(*old, k.accounts);
        setAssets(*old, k.assets);
        s::setSetting(*old, s::CodeStructure, QString::fromLatin1(k.structure));
        s::setSetting(*old, s::UnitName, QStringLiteral("测试单位"));
        // Set in the old workbook so that the empty C100 checked later proves something; had it
        // never been filled, a missing clearing step would go unnoticed.
        s::setSetting(*old, s::FunctionDisabled, 1.0);
        // Setting n stands in row n + 2. Number 69 therefore sits in C71, one row beyond the range
        // scheme 2 copies, and number 120 in C122, still inside the range of scheme 1.
        s::setSetting(*old, 69, QStringLiteral("第69行"));
        s::setSetting(*old, 120, QStringLiteral("第120行"));
        // Placed in column 22 of the old chart and looked for in column 24 of the new one: under
        // system 10 this entry has to change columns on the way.
        if (k.system == 10) old->Sheets(layout::kChartSheet)->Cells(3, 22).setValue(CellValue::text(QStringLiteral("行5")));
        old->Sheets(layout::kMemoSheet)->Cells(3, 3).setValue(CellValue::text(QStringLiteral("备忘事项")));
        old->Sheets(layout::kAllocationSheet)->Cells(4, 3).setValue(CellValue::text(QStringLiteral("6602")));
        old->Sheets(layout::kAllocationSheet)->Cells(4, 5).setValue(1200.0);
        old->Sheets(layout::kItemSheet)->Cells(3, 3).setValue(CellValue::text(QStringLiteral("新客户")));

        setup::UpgradeOptions o = options(k.scheme);
        // k refers into the array, so the pointer difference is the index of the case. It gives
        // each round its own output file and, one line further on, its own second on the clock.
        o.saveAs = program.file(QStringLiteral("out%1.xlsm").arg(int(&k - cases)));
        o.now = o.now.addSecs(int(&k - cases));
        const setup::UpgradeResult r = setup::upgradeWorkbook(*old, o);
        ASSERT_EQ(r.outcome, setup::UpgradeResult::Completed) << r.failures.join('\n').toStdString();
        // Case 3 has lastVoucherRow 2 and so 0 lines; 300 gives 298. The lower bound of 0 guards
        // against a row number above the data area.
        const int lines = std::max(k.lastVoucherRow - 2, 0);
        EXPECT_EQ(r.voucherLines, lines);
        EXPECT_EQ(r.accounts, k.accounts);
        // The list keeps growing over the cases, so the last entry is the one that belongs to the
        // run just made.
        EXPECT_EQ(bars.back(), 8040);

        // A second Application reads the saved file from disk, so the checks below see what was
        // written and not what the upgrading instance still holds in memory.
        Application fresh;
        Workbook* nb = fresh.Open(o.saveAs);
        Worksheet& v = *nb->Sheets(layout::kVoucherSheet);
        EXPECT_EQ(v.Cells(2, 21).Text(), QStringLiteral("格式标识"));
        EXPECT_EQ(v.Cells(1, 1).Text(), layout::kVoucherTitle);
        // Line n carries the text 摘要n in row n + 2, so the right text in the last row shows that
        // no line was lost or shifted. The row after it must be empty.
        if (lines) { ASSERT_EQ(v.Cells(k.lastVoucherRow, 3).Text(), QStringLiteral("摘要%1").arg(lines)); }
        EXPECT_TRUE(v.Cells(k.lastVoucherRow + 1, 1).Text().isEmpty());
        ASSERT_EQ(v.ListObjects().size(), 1u);
        // The table keeps one body row even without vouchers. Its headings are in row 2, so for
        // lastVoucherRow 2 it ends at row 3.
        EXPECT_EQ(v.ListObjects()[0].ref.r2, std::max(k.lastVoucherRow, 3));

        Worksheet& c = *nb->Sheets(layout::kChartSheet);
        // Accounts begin in row 3, which puts account n in row n + 2. The empty cell below the
        // last one shows that the new chart ends where the old one did.
        EXPECT_EQ(c.Cells(2 + k.accounts, 3).Text(), QStringLiteral("科目%1").arg(k.accounts));
        EXPECT_TRUE(c.Cells(3 + k.accounts, 1).Text().isEmpty());
        const QString a2 = c.Cells(2, 1).Text();
        if (*k.header) {
            EXPECT_EQ(a2, QStringLiteral("科目编码\n") + QString::fromLatin1(k.header));
        } else {
            EXPECT_FALSE(a2.contains(QLatin1Char('\n')));
        }
        if (k.scheme == setup::UpgradeScheme::One) {
            EXPECT_EQ(c.Cells(2, 27).Text(), layout::chartLateHeaders()[0]);
            // A width of 0 means a hidden column. Column 27 is hidden under either system; column
            // 23 is hidden for system 10 and must stay visible otherwise, which the comparison of
            // two truth values checks in both directions.
            EXPECT_EQ(c.Columns(27).ColumnWidth(), 0);
            EXPECT_EQ(c.Columns(23).ColumnWidth() == 0, k.system == 10);
        }
        if (k.system == 10) { ASSERT_EQ(c.Cells(3, 24).Text(), QStringLiteral("行5")); }

        Worksheet& st = *nb->Sheets(layout::kSettingsSheet);
        EXPECT_EQ(st.Cells(3, 3).Text(), QStringLiteral("测试单位"));
        // scheme 1 copies C3:C152 but clears C100 (功能停用01); scheme 2 copies C3:C70
        EXPECT_EQ(st.Cells(71, 3).Text() == QStringLiteral("第69行"), k.scheme == setup::UpgradeScheme::One);
        EXPECT_EQ(st.Cells(122, 3).Text() == QStringLiteral("第120行"), k.scheme == setup::UpgradeScheme::One);
        EXPECT_TRUE(st.Cells(100, 3).Text().isEmpty());

        Worksheet& fa = *nb->Sheets(layout::kFixedAssetSheet);
        // Assets fill rows 5 to 4 + n and the total follows directly. With 3 assets the total is
        // in row 8 and sums J4:J7; with 14 it is in row 19 and sums J4:J18.
        const int total = 5 + k.assets;
        EXPECT_EQ(fa.Cells(total, 2).Text(), QStringLiteral("合计"));
        EXPECT_EQ(fa.Cells(total, 10).Formula(), QStringLiteral("=SUM(J4:J%1)").arg(total - 1));
        // The last asset row must have its formula as well, also where the register had to grow
        // beyond the rows the template brings.
        EXPECT_TRUE(fa.Cells(total - 1, 14).HasFormula());
        EXPECT_EQ(fa.Cells(total - 1, 2).Text(), QStringLiteral("设备%1").arg(k.assets));
        EXPECT_TRUE(fa.ProtectContents());
        // Recalculated first, so that the total comes from the copied rows and not from a stored
        // result. For 3 assets the expected value is 1000 × 3 × 4 / 2 = 6000.
        fa.Parent()->Calculate();
        EXPECT_DOUBLE_EQ(fa.Cells(total, 10).Value().asNumber(), 1000.0 * k.assets * (k.assets + 1) / 2);

        EXPECT_EQ(nb->Sheets(layout::kItemSheet)->Cells(3, 3).Text(), QStringLiteral("新客户"));
        // Items arrive under both schemes, memo and allocation entries just under scheme 1.
        // Comparing with the flag makes a missing copy fail in one scheme and a surplus copy fail
        // in the other.
        const bool one = k.scheme == setup::UpgradeScheme::One;
        EXPECT_EQ(nb->Sheets(layout::kMemoSheet)->Cells(3, 3).Text() == QStringLiteral("备忘事项"), one);
        EXPECT_EQ(nb->Sheets(layout::kAllocationSheet)->Cells(4, 3).Text() == QStringLiteral("6602"), one);
        fresh.closeWorkbook(nb);
        app.closeWorkbook(old);
    }
}

// Full names in the picker list: levels up to 6 in scheme 1, up to 4 in scheme 2.
TEST_F(UpgradeTest, PickerListFullNamesByLevel) {
    for (const auto scheme : {setup::UpgradeScheme::One, setup::UpgradeScheme::Two}) {
        Workbook* old = accountSet();
        Worksheet& c = *old->Sheets(layout::kChartSheet);
        // The chart is emptied first so that the seven accounts written below are the whole list,
        // and a row in the picker sheet can be traced to one level.
        c.RangeA1(QStringLiteral("A3:AC8000")).ClearContents();
        QString code = QStringLiteral("1122");
        for (int level = 1; level <= 7; ++level) {
            if (level > 1) code += QStringLiteral("01");
            // Level 7 is 1122010101010101, sixteen digits. That is still below 2^53, about 9.007 ×
            // 10^15, so the double holds the code exactly; one more level of two digits would pass
            // that limit.
            c.Cells(2 + level, 1).setValue(CellValue::number(code.toDouble()));
            c.Cells(2 + level, 2).setValue(double(level));
            c.Cells(2 + level, 3).setValue(CellValue::text(QStringLiteral("级%1").arg(level)));
        }
        setup::UpgradeOptions o = options(scheme);
        o.saveAs = program.file(QStringLiteral("picker%1.xlsm").arg(int(scheme)));
        o.now = o.now.addSecs(int(scheme));
        const setup::UpgradeResult r = setup::upgradeWorkbook(*old, o);
        ASSERT_EQ(r.outcome, setup::UpgradeResult::Completed) << r.failures.join('\n').toStdString();
        Application fresh;
        Worksheet& p = *fresh.Open(o.saveAs)->Sheets(layout::kLookupSheet);
        const bool one = scheme == setup::UpgradeScheme::One;
        // The picker list starts in row 2 and the chart in row 3, so level n is found in row n +
        // 1.
        EXPECT_EQ(p.Cells(2, 3).Text(), QStringLiteral("级1"));
        EXPECT_EQ(p.Cells(6, 3).Text(), one ? QStringLiteral("级1-级2-级3-级4-级5") : QString());
        // The insert turns 11220101 into 1122010101, the code of level 4. Level 4 is the deepest
        // one that both schemes list, so this line holds for either.
        EXPECT_EQ(p.Cells(5, 4).Text(), QStringLiteral("11220101\t级1-级2-级3-级4").insert(8, QStringLiteral("01")));
        // Row 8 would be level 7, which neither scheme lists. Row 7 is level 6, filled under
        // scheme 1 and blank under scheme 2.
        EXPECT_TRUE(p.Cells(8, 1).Text().isEmpty());
        EXPECT_EQ(p.Cells(7, 1).Text().isEmpty(), !one);
        app.closeWorkbook(old);
    }
}

// A template folder that does not exist (and no download server to ask) is named with its path
// and the setting that names it, never taken for the network; nothing is written and the old
// workbook stays open. (A folder that cannot be written and a full disk: the copy of a database
// account set, which meets them through the same fetch.)
TEST_F(UpgradeTest, AMissingTemplateFolderIsNamedNotTheNetwork) {
    Workbook* old = accountSet();
    addVouchers(*old, 10);
    const QString gone = templates.file(QStringLiteral("没有的文件夹"));
    qputenv("ZHANGTAO_TEMPLATES", gone.toUtf8());
    const setup::UpgradeResult r = setup::upgradeWorkbook(*old, options());
    // The variable belongs to the whole process, so it is put back directly after the call and
    // before the checks; later tests look for their templates through it.
    qputenv("ZHANGTAO_TEMPLATES", templates.path().toUtf8());
    EXPECT_EQ(r.outcome, setup::UpgradeResult::Stopped);
    const QString said = answers.lastMessage();
    EXPECT_TRUE(said.contains(QStringLiteral("模板文件夹“%1”不存在").arg(QDir::toNativeSeparators(gone)))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("升级已停止"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("ZHANGTAO_TEMPLATES"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("网络"))) << said.toStdString();
    // Hidden and system entries are listed too, since a work folder left behind would not show up
    // in a plain listing.
    EXPECT_TRUE(QDir(program.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(app.WorkbooksCount(), 1);
}

// Two stops at different points. Without a template file no new workbook is ever opened, so the
// count stays at 1; with data in the template the new workbook is already open, and the count ends
// at 2.
TEST_F(UpgradeTest, StopsBeforeTheCopy) {
    Workbook* old = accountSet();
    addVouchers(*old, 10);
    // a missing template, and no download server to ask: not the network's fault
    QFile::remove(templatePath());
    setup::UpgradeResult r = setup::upgradeWorkbook(*old, options());
    EXPECT_EQ(r.outcome, setup::UpgradeResult::Stopped);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("提示：模板文件夹“%1”中没有文件“01reruzirizedudo2010.xlsm”，也没有设置下载服务器，"
                                                    "无法生成新的excel数据文件，升级已停止。原账套文件未作任何修改。")
                                         .arg(QDir::toNativeSeparators(templates.path())));
    EXPECT_EQ(app.WorkbooksCount(), 1);
    // data in the template's A3: two messages, the new workbook left open, switches back
    writeTemplate([](Workbook& wb) { wb.Sheets(layout::kVoucherSheet)->Cells(3, 1).setValue(CellValue::text(QStringLiteral("旧数据"))); });
    // Emptied so that the messages counted below come from the second attempt alone. The old
    // workbook is used again, which works because the first stop left it open.
    answers.clear();
    setup::UpgradeOptions o = options();
    o.now = o.now.addSecs(1);
    r = setup::upgradeWorkbook(*old, o);
    EXPECT_EQ(r.outcome, setup::UpgradeResult::Stopped);
    ASSERT_EQ(answers.messages().size(), 2);
    EXPECT_TRUE(answers.messages()[0].startsWith(QStringLiteral("提示：发现当前文件凭证表中有数据")));
    EXPECT_EQ(answers.messages()[1], QStringLiteral("旧数据"));
    // the stop is system-modal, A3's text a plain box
    EXPECT_EQ(answers.shown()[0].flags, ui::vbOKOnly | ui::vbSystemModal);
    EXPECT_EQ(answers.shown()[1].flags, ui::vbOKOnly);
    EXPECT_EQ(app.WorkbooksCount(), 2);
    // The stop leaves by a different way than a finished run, yet the three application switches
    // must be on again, or the user would go on without alerts, redrawing or events.
    EXPECT_TRUE(app.DisplayAlerts && app.ScreenUpdating && app.EnableEvents);
}

// A failing step: one message lists it, nothing is saved or closed; the old file stays as it was.
TEST_F(UpgradeTest, FailingStepLeavesEverythingOpenAndUnsaved) {
    Workbook* old = accountSet();
    addVouchers(*old, 30);
    const QString oldPath = program.file(QStringLiteral("old.xlsm"));
    // The account set needs a file on disk, because the test compares the bytes of that file
    // before and after the failure.
    old->SaveAs(oldPath);
    QFile f(oldPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    f.close();
    setup::UpgradeOptions o = options();
    // beforeStep is called with the name of the step about to run. An exception thrown there
    // counts as a failure of that step, and the message joins the step's name and the exception's
    // text.
    o.beforeStep = [](const QString& step) {
        if (step == QStringLiteral("复制科目设置表")) throw SheetError(QStringLiteral("模拟的失败"));
    };
    const QDateTime stamp = o.now;
    const setup::UpgradeResult r = setup::upgradeWorkbook(*old, o);
    EXPECT_EQ(r.outcome, setup::UpgradeResult::Failed);
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("复制科目设置表：模拟的失败")));
    EXPECT_EQ(app.WorkbooksCount(), 2);
    ASSERT_NE(r.newWorkbook, nullptr);
    EXPECT_FALSE(r.newWorkbook->Saved());
    // The name is already settled from the clock although nothing was saved under it, so the
    // result can tell the user which of the open workbooks is the new one.
    EXPECT_EQ(r.newName, setup::upgradeFileName(stamp));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), before);
}

// While the old workbook's data is copied (where a kill may come), the new file is not in the
// program folder under its name: the template was fetched into a hidden work folder, gone once
// it was read, so the start window lists nothing, and only the final save names the new file.
TEST_F(UpgradeTest, WhileTheCopyWorksTheNewFileIsNotThereUnderItsName) {
    Workbook* old = accountSet();
    addVouchers(*old, 12);
    QStringList during;
    setup::UpgradeOptions o = options();
    // The listing is taken from inside the upgrade, just before the chart is copied, when the new
    // workbook is open but not yet saved. The lambda writes to during by reference, so that
    // variable has to live until the call returns.
    o.beforeStep = [&](const QString& step) {
        if (step == QStringLiteral("复制科目设置表"))
            during = QDir(program.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const setup::UpgradeResult r = setup::upgradeWorkbook(*old, o);
    ASSERT_EQ(r.outcome, setup::UpgradeResult::Completed) << r.failures.join('\n').toStdString();
    EXPECT_TRUE(during.filter(QStringLiteral(".xls")).isEmpty()) << during.join(' ').toStdString();
    EXPECT_TRUE(during.filter(QStringLiteral(".~")).isEmpty()) << during.join(' ').toStdString();
    EXPECT_TRUE(QFile::exists(r.newPath));
    // The name pattern starts with a dot, which counts as hidden on Unix systems, so the hidden
    // flag is needed for a leftover folder to be found.
    EXPECT_TRUE(QDir(program.path()).entryList({QStringLiteral(".~*")}, QDir::AllEntries | QDir::Hidden | QDir::System).isEmpty());
}

// Two upgrades within one second: the second file takes a free name, the first stays as saved.
TEST_F(UpgradeTest, SecondUpgradeInTheSameSecondKeepsTheFirstFile) {
    Workbook* first = accountSet();
    addVouchers(*first, 12);
    const setup::UpgradeResult a = setup::upgradeWorkbook(*first, options());
    ASSERT_EQ(a.outcome, setup::UpgradeResult::Completed);
    QFile f(a.newPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    f.close();

    Workbook* second = accountSet();
    addVouchers(*second, 20);
    const setup::UpgradeResult b = setup::upgradeWorkbook(*second, options());
    ASSERT_EQ(b.outcome, setup::UpgradeResult::Completed) << answers.lastMessage().toStdString();
    EXPECT_EQ(b.newPath, program.file(QStringLiteral("01墨枢财务基础数据表20250304050607 (2).xlsm")));
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("01墨枢财务基础数据表20250304050607 (2).xlsm")));
    // 20 - 2 = 18 lines, against 10 in the first set, so the result clearly belongs to the second
    // workbook.
    EXPECT_EQ(b.voucherLines, 18);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), before);
}

// The window's way: saved at the new path in the program folder, the old workbook closed
// unsaved, the completion message naming the new file.
TEST_F(UpgradeTest, CompletedUpgradeSavesTheNewFileAndClosesTheOld) {
    // With saveAs unset the upgrade closes the old workbook itself, so old must not be used after
    // the call. The runs that set saveAs close it in the test instead.
    Workbook* old = accountSet();
    addVouchers(*old, 12);
    const setup::UpgradeResult r = setup::upgradeWorkbook(*old, options());
    ASSERT_EQ(r.outcome, setup::UpgradeResult::Completed);
    EXPECT_EQ(r.newPath, program.file(QStringLiteral("01墨枢财务基础数据表20250304050607.xlsm")));
    EXPECT_TRUE(QFile::exists(r.newPath));
    // One workbook is left, and it has no unsaved changes: the new file, just written.
    EXPECT_EQ(app.WorkbooksCount(), 1);
    EXPECT_TRUE(app.Workbooks(1)->Saved());
    EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("升级完成提示：")));
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("01墨枢财务基础数据表20250304050607.xlsm")));
    EXPECT_EQ(answers.shown().back().flags, ui::vbOKOnly | ui::vbSystemModal);
    EXPECT_TRUE(statuses.contains(QStringLiteral("开始复制凭证表数据到新文件")));
}

} // namespace

namespace {

// The sample upgraded end to end: every part arrives, the balance table of the new book is the
// old one's, and the old file's bytes are unchanged.
TEST_F(UpgradeTest, SampleUpgradedKeepsItsBalanceTable) {
    // Needs the build folder with the generated sample and the booktool program. Without the
    // sample the test is skipped, not failed.
    const QString bin = qEnvironmentVariable("ZT_BIN_DIR");
    const QString sample = bin + QStringLiteral("/templates/示例账套.xlsx");
    if (!QFile::exists(sample)) GTEST_SKIP() << "no generated sample";
    // The upgrade works on a copy in the test's own folder, so the generated sample stays as it is
    // for other tests.
    const QString copy = program.file(QStringLiteral("old.xlsx"));
    ASSERT_TRUE(QFile::copy(sample, copy));
    auto hash = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
    };
    const QByteArray before = hash(copy);
    Workbook* old = app.Open(copy);
    // Counts the filled cells of one column from a given row down. A missing sheet gives -1, so it
    // cannot be mistaken for an empty one with 0. The row count of the used range serves as the
    // last row number, which fits sheets whose used range begins in row 1.
    auto filled = [](Workbook& wb, const QString& sheet, int col, int from) {
        Worksheet* ws = wb.findSheet(sheet);
        if (!ws) return -1;
        int n = 0;
        for (int r = from; r <= ws->UsedRange().RowsCount(); ++r) n += ws->Cells(r, col).Text().isEmpty() ? 0 : 1;
        return n;
    };
    const QString sheets[] = {layout::kVoucherSheet, layout::kChartSheet, layout::kItemSheet, layout::kItemOpeningSheet,
                              layout::kMemoSheet, layout::kAllocationSheet};
    QList<int> oldCounts;
    // The allocation sheet is counted by column 3 because its column 1 holds running numbers that
    // are there without any entries. Counting those would give the same figure whether or not the
    // data arrived.
    for (const QString& name : sheets) oldCounts << filled(*old, name, name == layout::kAllocationSheet ? 3 : 1, 3);
    setup::UpgradeOptions o = options();
    o.saveAs = program.file(QStringLiteral("new.xlsm"));
    const setup::UpgradeResult r = setup::upgradeWorkbook(*old, o);
    ASSERT_EQ(r.outcome, setup::UpgradeResult::Completed) << r.failures.join('\n').toStdString();
    EXPECT_EQ(hash(copy), before);
    {
        Application fresh;
        Workbook* nb = fresh.Open(o.saveAs);
        for (int i = 0; i < int(std::size(sheets)); ++i)
            EXPECT_EQ(filled(*nb, sheets[i], sheets[i] == layout::kAllocationSheet ? 3 : 1, 3), oldCounts[i]) << sheets[i].toStdString();
        EXPECT_TRUE(s::settingEmpty(*nb, s::FunctionDisabled));
        Worksheet& al = *nb->Sheets(layout::kAllocationSheet);
        // Sixteen numbered lines fill rows 4 to 19, so row 19 carries number 16 and the total
        // stands in row 20 with the sum over E4:E19.
        EXPECT_EQ(al.Cells(20, 2).Text(), QStringLiteral("合计"));
        EXPECT_EQ(al.Cells(20, 5).Formula(), QStringLiteral("=SUM(E4:E19)"));
        EXPECT_EQ(al.Cells(19, 1).Text(), QStringLiteral("16"));
    }
    // the balance table of both books through the program's own command
    auto balance = [&](const QString& book, const QString& out) {
        // The balance table is made by a separate process for year 2025 and period 3, written to a
        // file of its own and read back from there. The exit code means something just after the
        // process has ended, hence the wait before it.
        QProcess p;
        p.start(bin + QStringLiteral("/booktool"), {QStringLiteral("balance"), book, QStringLiteral("2025"), QStringLiteral("3"), out});
        p.waitForFinished(zt::test::kProcessWaitMs);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        Application a;
        Workbook* wb = a.Open(out);
        Worksheet* ws = wb->Sheets(QStringLiteral("科目余额表"));
        // The block starts at sheet row 3 and counts from 1, which is why the comparison further
        // down adds 2 when it reports a row.
        return ws->RangeOf(ws->Cells(3, 1), ws->Cells(ws->UsedRange().RowsCount(), 12)).Values();
    };
    // the data check's one-click chain finds nothing in the new book (exit 0: no findings)
    {
        QProcess p;
        p.start(bin + QStringLiteral("/booktool"), {QStringLiteral("check"), o.saveAs, program.file(QStringLiteral("checked.xlsm")),
                                                    QStringLiteral("--answer-no")});
        p.waitForFinished(zt::test::kProcessWaitMs);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
    }
    const Block was = balance(copy, program.file(QStringLiteral("old-balance.xlsx")));
    const Block now = balance(o.saveAs, program.file(QStringLiteral("new-balance.xlsx")));
    // The sizes must agree before the cells are compared, since the loop takes its bounds from the
    // old table and uses them on the new one.
    ASSERT_EQ(was.rows(), now.rows());
    for (int row = 1; row <= was.rows(); ++row)
        for (int col = 1; col <= was.cols(); ++col) ASSERT_EQ(was(row, col), now(row, col)) << "row " << row + 2 << " col " << col;
    // Checked a second time because booktool has opened the old file since the first check.
    EXPECT_EQ(hash(copy), before);
}

} // namespace

namespace {

// Each system's installed template holds what the upgrade and the copy of a database account
// set read and write into: 凭证表's headings, table and empty first line, the chart's and the
// settings' headings, the item sheets and the hidden account list.
TEST(UpgradeTemplate, HoldsWhatTheUpgradeReads) {
    struct Case {
        const char* file;
        const char* reportLineHeading;   // 科目设置表 V2
    };
    const Case cases[] = {{"01reruzirizedudo2010.xlsm", "归属报表项目1"},
                          {"11moshushujubiao2010.xlsm", "归属报表项目行次"},
                          {"21moshushujubiao2010.xlsm", "归属报表项目1"},
                          {"31moshushujubiao2010.xlsm", "归属报表项目1"}};
    // The list counts from 0 and the columns from 1. Entry 21, column 22, is left blank because
    // that heading differs between the systems; the loop takes it from the case instead.
    const QStringList chartHeadings = {
        "科目编码", "科目级次", "科目名称", "科目类别", "余额方向", "是否辅助核算科目", "辅助核算类别选择", "辅助核算类别2",
        "外币币种", "外币汇率", "是否数量核算科目", "计量单位", "账页格式", "是否末级科目", "是否已使用", "年初余额借方",
        "年初余额贷方", "年初余额(外币借方）", "年初余额(外币贷方）", "年初余额(数量借方）", "年初余额(数量贷方）", "",
        "负值重分类到的报表项目1", "归属报表项目2", "负值重分类到的报表项目2", "归属报表项目3", "科目说明（是否已使用）",
        "归属报表项目4（对应利润表04）", "科目说明2"};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        const QString path = qEnvironmentVariable("ZT_BIN_DIR") + QStringLiteral("/templates/") + QString::fromLatin1(k.file);
        // GTEST_SKIP returns from the whole test and not just from this round, so the first file
        // that is absent ends the run through the list.
        if (!QFile::exists(path)) GTEST_SKIP() << "no generated templates";
        Application a;
        Workbook* wb = a.Open(path);
        Worksheet& v = *wb->Sheets(layout::kVoucherSheet);
        const QStringList voucherHeadings = layout::voucherHeaders();
        for (int c = 1; c <= layout::vcColumnCount; ++c) EXPECT_EQ(v.Cells(2, c).Text(), voucherHeadings[c - 1]) << c;
        ASSERT_EQ(v.ListObjects().size(), 1u);
        // The table must start on the heading row and span columns 1 to 21, the last being the
        // 格式标识 column, which the upgraded workbook is checked for as well.
        EXPECT_EQ(v.ListObjects()[0].ref.r1, 2);
        EXPECT_EQ(v.ListObjects()[0].ref.c1, 1);
        EXPECT_EQ(v.ListObjects()[0].ref.c2, 21);
        EXPECT_TRUE(v.Cells(2, 21).Text().startsWith(QStringLiteral("格式标识")));
        // This cell has to be empty in a template: the upgrade stops with a message when it finds
        // data in A3.
        EXPECT_TRUE(v.Cells(3, 1).Text().isEmpty());

        Worksheet& chart = *wb->Sheets(layout::kChartSheet);
        EXPECT_GT(chart.UsedRange().RowsCount(), 3);
        for (int c = 1; c <= layout::ccColumnCount; ++c) {
            const QString expected = c == 22 ? QString::fromUtf8(k.reportLineHeading) : chartHeadings[c - 1];
            EXPECT_EQ(chart.Cells(2, c).Text(), expected) << c;
        }
        Worksheet& settings = *wb->Sheets(layout::kSettingsSheet);
        const QStringList settingsHeadings = {"序号", "项目", "参数", "备注"};
        for (int c = 1; c <= 4; ++c) EXPECT_EQ(settings.Cells(2, c).Text(), settingsHeadings[c - 1]) << c;
        EXPECT_EQ(s::settingText(*wb, s::VoucherWord), QStringLiteral("记-"));

        EXPECT_EQ(wb->Sheets(layout::kItemSheet)->Cells(2, 4).Text(), QStringLiteral("是否既是客户又是供应商"));
        EXPECT_EQ(wb->Sheets(layout::kItemOpeningSheet)->Cells(2, 6).Text(), QStringLiteral("辅助核算项目明细代码"));
        EXPECT_EQ(wb->Sheets(layout::kItemOpeningSheet)->Cells(2, 9).Text(), QStringLiteral("期初余额贷"));
        const Worksheet* list = wb->findSheet(layout::kLookupSheet);
        // findSheet gives a null pointer for a missing sheet, so this check must end the test
        // before the pointer is used. Comparing against visible accepts either of Excel's two
        // hidden states.
        ASSERT_NE(list, nullptr);
        EXPECT_NE(list->Visible(), xlSheetVisible);

        Worksheet& fa = *wb->Sheets(layout::kFixedAssetSheet);
        // Searches rows 5 to 99 for the first 合计 and stops there; 0 means none was found. The
        // total must lie below row 5, so that at least one asset row stands above it to carry the
        // formulas checked next.
        int total = 0;
        for (int r = 5; r < 100 && !total; ++r)
            if (fa.Cells(r, 2).Text() == QStringLiteral("合计")) total = r;
        ASSERT_GT(total, 5);
        for (int c = 14; c <= 18; ++c) EXPECT_TRUE(fa.Cells(total - 1, c).HasFormula()) << c;
        // Protection is checked before the password is tried, because a successful Unprotect lifts
        // it.
        EXPECT_TRUE(fa.ProtectContents());
        EXPECT_NO_THROW(fa.Unprotect(layout::kFixedAssetPassword));
        for (const QString& name : {layout::kItemSheet, layout::kItemOpeningSheet, layout::kMemoSheet})
            EXPECT_NE(wb->findSheet(name), nullptr) << name.toStdString();
        Worksheet& al = *wb->Sheets(layout::kAllocationSheet);
        EXPECT_EQ(al.Cells(20, 2).Text(), QStringLiteral("合计"));
        EXPECT_EQ(al.Cells(3, 3).Text(), QStringLiteral("借方科目"));
        // The first allocation line must be blank, so that what the new workbook shows there can
        // have come from the old one alone.
        EXPECT_TRUE(al.Cells(4, 3).Text().isEmpty());
    }
}

} // namespace
