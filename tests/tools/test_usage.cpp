// booktool and dbtool list what they run: the usage each prints without arguments names every
// command its dispatch takes, under the group a user looks for it in, a command given nothing
// after its name answers with its own line, and the README's tools section names the same
// commands under the same groups.

#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace zt::test;

namespace {

const QStringList kTools = {QStringLiteral("booktool"), QStringLiteral("dbtool")};

// The usage's group headings and the README's, in the order both list them.
const QList<std::pair<QString, QString>> kGroups = {
    {QStringLiteral("记账与账套设置"), QStringLiteral("Keep books")}, {QStringLiteral("报表"), QStringLiteral("Reports")},
    {QStringLiteral("账簿"), QStringLiteral("Ledgers")},               {QStringLiteral("期末处理"), QStringLiteral("Period end")},
    {QStringLiteral("账套转换"), QStringLiteral("Conversion")},       {QStringLiteral("导入"), QStringLiteral("Import")},
    {QStringLiteral("审计"), QStringLiteral("Audit")},                 {QStringLiteral("服务工具"), QStringLiteral("Service")},
    {QStringLiteral("计时"), QStringLiteral("Timing")},               {QStringLiteral("生成账套"), QStringLiteral("Generation")}};

// The tool's exit code; *text what it printed, without the note Qt itself prints first where
// the session has no runtime folder (as in CI).
int runToolText(const QString& tool, const QStringList& args, QString* text) {
    const int code = runTool(tool, args, text);
    static const QRegularExpression qtNote(QStringLiteral("^QStandardPaths: [^\\n]*\\n"));
    text->remove(qtNote);
    return code;
}

QString englishGroup(const QString& heading) {
    for (const auto& [chinese, english] : kGroups)
        if (chinese == heading) return english;
    return QStringLiteral("(unknown group %1)").arg(heading);
}

// "tool command" -> group, as a tool's usage lists them; a command listed twice is reported.
QMap<QString, QString> usageCommands(const QString& tool, QStringList* twice) {
    QString text;
    EXPECT_EQ(runToolText(tool, {}, &text), 2) << tool.toStdString();
    QMap<QString, QString> out;
    QString group;
    static const QRegularExpression heading(QStringLiteral("^(\\S+)：$"));
    const QRegularExpression line(QStringLiteral("^  %1 (\\S+) ").arg(tool));
    for (const QString& l : text.split(QLatin1Char('\n'))) {
        if (const auto h = heading.match(l); h.hasMatch()) group = englishGroup(h.captured(1));
        if (const auto c = line.match(l); c.hasMatch()) {
            const QString key = tool + QLatin1Char(' ') + c.captured(1);
            if (out.contains(key)) *twice << key;
            out[key] = group;
        }
    }
    return out;
}

// The same from the README's "## Tools" section: "### Group" headings (in *headings, in order)
// and "- `tool command" items.
QMap<QString, QString> readmeCommands(QStringList* twice, QStringList* headings) {
    QFile f(QStringLiteral(ZT_README));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ZT_README;
    QMap<QString, QString> out;
    bool inTools = false;
    QString group;
    static const QRegularExpression item(QStringLiteral("^- `(booktool|dbtool) (\\S+)"));
    for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (l.startsWith(QLatin1String("## "))) inTools = l == QLatin1String("## Tools");
        if (!inTools) continue;
        if (l.startsWith(QLatin1String("### "))) *headings << (group = l.mid(4).trimmed());
        if (const auto m = item.match(l); m.hasMatch()) {
            const QString key = m.captured(1) + QLatin1Char(' ') + m.captured(2).remove(QLatin1Char('`'));
            if (out.contains(key)) *twice << key;
            out[key] = group;
        }
    }
    return out;
}

// "tool command (group)" lines of what `a` holds and `b` does not, or holds under another group.
QStringList missingFrom(const QMap<QString, QString>& a, const QMap<QString, QString>& b) {
    QStringList out;
    for (auto it = a.begin(); it != a.end(); ++it)
        if (b.value(it.key()) != it.value()) out << QStringLiteral("%1 (%2)").arg(it.key(), it.value());
    return out;
}

} // namespace

TEST(ToolUsage, ListsEveryCommandOnceAndEachAnswersWithItsOwnLine) {
    for (const QString& tool : kTools) {
        SCOPED_TRACE(tool.toStdString());
        QStringList twice;
        const QMap<QString, QString> commands = usageCommands(tool, &twice);
        EXPECT_GT(commands.size(), 30);
        EXPECT_TRUE(twice.isEmpty()) << twice.join(QLatin1Char(' ')).toStdString();
        for (auto it = commands.begin(); it != commands.end(); ++it) {
            EXPECT_NE(it.value(), QString()) << it.key().toStdString() << " listed before any group";
            EXPECT_FALSE(it.value().startsWith(QLatin1String("(unknown"))) << it.key().toStdString() << ": " << it.value().toStdString();
            // the dispatch knows the command: nothing after its name gives its own usage line
            const QString name = it.key().section(QLatin1Char(' '), 1);
            QString text;
            EXPECT_EQ(runToolText(tool, {name}, &text), 2) << name.toStdString();
            EXPECT_TRUE(text.startsWith(QStringLiteral("用法：\n  %1 %2 ").arg(tool, name))) << text.toStdString();
        }
        // a command it does not have: named, with the whole list
        QString text;
        EXPECT_EQ(runToolText(tool, {QStringLiteral("no-such-command"), QStringLiteral("x")}, &text), 2);
        EXPECT_TRUE(text.startsWith(QStringLiteral("没有“no-such-command”这个命令。\n用法："))) << text.toStdString();
    }
}

TEST(ToolUsage, ReadmeNamesTheSameCommandsUnderTheSameGroups) {
    QStringList twice;
    QMap<QString, QString> usage;
    for (const QString& tool : kTools) usage.insert(usageCommands(tool, &twice));
    QStringList headings;
    const QMap<QString, QString> readme = readmeCommands(&twice, &headings);
    EXPECT_TRUE(twice.isEmpty()) << twice.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(missingFrom(usage, readme), QStringList()) << "in the usage, not so in the README";
    EXPECT_EQ(missingFrom(readme, usage), QStringList()) << "in the README, not so in the usage";
    // the README's groups are the usage's, in the same order
    QStringList order;
    for (const auto& [chinese, english] : kGroups) order << english;
    EXPECT_EQ(headings, order);
}

// sheettool's dump as the README and the usage write it, one form for both: any number of
// files, each recalculated with --recalc; several files come each after its "file" line.
TEST(ToolUsage, SheettoolDumpTakesWhatTheReadmeAndTheUsageSay) {
    QFile f(QStringLiteral(ZT_README));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch readme = QRegularExpression(QStringLiteral("`sheettool (dump [^`]*)`")).match(QString::fromUtf8(f.readAll()));
    ASSERT_TRUE(readme.hasMatch());
    QString usage;
    EXPECT_EQ(runToolText(QStringLiteral("sheettool"), {}, &usage), 2);
    EXPECT_TRUE(usage.contains(QStringLiteral("sheettool %1 | ").arg(readme.captured(1)))) << usage.toStdString() << " / " << readme.captured(1).toStdString();

    const QString a = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/shenjijibenxinxi.xlsx"));
    const QString b = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/03dayinyongmingxizhang.xlsm"));
    auto dump = [](const QStringList& args, int* code) {
        QString text;
        *code = runTool(QStringLiteral("sheettool"), QStringList{QStringLiteral("dump")} + args, &text, false);
        return text;
    };
    int code = 0;
    const QString oneA = dump({QStringLiteral("--recalc"), a}, &code);
    EXPECT_EQ(code, 0);
    const QString oneB = dump({QStringLiteral("--recalc"), b}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(oneA.startsWith(QStringLiteral("sheet\t"))) << oneA.left(200).toStdString();
    const QString both = dump({QStringLiteral("--recalc"), a, b}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(both, QStringLiteral("file\t%1\n").arg(a) + oneA + QStringLiteral("file\t%1\n").arg(b) + oneB);
    EXPECT_EQ(dump({a, b}, &code).count(QStringLiteral("file\t")), 2);
    EXPECT_EQ(code, 0);
    // no file, or the option after the files: the usage
    for (const QStringList& wrong : {QStringList{QStringLiteral("--recalc")}, QStringList{a, QStringLiteral("--recalc")}}) {
        dump(wrong, &code);
        EXPECT_EQ(code, 2) << wrong.join(QLatin1Char(' ')).toStdString();
    }
}

// The names `booktool settings` takes are the only way to change a setting: its usage names
// every one the command knows (as the refusal of an unknown one lists them).
TEST(ToolUsage, SettingsUsageNamesEveryNameTheCommandTakes) {
    ScratchDir dir;
    const QString book = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
    QString refusal;
    EXPECT_EQ(runToolText(QStringLiteral("booktool"), {QStringLiteral("settings"), book, QStringLiteral("nosuch=1"), dir.file(QStringLiteral("out.xlsx"))}, &refusal), 1);
    const QRegularExpressionMatch listed = QRegularExpression(QStringLiteral("可用：(\\S+)")).match(refusal);
    ASSERT_TRUE(listed.hasMatch()) << refusal.toStdString();
    const QStringList names = listed.captured(1).split(QStringLiteral("、"));
    EXPECT_GT(names.size(), 5);
    QString usage;
    EXPECT_EQ(runToolText(QStringLiteral("booktool"), {QStringLiteral("settings")}, &usage), 2);
    for (const QString& name : names)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("[：，]%1 ").arg(QRegularExpression::escape(name))).match(usage).hasMatch())
            << name.toStdString() << " not in " << usage.toStdString();
}

// A book too small to generate is refused naming the count and the least that works, with
// nothing written, by both tools alike.
TEST(ToolUsage, GenerateNamesTheCountTooSmallAndTheLeastThatWorks) {
    ScratchDir dir;
    const struct {
        const char* accounts;
        const char* lines;
        QString says;
    } cases[] = {
        {"10", "10", QStringLiteral("科目数“10”太小：至少为 21。")},
        {"20", "100", QStringLiteral("科目数“20”太小：至少为 21。")},
        {"21", "1", QStringLiteral("凭证行数“1”太小：至少为 2。")},
        {"abc", "10", QStringLiteral("科目数“abc”不是整数：至少为 21。")},
        {"30", "十", QStringLiteral("凭证行数“十”不是整数：至少为 2。")},
    };
    for (const QString& tool : kTools) {
        const QString out = dir.file(tool == QLatin1String("booktool") ? QStringLiteral("g.xlsm") : QStringLiteral("g.mdb"));
        for (const auto& c : cases) {
            SCOPED_TRACE(tool.toStdString() + " " + c.accounts + " " + c.lines);
            QString text;
            EXPECT_EQ(runToolText(tool, {QStringLiteral("generate"), out, QString::fromUtf8(c.accounts), QString::fromUtf8(c.lines)}, &text), 2);
            EXPECT_EQ(text.trimmed(), c.says);
            EXPECT_FALSE(QFileInfo::exists(out));
        }
        // the least works
        QString text;
        EXPECT_EQ(runToolText(tool, {QStringLiteral("generate"), out, QStringLiteral("21"), QStringLiteral("2")}, &text), 0) << text.toStdString();
        EXPECT_TRUE(QFileInfo::exists(out));
    }
}
