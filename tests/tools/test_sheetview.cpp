// sheetview as scripts run it: with --shot or --pdf it quits by itself, so a file it refuses
// is told on stderr with exit status 1 (no message box waits for an answer), options count
// after the files as well as before them, --pdf prints the sheet --sheet names, and --shot
// writes the file it names (further windows numbered from -2).

#include "support/test_env.h"
#include "tests/platform/sheet/fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QSet>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>

using namespace zt::test;

namespace {

QString sheetview() { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("sheetview")); }
QString sample() { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx")); }

// A run that does not end by itself is killed after this long: a refusal or a shot takes a
// few seconds.
constexpr int kQuitsWithinMs = 90000;

struct ViewRun {
    bool finished = false;
    int code = -1;
    QString text;   // stdout and stderr
};

// Starts every run at once and waits for each, so that runs that would hang cost one wait.
std::vector<ViewRun> runAll(const std::vector<QStringList>& argLists,
                            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList& args : argLists) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(sheetview(), args);
        processes.push_back(std::move(p));
    }
    std::vector<ViewRun> runs;
    for (auto& p : processes) {
        ViewRun r;
        r.finished = p->waitForFinished(kQuitsWithinMs);
        if (!r.finished) {
            p->kill();
            p->waitForFinished();
        }
        r.code = p->exitCode();
        r.text = QString::fromUtf8(p->readAll());
        runs.push_back(r);
    }
    return runs;
}

} // namespace

TEST(Sheetview, RefusedFilesEndTheRunWithTheirMessage) {
    ScratchDir dir;
    const QString notZip = dir.file(QStringLiteral("不是压缩包.xlsx")), foreignZip = dir.file(QStringLiteral("别的压缩包.xlsx")),
                  brokenSheet = dir.file(QStringLiteral("坏工作表.xlsx")), oldFormat = dir.file(QStringLiteral("旧格式.xls"));
    {
        QFile f(notZip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("这不是工作簿");
    }
    sheettest::writeZip(foreignZip, {{QStringLiteral("readme.txt"), "hello"}});
    sheettest::Parts broken = sheettest::basicWorkbook({"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"});
    for (auto& [name, bytes] : broken)
        if (name.startsWith(QLatin1String("xl/worksheets/"))) bytes.chop(bytes.size() / 2);
    sheettest::writeZip(brokenSheet, broken);
    {
        QFile f(oldFormat);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0'));
    }
    const QString shot = dir.file(QStringLiteral("shot.png"));
    const QStringList refused{notZip, foreignZip, brokenSheet, oldFormat};
    std::vector<QStringList> argLists;
    for (const QString& f : refused) argLists.push_back({QStringLiteral("--shot"), shot, f});
    // a refused file among good ones: the good one is shot, the status still says it
    argLists.push_back({QStringLiteral("--shot"), shot, notZip, sample()});
    const std::vector<ViewRun> runs = runAll(argLists);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const QString file = argLists[i][2];
        SCOPED_TRACE(argLists[i].join(QLatin1Char(' ')).toStdString());
        ASSERT_TRUE(runs[i].finished) << "still waiting after " << kQuitsWithinMs << " ms";
        EXPECT_EQ(runs[i].code, 1) << runs[i].text.toStdString();
        EXPECT_TRUE(runs[i].text.contains(QStringLiteral("未打开“%1”").arg(file))) << runs[i].text.toStdString();
    }
    EXPECT_TRUE(QFile::exists(shot));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("shot-2.png"))));
}

TEST(Sheetview, OptionsCountAfterTheFilesAndThePdfPrintsTheNamedSheet) {
    ScratchDir dir;
    const QString shot = dir.file(QStringLiteral("after.png"));
    const std::vector<ViewRun> runs = runAll({
        {sample(), QStringLiteral("--shot"), shot, QStringLiteral("--sheet"), QStringLiteral("科目设置表")},
        {sample(), QStringLiteral("--pdf"), dir.file(QStringLiteral("chart.pdf")), QStringLiteral("--sheet"), QStringLiteral("科目设置表")},
        {QStringLiteral("--pdf"), dir.file(QStringLiteral("vouchers.pdf")), QStringLiteral("--sheet"), QStringLiteral("凭证表"), sample()},
    });
    for (const ViewRun& r : runs) {
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.code, 0) << r.text.toStdString();
    }
    EXPECT_TRUE(QFile::exists(shot));
    static const QRegularExpression pages(QStringLiteral("(\\d+) pages"));
    const QRegularExpressionMatch chart = pages.match(runs[1].text), vouchers = pages.match(runs[2].text);
    ASSERT_TRUE(chart.hasMatch() && vouchers.hasMatch()) << runs[1].text.toStdString() << runs[2].text.toStdString();
    // two sheets of different length: each printed, not the active sheet twice
    EXPECT_NE(chart.captured(1), vouchers.captured(1));
}

// The picture goes where --shot says; a second window's goes beside it as NAME-2, never
// NAME-1; a name without a suffix still gets a PNG; a wrong option prints the usage, which
// tells the numbering.
TEST(Sheetview, ShotWritesTheNamedFileAndNumbersTheFurtherWindows) {
    ScratchDir dir;
    const QString first = dir.file(QStringLiteral("一月.xlsx")), second = dir.file(QStringLiteral("二月.xlsx"));
    ASSERT_TRUE(QFile::copy(sample(), first));
    ASSERT_TRUE(QFile::copy(sample(), second));
    const struct Case {
        QStringList args;
        int code;
        QStringList written, notWritten;   // file names in dir
        QString text;                      // part of what is printed; empty: anything
    } cases[] = {
        {{QStringLiteral("--shot"), dir.file(QStringLiteral("单个.png")), first}, 0, {QStringLiteral("单个.png")},
         {QStringLiteral("单个-1.png"), QStringLiteral("单个-2.png")}, QString()},
        {{QStringLiteral("--shot"), dir.file(QStringLiteral("两个.png")), first, second}, 0,
         {QStringLiteral("两个.png"), QStringLiteral("两个-2.png")}, {QStringLiteral("两个-1.png"), QStringLiteral("两个-3.png")}, QString()},
        {{first, QStringLiteral("--shot"), dir.file(QStringLiteral("无后缀"))}, 0, {QStringLiteral("无后缀")}, {QStringLiteral("无后缀-1")},
         QString()},
        {{QStringLiteral("--shoot"), dir.file(QStringLiteral("错.png")), first}, 2, {}, {QStringLiteral("错.png")},
         QStringLiteral("输出-2.png")},
    };
    std::vector<QStringList> argLists;
    for (const Case& c : cases) argLists.push_back(c.args);
    const std::vector<ViewRun> runs = runAll(argLists);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        ASSERT_TRUE(runs[i].finished);
        EXPECT_EQ(runs[i].code, c.code) << runs[i].text.toStdString();
        for (const QString& name : c.written) {
            QFile f(dir.file(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            EXPECT_TRUE(f.read(8).startsWith("\x89PNG")) << name.toStdString();
        }
        for (const QString& name : c.notWritten) EXPECT_FALSE(QFile::exists(dir.file(name))) << name.toStdString();
        if (!c.text.isEmpty()) {
            EXPECT_TRUE(runs[i].text.contains(c.text)) << runs[i].text.toStdString();
        }
    }
}

// A run that only writes a file needs no display: with none (no X, no Wayland, no platform
// chosen) --pdf and --shot write their files, the picture showing the sheet; --help and -h
// print the usage and exit 0, as the other tools do; a mistyped option is told with the usage
// (exit 2) before any screen is looked for.
TEST(Sheetview, WritesItsFilesAndItsUsageWithoutADisplay) {
    ScratchDir dir;
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) bare.remove(QString::fromLatin1(name));
    const QString pdf = dir.file(QStringLiteral("无显示.pdf")), shot = dir.file(QStringLiteral("无显示.png"));
    const std::vector<QStringList> argLists = {{QStringLiteral("--pdf"), pdf, sample()},
                                               {QStringLiteral("--shot"), shot, QStringLiteral("--sheet"), QStringLiteral("科目设置表"), sample()},
                                               {QStringLiteral("--help")},
                                               {QStringLiteral("-h")},
                                               {QStringLiteral("--bogus"), sample()},
                                               {sample(), QStringLiteral("--sheet")},
                                               {},
                                               {sample()}};
    const int codes[] = {0, 0, 0, 0, 2, 2, 2, 2};
    const std::vector<ViewRun> runs = runAll(argLists, bare);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(argLists[i].join(QLatin1Char(' ')).toStdString());
        ASSERT_TRUE(runs[i].finished);
        EXPECT_EQ(runs[i].code, codes[i]) << runs[i].text.toStdString();
    }
    EXPECT_TRUE(runs[4].text.contains(QStringLiteral("没有选项“--bogus”"))) << runs[4].text.toStdString();
    EXPECT_TRUE(runs[5].text.contains(QStringLiteral("选项 --sheet 后面缺少值"))) << runs[5].text.toStdString();
    for (std::size_t i : {4u, 5u, 6u, 7u}) EXPECT_TRUE(runs[i].text.contains(QStringLiteral("用法：sheetview"))) << runs[i].text.toStdString();
    // a window asked for where there is no screen: said, with the ways that need none
    for (std::size_t i : {6u, 7u}) EXPECT_TRUE(runs[i].text.contains(QStringLiteral("没有显示器"))) << runs[i].text.toStdString();
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(5).startsWith("%PDF-"));
    EXPECT_TRUE(runs[0].text.contains(QStringLiteral(" pages"))) << runs[0].text.toStdString();
    // the window drawn: a picture of many colours (grid, headers, text), not a blank
    const QImage picture(shot);
    ASSERT_FALSE(picture.isNull());
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3) colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 20) << picture.width() << "x" << picture.height();
    for (std::size_t i : {2u, 3u}) {
        EXPECT_TRUE(runs[i].text.startsWith(QStringLiteral("用法：sheetview"))) << runs[i].text.toStdString();
        EXPECT_FALSE(runs[i].text.contains(QStringLiteral("没有选项"))) << runs[i].text.toStdString();
    }
}
