/*
 * Feeds small literal inputs through the chain that examines a computer's installed programs, with
 * no real system involved. A dpkg status text becomes a list of key and name pairs, that list
 * becomes one text of "name/" lines, the text is searched for known products, and the findings
 * become startup warnings. Each stage is checked by itself, so a failure points at one link of the
 * chain.
 */
#include "app/core/environment.h"
#include "platform/sys/installed.h"

#include <gtest/gtest.h>

TEST(Installed, ReadsInstalledPackagesOfDpkgStatus) {
    // Three paragraphs cover the cases: a described package with a continuation line, a removed
    // one, and one that has CRLF line ends, no description and no closing blank line.
    const QByteArray status =
        "Package: wps-office\n"
        "Status: install ok installed\n"
        "Description: WPS Office 2019 for Linux\n"
        " Long text that is not a name\n"
        "\n"
        "Package: removed-one\n"
        "Status: deinstall ok config-files\n"
        "Description: Gone\n"
        "\n"
        "Package: nodesc\r\n"
        "Status: install ok installed\r\n";
    const auto programs = sys::parseDpkgStatus(status);
    ASSERT_EQ(programs.size(), 2);
    EXPECT_EQ(programs[0].key, QStringLiteral("wps-office"));
    EXPECT_EQ(programs[0].displayName, QStringLiteral("WPS Office 2019 for Linux"));
    // Without a description the package name serves as the display name, and the carriage return
    // must not stay on it.
    EXPECT_EQ(programs[1].displayName, QStringLiteral("nodesc"));
    bool ok = true;
    // An unreadable file gives an empty list too, so only the flag tells it from a computer with
    // nothing installed.
    EXPECT_TRUE(sys::installedPrograms(QStringLiteral("/nonexistent/status"), &ok).isEmpty());
    EXPECT_FALSE(ok);
}

TEST(Environment, TextSkipsCapitalKbKeys) {
    // The skip goes by a key in capital KB: "KB2345" drops out, while "kb-tool" stays.
    const QList<sys::InstalledProgram> programs{{QStringLiteral("KB2345"), QStringLiteral("Update")},
                                                {QStringLiteral("kb-tool"), QStringLiteral("kb tool")},
                                                {QStringLiteral("a"), QStringLiteral("WPS Office")}};
    EXPECT_EQ(app::installedProgramsText(programs), QStringLiteral("kb tool/\r\nWPS Office/\r\n"));
}

TEST(Environment, FindingsAndStartupWarnings) {
    struct Case { const char* text; bool office, wps, vba, suite; int warnings; };
    // Names match by case and by edition: "wps office" is not WPS, and "Microsoft Office Standard
    // 2016" leaves the office flag false. Office together with WPS gives one warning, with or
    // without the VBA module.
    const Case cases[] = {
        {"", false, false, false, false, 0},
        {"WPS Office/\r\nMicrosoft Office Professional Plus 2010/\r\n", true, true, false, false, 1},
        {"WPS Office/\r\nMicrosoft Office Professional Plus 2010/\r\nMicrosoft Visual Basic for Applications/\r\n", true, true, true, false, 1},
        {"Microsoft Office Standard 2016/\r\nWPS Office/\r\n", false, true, false, false, 0},
        {"wps office/\r\n360安全卫士/\r\n", false, false, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto f = app::analyseInstalledPrograms(QString::fromUtf8(c.text));
        EXPECT_EQ(f.office, c.office);
        EXPECT_EQ(f.wps, c.wps);
        EXPECT_EQ(f.vbaModule, c.vba);
        EXPECT_EQ(f.securitySuite, c.suite);
        EXPECT_EQ(app::startupWarnings(f).size(), c.warnings);
    }
    app::EnvironmentFindings both{true, true, false, true};
    const QStringList w = app::startupWarnings(both);
    ASSERT_EQ(w.size(), 2);
    EXPECT_TRUE(w[0].startsWith(QStringLiteral("提示：检测到当前电脑上既有有OFFICE程序也有WPS程序，建议平时操作时使用office程序")));
    EXPECT_TRUE(w[1].startsWith(QStringLiteral(" 提示：检测到当前电脑安装有360安全卫士")));
}
