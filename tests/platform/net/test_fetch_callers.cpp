// Every command that fetches a template names a cause on this computer as it is (the template
// folder missing with no download server, a folder it cannot write), never the network; a
// download server that was asked and did not answer is still the network's. Nothing is left in
// the folder either way.
#include "../../audit/fixture.h"
#include "support/loopbackserver.h"
#include "support/test_env.h"

#include "audit/families.h"
#include "audit/record.h"
#include "audit/run.h"
#include "database/window/printbook.h"
#include "platform/net/net.h"
#include "platform/sheet/model.h"
#include "workbook/ledgers/export.h"
#include "workbook/setup/init.h"
#include "workbook/setup/upgrade.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <sys/stat.h>

namespace {

using zt::test::ScratchDir;

// One command that fetches: the folder it writes into (under the home folder, which is the
// program folder and the work drive) and the message it leaves the user, empty when it went on.
struct Caller {
    const char* name;
    // Relative to the scratch home; an empty value means the command writes straight into the home
    // folder.
    QString subfolder;
    std::function<QString(const QString& home, const QString& folder)> run;
};

// Answers each dialog with OK without a user and keeps its text. The pointer is captured by value,
// so the string it names must outlive the returned Talk, and a later message replaces an earlier
// one.
ui::Talk recordingTalk(QString* said) {
    ui::Talk t;
    t.show = [said](const QString& text, int, const QString&) {
        *said = text;
        return int(ui::vbOK);
    };
    return t;
}

const Caller kCallers[] = {
    {"blank data file", QString(),
     [](const QString&, const QString& folder) {
         const setup::BlankFileResult r = setup::downloadBlankFile(folder, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)),
                                                                   [](const QString& s, const QString& l) { return net::fetchPath(s, l); });
         // An empty text stands for success, and it fails the test below, because an empty string
         // contains none of the expected causes.
         return r.fetched ? QString() : r.message;
     }},
    {"bulk ledger export", QString(),
     [](const QString&, const QString& folder) {
         sheet::Application app;
         ledgers::LedgerExportRequest spec;
         spec.lines = {QStringLiteral("1001    库存现金")};
         spec.folder = folder;
         spec.now = 45000;
         const ledgers::ExportPlan plan = ledgers::planExport(*app.Add(), spec);
         return plan.stop ? plan.stop->message : QString();
     }},
    {"audit papers", QString(),
     [](const QString&, const QString& folder) {
         zt::test::audit::RunFixture fx;
         zt::test::audit::writeBalanceSheet(*fx.book, zt::test::audit::levelOne({QStringLiteral("库存现金")}));
         const audit::Family f = fx.family(QStringLiteral("01"));
         audit::RunRequest q = fx.request(f);
         // The run has to write into the folder the case prepared, so the fixture's request is
         // redirected before papers are generated.
         q.programFolder = folder;
         const audit::RunOutcome o = audit::generatePapers(q);
         return o.completed ? QString() : o.message;
     }},
    {"audit project record", QStringLiteral("审计底稿模板"),
     [](const QString& home, const QString&) { return audit::loadRecord({home, QStringLiteral("甲"), {}}).message; }},
    {"print workbook", QStringLiteral("dayinmuban"),
     [](const QString&, const QString&) {
         QString said;
         // Neither path is handed over here, so the command depends on the process state that the
         // test sets before calling it, such as ZHANGTAO_HOME.
         dbwindow::xiazaimuban01(recordingTalk(&said));
         return said;
     }},
    {"upgrade and database-to-workbook copy", QString(),
     [](const QString&, const QString& folder) {
         sheet::Application app;
         QString said;
         setup::FreshTemplate f;
         f.serverPath = setup::kUpgradeTemplate;
         f.folder = folder;
         f.command = QStringLiteral("升级");
         f.talk = recordingTalk(&said);
         const setup::FetchedTemplate t = setup::fetchAndOpenTemplate(app, f);
         // The message counts only when no book was opened; whatever was said on a successful run
         // is dropped.
         return t.book ? QString() : said;
     }},
};

// Each case: the computer set up for it (the template folder lies in `outside`), and what the
// message must say; whether it may blame the network.
struct Case {
    const char* what;
    std::function<void(const QString& outside, const QString& folder)> setUp;
    // A function rather than a fixed text, because two of the causes quote a scratch path that is
    // known only inside the loop.
    std::function<QString(const QString& outside, const QString& folder)> says;
    // Checked both ways: true demands the word for network in the message, false forbids it.
    bool network;
};

// No case creates this folder, and that absence is the condition under test.
QString missingTemplates(const QString& outside) { return QDir(outside).filePath(QStringLiteral("没有的模板文件夹")); }
// Only names the path. A case that needs the folder creates it with mkpath and leaves it empty, so
// the folder exists but the template is not in it.
QString emptyTemplates(const QString& outside) { return QDir(outside).filePath(QStringLiteral("模板")); }

const Case kCases[] = {
    {"template folder missing, no download server",
     [](const QString& outside, const QString&) { qputenv("ZHANGTAO_TEMPLATES", missingTemplates(outside).toUtf8()); },
     [](const QString& outside, const QString&) {
         return QStringLiteral("模板文件夹“%1”不存在（由环境变量 ZHANGTAO_TEMPLATES 指定），也没有设置下载服务器")
             .arg(QDir::toNativeSeparators(missingTemplates(outside)));
     },
     false},
    {"a folder that cannot be written",
     [](const QString& outside, const QString& folder) {
         QDir().mkpath(emptyTemplates(outside));
         qputenv("ZHANGTAO_TEMPLATES", emptyTemplates(outside).toUtf8());
         // The subfolder of some callers does not exist yet, and chmod needs something to act on.
         // For callers that write into the home folder this changes nothing.
         QDir().mkpath(folder);
         ::chmod(QFile::encodeName(folder).constData(), 0555);
     },
     [](const QString&, const QString& folder) { return QStringLiteral("文件夹“%1”不能写入").arg(QDir::toNativeSeparators(folder)); }, false},
    {"the download server asked and down",
     [](const QString& outside, const QString&) {
         QDir().mkpath(emptyTemplates(outside));
         qputenv("ZHANGTAO_TEMPLATES", emptyTemplates(outside).toUtf8());
         // The template folder exists and is empty, so the lookup there finds nothing and the
         // server is the next source to ask.
         net::setServerAddress(zt::test::LoopbackServer::downAddress());
     },
     [](const QString&, const QString&) { return QStringLiteral("网络存在问题"); }, true},
};

TEST(FetchCallers, ACauseOnThisComputerIsNamedNotTheNetwork) {
    const QByteArray savedHome = qgetenv("ZHANGTAO_HOME"), savedTemplates = qgetenv("ZHANGTAO_TEMPLATES");
    // Six callers times three cases give 18 rounds, each with its own pair of scratch folders.
    for (const Caller& caller : kCallers) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(caller.name) + ": " + c.what);
            // The templates lie outside the home folder because the last check lists `folder`,
            // which is the home folder itself for callers without a subfolder; a template folder
            // inside it would count as something left behind.
            ScratchDir home, outside;
            const QString folder = caller.subfolder.isEmpty() ? home.path() : home.file(caller.subfolder);
            qputenv("ZHANGTAO_HOME", home.path().toUtf8());
            // Must come before setUp: the third case sets its own address there, and clearing it
            // afterwards would turn that case into one without a server.
            net::setServerAddress(QString());
            c.setUp(outside.path(), folder);
            const QString said = caller.run(home.path(), folder);
            ::chmod(QFile::encodeName(folder).constData(), 0755);
            // The address is shared by the whole process, so it is cleared before the checks and
            // the next round.
            net::setServerAddress(QString());
            EXPECT_TRUE(said.contains(c.says(outside.path(), folder))) << said.toStdString();
            EXPECT_EQ(said.contains(QStringLiteral("网络")), c.network) << said.toStdString();
            // Hidden and system entries are listed too, so a leftover temporary file with a
            // leading dot is noticed. A folder that was never created also lists as empty.
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList());
        }
    }
    qputenv("ZHANGTAO_HOME", savedHome);
    // qgetenv returns an empty array for an unset variable too, so an empty saved value is
    // restored by removing the variable.
    if (savedTemplates.isEmpty()) qunsetenv("ZHANGTAO_TEMPLATES");
    else qputenv("ZHANGTAO_TEMPLATES", savedTemplates);
}

} // namespace
