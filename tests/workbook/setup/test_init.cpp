// The workbook turned into a blank account set of each system, the confirmation rule and the
// blank data file.
#include "book.h"
#include "tests/platform/sheet/fixture.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "support/test_env.h"
#include "templates/charts.h"
#include "sheetlayout/layout.h"
#include "workbook/setup/init.h"
#include "workbook/setup/voucherlock.h"
#include "workbook/setup/ui/commands.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using setuptest::Book;
using sheet::CellValue;

namespace {

TEST(Confirmation, ExactTextsByButtonOrTyping) {
    struct { const char* text; bool byButton, accepted; } cases[] = {
        {"999999", false, true}, {"999999", true, true}, {"itbvw", true, true}, {"itbvw", false, false},
        {" 999999", true, false}, {"999999 ", false, false}, {"itbvw ", true, false}, {"ITBVW", true, false},
        {"99999", false, false}, {"", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setup::confirmationAccepted(QString::fromUtf8(c.text), c.byButton), c.accepted) << c.text << c.byButton;
}

// A used small-enterprise account set: settings, vouchers, an edited chart, items, a memo
// and generated outputs, some hidden.
void fill(Book& b) {
    for (int n : {1, 5, 18, 22, 23, 24, 89, 98, 148}) b.setting(n, QStringLiteral("旧%1").arg(n));
    b.setting(63, QStringLiteral("432222"));
    b.rows(layout::kVoucherSheet, 3, {{45292, "记-1", "提现", 1001, "库存现金", 100}});
    b.rows(layout::kChartSheet, 3, {{9999, 1, "自编科目"}});
    b.rows(layout::kItemSheet, 3, {{1, 1, "客户"}});
    b.rows(layout::kMemoSheet, 3, {{"备忘"}});
    // two assets in the register's open cells (the second with only a note), and its date
    b.rows(layout::kFixedAssetSheet, 5, {{"GD-001", "办公楼", "房屋", "办公室", 45292, 1, "栋", "年限平均法", 20, 300000, "560201", 0.05}});
    b.sheet(layout::kFixedAssetSheet)->Cells(6, layout::faNote).setValue(CellValue::text(QStringLiteral("旧备注")));
    b.sheet(layout::kFixedAssetSheet)->Cells(layout::kAssetDateRow, layout::kAssetDateColumn).setValue(CellValue::number(45747));
    for (const QString& name : setup::outputSheets()) b.sheet(name)->Cells(1, 1).setValue(CellValue::text(name));
    b.wb->Sheets(QStringLiteral("明细账"))->setVisible(sheet::xlSheetHidden);
    b.wb->Sheets(QStringLiteral("凭证打印"))->setVisible(sheet::xlSheetHidden);
    b.wb->Sheets(QStringLiteral("利润表"))->Activate();
}

class EachSystem : public ::testing::TestWithParam<int> {};

TEST_P(EachSystem, InitialisesABlankAccountSet) {
    const int system = GetParam();
    Book b(0);
    fill(b);
    app::attachWorkbook(b.wb);
    app::LoadCodeStructure(*b.wb);
    ASSERT_EQ(app::state().params.g_dicLevelDigits.value(7), 3);
    ui::ScriptedAnswerer answers;
    ASSERT_TRUE(setup::runInitialisation(app::state(), system));
    // attached again: the code structure is the blank set's
    EXPECT_EQ(app::state().params.g_dicLevelDigits.value(6), 2);
    EXPECT_FALSE(app::state().params.g_dicLevelDigits.contains(7));
    EXPECT_EQ(answers.lastMessage(), setup::kInitialisedMessage);
    EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("    新账套初始化工作完成！\r\n")));
    EXPECT_EQ(app::state().params.g_accountingSystem, system);

    // settings: only the voucher word, the hint switch and the system code remain
    for (int row = 3; row <= 150; ++row) {
        const CellValue v = b.at(layout::kSettingsSheet, row, 3);
        if (row == 20) EXPECT_EQ(v, CellValue::text(QStringLiteral("记-")));
        else if (row == 27) EXPECT_EQ(v, CellValue::number(-1));
        else if ((row == 53 || row == 54) && system != 0) EXPECT_EQ(v, CellValue::number(system)) << row;
        else EXPECT_TRUE(v.isEmpty()) << row;
    }

    // the chart is the system's preset, under its name, with the sheet-scoped range name
    sheet::Worksheet* chart = b.wb->Sheets(layout::kChartSheet);
    const std::vector<tpl::ChartRow> preset = tpl::presetChart(system);
    EXPECT_EQ(b.str(layout::kChartSheet, 3, 1), preset.front()[0]);
    EXPECT_EQ(b.str(layout::kChartSheet, 2 + int(preset.size()), 3), preset.back()[2]);
    EXPECT_EQ(b.str(layout::kChartSheet, 3 + int(preset.size()), 1), "");
    EXPECT_EQ(b.str(layout::kChartSheet, 2, 22) == QStringLiteral("归属报表项目行次"), system == 10);
    const sheet::DefinedName* name = b.wb->findName(layout::kChartName, chart);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->scope, chart);
    EXPECT_EQ(QString(name->refersTo).remove(QLatin1Char('\'')), QStringLiteral("科目设置表!$A$2:$O$5000"));

    // kemushaixuan follows the new chart
    const QStringList full = tpl::fullNames(preset);
    EXPECT_EQ(b.str(layout::kLookupSheet, 2, 1), preset.front()[0]);
    EXPECT_EQ(b.str(layout::kLookupSheet, 1 + int(preset.size()), 3), full.back());
    EXPECT_EQ(b.str(layout::kLookupSheet, 2 + int(preset.size()), 1), "");

    // a blank 凭证表 with its table and formats, header looks kept
    sheet::Worksheet* vouchers = b.wb->Sheets(layout::kVoucherSheet);
    EXPECT_EQ(b.str(layout::kVoucherSheet, 3, 2), "");
    ASSERT_EQ(vouchers->ListObjects().size(), 1u);
    EXPECT_EQ(sheet::formatArea(vouchers->ListObjects()[0].ref, false, false), "A2:U4");
    EXPECT_EQ(vouchers->Cells(3, 6).NumberFormat(), QStringLiteral("_ * #,##0.00_ ;_ * -#,##0.00_ ;_ * \"-\"??_ ;_ @_ "));
    EXPECT_EQ(vouchers->Cells(9, 12).NumberFormat(), vouchers->Cells(3, 6).NumberFormat());
    EXPECT_EQ(vouchers->Cells(3, 10).NumberFormatLocal(), QStringLiteral("#,##0.0000_ "));
    sheet::Worksheet* tmpl = b.wb->Sheets(QStringLiteral("凭证表模板"));
    for (int c : {6, 10, 12}) {
        EXPECT_EQ(vouchers->Cells(2, c).Interior().Color(), tmpl->Cells(2, c).Interior().Color()) << c;
        EXPECT_TRUE(vouchers->Cells(2, c).Font().Bold()) << c;
    }
    EXPECT_EQ(b.wb->ActiveSheet(), vouchers);
    EXPECT_EQ(vouchers->Selection().Address(), QStringLiteral("$W$1"));
    EXPECT_EQ(app::state().link.g_lastVoucherRow, 0);

    // visibility, and no output left
    struct { QString sheet; sheet::XlSheetVisibility v; } shown[] = {
        {layout::kChartSheet, sheet::xlSheetVisible}, {layout::kVoucherSheet, sheet::xlSheetVisible},
        {layout::kItemSheet, sheet::xlSheetHidden}, {layout::kItemOpeningSheet, sheet::xlSheetHidden},
        {layout::kMemoSheet, sheet::xlSheetVisible}, {QStringLiteral("凭证表模板"), sheet::xlSheetHidden},
        {tpl::chartTemplateSheet(system), sheet::xlSheetHidden}, {QStringLiteral("项目核算表模板"), sheet::xlSheetHidden},
        {QStringLiteral("备忘录模板"), sheet::xlSheetHidden}};
    for (const auto& s : shown) EXPECT_EQ(b.wb->Sheets(s.sheet)->Visible(), s.v) << s.sheet.toStdString();
    for (const QString& out : setup::outputSheets()) EXPECT_EQ(b.wb->findSheet(out), nullptr) << out.toStdString();
    // 固定资产表 keeps its rows, formulas, totals and protection, but none of the old assets
    // and no depreciation date: the first depreciation of the new books must find nothing
    sheet::Worksheet* assets = b.wb->Sheets(layout::kFixedAssetSheet);
    for (const auto& [row, col] : {std::pair{5, 1}, {5, 2}, {5, 10}, {5, 11}, {6, 20}, {2, 12}})
        EXPECT_TRUE(b.at(layout::kFixedAssetSheet, row, col).isEmpty()) << row << "," << col;
    EXPECT_TRUE(assets->Cells(5, layout::faMonthly).HasFormula());
    EXPECT_EQ(b.str(layout::kFixedAssetSheet, 15, 2), "合计");
    EXPECT_TRUE(assets->ProtectContents());
    // each copy went before the sheet active then: 备忘录, 凭证表 and 科目设置表 stand together
    const int at = b.wb->indexOf(vouchers);
    EXPECT_EQ(b.wb->indexOf(b.wb->Sheets(layout::kMemoSheet)), at - 1);
    EXPECT_EQ(b.wb->indexOf(chart), at + 1);
    EXPECT_EQ(b.str(layout::kItemSheet, 3, 3), b.str(QStringLiteral("项目核算表模板"), 3, 3));
    EXPECT_EQ(b.str(layout::kMemoSheet, 3, 1), b.str(QStringLiteral("备忘录模板"), 3, 1));
    for (const QString& n : {QStringLiteral("凭证表模板 (2)"), tpl::chartTemplateSheet(system) + QStringLiteral(" (2)")})
        EXPECT_EQ(b.wb->findSheet(n), nullptr);

    // the book saves and reads back with its tables
    zt::test::ScratchDir dir;
    b.wb->SaveAs(dir.file(QStringLiteral("init.xlsx")));
    sheet::Application other;
    sheet::Workbook* back = other.Open(dir.file(QStringLiteral("init.xlsx")));
    EXPECT_EQ(back->Sheets(layout::kVoucherSheet)->ListObjects().size(), 1u);
    EXPECT_EQ(back->Sheets(QStringLiteral("凭证表模板"))->ListObjects().size(), 1u);
    app::resetState();
}

INSTANTIATE_TEST_SUITE_P(Systems, EachSystem, ::testing::ValuesIn(tpl::kSystems));

// A missing mandatory sheet, or an unknown system, refuses before anything changes.
TEST(Initialisation, MissingTemplateChangesNothing) {
    struct { QString drop; int system; QString named; } cases[] = {
        {QStringLiteral("凭证表模板"), 0, QStringLiteral("【凭证表模板】")},
        {QStringLiteral("科目设置表模板20"), 20, QStringLiteral("【科目设置表模板20】")},
        {layout::kLookupSheet, 10, QStringLiteral("【kemushaixuan】")},
        {QString(), 40, QStringLiteral("40")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        Book b(0);
        fill(b);
        if (!c.drop.isEmpty()) b.wb->Sheets(c.drop)->Delete();
        const int sheets = b.wb->SheetCount();
        app::attachWorkbook(b.wb);
        ui::ScriptedAnswerer answers;
        EXPECT_FALSE(setup::runInitialisation(app::state(), c.system));
        EXPECT_TRUE(answers.lastMessage().contains(c.named)) << answers.lastMessage().toStdString();
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("未作任何改变")));
        EXPECT_EQ(b.wb->SheetCount(), sheets);
        EXPECT_EQ(b.str(layout::kSettingsSheet, 3, 3), "旧1");
        EXPECT_EQ(b.str(layout::kChartSheet, 3, 3), "自编科目");
        EXPECT_EQ(b.str(layout::kVoucherSheet, 3, 2), "记-1");
        EXPECT_EQ(b.str(layout::kFixedAssetSheet, 5, 2), "办公楼");
        EXPECT_TRUE(b.app->EnableEvents);
        app::resetState();
    }
}

// A 凭证表 protected with a password (by the protection window) goes only with that password:
// asked first with the window's hint, checked as the window checks it; a cancel, a password
// of the wrong form or a wrong one changes nothing. Without a password nothing is asked.
TEST(Initialisation, AProtectedVoucherSheetAsksForItsPassword) {
    struct Case {
        const char* name;
        const char* password;     // of the protection; "" protects without one
        bool cancel;
        const char* typed;
        const char* message;      // "" completes
    } const cases[] = {
        {"cancelled", "1234", true, "", nullptr},
        {"wrong form", "1234", false, "0123", "密码输入要求为：四位数字，首位非0."},
        {"empty", "1234", false, "", "密码输入要求为：四位数字，首位非0."},
        {"wrong", "1234", false, "4321", "提示： 密码输入不正确。"},
        {"right", "1234", false, "1234", ""},
        {"no password", "", false, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book b(0);
        fill(b);
        setup::protectVoucherSheet(*b.wb, 5, QString::fromUtf8(c.password));
        const int sheets = b.wb->SheetCount();
        app::attachWorkbook(b.wb);
        ui::ScriptedAnswerer answers;
        if (c.cancel) answers.pushInputCancel();
        else if (c.typed) answers.pushInput(QString::fromUtf8(c.typed));
        const bool completes = c.message && !*c.message;
        EXPECT_EQ(setup::runInitialisation(app::state(), 0), completes);
        const auto inputs = std::count_if(answers.shown().begin(), answers.shown().end(),
                                          [](const ui::ShownDialog& d) { return d.kind == ui::ShownDialog::Input; });
        EXPECT_EQ(inputs, c.typed || c.cancel ? 1 : 0);
        if (inputs) {
            EXPECT_TRUE(answers.shown().front().text.contains(QStringLiteral("密码限定为非0开头四位纯数字")));
            EXPECT_EQ(answers.shown().front().title, QStringLiteral("凭证表 数据保护设置"));
        }
        if (completes) {
            EXPECT_EQ(b.str(layout::kVoucherSheet, 3, 2), "");
            EXPECT_FALSE(b.wb->Sheets(layout::kVoucherSheet)->ProtectContents());
        } else {
            if (c.message) {
                EXPECT_EQ(answers.lastMessage(), QString::fromUtf8(c.message));
            } else {
                EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
            }
            EXPECT_EQ(b.wb->SheetCount(), sheets);
            EXPECT_EQ(b.str(layout::kVoucherSheet, 3, 2), "记-1");
            EXPECT_EQ(b.str(layout::kSettingsSheet, 3, 3), "旧1");
            EXPECT_TRUE(b.wb->Sheets(layout::kVoucherSheet)->ProtectContents());
            EXPECT_TRUE(b.wb->Sheets(layout::kVoucherSheet)->opensProtection(QString::fromUtf8(c.password)));
        }
        app::resetState();
    }
}

// A step that fails stops the run with a message naming it, never the completion message;
// the application's switches are back on and the attachment is fresh.
TEST(Initialisation, FailedStepIsNamed) {
    Book b(0);
    fill(b);
    b.wb->Sheets(layout::kLookupSheet)->Protect(QStringLiteral("别人的密码"));
    app::attachWorkbook(b.wb);
    app::LoadCodeStructure(*b.wb);
    ui::ScriptedAnswerer answers;
    EXPECT_FALSE(setup::runInitialisation(app::state(), 10));
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("新账套初始化未完成：在“生成科目选择列表 kemushaixuan”这一步出错")))
        << answers.lastMessage().toStdString();
    EXPECT_TRUE(b.app->EnableEvents);
    EXPECT_TRUE(b.app->DisplayAlerts);
    EXPECT_TRUE(b.app->ScreenUpdating);
    EXPECT_EQ(app::state().params.g_accountingSystem, 10);
    EXPECT_FALSE(app::state().params.g_dicLevelDigits.contains(7));   // 432222 no more
    app::resetState();
}

// Without the optional templates their sheets stay as they were.
TEST(Initialisation, OptionalSheetsWithoutTemplatesStay) {
    Book b(0);
    fill(b);
    for (const char* t : {"项目核算表模板", "项目核算科目期初余额表模板", "备忘录模板"}) b.wb->Sheets(QString::fromUtf8(t))->Delete();
    ui::ScriptedAnswerer answers;
    setup::InitialisationDone done;
    setup::initialiseAccountSet(*b.wb, {30, QString()}, done);
    EXPECT_EQ(done.systemWritten, 30);
    EXPECT_EQ(b.str(layout::kItemSheet, 3, 3), "客户");
    EXPECT_EQ(b.str(layout::kMemoSheet, 3, 1), "备忘");
    EXPECT_EQ(b.wb->Sheets(layout::kItemSheet)->Visible(), sheet::xlSheetVisible);
}

// The workbook at `path` as a macro-enabled program leaves it: a VBA project with its signature.
void addMacroProject(const QString& path) {
    sheettest::Parts parts;
    for (const QString& name : sheettest::zipNames(path)) {
        QByteArray data = sheettest::readZipEntry(path, name);
        if (name == QLatin1String("[Content_Types].xml"))
            data.replace("</Types>", "<Default Extension=\"bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>"
                                     "<Override PartName=\"/xl/vbaProjectSignature.bin\" ContentType=\"application/vnd.ms-office.vbaProjectSignature\"/></Types>");
        if (name == QLatin1String("xl/_rels/workbook.xml.rels"))
            data.replace("</Relationships>", "<Relationship Id=\"rIdVba\" Type=\"http://schemas.microsoft.com/office/2006/relationships/vbaProject\" "
                                             "Target=\"vbaProject.bin\"/></Relationships>");
        parts.emplace_back(name, data);
    }
    parts.emplace_back(QStringLiteral("xl/vbaProject.bin"), QByteArray("\xD0\xCF\x11\xE0 client macros", 18));
    parts.emplace_back(QStringLiteral("xl/_rels/vbaProject.bin.rels"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"http://schemas.microsoft.com/office/2006/relationships/vbaProjectSignature\" "
                       "Target=\"vbaProjectSignature.bin\"/></Relationships>");
    parts.emplace_back(QStringLiteral("xl/vbaProjectSignature.bin"), QByteArray("signature"));
    sheettest::writeZip(path, parts);
}

// A blank set made from a client's workbook that carries a macro project keeps the workbook's
// sheets and none of the project, as .xlsm as well as .xlsx: the program runs no macros, and
// the new books must not take the client's into every spreadsheet program they are opened in.
TEST(Initialisation, ANewSetLeavesTheWorkbooksMacroProjectOut) {
    zt::test::ScratchDir dir;
    const QString client = dir.file(QStringLiteral("客户账套.xlsm"));
    {
        Book b(0);
        fill(b);
        b.wb->SaveAs(client);
    }
    addMacroProject(client);
    ASSERT_TRUE(sheettest::zipNames(client).contains(QStringLiteral("xl/vbaProject.bin")));
    Book b;
    b.wb->Close(false);
    b.wb = b.app->Open(client);
    ui::ScriptedAnswerer answers;
    setup::InitialisationDone done;
    setup::initialiseAccountSet(*b.wb, {10, QString()}, done);
    for (const char* name : {"新账套.xlsm", "新账套.xlsx"}) {
        SCOPED_TRACE(name);
        const QString out = dir.file(QString::fromUtf8(name));
        b.wb->SaveAs(out);
        const QStringList parts = sheettest::zipNames(out);
        EXPECT_FALSE(parts.contains(QStringLiteral("xl/vbaProject.bin")));
        EXPECT_FALSE(parts.contains(QStringLiteral("xl/vbaProjectSignature.bin")));
        EXPECT_FALSE(sheettest::readZipEntry(out, "[Content_Types].xml").contains("vbaProject"));
        EXPECT_FALSE(sheettest::readZipEntry(out, "xl/_rels/workbook.xml.rels").contains("vbaProject"));
        EXPECT_TRUE(parts.contains(QStringLiteral("xl/workbook.xml")));
        sheet::Application other;
        sheet::Workbook* back = other.Open(out);
        EXPECT_EQ(back->SheetCount(), b.wb->SheetCount());
        EXPECT_NE(back->findSheet(layout::kVoucherSheet), nullptr);
    }
    app::resetState();
}

TEST(BlankFile, NameUnderAFixedClockAndTheTwoMessages) {
    const QDateTime at(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(setup::blankFileName(at), QStringLiteral("01墨枢财务基础数据表20240305140709  空白.xlsm"));
    EXPECT_EQ(setup::blankFileName(at, QStringLiteral(".xls")), QStringLiteral("01墨枢财务基础数据表20240305140709  空白.xls"));

    zt::test::ScratchDir home, templates;
    qputenv("ZHANGTAO_HOME", home.path().toUtf8());
    qputenv("ZHANGTAO_TEMPLATES", templates.path().toUtf8());
    ui::ScriptedAnswerer answers;
    // the template folder lacks it and no server is set: named so, not the network
    EXPECT_FALSE(setup::fetchBlankFile([at] { return at; }));
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("模板文件夹“%1”中没有文件“01reruzirizedudo2010.xlsm”，也没有设置下载服务器，无法获取该文件。")
                                         .arg(QDir::toNativeSeparators(templates.path())));
    QFile t(templates.file(QStringLiteral("01reruzirizedudo2010.xlsm")));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("template");
    t.close();
    EXPECT_TRUE(setup::fetchBlankFile([at] { return at; }));
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("下载完成，文件夹中文件名带空白字样的文件即是，使用前请及时修改文件名称。"));
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("01墨枢财务基础数据表20240305140709  空白.xlsm"))));
    // a second download in the same second: a file of its own, not a network failure
    EXPECT_TRUE(setup::fetchBlankFile([at] { return at; }));
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("下载完成，文件夹中文件名带空白字样的文件即是，使用前请及时修改文件名称。"));
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("01墨枢财务基础数据表20240305140709  空白 (2).xlsm"))));
    qunsetenv("ZHANGTAO_TEMPLATES");
}

} // namespace

namespace {

// The sample initialised to each system is a book the data check's one-click chain finds
// nothing in (booktool exits 0 only when no step reported a finding).
class SampleInitialised : public ::testing::TestWithParam<int> {};

TEST_P(SampleInitialised, PassesTheWholeDataCheck) {
    const QString bin = qEnvironmentVariable("ZT_BIN_DIR");
    const QString sample = bin + QStringLiteral("/templates/示例账套.xlsx");
    if (!QFile::exists(sample)) GTEST_SKIP() << "no generated sample";
    zt::test::ScratchDir dir;
    const QString blank = dir.file(QStringLiteral("blank.xlsx"));
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.start(bin + QStringLiteral("/booktool"), args);
        p.waitForFinished(zt::test::kProcessWaitMs);
        return std::pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()));
    };
    const auto init = run({QStringLiteral("init"), sample, QString::number(GetParam()), blank});
    ASSERT_EQ(init.first, 0) << init.second.toStdString();
    const auto checked = run({QStringLiteral("check"), blank, dir.file(QStringLiteral("checked.xlsx")), QStringLiteral("--answer-no")});
    EXPECT_EQ(checked.first, 0) << checked.second.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Systems, SampleInitialised, ::testing::Values(0, 10, 20, 30));

} // namespace
