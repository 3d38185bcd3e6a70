// The local help that stands in for the maker's pages: the link table names installed pages,
// the pages are well-formed and their links resolve, and a site link opens the site, else the
// local page, else tells the user; what cannot be opened is named.

#include "app/core/hooks.h"
#include "platform/sys/paths.h"
#include "platform/sys/shell.h"
#include "platform/ui/core/dialogs.h"
#include "support/talklog.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

QString installedHelp() { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("help")); }

struct HelpEnv : ::testing::Test {
    QByteArray oldHelp = qgetenv("ZHANGTAO_HELP");
    QString target;
    // the links tell through the talk they are handed: the facade shows nothing
    ui::ScriptedAnswerer answers;
    zt::test::TalkLog told;
    const ui::Talk talk = told.talk();
    void SetUp() override { qputenv("ZHANGTAO_HELP", installedHelp().toUtf8()); }
    void TearDown() override {
        EXPECT_TRUE(answers.shown().empty()) << answers.lastMessage().toStdString();
        sys::setShellRecorder(nullptr);
        qputenv("ZHANGTAO_HELP", oldHelp);
    }
};

TEST_F(HelpEnv, EveryLinkOfTheTableNamesAnInstalledPage) {
    EXPECT_EQ(QDir::cleanPath(sys::helpFolder()), QDir::cleanPath(installedHelp()));
    QSet<QString> keys;
    for (const app::LocalHelpLink& l : app::localHelpLinks()) {
        SCOPED_TRACE(l.key.toStdString());
        EXPECT_FALSE(keys.contains(l.key));
        keys.insert(l.key);
        EXPECT_TRUE(QFileInfo(QDir(installedHelp()).filePath(l.page)).isFile()) << l.page.toStdString();
    }
    // the paths the windows open while no site is set
    for (const char* key : {"/9000052.htm", "/jc.rar", "//jc.zip", "/protectedview.htm", "/enablemacro.htm",
                            "/article/154b463113fbf228ca8f41ba.html"})
        EXPECT_FALSE(app::localHelpPage(QString::fromLatin1(key)).isEmpty()) << key;
    EXPECT_FALSE(app::localHelpPage(app::kShopPageLink).isEmpty());
    EXPECT_TRUE(app::localHelpPage(QStringLiteral("/goto.html")).isEmpty());
}

// Each page is well-formed XHTML in UTF-8 with no script, and every local link or style sheet
// it names is a file of the folder (an anchor in it, when one is given, exists there).
TEST_F(HelpEnv, PagesAreWellFormedAndTheirLinksResolve) {
    const QDir dir(installedHelp());
    const QStringList pages = dir.entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_GE(pages.size(), 9);
    QMap<QString, QSet<QString>> ids;
    QList<std::pair<QString, QString>> links;   // page, href
    for (const QString& page : pages) {
        QFile f(dir.filePath(page));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << page.toStdString();
        QXmlStreamReader xml(bytes);
        int styleSheets = 0;
        bool titled = false;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            const QString name = xml.name().toString();
            EXPECT_NE(name, QStringLiteral("script")) << page.toStdString();
            const QXmlStreamAttributes a = xml.attributes();
            if (a.hasAttribute(QStringLiteral("id"))) ids[page].insert(a.value(QStringLiteral("id")).toString());
            if (name == QStringLiteral("title")) titled = !xml.readElementText().trimmed().isEmpty();
            if (name == QStringLiteral("link")) {
                ++styleSheets;
                links.append({page, a.value(QStringLiteral("href")).toString()});
            }
            if (name == QStringLiteral("a") && a.hasAttribute(QStringLiteral("href")))
                links.append({page, a.value(QStringLiteral("href")).toString()});
            if (name == QStringLiteral("img")) links.append({page, a.value(QStringLiteral("src")).toString()});
        }
        EXPECT_FALSE(xml.hasError()) << page.toStdString() << ": " << xml.errorString().toStdString() << " line "
                                     << xml.lineNumber();
        EXPECT_EQ(styleSheets, 1) << page.toStdString();
        EXPECT_TRUE(titled) << page.toStdString();
    }
    ASSERT_FALSE(links.isEmpty());
    for (const auto& [page, href] : links) {
        SCOPED_TRACE((page + QStringLiteral(" -> ") + href).toStdString());
        const QUrl url(href);
        ASSERT_TRUE(url.scheme().isEmpty()) << "the help names no outside address";
        const QString file = url.path().isEmpty() ? page : url.path();
        EXPECT_TRUE(QFileInfo(dir.filePath(file)).isFile());
        if (url.hasFragment()) {
            EXPECT_TRUE(ids.value(file).contains(url.fragment()));
        }
    }
    // every page but the contents is reached from the contents
    QSet<QString> fromContents;
    for (const auto& [page, href] : links)
        if (page == QStringLiteral("index.html")) fromContents.insert(QUrl(href).path());
    for (const QString& page : pages)
        if (page != QStringLiteral("index.html")) {
            EXPECT_TRUE(fromContents.contains(page)) << page.toStdString();
        }
}

// Where a link goes: the site's address when one is set, the local page while none is set,
// the old message for a path no page stands in for; a desktop that cannot open it is named.
TEST_F(HelpEnv, SiteLinksOpenTheSiteThenTheLocalPageThenTellTheUser) {
    const QString contents = QDir(installedHelp()).filePath(QStringLiteral("index.html"));
    const struct Case {
        const char* name;
        QString site, path, what;
        QString helpFolder;   // empty: the installed pages
        bool opens;
        QString target;       // what the desktop was asked to open; empty: nothing
        QString message;      // part of the one message shown; empty: none
    } cases[] = {
        {"site set", QStringLiteral("http://help.test/"), QStringLiteral("/9000052.htm"), QString(), QString(), true,
         QStringLiteral("http://help.test/9000052.htm"), QString()},
        {"two slashes kept", QStringLiteral("http://down.test"), QStringLiteral("//jc.zip"), QString(), QString(), true,
         QStringLiteral("http://down.test//jc.zip"), QString()},
        {"no site, a page", QString(), QStringLiteral("/jc.rar"), QStringLiteral("使用手册"), QString(), true, contents, QString()},
        {"no site, no page", QString(), QStringLiteral("/goto.html"), QStringLiteral("分享到qq空间"), QString(), true, QString(),
         QStringLiteral("尚未设置网站地址，无法打开“分享到qq空间”")},
        {"no site, page missing", QString(), QStringLiteral("/jc.rar"), QString(), QStringLiteral("empty"), true, QString(),
         QStringLiteral("本地帮助页面")},
        {"site set, nothing opens it", QStringLiteral("http://help.test"), QStringLiteral("/9000052.htm"), QString(), QString(),
         false, QStringLiteral("http://help.test/9000052.htm"), QStringLiteral("无法打开“http://help.test/9000052.htm”")},
        {"page, nothing opens it", QString(), QStringLiteral("/enablemacro.htm"), QString(), QString(), false,
         QDir(installedHelp()).filePath(QStringLiteral("macros.html")),
         QStringLiteral("帮助页面在：") + QDir::toNativeSeparators(QDir(installedHelp()).filePath(QStringLiteral("macros.html")))},
        {"contents, nothing opens it", QString(), QStringLiteral("/9000052.htm"), QString(), QString(), false, contents,
         QStringLiteral("帮助页面在：") + QDir::toNativeSeparators(contents)},
    };
    zt::test::ScratchDir empty;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("ZHANGTAO_HELP", (c.helpFolder.isEmpty() ? installedHelp() : empty.path()).toUtf8());
        target.clear();
        told.clear();
        sys::setShellRecorder(&target, c.opens);
        app::openSiteLink(talk, c.site, c.path, c.what);
        EXPECT_EQ(QDir::cleanPath(target), QDir::cleanPath(c.target));
        if (c.target.isEmpty()) {
            EXPECT_TRUE(target.isEmpty());
        }
        if (c.message.isEmpty()) {
            EXPECT_TRUE(told.messages().isEmpty()) << told.lastMessage().toStdString();
        } else {
            ASSERT_EQ(told.messages().size(), 1);
            EXPECT_TRUE(told.lastMessage().contains(c.message)) << told.lastMessage().toStdString();
        }
    }
}

// An opener that finds no program only after it was handed the page says so later, by the
// same words: a help page is named with where it lies, anything else as it was given.
TEST_F(HelpEnv, WhatNoProgramOpensIsNamedAndAHelpPageByItsPlace) {
    const QString page = QDir(installedHelp()).filePath(QStringLiteral("index.html"));
    const QString text = app::notOpenedText(page);
    EXPECT_TRUE(text.contains(QStringLiteral("帮助页面在：") + QDir::toNativeSeparators(page))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("浏览器"))) << text.toStdString();
    // a folder beside the help whose name begins alike is no help
    const QString beside = installedHelp() + QStringLiteral("2/index.html");
    EXPECT_EQ(app::notOpenedText(beside), QStringLiteral("提示：无法打开“%1”，电脑上没有可以打开它的默认程序。").arg(beside));
    EXPECT_EQ(app::notOpenedText(QStringLiteral("http://help.test/a.htm")),
              QStringLiteral("提示：无法打开“http://help.test/a.htm”，电脑上没有可以打开它的默认程序。"));
}

// A link whose whole address is a setting: the shop page opens itself when set, else the
// attachment-picture help; the installer link has no page and says so.
TEST_F(HelpEnv, ConfiguredLinksFallBackToTheirPage) {
    sys::setShellRecorder(&target);
    app::openConfiguredLink(talk, QStringLiteral(" https://shop.test/item "), app::kShopPageLink);
    EXPECT_EQ(target, QStringLiteral("https://shop.test/item"));
    app::openConfiguredLink(talk, QString(), app::kShopPageLink);
    EXPECT_EQ(QDir::cleanPath(target), QDir::cleanPath(QDir(installedHelp()).filePath(QStringLiteral("attachments.html"))));
    target.clear();
    app::openConfiguredLink(talk, QString(), QString(), QStringLiteral("office2010安装程序下载"));
    EXPECT_TRUE(target.isEmpty());
    EXPECT_TRUE(told.lastMessage().contains(QStringLiteral("office2010安装程序下载")));
}

} // namespace
