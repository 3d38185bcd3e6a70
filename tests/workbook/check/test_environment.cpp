// 数据检查3 and 文件瘦身功能: the workbook's macros (registered procedures), the version
// thresholds, the security suite's tray process, the sheets each system needs by exact name;
// the sheets slimming deletes and keeps for each system, twice. Its own binary: the first test
// needs an application with no macro registered yet.

#include "book.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "platform/sheet/model.h"
#include "workbook/check/frame.h"
#include "workbook/check/runners.h"
#include "workbook/check/voucher.h"
#include "sheetlayout/layout.h"
#include "workbook/vouchers/bands.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace checktest;
using check::MessageKind;
using check::StepId;

namespace {

const QString kDone = QStringLiteral("完成检查，如有其他问题提示，请按提示处理，没有问题提示说明未发现问题。");
const QString kMacros = QStringLiteral("提示，发现当前excel文件中的宏代码已经被破坏，无法正常运行。需要立即重新升级excel数据文件到最新的版本以恢复正常使用。请点击后续自动打开的窗口中的升级方案一，完成数据表升级过程，完成后请使用升级后的excel数据文件。如电脑安装有360安全卫士或电脑管家，建议卸载或关闭后执行以上升级过程。");
const QString kSuite = QStringLiteral("    360安全卫士经常误删除用户电脑上的正式版软件或把带有宏的文件当成风险文件删除，建议用户卸载360安全卫士以确保软件和数据不被破坏。");
const QString kSheets = QStringLiteral("错误提示：发现当前excel数据文件中，有部分工作表缺少或已经被删除，这会造成程序运行时出现错误，请使用墨枢小灵雀软件升级excel数据文件。");

// An account set with every sheet its system needs, and `extra` besides.
Book& complete(std::unique_ptr<Book>& book, int system, const QStringList& extra = {}) {
    book = std::make_unique<Book>(system);
    QStringList names = layout::requiredSheets(system) + extra;
    for (const QString& n : names)
        if (!book->wb->findSheet(n)) book->wb->addSheet(n, nullptr, book->wb->Sheets(book->wb->SheetCount()));
    return *book;
}

struct Environment : CheckTest {
    std::unique_ptr<Book> book;
    int upgrades = 0;
    std::function<qint64(const QString&)> finder;
    void SetUp() override {
        CheckTest::SetUp();
        finder = check::processFinder();
    }
    void TearDown() override {
        book.reset();
        check::processFinder() = finder;
        CheckTest::TearDown();
    }
    // the request offers the upgrade window as the program's handler does
    void run() {
        check::StepRequest r = request();
        r.openUpgrade = [this] { ++upgrades; };
        step(r, StepId::EnvironmentCheck);
    }
};

} // namespace

// First in this binary: nothing has registered a workbook macro yet.
TEST_F(Environment, NoRegisteredMacroSendsTheUserToTheUpgrade) {
    complete(book, 0);
    run();
    EXPECT_EQ(rec.findings(), QStringList{kMacros});
    EXPECT_EQ(upgrades, 1);
    EXPECT_EQ(rec.texts(MessageKind::Completion), QStringList{kDone});

    // with no upgrade window to offer, the user is told it is not in this version
    rec.all.clear();
    answers.clear();
    step(StepId::EnvironmentCheck);
    EXPECT_TRUE(answers.messages().contains(QStringLiteral("提示：“Excel数据文件升级”在当前版本中暂未提供。")));
    EXPECT_EQ(upgrades, 1);

    rec.all.clear();
    vouchers::registerBandMacro(app::spreadsheetApplication());
    run();
    EXPECT_TRUE(rec.findings().isEmpty()) << rec.findings().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(upgrades, 1);
}

TEST_F(Environment, VersionThresholds) {
    const QString office = QStringLiteral("  提示：发现当前电脑office程序版本过低，建议卸载当前版本安装 office2010 或更新版本，以保证软件运行环境更稳定可靠。");
    const QString wps = QStringLiteral("  提示：发现当前电脑wps程序版本过低，建议卸载当前版本安装最新的wps2019个人版或更新版本，以保证软件运行环境更稳定可靠。");
    struct V { const char* caption; const char* version; QString warning; } const cases[] = {
        {"Microsoft Excel", "12.0", office}, {"Microsoft Excel", "14.0", QString()}, {"Microsoft Excel", "abc", office},
        {"WPS 表格", "11.1.0", wps},        {"WPS 表格", "12.0", QString()},         {"wps 表格", "11.1", office},
        {"电子表格", "16.0", QString()},   // what this program's spreadsheet reports
    };
    for (const V& v : cases)
        EXPECT_EQ(check::versionWarning(QString::fromUtf8(v.caption), QString::fromUtf8(v.version)), v.warning)
            << v.caption << " " << v.version;
}

TEST_F(Environment, ARunningSecuritySuiteIsNamed) {
    vouchers::registerBandMacro(app::spreadsheetApplication());
    complete(book, 0);
    // a process whose executable is 360tray.exe (a copy of sleep)
    QTemporaryDir dir;
    const QString exe = QDir(dir.path()).filePath(QStringLiteral("360tray.exe"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), exe));
    QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
    QProcess p;
    p.start(exe, {QStringLiteral("30")});
    ASSERT_TRUE(p.waitForStarted());
    run();
    p.kill();
    p.waitForFinished();
    EXPECT_EQ(rec.findings(), QStringList{kSuite});
    rec.all.clear();
    run();
    EXPECT_TRUE(rec.findings().isEmpty());
}

TEST_F(Environment, EverySheetASystemNeedsByItsExactName) {
    vouchers::registerBandMacro(app::spreadsheetApplication());
    check::processFinder() = [](const QString&) { return qint64(0); };
    struct S { int system; const char* missing; } const cases[] = {
        {0, "利润表模板04"}, {0, "科目设置表模板01"}, {10, "利润表模板11"}, {20, "利润表模板20"}, {30, "收支明细表模板30"},
        {0, "凭证打印模板"},   // 凭证打印模板02 to 06 are there: no name stands for another
        {10, "kemushaixuan"},
    };
    for (const S& s : cases) {
        SCOPED_TRACE(s.missing);
        resetAll();
        rec.all.clear();
        complete(book, s.system);
        app::state().params.g_accountingSystem = s.system;
        book->wb->deleteSheet(book->wb->Sheets(QString::fromUtf8(s.missing)));
        run();
        ASSERT_EQ(rec.findings().size(), 1);
        const QString f = rec.findings().front();
        EXPECT_TRUE(f.startsWith(kSheets));
        EXPECT_TRUE(f.contains(QStringLiteral("转到Excel数据文件升级页面")));
        EXPECT_TRUE(f.endsWith(QStringLiteral("缺少的工作表：") + QString::fromUtf8(s.missing)));
        EXPECT_EQ(check::missingSheets(*book->wb, s.system), QStringList{QString::fromUtf8(s.missing)});
    }
    // in a batch run a workbook without findings says nothing at all
    resetAll();
    rec.all.clear();
    complete(book, 0);
    chain({StepId::EnvironmentCheck}, {});
    EXPECT_TRUE(rec.all.empty());
}

TEST_F(Environment, SlimmingKeepsEachSystemsOwnTemplatesAndSaysSoEveryTime) {
    const QStringList everySystemsTemplates = QStringList{
        "凭证表模板", "科目设置表模板01", "科目设置表模板10", "科目设置表模板20", "科目设置表模板30", "项目核算表模板30",
        "现金流量表模板02", "凭证打印模板 复制测试", "备忘录模板", "帮助目录", "提示目录", "软件功能列表",
        "资产负债表模板01", "资产负债表模板02", "资产负债表模板03", "利润表模板01", "利润表模板02", "利润表模板03",
        "利润表模板04", "现金流量表模板01", "财务指标分析模板", "资产负债表模板10", "利润表模板10", "利润表模板11",
        "现金流量表模板10", "资产负债表模板20", "利润表模板20", "资产负债表模板30", "利润表模板30", "收支明细表模板30",
        "项目核算表模板", "科目余额表模板"};
    struct S { int system; QStringList kept; QStringList gone; } const cases[] = {
        {0, {"科目设置表模板01", "资产负债表模板01", "财务指标分析模板", "资产负债表模板03", "利润表模板03"},
         {"科目设置表模板10", "资产负债表模板10", "收支明细表模板30", "凭证表模板", "备忘录模板"}},
        {10, {"科目设置表模板10", "资产负债表模板10", "利润表模板10", "利润表模板11", "现金流量表模板10", "资产负债表模板03", "利润表模板03"},
         {"资产负债表模板01", "财务指标分析模板", "科目设置表模板01"}},
        {20, {"科目设置表模板20", "资产负债表模板20", "利润表模板20"}, {"利润表模板10", "资产负债表模板30"}},
        {30, {"科目设置表模板30", "资产负债表模板30", "利润表模板30", "收支明细表模板30", "项目核算表模板"},
         {"项目核算表模板30", "资产负债表模板20", "现金流量表模板01"}},
    };
    for (const S& s : cases) {
        SCOPED_TRACE(s.system);
        resetAll();
        rec.all.clear();
        complete(book, s.system, everySystemsTemplates);
        app::state().params.g_accountingSystem = s.system;
        step(StepId::Slimming);
        for (const QString& n : s.kept) EXPECT_TRUE(book->wb->findSheet(n)) << n.toStdString();
        for (const QString& n : s.gone) EXPECT_FALSE(book->wb->findSheet(n)) << n.toStdString();
        // what the sheet check asks for is all there still
        EXPECT_TRUE(check::missingSheets(*book->wb, s.system).isEmpty());
        EXPECT_EQ(rec.texts(MessageKind::Completion), QStringList{QStringLiteral("删除用不到的模板工作表完成。")});
        // a second run finds nothing more, and says the same
        const int sheets = book->wb->SheetCount();
        rec.all.clear();
        step(StepId::Slimming);
        EXPECT_EQ(book->wb->SheetCount(), sheets);
        EXPECT_EQ(rec.texts(MessageKind::Completion), QStringList{QStringLiteral("删除用不到的模板工作表完成。")});
        EXPECT_TRUE(check::slimWorkbook(*book->wb, s.system).isEmpty());
    }
}
